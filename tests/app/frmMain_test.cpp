// The main window's start-up, option and shutdown, driven through its widgets by name.
#include "MainWindowFixture.h"

#include "window/WindowOptions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>

namespace {

using StartUp = MainWindowFixture;

// Reads the option back through a settings object of its own, with the same format, scope and
// names as storeOption, so it shows what was stored and not what a window remembers. A missing
// value comes back as an empty string.
QString storedOption()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                       QStringLiteral("VeltraneTest"));
    return settings.value(QStringLiteral("Options/LoadMinimized")).toString();
}

// Stores the text exactly as given, which lets a test choose the start-up mode before a window
// exists. The settings object goes out of scope here, and its destructor writes out any pending
// change.
void storeOption(const QString& text)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                       QStringLiteral("VeltraneTest"));
    settings.setValue(QStringLiteral("Options/LoadMinimized"), text);
}

TEST_F(StartUp, LeavesPanelsMenusButtonsAndLogAsAFreshStartShows)
{
    frmMain* window = openWindow();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrane - Anonymous Web Surfing"));
    EXPECT_EQ(window->statusBar()->panelText(1), QStringLiteral("Current Proxy: Disabled"));
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 0"));
    EXPECT_EQ(window->statusBar()->panelText(3), QStringLiteral("Veltrane"));
    EXPECT_FALSE(window->statusBar()->panelText(4).isEmpty()) << "the time panel keeps the time by itself";

    // The expected states belong to an empty list and a proxy that is off. For instance
    // mnuSetRandom is disabled here with no proxies, and ReadsTheBackupFileSkippingWhatIsNotAProxy
    // finds it enabled with two.
    const struct
    {
        const char* name;
        bool enabled;
    } items[] = {
        {"mnuAddProxy", true}, {"mnuLoadProxy", true},   {"mnuDisableProxy1", false},
        {"mnuExit", true},     {"mnuMinimized", true},   {"chk", true},
        {"mnuUseProxy", true}, {"mnuRemoveProxy", true}, {"mnuRemoveAll", true},
        {"mnuSetProxy", true}, {"mnuSetRandom", false},  {"mnuDisableProxy2", false},
        {"mnuExit1", true},
    };
    // EXPECT rather than ASSERT, so one wrong item does not hide the others; the streamed name
    // tells which one failed.
    for (const auto& item : items)
        EXPECT_EQ(action(window, item.name)->isEnabled(), item.enabled) << item.name;
    EXPECT_FALSE(action(window, "mnuMinimized")->isChecked());

    for (const char* name : {"Command1", "Command4", "Command5"})
        EXPECT_FALSE(child<vbButton>(window, name)->isEnabled()) << name;
    for (const char* name : {"vbButton1", "Command2", "Command3", "cmdGo"})
        EXPECT_TRUE(child<vbButton>(window, name)->isEnabled()) << name;

    const auto& proxy = TestStores::MemoryStoreState();
    EXPECT_EQ(proxy.applyCount, 1) << "the system proxy is turned off once at start";
    // Must stop the test when no list was applied, because the next line dereferences the
    // optional.
    ASSERT_TRUE(proxy.lastList.has_value());
    EXPECT_EQ(*proxy.lastList, veltrane::ProxyOptionList::forDirect(""));

    EXPECT_EQ(child<QLineEdit>(window, "Text1")->text(), QStringLiteral("=> Checking connection to host.."));
    EXPECT_EQ(child<QProgressBar>(window, "ProgressBar1")->value(), 100);
    auto* timer = child<QTimer>(window, "Timer1");
    EXPECT_FALSE(timer->isActive());
    // The interval is in milliseconds, so the stopped timer is set to one minute.
    EXPECT_EQ(timer->interval(), 60000);

    // The log is sorted, not in order of arrival.
    QStringList expected = {QStringLiteral("=> Connect to host.."),
                            QStringLiteral("=> Current proxy disabled.."),
                            QStringLiteral("Load proxy list..")};
    // In sorted order '=' comes before 'L', so both "=> C..." lines precede "Load proxy list..",
    // and "Connect" precedes "Current" because 'o' comes before 'u'.
    QStringList lines = window->log()->lines();
    // Drops any line with this prefix, so that the exact comparison below holds whether or not
    // such a line was logged on the machine running the test.
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("=> No desktop proxy")); });
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(window->log()->isVisible());
}

TEST_F(StartUp, ShowsTheWindowBeforeTheListIsReadUnlessStartingMinimized)
{
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "option True" : "option False");
        storeOption(minimized ? QStringLiteral("True") : QStringLiteral("False"));
        // Each pass needs a fresh context: a second window on the same context does not read the
        // list file again, so the pass would not go through a real start.
        context.reset();
        // Passing false leaves Form_Load to the test, so the step handler can be connected before
        // the first step is reported.
        frmMain* window = openWindow(false);
        std::vector<int> steps;
        bool visibleWhenListRead = false;
        // A lambda connected without a receiver object is called directly from the emitting code,
        // so isVisible is sampled while Form_Load stands at step 14 and not after it has finished.
        QObject::connect(window, &frmMain::loadStep, [&](int step) {
            steps.push_back(step);
            if (step == 14)
                visibleWhenListRead = window->isVisible();
        });
        window->Form_Load();

        // is_sorted accepts gaps and repeated numbers; only the order and the last step, 15, are
        // fixed here.
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        EXPECT_EQ(steps.back(), 15);
        EXPECT_EQ(visibleWhenListRead, !minimized);
        // Form_Load has returned by now, so a minimized start leaves the window hidden and showing
        // it is up to the caller.
        EXPECT_EQ(window->isVisible(), !minimized)
            << "a minimised start is shown by the entry routine after all steps";
        EXPECT_EQ(action(window, "mnuMinimized")->isChecked(), minimized);
        if (!minimized) {
            EXPECT_TRUE(window->isMaximized());
        }
        window->closeQuietly();
    }
}

TEST_F(StartUp, ReadsTheBackupFileSkippingWhatIsNotAProxy)
{
    // Of the four lines, the second is no proxy and the third is blank, which leaves two entries
    // in file order.
    writeBackup("10.1.2.3:80\r\nnot a proxy\r\n\r\n10.1.2.4:8080\r\n");
    frmMain* window = openWindow();

    ASSERT_EQ(context->proxyList()->count(), 2);
    EXPECT_EQ(context->proxyList()->proxyText(0), QStringLiteral("10.1.2.3:80"));
    EXPECT_EQ(context->proxyList()->proxyText(1), QStringLiteral("10.1.2.4:8080"));
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 2"));
    EXPECT_TRUE(action(window, "mnuSetRandom")->isEnabled());
    EXPECT_TRUE(boxes.empty()) << "invalid lines are skipped without a message";
}

TEST_F(StartUp, AnUnreadableBackupFileAddsNothingAndStartUpGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(backup)); // a folder where the file should be cannot be read as one
    frmMain* window = openWindow();
    // The path exists but yields no lines, so the list stays empty; the checks below show that the
    // status panel and the window still come up as usual.
    EXPECT_EQ(context->proxyList()->count(), 0);
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 0"));
    EXPECT_TRUE(window->isVisible());
}

// Returns a marker instead of an empty array when the file cannot be opened, so that a comparison
// can tell a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lines the list does not take would be gone after the save at exit; they go to a file of their own.
TEST_F(StartUp, LinesThatAreNotKeptAsTheyStoodAreSetAsideOnceAndNothingIsLost)
{
    const QByteArray original("10.1.2.3:80\r\nproxy.example:8080\r\n\r\n10.1.2.4:8080:extra\r\n"
                              "10.1.2.3:80\r\n999.1.1.1:80\r\nproxy.example:8080\r\n");
    writeBackup(original);
    frmMain* window = openWindow();
    ASSERT_EQ(context->proxyList()->count(), 3);
    const QString setAside = context->backupFile().setAsidePath;
    ASSERT_FALSE(setAside.isEmpty());
    // filter keeps the log lines that contain the path, so exactly one line may tell the user
    // where the lines went.
    EXPECT_EQ(window->log()->lines().filter(setAside).size(), 1)
        << window->log()->lines().join('\n').toStdString();
    window->close();

    // Duplicates within the list survive the save. The shortened entry is written as the list
    // holds it, which is why its full line also has to appear in the file set aside.
    EXPECT_EQ(readBackup(), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.3:80\r\n"));
    const QByteArray keptAside = readFile(setAside);
    // proxy.example:8080 stood in the original twice but is set aside once, at the place where it
    // first occurred. The blank line is not kept.
    EXPECT_EQ(keptAside, QByteArray("proxy.example:8080\r\n10.1.2.4:8080:extra\r\n999.1.1.1:80\r\n"));
    // Splitting at the carriage return leaves the line feed at the front of every piece but the
    // first: "a\r\nb\r\n" gives "a", "\nb" and "\n". That is why the loop strips it from the
    // original's lines and looks for each line both with and without it.
    const QList<QByteArray> onDisk = readBackup().split('\r') + keptAside.split('\r');
    for (QByteArray line : original.split('\r')) {
        line.replace('\n', "");
        EXPECT_TRUE(line.isEmpty() || onDisk.contains(line) || onDisk.contains('\n' + line)) << line.data();
    }
    EXPECT_TRUE(boxes.empty()) << "nobody needs to be asked";

    // A run that ended before its save reads the same lines again: nothing is set aside twice.
    writeBackup(original);
    // Without a new context the next window would share the list already loaded and would not read
    // the restored file.
    context.reset();
    openWindow()->close();
    EXPECT_EQ(readFile(setAside), keptAside);
    // After a normal save the backup holds only what the list took.
    context.reset();
    openWindow()->close();
    // This start read the file written by the previous close, in which every line is one the list
    // takes, so the file set aside must not change.
    EXPECT_EQ(readFile(setAside), keptAside);
}

// Where the lines cannot be set aside, the file they are in is not replaced: the list goes elsewhere.
TEST_F(StartUp, LinesThatCannotBeSetAsideStayInTheirFileWhichIsNotReplaced)
{
    const QByteArray original("10.1.2.3:80\r\nproxy.example:8080\r\n");
    writeBackup(original);
    // appContext() is called before any window opens, so that the paths can be asked for and the
    // obstacle below put in place before the window reads the list.
    const QString fallback = appContext().backupFile().fallbackPath;
    ASSERT_TRUE(QDir().mkpath(context->backupFile().setAsidePath)); // a folder where the file would go
    frmMain* window = openWindow();
    // Because proxy.example:8080 could not be stored elsewhere, the save target moves to the
    // fallback while the window starts, before any save can overwrite the original.
    EXPECT_EQ(context->backupFile().writePath, fallback);
    EXPECT_EQ(window->log()->lines().filter(QStringLiteral("could not be set aside")).size(), 1);
    window->close();

    // The original keeps both lines byte for byte, while the fallback receives only the one entry
    // the list took.
    EXPECT_EQ(readBackup(), original);
    EXPECT_EQ(readFile(fallback), QByteArray("10.1.2.3:80\r\n"));
}

TEST_F(StartUp, ABackupFileThatCannotBeReadIsLeftAloneAndTheUserIsToldOnce)
{
    ASSERT_TRUE(QDir().mkpath(backup)); // root reads any file, but not a folder
    const QString fallback = appContext().backupFile().fallbackPath;
    frmMain* first = openWindow();
    // Runs the pending events so that the first window's message is recorded before the second
    // window opens; a repeated message would then show up as a second box.
    QCoreApplication::processEvents(); // the message waits until the window is up
    frmMain* second = openWindow();
    QCoreApplication::processEvents();

    // An ASSERT, because the checks below index the first box.
    ASSERT_EQ(boxes.size(), 1u) << "told once, however many windows open";
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("The proxy list file ") + backup + " could not be read: "))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(fallback)) << "where this run's list goes";
    EXPECT_EQ(boxes[0].icon, MessageBox::Icon::Exclamation);
    EXPECT_EQ(first->log()->lines().filter(backup).size(), 1) << "the activity log says it too";
    EXPECT_EQ(context->backupFile().writePath, fallback);

    // Appended through the context, so it goes into the one list both windows share, and the
    // fallback must hold it after both have closed.
    context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    second->close();
    first->close();
    EXPECT_TRUE(QFileInfo(backup).isDir()) << "left as it was";
    EXPECT_EQ(readFile(fallback), QByteArray("10.1.2.3:80\r\n"));
    // The fallback was already announced at start, so closing adds no second message. Compare
    // AFailedSaveKeepsTheListElsewhereAndTellsTheUserOnlyWhenItMay, where the target fails only at
    // the save.
    EXPECT_EQ(boxes.size(), 1u) << "the list was saved where the user was told it would go";
}

TEST_F(StartUp, LoadMinimizedReadsOnlyTrueAsTrue)
{
    // Letter case does not matter, but the whole word must match: "Truely" is false although it
    // begins with "True", and "1" and "yes" get no conversion to a truth value.
    const struct
    {
        const char* stored; // nullptr: no value at all
        bool expected;
    } cases[] = {
        {nullptr, false}, {"True", true}, {"true", true}, {"False", false},
        {"", false},      {"yes", false}, {"1", false},   {"Truely", false},
    };
    for (const auto& c : cases) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                           QStringLiteral("VeltraneTest"));
        // A null pointer removes the key, which is a different case from storing an empty string;
        // both must read as false.
        if (c.stored)
            settings.setValue(QStringLiteral("Options/LoadMinimized"), QString::fromLatin1(c.stored));
        else
            settings.remove(QStringLiteral("Options/LoadMinimized"));
        // Writes the change to the file before a separately built options object reads it.
        settings.sync();
        // A new WindowOptions is built for each case, so that no value from an earlier case can be
        // carried over. The message below replaces a null pointer with text, since a null C string
        // must not be streamed.
        EXPECT_EQ(veltrane::window::WindowOptions(veltrane::window::SettingsFile::For("VeltraneTest"))
                      .loadMinimized(),
                  c.expected)
            << (c.stored ? c.stored : "<missing>");
    }
}

TEST_F(StartUp, TheOptionToggleStoresTrueThenFalseAndLogsOnlyTheFirst)
{
    frmMain* window = openWindow();
    QAction* item = action(window, "mnuMinimized");
    // Asks the log again on each call and counts only lines equal to the whole text, so the same
    // helper works before and after the second toggle.
    const auto minimizeLines = [&] {
        return window->log()->lines().count(QStringLiteral("=> Veltrane minimize.."));
    };

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(storedOption(), QStringLiteral("True"));
    EXPECT_EQ(minimizeLines(), 1);

    // The second trigger unchecks the item and stores "False" as a text instead of removing the
    // value; the count of log lines has to stay at one.
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(storedOption(), QStringLiteral("False"));
    EXPECT_EQ(minimizeLines(), 1);
    EXPECT_FALSE(window->loadMinimized()) << "the running window keeps the value it started with";
}

using Shutdown = MainWindowFixture;

TEST_F(Shutdown, EveryWayOutTurnsTheProxyOffAndSavesTheList)
{
    // Each row ends the window by a different route, and the checks after the call are the same
    // for all three, so no route may skip a part of the shutdown.
    const struct
    {
        const char* how;
        std::function<void(frmMain*)> close;
    } ways[] = {
        {"close box",
         [](frmMain* w) {
             w->close();
         }},
        {"File menu Exit",
         [](frmMain* w) {
             action(w, "mnuExit")->trigger();
         }},
        {"tray menu Exit",
         [](frmMain* w) {
             action(w, "mnuExit1")->trigger();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Removes the file saved by the previous pass; otherwise the next window would load its
        // two entries and the final list would hold four.
        QFile::remove(backup);
        context.reset();
        frmMain* window = openWindow();
        context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
        context->proxyList()->append(QStringLiteral("10.1.2.4"), QStringLiteral("8080"));
        modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80"));
        // Confirms that the proxy is really on first, since otherwise the check after closing
        // would pass without the shutdown having done anything.
        ASSERT_TRUE(TestStores::MemoryStoreState().usesProxy());
        std::vector<int> steps;
        QObject::connect(window, &frmMain::unloadStep, [&](int step) { steps.push_back(step); });

        way.close(window);

        EXPECT_TRUE(window->isUnloaded());
        // Stricter than the check of the load steps: each of the four steps must be reported
        // exactly once and in this order.
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy()) << "never left on at exit";
        EXPECT_EQ(readBackup(), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n"));
    }
}

TEST_F(Shutdown, AnEmptyListLeavesAnEmptyFile)
{
    // The file starts with an entry, so the test shows that saving an empty list replaces the old
    // content and does not skip the write.
    writeBackup("10.1.2.3:80\r\n");
    frmMain* window = openWindow();
    context->proxyList()->removeAll();
    window->close();
    EXPECT_EQ(readBackup(), QByteArray());
}

TEST_F(Shutdown, AFailedSaveKeepsTheListElsewhereAndTellsTheUserOnlyWhenItMay)
{
    // Both passes have the same failing save target and differ only in how the window is closed:
    // close() may show a message, closeQuietly() may not.
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser ? "closed by the user" : "ended by a signal");
        boxes.clear();
        context.reset();
        // A plain file where the folder should be: no save can succeed there, not even as root.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BackupFile file;
        // The parent of this path is the plain file made above, so neither reading nor writing can
        // work there.
        file.readPath = file.writePath = folder.filePath(QStringLiteral("blocker/proxy_backup.txt"));
        // A separate folder for each pass, so the file rescued in the first cannot satisfy the
        // check in the second. The test creates neither folder; the save has to make it.
        file.fallbackPath = folder.filePath(byUser ? QStringLiteral("user1/proxy_backup.txt")
                                                   : QStringLiteral("user2/proxy_backup.txt"));
        // Installed before openWindow, so that the window works with these paths and not with the
        // fixture's usual ones.
        context = std::make_unique<AppContext>(QStringLiteral("VeltraneTest"), file);
        frmMain* window = openWindow();
        context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));

        if (byUser)
            window->close();
        else
            window->closeQuietly();

        EXPECT_TRUE(window->isUnloaded());
        QFile rescued(file.fallbackPath);
        // The rescue is required in both passes; only the message depends on who closed the
        // window.
        ASSERT_TRUE(rescued.open(QIODevice::ReadOnly));
        EXPECT_EQ(rescued.readAll(), QByteArray("10.1.2.3:80\r\n"));
        if (byUser) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.contains(file.writePath));
            EXPECT_TRUE(boxes[0].text.contains(file.fallbackPath));
            EXPECT_EQ(boxes[0].icon, MessageBox::Icon::Exclamation);
        } else {
            EXPECT_TRUE(boxes.empty()) << "nobody may be asked while the program is ended from outside";
        }
    }
}

TEST_F(Shutdown, AListEditedInTheWindowIsTheSameAfterARestart)
{
    writeBackup("10.1.2.3:80\r\n10.1.2.4:81\r\n");
    frmMain* first = openWindow();
    context->proxyList()->append(QStringLiteral("10.1.2.5"), QStringLiteral(" 82"));
    // The same address as the first entry; the list does not merge duplicates, so two loaded and
    // two appended entries make four.
    context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    first->close();
    const QByteArray saved = readBackup();

    context.reset();
    openWindow();
    ASSERT_EQ(context->proxyList()->count(), 4);
    EXPECT_EQ(context->proxyList()->proxyText(2), QStringLiteral("10.1.2.5: 82"));
    EXPECT_EQ(context->proxyList()->proxyText(3), QStringLiteral("10.1.2.3:80"));
    windows.last()->close();
    // Saving an unchanged list again must give the same bytes, so repeated restarts do not alter
    // the file.
    EXPECT_EQ(readBackup(), saved);
}

TEST_F(Shutdown, EndingFromOutsideWhileADialogIsOpenStillRunsEveryWindowsShutdown)
{
    frmMain* first = openWindow();
    frmMain* second = openWindow();
    context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80"));
    ASSERT_TRUE(TestStores::MemoryStoreState().usesProxy());

    bool dialogWasOpen = false;
    // Has to be scheduled before the click, because the click does not return while the modal
    // dialog is open. The zero timer fires inside the dialog's own event loop, and it does so
    // while the captured local still exists.
    QTimer::singleShot(0, [&] {
        dialogWasOpen = QApplication::activeModalWidget() != nullptr;
        context->shutDownQuietly(); // what SIGTERM and the end of the session do
    });
    // Returns once the dialog was closed.
    QTest::mouseClick(child<vbButton>(first, "vbButton1"), Qt::LeftButton);

    // Without this check the test would also pass if the timer had fired with no dialog open, and
    // would then prove nothing about ending one.
    EXPECT_TRUE(dialogWasOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(first->isUnloaded());
    EXPECT_TRUE(second->isUnloaded());
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(readBackup(), QByteArray("10.1.2.3:80\r\n"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Shutdown, ASessionThatIsOnlySavedGoesOnWithItsListSaved)
{
    frmMain* window = openWindow();
    context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80"));

    // Unlike shutDownQuietly, this saves the list but leaves the window loaded and the proxy
    // applied, since the session may go on afterwards.
    context->commitSession();

    EXPECT_FALSE(window->isUnloaded());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy()) << "the proxy stays as the user set it";
    EXPECT_EQ(readBackup(), QByteArray("10.1.2.3:80\r\n"));
}

// The end of the session reaches the program as a request to quit: every window shuts down without
// asking anything, even when the save has to go elsewhere.
TEST_F(Shutdown, ARequestToQuitRunsEveryWindowsShutdownWithoutAQuestion)
{
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackupFile file;
    file.readPath = file.writePath = folder.filePath(QStringLiteral("blocker/proxy_backup.txt"));
    file.fallbackPath = folder.filePath(QStringLiteral("user/proxy_backup.txt"));
    context = std::make_unique<AppContext>(QStringLiteral("VeltraneTest"), file);
    // Has to be called on the context that replaced the earlier one, and before the event below,
    // which relies on it to reach the shutdown of both windows.
    context->routeQuitThroughShutdown();
    frmMain* first = openWindow();
    frmMain* second = openWindow();
    context->proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80"));

    QEvent quit(QEvent::Quit);
    // sendEvent delivers the event before it returns, so the results can be checked at once
    // without running an event loop.
    QCoreApplication::sendEvent(qApp, &quit);

    EXPECT_TRUE(first->isUnloaded());
    EXPECT_TRUE(second->isUnloaded());
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
    // The save target lies below the blocker file, so the list ends up in the fallback, and the
    // empty box list shows that this happened without a message.
    EXPECT_EQ(readFile(file.fallbackPath), QByteArray("10.1.2.3:80\r\n"));
    EXPECT_TRUE(boxes.empty());
}

// An installed program's list is read beside it and saved in the user's folder. An older list there
// was not read in this run: its lines are set aside before the list replaces it, once however often
// the list is saved; where they cannot be, that file stays as it is and the list goes elsewhere.
TEST_F(Shutdown, AnOlderListFileThatWasNotReadKeepsItsLinesWhenItIsReplaced)
{
    for (const bool setAsideWorks : {true, false}) {
        SCOPED_TRACE(setAsideWorks ? "lines set aside" : "lines cannot be set aside");
        boxes.clear();
        context.reset();
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("program"));
        const QString user = root.filePath(QStringLiteral("user"));
        ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(user));
        const QString older = user + QStringLiteral("/proxy_backup.txt");
        const QString setAside = user + QStringLiteral("/") + BackupFile::setAsideName();
        // One line is a proxy the list would take and the other is not. Both must be kept, because
        // this file was never read into the list.
        const QByteArray olderList("10.9.9.9:99\r\nhost.example:1\r\n");
        {
            // The inner block closes the file before its time is set below; a write flushed later
            // would make it look new again.
            QFile file(older);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(olderList);
        }
        // Sets the user's list 100 seconds back, so the program's list written next is clearly the
        // newer one whatever the resolution of file times.
        std::filesystem::last_write_time(older.toStdString(), std::filesystem::file_time_type::clock::now() -
                                                                  std::chrono::seconds(100));
        {
            QFile file(program + QStringLiteral("/proxy_backup.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("10.1.2.3:80\r\n");
        }
        if (!setAsideWorks)
            ASSERT_TRUE(QDir().mkpath(setAside)); // a folder where the file would go

        context = std::make_unique<AppContext>(QStringLiteral("VeltraneTest"),
                                               BackupFile::locate(program, user, false));
        // Fixes the situation under test: reading comes from the program folder, while saving
        // would replace the older list.
        ASSERT_EQ(context->backupFile().writePath, older);
        frmMain* window = openWindow();
        // The single entry is the program's; the proxy line in the older file did not get into the
        // list.
        ASSERT_EQ(context->proxyList()->count(), 1);
        context->commitSession(); // a save during the run, then the one at exit
        window->close();

        EXPECT_EQ(readFile(program + QStringLiteral("/proxy_backup.txt")), QByteArray("10.1.2.3:80\r\n"));
        if (setAsideWorks) {
            EXPECT_EQ(readFile(older), QByteArray("10.1.2.3:80\r\n"));
            EXPECT_EQ(readFile(setAside), olderList) << "the list's own saves are not set aside";
            EXPECT_TRUE(boxes.empty());
        } else {
            // The older file is untouched, and the list goes to a second name in the same folder
            // instead. The user closed the window, so one message may name the file that was kept.
            EXPECT_EQ(readFile(older), olderList);
            EXPECT_EQ(readFile(user + QStringLiteral("/proxy_backup-2.txt")), QByteArray("10.1.2.3:80\r\n"));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.contains(older)) << boxes[0].text.toStdString();
        }
    }
}

using TwoWindows = MainWindowFixture;

TEST_F(TwoWindows, ShareOneListAndNeitherLosesTheOthersChanges)
{
    writeBackup("10.1.2.3:80\r\n");
    frmMain* first = openWindow();
    frmMain* second = openWindow();
    EXPECT_EQ(context->proxyList()->count(), 1)
        << "the second window must not read the file into the list again";
    EXPECT_EQ(second->statusBar()->panelText(2), QStringLiteral("Proxies: 1"));

    // Changes the shared list directly; both status panels must follow at once, with no events
    // processed in between.
    context->proxyList()->append(QStringLiteral("10.1.2.4"), QStringLiteral("80"));
    EXPECT_EQ(first->statusBar()->panelText(2), QStringLiteral("Proxies: 2"));
    EXPECT_EQ(second->statusBar()->panelText(2), QStringLiteral("Proxies: 2"));

    // Closing one window must neither unload the other nor detach it from the list, which is
    // changed once more before the last close.
    second->close();
    EXPECT_FALSE(first->isUnloaded());
    EXPECT_TRUE(first->isVisible());
    context->proxyList()->append(QStringLiteral("10.1.2.5"), QStringLiteral("80"));
    first->close();
    // The entry from the file, the one added with two windows open and the one added after the
    // first close are all there, in the order they were added.
    EXPECT_EQ(readBackup(), QByteArray("10.1.2.3:80\r\n10.1.2.4:80\r\n10.1.2.5:80\r\n"));
}

} // namespace
