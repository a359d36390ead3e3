#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

namespace win32 {

class frmMain;

// The process's main windows and its message loop: the program ends when its last window has gone
// through its shutdown; the end of the session and a console parent's Ctrl-C or close run every
// window's shutdown first (the proxy off, the list saved).
class Program final
{
public:
    explicit Program(std::function<std::unique_ptr<frmMain>()> makeWindow);
    ~Program();

    // Opens the first window; false when it closed during its load steps.
    void OpenFirstWindow();
    // Runs until the last window is gone; the process's exit status.
    int Run();

private:
    frmMain* OpenWindow();
    void WindowGone();
    void CloseAll();
    bool MovesFocus(MSG& message);
    static BOOL WINAPI ConsoleEvent(DWORD event);

    std::function<std::unique_ptr<frmMain>()> m_makeWindow;
    std::vector<std::unique_ptr<frmMain>> m_windows;
    DWORD m_thread;
};

} // namespace win32
