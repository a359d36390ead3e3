#include "proxy/system/KioProxySettings.h"

namespace veltrane::KioProxySettings {

std::string ProxyValue(const ProxyEndpoint& endpoint)
{
    return "http://" + endpoint.host + " " + std::to_string(endpoint.port);
}

std::optional<std::vector<KConfigEntry>> Entries(const ProxyOptionList& list)
{
    std::vector<KConfigEntry> entries;
    entries.push_back({"ProxyType", std::to_string(list.usesProxy() ? ManualProxy : NoProxy)});

    if (list.proxyServer()) {
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
        if (!endpoint) {
            return std::nullopt;
        }
        const std::string value = ProxyValue(*endpoint);
        entries.push_back({"httpProxy", value});
        entries.push_back({"httpsProxy", value});
        entries.push_back({"ftpProxy", value});
        // With a reversed exception KIO would use the proxy only for the bypass list.
        entries.push_back({"ReversedException", "false"});
    } else if (list.usesProxy()) {
        return std::nullopt;
    }
    if (const std::optional<std::string_view> bypass = list.proxyBypass()) {
        entries.push_back({"NoProxyFor", std::string(*bypass)});
    }
    return entries;
}

std::optional<std::string> Apply(std::string_view kioslavercText, const ProxyOptionList& list)
{
    const std::optional<std::vector<KConfigEntry>> entries = Entries(list);
    if (!entries) {
        return std::nullopt;
    }
    return SetKConfigGroupEntries(kioslavercText, Group, *entries);
}

} // namespace veltrane::KioProxySettings
