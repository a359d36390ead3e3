// The tray icon in a real notification area (trayer on a virtual X display): it is embedded in the
// tray, its balloon is shown and taken down by the balloon timer, and its mouse buttons reach the
// window. Run by tray-system-test.sh.
#include "desktop/ProgramResources.h"
#include "desktop/modSystray.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = topLevelOf("QSystemTrayIconSys")) && icon->isVisible(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return iconEmbeddedInTray(icon->winId()); }, 10000))
        << qPrintable(windowTree());

    tray.ModifyTrayIcon(ProgramResources::Picture(QStringLiteral("imgEnabled")), QStringLiteral("Proxy - 10.1.2.3:80"));
    tray.setTrayTipText(QStringLiteral("Proxy - 10.1.2.3:80"));
    tray.ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"), QStringLiteral("Proxy - 10.1.2.3:80"));
    QWidget* balloon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (balloon = topLevelOf("QBalloonTip")) && balloon->isVisible(); }, 3000));
    EXPECT_TRUE(tray.balloonTimerRunning());
    QTest::qWait(300); // painted
    const QString shot = qEnvironmentVariable("VELTRANE_TRAY_SCREENSHOT");
    if (!shot.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.balloonTimerRunning(); }, 6000));
    EXPECT_FALSE(balloon->isVisible()) << "taken down by the balloon timer";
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

    tray.RemoveTrayIcon();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !iconEmbeddedInTray(icon->winId()); }, 5000));
}

} // namespace
