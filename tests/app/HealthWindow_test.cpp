// The window's health check against fake proxies on loopback: the check commands, the columns and
// their sorting, picks among working proxies, rotation and failover.
#include "FakeProxyFleet.h"
#include "MainWindowFixture.h"
#include "app/CheckResults.h"
#include "app/ProxyListView.h"
#include "app/ProxySideDivider.h"
#include "app/ProxyTableModel.h"
#include "browser/WebBrowser.h"
#include "desktop/modSystray.h"
#include "forms/Twips.h"
#include "window/HealthCommands.h"
#include "window/WindowOptions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <set>

namespace {

// The fake proxies serve this text and the settings name it as the expected one. Both must come
// from the same constant, or a working fake would be reported as "Wrong answer".
const std::string PageText = "Veltrane check page";

// Waits, with the event loop running, until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int ms = 15000)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events. The limit is only looked at between rounds, so a wait can last slightly
    // longer than ms.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        // Events have to run here because the checks and picks under test finish through the event
        // loop. The short sleep that follows keeps the wait from taking a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

} // namespace

// Fixture for a real main window with a list of loopback proxies and a proxy store held in memory.
// A test writes the list, opens a settled window, then either runs a true check or records made-up
// results, and reads the outcome from the view's model, the log and the store.
class HealthWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Results of one test must not reach the next: a state folder of its own.
        ASSERT_TRUE(state.isValid());
        // Set before the base SetUp runs, so that whatever is started there already sees this
        // test's folder.
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        MainWindowFixture::SetUp();
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                           QStringLiteral("VeltraneTest"));
        // The .invalid domain is reserved and never resolves, so the check page can only be
        // reached through a fake proxy, not by a direct connection that would hide a failure.
        settings.setValue(QStringLiteral("Check/CheckUrl"), QStringLiteral("http://veltrane.invalid/"));
        settings.setValue(QStringLiteral("Check/ExpectedText"), QString::fromStdString(PageText));
        settings.setValue(QStringLiteral("Check/TimeoutSeconds"), QStringLiteral("5"));
        // Written out at once because other settings objects read the same file. A test that needs
        // another value, such as a longer timeout, must set it before it opens its window.
        settings.sync();
    }

    // A window whose list holds the fleet's entries, in the fleet's order.
    frmMain* openWithFleet(const FakeProxyFleet& fleet)
    {
        // The list is stored as one "address:port" entry per line with CRLF endings. It has to be
        // on disk before the window opens, since the window loads it from there.
        QByteArray content;
        for (const std::string& entry : fleet.entries())
            content += QByteArray::fromStdString(entry) + "\r\n";
        writeBackup(content);
        return settledWindow();
    }

    // The pane's first page (a closed loopback port) fails, and its error reaction turns the proxy
    // off: that happens before the test begins, not in the middle of it.
    frmMain* settledWindow()
    {
        frmMain* window = openWindow();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. A window that never settles is still
        // reported, and the test goes on with it.
        EXPECT_TRUE(
            waitFor([window] { return logHas(window, QStringLiteral("=> Disable proxy..")); }, 30000));
        return window;
    }

    static QString cell(frmMain* window, int row, int column)
    {
        // Reads through the view's own model, so row means the row as displayed. After a sort, the
        // same number can stand for another entry.
        QAbstractItemModel* model = window->lstView()->model();
        return model->data(model->index(row, column)).toString();
    }

    static QStringList column(frmMain* window, int column)
    {
        // The texts come in display order from top to bottom, so comparing the whole list checks
        // the order as well as the contents.
        QStringList texts;
        for (int row = 0; row < window->lstView()->model()->rowCount(); ++row)
            texts << cell(window, row, column);
        return texts;
    }

    // Matches a whole line exactly; a line that merely contains the text does not count.
    static bool logHas(const frmMain* window, const QString& line)
    {
        return window->log()->lines().contains(line);
    }

    [[nodiscard]] static bool runCheckAll(frmMain* window)
    {
        // The wait ends as soon as no check is running, so this relies on isChecking() being true
        // by the time trigger() returns. The same holds for waitForPick() and isPicking().
        action(window, "mnuCheckAll")->trigger();
        return waitFor([window] { return !window->health()->isChecking(); });
    }

    [[nodiscard]] static bool waitForPick(frmMain* window)
    {
        return waitFor([window] { return !window->health()->isPicking(); });
    }

    // Results as if a check had just said so.
    void record(const std::vector<std::pair<std::string, bool>>& entries, double ttfb = 10)
    {
        // Goes straight to the result store, with no connection made. That lets a test claim that
        // a dead proxy works, which is how the re-check before use is put to the proof.
        std::vector<veltrane::CheckResult> results;
        for (const auto& [entry, works] : entries) {
            veltrane::CheckResult r;
            r.entry = entry;
            r.outcome = works ? veltrane::CheckOutcome::Working : veltrane::CheckOutcome::Refused;
            r.ttfbMs = works ? std::optional<double>(ttfb) : std::nullopt;
            // Stamped by the store's own clock, so results recorded after a test has moved the
            // time forward count as fresh at that moment.
            r.checkedAt = appContext().checkResults()->now();
            results.push_back(r);
            // Each entry is 10 ms slower than the one before, failed ones included. With the
            // default start, working, failed, working gives 10, no value and 30 ms.
            ttfb += 10;
        }
        appContext().checkResults()->record(results);
    }

    static void use(frmMain* window, int row)
    {
        // The entry is made both current and selected over its whole row, as a user's click would
        // do. The row is a display row, so an earlier sort changes which proxy is used.
        window->lstView()->selectionModel()->setCurrentIndex(window->lstView()->model()->index(row, 0),
                                                             QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        action(window, "mnuUseProxy")->trigger();
    }

    static std::string systemProxy()
    {
        // While a proxy is on, the text has the form of a fleet entry, so tests can compare it
        // with entries() directly. "off" can never equal such an entry.
        return TestStores::MemoryStoreState().usesProxy() ? TestStores::MemoryStoreState().proxyServer
                                                          : "off";
    }

    // The folder is deleted with the fixture but lives through the whole test, so a restart staged
    // inside one test finds the results that were saved before it.
    QTemporaryDir state;
    std::int64_t now = 0; // the clock of a test that moves time on
};

TEST_F(HealthWindow, CheckAllFillsTheColumnsLogsStartAndEndAndSortsWithoutTouchingTheFile)
{
    using B = FakeBehaviour;
    // One proxy for each kind of outcome, in an order that is sorted neither by status nor by
    // speed. The slow one answers after 1000 ms, well inside the 5 second timeout, so it must end
    // as "Working" and not as a failure.
    FakeProxyFleet fleet({{"127.1.1.1", 0, B::WrongAnswer},
                          {"127.1.1.2", 0, B::Working},
                          {"127.1.1.3", 0, B::Refusing},
                          {"127.1.1.4", 0, B::HttpsRefused},
                          {"127.1.1.5", 0, B::Status502},
                          {"127.1.1.6", 0, B::Slow}},
                         PageText, std::chrono::milliseconds(1000));
    frmMain* window = openWithFleet(fleet);
    const QByteArray fileBefore = readBackup();

    ASSERT_TRUE(runCheckAll(window));

    EXPECT_TRUE(logHas(window, QStringLiteral("=> Checking 6 proxies..")));
    // The two are the plain working proxy and the slow one. The proxy that refuses HTTPS does
    // carry the page and gets a speed, yet it is not counted as working.
    EXPECT_TRUE(logHas(window, QStringLiteral("=> Check done: 2 of 6 working")));
    EXPECT_EQ(
        column(window, ProxyTableModel::StatusColumn),
        (QStringList{"Wrong answer", "Working", "Refused", "HTTPS refused", "Proxy error 502", "Working"}));
    EXPECT_EQ(column(window, ProxyTableModel::HttpsColumn), (QStringList{"", "yes", "", "no", "", "yes"}));
    EXPECT_EQ(cell(window, 1, ProxyTableModel::AnonymityColumn), QStringLiteral("Unknown"));
    EXPECT_TRUE(cell(window, 1, ProxyTableModel::SpeedColumn).endsWith(QStringLiteral(" ms")));
    // A refused connection has no time to show, so the cell stays empty instead of reading 0 ms,
    // which would look like the fastest entry.
    EXPECT_EQ(cell(window, 2, ProxyTableModel::SpeedColumn), QString());
    EXPECT_EQ(cell(window, 1, ProxyTableModel::CheckedColumn), QStringLiteral("just now"));
    EXPECT_EQ(child<QLabel>(window, "CheckPanel")->text(), QStringLiteral("Checked 6 / 6, 2 working"));
    EXPECT_TRUE(action(window, "mnuCheckAll")->isEnabled());
    EXPECT_FALSE(action(window, "mnuStopCheck")->isEnabled());

    // By Speed: the two fast entries that carried the page, then the slow one; entries without a
    // speed after them.
    QHeaderView* header = window->lstView()->header();
    // Emitting the signal stands in for a click on the header; the test with real mouse clicks
    // comes further down.
    emit header->sectionClicked(ProxyTableModel::SpeedColumn);
    const QStringList bySpeed = column(window, ProxyTableModel::AddressColumn);
    // Compared as a set because both answer at once, and which of them measures faster differs
    // from run to run.
    EXPECT_EQ((QSet<QString>{bySpeed[0], bySpeed[1]}), (QSet<QString>{"127.1.1.2", "127.1.1.4"}));
    EXPECT_EQ(bySpeed[2], QStringLiteral("127.1.1.6"));
    EXPECT_EQ(column(window, ProxyTableModel::SpeedColumn).mid(3), (QStringList{"", "", ""}));
    // By Status, working first; a second click turns the order round, the unchecked stay last.
    emit header->sectionClicked(ProxyTableModel::StatusColumn);
    EXPECT_EQ(column(window, ProxyTableModel::StatusColumn).mid(0, 2), (QStringList{"Working", "Working"}));
    emit header->sectionClicked(ProxyTableModel::StatusColumn);
    // The first click puts the two working entries at the top, so the reversed order must end with
    // one of them.
    EXPECT_EQ(column(window, ProxyTableModel::StatusColumn).last(), QStringLiteral("Working"));

    // Commands act on the entry the user sees selected, whatever the order.
    emit header->sectionClicked(ProxyTableModel::SpeedColumn);
    window->lstView()->selectionModel()->setCurrentIndex(window->lstView()->model()->index(2, 0),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    action(window, "mnuUseProxy")->trigger();
    EXPECT_EQ(systemProxy(), fleet.entries()[5]);

    window->closeQuietly();
    EXPECT_EQ(readBackup(), fileBefore); // the view's order is the view's alone
}

// Silent proxies accept a connection and never answer, so with a 60 second timeout nothing can
// finish by itself while the test runs. Whatever ends the check here is the stop command or the
// closing window.
TEST_F(HealthWindow, StopCheckingAndClosingTheWindowEndTheCheckAndCloseEverySocket)
{
    std::vector<FakeProxySetup> silent;
    for (int i = 1; i <= 20; ++i)
        silent.push_back({"127.1.2." + std::to_string(i), 0, FakeBehaviour::Silent});
    FakeProxyFleet fleet(silent, PageText);
    // Replaces the 5 seconds from SetUp. With the short timeout the connections could close by
    // themselves, and the test would pass without any stop having worked.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
              QStringLiteral("VeltraneTest"))
        .setValue(QStringLiteral("Check/TimeoutSeconds"), QStringLiteral("60"));
    frmMain* window = openWithFleet(fleet);

    action(window, "mnuCheckAll")->trigger();
    // Waiting for all 20 connections makes sure that the stop hits a check in full flight, with
    // every proxy holding an open socket.
    ASSERT_TRUE(waitFor([&] { return fleet.openConnections() == 20; }));
    EXPECT_TRUE(action(window, "mnuStopCheck")->isEnabled());
    EXPECT_FALSE(action(window, "mnuCheckAll")->isEnabled());
    action(window, "mnuStopCheck")->trigger();
    ASSERT_TRUE(waitFor([&] { return !window->health()->isChecking(); }, 5000));
    // No proxy had given a result when the check was stopped, so both numbers are 0; the 20 that
    // were still waiting are not counted as checked.
    EXPECT_TRUE(logHas(window, QStringLiteral("=> Check stopped: 0 of 0 working")));
    EXPECT_TRUE(waitFor([&] { return fleet.openConnections() == 0; }, 5000));

    // Again, and the window closes in the middle: the program's side closes at once, list saved.
    action(window, "mnuCheckAll")->trigger();
    ASSERT_TRUE(waitFor([&] { return fleet.openConnections() == 20; }));
    const QByteArray list = readBackup();
    QElapsedTimer closing;
    closing.start();
    window->closeQuietly();
    // Objects marked for deletion are normally destroyed by a running event loop. The test body is
    // not inside one, so the pending deletions are carried out here, within the time being
    // measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(closing.elapsed(), 30000); // never the check's 60 s
    EXPECT_TRUE(waitFor([&] { return fleet.openConnections() == 0; }, 5000));
    EXPECT_EQ(readBackup(), list);
}

// Two different guards are tested. First, entries whose last result is a failure are left out of
// the draw. Second, an entry that is believed to work is checked again before it is applied.
TEST_F(HealthWindow, RandomPickNeverChoosesAFailedEntryAndTheRecheckCatchesOneThatDied)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.3.1", 0, B::Working},
                          {"127.1.3.2", 0, B::Refusing},
                          {"127.1.3.3", 0, B::Working},
                          {"127.1.3.4", 0, B::WrongAnswer}},
                         PageText);
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    // A fixed seed repeats the same sequence of draws in each run, so it is not left to luck
    // whether 30 draws reach both working entries.
    window->health()->generator().seed(7);

    std::set<std::string> picked;
    for (int draw = 0; draw < 30; ++draw) {
        action(window, "mnuSetRandom")->trigger();
        ASSERT_TRUE(waitForPick(window));
        picked.insert(systemProxy());
    }
    // Equality demands both directions: neither failed entry was ever applied, and each of the two
    // working ones was applied at least once.
    EXPECT_EQ(picked, (std::set<std::string>{fleet.entries()[0], fleet.entries()[2]}));

    // 127.1.3.2 was said to work a moment ago, but no longer answers: its re-check fails, the pick
    // moves on, and its row tells.
    record({{fleet.entries()[1], true}});
    for (int draw = 0; draw < 10; ++draw) {
        action(window, "mnuSetRandom")->trigger();
        ASSERT_TRUE(waitForPick(window));
        EXPECT_NE(systemProxy(), fleet.entries()[1]);
    }
    // Only a re-check can have turned the recorded "Working" back into "Refused", so this also
    // proves that at least one of the ten draws chose the dead entry.
    EXPECT_EQ(cell(window, 1, ProxyTableModel::StatusColumn), QStringLiteral("Refused"));
}

TEST_F(HealthWindow, NoWorkingEntryTellsTheUserAndChangesNothingUnlessTheOptionIsOff)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.4.1", 0, B::Refusing}, {"127.1.4.2", 0, B::WrongAnswer}}, PageText);
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    // Counting the applications catches a proxy that is switched and then switched back, which a
    // comparison of the final state would miss.
    const int applied = TestStores::MemoryStoreState().applyCount;

    action(window, "mnuSetRandom")->trigger();
    ASSERT_TRUE(waitForPick(window));
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applied);
    EXPECT_EQ(window->tray()->balloon().title, QStringLiteral("Error"));
    // Every entry was just checked: a check would tell nothing new.
    EXPECT_EQ(window->tray()->balloon().text,
              QStringLiteral("No entry of the list works: every one failed its last check."));

    // Option off: the plain pick, which takes any entry.
    QAction* workingOnly = action(window, "mnuWorkingOnly");
    EXPECT_TRUE(workingOnly->isChecked());
    // The option starts out on, so one trigger turns it off. The following lines read it from a
    // fresh options object to show that it has reached the settings file, not just the menu.
    workingOnly->trigger();
    EXPECT_FALSE(veltrane::window::WindowOptions(veltrane::window::SettingsFile::For("VeltraneTest"))
                     .randomWorkingOnly());
    action(window, "mnuSetRandom")->trigger();
    // Read without waitForPick(), since the plain pick must be complete when trigger() returns.
    // Both entries have failed their check, so whichever is drawn is one the other mode would have
    // refused.
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy()); // at once: nothing is re-checked
}

// The slow proxy stands first and also works, so taking the first working entry instead of the
// quickest would fail here.
TEST_F(HealthWindow, UseFastestTakesTheQuickestWorkingEntry)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet(
        {{"127.1.5.1", 0, B::Slow}, {"127.1.5.2", 0, B::Working}, {"127.1.5.3", 0, B::Refusing}}, PageText,
        std::chrono::milliseconds(1000));
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    const QStringList before = window->log()->lines();
    action(window, "mnuUseFastest")->trigger();
    ASSERT_TRUE(waitForPick(window));
    EXPECT_EQ(systemProxy(), fleet.entries()[1]);

    // Reported as Use Selected Proxy reports it, and the buttons show the proxy on.
    const QString entry = QString::fromStdString(fleet.entries()[1]);
    EXPECT_EQ(window->statusBar()->panelText(1), QStringLiteral("Current Proxy: ") + entry);
    // Takes one occurrence away for each earlier line, so a line that was logged before and then
    // again is still left as new. What remains is exactly what this command wrote, in order.
    QStringList added = window->log()->lines();
    for (const QString& line : before)
        added.removeOne(line);
    EXPECT_EQ(added, (QStringList{QStringLiteral("=> Proxy ready to use.. "),
                                  QStringLiteral("=> Using proxy : ") + entry}));
    EXPECT_EQ(window->tray()->balloon().title, QStringLiteral("Proxy has been set"));
    EXPECT_EQ(window->tray()->toolTip(), QStringLiteral("Proxy - ") + entry);
    EXPECT_FALSE(window->command1()->isEnabled()) << "Start";
    EXPECT_TRUE(window->command4()->isEnabled()) << "Stop";
    EXPECT_TRUE(action(window, "mnuDisableProxy1")->isEnabled());
}

// The two messages differ in whether a check could help: before any check the user is sent to run
// one, and after every entry has failed the message says so instead.
TEST_F(HealthWindow, UseFastestWithNothingWorkingSaysWhetherACheckWouldTell)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.5.4", 0, B::Refusing}, {"127.1.5.5", 0, B::WrongAnswer}}, PageText);
    frmMain* window = openWithFleet(fleet);
    action(window, "mnuUseFastest")->trigger();
    // Read straight after the trigger. With no candidate there is nothing to re-check, so the
    // message must already be there.
    EXPECT_EQ(window->tray()->balloon().text,
              QStringLiteral("No proxy of the list is known to work. Check the list first."));

    ASSERT_TRUE(runCheckAll(window));
    action(window, "mnuUseFastest")->trigger();
    EXPECT_EQ(window->tray()->balloon().text,
              QStringLiteral("No entry of the list works: every one failed its last check."));
    EXPECT_EQ(systemProxy(), "off");
}

// The panel's text is not frozen when the check ends. A later result replaces the entry's earlier
// one, so the working count goes from 2 to 1 and back while the checked count stays 2 / 2.
TEST_F(HealthWindow, TheCheckPanelFollowsLaterRechecks)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.5.6", 0, B::Working}, {"127.1.5.7", 0, B::Working}}, PageText);
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    auto* panel = window->findChild<QLabel*>(QStringLiteral("CheckPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Checked 2 / 2, 2 working"));

    // A pick's re-check (here: a result that says so) finds one dead.
    record({{fleet.entries()[0], false}});
    EXPECT_EQ(panel->text(), QStringLiteral("Checked 2 / 2, 1 working"));
    record({{fleet.entries()[0], true}});
    EXPECT_EQ(panel->text(), QStringLiteral("Checked 2 / 2, 2 working"));
}

TEST_F(HealthWindow, RotationMovesAmongWorkingEntriesCoolsFailuresAndStopsWhenNoneWorks)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet(
        {{"127.1.6.1", 0, B::Working}, {"127.1.6.2", 0, B::Working}, {"127.1.6.3", 0, B::Refusing}},
        PageText);
    frmMain* window = openWithFleet(fleet);
    // The fake clock starts at the store's real time and is moved by hand. The lambda reads the
    // member each time it is called, so a later change to now takes effect at once.
    now = appContext().checkResults()->now();
    appContext().checkResults()->setClock([this] { return now; });
    const auto& e = fleet.entries();
    // All three said to work; the third has died since.
    record({{e[0], true}, {e[1], true}, {e[2], true}});
    action(window, "mnuRotate5")->trigger();
    EXPECT_EQ(
        veltrane::window::WindowOptions(veltrane::window::SettingsFile::For("VeltraneTest")).rotateMinutes(),
        5);

    auto* timer1 = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    // Choosing an interval alone does not start the timer; it needs a proxy in use to rotate away
    // from.
    EXPECT_FALSE(timer1->isActive()); // nothing in use yet
    window->health()->generator().seed(3);
    use(window, 0);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 5 * 60000);

    for (int tick = 0; tick < 6; ++tick) {
        const std::string before = systemProxy();
        // QTimer's timeout is a private signal, which other code cannot emit directly. Calling it
        // by name through the meta-object makes a tick happen without waiting five minutes.
        ASSERT_TRUE(QMetaObject::invokeMethod(timer1, "timeout"));
        ASSERT_TRUE(waitForPick(window));
        EXPECT_NE(systemProxy(), e[2]);
        // With e[2] dead, only e[0] and e[1] can be applied, and the one in use is not picked
        // again, so the proxies have to alternate: e[0], e[1], e[0] and so on.
        EXPECT_NE(systemProxy(), before) << "tick " << tick; // the other working one
        // The clock counts seconds, so this is the five minutes between two ticks. Without it no
        // time would pass for the resting entry.
        now += 300;
    }
    // The dead one failed its re-check and then rested ten minutes each time.
    const QStringList log = window->log()->lines();
    // The ticks fall at 0, 300, 600, 900, 1200 and 1500 seconds. With a rest of 600 seconds after
    // each failure, the dead entry can be tried at 0, 600 and 1200 at the most, which gives the
    // upper bound of 3.
    const auto refusedTries =
        log.count(QStringLiteral("=> Proxy failed its check: ") + QString::fromStdString(e[2]));
    EXPECT_GE(refusedTries, 1);
    EXPECT_LE(refusedTries, 3); // half an hour of ticks: once every ten minutes at most

    // Now every entry is said to work, but none answers: one turn-off, then rotation pauses.
    FakeProxyFleet dead({{"127.1.6.4", 0, B::Refusing}, {"127.1.6.5", 0, B::Refusing}}, PageText);
    record({{dead.entries()[0], true}, {dead.entries()[1], true}});
    // The list is replaced in the running window, so rotation keeps its timer and interval and has
    // to work with the new entries.
    appContext().proxyList()->removeAll();
    for (const std::string& entry : dead.entries()) {
        const auto colon = entry.find(':');
        appContext().proxyList()->append(QString::fromStdString(entry.substr(0, colon)),
                                         QString::fromStdString(entry.substr(colon + 1)));
    }
    // Choosing a proxy by hand applies it without a check, so a dead one can be in use when the
    // tick comes. The tick then finds no entry that answers and turns the proxy off.
    use(window, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer1, "timeout"));
    ASSERT_TRUE(waitForPick(window));
    EXPECT_EQ(systemProxy(), "off");
    EXPECT_TRUE(window->health()->rotationPaused());
    EXPECT_FALSE(timer1->isActive());
    const int applied = TestStores::MemoryStoreState().applyCount;
    // A tick that still arrives after the pause must do nothing. The unchanged count shows that
    // the proxy is not turned off a second time.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer1, "timeout"));
    ASSERT_TRUE(waitForPick(window));
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applied); // never a loop of failures
}

// Five working proxies are more than the test uses up: the first one and three replacements make
// four. One is still untried at the fourth failure, so the fallback there comes from the count of
// failures in a row and not from a lack of candidates.
TEST_F(HealthWindow, FailoverMovesToAnotherWorkingProxyThenFallsBackAfterThreeInARow)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.7.1", 0, B::Working},
                          {"127.1.7.2", 0, B::Working},
                          {"127.1.7.3", 0, B::Working},
                          {"127.1.7.4", 0, B::Working},
                          {"127.1.7.5", 0, B::Working}},
                         PageText);
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    // Reports a failed page load to the window as the browser pane would. The last argument is
    // passed by reference, so it needs a variable of its own.
    const auto navigationError = [window] {
        bool cancel = false;
        emit window->webBrowser1()->NavigateError(QStringLiteral("http://veltrane.invalid/"), 502, cancel);
    };

    // Off by default: today's reaction, the proxy goes off.
    use(window, 0);
    navigationError();
    EXPECT_EQ(systemProxy(), "off");

    action(window, "mnuFailover")->trigger();
    use(window, 0);
    std::set<std::string> used{systemProxy()};
    for (int failure = 0; failure < 3; ++failure) {
        navigationError();
        ASSERT_TRUE(waitForPick(window));
        ASSERT_NE(systemProxy(), "off");
        // insert() reports false for a value that is already in the set, so this fails as soon as
        // an earlier proxy is used again.
        EXPECT_TRUE(used.insert(systemProxy()).second) << "a proxy that just failed came back";
    }
    const QStringList before = window->log()->lines();
    navigationError(); // the fourth in a row: today's reaction
    EXPECT_EQ(systemProxy(), "off");
    // The log already holds such lines, from the window's first page and from the failure with
    // failover off. Only the increase by one shows what the fourth failure did.
    EXPECT_EQ(window->log()->lines().count(QStringLiteral("=> Disable proxy..")),
              before.count(QStringLiteral("=> Disable proxy..")) + 1);
}

TEST_F(HealthWindow, ResultsStayWithTheirEntriesAcrossEditsAndRestarts)
{
    writeBackup("10.9.9.1:80\r\n10.9.9.2:80\r\n10.9.9.3:80\r\n10.9.9.2:81\r\n");
    frmMain* window = settledWindow();
    ASSERT_EQ(column(window, ProxyTableModel::AddressColumn),
              (QStringList{"10.9.9.1", "10.9.9.2", "10.9.9.3", "10.9.9.2"}));
    record({{"10.9.9.1:80", false}, {"10.9.9.2:80", true}, {"10.9.9.3:80", true}});
    appContext().checkResults()->save();

    // Remove the first entry: the statuses move with their entries.
    window->lstView()->selectionModel()->setCurrentIndex(window->lstView()->model()->index(0, 0),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    // Set before the trigger, so that the question asked on removal is answered with Yes.
    nextAnswer = MessageBox::Answer::Yes;
    action(window, "mnuRemoveProxy")->trigger();
    // Had the results been tied to row numbers, the first row would now show the removed entry's
    // failure.
    EXPECT_EQ(column(window, ProxyTableModel::StatusColumn), (QStringList{"Working", "Working", ""}));

    // A restart: a new process's context reads the results file.
    window->closeQuietly();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The order matters: the window is closed and its deletion carried out before the context
    // goes. The next window then starts with a new context, and only what was saved to disk can
    // come back.
    windows.clear();
    context.reset();
    frmMain* again = settledWindow();
    EXPECT_EQ(column(again, ProxyTableModel::AddressColumn),
              (QStringList{"10.9.9.2", "10.9.9.3", "10.9.9.2"}));
    EXPECT_EQ(column(again, ProxyTableModel::StatusColumn), (QStringList{"Working", "Working", ""}));

    // De-duplication keeps the first of each address, with its result.
    appContext().proxyList()->removeDuplicateAddresses();
    EXPECT_EQ(column(again, ProxyTableModel::StatusColumn), (QStringList{"Working", "Working"}));
}

namespace {

// Relative luminance and contrast as the accessibility guidelines reckon them.
double luminance(const QColor& c)
{
    // Undoes the sRGB encoding, so that the weights are applied to linear light. Near black the
    // curve is a straight line; a middle value of 0.5 becomes about 0.21.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter and the
    // result is at least 1. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor markColour(const QVariant& decoration)
{
    // Samples the middle of the mark, away from its edges, where smoothing would mix in the
    // background. Without an icon the colour is invalid and reads as 0 in each channel, so the
    // checks for green and red fail.
    const QImage picture = decoration.value<QIcon>().pixmap(12, 12).toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(6, 6);
}

QRect twipsRect(const QWidget* widget, int left, int top, int width, int height)
{
    const double x = widget->logicalDpiX(), y = widget->logicalDpiY();
    // Horizontal and vertical measures use their own resolution. A twip is 1/1440 inch, so at 96
    // dpi 15 twips make one pixel and a width of 3375 becomes 225.
    return {TwipsToPixels(left, x), TwipsToPixels(top, y), TwipsToPixels(width, x), TwipsToPixels(height, y)};
}

} // namespace

// At the window's normal size (as wide as a 1366 x 768 screen allows), before any check the list keeps the
// form's place and its two columns; once results exist, Status and Speed sit inside the list's viewport,
// no scrolling.
TEST_F(HealthWindow, StatusAndSpeedComeIntoSightOnceThereAreResults)
{
    writeBackup("127.1.1.1:80\r\n127.1.1.2:80\r\n127.1.1.3:80\r\n");
    frmMain* window = settledWindow();
    window->showNormal();
    ProxyListView* view = window->lstView();
    QHeaderView* header = view->header();
    // The list side's right edge is inside a 1366 pixel wide screen at the normal size.
    EXPECT_LE(window->frameGeometry().width(), 1366);
    EXPECT_EQ(view->geometry(), twipsRect(view, 11760, 1800, 3375, 7455))
        << "not the form's place before a check";
    EXPECT_EQ(window->divider()->offset(), 0);
    const int rightEdge = view->geometry().right();
    // The form's two columns alone, nothing to scroll to.
    QApplication::processEvents();
    // Relies on the result columns following one another from StatusColumn up to ColumnCount; the
    // columns before it are the form's own two.
    for (int column = ProxyTableModel::StatusColumn; column < ProxyTableModel::ColumnCount; ++column)
        EXPECT_TRUE(header->isSectionHidden(column)) << "column " << column << " shown before a check";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "a scroll bar before any check";

    // Recording results is enough to bring the columns out, with no check run. The third entry has
    // none, so a partly checked list must show them too.
    record({{"127.1.1.1:80", true}, {"127.1.1.2:80", false}});
    for (int column = ProxyTableModel::StatusColumn; column < ProxyTableModel::ColumnCount; ++column)
        EXPECT_FALSE(header->isSectionHidden(column)) << "column " << column << " hidden with results";

    // The positions below are relative to the viewport. A list that had been scrolled could show a
    // column that is out of sight at rest.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    for (const int column :
         {ProxyTableModel::AddressColumn, ProxyTableModel::StatusColumn, ProxyTableModel::SpeedColumn}) {
        const int left = header->sectionViewportPosition(column);
        EXPECT_GE(left, 0) << column;
        EXPECT_LE(left + header->sectionSize(column), view->viewport()->width())
            << "column " << column << " is out of sight";
    }
    // The list may only grow to the left, at the cost of the browser pane. The pane in turn must
    // keep at least 5000 twips, about 333 pixels at 96 dpi.
    EXPECT_EQ(view->geometry().right(), rightEdge) << "the list side's right edge moved";
    const QWidget* pane = child<QWidget>(window, "WebBrowser1");
    EXPECT_LT(pane->geometry().right(), view->geometry().left()) << "the pane runs under the list";
    EXPECT_GE(pane->width(), TwipsToPixels(5000, pane->logicalDpiX()));
    for (const char* name : {"Command5", "vbButton1", "Frame2"})
        EXPECT_EQ(child<QWidget>(window, name)->geometry().left(), view->geometry().left()) << name;
}

// The user's place for the divider holds over the results' wish, and over a restart.
TEST_F(HealthWindow, TheDividerMovesWithTheMouseAndKeepsItsPlace)
{
    writeBackup("127.1.1.1:80\r\n");
    frmMain* window = settledWindow();
    ProxySideDivider* divider = window->divider();
    const int widthBefore = window->lstView()->width();
    const QPoint grip = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, grip);
    // Positions are relative to the divider. A drag to the left counts as a positive offset and
    // widens the list by the same number of pixels.
    QTest::mouseMove(divider, grip - QPoint(120, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, grip - QPoint(120, 0));
    EXPECT_EQ(divider->offset(), 120);
    EXPECT_EQ(window->lstView()->width(), widthBefore + 120);
    // QRect::right() is the last pixel inside the rectangle, so one more is the first pixel after
    // it. The divider and the list must touch without a gap or an overlap.
    EXPECT_EQ(divider->geometry().right() + 1, window->lstView()->geometry().left());
    record({{"127.1.1.1:80", true}});
    EXPECT_EQ(divider->offset(), 120) << "the results moved the user's divider";

    window->closeQuietly();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    windows.clear();
    context.reset();
    frmMain* again = settledWindow();
    EXPECT_EQ(again->divider()->offset(), 120) << "the place was not kept";
    EXPECT_EQ(again->lstView()->width(), widthBefore + 120);
}

// Three rows give the three states: working, failed and never checked.
TEST_F(HealthWindow, ResultCellsAreReadableSelectableAndColoured)
{
    writeBackup("127.1.1.1:80\r\n127.1.1.2:80\r\n127.1.1.3:80\r\n");
    frmMain* window = settledWindow();
    record({{"127.1.1.1:80", true}, {"127.1.1.2:80", false}});
    QAbstractItemModel* model = window->lstView()->model();
    for (int column = 0; column < ProxyTableModel::ColumnCount; ++column) {
        const Qt::ItemFlags flags = model->flags(model->index(0, column));
        EXPECT_TRUE(flags & Qt::ItemIsEnabled) << "column " << column << " is drawn as disabled";
        EXPECT_TRUE(flags & Qt::ItemIsSelectable) << "column " << column;
    }
    // Only the first cell is named, and the Rows flag has to extend the selection to the others. A
    // cell that is not selectable would be left out of it.
    window->lstView()->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
    EXPECT_TRUE(
        window->lstView()->selectionModel()->isSelected(model->index(1, ProxyTableModel::CheckedColumn)))
        << "the selection stops short of the row's end";

    const QColor base = window->lstView()->palette().color(QPalette::Base);
    const QModelIndex working = model->index(0, ProxyTableModel::StatusColumn);
    const QModelIndex failed = model->index(1, ProxyTableModel::StatusColumn);
    const QModelIndex unchecked = model->index(2, ProxyTableModel::StatusColumn);
    for (const QModelIndex& cell : {working, failed}) {
        const QColor text = cell.data(Qt::ForegroundRole).value<QBrush>().color();
        // 4.5 is the lowest contrast the accessibility guidelines accept for text of normal size.
        // It is measured against the list's own background, so it follows the palette in use.
        EXPECT_GE(contrast(text, base), 4.5) << cell.data().toString().toStdString() << " is hard to read";
    }
    const QColor green = markColour(working.data(Qt::DecorationRole));
    const QColor red = markColour(failed.data(Qt::DecorationRole));
    const QColor grey = markColour(unchecked.data(Qt::DecorationRole));
    // Compares channels, which run from 0 to 255, instead of exact colours, so the shades may
    // change as long as green, red and grey stay clearly apart.
    EXPECT_GT(green.green(), green.red() + 60) << "working is not marked green";
    EXPECT_GT(red.red(), red.green() + 60) << "failed is not marked red";
    EXPECT_LT(std::abs(grey.red() - grey.green()), 30) << "not checked is not marked grey";
    EXPECT_EQ(model->data(model->index(1, ProxyTableModel::CheckedColumn)).toString(),
              QStringLiteral("just now"));
}

// Row 1 selected, a double click on row 2's "Working": row 2's proxy is used.
TEST_F(HealthWindow, ADoubleClickOnAResultCellUsesTheRowClicked)
{
    writeBackup("127.1.1.1:80\r\n127.1.1.2:80\r\n");
    frmMain* window = settledWindow();
    record({{"127.1.1.1:80", true}, {"127.1.1.2:80", true}});
    ProxyListView* view = window->lstView();
    view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The Status column is hidden until there are results, so the cell only has a place to click
    // after the results are recorded. visualRect() gives viewport coordinates, and that is why the
    // events go to the viewport and not to the view.
    const QRect cell = view->visualRect(view->model()->index(1, ProxyTableModel::StatusColumn));
    ASSERT_TRUE(view->viewport()->rect().contains(cell.center())) << "the Status cell is out of sight";
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(systemProxy(), "127.1.1.2:80");
}

// Real clicks on a header: ascending, descending, ascending again.
TEST_F(HealthWindow, ASecondClickOnAHeaderTurnsTheSortRound)
{
    writeBackup("127.1.1.1:3003\r\n127.1.1.2:1001\r\n127.1.1.3:2002\r\n");
    frmMain* window = settledWindow();
    QHeaderView* header = window->lstView()->header();
    // The middle of the Port heading, well away from the section borders, where a press would
    // start a resize instead of a sort.
    const QPoint port(header->sectionViewportPosition(ProxyTableModel::PortColumn) +
                          header->sectionSize(ProxyTableModel::PortColumn) / 2,
                      header->height() / 2);
    const QStringList up{"1001", "2002", "3003"}, down{"3003", "2002", "1001"};
    // The file's order of 3003, 1001, 2002 matches neither list, so each step needs a real sort.
    // The third click shows that the direction keeps alternating.
    for (const QStringList& expected : {up, down, up}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, port);
        EXPECT_EQ(column(window, ProxyTableModel::PortColumn), expected);
        EXPECT_EQ(header->sortIndicatorOrder(), expected == up ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

// Two spellings of one proxy: one check, its result on both rows.
TEST_F(HealthWindow, OneProxyInTwoSpellingsIsCheckedOnceAndShownOnBoth)
{
    FakeProxyFleet fleet({{"127.1.1.1", 0, FakeBehaviour::Working}}, PageText);
    const std::string entry = fleet.entries()[0];
    const std::string port = entry.substr(entry.find(':') + 1);
    // The second line is the same address and port written with leading zeros. The port comes from
    // the fleet's entry, so both lines lead to the same fake proxy.
    writeBackup(QByteArray::fromStdString(entry + "\r\n127.001.001.001:0" + port + "\r\n"));
    frmMain* window = settledWindow();
    ASSERT_TRUE(runCheckAll(window));
    EXPECT_EQ(column(window, ProxyTableModel::StatusColumn), (QStringList{"Working", "Working"}));
    EXPECT_EQ(fleet.requestsSeen(), 2u) << "the page and CONNECT once, not once per spelling";
    EXPECT_TRUE(logHas(window, QStringLiteral("=> Checking 1 proxies..")));
}

// After a check of the whole list, results of entries in no list that are over 30 days old leave
// the file; recent ones stay.
TEST_F(HealthWindow, OldResultsOfEntriesInNoListLeaveTheFile)
{
    FakeProxyFleet fleet({{"127.1.1.1", 0, FakeBehaviour::Refusing}}, PageText);
    const QString file = state.filePath(QStringLiteral("Veltrane/check-results.tsv"));
    // QFile does not create missing folders, and nothing has written to this test's state folder
    // yet.
    QDir().mkpath(QFileInfo(file).path());
    QFile results(file);
    ASSERT_TRUE(results.open(QIODevice::WriteOnly));
    // Put in place before the window opens, so that it is loaded like the results of an earlier
    // run. Each result is one line of fields separated by tabs; the second one is stamped 86400
    // seconds, one day, before now and so lies well inside the 30 days.
    results.write("# Veltrane check results 1\n"
                  "10.9.9.9:80\tworking\t0\t1.0\t2.0\telite\t1765000000\t\n"
                  "10.9.9.8:80\tworking\t0\t1.0\t2.0\telite\t" +
                  QByteArray::number(QDateTime::currentSecsSinceEpoch() - 86400) + "\t\n");
    results.close();
    frmMain* window = openWithFleet(fleet);
    ASSERT_TRUE(runCheckAll(window));
    // save() returns a text that is empty on success. It is called here so that the file holds the
    // state after the check before it is read back.
    EXPECT_TRUE(appContext().checkResults()->save().isEmpty());
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QByteArray kept = results.readAll();
    EXPECT_FALSE(kept.contains("10.9.9.9:80")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("10.9.9.8:80")) << "a recent result went too";
    // The fleet's entry is in the list and was just checked, so its failure must be in the file:
    // clearing out old results must not cost the new ones.
    EXPECT_TRUE(kept.contains(QByteArray::fromStdString(fleet.entries()[0]))) << kept.toStdString();
}
