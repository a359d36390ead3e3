// frmMain's side of the window logic: each call shows what the logic decided.
#include "win32/frmMain.h"

#include "win32/ControlIds.h"
#include "win32/WinText.h"
#include "win32/frmAddProxy.h"
#include "win32/frmImport.h"
#include "win32/mod32BitIcon.h"
#include "window/AddProxyRule.h"
#include "window/SharedProxyList.h"
#include "window/WindowLogic.h"
#include "window/WindowSession.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <vector>

namespace win32 {

namespace {

using veltrane::window::Control;

// Apart from Check, a panel's enum value is its part index, so reordering Panel would send text to
// the wrong part.
int StatusPart(veltrane::window::Panel panel)
{
    // The check's panel comes after the name and the time.
    return panel == veltrane::window::Panel::Check ? 5 : static_cast<int>(panel);
}

// An icon without a case gives 0, which leaves the message box without a picture.
UINT MessageStyle(veltrane::window::MessageIcon icon)
{
    switch (icon) {
    case veltrane::window::MessageIcon::Information:
        return MB_ICONINFORMATION;
    case veltrane::window::MessageIcon::Exclamation:
        return MB_ICONEXCLAMATION;
    case veltrane::window::MessageIcon::Question:
        return MB_ICONQUESTION;
    case veltrane::window::MessageIcon::Critical:
        return MB_ICONERROR;
    default:
        return 0;
    }
}

// The child window or menu item of a control; 0 for one this window does not have yet.
int ControlId(Control control)
{
    // A new Control needs a case here. Without one it yields 0, and setControlEnabled and
    // setControlChecked then do nothing for it, with no sign of the omission.
    switch (control) {
    case Control::Command1:
        return IDC_Command1;
    case Control::Command4:
        return IDC_Command4;
    case Control::Command5:
        return IDC_Command5;
    case Control::mnuSetRandom:
        return IDM_mnuSetRandom;
    case Control::mnuDisableProxy1:
        return IDM_mnuDisableProxy1;
    case Control::mnuDisableProxy2:
        return IDM_mnuDisableProxy2;
    case Control::mnuMinimized:
        return IDM_mnuMinimized;
    case Control::mnuStartAtLogin:
        return IDM_mnuStartAtLogin;
    case Control::mnuRepairAtLogin:
        return IDM_mnuRepairAtLogin;
    case Control::mnuWorkingOnly:
        return IDM_mnuWorkingOnly;
    case Control::mnuFailover:
        return IDM_mnuFailover;
    case Control::mnuCheckAll:
        return IDM_mnuCheckAll;
    case Control::mnuCheckSelected:
        return IDM_mnuCheckSelected;
    case Control::mnuCheckFailed:
        return IDM_mnuCheckFailed;
    case Control::mnuStopCheck:
        return IDM_mnuStopCheck;
    default:
        return 0;
    }
}

// Tells menu commands from child windows by number alone. This holds only while menu ids start at
// IDM_mnuFile and child window ids stay below it; an id on the wrong side would be handed to the
// wrong kind of API call.
bool IsMenuItem(int id)
{
    return id >= IDM_mnuFile;
}

// "Name (*.txt)|*.txt" as the dialog takes it: pairs ended by NULs, the whole ended by another.
std::wstring DialogFilter(const std::string& filter)
{
    std::wstring pairs = Wide(filter);
    for (wchar_t& c : pairs) {
        if (c == L'|')
            c = L'\0';
    }
    // The first NUL closes the last pattern and the second ends the list. The example above
    // becomes "Name (*.txt)", NUL, "*.txt", NUL, NUL. Without them the dialog would depend on the
    // string's own single terminator and could read past the end.
    pairs.push_back(L'\0');
    pairs.push_back(L'\0');
    return pairs;
}

} // namespace

void frmMain::setPanelText(veltrane::window::Panel panel, const std::string& text)
{
    m_statusBar->setPanelText(StatusPart(panel), text);
}

void frmMain::addLogLine(const std::string& line)
{
    // SendMessageW returns only after the list box has handled the message, so the temporary wide
    // string lives long enough.
    SendMessageW(m_log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(line).c_str()));
}

void frmMain::setAddressText(const std::string& text)
{
    SetWindowTextUtf8(m_text1, text);
}

std::string frmMain::addressText() const
{
    return WindowText(m_text1);
}

void frmMain::setProgress(int value, int max)
{
    // The range goes first because the bar limits a position to its current range. With an old
    // range of 0 to 10, setting 50 of 100 in the other order would stop the bar at 10.
    SendMessageW(m_progressBar1, PBM_SETRANGE32, 0, max);
    SendMessageW(m_progressBar1, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void frmMain::rememberAddress(const std::string&, bool)
{
    // The shell's completion keeps the browser's own history.
}

void frmMain::setControlEnabled(Control control, bool enabled)
{
    const int id = ControlId(control);
    if (id == 0)
        return;
    // A menu item has no window handle, so it is changed through the menu by its command id, while
    // a child control is looked up in the window and enabled there.
    if (IsMenuItem(id))
        EnableMenuItem(m_menus.get(), static_cast<UINT>(id),
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    else
        EnableWindow(GetDlgItem(m_window, id), enabled ? TRUE : FALSE);
}

void frmMain::setControlChecked(Control control, bool checked)
{
    // Only menu items take a check mark here. A child control such as Command1, or a control
    // without an id, is passed over.
    if (const int id = ControlId(control); id != 0 && IsMenuItem(id))
        CheckMenuItem(m_menus.get(), static_cast<UINT>(id),
                      MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool frmMain::addTrayIcon(veltrane::window::TrayPicture picture, const std::string& tip)
{
    return m_tray->AddTrayIcon(TrayPicture(picture), tip);
}

void frmMain::modifyTrayIcon(veltrane::window::TrayPicture picture, const std::string& tip)
{
    m_tray->ModifyTrayIcon(TrayPicture(picture), tip);
}

void frmMain::setTrayTipText(const std::string& text)
{
    // This only stores the text. It reaches the icon when modSystray::HideBalloon writes the
    // tooltip, for instance after a balloon's time has run out.
    m_tray->SetTrayTipText(text);
}

void frmMain::showBalloon(veltrane::window::BalloonIcon icon, const std::string& title,
                          const std::string& text)
{
    // The enum value is passed on as the shell's flag without a mapping, so BalloonIcon's values
    // must equal the NIIF_ constants. MessageIcon differs in this: it goes through MessageStyle.
    m_tray->ShowBalloon(static_cast<DWORD>(icon), title, text);
}

bool frmMain::trayIconAdded() const
{
    return m_tray->added();
}

void frmMain::removeTrayIcon()
{
    m_tray->RemoveTrayIcon();
}

void frmMain::showMessage(const std::string& text, const std::string& title,
                          veltrane::window::MessageIcon icon)
{
    // The call returns only when the user closes the box. Messages for this thread are still
    // dispatched meanwhile, so the window's handlers can run before showMessage returns.
    MessageBoxW(m_window, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MessageStyle(icon));
}

bool frmMain::askYesNo(const std::string& text, const std::string& title)
{
    // Only an explicit Yes gives true; No, or a box that could not be shown, gives false.
    return MessageBoxW(m_window, Wide(text).c_str(), Wide(title).c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

std::string frmMain::chooseOpenFile(const std::string& title, const std::string& filter,
                                    const std::string& initialFolder)
{
    // The buffer serves as input and output. Its leading NUL means that no file name is suggested,
    // and after success it holds the chosen path.
    std::vector<wchar_t> name(32768, L'\0');
    // The dialog structure holds bare pointers into these strings, so they are named locals that
    // live until GetOpenFileNameW has returned.
    const std::wstring pairs = DialogFilter(filter);
    const std::wstring caption = Wide(title);
    std::wstring folder = Wide(initialFolder);
    if (folder.empty()) { // the program's own folder
        std::wstring program(32768, L'\0');
        // The call returns the length without the NUL, and resizing to it drops the unused rest of
        // the buffer. The next line then cuts the file name: C:\Tools\app.exe gives C:\Tools.
        program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
        folder = program.substr(0, program.find_last_of(L'\\'));
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    // Over the dialog that asked, when one did (the import dialog).
    dialog.hwndOwner = GetLastActivePopup(m_window);
    dialog.lpstrFilter = pairs.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = caption.c_str();
    // The dialog itself turns down a name that does not exist, so a returned path named a file at
    // the time of choosing.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog))
        return {}; // refused, or the dialog failed: nothing is read
    return Utf8(name.data());
}

void frmMain::setWindowIcons()
{
    mod32BitIcon::SetWindowIcons(m_window, L"AAA", true);
}

void frmMain::installMessageBoxHook()
{
    m_messageBoxHook.InstallMessageBoxHook();
}

void frmMain::removeMessageBoxHook()
{
    m_messageBoxHook.RemoveMessageBoxHook();
}

void frmMain::attachAddressCompletion()
{
    // The shell's completion needs COM on this thread, which wWinMain starts before any window is
    // made.
    SHAutoComplete(m_text1, SHACF_DEFAULT);
}

bool frmMain::showOnScreen()
{
    ShowWindow(m_window, SW_SHOWMAXIMIZED);
    UpdateWindow(m_window);
    // Showing and painting run the window's own message handlers before they return, so the handle
    // is tested afterwards in case the window went away in between.
    return m_window != nullptr && IsWindow(m_window);
}

void frmMain::openAddDialog()
{
    // The typed address and port go through AddTypedProxy against the shared list. Its messages
    // appear through showMessage, and its result is handed back to the dialog.
    frmAddProxy::Show(m_window, [this](const std::string& address, const std::string& port) {
        return veltrane::window::AddTypedProxy(
            m_shared.session.list(), address, port,
            [this](const std::string& text, const std::string& title, veltrane::window::MessageIcon icon) {
                showMessage(text, title, icon);
            });
    });
}

void frmMain::openImportDialog()
{
    frmImport::Show(m_window,
                    frmImport::Calls{m_shared.session.list().list(),
                                     [this](const std::string& title, const std::string& filter) {
                                         // Without USERPROFILE the folder is passed as empty, and
                                         // chooseOpenFile then falls back to the program's own
                                         // folder.
                                         const wchar_t* home = _wgetenv(L"USERPROFILE");
                                         return chooseOpenFile(title, filter,
                                                               home != nullptr ? Utf8(home) : std::string());
                                     },
                                     [this](const std::vector<std::pair<std::string, std::string>>& entries,
                                            const std::string& logLine) {
                                         // The entries go into the session's list first, so they
                                         // are kept even if this window's logic is already
                                         // unloaded. The logic is told only while it is still
                                         // running.
                                         m_shared.session.list().appendEntries(entries);
                                         if (m_logic && !m_logic->isUnloaded())
                                             m_logic->ImportAdded(logLine);
                                     }});
}

void frmMain::setHiddenInTray(bool hidden)
{
    // Hiding comes last, so the window ends up off both the screen and the taskbar. The way back
    // restores it from the minimised state before showing it, and then asks for the foreground,
    // since showing alone need not bring it to the front.
    if (hidden) {
        ShowWindow(m_window, SW_MINIMIZE);
        ShowWindow(m_window, SW_HIDE);
    } else {
        ShowWindow(m_window, SW_RESTORE);
        ShowWindow(m_window, SW_SHOW);
        SetForegroundWindow(m_window);
    }
}

} // namespace win32
