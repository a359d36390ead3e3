/*
 * Builds the option lists that describe a proxy change and looks options up in them. The three
 * factories put the flags first and add a server or bypass only when the change concerns it; a
 * store reads a missing option as "leave as it is".
 */
#include "proxy/system/ProxyOptionList.h"

namespace veltrane {

namespace {
constexpr std::string_view BypassLocal = "local";
}

ProxyOptionList ProxyOptionList::forProxy(std::string_view connectionName, std::string_view proxyServer)
{
    ProxyOptionList list;
    list.m_connection = std::string(connectionName);
    // The flags come to 1 | 2 = 3: direct access stays allowed beside the proxy.
    list.m_options = {
        {PerConnFlags, ProxyTypeDirect | ProxyTypeProxy, {}},
        {PerConnProxyServer, 0, std::string(proxyServer)},
        {PerConnProxyBypass, 0, std::string(BypassLocal)},
    };
    return list;
}

ProxyOptionList ProxyOptionList::forDirect(std::string_view connectionName)
{
    ProxyOptionList list;
    list.m_connection = std::string(connectionName);
    list.m_options = {{PerConnFlags, ProxyTypeDirect, {}}};
    return list;
}

ProxyOptionList ProxyOptionList::forSettings(std::string_view connectionName, std::uint32_t flags,
                                             std::string_view proxyServer, std::string_view proxyBypass)
{
    ProxyOptionList list;
    list.m_connection = std::string(connectionName);
    list.m_options = {{PerConnFlags, flags, {}}};
    // An empty text was not stored: nothing to put back.
    if (!proxyServer.empty()) {
        list.m_options.push_back({PerConnProxyServer, 0, std::string(proxyServer)});
    }
    if (!proxyBypass.empty()) {
        list.m_options.push_back({PerConnProxyBypass, 0, std::string(proxyBypass)});
    }
    return list;
}

std::uint32_t ProxyOptionList::flags() const
{
    for (const Option& o : m_options) {
        if (o.option == PerConnFlags) {
            return o.number;
        }
    }
    // Without a flags option the result is 0, which is not ProxyTypeDirect (1); usesProxy() is
    // false for both.
    return 0;
}

std::optional<std::string_view> ProxyOptionList::textOf(std::uint32_t option) const
{
    for (const Option& o : m_options) {
        if (o.option == option) {
            // The view points into this list's own string, so it must not outlive the list or a
            // change to it.
            return std::string_view(o.text);
        }
    }
    return std::nullopt;
}

} // namespace veltrane
