/*
 * Decides whether a text may count as a proxy: SplitProxyText cuts it into address and port, the
 * port is checked, then the first four dotted parts of the address. The first failure ends the
 * check with false, and nothing is stored or changed.
 */
#include "proxy/IsValidProxy.h"

#include "proxy/ProxyFields.h"
#include "proxy/ProxyNumber.h"

#include <cstdint>
#include <optional>

namespace modFunctions {

namespace {

using ProxyNumber::Iter;
using ProxyNumber::RoundNumber;

// Both limits are inclusive and apply to the rounded value: a port of "65535.4" rounds to 65535
// and passes, "0.5" rounds to 0 and fails.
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
    const std::optional<ProxyFields> fields = SplitProxyText(Text);
    if (!fields)
        return false;
    const Iter portBegin = fields->port.data();
    if (!InRange(portBegin, portBegin + fields->port.size(), 1, 65535))
        return false;

    // Parts 1 to 4 of the address must each be 1..255; parts after the fourth are not looked at.
    const Iter begin = fields->address.data();
    const Iter colon = begin + fields->address.size();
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
