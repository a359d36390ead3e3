#pragma once

#include "window/Listeners.h"

#include <string>

namespace veltrane::window {

// The system proxy as this program last set it. The process has one system proxy however many main
// windows are open, so they share this and each shows it after any window's command.
class ProxyStatus final
{
public:
    bool inUse() const { return m_inUse; }
    // The "address:port" in use; empty while off.
    const std::string& proxyText() const { return m_proxyText; }

    // A command set the proxy or turned it off: every window shows it again, also when it was so.
    void setInUse(const std::string& proxyText);
    void setOff();
    // Start-up or shutdown turned the proxy off: windows hear of it only when it was in use.
    void noteOff();

    Listeners<> changed;

private:
    bool m_inUse = false;
    std::string m_proxyText;
};

} // namespace veltrane::window
