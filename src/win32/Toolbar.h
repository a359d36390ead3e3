#pragma once

#include "win32/WinHandles.h"

#include <string>

#include <windows.h>

#include <commctrl.h>

namespace win32 {

// The toolbar JCToolbar1: seven buttons keyed by their captions, placed in pixels (at 96 dots per
// inch) within the bar. A click reaches the main window as WM_COMMAND with the button's id.
class Toolbar final
{
public:
    Toolbar(HWND parent, int id);
    ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    HWND hwnd() const { return m_bar; }
    void Layout(int dpi, HFONT font);
    // The key of a button id ("File", "Back", ...); empty for an id that is no button of the bar.
    static std::string KeyOf(int id);

private:
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_bar;
};

} // namespace win32
