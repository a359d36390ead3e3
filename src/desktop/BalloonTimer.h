#pragma once

#include <cstdint>

namespace veltrane {

// When a tray balloon is taken down. The balloon stays a fixed time after the tray reports it shown;
// a second report while the time runs does not extend it; the tray hiding it, its own time-out or a
// click on it stop the time, and the balloon is then left to the tray. Times are milliseconds of any
// steady clock, so tests can drive it with a fake one.
class BalloonTimer final
{
public:
    enum class Event { Shown, Hidden, TimedOut, Clicked };

    static constexpr int DisplayMilliseconds = 3000;

    // Starts the time for a balloon reported shown at `now`; nothing when it already runs or the
    // time is 0.
    void Start(std::int64_t now, int milliseconds);
    void Stop() { m_running = false; }
    // What the tray reports about its balloon.
    void Notify(Event event, std::int64_t now);

    bool running() const { return m_running; }
    // When the balloon is due to be taken down; meaningful while running.
    std::int64_t dueAt() const { return m_dueAt; }
    // Milliseconds from `now` until the balloon is due (0 when overdue); -1 when not running.
    std::int64_t remaining(std::int64_t now) const;

    // True exactly once, when the time has run out at `now`: the caller takes the balloon down and
    // puts the resting tooltip back. The timer is stopped by then.
    bool Expire(std::int64_t now);

private:
    bool m_running = false;
    std::int64_t m_dueAt = 0;
};

} // namespace veltrane
