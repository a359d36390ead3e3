// Switching the system proxy from the main window: each command's effect on the system (the
// in-memory or the refusing store) and on its four reports: status bar panel 1, the activity log,
// the tray picture and tooltips, and the balloon.
#include "MainWindowFixture.h"

#include "app/ProxyListView.h"
#include "desktop/modCenter.h"
#include "desktop/modSystray.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// Everything that shows the proxy state in one window.
struct Displays
{
    QString panel1;
    QString toolTip;
    QString trayTipText;
    // QIcon::cacheKey() of the tray icon. Copies of one icon share the key, so equality means the
    // very same picture was handed over, not one that merely looks alike.
    qint64 picture = 0;
    bool disableItem1 = false;
    bool disableItem2 = false;

    // Compares member by member, so a new field joins every comparison by itself. It must also be
    // filled in displays(), inUse() and off(), which list their values in the order of
    // declaration.
    bool operator==(const Displays&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Displays. Without it a failed comparison would not show the fields as readable text.
void PrintTo(const Displays& d, std::ostream* os)
{
    *os << "{" << d.panel1.toStdString() << " | " << d.toolTip.toStdString() << " | "
        << d.trayTipText.toStdString() << " | picture " << d.picture << " | items " << d.disableItem1
        << d.disableItem2 << "}";
}

// The tests take a snapshot with displays(), run a command and compare with inUse(), off() or the
// earlier snapshot. One comparison thus covers the status panel, both tray texts, the picture and
// both menu items, and a report that was forgotten shows up as a difference.
class Switching : public MainWindowFixture
{
protected:
    frmMain*
    openWithEntries(const QByteArray& backupContent = "10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.5:3128\r\n")
    {
        // The file has to be there before the window opens, because loading the window reads the
        // list from it. The default content gives rows 0, 1 and 2.
        writeBackup(backupContent);
        return openWindow();
    }

    static Displays displays(const frmMain* window)
    {
        return {window->statusBar()->panelText(1),
                window->tray()->toolTip(),
                window->tray()->TrayTipText(),
                window->tray()->icon().cacheKey(),
                action(window, "mnuDisableProxy1")->isEnabled(),
                action(window, "mnuDisableProxy2")->isEnabled()};
    }

    static Displays inUse(const frmMain* window, const QString& proxy)
    {
        // The expected picture comes from the window under test, since cache keys mean something
        // only for that icon object.
        return {QStringLiteral("Current Proxy: ") + proxy,
                QStringLiteral("Proxy - ") + proxy,
                QStringLiteral("Proxy - ") + proxy,
                window->imgEnabled().cacheKey(),
                true,
                true};
    }

    static Displays off(const frmMain* window)
    {
        // The two tray texts differ here: the tooltip starts with the program's name, the other
        // with "Proxy". With a proxy in use both are the same.
        return {QStringLiteral("Current Proxy: Disabled"),
                QStringLiteral("Veltrane - Disabled"),
                QStringLiteral("Proxy - Disabled"),
                window->imgDisabled().cacheKey(),
                false,
                false};
    }

    static void selectRow(frmMain* window, int row)
    {
        ProxyListView* view = window->lstView();
        // Clears first, so that a negative row leaves nothing selected. Only the selection goes;
        // the current index stays where it was.
        view->selectionModel()->clearSelection();
        if (row >= 0) {
            const QModelIndex index = view->model()->index(row, 0);
            // Both the current index and the whole row are set, as a click would do, so a command
            // finds its entry by either of them.
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        }
    }

    static void expectBalloon(const frmMain* window, int icon, const QString& title, const QString& text)
    {
        const modSystray::Balloon& balloon = window->tray()->balloon();
        EXPECT_EQ(balloon.iconFlags, icon);
        EXPECT_EQ(balloon.title, title);
        EXPECT_EQ(balloon.text, text);
    }

    // Stays in force until UseMemoryStore() is called. The memory store's state can still be read
    // meanwhile, which shows that a refused command did not reach it.
    static void useRefusingStore() { TestStores::UseRefusingStore(); }

    // Takes away one occurrence for each old line, so a repeat of an old text still counts as new:
    // {A, B} before and {A, A, B} after gives {A}. Nothing is assumed about where the log inserts
    // lines. The result keeps the order of lines(), and the lists expected in these tests are
    // alphabetical, not in order of events.
    static QStringList newLines(const frmMain* window, const QStringList& before)
    {
        QStringList lines = window->log()->lines();
        for (const QString& line : before)
            lines.removeOne(line);
        return lines;
    }
};

TEST_F(Switching, UseSelectedProxyFromTheListMenuSetsItAndReportsInEveryPlace)
{
    frmMain* window = openWithEntries();
    EXPECT_EQ(displays(window).toolTip, QStringLiteral("Veltrane - Disabled"));
    EXPECT_EQ(displays(window).picture, window->imgDisabled().cacheKey());
    const QStringList before = window->log()->lines();

    selectRow(window, 0);
    action(window, "mnuUseProxy")->trigger();

    // A reference to the live state: the checks after the second command below read the new values
    // through it.
    const auto& system = TestStores::MemoryStoreState();
    EXPECT_TRUE(system.usesProxy());
    EXPECT_EQ(system.proxyServer, "10.1.2.3:80");
    EXPECT_EQ(displays(window), inUse(window, QStringLiteral("10.1.2.3:80")));
    EXPECT_EQ(newLines(window, before), (QStringList{QStringLiteral("=> Proxy ready to use.. "),
                                                     QStringLiteral("=> Using proxy : 10.1.2.3:80")}));
    expectBalloon(window, modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"),
                  QStringLiteral("Proxy - 10.1.2.3:80"));

    // Another proxy replaces it without turning the proxy off in between.
    const int applies = system.applyCount;
    // The count just saved is a copy, so exactly one more apply proves a direct replacement;
    // turning the proxy off first would have added two.
    selectRow(window, 2);
    action(window, "mnuUseProxy")->trigger();
    EXPECT_EQ(system.applyCount, applies + 1);
    EXPECT_EQ(system.proxyServer, "10.1.2.5:3128");
    EXPECT_EQ(displays(window), inUse(window, QStringLiteral("10.1.2.5:3128")));
}

TEST_F(Switching, DoubleClickOnAnEntryUsesIt)
{
    frmMain* window = openWithEntries();
    ProxyListView* view = window->lstView();
    // visualRect() gives viewport coordinates, so the click must go to the viewport and not to the
    // view itself. An invalid rectangle would mean that row 1 is missing or not laid out.
    const QRect row = view->visualRect(view->model()->index(1, 0));
    ASSERT_TRUE(row.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());

    EXPECT_EQ(TestStores::MemoryStoreState().proxyServer, "10.1.2.4:8080");
    EXPECT_EQ(displays(window), inUse(window, QStringLiteral("10.1.2.4:8080")));
}

TEST_F(Switching, UseSelectedProxyWithoutASelectionChangesNothingAndSaysSo)
{
    // Both cases must give the same message: the command speaks of the missing selection even when
    // the list has nothing to select.
    for (const bool emptyList : {false, true}) {
        SCOPED_TRACE(emptyList ? "empty list" : "nothing selected");
        frmMain* window = emptyList ? openWindow() : openWithEntries();
        // Drops whatever selection opening the window may have left.
        selectRow(window, -1);
        const int applies = TestStores::MemoryStoreState().applyCount;
        const Displays shown = displays(window);

        window->UseSelectedProxy();
        EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applies) << "the system is not touched";
        EXPECT_EQ(displays(window), shown);
        expectBalloon(window, modSystray::NIIF_ERROR, QStringLiteral("Error"),
                      QStringLiteral("No proxy is selected. Select one in the list first."));
        // Closing the last window puts the proxy state back to off before the next round opens its
        // own.
        window->closeQuietly();
    }
}

TEST_F(Switching, ARefusedChangeLeavesEveryDisplayAsItWas)
{
    // A proxy is set while the memory store still accepts it. The displays then differ from the
    // start-up state, so a refused command that reset them to "Disabled" would be noticed.
    frmMain* window = openWithEntries();
    selectRow(window, 0);
    window->UseSelectedProxy();
    const Displays shown = displays(window);
    ASSERT_EQ(shown, inUse(window, QStringLiteral("10.1.2.3:80")));

    useRefusingStore();
    const struct
    {
        const char* name;
        void (frmMain::*command)();
        // New log lines expected after the refusal. The random command logs its start and no line
        // of its own for the failure; there the balloon alone tells the user.
        QStringList lines;
        QString text;
    } commands[] = {
        {"Use Selected Proxy",
         &frmMain::UseSelectedProxy,
         {QStringLiteral("=> Proxy could not be use! ")},
         QStringLiteral("Proxy could not be set!")},
        {"Set Random Proxy",
         &frmMain::SetRandomProxy,
         {QStringLiteral("=> Random proxy started..")},
         QStringLiteral("Proxy could not be set!")},
        {"Turn Proxy Off",
         &frmMain::TurnProxyOff,
         {QStringLiteral("=> Proxy could not disabled! ")},
         QStringLiteral("Proxy could not be disabled!")},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Row 1 is not the proxy in use, so a display that followed the attempt instead of the
        // outcome would show the wrong entry.
        selectRow(window, 1);
        const QStringList before = window->log()->lines();
        (window->*c.command)();
        EXPECT_EQ(displays(window), shown);
        EXPECT_EQ(newLines(window, before), c.lines);
        expectBalloon(window, modSystray::NIIF_ERROR, QStringLiteral("Error"), c.text);
    }
    EXPECT_EQ(TestStores::MemoryStoreState().proxyServer, "10.1.2.3:80") << "the memory store kept the first";
}

TEST_F(Switching, TurnProxyOffFromEitherMenuTurnsItOffAndReports)
{
    for (const char* item : {"mnuDisableProxy1", "mnuDisableProxy2"}) {
        SCOPED_TRACE(item);
        // Each menu item gets its own window and starts from a proxy in use, because both items
        // are disabled once the proxy is off.
        frmMain* window = openWithEntries();
        selectRow(window, 1);
        window->UseSelectedProxy();
        ASSERT_TRUE(TestStores::MemoryStoreState().usesProxy());
        const QStringList before = window->log()->lines();

        action(window, item)->trigger();
        EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
        EXPECT_EQ(displays(window), off(window));
        EXPECT_EQ(newLines(window, before), QStringList{QStringLiteral("=> Proxy disabled.. ")});
        expectBalloon(window, modSystray::NIIF_INFO, QStringLiteral("Proxy Disabled"),
                      QStringLiteral("Proxy - Disabled"));
        window->closeQuietly();
    }
}

TEST_F(Switching, TurnProxyOffRightAfterStartUpSucceeds)
{
    frmMain* window = openWindow();
    // Start-up has already applied the off state once. The command must apply it again, taking the
    // count from 1 to 2, and report success rather than skip the work because nothing would
    // change.
    const int applies = TestStores::MemoryStoreState().applyCount;
    window->TurnProxyOff();
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applies + 1);
    EXPECT_EQ(displays(window), off(window));
    expectBalloon(window, modSystray::NIIF_INFO, QStringLiteral("Proxy Disabled"),
                  QStringLiteral("Proxy - Disabled"));
}

TEST_F(Switching, SetRandomProxyPicksAnEntryOfTheList)
{
    frmMain* window = openWithEntries();
    selectRow(window, 0);
    QSet<std::string> picked;
    // With three equally likely entries, the chance that 60 draws miss a given one is (2/3)^60,
    // about 3 in 100,000,000,000, so the check after the loop does not fail by bad luck.
    for (int i = 0; i < 60; ++i) {
        // Taken anew in each round: the same texts come back, and newLines() must cancel the
        // earlier rounds one for one to leave just three.
        const QStringList before = window->log()->lines();
        action(window, "mnuSetRandom")->trigger();
        const std::string server = TestStores::MemoryStoreState().proxyServer;
        picked.insert(server);
        const QString proxy = QString::fromStdString(server);
        ASSERT_EQ(displays(window), inUse(window, proxy));
        ASSERT_EQ(newLines(window, before), (QStringList{QStringLiteral("=> Proxy ready to use.. "),
                                                         QStringLiteral("=> Random proxy started.."),
                                                         QStringLiteral("=> Using proxy : ") + proxy}));
    }
    EXPECT_EQ(picked, (QSet<std::string>{"10.1.2.3:80", "10.1.2.4:8080", "10.1.2.5:3128"}))
        << "the selection does not matter; every entry comes up";
}

TEST_F(Switching, RandomButtonLogsThenPicksAndOneEntryIsAlwaysPicked)
{
    // With a single entry the random pick has one possible result, which makes the check exact.
    frmMain* window = openWithEntries("10.9.9.9:9999\r\n");
    for (int i = 0; i < 5; ++i) {
        const QStringList before = window->log()->lines();
        window->Command5_Click();
        EXPECT_EQ(TestStores::MemoryStoreState().proxyServer, "10.9.9.9:9999");
        EXPECT_TRUE(newLines(window, before).contains(QStringLiteral("=> Starting random proxy..")));
    }
}

TEST_F(Switching, SetRandomProxyWithAnEmptyListChangesNothingAndSaysSo)
{
    // No backup file is written, so the list starts empty and there is no position to pick.
    frmMain* window = openWindow();
    const int applies = TestStores::MemoryStoreState().applyCount;
    const Displays shown = displays(window);
    window->Command5_Click();
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applies);
    EXPECT_EQ(displays(window), shown);
    expectBalloon(window, modSystray::NIIF_ERROR, QStringLiteral("Error"),
                  QStringLiteral("The proxy list is empty. Add or load proxies first."));
}

TEST_F(Switching, StartAndStopSetTheButtonsWhateverTheOutcome)
{
    frmMain* window = openWithEntries();
    QWidget* start = window->command1();
    QWidget* stop = window->command4();
    QWidget* random = window->command5();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(random, nullptr);
    auto* timer = child<QTimer>(window, "Timer1");

    // Start that fails: the buttons still say Start was pressed; panel 1 keeps its text.
    useRefusingStore();
    selectRow(window, 0);
    // Enabled by hand, so that the disabled state seen after the click is the work of the click
    // and not a leftover.
    start->setEnabled(true);
    QStringList before = window->log()->lines();
    window->Command1_Click();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    // The random button is outside what Start changes: it keeps the state it had when the window
    // opened.
    EXPECT_FALSE(random->isEnabled()) << "left as it was";
    EXPECT_EQ(window->statusBar()->panelText(1), QStringLiteral("Current Proxy: Disabled"));
    EXPECT_EQ(newLines(window, before), (QStringList{QStringLiteral("=> Proxy could not be use! "),
                                                     QStringLiteral("=> Ready use proxy..")}));

    // Start that succeeds.
    TestStores::UseMemoryStore();
    // Both buttons are set to the opposite of what Start should leave, since the failed start had
    // already put them in the final state. Row 0 is still selected from above.
    start->setEnabled(true);
    stop->setEnabled(false);
    window->Command1_Click();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(displays(window), inUse(window, QStringLiteral("10.1.2.3:80")));

    // Stop: buttons back, the rotation timer off, the proxy off.
    timer->start();
    before = window->log()->lines();
    window->Command4_Click();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(displays(window), off(window));
    EXPECT_EQ(newLines(window, before),
              (QStringList{QStringLiteral("=> Disable proxy.."), QStringLiteral("=> Proxy disabled.. ")}));

    // Stop when no proxy is set turns it off again and says so.
    const int applies = TestStores::MemoryStoreState().applyCount;
    // The proxy is already off, yet the store is applied once more and the same balloon is given:
    // Stop does not depend on a proxy being in use.
    window->Command4_Click();
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, applies + 1);
    expectBalloon(window, modSystray::NIIF_INFO, QStringLiteral("Proxy Disabled"),
                  QStringLiteral("Proxy - Disabled"));
}

TEST_F(Switching, RotationTimerSetsOneRandomProxyAndStops)
{
    frmMain* window = openWithEntries("10.9.9.9:9999\r\n");
    auto* timer = child<QTimer>(window, "Timer1");
    timer->start();
    // Fires the signal at once, without waiting for the interval. timeout is a private signal of
    // QTimer and cannot be emitted from here directly, but it can be invoked by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(TestStores::MemoryStoreState().proxyServer, "10.9.9.9:9999");
    // One tick, one pick: the handler stops the timer itself, so a further change needs a new
    // start.
    EXPECT_FALSE(timer->isActive());
}

TEST_F(Switching, SetProxyInTheTrayMenuHidesANormalWindowAndShowsAnyOtherNormal)
{
    frmMain* window = openWindow();
    QAction* setProxy = action(window, "mnuSetProxy");

    // The check mark is set as the tray menu opens; the click flips it.
    window->showNormal();
    // A checkable action toggles before it reports the trigger, so the handler runs with the mark
    // already cleared.
    setProxy->setChecked(true);
    setProxy->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());

    setProxy->setChecked(false);
    setProxy->trigger();
    EXPECT_TRUE(window->isVisible());
    // Masked because the state may also carry the active flag, which depends on focus and says
    // nothing about the size of the window.
    EXPECT_EQ(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);

    window->showMaximized();
    // A maximised window is visible but not normal, so the click restores it instead of hiding it.
    setProxy->setChecked(false);
    setProxy->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMaximized());
    // The one apply is the off state written at start-up; three clicks have added none.
    EXPECT_EQ(TestStores::MemoryStoreState().applyCount, 1) << "despite its caption it changes no proxy";
}

TEST_F(Switching, EveryWindowShowsTheOneSystemProxyButOnlyTheCommandsWindowShowsTheBalloon)
{
    frmMain* first = openWithEntries();
    // No file is written for this one. The windows share the proxy state, so a command in either
    // must refresh the displays of both.
    frmMain* second = openWindow();
    selectRow(first, 1);
    first->UseSelectedProxy();
    EXPECT_EQ(displays(first), inUse(first, QStringLiteral("10.1.2.4:8080")));
    EXPECT_EQ(displays(second), inUse(second, QStringLiteral("10.1.2.4:8080")));
    // State is passed on to every window, but the balloon answers a command and belongs to the
    // window that gave it.
    EXPECT_TRUE(second->tray()->balloon().text.isEmpty());

    second->TurnProxyOff();
    EXPECT_EQ(displays(first), off(first));
    EXPECT_EQ(displays(second), off(second));
    EXPECT_EQ(second->tray()->balloon().title, QStringLiteral("Proxy Disabled"));

    // A window that closes while another is open leaves the proxy that the other shows in use.
    first->UseSelectedProxy();
    second->closeQuietly();
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(displays(first), inUse(first, QStringLiteral("10.1.2.4:8080")));

    // A window opened while a proxy is in use shows it, and its start-up leaves it on.
    frmMain* third = openWindow(false);
    EXPECT_EQ(displays(third), inUse(third, QStringLiteral("10.1.2.4:8080")));
    // Loading normally turns off a proxy that was left on. With another window open the proxy is
    // in use, not left over, so that step must leave it alone.
    third->Form_Load();
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(displays(third), inUse(third, QStringLiteral("10.1.2.4:8080")));
    EXPECT_EQ(displays(first), inUse(first, QStringLiteral("10.1.2.4:8080")));

    // The last window to close turns it off.
    third->closeQuietly();
    // Two windows were open, so the first close must not touch the proxy; the next one leaves none
    // and does.
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy());
    first->closeQuietly();
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
}

// What the load and unload steps have done, as seen when each step begins.
struct StepState
{
    // look() below fills these fields by position, so their order here and there must agree.
    bool windowIcon = false;
    bool hookInstalled = false;
    int progress = 0;
    QStringList log;
    bool proxyOn = false;
    int listed = 0;
    // The bytes on disk, kept apart from the count in memory, to tell an entry that was added from
    // one that was saved.
    QByteArray backupFile;
};

TEST_F(Switching, LoadAndUnloadStepsOfIconsHookAndTray)
{
    writeBackup("10.1.2.3:80\r\n10.1.2.4:8080\r\n");
    modProxy::SetConnectionOptions(QString(), QStringLiteral("10.9.9.9:9999")); // left on before the start
    // The load steps are held back so that the signal handlers can be connected first; otherwise
    // the early steps would pass unseen.
    frmMain* window = openWindow(false);
    auto* hook = window->findChild<modCenter*>();
    ASSERT_NE(hook, nullptr);
    std::map<int, StepState> load;
    std::map<int, StepState> unload;
    // Captures by reference and reads at the time of the call. The connected lambdas run directly
    // inside the signal, so each snapshot is taken before the body of its step starts.
    const auto look = [&] {
        return StepState{!window->windowIcon().availableSizes().isEmpty(),
                         hook->isInstalled(),
                         child<QProgressBar>(window, "ProgressBar1")->value(),
                         window->log()->lines(),
                         TestStores::MemoryStoreState().usesProxy(),
                         context->proxyList()->count(),
                         readBackup()};
    };
    QObject::connect(window, &frmMain::loadStep, [&](int step) { load[step] = look(); });
    QObject::connect(window, &frmMain::unloadStep, [&](int step) { unload[step] = look(); });
    window->Form_Load();

    // The window's icon first, then the hook, each in place before the next step.
    ASSERT_TRUE(load.count(1) && load.count(2) && load.count(3) && load.count(6));
    // A snapshot shows what the steps before it did: no icon at step 1 and an icon at step 2 means
    // that step 1 set it. The hook is placed in step 2 by the same reasoning.
    EXPECT_FALSE(load[1].windowIcon);
    EXPECT_TRUE(load[2].windowIcon);
    EXPECT_FALSE(load[2].hookInstalled);
    EXPECT_TRUE(load[3].hookInstalled);
    EXPECT_FALSE(load[3].log.contains(QStringLiteral("Load proxy list..")));
    EXPECT_TRUE(load[6].windowIcon);
    EXPECT_TRUE(load[6].hookInstalled);
    EXPECT_EQ(load[6].progress, 100);
    EXPECT_TRUE(load[6].log.contains(QStringLiteral("Load proxy list..")));
    EXPECT_TRUE(load[6].log.contains(QStringLiteral("=> Current proxy disabled..")));
    // The proxy left on is turned off before the list is read.
    ASSERT_TRUE(load.count(13) && load.count(14) && load.count(15));
    // Step 13 turns the proxy off and step 14 reads the list, so the count goes from 0 to 2
    // between the last two snapshots.
    EXPECT_TRUE(load[13].proxyOn);
    EXPECT_FALSE(load[14].proxyOn);
    EXPECT_EQ(load[14].listed, 0);
    EXPECT_EQ(load[15].listed, 2);
    EXPECT_TRUE(action(window, "mnuSetRandom")->isEnabled());

    EXPECT_FALSE(window->windowIcon().availableSizes().isEmpty()) << "the program's icon is on the window";
    // No notification area offscreen: the icon is not added, but it was given the off picture.
    EXPECT_FALSE(window->tray()->isAdded());
    EXPECT_EQ(window->tray()->toolTip(), QStringLiteral("Veltrane - Disabled"));
    EXPECT_EQ(window->tray()->icon().cacheKey(), window->imgDisabled().cacheKey());

    // Minimised with no icon to bring it back: it stays in the taskbar.
    window->showMinimized();
    // Lets pending events run, so that a hide queued by the minimising would have happened before
    // the check.
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());

    // Unload: the hook goes first, then the proxy is turned off, then the list is saved.
    modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80"));
    // Added in memory alone; the file keeps two entries until the unload saves the list, which is
    // what lets the snapshots place the saving.
    context->proxyList()->append(QStringLiteral("10.1.2.5"), QStringLiteral("3128"));
    window->closeQuietly();
    ASSERT_TRUE(unload.count(1) && unload.count(2) && unload.count(3) && unload.count(4));
    EXPECT_TRUE(unload[1].hookInstalled);
    EXPECT_FALSE(unload[2].hookInstalled);
    // On at step 2 and off at step 3 puts the switch in step 2. The file is still the old one at
    // step 3 and complete at step 4, so step 3 does the saving.
    EXPECT_TRUE(unload[2].proxyOn);
    EXPECT_FALSE(unload[3].proxyOn);
    EXPECT_EQ(unload[3].backupFile, QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n"));
    const QByteArray saved("10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.5:3128\r\n");
    EXPECT_EQ(unload[4].backupFile, saved);
    // The hook was found as a child of the window, so this read relies on closeQuietly() not
    // deleting the window at once.
    EXPECT_FALSE(hook->isInstalled());
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(readBackup(), saved);
}

} // namespace
