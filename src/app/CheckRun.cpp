/*
 * Runs the checker on a thread of its own and brings its results to the window's thread in
 * batches. The observer callbacks only fill m_pending and m_pendingProgress under m_mutex; a timer
 * calls deliver(), which moves them over and emits advanced(), and takeResults() then hands them
 * out. At the end a queued threadEnded() joins the thread, and finished() goes out once no backlog
 * is left.
 */
#include "app/CheckRun.h"

#include "check/WorkingPicks.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// What the window's thread takes in one event: the table and the results take it in well under a
// frame's time.
constexpr std::size_t LargestBatch = 2000;

} // namespace

CheckRun::CheckRun(veltrane::CheckOptions options, std::vector<std::string> entries, QObject* parent)
    : CheckRun(std::move(options), EntrySource(), entries.size(), parent)
{
    // Set here and not passed on above, because entries.size() must be read before the entries are
    // moved away.
    m_source = [entries = std::move(entries)]() mutable {
        return std::move(entries);
    };
}

CheckRun::CheckRun(veltrane::CheckOptions options, EntrySource entries, std::size_t count, QObject* parent)
    : QObject(parent), m_checker(std::move(options)), m_source(std::move(entries)), m_count(count),
      m_batches(new QTimer(this))
{
    m_progress.total = m_count;
    m_batches->setInterval(100);
    connect(m_batches, &QTimer::timeout, this, &CheckRun::deliver);
}

CheckRun::~CheckRun()
{
    // Cancelled first, as the join would otherwise wait for the whole run.
    m_checker.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CheckRun::start()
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
    m_batches->start();
    m_thread = std::thread([this, observer] {
        // Stays true when run() throws, so a run with refused options is reported as cancelled.
        bool cancelled = true;
        {
            const std::vector<std::string> entries = veltrane::UniqueEntries(std::exchange(m_source, {})());
            m_checkedEntries =
                std::make_shared<const std::unordered_set<std::string>>(entries.begin(), entries.end());
            {
                const std::lock_guard lock(m_mutex);
                // The total is what UniqueEntries left and can be lower than m_count: 1000 entries
                // with 40 repeats give 960.
                m_pendingProgress.total = entries.size();
            }
            try {
                cancelled = m_checker.run(entries, observer).cancelled;
            } catch (const std::exception&) {
                // Options the checker refuses end the run with nothing checked.
            }
        } // the entries go here, not on the window's thread
        // Queued: runs on the window's thread, and not at all once this object is gone.
        QMetaObject::invokeMethod(
            this, [this, cancelled] { threadEnded(cancelled); }, Qt::QueuedConnection);
    });
}

void CheckRun::cancel()
{
    m_checker.cancel();
}

// Waits for the run without cancelling it, then takes everything pending in one go. The two flags
// make the threadEnded() still queued return early and keep finished() from being emitted.
void CheckRun::finishNow()
{
    if (m_thread.joinable())
        m_thread.join();
    m_ended = true;
    m_finishedSent = true;
    m_batches->stop();
    takePending(true);
}

bool CheckRun::takePending(bool all)
{
    const std::lock_guard lock(m_mutex);
    if (m_pending.empty() && m_pendingProgress.done == m_progress.done)
        return false;
    // With 4500 results pending, successive calls take 2000, 2000 and 500.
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

std::vector<veltrane::CheckResult> CheckRun::takeResults()
{
    std::vector<veltrane::CheckResult> taken;
    taken.swap(m_delivered);
    return taken;
}

void CheckRun::deliver()
{
    if (takePending())
        emit advanced();
    if (m_backlog) {
        // Going back through the event loop lets the window handle other events between two
        // batches.
        QTimer::singleShot(0, this, &CheckRun::deliver);
        return;
    }
    if (m_ended && !m_finishedSent) {
        m_finishedSent = true;
        emit finished(m_cancelled);
    }
}

void CheckRun::threadEnded(bool cancelled)
{
    if (m_ended)
        return;
    m_thread.join();
    m_ended = true;
    m_cancelled = cancelled;
    m_batches->stop();
    // The timer is stopped, so this call fetches the last results; deliver() then reschedules
    // itself while a backlog remains.
    deliver();
}
