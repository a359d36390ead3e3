#include "proxy/IsValidProxy.h"

#include "proxy/ProxyNumber.h"

#include <cstdint>

namespace modFunctions {

namespace {

using ProxyNumber::Iter;
using ProxyNumber::RoundNumber;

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
