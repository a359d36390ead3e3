// The fixed facts of the main window and the Add dialog: places and sizes in twips, centring on the
// screen, the status bar's panels, the four menus and the dialog's kind of window.
#include "MainWindowFixture.h"

#include "app/frmAddProxy.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// A place in twips, as pixels at the widget's logical resolution.
QRect twipsRect(const QWidget* widget, int left, int top, int width, int height)
{
    // A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel: a width of 3975 becomes 265. Left
    // and width use the horizontal resolution, top and height the vertical one. Each number is
    // converted by itself, so the right edge is the sum of two converted values.
    const double dpiX = widget->logicalDpiX(), dpiY = widget->logicalDpiY();
    return {TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
            TwipsToPixels(height, dpiY)};
}

// The frame's margins to the primary screen's edges differ by at most the odd pixel.
void expectCentredOnTheScreen(const QRect& frame)
{
    // QRect's right() and bottom() name the last pixel inside, so both margins count the same way.
    // On a screen 1920 wide, a frame 1015 wide at x 452 ends at 1466 and leaves 452 and 453, a
    // difference of 1 that passes.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
        << screen.width();
    EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1)
        << frame.y() << " in " << screen.height();
}

using WindowFacts = MainWindowFixture;

// The normal size: 15240 x 10290 twips, taller only by what Qt's status bar needs beyond 255 twips
// to stay clear of the lowest controls ("Remove", "Remove All" and the progress bar end at 10215).
QSize normalSize(const frmMain* window)
{
    // bottom() is the last row inside, hence the + 1 for the first free row. At 96 dpi the
    // controls end at 656 + 25 = 681 and the form is 686 high, so a bar that asks for 22 pixels
    // makes the window 703 high.
    const int controlsBottom = twipsRect(window, 0, 9840, 0, 375).bottom() + 1;
    const QSize part = twipsRect(window, 0, 0, 15240, 10290).size();
    return {part.width(), std::max(part.height(), controlsBottom + window->statusBar()->sizeHint().height())};
}

// The window is measured three times: before Form_Load, maximised through its normalGeometry(),
// and after a return to the normal state, where the place of the status bar is checked too.
TEST_F(WindowFacts, TheMainWindowIs15240By10290TwipsCentredOnTheScreenInItsNormalState)
{
    frmMain* window = openWindow(false);
    EXPECT_EQ(window->size(), normalSize(window));
    expectCentredOnTheScreen(window->frameGeometry());

    // Called here by the test itself, so that the size and place above are those the window has
    // before loading maximises it.
    window->Form_Load();
    ASSERT_TRUE(window->isMaximized()) << "shown maximised";
    // The place a window system restores it to (the offscreen platform does not restore it itself
    // once the window has been on screen maximised).
    EXPECT_EQ(window->normalGeometry().size(), normalSize(window))
        << "the controls need no more room than that";
    expectCentredOnTheScreen(window->normalGeometry());
    window->showNormal();
    // A window system may change the state some time after showNormal(). The wait runs the event
    // loop until it has, since the checks of the bar need the normal size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMaximized(); }, 5000));

    // The status bar lies across the bottom, below every control, and leaves no gap under it.
    const QWidget* bar = child<QWidget>(window, "StatusBar");
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_EQ(bar->width(), window->width());
    // The bar's last row is the window's last row, height() - 1, because bottom() is inclusive.
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
    EXPECT_GE(bar->y(), twipsRect(window, 0, 10035, 0, 0).y());
    // These three reach lowest, all to 10215 twips: 9840 + 375 for the buttons and 9960 + 255 for
    // the progress bar. The mapped point is the row just under the control, so touching the bar
    // passes and overlapping it by one row fails.
    for (const char* lowest : {"Command2", "Command3", "ProgressBar1"}) {
        const QWidget* control = child<QWidget>(window, lowest);
        EXPECT_LE(control->mapTo(window, QPoint(0, control->height())).y(), bar->y()) << lowest;
    }
}

TEST_F(WindowFacts, EveryControlOfTheMainWindowKeepsItsPlaceInTwips)
{
    frmMain* window = openWindow(false);
    window->showNormal();
    // Twips, counted from the window's corner for the first group and from the frame's corner for
    // the second. A control moved into or out of a frame needs its numbers counted anew.
    const struct
    {
        const char* name;
        int left, top, width, height;
    } places[] = {
        // Within the window.
        {"JCToolbar1", 0, 0, 15255, 435},
        {"Frame1", 120, 480, 11535, 550},
        {"WebBrowser1", 120, 1080, 11535, 8775},
        {"ProgressBar1", 120, 9960, 11535, 255},
        {"Frame2", 11760, 480, 3375, 735},
        {"Command5", 11760, 1320, 3375, 375},
        {"lstView", 11760, 1800, 3375, 7455},
        {"vbButton1", 11760, 9360, 3375, 375},
        {"Command2", 11760, 9840, 1575, 375},
        {"Command3", 13560, 9840, 1575, 375},
        // Within their frames.
        {"Label1", 120, 210, 1215, 255},
        {"Text1", 1320, 180, 8535, 285},
        {"cmdGo", 9960, 120, 1455, 375},
        {"Command1", 120, 240, 1455, 375},
        {"Command4", 1800, 240, 1455, 375},
    };
    for (const auto& place : places) {
        const QWidget* control = child<QWidget>(window, place.name);
        ASSERT_NE(control, nullptr);
        // The parent's name picks the origin. Label1 at 120, 210 is compared as it stands in its
        // frame, though in the window it lies at 240, 690. For the others mapTo() adds up the
        // offsets of whatever widgets lie between them and the window.
        const bool inFrame = control->parentWidget()->objectName().startsWith(QLatin1String("Frame"));
        const QPoint at = inFrame ? control->pos() : control->mapTo(window, QPoint(0, 0));
        EXPECT_EQ(QRect(at, control->size()),
                  twipsRect(window, place.left, place.top, place.width, place.height))
            << place.name;
    }
    // The loop accepts a parent whose name starts with "Frame", whichever it is. These two lines
    // pin one control to each of the two frames.
    EXPECT_EQ(child<QWidget>(window, "Label1")->parentWidget()->objectName(), QStringLiteral("Frame1"));
    EXPECT_EQ(child<QWidget>(window, "Command1")->parentWidget()->objectName(), QStringLiteral("Frame2"));
}

TEST_F(WindowFacts, TheStatusBarPanelsKeepTheirWidthsLeftToRightAndShowTheirWholeText)
{
    frmMain* window = openWindow(false);
    window->showNormal();
    // In twips, for panels 1 to 4: at 96 dpi 200, 80, 96 and 96 pixels. Panel numbers start at 1,
    // hence the n - 1 below.
    const int widths[] = {3000, 1200, 1440, 1440};
    const auto panel = [&](int n) {
        return child<QLabel>(window, ("Panel" + std::to_string(n)).c_str());
    };
    const auto expectPanels = [&](bool longTexts) {
        // Holds the last pixel column of the panel before. Starting at -1 lets the first panel
        // stand at x 0, and a later panel that overlaps its neighbour by one column fails.
        int left = -1;
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            const QLabel* label = panel(n);
            const int width = twipsRect(window, 0, 0, widths[n - 1], 0).width();
            // The proxy and the count may widen their panels; the name and the time never do.
            if (longTexts && n <= 2)
                EXPECT_GE(label->width(), width);
            else
                EXPECT_EQ(label->width(), width);
            EXPECT_GT(label->x(), left) << "left to right";
            left = label->x() + label->width() - 1;
            // contentsRect() leaves out the label's frame and margins, so the text is held against
            // the room it can really be drawn in.
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
    };
    expectPanels(false);
    // The longest texts the program writes.
    window->statusBar()->setPanelText(1, QStringLiteral("Current Proxy: 255.255.255.255:65535"));
    window->statusBar()->setPanelText(2, QStringLiteral("Proxies: 2147483647"));
    // The new texts reach the panels' widths through the layout, which does its work on posted
    // events. Measuring before they are handled could still see the old widths.
    QApplication::processEvents();
    expectPanels(true);
}

TEST_F(WindowFacts, TheTimePanelFollowsTheClockByItself)
{
    // The bar's clock captures this variable by reference, so assigning to it moves the bar's
    // time. It is declared before the bar and so outlives it.
    QTime now(9, 41);
    StatusBar bar(nullptr, [&] { return now; });
    // The panel must hold the time as soon as the bar is built, before the event loop has run.
    EXPECT_EQ(bar.panelText(4), QLocale().toString(QTime(9, 41), QLocale::ShortFormat));
    now = QTime(9, 42);
    // qWaitFor() keeps the event loop running, which lets the bar refresh itself. Its refresh has
    // to come within the five seconds allowed here.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar.panelText(4) == QLocale().toString(QTime(9, 42), QLocale::ShortFormat); }, 5000))
        << "the panel moves with no call from outside";
    // A jump of many hours, so that a bar that merely adds a minute to its last time would fail.
    now = QTime(23, 59);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar.panelText(4) == QLocale().toString(QTime(23, 59), QLocale::ShortFormat); }, 5000));

    // The window's own panel shows the time of day.
    frmMain* window = openWindow(false);
    const QString shown = window->statusBar()->panelText(4);
    const QTime before = QTime::currentTime().addSecs(-60), after = QTime::currentTime().addSecs(60);
    bool matches = false;
    for (QTime t = before; !matches && t <= after; t = t.addSecs(60))
        matches = shown == QLocale().toString(t, QLocale::ShortFormat);
    EXPECT_TRUE(matches) << shown.toStdString();
}

TEST_F(WindowFacts, TheFourMenusHoldTheirItemsInOrderWithTheirSeparatorsAndNoMenuBar)
{
    frmMain* window = openWindow();
    // "-" is a separator; a checkable item is marked with a "[x]" before its caption.
    const auto items = [](const QMenu* menu) {
        // Gives one string per action, in menu order. The "[x]" tells that an item can be checked,
        // not that it is checked.
        QStringList shown;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                shown << QStringLiteral("-");
            else
                shown << action->objectName() + QLatin1Char(' ') +
                             (action->isCheckable() ? QStringLiteral("[x]") : QString()) + action->text();
        }
        return shown;
    };
    // The lists are compared whole, so an added, missing or moved item fails. Object names are
    // part of each string because captions repeat across menus: "Exit" is mnuExit here and
    // mnuExit1 in the tray menu.
    EXPECT_EQ(items(window->mnuFile()),
              (QStringList{"mnuAddProxy Add Proxy", "-", "mnuLoadProxy Load Proxy List",
                           "mnuImport Import Proxies…", "-", "mnuDisableProxy1 Turn Proxy Off", "-",
                           "mnuExit Exit"}));
    EXPECT_EQ(
        items(window->mnuOptions()),
        (QStringList{"mnuMinimized [x]Start Veltrane Minimized", "mnuStartAtLogin [x]Start Veltrane at Login",
                     "mnuRepairAtLogin [x]Repair Proxy at Login", "chk Check latest version", "-",
                     "mnuWorkingOnly [x]Random Picks Working Proxies Only", "mnuRotate Rotate Proxy Every…",
                     "mnuFailover [x]On a Proxy Error, Switch to Another Working Proxy"}));
    EXPECT_EQ(items(window->mnuListview()),
              (QStringList{"mnuUseProxy Use Selected Proxy", "-", "mnuRemoveProxy Remove Selected Proxies",
                           "mnuRemoveAll Remove All Proxies", "-", "mnuListImport Import Proxies…", "-",
                           "mnuUseFastest Use Fastest Proxy", "-", "mnuCheckAll Check All Proxies",
                           "mnuCheckSelected Check Selected Proxies", "mnuCheckFailed Check Failed Again",
                           "mnuStopCheck Stop Checking"}));
    EXPECT_EQ(items(window->mnuSystray()),
              (QStringList{"mnuSetProxy [x]Set Proxy", "mnuSetRandom Set Random Proxy", "-",
                           "mnuDisableProxy2 Turn Proxy Off", "-", "mnuExit1 Exit"}));

    // menuWidget() only reports what is there. QMainWindow::menuBar() would create an empty bar
    // when there is none, and so change the very thing being checked.
    const QWidget* bar = window->menuWidget();
    EXPECT_TRUE(bar == nullptr || !bar->isVisible()) << "no menu bar";
    for (const QMenu* menu :
         {window->mnuFile(), window->mnuOptions(), window->mnuListview(), window->mnuSystray()})
        EXPECT_FALSE(menu->isVisible()) << menu->objectName().toStdString();
}

TEST_F(WindowFacts, TheAddDialogIsAFixedToolWindowOf3975By1815TwipsCentredOnTheScreen)
{
    frmMain* window = openWindow();
    bool seen = false;
    // Queued before the click at the end, because the click does not return while the modal dialog
    // is open. The checks run from inside the dialog's own event loop, and the captured locals
    // stay alive meanwhile.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmAddProxy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // An ASSERT in a lambda leaves only the lambda. The flag lets the test body know that the
        // dialog was really found.
        seen = true;
        const Qt::WindowFlags flags = dialog->windowFlags();
        // Qt::Tool shares its bits with Qt::Dialog and Qt::Popup, so the type is masked out and
        // compared whole. Testing for single bits could not tell these kinds apart.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "a tool window, which stays off the taskbar";
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

        const QSize size = twipsRect(dialog, 0, 0, 3975, 1815).size();
        EXPECT_EQ(dialog->size(), size);
        // Equal minimum and maximum sizes keep the user from resizing the dialog. At 96 dpi both
        // are 265 x 121 pixels.
        EXPECT_EQ(dialog->minimumSize(), size) << "a fixed border";
        EXPECT_EQ(dialog->maximumSize(), size);
        expectCentredOnTheScreen(dialog->frameGeometry());

        const struct
        {
            const char* name;
            int left, top, width, height;
        } places[] = {
            {"Label1", 480, 400, 975, 255},         {"txtIP", 1440, 360, 1935, 285},
            {"Label2", 960, 780, 495, 255},         {"txtPort", 1440, 720, 1095, 285},
            {"cmdAddProxy", 1440, 1260, 1095, 325},
        };
        for (const auto& place : places)
            EXPECT_EQ(child<QWidget>(dialog, place.name)->geometry(),
                      twipsRect(dialog, place.left, place.top, place.width, place.height))
                << place.name;
        // Ends the dialog's loop without adding a proxy, which lets the click below return.
        dialog->reject();
    });
    QTest::mouseClick(child<vbButton>(window, "vbButton1"), Qt::LeftButton);
    EXPECT_TRUE(seen);
}

} // namespace
