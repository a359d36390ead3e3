#pragma once

#include <cstddef>
#include <cstdint>

// How the proxy list reads the numbers of an "address:port" text: the ports and address parts that
// validation checks, and that the system proxy stores convert. Inline because it runs on every line
// of files with millions of lines: it scans the bytes once, allocates nothing and never asks the
// locale (the separator is always '.').
namespace modFunctions::ProxyNumber {

using Iter = const char*;

inline constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Larger than any limit we test against, small enough that "x * 10 + 9" never overflows.
inline constexpr std::uint32_t Saturated = 1'000'000;
// Exponents beyond this move every digit far past any limit; capping keeps the arithmetic safe.
inline constexpr std::int64_t ExponentCap = 1'000'000;

// The number in [begin, end) rounded to the nearest integer, halves to the even neighbour, when the
// text is numeric: blanks, an optional sign, digits with an optional '.' fraction, an optional
// exponent, blanks. Returns false for a text that is not numeric. Negative numbers give a value of
// 0 or below, which every caller refuses, so they report 0; values above Saturated report Saturated.
inline bool RoundNumber(Iter begin, Iter end, std::uint32_t& rounded)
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

} // namespace modFunctions::ProxyNumber
