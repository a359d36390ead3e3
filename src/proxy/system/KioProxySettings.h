#pragma once

#include "proxy/system/KConfigText.h"
#include "proxy/system/ProxyEndpoint.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyReading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// What KDE's own proxy settings page writes into kioslaverc for an option list.
namespace KioProxySettings {

inline constexpr std::string_view FileName = "kioslaverc";
inline constexpr std::string_view Group = "Proxy Settings";

// KIO's ProxyType values.
inline constexpr int NoProxy = 0;
inline constexpr int ManualProxy = 1;

// A manual proxy as the settings page stores it: scheme, host, one blank, port ("http://10.1.2.3 80").
// The scheme is http for every protocol: the one server is an HTTP proxy, and KIO hands ftp URLs to
// its HTTP worker when the proxy's scheme says http.
std::string ProxyValue(const ProxyEndpoint& endpoint);

// The group's entries for the list: the proxy type always; the three proxies (plain host and port),
// a cleared reverse-exception flag and the bypass list when the list sets a server. The bypass list
// is the user's NoProxyFor (read from the current text) with the list's entries added when missing.
// Nothing when the server cannot be stored (not a plain IPv4 address and port).
std::optional<std::vector<KConfigEntry>> Entries(std::string_view kioslavercText,
                                                 const ProxyOptionList& list);

// The kioslaverc text with the list applied and everything else kept; nothing as for Entries().
std::optional<std::string> Apply(std::string_view kioslavercText, const ProxyOptionList& list);

// What kioslaverc holds: ProxyType 1 is a manual proxy, 2 and 3 automatic configuration and
// detection; the server is httpProxy without its scheme, "host:port"; the bypass NoProxyFor.
ProxyReading Read(std::string_view kioslavercText);

} // namespace KioProxySettings

} // namespace veltrane
