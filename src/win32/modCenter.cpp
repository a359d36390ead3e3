#include "win32/modCenter.h"

#include "desktop/CentredPosition.h"

#include <algorithm>
#include <vector>

namespace win32 {

namespace {

// The dialogs already centred: a dialog the user moves stays where they put it when it is
// activated again. The hook sees every window of the thread, so this is the thread's own.
thread_local std::vector<HWND> centredDialogs;

bool IsStandardDialog(HWND window)
{
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 255);
    return length == 6 && std::wstring_view(name, 6) == L"#32770";
}

void CentreOnPrimaryScreen(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    const int x = veltrane::CentredOffset(GetSystemMetrics(SM_CXSCREEN), frame.right - frame.left);
    const int y = veltrane::CentredOffset(GetSystemMetrics(SM_CYSCREEN), frame.bottom - frame.top);
    SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

void modCenter::InstallMessageBoxHook()
{
    m_hook.reset(SetWindowsHookExW(WH_CBT, &modCenter::MessageBoxHookProc, nullptr, GetCurrentThreadId()));
}

LRESULT CALLBACK modCenter::MessageBoxHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsStandardDialog(window) &&
        std::find(centredDialogs.begin(), centredDialogs.end(), window) == centredDialogs.end()) {
        centredDialogs.push_back(window);
        CentreOnPrimaryScreen(window);
    } else if (code == HCBT_DESTROYWND) {
        std::erase(centredDialogs, window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace win32
