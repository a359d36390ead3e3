/*
 * Runs a status bar that is divided into panels and updates its own clock. The constructor
 * subclasses the control, so that the timer set on the bar reaches BarProc, which calls ShowTime.
 * Layout sets the panels' edges and runs again when the check panel first appears. The control
 * keeps a pointer to this object, which must therefore live as long as the window.
 */
#include "win32/StatusBar.h"

#include "forms/FormPlaces.h"
#include "win32/Dpi.h"
#include "win32/WinText.h"

#include <commctrl.h>

namespace win32 {

namespace {

constexpr UINT_PTR ClockTimer = 1;
constexpr int ClockPanel = 4;
constexpr int CheckPanel = 5;

} // namespace

StatusBar::StatusBar(HWND parent, int id)
    : m_bar(CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr))
{
    SetWindowSubclass(m_bar, &StatusBar::BarProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // The panels have to exist before texts are put in them.
    Layout(WindowDpi(parent));
    setPanelText(3, "Veltrane");
    // Checked every second so that the minute shown turns over on time.
    SetTimer(m_bar, ClockTimer, 1000, nullptr);
    ShowTime();
}

void StatusBar::Layout(int dpi)
{
    m_dpi = dpi;
    // Each entry is a panel's right edge, so the widths are added up; -1 stretches a panel to the
    // end of the bar. With the check panel hidden, four parts are sent and the clock gets the -1;
    // with it shown, the clock keeps its width and the fifth part takes the rest.
    int edges[CheckPanel] = {};
    int right = 0;
    for (int i = 0; i < 4; ++i) {
        right += TwipsAt(StatusPanelWidths[i], dpi);
        edges[i] = right;
    }
    edges[CheckPanel - 1] = -1; // the rest of the bar
    const int parts = m_checkPanelShown ? CheckPanel : ClockPanel;
    if (!m_checkPanelShown)
        edges[ClockPanel - 1] = -1;
    SendMessageW(m_bar, SB_SETPARTS, parts, reinterpret_cast<LPARAM>(edges));
    // Makes the bar fit itself to its parent's current size.
    SendMessageW(m_bar, WM_SIZE, 0, 0);
}

void StatusBar::setPanelText(int panel, const std::string& text)
{
    if (panel == CheckPanel && !m_checkPanelShown) {
        // Set before Layout, which reads it to choose the number of parts.
        m_checkPanelShown = true;
        Layout(m_dpi);
    }
    // The control counts its parts from 0, so panel 5 is part 4.
    SendMessageW(m_bar, SB_SETTEXTW, static_cast<WPARAM>(panel - 1),
                 reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void StatusBar::ShowTime()
{
    wchar_t time[64] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 64);
    SendMessageW(m_bar, SB_SETTEXTW, ClockPanel - 1, reinterpret_cast<LPARAM>(time));
}

LRESULT CALLBACK StatusBar::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self)
{
    if (message == WM_TIMER && wParam == ClockTimer) {
        reinterpret_cast<StatusBar*>(self)->ShowTime();
        return 0;
    }
    // The last message a window gets: the timer and the subclass end here, and the message still
    // goes on to the control.
    if (message == WM_NCDESTROY) {
        KillTimer(window, ClockTimer);
        RemoveWindowSubclass(window, &StatusBar::BarProc, 0);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace win32
