#include "proxy/system/ProxyEndpoint.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace veltrane {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Length of the run of digits at the start of s.
std::size_t digitRun(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) {
        ++n;
    }
    return n;
}

// True when s (no blanks, no sign) is digits [ "." digits ] [ ("e"|"E") [sign] digits ] with at
// least one digit before the exponent.
bool isUnsignedDecimal(std::string_view s)
{
    std::size_t pos = digitRun(s);
    std::size_t mantissaDigits = pos;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const std::size_t fraction = digitRun(s.substr(pos));
        mantissaDigits += fraction;
        pos += fraction;
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            ++pos;
        }
        const std::size_t exponent = digitRun(s.substr(pos));
        if (exponent == 0) {
            return false;
        }
        pos += exponent;
    }
    return pos == s.size();
}

} // namespace

std::optional<long> RoundedWholeNumber(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!isUnsignedDecimal(s)) {
        return std::nullopt;
    }
    // from_chars ignores the process locale: a Qt program runs under the user's LC_NUMERIC.
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    if (negative) {
        value = -value;
    }
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<long>(rounded);
}

std::optional<ProxyEndpoint> ProxyEndpoint::fromProxyText(std::string_view text)
{
    const std::size_t firstColon = text.find(':');
    if (firstColon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = trimBlanks(text.substr(0, firstColon));
    std::string_view portField = text.substr(firstColon + 1);
    portField = portField.substr(0, portField.find(':'));

    const std::optional<long> port = RoundedWholeNumber(portField);
    if (host.empty() || !port || *port < 1 || *port > 65535) {
        return std::nullopt;
    }
    return ProxyEndpoint{std::string(host), static_cast<int>(*port)};
}

} // namespace veltrane
