/*
 * Registers a window class under the program's module only when GetClassInfoExW finds none of that
 * name, so callers can ask before each window they create.
 */
#include "win32/WindowClass.h"

namespace win32 {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, const WindowClassLook& look)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    // An existing class keeps its first procedure and look.
    if (GetClassInfoExW(instance, name, &type))
        return;
    type.style = look.style;
    type.lpszClassName = name;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (look.background >= 0)
        type.hbrBackground = GetSysColorBrush(look.background);
    if (look.icon != 0)
        type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(look.icon));
    type.lpfnWndProc = procedure;
    RegisterClassExW(&type);
}

} // namespace win32
