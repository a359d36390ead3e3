#pragma once

#include <functional>

namespace veltrane::window {

// What the switching commands ask of the health features (picks among working entries, rotation,
// failover).
class WindowHealth
{
public:
    virtual ~WindowHealth() = default;

    // The user chose a proxy: rotation goes on.
    virtual void UserPicked() = 0;
    // A random pick among working entries, when the option is on and results exist; false when the
    // plain random pick applies instead.
    virtual bool PickRandomWorking() = 0;
    virtual void RotationTick() = 0;
    virtual bool rotationPaused() const = 0;
    // A navigation error while a proxy is in use: moves to another working entry and calls reload;
    // false when the plain error reaction must run instead. `fallback` runs when none answers.
    virtual bool Failover(const std::function<void()>& reload, const std::function<void()>& fallback) = 0;
    virtual void PageLoaded() = 0;
    // The window is closing: nothing may switch the proxy after this.
    virtual void Shutdown() = 0;
};

} // namespace veltrane::window
