#pragma once

#include "controls/vbButton/ButtonEngine.h"
#include "win32/GdiTextPainter.h"
#include "win32/WinHandles.h"

#include <string>

#include <windows.h>

struct SavedButton;

namespace win32 {

// The program's own push button as a Win32 window class ("vbButton") over the drawing engine: the
// engine's canvas is shown through a DIB section, captions come from GDI, the window's region is the
// type's shape. A click reaches the parent as WM_COMMAND with BN_CLICKED and the button's id;
// EnableWindow sets its Enabled property.
class vbButton final
{
public:
    // Creates the window and loads its saved settings.
    static vbButton* Create(HWND parent, int id, const SavedButton& settings, int dpi);

    HWND hwnd() const { return m_window; }
    const vbButtonCore::ButtonRecord& Record() const { return m_engine.Record(); }
    // The window moved to a monitor of another resolution: the caption's font follows.
    void SetDpi(int dpi);

private:
    vbButton(HWND window, const SavedButton& settings, int dpi);
    static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    vbButtonCore::ButtonRecord& Rec() { return m_engine.Record(); }
    void BuildPalette();
    void Redraw(int state, bool force);
    void SizeHandling(int width, int height);
    void Paint();
    bool IsPointerOver() const;
    bool OnControl(POINT point) const;
    void ButtonDown(int button);
    void ButtonUp(int button, POINT at);
    void MouseMove(WPARAM keys);
    void OverTimer();
    void ClickHandling();
    void KeyDown(WPARAM key);
    void KeyUp(WPARAM key);
    void Focus(bool has);
    void Click();

    HWND m_window;
    std::wstring m_fontFace;
    GdiTextPainter m_painter;
    vbButtonCore::ButtonEngine m_engine;
    bool m_releaseEndsDoubleClick = false;
    bool m_overTimerRunning = false;
};

} // namespace win32
