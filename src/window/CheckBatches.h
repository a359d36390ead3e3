#pragma once

#include "check/ProxyChecker.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace veltrane::window {

class WindowLoop;
class WindowTimer;

// One check of entries on a thread of its own, reported to the window's thread in batches (every
// 100 ms and at the end, a few thousand results at most each, the rest in the events that
// follow), so that a check of a huge list never floods or stalls the window.
// Destroying it cancels the check and waits for its thread: no socket outlives it.
class CheckBatches final
{
public:
    // What to check, made on the run's thread: a huge list costs the window's thread no more than
    // handing it over. Each proxy is checked once (UniqueEntries).
    using EntrySource = std::function<std::vector<std::string>()>;

    CheckBatches(veltrane::CheckOptions options, std::vector<std::string> entries, WindowLoop& loop);
    // `count`: the number of entries the source gives, spellings of one proxy each counted, for
    // the progress until the run knows its own.
    CheckBatches(veltrane::CheckOptions options, EntrySource entries, std::size_t count, WindowLoop& loop);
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
    // The entries the run checked, once it has ended (empty before).
    std::shared_ptr<const std::unordered_set<std::string>> checkedEntries() const
    {
        return m_ended ? m_checkedEntries : nullptr;
    }

private:
    void deliver();
    // Moves what the check's thread reported to this thread's side, at most a batch's worth unless
    // `all`; false when there was nothing new.
    bool takePending(bool all = false);
    void threadEnded(bool cancelled);

    veltrane::ProxyChecker m_checker;
    EntrySource m_source;                                                    // emptied on the run's thread
    std::shared_ptr<const std::unordered_set<std::string>> m_checkedEntries; // made on the run's thread
    std::size_t m_count = 0;
    WindowLoop& m_loop;
    std::unique_ptr<WindowTimer> m_batches;
    std::thread m_thread;
    bool m_ended = false;
    bool m_cancelled = false;
    bool m_finishedSent = false;
    bool m_backlog = false; // results left over from the last batch
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::mutex m_mutex; // guards the two below, filled on the check's thread
    std::vector<veltrane::CheckResult> m_pending;
    veltrane::CheckProgress m_pendingProgress;

    veltrane::CheckProgress m_progress; // on the window's thread
    std::vector<veltrane::CheckResult> m_delivered;
};

} // namespace veltrane::window
