#pragma once

#include "desktop/BalloonClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The balloon timer's clock and wake-up on Qt's monotonic clock and a precise single-shot timer.
class QtBalloonClock final : public QObject, public BalloonClock
{
    Q_OBJECT

public:
    explicit QtBalloonClock(QObject* parent = nullptr);

    void setWake(Wake wake) override { m_wake = std::move(wake); }
    qint64 now() const override { return m_clock.elapsed(); }
    void wakeAfter(int milliseconds) override { m_timer.start(milliseconds); }
    void cancel() override { m_timer.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    Wake m_wake;
};
