// The tray icon of one window over a stand-in notification area that records what it is told and
// answers like the desktop's: it takes the icon or refuses it, and reports a balloon shown. The
// balloon timer runs on a clock the test moves.
#include "desktop/modSystray.h"

#include "desktop/BalloonClock.h"
#include "desktop/ProgramResources.h"
#include "desktop/TrayIconHost.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TrayRecord
{
    bool accept = true;
    bool shown = false;
    QString tip;
    QString balloonTitle;
    QString balloonText;
    int balloonIcon = -1;
    int hides = 0;
    int removes = 0;
    TrayIconHost::Notify notify;
};

class RecordingTrayHost final : public TrayIconHost
{
public:
    explicit RecordingTrayHost(std::shared_ptr<TrayRecord> record) : m_record(std::move(record)) {}

    void setNotify(Notify notify) override { m_record->notify = std::move(notify); }
    bool add(const QIcon&, const QString& tip) override
    {
        m_record->tip = tip;
        m_record->shown = m_record->accept;
        return m_record->accept;
    }
    void modify(const QIcon&, const QString& tip) override { m_record->tip = tip; }
    void showMessage(const QString& title, const QString& text, int iconFlags, int) override
    {
        m_record->balloonTitle = title;
        m_record->balloonText = text;
        m_record->balloonIcon = iconFlags;
        // Like the desktop: a shown icon reports its balloon shown.
        if (m_record->shown)
            m_record->notify(modSystray::NIN_BALLOONSHOW);
    }
    void hideMessage(const QString& tip) override
    {
        m_record->tip = tip;
        ++m_record->hides;
    }
    void remove() override
    {
        m_record->shown = false;
        ++m_record->removes;
    }

private:
    std::shared_ptr<TrayRecord> m_record;
};

struct ClockRecord
{
    qint64 now = 0;
    qint64 wakeAt = -1; // -1: no wake-up pending
    BalloonClock::Wake wake;

    // Moves the time on, waking the tray when its wake-up falls due.
    void advance(qint64 milliseconds)
    {
        now += milliseconds;
        if (wakeAt >= 0 && now >= wakeAt)
            wakeEarly();
    }

    // The wake-up arrives now, whatever time it asked for.
    void wakeEarly()
    {
        wakeAt = -1;
        wake();
    }
};

class FakeBalloonClock final : public BalloonClock
{
public:
    explicit FakeBalloonClock(std::shared_ptr<ClockRecord> record) : m_record(std::move(record)) {}

    void setWake(Wake wake) override { m_record->wake = std::move(wake); }
    qint64 now() const override { return m_record->now; }
    void wakeAfter(int milliseconds) override { m_record->wakeAt = m_record->now + milliseconds; }
    void cancel() override { m_record->wakeAt = -1; }

private:
    std::shared_ptr<ClockRecord> m_record;
};

class TrayIcon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        window->resize(300, 200);
        menu = new QMenu(window.get());
        setProxy = menu->addAction(QStringLiteral("Set Proxy"));
        setProxy->setCheckable(true);
        record = std::make_shared<TrayRecord>();
        clock = std::make_shared<ClockRecord>();
        clock->now = 1000000; // any start: the tray counts from its clock's reading
    }

    void TearDown() override
    {
        if (menu)
            menu->hide();
    }

    modSystray* makeTray(bool accept)
    {
        record->accept = accept;
        auto* made = new modSystray(window.get(), menu, setProxy, std::make_unique<RecordingTrayHost>(record),
                                    std::make_unique<FakeBalloonClock>(clock));
        tray = made;
        return made;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> window;
    QPointer<QMenu> menu;
    QAction* setProxy = nullptr;
    std::shared_ptr<TrayRecord> record;
    std::shared_ptr<ClockRecord> clock;
    modSystray* tray = nullptr;
};

TEST_F(TrayIcon, CutsTooltipTitleAndTextToTheirFields)
{
    makeTray(true);
    const QString longText(300, QLatin1Char('x'));
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), longText));
    EXPECT_EQ(tray->toolTip().size(), 127);
    EXPECT_EQ(record->tip.size(), 127) << "the notification area gets the cut text";

    tray->ModifyTrayIcon(QIcon(), QStringLiteral("Proxy - 10.1.2.3:80"));
    EXPECT_EQ(record->tip, QStringLiteral("Proxy - 10.1.2.3:80")) << "short texts pass whole";

    tray->ShowBalloon(modSystray::NIIF_ERROR, longText, longText);
    EXPECT_EQ(tray->balloon().title.size(), 63);
    EXPECT_EQ(tray->balloon().text.size(), 255);
    EXPECT_EQ(record->balloonTitle.size(), 63);
    EXPECT_EQ(record->balloonText.size(), 255);
    EXPECT_EQ(record->balloonIcon, modSystray::NIIF_ERROR);

    // A character outside the basic plane is not split at the cut.
    const QString wide =
        QString(126, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F310") + QStringLiteral("tail");
    tray->ModifyTrayIcon(QIcon(), wide);
    EXPECT_EQ(tray->toolTip(), QString(126, QLatin1Char('a')));
}

TEST_F(TrayIcon, BalloonTimerTakesTheBalloonDownAfterItsTimeAndPutsTrayTipTextBack)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("Veltrane - Disabled")));
    tray->ModifyTrayIcon(QIcon(), QStringLiteral("Proxy - 10.1.2.3:80"));
    tray->setTrayTipText(QStringLiteral("Proxy - 10.1.2.3:80 (resting)"));

    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"),
                      QStringLiteral("Proxy - 10.1.2.3:80"));
    ASSERT_TRUE(tray->balloonTimerRunning());
    const qint64 due = clock->now + 3000;
    EXPECT_EQ(clock->wakeAt, due);

    // A second balloon while the first one's time runs does not extend it.
    clock->advance(1500);
    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Second"), QStringLiteral("Second"));
    EXPECT_EQ(clock->wakeAt, due);

    // Woken early, the timer waits out the rest of the time.
    clock->advance(1000);
    clock->wakeEarly();
    EXPECT_EQ(clock->wakeAt, due);
    clock->advance(499);
    EXPECT_TRUE(tray->balloonTimerRunning());
    EXPECT_EQ(record->hides, 0);
    EXPECT_EQ(record->tip, QStringLiteral("Proxy - 10.1.2.3:80"));
    EXPECT_EQ(tray->balloon().title, QStringLiteral("Second"));

    clock->advance(1);
    EXPECT_FALSE(tray->balloonTimerRunning());
    EXPECT_EQ(record->hides, 1) << "taken down 3000 ms after the first balloon, not the second";
    EXPECT_EQ(record->tip, QStringLiteral("Proxy - 10.1.2.3:80 (resting)"));
    EXPECT_EQ(tray->toolTip(), tray->TrayTipText());
    EXPECT_TRUE(tray->balloon().text.isEmpty());
    EXPECT_EQ(clock->wakeAt, -1);

    // The next balloon gets its full time.
    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Third"), QStringLiteral("Third"));
    EXPECT_EQ(clock->wakeAt, clock->now + 3000);
}

TEST_F(TrayIcon, ClickOnTheBalloonOrTheTrayHidingItStopsTheTimer)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    tray->setTrayTipText(QStringLiteral("resting"));
    for (const int message :
         {modSystray::NIN_BALLOONUSERCLICK, modSystray::NIN_BALLOONHIDE, modSystray::NIN_BALLOONTIMEOUT}) {
        SCOPED_TRACE(message);
        tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("t"), QStringLiteral("x"));
        ASSERT_TRUE(tray->balloonTimerRunning());
        clock->advance(1000);
        tray->TrayWindowProc(message);
        EXPECT_FALSE(tray->balloonTimerRunning());
        EXPECT_EQ(clock->wakeAt, -1);
        clock->advance(5000);
        EXPECT_EQ(record->hides, 0) << "the balloon is the tray's then; the tooltip is not reset";
        EXPECT_EQ(record->tip, QStringLiteral("tip"));
    }
}

TEST_F(TrayIcon, RemovingTheIconStopsItsBalloonTimer)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("t"), QStringLiteral("x"));
    tray->RemoveTrayIcon();
    EXPECT_FALSE(tray->balloonTimerRunning());
    EXPECT_FALSE(tray->isAdded());
    EXPECT_EQ(record->removes, 1);
    EXPECT_EQ(clock->wakeAt, -1);
    clock->advance(5000);
    EXPECT_EQ(record->hides, 0);
}

TEST_F(TrayIcon, MinimisingHidesTheWindowAndALeftClickBringsItBackNormal)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    window->show();
    window->showMinimized();
    settle();
    EXPECT_FALSE(window->isVisible()) << "a minimised window is hidden while the icon is there";

    tray->TrayWindowProc(modSystray::WM_LBUTTONDOWN);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
    settle();
    EXPECT_TRUE(window->isVisible());

    window->showMaximized();
    tray->TrayWindowProc(modSystray::WM_LBUTTONDOWN);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMaximized()) << "a maximised window becomes normal";

    tray->TrayWindowProc(modSystray::WM_LBUTTONDOWN);
    EXPECT_TRUE(window->isVisible()) << "a normal window stays as it is";
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(TrayIcon, RightClickChecksSetProxyExactlyWhenTheWindowIsNormalAndOpensTheMenu)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    const struct
    {
        const char* name;
        Qt::WindowState state;
        bool checked;
    } cases[] = {
        {"normal", Qt::WindowNoState, true},
        {"maximised", Qt::WindowMaximized, false},
        {"minimised (and hidden)", Qt::WindowMinimized, false},
        {"normal again", Qt::WindowNoState, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setWindowState(c.state);
        window->show();
        settle();
        setProxy->setChecked(!c.checked);
        tray->TrayWindowProc(modSystray::WM_RBUTTONUP);
        EXPECT_EQ(setProxy->isChecked(), c.checked);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    }
}

// Qt ends the program when its last shown window closes, but does not count a hidden one.
TEST_F(TrayIcon, ClosingTheLastWindowWhileItIsInTheTrayEndsTheProgram)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    window->show();
    window->showMinimized();
    settle();
    ASSERT_FALSE(window->isVisible());

    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program ended by itself";
}

TEST_F(TrayIcon, OtherNotificationsDoNothing)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    window->hide();
    for (const int message : {0x200, 0x202, 0x203, 0x204, 0x206, 0x401})
        tray->TrayWindowProc(message);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(tray->balloonTimerRunning());
}

TEST_F(TrayIcon, WithoutANotificationAreaNothingDependsOnTheIcon)
{
    makeTray(false);
    EXPECT_FALSE(tray->AddTrayIcon(QIcon(), QStringLiteral("Veltrane - Disabled")));
    EXPECT_FALSE(tray->isAdded());

    window->show();
    window->showMinimized();
    settle();
    EXPECT_TRUE(window->isVisible()) << "with no icon to bring it back, a minimised window stays reachable";
    EXPECT_TRUE(window->isMinimized());

    // Nothing reaches the window from an icon that is not there.
    tray->TrayWindowProc(modSystray::WM_LBUTTONDOWN);
    EXPECT_TRUE(window->isMinimized());
    tray->TrayWindowProc(modSystray::WM_RBUTTONUP);
    EXPECT_FALSE(menu->isVisible());

    tray->ShowBalloon(modSystray::NIIF_ERROR, QStringLiteral("Error"),
                      QStringLiteral("Proxy could not be set!"));
    EXPECT_FALSE(tray->balloonTimerRunning());
    tray->RemoveTrayIcon();
    EXPECT_EQ(record->removes, 0) << "an icon never added is not deleted";
}

TEST_F(TrayIcon, ModifyingTheIconTakesDownTheBalloon)
{
    makeTray(true);
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("t"), QStringLiteral("x"));
    ASSERT_FALSE(tray->balloon().text.isEmpty());
    tray->ModifyTrayIcon(ProgramResources::Picture(QStringLiteral("imgEnabled")),
                         QStringLiteral("Proxy - 1.2.3.4:8"));
    EXPECT_TRUE(tray->balloon().text.isEmpty());
    EXPECT_EQ(record->tip, QStringLiteral("Proxy - 1.2.3.4:8"));
    EXPECT_FALSE(tray->icon().isNull());
}

// "Proxy Disabled" shown 2.5 s after "Proxy has been set": the change of icon between them takes the
// first balloon down, and with it its time, so the second one stays its own 3 s.
TEST_F(TrayIcon, ChangingTheIconStopsTheBalloonTimerSoTheNextBalloonGetsItsFullTime)
{
    const struct
    {
        const char* name;
        void (*change)(modSystray&);
    } changes[] = {
        {"ModifyTrayIcon",
         [](modSystray& t) {
             t.ModifyTrayIcon(QIcon(), QStringLiteral("Veltrane - Disabled"));
         }},
        {"AddTrayIcon",
         [](modSystray& t) {
             t.AddTrayIcon(QIcon(), QStringLiteral("Veltrane - Disabled"));
         }},
    };
    makeTray(true);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("tip")));
        record->hides = 0;
        tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"), QStringLiteral("x"));
        clock->advance(2500);
        c.change(*tray);
        EXPECT_FALSE(tray->balloonTimerRunning());
        EXPECT_EQ(clock->wakeAt, -1);

        tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy Disabled"), QStringLiteral("y"));
        EXPECT_EQ(clock->wakeAt, clock->now + 3000);
        clock->advance(2999);
        EXPECT_EQ(record->hides, 0) << "not taken down at the first balloon's deadline";
        EXPECT_EQ(tray->balloon().title, QStringLiteral("Proxy Disabled"));
        clock->advance(1);
        EXPECT_EQ(record->hides, 1);
    }
}

TEST_F(TrayIcon, EachWindowHasItsOwnIconAndState)
{
    auto record2 = std::make_shared<TrayRecord>();
    QMainWindow second;
    QMenu secondMenu;
    QAction* secondItem = secondMenu.addAction(QStringLiteral("Set Proxy"));
    secondItem->setCheckable(true);
    makeTray(true);
    modSystray other(&second, &secondMenu, secondItem, std::make_unique<RecordingTrayHost>(record2));
    ASSERT_TRUE(tray->AddTrayIcon(QIcon(), QStringLiteral("first")));
    ASSERT_TRUE(other.AddTrayIcon(QIcon(), QStringLiteral("second")));

    tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_TRUE(tray->balloonTimerRunning());
    EXPECT_FALSE(other.balloonTimerRunning());

    other.RemoveTrayIcon();
    EXPECT_TRUE(tray->isAdded()) << "closing one window leaves the other's icon";
    EXPECT_TRUE(tray->balloonTimerRunning());
    EXPECT_EQ(record->removes, 0);
    EXPECT_EQ(record2->removes, 1);
}

} // namespace
