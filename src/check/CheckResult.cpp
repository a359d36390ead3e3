/*
 * Turns check outcomes, anonymity levels and times into text, and names back into values. One
 * table per enum serves both directions, so a name that is written can be read again. The times go
 * through one fixed-point formatter, which the two public functions call with different precision.
 */
#include "check/CheckResult.h"

#include <array>
#include <charconv>
#include <utility>

namespace veltrane {

namespace {

constexpr std::array<std::pair<CheckOutcome, std::string_view>, 7> OutcomeNames{{
    {CheckOutcome::Working, "working"},
    {CheckOutcome::Refused, "refused"},
    {CheckOutcome::ConnectTimeout, "connect-timeout"},
    {CheckOutcome::ReadTimeout, "timeout"},
    {CheckOutcome::WrongAnswer, "wrong-answer"},
    {CheckOutcome::ProxyError, "proxy-error"},
    {CheckOutcome::HttpsRefused, "https-refused"},
}};

constexpr std::array<std::pair<Anonymity, std::string_view>, 5> AnonymityNames{{
    {Anonymity::Unknown, "unknown"},
    {Anonymity::Transparent, "transparent"},
    {Anonymity::Anonymous, "anonymous"},
    {Anonymity::Elite, "elite"},
    {Anonymity::Unverified, "unverified"},
}};

template <typename Table, typename Value> std::string_view nameIn(const Table& table, Value value)
{
    for (const auto& [v, name] : table) {
        if (v == value) {
            return name;
        }
    }
    // Reached by a value that has no row: a new enumerator needs one here, or it is written as
    // "?", which does not read back.
    return "?";
}

template <typename Value, typename Table>
std::optional<Value> valueIn(const Table& table, std::string_view name)
{
    for (const auto& [v, n] : table) {
        if (n == name) {
            return v;
        }
    }
    // The match is exact and case-sensitive: "Working" gives nothing.
    return std::nullopt;
}

} // namespace

std::string_view OutcomeName(CheckOutcome outcome)
{
    return nameIn(OutcomeNames, outcome);
}

std::optional<CheckOutcome> OutcomeNamed(std::string_view name)
{
    return valueIn<CheckOutcome>(OutcomeNames, name);
}

std::string_view AnonymityName(Anonymity anonymity)
{
    return nameIn(AnonymityNames, anonymity);
}

std::optional<Anonymity> AnonymityNamed(std::string_view name)
{
    return valueIn<Anonymity>(AnonymityNames, name);
}

namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A number too long for the buffer, such as 1e70, gives "?" instead of cut digits.
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

} // namespace

std::string OneDecimal(double value)
{
    return fixed(value, 1);
}

std::string MillisecondsText(double ms)
{
    // The limit is tested before rounding: 9.96 gives "10.0 ms", 12.34 gives "12 ms".
    return fixed(ms, ms < 10 ? 1 : 0) + " ms";
}

} // namespace veltrane
