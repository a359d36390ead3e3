#pragma once

#include "window/WindowLoop.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <windows.h>

namespace win32 {

class Win32WindowTimer;

// The window's thread for the logic: work posted from any thread runs from a message of a
// message-only window; timers are the thread's own WM_TIMER.
class Win32WindowLoop final : public veltrane::window::WindowLoop
{
public:
    Win32WindowLoop();
    ~Win32WindowLoop() override;
    Win32WindowLoop(const Win32WindowLoop&) = delete;
    Win32WindowLoop& operator=(const Win32WindowLoop&) = delete;

    void post(std::function<void()> work) override;
    std::unique_ptr<veltrane::window::WindowTimer> makeTimer(const std::string& name,
                                                             std::function<void()> onTimeout) override;
    std::int64_t now() const override;

private:
    static LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();

    HWND m_window;
    std::map<UINT_PTR, Win32WindowTimer*> m_timers;
    UINT_PTR m_lastTimerId = 0;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace win32
