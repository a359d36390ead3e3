#pragma once

#include "check/ProxyChecker.h"

#include <QObject>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QTimer;

// One check of entries on a thread of its own, reported to the window's thread in batches (every
// 100 ms and at the end), so that a check of a huge list never floods the window with events.
// Deleting it cancels the check and waits for its thread: no socket outlives it.
class CheckRun final : public QObject
{
    Q_OBJECT

public:
    CheckRun(veltrane::CheckOptions options, std::vector<std::string> entries, QObject* parent = nullptr);
    ~CheckRun() override;

    void start();
    void cancel();
    // Waits for the run's thread (after cancel(), at once) and makes every result it reported
    // available to takeResults(); finished() is not emitted then.
    void finishNow();
    bool isRunning() const { return m_thread.joinable() && !m_ended; }
    const veltrane::CheckProgress& progress() const { return m_progress; }

    // The results reported since the last call.
    std::vector<veltrane::CheckResult> takeResults();

signals:
    void advanced();              // new results or progress are there to take
    void finished(bool cancelled); // after the last advanced(); the thread has ended

private:
    void deliver();
    // Moves what the check's thread reported to this thread's side; false when there was nothing new.
    bool takePending();
    void threadEnded(bool cancelled);

    veltrane::ProxyChecker m_checker;
    std::vector<std::string> m_entries;
    std::thread m_thread;
    QTimer* m_batches;
    bool m_ended = false;

    std::mutex m_mutex; // guards the two below, filled on the check's thread
    std::vector<veltrane::CheckResult> m_pending;
    veltrane::CheckProgress m_pendingProgress;

    veltrane::CheckProgress m_progress; // on the window's thread
    std::vector<veltrane::CheckResult> m_delivered;
};
