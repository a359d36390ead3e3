#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "proxy/system/ProxyOptionList.h"

namespace veltrane {

// Host and port of an "address:port" proxy text, for stores that keep them apart.
struct ProxyEndpoint
{
    std::string host; // field 1, blanks around it removed
    int port = 0;     // field 2, converted and rounded, 1..65535

    friend bool operator==(const ProxyEndpoint&, const ProxyEndpoint&) = default;

    // Splits the text at its colons the way the list's validation does. Nothing when the address is
    // empty or the port is not a number of 1..65535 after rounding: such a text cannot be stored.
    static std::optional<ProxyEndpoint> fromProxyText(std::string_view text);
    // The same for the server option of a list; nothing when the list carries no server.
    static std::optional<ProxyEndpoint> fromServerOf(const ProxyOptionList& list);
};

} // namespace veltrane
