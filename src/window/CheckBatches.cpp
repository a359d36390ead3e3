#include "window/CheckBatches.h"

#include "check/WorkingPicks.h"
#include "window/WindowLoop.h"

#include <algorithm>
#include <utility>

namespace veltrane::window {
namespace {

// What the window's thread takes in one event: the table and the results take it in well under a
// frame's time.
constexpr std::size_t LargestBatch = 2000;

} // namespace

CheckBatches::CheckBatches(veltrane::CheckOptions options, std::vector<std::string> entries, WindowLoop& loop)
    : CheckBatches(std::move(options), EntrySource(), entries.size(), loop)
{
    m_source = [entries = std::move(entries)]() mutable {
        return std::move(entries);
    };
}

CheckBatches::CheckBatches(veltrane::CheckOptions options, EntrySource entries, std::size_t count,
                           WindowLoop& loop)
    : m_checker(std::move(options)), m_source(std::move(entries)), m_count(count), m_loop(loop),
      m_batches(loop.makeTimer("CheckBatches", [this] { deliver(); }))
{
    m_progress.total = m_count;
}

CheckBatches::~CheckBatches()
{
    *m_alive = false;
    m_checker.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CheckBatches::start()
{
    veltrane::CheckObserver observer;
    observer.result = [this](std::size_t, const veltrane::CheckResult& result) {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(result);
    };
    observer.progress = [this](const veltrane::CheckProgress& progress) {
        const std::lock_guard lock(m_mutex);
        m_pendingProgress = progress;
    };
    m_batches->start(100);
    m_thread = std::thread([this, observer, alive = m_alive] {
        bool cancelled = true;
        {
            const std::vector<std::string> entries = veltrane::UniqueEntries(std::exchange(m_source, {})());
            m_checkedEntries =
                std::make_shared<const std::unordered_set<std::string>>(entries.begin(), entries.end());
            {
                const std::lock_guard lock(m_mutex);
                m_pendingProgress.total = entries.size();
            }
            try {
                cancelled = m_checker.run(entries, observer).cancelled;
            } catch (const std::exception&) {
                // Options the checker refuses end the run with nothing checked.
            }
        } // the entries go here, not on the window's thread
        // On the window's thread, and not at all once this object is gone.
        m_loop.post([this, alive, cancelled] {
            if (*alive)
                threadEnded(cancelled);
        });
    });
}

void CheckBatches::cancel()
{
    m_checker.cancel();
}

void CheckBatches::finishNow()
{
    if (m_thread.joinable())
        m_thread.join();
    m_ended = true;
    m_finishedSent = true;
    m_batches->stop();
    takePending(true);
}

bool CheckBatches::takePending(bool all)
{
    const std::lock_guard lock(m_mutex);
    if (m_pending.empty() && m_pendingProgress.done == m_progress.done)
        return false;
    const std::size_t taken = all ? m_pending.size() : std::min(m_pending.size(), LargestBatch);
    m_delivered.insert(m_delivered.end(), std::make_move_iterator(m_pending.begin()),
                       std::make_move_iterator(m_pending.begin() + static_cast<std::ptrdiff_t>(taken)));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(taken));
    m_backlog = !m_pending.empty();
    m_progress = m_pendingProgress;
    if (m_progress.total == 0)
        m_progress.total = m_count;
    return true;
}

std::vector<veltrane::CheckResult> CheckBatches::takeResults()
{
    std::vector<veltrane::CheckResult> taken;
    taken.swap(m_delivered);
    return taken;
}

void CheckBatches::deliver()
{
    if (takePending() && advanced)
        advanced();
    if (m_backlog) {
        // The rest in the events that follow, after whatever else the window has to do.
        m_loop.post([this, alive = m_alive] {
            if (*alive)
                deliver();
        });
        return;
    }
    if (m_ended && !m_finishedSent) {
        m_finishedSent = true;
        if (finished)
            finished(m_cancelled);
    }
}

void CheckBatches::threadEnded(bool cancelled)
{
    if (m_ended)
        return;
    m_thread.join();
    m_ended = true;
    m_cancelled = cancelled;
    m_batches->stop();
    deliver();
}

} // namespace veltrane::window
