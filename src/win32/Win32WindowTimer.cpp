/*
 * Wraps SetTimer and KillTimer, keeping the object listed in the shared map from construction to
 * destruction so that WM_TIMER can be matched to it.
 */
#include "win32/Win32WindowTimer.h"

#include <utility>

namespace win32 {

Win32WindowTimer::Win32WindowTimer(HWND window, UINT_PTR id, std::map<UINT_PTR, Win32WindowTimer*>& timers,
                                   std::function<void()> onTimeout)
    : m_window(window), m_id(id), m_timers(timers), m_onTimeout(std::move(onTimeout))
{
    m_timers[m_id] = this;
}

Win32WindowTimer::~Win32WindowTimer()
{
    stop();
    m_timers.erase(m_id);
}

void Win32WindowTimer::start(int milliseconds)
{
    m_interval = milliseconds;
    // Using the same id again replaces the running timer and restarts its wait. start(0) asks for
    // 1 ms, while interval() still gives 0.
    m_active = SetTimer(m_window, m_id, static_cast<UINT>(milliseconds > 0 ? milliseconds : 1), nullptr) != 0;
}

void Win32WindowTimer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    if (m_active)
        start(milliseconds);
}

void Win32WindowTimer::stop()
{
    if (m_active)
        KillTimer(m_window, m_id);
    m_active = false;
}

} // namespace win32
