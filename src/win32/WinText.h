#pragma once

#include <string>
#include <string_view>

#include <windows.h>

// Text crosses into the Windows API here: UTF-8 inside the program, UTF-16 at the W functions.
namespace win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The text of a window (WM_GETTEXT), as UTF-8.
std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view utf8);

} // namespace win32
