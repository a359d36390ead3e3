#pragma once

#include <QtGlobal>

#include <functional>

// What a tray icon's balloon timer runs on: a steady clock in milliseconds and one wake-up, which a
// later request replaces. The program's own is QtBalloonClock; tests pass one they move by hand.
class BalloonClock
{
public:
    using Wake = std::function<void()>;

    virtual ~BalloonClock() = default;

    virtual void setWake(Wake wake) = 0;
    virtual qint64 now() const = 0;
    // Calls the wake-up once, `milliseconds` from now.
    virtual void wakeAfter(int milliseconds) = 0;
    // Drops a pending wake-up.
    virtual void cancel() = 0;
};
