#pragma once

#include <optional>
#include <string_view>

// The one place that cuts an "address:port" text into its fields, for validation, the list file
// reader and the system proxy stores alike, so that all of them read the same address and port.
namespace modFunctions {

struct ProxyFields
{
    std::string_view address; // field 1: the text before the first ':'
    std::string_view port;    // field 2: up to the second ':' or the end
};

// Fields after the port are not looked at. Nothing when the text has no ':' at all.
inline std::optional<ProxyFields> SplitProxyText(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(colon + 1);
    return ProxyFields{text.substr(0, colon), rest.substr(0, rest.find(':'))};
}

} // namespace modFunctions
