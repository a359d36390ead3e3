/*
 * Runs a modal dialog that collects two texts and hands them to a callback, whose answer decides
 * whether the dialog closes. Show keeps the object on its stack while the modal loop runs and
 * passes its address as the creation parameter. DialogProc stores that address in DWLP_USER at
 * WM_INITDIALOG, and later clicks reach the object through it.
 */
#include "win32/frmAddProxy.h"

#include "forms/FormPlaces.h"
#include "win32/ControlIds.h"
#include "win32/Dpi.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

struct Field
{
    const char* name;
    int id;
};

constexpr Field Fields[] = {
    {"Label1", IDC_AddLabel1},        {"txtIP", IDC_txtIP},
    {"Label2", IDC_AddLabel2},        {"txtPort", IDC_txtPort},
    {"cmdAddProxy", IDC_cmdAddProxy},
};

} // namespace

void frmAddProxy::Show(HWND owner, AddEntry add)
{
    frmAddProxy dialog(std::move(add));
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_frmAddProxy), owner,
                    &frmAddProxy::DialogProc, reinterpret_cast<LPARAM>(&dialog));
}

void frmAddProxy::Place(HWND dialog)
{
    const int dpi = WindowDpi(dialog);
    for (const Field& field : Fields) {
        const ControlPlace* place = FindPlace(frmAddProxyPlaces, field.name);
        MoveWindow(GetDlgItem(dialog, field.id), TwipsAt(place->left, dpi), TwipsAt(place->top, dpi),
                   TwipsAt(place->width, dpi), TwipsAt(place->height, dpi), FALSE);
    }
    // The rectangle starts as the wanted client area and grows by caption and borders. Its left
    // and top turn negative, so the outer size is the difference of the edges.
    RECT frame{0, 0, TwipsAt(frmAddProxyWidth, dpi), TwipsAt(frmAddProxyHeight, dpi)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendDlgItemMessageW(dialog, IDC_txtIP, EM_LIMITTEXT, 15, 0);
    SendDlgItemMessageW(dialog, IDC_txtPort, EM_LIMITTEXT, 5, 0);
}

void frmAddProxy::cmdAddProxy_Click(HWND dialog)
{
    // On false the dialog stays open with both texts as typed.
    if (m_add(WindowText(GetDlgItem(dialog, IDC_txtIP)), WindowText(GetDlgItem(dialog, IDC_txtPort))))
        EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK frmAddProxy::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer; dialogs receive some messages before that.
    auto* self = reinterpret_cast<frmAddProxy*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<frmAddProxy*>(lParam)->Place(dialog);
        return TRUE;
    case WM_COMMAND:
        if (self != nullptr && (LOWORD(wParam) == IDC_cmdAddProxy || LOWORD(wParam) == IDOK) &&
            HIWORD(wParam) == BN_CLICKED) {
            self->cmdAddProxy_Click(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) { // the close box and Escape
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace win32
