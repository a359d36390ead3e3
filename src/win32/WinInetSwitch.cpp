#include "win32/WinInetSwitch.h"

#include "proxy/system/ProxyBypass.h"
#include "proxy/system/ProxyEndpoint.h"
#include "proxy/system/ProxyStoreFactory.h"

namespace win32 {

WinInetSwitch::WinInetSwitch()
    : m_stores(veltrane::ProxyStoreFactory::create(veltrane::ProxyStoreFactory::currentEnvironment()))
{}

bool WinInetSwitch::SetConnectionOptions(const std::string& proxyText)
{
    const auto endpoint = veltrane::ProxyEndpoint::fromProxyText(proxyText);
    if (!endpoint)
        return false; // no machine of that name: the user's traffic goes nowhere they did not choose
    const auto held = m_stores->read();
    const std::string bypass = veltrane::JoinBypassEntries(
        veltrane::WithBypassEntries(veltrane::BypassEntries(held ? held->bypass : std::string()), "local"));
    using List = veltrane::ProxyOptionList;
    return Switch(
        List::forSettings("", List::ProxyTypeDirect | List::ProxyTypeProxy, endpoint->text(), bypass));
}

bool WinInetSwitch::DisableConnectionProxy()
{
    return Switch(veltrane::ProxyOptionList::forDirect(""));
}

bool WinInetSwitch::Switch(const veltrane::ProxyOptionList& list)
{
    const bool accepted = m_stores->apply(list);
    // Running programs reread the settings whatever the store answered.
    m_stores->settingsChanged();
    m_stores->refresh();
    return accepted;
}

} // namespace win32
