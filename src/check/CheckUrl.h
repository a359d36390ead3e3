#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// A plain "http://host[:port][/path]" address, as the checker sends it through a proxy.
struct CheckUrl
{
    std::string host;
    unsigned short port = 80;
    std::string target; // path and query, at least "/"

    // Nothing unless the text is an http address with a host (https, user info and fragments are
    // refused: the proxy must see a plain request).
    static std::optional<CheckUrl> parse(std::string_view text);

    std::string absolute() const;   // "http://host[:port]/path", the request target through a proxy
    std::string hostHeader() const; // "host" or "host:port"
};

} // namespace veltrane
