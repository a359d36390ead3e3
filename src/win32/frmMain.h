#pragma once

#include "win32/ProxyListView.h"
#include "win32/StatusBar.h"
#include "win32/Toolbar.h"
#include "win32/WebBrowser.h"
#include "win32/WinHandles.h"
#include "win32/modCenter.h"
#include "win32/modSystray.h"
#include "window/WindowView.h"

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

namespace veltrane::window {
class LoginItems;
class SystemProxySwitch;
class WindowLogic;
class WindowLoop;
class WindowSession;
} // namespace veltrane::window

namespace win32 {

class vbButton;
class frmMainHealth;

// The main window on Win32: the browser pane on the left, the proxy side on the right, the status
// bar below, four popup menus, the tray icon and the hidden activity log. A view of the window logic:
// every user action goes to the WindowLogic member of its name, and what the logic decides comes
// back through the WindowView calls.
class frmMain final : public veltrane::window::WindowView
{
public:
    struct Shared
    {
        veltrane::window::WindowSession& session;
        veltrane::window::SystemProxySwitch& proxy;
        veltrane::window::WindowLoop& loop;
        veltrane::window::LoginItems& login;
    };

    explicit frmMain(const Shared& shared);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    // Creates the window and its controls and runs the load steps; the window is then on screen.
    void Load();
    // The shutdown steps without asking or telling the user (the session ends, the console closes),
    // then the window goes.
    void CloseQuietly();
    HWND hwnd() const { return m_window; }
    bool unloaded() const;

    // The process deletes a window whose window is gone; `openWindow` makes a further main window
    // for a page's new window and returns it loaded.
    std::function<void(frmMain*)> onDestroyed;
    std::function<frmMain*()> openWindow;
    WebBrowser* pane() const { return m_webBrowser1.get(); }

    // ---- WindowView ----
    void setPanelText(veltrane::window::Panel panel, const std::string& text) override;
    void addLogLine(const std::string& line) override;
    void setAddressText(const std::string& text) override;
    std::string addressText() const override;
    void setProgress(int value, int max) override;
    void rememberAddress(const std::string& address, bool typed) override;
    void setControlEnabled(veltrane::window::Control control, bool enabled) override;
    void setControlChecked(veltrane::window::Control control, bool checked) override;
    bool addTrayIcon(veltrane::window::TrayPicture picture, const std::string& tip) override;
    void modifyTrayIcon(veltrane::window::TrayPicture picture, const std::string& tip) override;
    void setTrayTipText(const std::string& text) override;
    void showBalloon(veltrane::window::BalloonIcon icon, const std::string& title,
                     const std::string& text) override;
    bool trayIconAdded() const override;
    void removeTrayIcon() override;
    void showMessage(const std::string& text, const std::string& title,
                     veltrane::window::MessageIcon icon) override;
    bool askYesNo(const std::string& text, const std::string& title) override;
    std::string chooseOpenFile(const std::string& title, const std::string& filter,
                               const std::string& initialFolder) override;
    void setWindowIcons() override;
    void installMessageBoxHook() override;
    void attachAddressCompletion() override;
    bool showOnScreen() override;
    void removeMessageBoxHook() override;
    void openAddDialog() override;
    void openImportDialog() override;
    void popupToolbarMenu(veltrane::window::ToolbarMenu menu) override;
    void setHiddenInTray(bool hidden) override;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    HWND CreateChild(const wchar_t* type, const wchar_t* text, DWORD style, DWORD exStyle, int id);
    void MakeButton(std::string_view name, int id);
    void CreateBrowsers();
    void Layout();
    void SetNormalSize();
    void Place(HWND control, std::string_view name) const;
    HICON TrayPicture(veltrane::window::TrayPicture picture) const;
    HMENU Popup(int index) const;
    void PopupMenu(int index);

    void OnCommand(int id);
    bool OnNotify(const NMHDR& header, LRESULT& result);
    void ShowTrayMenu();
    void RestoreFromTray();
    void ToggleCheck(int id, const std::function<void(bool)>& handler);
    int SelectedRow() const;
    IDispatch* NewWindow();
    void Unload(bool mayAsk);
    // The health check's side (frmMainHealth.cpp).
    void CreateHealth();
    bool OnHealthCommand(int id);
    void ShowRotateChoice(int minutes);

    Shared m_shared;
    HWND m_window = nullptr;
    int m_dpi = 96;
    Font m_boldFont;
    Font m_toolbarFont;
    Menu m_menus;
    std::unique_ptr<Toolbar> m_toolbar;
    std::unique_ptr<StatusBar> m_statusBar;
    std::unique_ptr<frmMainHealth> m_health; // before the list view, which shows its table
    std::unique_ptr<ProxyListView> m_lstView;
    std::unique_ptr<WebBrowser> m_webBrowser1;
    std::unique_ptr<WebBrowser> m_wb;
    std::unique_ptr<modSystray> m_tray;
    modCenter m_messageBoxHook;
    std::unique_ptr<veltrane::window::WindowLogic> m_logic;
    HWND m_frame1 = nullptr;
    HWND m_label1 = nullptr;
    HWND m_text1 = nullptr;
    HWND m_progressBar1 = nullptr;
    HWND m_frame2 = nullptr;
    HWND m_log = nullptr;
    bool m_trayWasNormal = false;
};

} // namespace win32
