#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Where one request to the browser engine's proxy goes, read from its request line: a tunnel
// ("CONNECT host:port") or a plain request with an absolute address ("GET http://host/path").
// The head itself is framed and checked by the HTTP parser; this reads only the target.
struct ProxyRequestHead
{
    std::string method;
    std::string host; // without the brackets of an IPv6 literal
    int port = 0;
    std::string path; // origin form of a plain request ("/a?b"); empty for a tunnel

    bool isTunnel() const { return method == "CONNECT"; }
    // "host:port" as a Host field writes it (brackets around an IPv6 literal).
    std::string authority() const;

    // Nothing when the target is not one a browser sends to a proxy, or names its host with
    // characters no host name or address has.
    static std::optional<ProxyRequestHead> read(std::string_view method, std::string_view target);
};

// Names under the special-use domain "invalid", which never names a machine: asking the network
// for them is pointless, so they fail at once.
bool IsNeverResolvedName(std::string_view host);

} // namespace veltrane
