#pragma once

#include "win32/WinHandles.h"

#include <windows.h>

namespace win32 {

// Centres every standard dialog of the window's thread (class "#32770": message boxes, the file
// dialog, the add dialog) on the primary screen, once, just before it first becomes active, when
// its size is final. Each main window installs one hook for its life; several hooks centre a
// dialog once between them.
class modCenter final
{
public:
    void InstallMessageBoxHook();
    void RemoveMessageBoxHook() { m_hook.reset(); }
    bool installed() const { return m_hook != nullptr; }

private:
    static LRESULT CALLBACK MessageBoxHookProc(int code, WPARAM wParam, LPARAM lParam);

    Hook m_hook;
};

} // namespace win32
