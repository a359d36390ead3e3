#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::import {

// Why a line of an imported text gave no proxy. Ordered from the least to the most telling: a line
// with several near misses is reported with the most telling one.
enum class NotTakenReason : std::uint8_t {
    NotAnAddress,      // nothing in the line looks like an IPv4 address
    Ipv6Address,       // an IPv6 address, which the list cannot hold
    HostName,          // four numbers that are part of a longer dotted name
    TooManyParts,      // a dotted number with more than four parts
    NoPort,            // an address with no port after it
    UnnamedColumns,    // a number after the address, but words before it and no header naming a port
    PortNotANumber,    // a port with a sign, a fraction or other text
    PortOutOfRange,    // a port of 0 or above 65535
    AddressOutOfRange, // a part of 0, above 255, or longer than three digits
    CommentedOut,      // in a line the file's kind comments out
    SocksProxy,        // a SOCKS proxy: Veltrane switches HTTP proxies
    ColumnHeader,      // the header of a table that names the address and port columns
};
inline constexpr std::size_t NotTakenReasonCount = 12;

// The words shown for a reason, in the window and by the tool alike.
std::string_view ReasonText(NotTakenReason reason);

// The line that names the SOCKS proxies a scan left out: "8 SOCKS proxies not taken: Veltrane
// switches HTTP proxies". Empty for none.
std::string SocksNotTakenText(std::uint64_t count);

struct NotTakenLine
{
    std::uint32_t source = 0;     // which input (0 for the first file or the clipboard)
    std::uint64_t lineNumber = 0; // from 1
    NotTakenReason reason = NotTakenReason::NotAnAddress;
    std::string text; // the line's beginning as UTF-8, blanks around it trimmed, logins masked
};

using ReasonCounts = std::array<std::uint64_t, NotTakenReasonCount>;

} // namespace veltrane::import
