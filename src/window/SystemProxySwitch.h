#pragma once

#include <string>

namespace veltrane::window {

// The system proxy setting as the window switches it (modProxy on Linux, WinINet on Windows).
class SystemProxySwitch
{
public:
    virtual ~SystemProxySwitch() = default;

    // The "address:port" proxy with the bypass list "local"; false when a store refused (all or
    // nothing).
    virtual bool SetConnectionOptions(const std::string& proxyText) = 0;
    virtual bool DisableConnectionProxy() = 0;
    // False when only the program's own browser follows the switch.
    virtual bool HasDesktopStore() const = 0;
};

} // namespace veltrane::window
