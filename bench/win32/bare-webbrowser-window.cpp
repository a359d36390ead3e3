// The yardstick for Veltrane.exe's start: a bare Win32 window that hosts a WebBrowser control the
// same way, navigates it to a page and shows itself maximised; nothing else.
#include "win32/WebBrowser.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

namespace {

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    OleInitialize(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpszClassName = L"VeltraneBareBench";
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpfnWndProc = &BareProc;
    RegisterClassExW(&type);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"Bare WebBrowser window", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 1024, 700, nullptr, nullptr, instance, nullptr);
    {
        win32::WebBrowser browser(window, 1, true, win32::WebBrowser::Events{});
        browser.Place(8, 8, 780, 560);
        browser.Navigate("http://example.com");
        ShowWindow(window, SW_SHOWMAXIMIZED);
        UpdateWindow(window);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    OleUninitialize();
    return 0;
}
