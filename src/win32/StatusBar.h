#pragma once

#include <string>

#include <windows.h>

namespace win32 {

// The status bar with its panels: 1 the current proxy, 2 the count, 3 "Veltrane", 4 the time of
// day, which the bar keeps current by itself, and a fifth for the health check, hidden until it
// first gets a text.
class StatusBar final
{
public:
    StatusBar(HWND parent, int id);
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    HWND hwnd() const { return m_bar; }
    // Panels count from 1.
    void setPanelText(int panel, const std::string& text);
    // The parent's size changed, or its resolution.
    void Layout(int dpi);

private:
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self);
    void ShowTime();

    HWND m_bar;
    bool m_checkPanelShown = false;
    int m_dpi = 96;
};

} // namespace win32
