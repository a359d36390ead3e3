#include "proxy/system/ProxyEndpoint.h"

#include "proxy/ProxyNumber.h"

#include <cstdint>

namespace veltrane {

namespace {

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && modFunctions::ProxyNumber::IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && modFunctions::ProxyNumber::IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

std::optional<ProxyEndpoint> ProxyEndpoint::fromProxyText(std::string_view text)
{
    const std::size_t firstColon = text.find(':');
    if (firstColon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = trimBlanks(text.substr(0, firstColon));
    std::string_view portField = text.substr(firstColon + 1);
    portField = portField.substr(0, portField.find(':'));

    // The port is read as the list's validation reads it, so whatever the list holds can be stored.
    std::uint32_t port = 0;
    if (host.empty() ||
        !modFunctions::ProxyNumber::RoundNumber(portField.data(), portField.data() + portField.size(),
                                                port) ||
        port < 1 || port > 65535) {
        return std::nullopt;
    }
    return ProxyEndpoint{std::string(host), static_cast<int>(port)};
}

std::optional<ProxyEndpoint> ProxyEndpoint::fromServerOf(const ProxyOptionList& list)
{
    const std::optional<std::string_view> server = list.proxyServer();
    return server ? fromProxyText(*server) : std::nullopt;
}

} // namespace veltrane
