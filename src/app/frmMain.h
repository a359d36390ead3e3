#pragma once

#include "app/CommonDialog.h"
#include "browser/ProgressRange.h"

#include <QIcon>
#include <QMainWindow>

#include <memory>

class ActivityLog;
class AppContext;
class ProxyHealth;
class ProxySideDivider;
class ProxySwitcher;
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
// four popup menus and the hidden activity log.
class frmMain final : public QMainWindow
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
    bool isUnloaded() const { return m_unloaded; }
    bool loadMinimized() const { return m_loadMinimized; }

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
    ProxyHealth* health() const { return m_health; }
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
    // Opens the import preview (frmMainImport.cpp).
    void ImportProxies();

signals:
    // Emitted as each numbered load step starts, so the order can be observed from outside.
    void loadStep(int step);
    // Emitted as each numbered shutdown step starts.
    void unloadStep(int step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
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

    void ReadProxyFile();
    void WriteProxyFile(bool mayAsk);
    void ShowCount();
    void ToggleLoadMinimized();
    void ToggleLoginOption(QAction* item);
    void ShowListMenu(const QPoint& globalPos);
    void Toolbar_ButtonClick(const QString& key);

    // The browser pane and its reactions (frmMainPane.cpp).
    void connectBrowserPane();
    void cmdGo_Click();
    void chk_Click();
    void WebBrowser1_BeforeNavigate2(const QString& url, bool& cancel);
    void WebBrowser1_NewWindow2(WebBrowser*& ppDisp, bool& cancel);
    void WebBrowser1_DocumentComplete();
    void WebBrowser1_NavigateError();
    void WebBrowser1_CommandStateChange();
    void WebBrowser1_ProgressChange(int progress, int progressMax);
    void connectSwitching();
    // The health check (frmMainCheck.cpp).
    void createCheckMenus();
    void connectChecking();
    void ShowCheckState(bool checking);
    void ApplyRotation();
    void ShowNavigateError();
    void ShowProxyState();
    const QIcon& trayPicture() const;
    QString trayTip() const;
    void mnuSetProxy_Click();
    void Timer1_Timer();
    void wb_NavigateCounterPage();
    void wb_Navigate2(const QString& url);

    AppContext* m_context;
    ProxyListModel* m_list;
    bool m_loadMinimized = false;
    bool m_unloaded = false;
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
    QTimer* m_timer1 = nullptr;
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
    std::unique_ptr<ProxySwitcher> m_switcher;

    // The health check.
    ProxyTableModel* m_table = nullptr;
    ProxySideDivider* m_divider = nullptr;
    ProxyHealth* m_health = nullptr;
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
