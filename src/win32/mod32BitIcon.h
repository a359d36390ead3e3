#pragma once

#include <windows.h>

namespace win32 {

// The window's large and small icons from a group icon of the program, each at the system's size
// for it, set on the window and on the top window of its owner chain.
namespace mod32BitIcon {

void SetWindowIcons(HWND window, const wchar_t* resourceName, bool setOnOwner);

} // namespace mod32BitIcon

} // namespace win32
