#include "app/QtWindowLoop.h"

#include "app/QtWindowTimer.h"

#include <QObject>

#include <chrono>

void QtWindowLoop::post(std::function<void()> work)
{
    // Queued on the owner: runs on its thread, and not at all once it is gone.
    if (m_owner)
        QMetaObject::invokeMethod(m_owner, std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<veltrane::window::WindowTimer> QtWindowLoop::makeTimer(const std::string& name,
                                                                       std::function<void()> onTimeout)
{
    return std::make_unique<QtWindowTimer>(m_owner, name, std::move(onTimeout));
}

std::int64_t QtWindowLoop::now() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
