#pragma once

#include "proxy/system/ProxyStoreSet.h"
#include "window/SystemProxySwitch.h"

#include <memory>

namespace win32 {

// The system proxy as the Windows window switches it: the WinINet settings of the LAN connection
// (or the store VELTRANE_PROXY_STORE names). The proxy reaches WinINet in plain decimal form
// ("010.001.002.003:00080" becomes "10.1.2.3:80", which WinINet's clients would otherwise read as
// octal), and "local" is added to the user's own bypass list, never in place of it.
class WinInetSwitch final : public veltrane::window::SystemProxySwitch
{
public:
    WinInetSwitch();
    explicit WinInetSwitch(std::unique_ptr<veltrane::ProxyStoreSet> stores) : m_stores(std::move(stores)) {}

    bool SetConnectionOptions(const std::string& proxyText) override;
    bool DisableConnectionProxy() override;
    bool HasDesktopStore() const override { return m_stores->isDesktopStore(); }

private:
    bool Switch(const veltrane::ProxyOptionList& list);

    std::unique_ptr<veltrane::ProxyStoreSet> m_stores;
};

} // namespace win32
