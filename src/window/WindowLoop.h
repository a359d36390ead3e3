#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace veltrane::window {

// A timer of the window's thread. Destroying it stops it.
class WindowTimer
{
public:
    virtual ~WindowTimer() = default;
    // (Re)starts it: the callback given at its making runs every `milliseconds` on the window's thread.
    virtual void start(int milliseconds) = 0;
    // The interval without starting it.
    virtual void setInterval(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
};

// The window's thread as the logic needs it: work posted from other threads, timers and the clock.
class WindowLoop
{
public:
    virtual ~WindowLoop() = default;

    // Runs `work` on the window's thread soon, after the events already pending; callable from any
    // thread. Work posted once the window is gone does not run.
    virtual void post(std::function<void()> work) = 0;
    // A stopped timer; `name` is the control's name (Timer1), for whoever inspects the window.
    virtual std::unique_ptr<WindowTimer> makeTimer(const std::string& name,
                                                   std::function<void()> onTimeout) = 0;
    // Seconds since 1970 (UTC).
    virtual std::int64_t now() const = 0;
};

} // namespace veltrane::window
