/*
 * Carries out the commands and events of one main window and sends the results to its view, its
 * two browsers and the system proxy switch. The list, the options and the proxy status belong to
 * the session and are shared between windows, so a command changes them there and the listeners
 * added in the constructor bring each window's display up to date. A successful switch ends in
 * ReportProxySet or TurnProxyOff, which set the shared status; that in turn leads to
 * ShowProxyState and ApplyRotation. FormLoad comes before FormUnload, and m_unloaded tells code
 * resuming after a modal call that the window has closed.
 */
#include "window/WindowLogic.h"

#include "browser/BlockedAddress.h"
#include "browser/ProgressRange.h"
#include "proxy/UserFolders.h"
#include "window/ListFileKeeper.h"
#include "window/LoginItems.h"
#include "window/PaneBrowser.h"
#include "window/RandomPick.h"
#include "window/SharedProxyList.h"
#include "window/SystemProxySwitch.h"
#include "window/WindowHealth.h"
#include "window/WindowLoop.h"
#include "window/WindowSession.h"
#include "window/WindowView.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace veltrane::window {
namespace {

// One minute, on the same scale as the minutes * 60000 in ApplyRotation. Timer1_Timer compares
// with it to see whether the timer still has this interval.
constexpr int Timer1Interval = 60000;

} // namespace

const char* const WindowLogic::Title = "Veltrane";

WindowLogic::WindowLogic(const Wiring& wiring)
    : m_session(wiring.session), m_sessionLifetime(wiring.session.lifetime()), m_view(wiring.view),
      m_pane(wiring.pane), m_hidden(wiring.hidden), m_proxy(wiring.proxy), m_loop(wiring.loop),
      m_login(wiring.login), m_timer1(wiring.loop.makeTimer("Timer1", [this] { Timer1_Timer(); }))
{
    // Only the interval is set here; the timer does not run until ApplyRotation starts it.
    m_timer1->setInterval(Timer1Interval);
    m_session.registerWindow(this);
    // Any window's command changes the one system proxy: every window shows it.
    m_statusListener = m_session.proxyStatus().changed.add([this] {
        ShowProxyState();
        ApplyRotation();
    });
    // Another window may change the shared list; every window shows its size.
    m_countListener = m_session.list().countChanged.add([this](std::size_t) { ShowCount(); });
    // Starting texts. ShowProxyState below puts the real state over the first one, which matters
    // for a window opened while a proxy is in use; the count is corrected in ReadProxyFile.
    m_view.setPanelText(Panel::Proxy, "Current Proxy: Disabled");
    m_view.setPanelText(Panel::Count, CountText(0));
    ShowProxyState();
}

WindowLogic::~WindowLogic()
{
    *m_alive = false;
    // The session can be gone before its windows. m_session is then a dangling reference, and only
    // the weak pointer can tell, so nothing below may run.
    if (m_sessionLifetime.expired())
        return;
    m_session.proxyStatus().changed.remove(m_statusListener);
    m_session.list().countChanged.remove(m_countListener);
    m_session.unregisterWindow(this);
}

std::string WindowLogic::CountText(std::size_t count)
{
    return "Proxies: " + std::to_string(count);
}

// ---- Start-up and shutdown ----

void WindowLogic::FormLoad()
{
    m_view.enterLoadStep(1);
    m_view.setWindowIcons();
    m_view.enterLoadStep(2);
    m_view.installMessageBoxHook();

    m_view.enterLoadStep(3);
    m_view.addLogLine("Load proxy list..");
    m_view.enterLoadStep(4);
    m_view.addLogLine("=> Current proxy disabled..");
    m_view.enterLoadStep(5);
    // Shows a full bar: with the initial maximum of 100 the view gets 100 of 100.
    m_progressValue = m_progressMax;
    m_view.setProgress(static_cast<int>(m_progressValue), static_cast<int>(m_progressMax));
    m_view.enterLoadStep(6);
    m_view.addTrayIcon(trayPicture(), trayTip());
    m_view.enterLoadStep(7);
    m_view.attachAddressCompletion();
    m_view.enterLoadStep(8);
    m_pane.Navigate(m_session.options().counterPage());
    m_view.enterLoadStep(9);
    m_view.setAddressText("=> Checking connection to host..");
    m_view.enterLoadStep(10);
    m_view.addLogLine("=> Connect to host..");

    m_view.enterLoadStep(11);
    // Kept in a member because the front-end asks for it through loadMinimized(), and step 12
    // below depends on it.
    m_loadMinimized = m_session.options().loadMinimized();
    m_view.setControlChecked(Control::mnuMinimized, m_loadMinimized);
    m_view.setControlChecked(Control::mnuStartAtLogin, m_login.startAtLogin());
    m_view.setControlChecked(Control::mnuRepairAtLogin, m_session.options().repairAtLogin());

    m_view.enterLoadStep(12);
    // On screen while the slower steps below run; closed meanwhile, the list is not read into a
    // window that has saved it.
    if (!m_loadMinimized && (!m_view.showOnScreen() || m_unloaded))
        return;

    // The session is asked first in the condition, so a window that is refused the reset never
    // touches the system proxy. The status is changed only if the switch really turned the proxy
    // off.
    m_view.enterLoadStep(13);
    // Only the first window: one a page opens later leaves the proxy the other window shows.
    if (m_session.takeFirstProxyReset() && m_proxy.DisableConnectionProxy())
        m_session.proxyStatus().noteOff();
    if (!m_proxy.HasDesktopStore() && m_session.takeStoreNotice())
        m_view.addLogLine("=> No desktop proxy settings found, only the built-in browser follows..");

    m_view.enterLoadStep(14);
    ReadProxyFile();

    // ReadProxyFile itself sets only the count panel. This enables the random item also when the
    // list was already filled by a window opened earlier.
    m_view.enterLoadStep(15);
    if (m_session.list().count() > 0)
        m_view.setControlEnabled(Control::mnuSetRandom, true);
}

void WindowLogic::FormUnload(bool mayAsk)
{
    if (m_unloaded)
        return;
    // Set before the first step, so that a second call ends above and ApplyRotation, if a status
    // change reaches it from here on, stops Timer1 instead of starting it.
    m_unloaded = true;
    // Comes before the proxy is turned off: a failover or rotation still under way could otherwise
    // switch it on again afterwards.
    if (m_health)
        m_health->Shutdown();

    m_view.enterUnloadStep(1);
    m_view.removeMessageBoxHook();
    m_view.enterUnloadStep(2);
    // The program never leaves the system proxy switched on when it ends; while another window
    // is open, that window still shows the proxy in use, so it stays.
    if (m_session.isLastOpenWindow(this) && m_proxy.DisableConnectionProxy())
        m_session.proxyStatus().noteOff();
    // Saving may open a message box and wait for the user, so it follows the proxy step; the
    // system proxy is not left on while the box is open.
    m_view.enterUnloadStep(3);
    WriteProxyFile(mayAsk);
    m_view.enterUnloadStep(4);
    // A window closed before load step 6 has no tray icon to remove.
    if (m_view.trayIconAdded())
        m_view.removeTrayIcon();
}

void WindowLogic::ReadProxyFile()
{
    // If the session does not grant the read, the shared list stays as it is and only the panel
    // below is set.
    if (m_session.takeBackupRead()) {
        const ListFileKeeper::ReadReport report = m_session.keeper().readListFile();
        for (const std::string& line : report.logLines)
            m_view.addLogLine(line);
        // Told once the window is up, so the load steps run to their end first.
        if (!report.notice.empty())
            m_loop.post([this, alive = m_alive, notice = report.notice] {
                // Runs later from the loop, when this object may no longer exist. The lambda holds
                // its own share of the flag, so `*alive` can be read even then, and it has to be
                // tested before any member is touched.
                if (*alive && !m_unloaded && !m_session.isShuttingDown())
                    m_view.showMessage(notice, Title, MessageIcon::Exclamation);
            });
    }
    m_view.setPanelText(Panel::Count, CountText(m_session.list().count()));
}

void WindowLogic::WriteProxyFile(bool mayAsk)
{
    const std::string problem = m_session.keeper().saveListFile();
    if (problem.empty())
        return;
    // Written in every failing case, since with mayAsk false this is the only report of the
    // problem.
    std::fprintf(stderr, "%s\n", problem.c_str());
    if (mayAsk)
        m_view.showMessage(problem, Title, MessageIcon::Exclamation);
}

// ---- Switching the system proxy ----

void WindowLogic::Command1_Click(int selectedRow)
{
    m_view.setControlEnabled(Control::Command1, false);
    m_view.setControlEnabled(Control::Command4, true);
    m_view.addLogLine("=> Ready use proxy..");
    UseSelectedProxy(selectedRow);
}

void WindowLogic::Command4_Click()
{
    m_view.setControlEnabled(Control::Command1, true);
    m_view.setControlEnabled(Control::Command4, false);
    m_view.addLogLine("=> Disable proxy..");
    // Stopped here and not left to ApplyRotation, which returns early when the rotation option is
    // 0 and would then leave a running timer alone.
    m_timer1->stop();
    m_hidden.Navigate2("about:blank");
    TurnProxyOff();
}

void WindowLogic::Command5_Click()
{
    m_view.addLogLine("=> Starting random proxy..");
    SetRandomProxy();
}

void WindowLogic::UseSelectedProxy(int selectedRow)
{
    if (m_health)
        m_health->UserPicked();
    m_hidden.Navigate2(m_session.options().counterPage());
    const SharedProxyList& list = m_session.list();
    // With 3 entries the rows 0 to 2 pass, while -1 (nothing selected) and 3 end in the error
    // balloon. The upper bound also catches a row that has gone since the list was shortened.
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= list.count()) {
        ShowError("No proxy is selected. Select one in the list first.");
        return;
    }
    UseProxyText(list.proxyText(static_cast<std::size_t>(selectedRow)));
}

void WindowLogic::SetRandomProxy()
{
    if (m_health)
        m_health->UserPicked();
    const SharedProxyList& list = m_session.list();
    m_view.addLogLine("=> Random proxy started..");
    if (list.count() == 0) {
        ShowError("The proxy list is empty. Add or load proxies first.");
        return;
    }
    // When the health features make the pick, they also do the switching, so the plain pick below
    // must not follow.
    if (m_health && m_health->PickRandomWorking())
        return;
    // Seeded afresh on every run, from the system's entropy and the clock.
    std::seed_seq seed{std::random_device{}(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937_64 generator(seed);
    // The position counts from 1 and the row from 0: with five entries, position 5 is row 4. The
    // check for an empty list above has to stay ahead of this, as there would be no position to
    // pick.
    const int position = veltrane::PickRandomPosition(static_cast<int>(list.count()), generator);
    const std::string proxyText = list.proxyText(static_cast<std::size_t>(position - 1));
    if (!m_proxy.SetConnectionOptions(proxyText)) {
        ShowError("Proxy could not be set!");
        return;
    }
    ReportProxySet(proxyText);
}

void WindowLogic::TurnProxyOff()
{
    // On failure the shared status is left alone, so every window goes on showing the proxy that
    // is still set.
    if (!m_proxy.DisableConnectionProxy()) {
        m_view.addLogLine("=> Proxy could not disabled! ");
        ShowError("Proxy could not be disabled!");
        return;
    }
    // Panel 1, the "Turn Proxy Off" items, the tray picture, tooltip and TrayTipText of every window.
    m_session.proxyStatus().setOff();
    m_view.addLogLine("=> Proxy disabled.. ");
    m_view.showBalloon(BalloonIcon::Info, "Proxy Disabled", "Proxy - Disabled");
}

bool WindowLogic::SwitchToPicked(const std::string& proxyText)
{
    // The buttons change only after the switch has accepted the proxy; after a refusal they stay
    // as they were, and UseProxyText has already reported the error.
    if (!UseProxyText(proxyText))
        return false;
    // The buttons say what Start says: the proxy is on.
    m_view.setControlEnabled(Control::Command1, false);
    m_view.setControlEnabled(Control::Command4, true);
    return true;
}

bool WindowLogic::UseProxyText(const std::string& proxyText)
{
    if (!m_proxy.SetConnectionOptions(proxyText)) {
        m_view.addLogLine("=> Proxy could not be use! ");
        ShowError("Proxy could not be set!");
        return false;
    }
    ReportProxySet(proxyText);
    return true;
}

// The common end of a successful switch. Call it only after SetConnectionOptions returned true,
// because it tells every window that this proxy is in use.
void WindowLogic::ReportProxySet(const std::string& proxyText)
{
    // Reaches this window too, through its own status listener: the panel, menu items and tray are
    // set there, and a chosen rotation gets its timer started.
    m_session.proxyStatus().setInUse(proxyText);
    m_view.addLogLine("=> Using proxy : " + proxyText);
    m_view.addLogLine("=> Proxy ready to use.. ");
    m_view.showBalloon(BalloonIcon::Info, "Proxy has been set", "Proxy - " + proxyText);
}

void WindowLogic::ShowError(const std::string& text)
{
    m_view.showBalloon(BalloonIcon::Error, "Error", text);
}

void WindowLogic::ShowProxyState()
{
    const ProxyStatus& status = m_session.proxyStatus();
    const bool inUse = status.inUse();
    m_view.setPanelText(Panel::Proxy, inUse ? "Current Proxy: " + status.proxyText()
                                            : std::string("Current Proxy: Disabled"));
    m_view.setControlEnabled(Control::mnuDisableProxy1, inUse);
    m_view.setControlEnabled(Control::mnuDisableProxy2, inUse);
    // The constructor gets here before FormLoad has added the tray icon, so the view has to accept
    // this call without one.
    m_view.modifyTrayIcon(trayPicture(), trayTip());
    // The tooltip once a balloon is taken down.
    m_view.setTrayTipText(inUse ? "Proxy - " + status.proxyText() : std::string("Proxy - Disabled"));
}

TrayPicture WindowLogic::trayPicture() const
{
    return m_session.proxyStatus().inUse() ? TrayPicture::Enabled : TrayPicture::Disabled;
}

// Differs from the text ShowProxyState hands to setTrayTipText only when no proxy is in use:
// "Veltrane - Disabled" here, "Proxy - Disabled" there.
std::string WindowLogic::trayTip() const
{
    const ProxyStatus& status = m_session.proxyStatus();
    return status.inUse() ? "Proxy - " + status.proxyText() : std::string("Veltrane - Disabled");
}

void WindowLogic::mnuSetProxy_Click(bool wasNormal)
{
    // A window in its normal state goes into the tray; one in another state is brought back out.
    m_view.setHiddenInTray(wasNormal);
}

void WindowLogic::Timer1_Timer()
{
    // With rotation on, the timer keeps running after the tick, and the health features decide
    // what to switch to. Without them the tick has no effect.
    if (m_session.options().rotateMinutes() > 0) {
        if (m_health)
            m_health->RotationTick();
        return;
    }
    // A single rotation to a random proxy; no command starts this timer.
    if (m_timer1->interval() == Timer1Interval)
        SetRandomProxy();
    // Reached only with rotation off. A timer left running from a 5-minute rotation has the
    // interval 300000, not 60000, so it skips the random pick and simply stops here.
    m_timer1->stop();
}

// ---- The list ----

void WindowLogic::LoadProxyList()
{
    const std::string fileName =
        m_view.chooseOpenFile("Select proxy list", "Veltrane - Proxy List (*.txt)|*.txt", std::string());
    if (m_unloaded)
        return; // the window closed meanwhile: the dialog was refused
    SharedProxyList& list = m_session.list();
    if (!fileName.empty()) {
        const auto read = list.appendFile(veltrane::PathFromUtf8(fileName));
        if (read.status != modFunctions::ReadStatus::Read) {
            const std::string reason = read.status == modFunctions::ReadStatus::Missing
                                           ? std::string("the file does not exist")
                                           : read.error;
            m_view.showMessage("The proxy list " + fileName + " could not be read: " + reason + ".",
                               "Load Proxy List", MessageIcon::Exclamation);
        }
    }
    // Duplicates go also when nothing was read: of each address the first entry stays.
    list.removeDuplicateAddresses();
    // Needed besides the listener, which is called only for a different count; this sets the panel
    // and the random item in either case.
    ShowCount();
}

void WindowLogic::OpenAddDialog()
{
    m_view.openAddDialog();
}

void WindowLogic::ImportProxies()
{
    m_view.openImportDialog();
}

void WindowLogic::ImportAdded(const std::string& logLine)
{
    m_view.addLogLine(logLine);
    ShowCount();
}

void WindowLogic::RemoveSelected(const std::vector<bool>& selected)
{
    m_session.list().removeFlagged(selected);
    m_view.addLogLine("=> Proxy removed.. ");
    ShowCount();
}

void WindowLogic::Command2_Click(const std::vector<bool>& selected)
{
    m_view.addLogLine("=> Removing current proxy..");
    RemoveSelected(selected);
}

void WindowLogic::RemoveAll()
{
    const bool yes =
        m_view.askYesNo("All proxies will be removed from the list. \r\n\r\nAre you sure?", "Confirmation");
    // The window can close while the question is open. A yes is then dropped, because unloading
    // has already saved the list and other windows may still be showing it.
    if (!yes || m_unloaded)
        return;
    m_session.list().removeAll();
    m_view.addLogLine("=> Proxy list removed ");
    ShowCount();
}

void WindowLogic::Command3_Click()
{
    m_view.addLogLine("=> Remove all proxy..");
    RemoveAll();
}

// Also runs from the count listener, so emptying the list in one window disables the random item
// in the others.
void WindowLogic::ShowCount()
{
    const std::size_t count = m_session.list().count();
    m_view.setPanelText(Panel::Count, CountText(count));
    m_view.setControlEnabled(Control::mnuSetRandom, count > 0);
}

// ---- Options ----

void WindowLogic::mnuMinimized_Click(bool on)
{
    if (on)
        m_view.addLogLine("=> Veltrane minimize..");
    // Counts from the next load on; m_loadMinimized keeps the value FormLoad read for this window.
    m_session.options().setLoadMinimized(on);
}

void WindowLogic::mnuStartAtLogin_Click(bool on)
{
    LoginEntryWritten(Control::mnuStartAtLogin, on, m_login.setStartAtLogin(on));
}

void WindowLogic::mnuRepairAtLogin_Click(bool on)
{
    m_session.options().setRepairAtLogin(on);
    LoginEntryWritten(Control::mnuRepairAtLogin, on, m_login.setRepairAtLogin(on));
}

void WindowLogic::LoginEntryWritten(Control item, bool on, const std::string& problem)
{
    // Empty text means the entry was written, and the check mark the user has just set is right
    // already. Otherwise it is taken back: ticking the item passes on as true, so a failure
    // unticks it.
    if (problem.empty())
        return;
    // The item shows what is on disk.
    m_view.setControlChecked(item, !on);
    m_view.addLogLine("=> The login entry could not be changed: " + problem);
}

void WindowLogic::mnuWorkingOnly_Click(bool on)
{
    m_session.options().setRandomWorkingOnly(on);
}

void WindowLogic::mnuFailover_Click(bool on)
{
    m_session.options().setFailoverOnError(on);
}

void WindowLogic::mnuRotate_Click(int minutes)
{
    m_session.options().setRotateMinutes(minutes);
    // Makes a new interval count at once, without waiting for the next change of the proxy status.
    ApplyRotation();
}

void WindowLogic::ApplyRotation()
{
    const int minutes = m_session.options().rotateMinutes();
    if (minutes == 0)
        return; // Timer1 as it always was: no command starts it
    // Rotation needs an open window and a proxy in use. A window without health features counts as
    // not paused. Once a proxy is set again, the status listener calls this method and the timer
    // starts anew.
    if (m_unloaded || !m_session.proxyStatus().inUse() || (m_health && m_health->rotationPaused())) {
        m_timer1->stop();
        return;
    }
    const int interval = minutes * 60000;
    // This method runs on every status change, including those a rotation causes itself. A timer
    // already running at the right interval is left alone, so such a change does not restart it
    // halfway; 5 minutes give 300000.
    if (!m_timer1->isActive() || m_timer1->interval() != interval)
        m_timer1->start(interval);
}

// ---- The browser pane ----

void WindowLogic::cmdGo_Click()
{
    // Each step runs whatever the one before did.
    m_pane.setSilent(true);
    // Read once, so that the log and the remembered address match what was navigated to, even if
    // the page's events rewrite the address box meanwhile.
    const std::string address = m_view.addressText();
    m_pane.Navigate(address);
    m_view.rememberAddress(address, true);
    m_view.addLogLine("=> Browsing " + address);
}

void WindowLogic::chk_Click()
{
    m_pane.Navigate2(m_session.options().productPage());
}

void WindowLogic::Stumble_Click()
{
    m_pane.Navigate(m_session.options().counterPage());
}

void WindowLogic::JCToolbar1_ButtonClick(const std::string& key)
{
    // A key that matches none of these is ignored.
    if (key == "File")
        m_view.popupToolbarMenu(ToolbarMenu::File);
    else if (key == "Options")
        m_view.popupToolbarMenu(ToolbarMenu::Options);
    else if (key == "Back")
        m_pane.GoBack();
    else if (key == "Forward")
        m_pane.GoForward();
    else if (key == "Refresh")
        m_pane.Refresh();
    else if (key == "Stop")
        m_pane.Stop();
    else if (key == "Stumble")
        Stumble_Click();
}

bool WindowLogic::WebBrowser1_BeforeNavigate2(const std::string& url)
{
    // False lets the navigation go on. For a blocked address the message box comes before the
    // return, so the browser learns of the cancellation only once the user has closed it.
    if (!veltrane::IsBlockedAddress(std::string_view(url)))
        return false;
    m_view.addLogLine("=> Could not find this page!");
    m_view.showMessage("Can not view this page", "Veltrane - Anonymous Web Surfing v1.0", MessageIcon::None);
    return true;
}

void WindowLogic::WebBrowser1_DocumentComplete(bool errorPage)
{
    // The error page ends no run of failovers, and nobody wants it offered as a visited address.
    if (m_health && !errorPage)
        m_health->PageLoaded();
    // Start and Random Proxy become usable after any completed document, the error page included;
    // Stop keeps its state.
    m_view.setControlEnabled(Control::Command1, true);
    m_view.setControlEnabled(Control::Command5, true);
    if (!errorPage)
        m_view.rememberAddress(m_pane.LocationURL(), false);
}

// Failover gets both reactions as callbacks: refresh the page once another proxy works, or show
// the error if none does. Both capture `this`, so they must not be called after this object is
// destroyed.
void WindowLogic::WebBrowser1_NavigateError()
{
    // With failover on, another working proxy gets the page first.
    const bool failingOver =
        m_health && m_health->Failover([this] { m_pane.Refresh(); }, [this] { ShowNavigateError(); });
    // False means that no failover was begun and neither callback is coming, so the error has to
    // be shown from here.
    if (!failingOver)
        ShowNavigateError();
    // The reactions above call out to the view and the health features, and the window may have
    // been closed by then.
    if (m_unloaded)
        return;
    // The pane shows its error page, which is a completed document too.
    WebBrowser1_DocumentComplete(true);
}

void WindowLogic::ShowNavigateError()
{
    m_view.showBalloon(BalloonIcon::Info, "Proxy Error", "Veltrane - Internet Connection Error");
    // Lasts only until ShowProxyState runs again, which happens when the Stop step below changes
    // the proxy status.
    m_view.setTrayTipText("Veltrane - Navigation Error");
    m_view.setControlEnabled(Control::Command1, true);
    m_view.setControlEnabled(Control::Command4, false);
    // Takes the same way as the Stop button: Timer1 stops, the hidden browser goes to a blank page
    // and the proxy is turned off.
    Command4_Click();
}

void WindowLogic::WebBrowser1_CommandStateChange()
{
    const std::string location = m_pane.LocationURL();
    // An empty location leaves the box alone, so text already in it is not wiped before a page has
    // an address.
    if (!location.empty())
        m_view.setAddressText(location);
}

void WindowLogic::WebBrowser1_ProgressChange(int progress, int progressMax)
{
    // Built anew for each report from the maximum and value kept in the window, so these two
    // members carry the state from one report to the next.
    veltrane::ProgressRange range(m_progressMax, m_progressValue);
    range.report(progress, progressMax);
    // Rounded before the casts below, which cut off the fraction: 99.6 becomes 100, where the cast
    // alone would give 99.
    m_progressMax = std::round(range.max());
    m_progressValue = std::round(range.value());
    m_view.setProgress(static_cast<int>(m_progressValue), static_cast<int>(m_progressMax));
}

} // namespace veltrane::window
