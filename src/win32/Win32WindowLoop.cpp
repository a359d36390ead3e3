/*
 * Runs queued functions and timer callbacks on the thread that created the loop, using a
 * message-only window. post() adds to m_work under the mutex and posts a message; LoopProc answers
 * it by calling RunPosted(), and passes WM_TIMER to the timer registered in m_timers under that
 * id. Timers refer to that map and to the window, so they must be destroyed before the loop.
 */
#include "win32/Win32WindowLoop.h"

#include "win32/Win32WindowTimer.h"
#include "win32/WindowClass.h"

#include <chrono>

namespace win32 {

namespace {

constexpr UINT RunPostedMessage = WM_APP + 1;
constexpr wchar_t ClassName[] = L"VeltraneWindowLoop";

} // namespace

Win32WindowLoop::Win32WindowLoop()
{
    RegisterWindowClass(ClassName, &Win32WindowLoop::LoopProc);
    m_window = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32WindowLoop::~Win32WindowLoop()
{
    // Cleared first, so messages sent during DestroyWindow do not reach an object being destroyed.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

void Win32WindowLoop::post(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    PostMessageW(m_window, RunPostedMessage, 0, 0);
}

std::unique_ptr<veltrane::window::WindowTimer> Win32WindowLoop::makeTimer(const std::string&,
                                                                          std::function<void()> onTimeout)
{
    // Ids start at 1 and count up, so a late WM_TIMER of a destroyed timer does not fire a newer
    // one.
    return std::make_unique<Win32WindowTimer>(m_window, ++m_lastTimerId, m_timers, std::move(onTimeout));
}

std::int64_t Win32WindowLoop::now() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One message empties the queue: after three quick posts the first may run all three and the
// others find nothing. Work runs outside the lock, so it can call post() itself.
void Win32WindowLoop::RunPosted()
{
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard lock(m_mutex);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

LRESULT CALLBACK Win32WindowLoop::LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32WindowLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == RunPostedMessage) {
        self->RunPosted();
        return 0;
    }
    if (self != nullptr && message == WM_TIMER) {
        if (const auto timer = self->m_timers.find(wParam); timer != self->m_timers.end())
            timer->second->Fire();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32
