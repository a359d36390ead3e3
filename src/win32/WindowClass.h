#pragma once

#include <windows.h>

namespace win32 {

// What a window class of the program looks like beyond its name and procedure.
struct WindowClassLook
{
    UINT style = 0;
    int background = -1; // a COLOR_* index; -1 paints nothing
    int icon = 0;        // an icon resource; 0 for none
};

// Registers one of the program's window classes the first time it is asked for; later calls
// find it registered and do nothing.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, const WindowClassLook& look = {});

} // namespace win32
