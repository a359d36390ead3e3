/*
 * Holds one deadline and compares it with the time each caller passes in; nothing fires by itself,
 * so a balloon ends only when Expire is called late enough.
 */
#include "desktop/BalloonTimer.h"

#include <algorithm>

namespace veltrane {

void BalloonTimer::Start(std::int64_t now, int milliseconds)
{
    if (m_running || milliseconds == 0)
        return;
    m_running = true;
    m_dueAt = now + milliseconds;
}

void BalloonTimer::Notify(Event event, std::int64_t now)
{
    if (event == Event::Shown)
        Start(now, DisplayMilliseconds);
    else
        Stop();
}

std::int64_t BalloonTimer::remaining(std::int64_t now) const
{
    return m_running ? std::max<std::int64_t>(0, m_dueAt - now) : -1;
}

bool BalloonTimer::Expire(std::int64_t now)
{
    // Started at 1000 for 3000 ms, it refuses 3999 and expires at 4000.
    if (!m_running || now < m_dueAt)
        return false;
    Stop();
    return true;
}

} // namespace veltrane
