/*
 * Defines unique_ptr types that each release a Win32 handle with the call its kind needs. A
 * deleter runs only for a non-null handle, and a handle must have one owner, or it would be
 * released twice.
 */
#pragma once

#include <memory>
#include <type_traits>

#include <windows.h>

// Owners of the handles the window keeps longer than one call.
namespace win32 {

struct GdiObjectDeleter
{
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiObjectDeleter>;

struct FontDeleter
{
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct MenuDeleter
{
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

struct HookDeleter
{
    void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};
using Hook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookDeleter>;

struct IconDeleter
{
    // DestroyIcon is not meant for shared icons, such as those from LoadIcon.
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

} // namespace win32
