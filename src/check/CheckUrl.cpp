/*
 * Splits an http address into host, port and target, refusing what could not go unchanged into a
 * request line or Host header, and puts the parts together again for sending. parse() cuts at the
 * first slash, then at the first colon before it, and checks the characters last.
 */
#include "check/CheckUrl.h"

#include <charconv>

#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

bool plainHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool plainTargetCharacter(char c)
{
    // Bytes above ASCII fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7f). Blanks and line breaks would end the target early in the request line.
    return c > ' ' && c < 0x7f && c != '#';
}

} // namespace

std::optional<CheckUrl> CheckUrl::parse(std::string_view text)
{
    text = TrimBlanks(text);
    constexpr std::string_view scheme = "http://";
    if (text.size() <= scheme.size() || AsciiLowered(text.substr(0, scheme.size())) != scheme) {
        return std::nullopt;
    }
    text.remove_prefix(scheme.size());
    const std::size_t slash = text.find('/');
    const std::string_view authority = text.substr(0, slash);
    const std::string_view path =
        slash == std::string_view::npos ? std::string_view("/") : text.substr(slash);
    CheckUrl url;
    // The first colon decides, so a second one lands among the digits and fails there, as does
    // "user:pass@host". A lone "user@host" is stopped by the host character check.
    const std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The range is checked on the wider type before the cast; 65537 would otherwise wrap to
        // port 1. A colon with nothing after it is refused too.
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
            return std::nullopt;
        }
        url.port = static_cast<unsigned short>(value);
    }
    if (url.host.empty()) {
        return std::nullopt;
    }
    for (const char c : url.host) {
        if (!plainHostCharacter(c)) {
            return std::nullopt;
        }
    }
    for (const char c : path) {
        if (!plainTargetCharacter(c)) {
            return std::nullopt;
        }
    }
    url.target = std::string(path);
    return url;
}

std::string CheckUrl::hostHeader() const
{
    return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string CheckUrl::absolute() const
{
    return "http://" + hostHeader() + target;
}

} // namespace veltrane
