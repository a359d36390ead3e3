#include "proxy/IsValidProxy.h"

#include <cstddef>
#include <cstdint>

// This runs on every line of files with millions of lines, so it scans the bytes once, allocates
// nothing and never asks the locale: the separator is always '.'.
namespace modFunctions {

namespace {

using Iter = const char*;

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Larger than any limit we test against, small enough that "x * 10 + 9" never overflows.
constexpr std::uint32_t Saturated = 1'000'000;
// Exponents beyond this move every digit far past any limit; capping keeps the arithmetic safe.
constexpr std::int64_t ExponentCap = 1'000'000;

// The number in [begin, end) rounded to the nearest integer, halves to the even neighbour, when the
// text is numeric: blanks, an optional sign, digits with an optional '.' fraction, an optional
// exponent, blanks. Returns false for a text that is not numeric. Negative numbers give a value of
// 0 or below, which every caller refuses, so they report 0; values above Saturated report Saturated.
bool RoundNumber(Iter begin, Iter end, std::uint32_t& rounded)
{
    // Nearly every number in a proxy list is a few plain digits.
    if (begin != end && end - begin <= 5) {
        std::uint32_t value = 0;
        Iter q = begin;
        while (q != end && IsDigit(*q))
            value = value * 10 + static_cast<std::uint32_t>(*q++ - '0');
        if (q == end) {
            rounded = value;
            return true;
        }
    }

    Iter p = begin;
    while (p != end && IsBlank(*p))
        ++p;
    while (end != p && IsBlank(end[-1]))
        --end;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    const Iter intBegin = p;
    while (p != end && IsDigit(*p))
        ++p;
    const Iter intEnd = p;
    Iter fracBegin = p;
    Iter fracEnd = p;
    if (p != end && *p == '.') {
        ++p;
        fracBegin = p;
        while (p != end && IsDigit(*p))
            ++p;
        fracEnd = p;
    }
    if (intBegin == intEnd && fracBegin == fracEnd)
        return false; // no digit at all

    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end || !IsDigit(*p))
            return false;
        while (p != end && IsDigit(*p)) {
            if (exponent < ExponentCap)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        return false; // something other than a trailing blank follows the number

    if (negative) {
        rounded = 0;
        return true;
    }

    // The mantissa's digits d[0..count) are the integer digits followed by the fraction digits; the
    // exponent moves the decimal point so that the first `point` digits form the integer part.
    const std::size_t intCount = static_cast<std::size_t>(intEnd - intBegin);
    const std::size_t fracCount = static_cast<std::size_t>(fracEnd - fracBegin);
    const std::int64_t count = static_cast<std::int64_t>(intCount + fracCount);
    const auto digit = [&](std::int64_t k) -> int {
        const auto i = static_cast<std::size_t>(k);
        return i < intCount ? intBegin[i] - '0' : fracBegin[i - intCount] - '0';
    };
    const std::int64_t point = static_cast<std::int64_t>(intCount) + exponent;

    std::uint32_t value = 0;
    for (std::int64_t k = 0; k < point && k < count; ++k) {
        value = value * 10 + static_cast<std::uint32_t>(digit(k));
        if (value >= Saturated) {
            rounded = Saturated;
            return true;
        }
    }
    // Zeros implied by an exponent that reaches past the last digit.
    for (std::int64_t k = count; k < point && value != 0; ++k) {
        value *= 10;
        if (value >= Saturated) {
            rounded = Saturated;
            return true;
        }
    }

    // Round on the fraction: its first digit, and whether any non-zero digit follows it.
    int first = 0;
    bool sticky = false;
    if (point >= 0) {
        if (point < count)
            first = digit(point);
        for (std::int64_t k = point + 1; k < count && !sticky; ++k)
            sticky = digit(k) != 0;
    } else {
        // The fraction starts with implied zeros, so it is below one half.
        first = 0;
    }
    const bool up = first > 5 || (first == 5 && (sticky || (value & 1u) != 0));
    rounded = value + (up ? 1u : 0u);
    return true;
}

bool InRange(Iter begin, Iter end, std::uint32_t low, std::uint32_t high)
{
    std::uint32_t value = 0;
    return RoundNumber(begin, end, value) && value >= low && value <= high;
}

Iter Find(Iter begin, Iter end, char c)
{
    while (begin != end && *begin != c)
        ++begin;
    return begin;
}

} // namespace

bool IsValidProxy(std::string_view Text)
{
    if (Text.empty())
        return false;
    const Iter begin = Text.data();
    const Iter end = begin + Text.size();

    // Field 1 ends at the first ':'; field 2 runs to the next ':' or the end. Later fields are not
    // looked at.
    const Iter colon = Find(begin, end, ':');
    if (colon == end)
        return false;
    const Iter portBegin = colon + 1;
    const Iter portEnd = Find(portBegin, end, ':');
    if (!InRange(portBegin, portEnd, 1, 65535))
        return false;

    // Parts 1 to 4 of the address must each be 1..255; parts after the fourth are not looked at.
    Iter part = begin;
    for (int i = 0; i < 4; ++i) {
        if (part > colon)
            return false; // fewer than four parts
        const Iter dot = Find(part, colon, '.');
        if (!InRange(part, dot, 1, 255))
            return false;
        part = dot + 1;
    }
    return true;
}

} // namespace modFunctions
