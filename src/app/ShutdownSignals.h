#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface thread, so the program
// shuts down through its normal steps (proxy off, list saved) instead of dying mid-way. The handlers
// stay in place until the process ends: a second signal during the shutdown only queues another
// notice, which the shutdown, already under way, ignores.
class ShutdownSignals final : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on, before any Qt object exists; what arrives is kept for later.
    static void catchEarly();

    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
