// The balloon timer, driven by a fake clock.
#include "desktop/BalloonTimer.h"

#include <gtest/gtest.h>

namespace {

using veltrane::BalloonTimer;
using Event = BalloonTimer::Event;

// Feeds BalloonTimer millisecond times as plain numbers, so no test has to wait. Tray events start
// or stop the countdown, and Expire reports the end of a balloon's time once, after which the
// timer is idle until the next show.
TEST(BalloonTimer, TakesTheBalloonDownOnceItsTimeIsUp)
{
    BalloonTimer timer;
    timer.Notify(Event::Shown, 1000);
    ASSERT_TRUE(timer.running());
    EXPECT_EQ(timer.remaining(1000), 3000);
    EXPECT_FALSE(timer.Expire(3999));
    EXPECT_TRUE(timer.running());
    EXPECT_TRUE(timer.Expire(4000));
    EXPECT_FALSE(timer.running());
    EXPECT_FALSE(timer.Expire(9000)) << "a balloon is taken down once";
    EXPECT_EQ(timer.remaining(9000), -1);
}

TEST(BalloonTimer, ASecondShowWhileRunningDoesNotRestartIt)
{
    BalloonTimer timer;
    timer.Notify(Event::Shown, 0);
    timer.Notify(Event::Shown, 2500);
    EXPECT_EQ(timer.dueAt(), 3000);
    EXPECT_TRUE(timer.Expire(3000)) << "due 3000 ms after the first show, not the second";
}

TEST(BalloonTimer, TheTrayHidingTimingOutOrAClickStopsIt)
{
    // Each event gets a fresh timer and arrives at 1000, before the due time of 3000, so the false
    // Expire at 5000 comes from the stop and not from an earlier expiry.
    for (const Event event : {Event::Hidden, Event::TimedOut, Event::Clicked}) {
        SCOPED_TRACE(static_cast<int>(event));
        BalloonTimer timer;
        timer.Notify(Event::Shown, 0);
        timer.Notify(event, 1000);
        EXPECT_FALSE(timer.running());
        EXPECT_FALSE(timer.Expire(5000)) << "the balloon is left to the tray; the tooltip stays";

        // A later balloon gets its full time again.
        timer.Notify(Event::Shown, 6000);
        EXPECT_FALSE(timer.Expire(8999));
        EXPECT_TRUE(timer.Expire(9000));
    }
}

TEST(BalloonTimer, ZeroTimeDoesNotStartIt)
{
    BalloonTimer timer;
    timer.Start(0, 0);
    EXPECT_FALSE(timer.running());
    EXPECT_FALSE(timer.Expire(0));
}

TEST(BalloonTimer, RemainingIsNeverNegativeWhenOverdue)
{
    BalloonTimer timer;
    timer.Start(100, 3000);
    // Due at 3100, so 1900 ms overdue here: the result is held at 0, since -1 is what an idle
    // timer reports.
    EXPECT_EQ(timer.remaining(5000), 0);
}

} // namespace
