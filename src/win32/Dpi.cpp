/*
 * Finds the resolution a window is shown at and derives pixel sizes and fonts from it.
 */
#include "win32/Dpi.h"

#include "forms/Twips.h"

#include <cmath>
#include <string>

namespace win32 {

int WindowDpi(HWND window)
{
    // Windows 10 knows each monitor's resolution; older systems and Wine know the desktop's.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up at run time, once, because a direct import would keep the program from starting on
    // systems whose user32 lacks the function.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        // Zero means the window handle was not valid; the desktop's resolution then serves
        // instead.
        if (const UINT dpi = getDpiForWindow(window); dpi != 0)
            return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int TwipsAt(int twips, int dpi)
{
    return TwipsToPixels(twips, dpi);
}

Font MakeFont(std::wstring_view face, double points, bool bold, int dpi)
{
    LOGFONTW font{};
    // A negative height asks for the size of the characters without the internal leading. For
    // example, 12 points at 144 dpi give 12 * 144 / 72 = 24, stored as -24.
    font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    // Cut to leave room for the terminator: copy() writes none, and the zeroed structure supplies
    // it.
    const std::wstring name(face.substr(0, LF_FACESIZE - 1));
    name.copy(font.lfFaceName, name.size());
    return Font(CreateFontIndirectW(&font));
}

} // namespace win32
