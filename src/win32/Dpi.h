#pragma once

#include "win32/WinHandles.h"

#include <string_view>

#include <windows.h>

// Sizes at the window's own resolution: the program says it is aware of each monitor's scale, so
// every window lays itself out again when it moves to a monitor of another scale.
namespace win32 {

// The dots per inch of the window's monitor (96 at 100 %).
int WindowDpi(HWND window);
int TwipsAt(int twips, int dpi);
// A font of the forms at that resolution.
Font MakeFont(std::wstring_view face, double points, bool bold, int dpi);

} // namespace win32
