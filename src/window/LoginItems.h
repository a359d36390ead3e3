#pragma once

#include <string>

namespace veltrane::window {

// The platform's login entries: the program's own start at login, and the switch that keeps the
// system-wide repair entry from running for this user (XDG autostart on Linux, the Run key on
// Windows). The "Repair Proxy at Login" option itself is kept in the settings file (WindowOptions).
class LoginItems
{
public:
    virtual ~LoginItems() = default;

    virtual bool startAtLogin() const = 0;
    // Empty on success, otherwise what went wrong in words.
    virtual std::string setStartAtLogin(bool on) = 0;
    virtual std::string setRepairAtLogin(bool on) = 0;
};

} // namespace veltrane::window
