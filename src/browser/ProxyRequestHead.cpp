/*
 * Turns a proxy request's method and target into host, port and path, and writes host and port
 * back as an authority. A tunnel's target must be a bare authority with a port; any other must be
 * an absolute http address, whose port defaults to 80 and whose path becomes at least a slash. A
 * malformed part refuses the whole target, so read hands no half-filled head to its caller.
 */
#include "browser/ProxyRequestHead.h"

#include <algorithm>
#include <charconv>

#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

std::optional<int> portNumber(std::string_view text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The parse stops at the first character that is no digit, so the end check refuses "80x"; 0
    // and 65536 fail the range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool isHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool isIpv6LiteralChar(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// Splits "host", "host:port", "[v6]" or "[v6]:port"; the default port where none is given (none
// allowed when defaultPort is 0).
bool splitAuthority(std::string_view authority, int defaultPort, ProxyRequestHead& head)
{
    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(1, close - 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isIpv6LiteralChar))
            return false;
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            // A colon with nothing after it still counts as a given port, so "[::1]:" is refused
            // instead of getting the default.
            portText = rest.substr(1);
            hasPort = true;
        }
    } else {
        // Splitting at the last colon leaves an unbracketed "::1" with the host ":", which the
        // character check below refuses.
        const std::size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), isHostNameChar))
            return false;
    }
    head.host = std::string(host);
    if (!hasPort) {
        head.port = defaultPort;
        return defaultPort != 0;
    }
    const std::optional<int> number = portNumber(portText);
    if (!number)
        return false;
    head.port = *number;
    return true;
}

} // namespace

std::string ProxyRequestHead::authority() const
{
    // splitAuthority drops the brackets of an IPv6 host, so they are put back here: "::1" and 8080
    // give "[::1]:8080".
    const std::string name = host.find(':') == std::string::npos ? host : "[" + host + "]";
    return name + ":" + std::to_string(port);
}

std::optional<ProxyRequestHead> ProxyRequestHead::read(std::string_view method, std::string_view target)
{
    ProxyRequestHead head;
    head.method = std::string(method);
    if (head.isTunnel())
        return splitAuthority(target, 0, head) ? std::optional(head) : std::nullopt;
    constexpr std::string_view Scheme = "http://";
    if (AsciiLowered(target.substr(0, Scheme.size())) != Scheme)
        return std::nullopt;
    const std::string_view rest = target.substr(Scheme.size());
    const std::size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    // Credentials in the address are the site's business, never a proxy's: such a target is refused.
    if (authority.find('@') != std::string_view::npos || !splitAuthority(authority, 80, head))
        return std::nullopt;
    // A query without a path gets a slash in front, and a fragment is cut off: "?x=1#y" becomes
    // "/?x=1".
    std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
    path = path.substr(0, path.find('#'));
    head.path = path.starts_with('/') ? std::string(path) : "/" + std::string(path);
    return head;
}

bool IsNeverResolvedName(std::string_view host)
{
    // Only ".invalid" may be treated as special by applications; ".test" and ".example" names
    // are the user's to map (a hosts file, a local resolver).
    constexpr std::string_view domain = "invalid";
    std::string name = AsciiLowered(host);
    // A trailing dot only marks a name as fully qualified, so "a.invalid." counts like
    // "a.invalid".
    while (name.ends_with('.'))
        name.pop_back();
    // The dot check makes the suffix a whole label: in "notinvalid" the character before it is
    // "t", so that name does not match.
    return name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                              name[name.size() - domain.size() - 1] == '.');
}

} // namespace veltrane
