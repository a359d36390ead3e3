#include "browser/ProxyRequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

constexpr std::string_view HeadEnd = "\r\n\r\n";
constexpr std::size_t MaxHeadLength = 64 * 1024;

std::optional<int> portNumber(std::string_view text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Splits "host", "host:port", "[v6]" or "[v6]:port"; the default port where none is given.
bool splitAuthority(std::string_view authority, int defaultPort, std::string& host, int& port)
{
    std::string_view portText;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = std::string(authority.substr(1, close - 1));
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = authority.substr(colon + 1);
    }
    if (host.empty())
        return false;
    if (portText.empty()) {
        if (defaultPort == 0)
            return false;
        port = defaultPort;
        return true;
    }
    const std::optional<int> number = portNumber(portText);
    if (!number)
        return false;
    port = *number;
    return true;
}

bool parseTarget(ProxyRequestHead& head)
{
    if (head.isTunnel())
        return splitAuthority(head.target, 0, head.host, head.port);
    constexpr std::string_view Scheme = "http://";
    if (AsciiLowered(head.target.substr(0, Scheme.size())) != Scheme)
        return false;
    const std::string_view rest = std::string_view(head.target).substr(Scheme.size());
    const std::size_t pathStart = rest.find_first_of("/?#");
    if (!splitAuthority(rest.substr(0, pathStart), 80, head.host, head.port))
        return false;
    const std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
    head.path = path.starts_with('/') ? std::string(path) : "/" + std::string(path);
    if (const std::size_t fragment = head.path.find('#'); fragment != std::string::npos)
        head.path.erase(fragment);
    return true;
}

bool isConnectionHeader(const std::string& name)
{
    const std::string key = AsciiLowered(name);
    return key == "connection" || key == "proxy-connection" || key == "keep-alive";
}

std::string joinHead(std::string_view requestLine,
                     const std::vector<std::pair<std::string, std::string>>& headers, bool keepProxyHeaders,
                     std::string_view closing)
{
    std::string out(requestLine);
    out += "\r\n";
    for (const auto& [name, value] : headers) {
        if (isConnectionHeader(name))
            continue;
        if (!keepProxyHeaders && AsciiLowered(name).starts_with("proxy-"))
            continue;
        out += name + ": " + value + "\r\n";
    }
    out += closing;
    out += "\r\n";
    return out;
}

} // namespace

std::optional<std::size_t> ProxyRequestHead::headLength(std::string_view data)
{
    const std::size_t end = data.find(HeadEnd);
    if (end == std::string_view::npos)
        return std::nullopt;
    return end + HeadEnd.size();
}

std::optional<ProxyRequestHead> ProxyRequestHead::parse(std::string_view head)
{
    if (head.size() > MaxHeadLength || !head.ends_with(HeadEnd))
        return std::nullopt;
    head.remove_suffix(2); // every line now ends in CR LF
    ProxyRequestHead request;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            const std::size_t a = line.find(' ');
            const std::size_t b = line.rfind(' ');
            if (a == std::string_view::npos || a == b)
                return std::nullopt;
            request.method = std::string(line.substr(0, a));
            request.target = std::string(line.substr(a + 1, b - a - 1));
            request.version = std::string(line.substr(b + 1));
            if (!request.version.starts_with("HTTP/1.") || request.target.empty() ||
                request.target.find(' ') != std::string::npos)
                return std::nullopt;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        request.headers.emplace_back(std::string(line.substr(0, colon)),
                                     std::string(TrimBlanks(line.substr(colon + 1))));
    }
    if (first || !parseTarget(request))
        return std::nullopt;
    return request;
}

std::string ProxyRequestHead::forUpstreamProxy() const
{
    return joinHead(method + ' ' + target + ' ' + version, headers, true,
                    isTunnel() ? "" : "Connection: close\r\nProxy-Connection: close\r\n");
}

std::string ProxyRequestHead::forOrigin() const
{
    return joinHead(method + ' ' + path + ' ' + version, headers, false, "Connection: close\r\n");
}

bool IsNeverResolvedName(std::string_view host)
{
    // Only ".invalid" may be treated as special by applications; ".test" and ".example" names
    // are the user's to map (a hosts file, a local resolver).
    constexpr std::string_view domain = "invalid";
    std::string name = AsciiLowered(host);
    while (name.ends_with('.'))
        name.pop_back();
    return name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                              name[name.size() - domain.size() - 1] == '.');
}

} // namespace veltrane
