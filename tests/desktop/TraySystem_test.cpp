// The tray icon in a real notification area (trayer on a virtual X display): it is embedded in the
// tray, its balloon is shown and taken down by the balloon timer, and its mouse buttons reach the
// window. Run by tray-system-test.sh.
#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/ProxyListView.h"
#include "app/StatusBar.h"
#include "app/frmMain.h"
#include "app/modProxy.h"
#include "desktop/ProgramResources.h"
#include "desktop/modSystray.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QWidget* topLevelOf(const char* className)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits(className))
            return window;
    }
    return nullptr;
}

QString windowTree()
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(10000);
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

// The window id of the icon, found in the tray's part of the tree: the tray (trayer's "panel")
// holds the windows it embedded.
bool iconEmbeddedInTray(WId icon)
{
    const QStringList lines = windowTree().split(QLatin1Char('\n'));
    const QString id = QStringLiteral("0x%1").arg(icon, 0, 16);
    int trayIndent = -1;
    for (const QString& line : lines) {
        const int indent = static_cast<int>(line.size() - line.trimmed().size());
        if (trayIndent >= 0 && indent <= trayIndent)
            trayIndent = -1; // left the tray's subtree
        if (line.contains(QLatin1String("\"panel\"")))
            trayIndent = indent;
        else if (trayIndent >= 0 && line.trimmed().startsWith(id + QLatin1Char(' ')))
            return true;
    }
    return false;
}

TEST(TraySystem, IconIsEmbeddedAndBalloonShownThenTakenDown)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000))
        << "trayer did not take the notification area";

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltrane tray test"));
    window.resize(400, 300);
    QMenu menu;
    QAction* setProxy = menu.addAction(QStringLiteral("Set Proxy"));
    setProxy->setCheckable(true);
    modSystray tray(&window, &menu, setProxy);

    ASSERT_TRUE(tray.AddTrayIcon(ProgramResources::Picture(QStringLiteral("imgDisabled")),
                                 QStringLiteral("Veltrane - Disabled")));
    QWidget* icon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (icon = topLevelOf("QSystemTrayIconSys")) && icon->isVisible(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return iconEmbeddedInTray(icon->winId()); }, 10000))
        << qPrintable(windowTree());

    tray.ModifyTrayIcon(ProgramResources::Picture(QStringLiteral("imgEnabled")),
                        QStringLiteral("Proxy - 10.1.2.3:80"));
    tray.setTrayTipText(QStringLiteral("Proxy - 10.1.2.3:80"));
    tray.ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"),
                     QStringLiteral("Proxy - 10.1.2.3:80"));
    // Qt deletes its balloon widget when it takes the balloon down: watched through a QPointer.
    QPointer<QWidget> balloon;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (balloon = topLevelOf("QBalloonTip")) && balloon->isVisible(); }, 3000));
    EXPECT_TRUE(tray.balloonTimerRunning());
    QTest::qWait(300); // painted
    const QString shot = qEnvironmentVariable("VELTRANE_TRAY_SCREENSHOT");
    if (!shot.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), shot});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.balloonTimerRunning(); }, 6000));
    EXPECT_TRUE(!balloon || !balloon->isVisible()) << "taken down by the balloon timer";
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Proxy - 10.1.2.3:80"));

    // The icon's buttons, pressed on the icon's own window: left brings the window back normal.
    window.show();
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 3000)) << "minimised and hidden";
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, 3000));

    // Right opens the tray menu, with "Set Proxy" checked for the normal window.
    setProxy->setChecked(false);
    QTest::mousePress(icon, Qt::RightButton);
    QTest::mouseRelease(icon, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 3000));
    EXPECT_TRUE(setProxy->isChecked());
    menu.hide();

    // Qt deletes the icon's widget with the icon: its window id is taken first.
    const WId iconWindow = icon->winId();
    tray.RemoveTrayIcon();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !iconEmbeddedInTray(iconWindow); }, 5000));
}

QWidget* shownBalloon()
{
    QWidget* balloon = topLevelOf("QBalloonTip");
    return balloon && balloon->isVisible() ? balloon : nullptr;
}

// Qt shows one balloon for the whole program: with two main windows, one window taking its balloon
// down (its timer, a change of its icon) must leave the other window's balloon alone.
TEST(TraySystem, AWindowTakesDownOnlyItsOwnBalloon)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));
    QMainWindow first;
    QMainWindow second;
    QMenu firstMenu;
    QMenu secondMenu;
    modSystray firstTray(&first, &firstMenu, nullptr);
    modSystray secondTray(&second, &secondMenu, nullptr);
    const QIcon picture = ProgramResources::Picture(QStringLiteral("imgDisabled"));
    ASSERT_TRUE(firstTray.AddTrayIcon(picture, QStringLiteral("first")));
    ASSERT_TRUE(secondTray.AddTrayIcon(picture, QStringLiteral("second")));

    firstTray.ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"),
                          QStringLiteral("first"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBalloon() != nullptr; }, 3000));
    secondTray.ShowBalloon(modSystray::NIIF_ERROR, QStringLiteral("Proxy Error"), QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBalloon() != nullptr; }, 3000));
    EXPECT_FALSE(firstTray.balloonTimerRunning()) << "its balloon made way: its time no longer runs";
    EXPECT_TRUE(secondTray.balloonTimerRunning());

    // What the first window's timer and its next change of icon do: the second's balloon stays.
    firstTray.HideBalloon();
    firstTray.ModifyTrayIcon(picture, QStringLiteral("first again"));
    QTest::qWait(100);
    EXPECT_NE(shownBalloon(), nullptr);
    EXPECT_TRUE(secondTray.balloonTimerRunning());

    secondTray.HideBalloon();
    EXPECT_TRUE(QTest::qWaitFor([] { return shownBalloon() == nullptr; }, 3000)) << "its owner takes it down";
    secondTray.RemoveTrayIcon();
    firstTray.RemoveTrayIcon();
}

QString gsettings(const char* schema, const char* key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QString::fromLatin1(schema), QString::fromLatin1(key)});
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The whole window on the desktop: a double click on an entry switches the GNOME proxy to it, the
// status bar and the tray say so, and both "Turn Proxy Off" items turn it off again.
TEST(TraySystem, MainWindowSwitchesTheGnomeProxyAndShowsItInTheTray)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));
    qputenv("VELTRANE_PROXY_STORE", "gnome");
    modProxy::ResetStores();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BackupFile backup;
    backup.readPath = backup.writePath = folder.filePath(QStringLiteral("proxy_backup.txt"));
    backup.fallbackPath = folder.filePath(QStringLiteral("fallback/proxy_backup.txt"));
    {
        QFile file(backup.readPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("10.1.2.3:80\r\n10.20.30.40:3128\r\n172.16.8.21:8080\r\n");
    }
    AppContext context(QStringLiteral("VeltraneSystemTest"), backup);
    QPointer<frmMain> window = new frmMain(&context);
    window->Form_Load();
    ASSERT_TRUE(window->tray()->isAdded());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    ProxyListView* view = window->lstView();
    const QRect row = view->visualRect(view->model()->index(1, 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), QStringLiteral("'manual'"));
    EXPECT_EQ(gsettings("org.gnome.system.proxy.http", "host"), QStringLiteral("'10.20.30.40'"));
    EXPECT_EQ(gsettings("org.gnome.system.proxy.http", "port"), QStringLiteral("3128"));
    EXPECT_EQ(window->statusBar()->panelText(1), QStringLiteral("Current Proxy: 10.20.30.40:3128"));
    EXPECT_EQ(window->tray()->toolTip(), QStringLiteral("Proxy - 10.20.30.40:3128"));
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return topLevelOf("QBalloonTip") && topLevelOf("QBalloonTip")->isVisible(); }, 3000));
    QTest::qWait(500); // painted
    const QString shot = qEnvironmentVariable("VELTRANE_WINDOW_SCREENSHOT");
    if (!shot.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), shot});

    for (const char* item : {"mnuDisableProxy1", "mnuDisableProxy2"}) {
        SCOPED_TRACE(item);
        window->UseSelectedProxy();
        ASSERT_EQ(gsettings("org.gnome.system.proxy", "mode"), QStringLiteral("'manual'"));
        window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), QStringLiteral("'none'"));
        EXPECT_EQ(window->statusBar()->panelText(1), QStringLiteral("Current Proxy: Disabled"));
        EXPECT_EQ(window->tray()->toolTip(), QStringLiteral("Veltrane - Disabled"));
    }

    // Minimised into the tray, then Exit from the tray menu: the program still ends, with the icon gone.
    window->UseSelectedProxy();
    ASSERT_EQ(gsettings("org.gnome.system.proxy", "mode"), QStringLiteral("'manual'"));
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000));
    QTimer::singleShot(0, window,
                       [&] { window->findChild<QAction*>(QStringLiteral("mnuExit1"))->trigger(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "closing the hidden last window ends the program";
    EXPECT_FALSE(window) << "closed and gone";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), QStringLiteral("'none'"));
    const QWidget* icon = topLevelOf("QSystemTrayIconSys");
    EXPECT_TRUE(!icon || !icon->isVisible()) << "the icon left the tray";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
