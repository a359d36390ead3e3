#pragma once

#include "check/ProxyChecker.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrane::window {

class WindowLoop;
class WindowTimer;

// One check of entries on a thread of its own, reported to the window's thread in batches (every
// 100 ms and at the end), so that a check of a huge list never floods the window with events.
// Destroying it cancels the check and waits for its thread: no socket outlives it.
class CheckBatches final
{
public:
    CheckBatches(veltrane::CheckOptions options, std::vector<std::string> entries, WindowLoop& loop);
    ~CheckBatches();

    // Called on the window's thread: new results or progress are there to take; the run ended (after
    // the last `advanced`, the thread has ended).
    std::function<void()> advanced;
    std::function<void(bool cancelled)> finished;

    void start();
    void cancel();
    // Waits for the run's thread (after cancel(), at once) and makes every result it reported
    // available to takeResults(); `finished` is not called then.
    void finishNow();
    const veltrane::CheckProgress& progress() const { return m_progress; }

    // The results reported since the last call.
    std::vector<veltrane::CheckResult> takeResults();

private:
    void deliver();
    // Moves what the check's thread reported to this thread's side; false when there was nothing new.
    bool takePending();
    void threadEnded(bool cancelled);

    veltrane::ProxyChecker m_checker;
    std::vector<std::string> m_entries;
    WindowLoop& m_loop;
    std::unique_ptr<WindowTimer> m_batches;
    std::thread m_thread;
    bool m_ended = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::mutex m_mutex; // guards the two below, filled on the check's thread
    std::vector<veltrane::CheckResult> m_pending;
    veltrane::CheckProgress m_pendingProgress;

    veltrane::CheckProgress m_progress; // on the window's thread
    std::vector<veltrane::CheckResult> m_delivered;
};

} // namespace veltrane::window
