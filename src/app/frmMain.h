#pragma once

#include "app/CommonDialog.h"
#include "window/WindowView.h"

#include <QIcon>
#include <QMainWindow>

#include <memory>

class ActivityLog;
class AppContext;
class LoginOptions;
class ProxySideDivider;
class QtPaneBrowser;
class QtSystemProxy;
class QtWindowLoop;
namespace veltrane::window {
class HealthCommands;
class WindowLogic;
} // namespace veltrane::window
class ProxyTableModel;
class ProxyListModel;
class ProxyListView;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class StatusBar;
class Toolbar;
class WebBrowser;
class vbButton;
class modCenter;
class modSystray;

// The main window: the browser pane on the left, the proxy side on the right, the status bar below,
// four popup menus and the hidden activity log. What it shows and does is the window logic's
// decision; this class is its Qt view: widgets, layout, events, the engine and the tray.
class frmMain final : public QMainWindow, private veltrane::window::WindowView
{
    Q_OBJECT

public:
    explicit frmMain(AppContext* context, QWidget* parent = nullptr);
    ~frmMain() override;

    // The load steps, run once before the window is first shown.
    void Form_Load();
    // The shutdown steps, run once; mayAsk says whether the user may be asked or told anything.
    void Form_Unload(bool mayAsk);
    // Closes the window through its shutdown steps without showing any message.
    void closeQuietly();

    AppContext* context() const { return m_context; }
    bool isUnloaded() const;
    bool loadMinimized() const;
    veltrane::window::WindowLogic* logic() const { return m_logic.get(); }

    ActivityLog* log() const { return m_log; }
    StatusBar* statusBar() const { return m_statusBar; }
    ProxyListView* lstView() const { return m_lstView; }
    ProxySideDivider* divider() const { return m_divider; }
    QMenu* mnuFile() const { return m_mnuFile; }
    QMenu* mnuOptions() const { return m_mnuOptions; }
    QMenu* mnuListview() const { return m_mnuListview; }
    QMenu* mnuSystray() const { return m_mnuSystray; }
    WebBrowser* webBrowser1() const { return m_webBrowser1; }
    WebBrowser* wb() const { return m_wb; }
    veltrane::window::HealthCommands* health() const { return m_health.get(); }
    QMenu* mnuRotate() const { return m_mnuRotate; }

    // Switching the system proxy: the Start, Stop and "[Random Proxy]" buttons and the commands.
    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void UseSelectedProxy();
    void SetRandomProxy();
    void TurnProxyOff();

    modSystray* tray() const { return m_tray; }
    QWidget* command1() const;
    QWidget* command4() const;
    QWidget* command5() const;
    // The tray pictures for proxy off and proxy on.
    const QIcon& imgDisabled() const { return m_imgDisabled; }
    const QIcon& imgEnabled() const { return m_imgEnabled; }

    // Commands of the proxy list.
    void LoadProxyList();
    void OpenAddDialog();
    void RemoveSelected();
    void RemoveAll();
    void ImportProxies();

signals:
    // Emitted as each numbered load step starts, so the order can be observed from outside.
    void loadStep(int step);
    // Emitted as each numbered shutdown step starts.
    void unloadStep(int step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- The view of the window logic ----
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
    void enterLoadStep(int step) override;
    void enterUnloadStep(int step) override;
    void setWindowIcons() override;
    void installMessageBoxHook() override;
    void attachAddressCompletion() override;
    bool showOnScreen() override;
    void removeMessageBoxHook() override;
    void openAddDialog() override;
    void openImportDialog() override;
    void popupToolbarMenu(veltrane::window::ToolbarMenu menu) override;
    void setHiddenInTray(bool hidden) override;
    QWidget* control(veltrane::window::Control control) const;
    QAction* item(veltrane::window::Control control) const;
    const QIcon& picture(veltrane::window::TrayPicture picture) const;

    // Deletes the closed window once no dialog's event loop is running: a loop on the stack may
    // belong to one of its dialogs, which the deletion would free under it.
    void deleteWhenNoDialogRuns();
    // Load step 12: waits until the window system shows the window, then paints it.
    void putOnScreen();

    void createControls();
    void createProxySide(QWidget* area);
    void createDivider(QWidget* area);
    void createBrowserPane(QWidget* area);
    void createMenus();
    void addImportItems();
    void connectCommands();

    void ShowListMenu(const QPoint& globalPos);
    void Toolbar_ButtonClick(const QString& key);

    // The browser pane and its reactions (frmMainPane.cpp).
    void connectBrowserPane();
    void WebBrowser1_NewWindow2(WebBrowser*& ppDisp, bool& cancel);
    void WebBrowser1_CommandStateChange();
    void connectSwitching();
    // The health check (frmMainCheck.cpp).
    void createCheckMenus();
    void connectChecking();
    void mnuSetProxy_Click();

    AppContext* m_context;
    ProxyListModel* m_list;
    bool m_closingQuietly = false;
    bool m_deletionPending = false;

    // Browser pane.
    Toolbar* m_toolbar = nullptr;
    QFrame* m_frame1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_text1 = nullptr;
    vbButton* m_cmdGo = nullptr;
    WebBrowser* m_webBrowser1 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    WebBrowser* m_wb = nullptr; // never shown; its events change nothing

    // Proxy side.
    QGroupBox* m_frame2 = nullptr;
    vbButton* m_command1 = nullptr;
    vbButton* m_command4 = nullptr;
    vbButton* m_command5 = nullptr;
    ProxyListView* m_lstView = nullptr;
    vbButton* m_vbButton1 = nullptr;
    vbButton* m_command2 = nullptr;
    vbButton* m_command3 = nullptr;
    StatusBar* m_statusBar = nullptr;

    // Invisible controls.
    ActivityLog* m_log = nullptr;
    CommonDialog m_commonDialog;

    // Menus.
    QMenu* m_mnuFile = nullptr;
    QAction* m_mnuAddProxy = nullptr;
    QAction* m_mnuLoadProxy = nullptr;
    QAction* m_mnuDisableProxy1 = nullptr;
    QAction* m_mnuExit = nullptr;
    QMenu* m_mnuOptions = nullptr;
    QAction* m_mnuMinimized = nullptr;
    QAction* m_mnuStartAtLogin = nullptr;
    QAction* m_mnuRepairAtLogin = nullptr;
    QAction* m_chk = nullptr;
    QMenu* m_mnuListview = nullptr;
    QAction* m_mnuUseProxy = nullptr;
    QAction* m_mnuRemoveProxy = nullptr;
    QAction* m_mnuRemoveAll = nullptr;
    QMenu* m_mnuSystray = nullptr;
    QAction* m_mnuSetProxy = nullptr;
    QAction* m_mnuSetRandom = nullptr;
    QAction* m_mnuDisableProxy2 = nullptr;
    QAction* m_mnuExit1 = nullptr;

    // Tray icon, centred dialogs and the switching commands.
    QIcon m_imgDisabled;
    QIcon m_imgEnabled;
    modSystray* m_tray = nullptr;
    modCenter* m_messageBoxHook = nullptr;

    // The window logic and what it drives.
    std::unique_ptr<QtPaneBrowser> m_pane;
    std::unique_ptr<QtPaneBrowser> m_hidden;
    std::unique_ptr<QtWindowLoop> m_loop;
    std::unique_ptr<LoginOptions> m_loginItems;
    std::unique_ptr<veltrane::window::WindowLogic> m_logic;

    // The health check.
    ProxyTableModel* m_table = nullptr;
    ProxySideDivider* m_divider = nullptr;
    std::unique_ptr<veltrane::window::HealthCommands> m_health; // before the logic it switches through goes
    QLabel* m_checkPanel = nullptr;
    QAction* m_mnuUseFastest = nullptr;
    QAction* m_mnuCheckAll = nullptr;
    QAction* m_mnuCheckSelected = nullptr;
    QAction* m_mnuCheckFailed = nullptr;
    QAction* m_mnuStopCheck = nullptr;
    QAction* m_mnuWorkingOnly = nullptr;
    QMenu* m_mnuRotate = nullptr;
    QAction* m_mnuFailover = nullptr;
};
