#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane {

// The head of one request that the browser engine sends to its proxy: either a tunnel request
// ("CONNECT host:port") or a plain request with an absolute address ("GET http://host/path").
struct ProxyRequestHead
{
    std::string method;
    std::string target;  // as sent: "host:port" for a tunnel, the absolute address otherwise
    std::string version; // "HTTP/1.1"
    std::string host;    // without the brackets of an IPv6 literal
    int port = 0;
    std::string path; // origin form of a plain request ("/a?b"); empty for a tunnel
    std::vector<std::pair<std::string, std::string>> headers;

    bool isTunnel() const { return method == "CONNECT"; }

    // The length of the head in data, including its closing blank line; nothing while incomplete.
    static std::optional<std::size_t> headLength(std::string_view data);
    // Nothing when the head is not a request a browser sends to a proxy.
    static std::optional<ProxyRequestHead> parse(std::string_view head);

    // The head to send on to an upstream proxy: unchanged except that the connection closes after
    // this one request, so the next request is routed afresh.
    std::string forUpstreamProxy() const;
    // The head to send straight to the origin server: origin-form target, no proxy headers, and the
    // connection closing after this one request.
    std::string forOrigin() const;
};

// Names under the special-use domain "invalid", which never names a machine: asking the network
// for them is pointless, so they fail at once.
bool IsNeverResolvedName(std::string_view host);

} // namespace veltrane
