/*
 * Reduces a proxy text to a plain decimal host and port. The text is split into fields, each
 * number is parsed and range checked, and the host is written anew from the numbers; one bad part
 * makes the whole result empty.
 */
#include "proxy/system/ProxyEndpoint.h"

#include <cstdint>

#include "proxy/ProxyFields.h"
#include "proxy/ProxyNumber.h"

namespace veltrane {

namespace {

using modFunctions::ProxyNumber::RoundNumber;

std::optional<std::uint32_t> numberIn(std::string_view text, std::uint32_t low, std::uint32_t high)
{
    std::uint32_t value = 0;
    if (!RoundNumber(text.data(), text.data() + text.size(), value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> dottedQuad(std::string_view address)
{
    std::string quad;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = address.find('.');
        // The first three parts need a dot after them and the fourth must have none: "10.1.2"
        // fails at i = 2, "10.1.2.3.4" at i = 3.
        if ((i < 3) == (dot == std::string_view::npos)) {
            return std::nullopt; // fewer or more than four parts
        }
        const std::optional<std::uint32_t> part = numberIn(address.substr(0, dot), 1, 255);
        if (!part) {
            return std::nullopt;
        }
        // Printing the number instead of copying the text drops leading zeros: "010" becomes "10".
        quad += (i > 0 ? "." : "") + std::to_string(*part);
        address.remove_prefix(i < 3 ? dot + 1 : address.size());
    }
    return quad;
}

} // namespace

std::optional<ProxyEndpoint> ProxyEndpoint::fromProxyText(std::string_view text)
{
    const std::optional<modFunctions::ProxyFields> fields = modFunctions::SplitProxyText(text);
    if (!fields) {
        return std::nullopt;
    }
    const std::optional<std::string> host = dottedQuad(fields->address);
    const std::optional<std::uint32_t> port = numberIn(fields->port, 1, 65535);
    if (!host || !port) {
        return std::nullopt;
    }
    return ProxyEndpoint{*host, static_cast<int>(*port)};
}

std::optional<ProxyEndpoint> ProxyEndpoint::fromServerOf(const ProxyOptionList& list)
{
    const std::optional<std::string_view> server = list.proxyServer();
    return server ? fromProxyText(*server) : std::nullopt;
}

} // namespace veltrane
