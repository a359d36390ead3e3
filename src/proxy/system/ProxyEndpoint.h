#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "proxy/system/ProxyOptionList.h"

namespace veltrane {

// Host and port of an "address:port" proxy text in the plain form that desktop settings and
// resolvers read without surprise: the address as a dotted quad of decimal numbers, the port as a
// decimal number. A list entry keeps leading zeros ("010.001.002.003:00080"), and a resolver would
// read "010" as octal 8, so the stores never pass the entry's own text on.
struct ProxyEndpoint
{
    std::string host; // "10.1.2.3"
    int port = 0;     // 1..65535

    friend bool operator==(const ProxyEndpoint&, const ProxyEndpoint&) = default;

    // The numbers are read the way the list's validation reads them (blanks, signs, fractions and
    // exponents, rounded halves to even). Nothing unless the address is exactly four parts of
    // 1..255 and the port is 1..65535: an address with a fifth part names no machine, and guessing
    // one would send the user's traffic somewhere they did not choose.
    static std::optional<ProxyEndpoint> fromProxyText(std::string_view text);
    // The same for the server option of a list; nothing when the list carries no server.
    static std::optional<ProxyEndpoint> fromServerOf(const ProxyOptionList& list);

    // "host:port".
    std::string text() const { return host + ":" + std::to_string(port); }
};

} // namespace veltrane
