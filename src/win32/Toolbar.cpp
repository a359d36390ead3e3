/*
 * Builds a bar of push buttons from one table, which also drives their layout, the lookup of their
 * keys and the release of their pictures. The buttons are children of the bar, so their clicks
 * arrive at BarProc, which passes them to the bar's parent; there KeyOf can turn the control's id
 * into a key. The buttons start with no size and become visible only once Layout has placed them.
 */
#include "win32/Toolbar.h"

#include "win32/ControlIds.h"
#include "win32/WinText.h"
#include "win32/WindowClass.h"

#include <windows.h>

namespace win32 {

namespace {

struct ToolbarButton
{
    int id;
    // Serves both as the button's caption and as the text KeyOf returns.
    const char* key;
    int left, top, width, height; // pixels at 96 dots per inch
    int picture;                  // bitmap resource; 0 for the two menu buttons
};

// The buttons stand two pixels apart: File ends at 2 + 37 = 39 and Options begins at 41. A changed
// width therefore shifts the left edge of each button after it.
constexpr ToolbarButton Buttons[] = {
    {IDC_File, "File", 2, 2, 37, 21, 0},
    {IDC_Options, "Options", 41, 2, 58, 21, 0},
    {IDC_Back, "Back", 101, 2, 50, 24, IDB_back},
    {IDC_Forward, "Forward", 153, 2, 68, 24, IDB_forward},
    {IDC_Refresh, "Refresh", 223, 2, 66, 24, IDB_refresh},
    {IDC_Stop, "Stop", 291, 2, 50, 24, IDB_stop},
    {IDC_Stumble, "Stumble", 343, 2, 66, 24, IDB_stumble},
};

constexpr wchar_t ClassName[] = L"VeltraneToolbar";

// MulDiv rounds to the nearest pixel: 58 at 120 dots per inch is 72.5 and gives 73.
int Scaled(int pixels, int dpi)
{
    return MulDiv(pixels, dpi, 96);
}

} // namespace

Toolbar::Toolbar(HWND parent, int id)
{
    // Its procedure is set below, with its object.
    RegisterWindowClass(ClassName, DefWindowProcW, {0, COLOR_INACTIVECAPTIONTEXT});
    m_bar = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                            nullptr);
    SetWindowLongPtrW(m_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Toolbar::BarProc));
    for (const ToolbarButton& button : Buttons) {
        HWND child = CreateWindowExW(
            0, WC_BUTTONW, Wide(button.key).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, m_bar,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), GetModuleHandleW(nullptr), nullptr);
        // The menu buttons show their caption alone.
        if (button.picture == 0)
            continue;
        // One picture per list, so each button shows its own; magenta is see-through.
        HIMAGELIST list = ImageList_Create(24, 24, ILC_COLOR24 | ILC_MASK, 1, 0);
        auto* bitmap =
            static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(button.picture),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
        // The image list holds its own copy of the picture, so the bitmap can go.
        DeleteObject(bitmap);
        BUTTON_IMAGELIST images{};
        images.himl = list;
        images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
        SendMessageW(child, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    }
}

// A button does not destroy the image list it was given, so that is done here. The lists are found
// through the buttons, which means the bar's windows must still exist at this point. Buttons
// without a picture report a null list and are skipped.
Toolbar::~Toolbar()
{
    for (const ToolbarButton& button : Buttons) {
        BUTTON_IMAGELIST images{};
        if (HWND child = GetDlgItem(m_bar, button.id);
            child != nullptr && SendMessageW(child, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)) &&
            images.himl != nullptr)
            ImageList_Destroy(images.himl);
    }
}

// Places the buttons inside the bar only; the bar's own size is not touched. The font is used by
// the buttons but not owned here, so it has to outlive their use of it.
void Toolbar::Layout(int dpi, HFONT font)
{
    for (const ToolbarButton& button : Buttons) {
        HWND child = GetDlgItem(m_bar, button.id);
        MoveWindow(child, Scaled(button.left, dpi), Scaled(button.top, dpi), Scaled(button.width, dpi),
                   Scaled(button.height, dpi), TRUE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

// An id that is not in the table gives an empty string.
std::string Toolbar::KeyOf(int id)
{
    for (const ToolbarButton& button : Buttons) {
        if (button.id == id)
            return button.key;
    }
    return {};
}

// The parent's answer is returned as the bar's own, so a notification's result gets back to the
// button.
LRESULT CALLBACK Toolbar::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The buttons' clicks belong to the window the bar sits in.
    if (message == WM_COMMAND || message == WM_NOTIFY)
        return SendMessageW(GetParent(window), message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32
