/*
 * Finds the top of the owner chain once, then loads each icon size and sends it to that window and
 * to the given one.
 */
#include "win32/mod32BitIcon.h"

namespace win32::mod32BitIcon {

namespace {

// A window without an owner is its own top, so SetIcon then sends it the same icon twice.
HWND TopOwner(HWND window)
{
    HWND top = window;
    while (HWND owner = GetWindow(top, GW_OWNER))
        top = owner;
    return top;
}

void SetIcon(HWND window, HWND owner, const wchar_t* resourceName, WPARAM which, int width, int height)
{
    // Shared: the system owns the handle and frees it.
    auto icon = reinterpret_cast<LPARAM>(
        LoadImageW(GetModuleHandleW(nullptr), resourceName, IMAGE_ICON, width, height, LR_SHARED));
    // The owner is null when the caller did not ask for it.
    if (owner != nullptr)
        SendMessageW(owner, WM_SETICON, which, icon);
    SendMessageW(window, WM_SETICON, which, icon);
}

} // namespace

void SetWindowIcons(HWND window, const wchar_t* resourceName, bool setOnOwner)
{
    HWND owner = setOnOwner ? TopOwner(window) : nullptr;
    SetIcon(window, owner, resourceName, ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    SetIcon(window, owner, resourceName, ICON_SMALL, GetSystemMetrics(SM_CXSMICON),
            GetSystemMetrics(SM_CYSMICON));
}

} // namespace win32::mod32BitIcon
