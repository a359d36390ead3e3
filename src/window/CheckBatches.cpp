#include "window/CheckBatches.h"

#include "window/WindowLoop.h"

namespace veltrane::window {

CheckBatches::CheckBatches(veltrane::CheckOptions options, std::vector<std::string> entries, WindowLoop& loop)
    : m_checker(std::move(options)), m_entries(std::move(entries)), m_loop(loop),
      m_batches(loop.makeTimer("CheckBatches", [this] { deliver(); }))
{
    m_progress.total = m_entries.size();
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
        try {
            cancelled = m_checker.run(m_entries, observer).cancelled;
        } catch (const std::exception&) {
            // Options the checker refuses end the run with nothing checked.
        }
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
    m_batches->stop();
    takePending();
}

bool CheckBatches::takePending()
{
    const std::lock_guard lock(m_mutex);
    if (m_pending.empty() && m_pendingProgress.done == m_progress.done)
        return false;
    m_delivered.insert(m_delivered.end(), std::make_move_iterator(m_pending.begin()),
                       std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    m_progress = m_pendingProgress;
    m_progress.total = m_entries.size();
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
}

void CheckBatches::threadEnded(bool cancelled)
{
    if (m_ended)
        return;
    m_thread.join();
    m_ended = true;
    m_batches->stop();
    deliver();
    if (finished)
        finished(cancelled);
}

} // namespace veltrane::window
