#pragma once

#include "window/Listeners.h"
#include "window/WindowTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane::window {

class LoginItems;
class PaneBrowser;
class SystemProxySwitch;
class WindowHealth;
class WindowLoop;
class WindowSession;
class WindowTimer;
class WindowView;

// Everything one main window decides, without a toolkit: the switching commands with their reports
// (status bar panel 1, the activity log, the tray picture and tooltip, the balloon) in their order,
// the list commands and the count panel, the load and shutdown steps, the options, the browser pane's
// reactions and Timer1.
//
// A front-end owns one per main window and forwards its events to the member of the same name;
// every effect comes back as calls on the view, the browsers and the system proxy switch (see
// WindowView.h). Nothing here blocks but the view's own modal calls; after one returns the window
// may have been unloaded, which every command checks.
class WindowLogic final
{
public:
    struct Wiring
    {
        WindowSession& session;
        WindowView& view;
        PaneBrowser& pane;   // WebBrowser1
        PaneBrowser& hidden; // wb: pages load in it unseen; nothing waits for them
        SystemProxySwitch& proxy;
        WindowLoop& loop;
        LoginItems& login;
    };

    explicit WindowLogic(const Wiring& wiring);
    ~WindowLogic();
    WindowLogic(const WindowLogic&) = delete;
    WindowLogic& operator=(const WindowLogic&) = delete;

    // The health features the commands hand picks to; may be none.
    void setHealth(WindowHealth* health) { m_health = health; }

    // ---- Start-up and shutdown ----
    // The load steps 1 to 15, run once before the window is first shown.
    void FormLoad();
    // The shutdown steps, run once; mayAsk says whether the user may be told anything.
    void FormUnload(bool mayAsk);
    bool isUnloaded() const { return m_unloaded; }
    bool loadMinimized() const { return m_loadMinimized; }

    // ---- Switching the system proxy ----
    // `selectedRow` is the row the list view reports selected (in the list's order), -1 for none.
    void Command1_Click(int selectedRow); // Start
    void Command4_Click();                // Stop
    void Command5_Click();                // [Random Proxy]
    void UseSelectedProxy(int selectedRow);
    void SetRandomProxy();
    void TurnProxyOff();
    // The switch of a pick, a rotation, Use Fastest or a failover: reported as Use Selected Proxy
    // reports it, and the buttons then show the proxy on (Start disabled, Stop enabled). False when
    // a store refused.
    bool SwitchToPicked(const std::string& proxyText);
    // Tray menu "Set Proxy": `wasNormal` is whether the window was in its normal state.
    void mnuSetProxy_Click(bool wasNormal);
    void Timer1_Timer();

    // ---- The list ----
    void LoadProxyList();
    void OpenAddDialog();
    void ImportProxies();
    // An import added entries; the line is for the activity log.
    void ImportAdded(const std::string& logLine);
    // One flag per entry of the list (in the list's order): the entries the user selected.
    void RemoveSelected(const std::vector<bool>& selected);
    void Command2_Click(const std::vector<bool>& selected); // "Remove" button
    void RemoveAll();
    void Command3_Click(); // "Remove All" button
    void ShowCount();

    // ---- Options (each item has already flipped its check mark to what the user wants) ----
    void mnuMinimized_Click(bool on);
    void mnuStartAtLogin_Click(bool on);
    void mnuRepairAtLogin_Click(bool on);
    void mnuWorkingOnly_Click(bool on);
    void mnuFailover_Click(bool on);
    void mnuRotate_Click(int minutes);
    // Timer1 follows the rotation option and the proxy state.
    void ApplyRotation();

    // ---- The browser pane ----
    void cmdGo_Click();
    void chk_Click();
    void Stumble_Click();
    // A toolbar button, by its key: "File", "Options", "Back", "Forward", "Refresh", "Stop",
    // "Stumble".
    void JCToolbar1_ButtonClick(const std::string& key);
    // True cancels the navigation (a blocked address).
    bool WebBrowser1_BeforeNavigate2(const std::string& url);
    // `errorPage`: the document is the browser's own page for a failed navigation.
    void WebBrowser1_DocumentComplete(bool errorPage = false);
    // The error reaction, then the error page's completion (the pane shows that page): a front-end
    // whose browser completes its error page by itself may also pass that completion on.
    void WebBrowser1_NavigateError();
    // After the pending events have run: the address box follows the page.
    void WebBrowser1_CommandStateChange();
    void WebBrowser1_ProgressChange(int progress, int progressMax);

    // The texts every front-end shows; the only place they are written.
    static std::string CountText(std::size_t count);
    static const char* const Title;

private:
    void ReadProxyFile();
    void WriteProxyFile(bool mayAsk);
    void ShowProxyState();
    bool UseProxyText(const std::string& proxyText);
    void ReportProxySet(const std::string& proxyText);
    void ShowError(const std::string& text);
    void ShowNavigateError();
    void LoginEntryWritten(Control item, bool on, const std::string& problem);
    TrayPicture trayPicture() const;
    std::string trayTip() const;

    WindowSession& m_session;
    std::weak_ptr<const bool> m_sessionLifetime;
    WindowView& m_view;
    PaneBrowser& m_pane;
    PaneBrowser& m_hidden;
    SystemProxySwitch& m_proxy;
    WindowLoop& m_loop;
    LoginItems& m_login;
    WindowHealth* m_health = nullptr;
    std::unique_ptr<WindowTimer> m_timer1;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    float m_progressMax = 100;
    float m_progressValue = 0;
    bool m_loadMinimized = false;
    bool m_unloaded = false;
    Listeners<>::Id m_statusListener = 0;
    Listeners<std::size_t>::Id m_countListener = 0;
};

} // namespace veltrane::window
