#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace veltrane::window {

// A timer of the window's thread. Destroying it stops it.
class WindowTimer
{
public:
    virtual ~WindowTimer() = default;
    // (Re)starts it: the callback given at its making runs every `milliseconds` on the window's thread.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
};

// The window's thread as the logic needs it: work posted from other threads, timers and the clock.
class WindowLoop
{
public:
    virtual ~WindowLoop() = default;

    // Runs `work` on the window's thread soon; callable from any thread. Work posted for an object
    // must not outlive it: guard it with a Lifetime (below).
    virtual void post(std::function<void()> work) = 0;
    virtual std::unique_ptr<WindowTimer> makeTimer(std::function<void()> onTimeout) = 0;
    // Seconds since 1970 (UTC).
    virtual std::int64_t now() const = 0;
};

// A token that work posted for an object checks before it runs: once the object is gone, the work
// does nothing.
using Lifetime = std::shared_ptr<bool>;

} // namespace veltrane::window
