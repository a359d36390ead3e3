/*
 * Translates between a ProxyOptionList and the keys of KDE's proxy group. Entries works out which
 * keys to set, and Apply writes them into a text through SetKConfigGroupEntries. Read goes the
 * other way and builds a ProxyReading from the same keys, so a change to how a value is written
 * has to be matched there.
 */
#include "proxy/system/KioProxySettings.h"

#include "proxy/system/ProxyBypass.h"

namespace veltrane::KioProxySettings {

namespace {

// A missing key and an empty value look the same to the callers.
std::string value(std::string_view text, std::string_view key)
{
    return KConfigGroupValue(text, Group, key).value_or(std::string());
}

// "http://10.1.2.3 80" (or "10.1.2.3:80", which KIO reads too) as "10.1.2.3:80".
std::string serverOf(std::string_view proxy)
{
    const std::size_t scheme = proxy.find("://");
    if (scheme != std::string_view::npos) {
        proxy.remove_prefix(scheme + 3);
    }
    // Only the last blank becomes a colon; a server without one, or an empty value, comes back
    // unchanged.
    std::string server(proxy);
    const std::size_t blank = server.rfind(' ');
    if (blank != std::string::npos) {
        server[blank] = ':';
    }
    return server;
}

} // namespace

std::string ProxyValue(const ProxyEndpoint& endpoint)
{
    return "http://" + endpoint.host + " " + std::to_string(endpoint.port);
}

// Returns nothing when the list cannot be expressed, so that the caller can refuse before writing.
// The text is used only to look up the present bypass list.
std::optional<std::vector<KConfigEntry>> Entries(std::string_view kioslavercText, const ProxyOptionList& list)
{
    std::vector<KConfigEntry> entries;
    // Switching the proxy off with no server in the list changes the type alone, and the stored
    // proxy addresses stay.
    entries.push_back({"ProxyType", std::to_string(list.usesProxy() ? ManualProxy : NoProxy)});

    if (list.proxyServer()) {
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
        if (!endpoint) {
            return std::nullopt;
        }
        const std::string proxy = ProxyValue(*endpoint);
        entries.push_back({"httpProxy", proxy});
        entries.push_back({"httpsProxy", proxy});
        entries.push_back({"ftpProxy", proxy});
        // With a reversed exception KIO would use the proxy only for the bypass list.
        entries.push_back({"ReversedException", "false"});
    } else if (list.usesProxy()) {
        // A proxy is asked for but no server is given, and a manual type without an address is
        // refused.
        return std::nullopt;
    }
    // Without a bypass option NoProxyFor is not among the entries, so its line stays as it was.
    // Otherwise the user's present entries go into the new list together with the added ones.
    if (const std::optional<std::string_view> bypass = list.proxyBypass()) {
        const std::vector<std::string> user = SplitCommaList(value(kioslavercText, "NoProxyFor"));
        entries.push_back({"NoProxyFor", JoinBypassEntries(WithBypassEntries(user, *bypass), ",")});
    }
    return entries;
}

std::optional<std::string> Apply(std::string_view kioslavercText, const ProxyOptionList& list)
{
    const std::optional<std::vector<KConfigEntry>> entries = Entries(kioslavercText, list);
    if (!entries) {
        return std::nullopt;
    }
    return SetKConfigGroupEntries(kioslavercText, Group, *entries);
}

ProxyReading Read(std::string_view kioslavercText)
{
    ProxyReading reading;
    const std::string type = value(kioslavercText, "ProxyType");
    // Any other type, "0" or a missing key included, leaves the flags at their initial value.
    if (type == "1") {
        reading.flags |= ProxyOptionList::ProxyTypeProxy;
    } else if (type == "2") {
        reading.flags |= ProxyOptionList::ProxyTypeAutoProxyUrl;
    } else if (type == "3") {
        reading.flags |= ProxyOptionList::ProxyTypeAutoDetect;
    }
    // Only httpProxy is read, since Entries gives the three proxy keys the same value. The server
    // is filled in whatever the type says.
    reading.server = serverOf(value(kioslavercText, "httpProxy"));
    reading.bypass = JoinBypassEntries(SplitCommaList(value(kioslavercText, "NoProxyFor")));
    return reading;
}

} // namespace veltrane::KioProxySettings
