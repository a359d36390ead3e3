#include "app/CheckRun.h"

#include <QTimer>

CheckRun::CheckRun(veltrane::CheckOptions options, std::vector<std::string> entries, QObject* parent)
    : QObject(parent)
    , m_checker(std::move(options))
    , m_entries(std::move(entries))
    , m_batches(new QTimer(this))
{
    m_progress.total = m_entries.size();
    m_batches->setInterval(100);
    connect(m_batches, &QTimer::timeout, this, &CheckRun::deliver);
}

CheckRun::~CheckRun()
{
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
        bool cancelled = true;
        try {
            cancelled = m_checker.run(m_entries, observer).cancelled;
        } catch (const std::exception&) {
            // Options the checker refuses end the run with nothing checked.
        }
        // Queued: runs on the window's thread, and not at all once this object is gone.
        QMetaObject::invokeMethod(
            this, [this, cancelled] { threadEnded(cancelled); }, Qt::QueuedConnection);
    });
}

void CheckRun::cancel() { m_checker.cancel(); }

void CheckRun::finishNow()
{
    if (m_thread.joinable())
        m_thread.join();
    m_ended = true;
    m_batches->stop();
    takePending();
}

bool CheckRun::takePending()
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
}

void CheckRun::threadEnded(bool cancelled)
{
    if (m_ended)
        return;
    m_thread.join();
    m_ended = true;
    m_batches->stop();
    deliver();
    emit finished(cancelled);
}
