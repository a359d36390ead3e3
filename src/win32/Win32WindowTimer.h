#pragma once

#include "window/WindowLoop.h"

#include <functional>
#include <map>

#include <windows.h>

namespace win32 {

// A timer of the window's thread on a window of its own loop: WM_TIMER with the timer's id.
class Win32WindowTimer final : public veltrane::window::WindowTimer
{
public:
    // `timers` is the loop's table of live timers: a WM_TIMER still queued after the timer has gone
    // finds nothing there.
    Win32WindowTimer(HWND window, UINT_PTR id, std::map<UINT_PTR, Win32WindowTimer*>& timers,
                     std::function<void()> onTimeout);
    ~Win32WindowTimer() override;

    void start(int milliseconds) override;
    void setInterval(int milliseconds) override;
    void stop() override;
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }

    void Fire() const { m_onTimeout(); }

private:
    HWND m_window;
    UINT_PTR m_id;
    std::map<UINT_PTR, Win32WindowTimer*>& m_timers;
    std::function<void()> m_onTimeout;
    bool m_active = false;
    int m_interval = 0;
};

} // namespace win32
