#include "win32/Program.h"

#include "win32/WebBrowser.h"
#include "win32/frmMain.h"

#include <algorithm>

namespace win32 {

namespace {

constexpr UINT ReapWindows = WM_APP + 10;
constexpr UINT CloseEverything = WM_APP + 11;

// The console handler runs on a thread of its own; the windows' thread tells it when their
// shutdown has run. A console's close gives the process a few seconds.
DWORD programThread = 0;
HANDLE shutdownDone = nullptr;

} // namespace

Program::Program(std::function<std::unique_ptr<frmMain>()> makeWindow)
    : m_makeWindow(std::move(makeWindow)), m_thread(GetCurrentThreadId())
{
    programThread = m_thread;
    shutdownDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Started from a console, the program ends with it, as a console program would: Ctrl-C, Ctrl-Break
    // and closing the console run the shutdown.
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        SetConsoleCtrlHandler(&Program::ConsoleEvent, TRUE);
}

Program::~Program()
{
    SetConsoleCtrlHandler(&Program::ConsoleEvent, FALSE);
    programThread = 0;
}

BOOL WINAPI Program::ConsoleEvent(DWORD)
{
    if (programThread == 0)
        return FALSE;
    PostThreadMessageW(programThread, CloseEverything, 0, 0);
    WaitForSingleObject(shutdownDone, 4500);
    return TRUE;
}

frmMain* Program::OpenWindow()
{
    std::unique_ptr<frmMain> window = m_makeWindow();
    frmMain* opened = window.get();
    window->onDestroyed = [this](frmMain*) {
        WindowGone();
    };
    window->openWindow = [this] {
        return OpenWindow();
    };
    m_windows.push_back(std::move(window));
    opened->Load();
    return opened;
}

void Program::OpenFirstWindow()
{
    OpenWindow();
}

void Program::WindowGone()
{
    // Deleted from the loop, not inside the window's own last message.
    PostThreadMessageW(m_thread, ReapWindows, 0, 0);
}

void Program::CloseAll()
{
    for (const auto& window : m_windows)
        window->CloseQuietly();
}

int Program::Run()
{
    MSG message;
    while (!m_windows.empty()) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            CloseAll();
            break;
        }
        if (message.hwnd == nullptr && message.message == CloseEverything) {
            CloseAll();
            SetEvent(shutdownDone);
        }
        if (message.hwnd == nullptr &&
            (message.message == ReapWindows || message.message == CloseEverything)) {
            std::erase_if(m_windows,
                          [](const std::unique_ptr<frmMain>& window) { return window->hwnd() == nullptr; });
            continue;
        }
        if (MovesFocus(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    SetEvent(shutdownDone);
    return 0;
}

// Tab and Shift+Tab move the focus between a main window's controls, as in a dialog. Only that key:
// Enter, Escape and the arrows keep what each control does with them, and a page in the browser
// pane keeps its own Tab (its links and fields).
bool Program::MovesFocus(MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB)
        return false;
    for (const std::unique_ptr<frmMain>& window : m_windows) {
        HWND top = window->hwnd();
        if (top == nullptr || !IsChild(top, message.hwnd))
            continue;
        const WebBrowser* pane = window->pane();
        if (pane != nullptr && (message.hwnd == pane->hwnd() || IsChild(pane->hwnd(), message.hwnd)))
            return false;
        return IsDialogMessageW(top, &message) != FALSE;
    }
    return false;
}

} // namespace win32
