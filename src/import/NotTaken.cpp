#include "import/NotTaken.h"

namespace veltrane::import {

std::string_view ReasonText(NotTakenReason reason)
{
    switch (reason) {
    case NotTakenReason::NotAnAddress:
        return "not an address";
    case NotTakenReason::Ipv6Address:
        return "an IPv6 address (the list holds IPv4 addresses only)";
    case NotTakenReason::HostName:
        return "part of a host name, not an address";
    case NotTakenReason::TooManyParts:
        return "not an IPv4 address (more than four parts)";
    case NotTakenReason::NoPort:
        return "no port";
    case NotTakenReason::PortNotANumber:
        return "port is not a plain number";
    case NotTakenReason::PortOutOfRange:
        return "port out of range (1 to 65535)";
    case NotTakenReason::AddressOutOfRange:
        return "address part out of range (1 to 255)";
    case NotTakenReason::UnnamedColumns:
        return "a number after it, but no column header names it a port";
    case NotTakenReason::CommentedOut:
        return "commented out";
    case NotTakenReason::SocksProxy:
        return "a SOCKS proxy (Veltrane switches HTTP proxies)";
    case NotTakenReason::ColumnHeader:
        return "column header";
    }
    return "not an address";
}

std::string SocksNotTakenText(std::uint64_t count)
{
    if (count == 0)
        return {};
    return std::to_string(count) + (count == 1 ? " SOCKS proxy" : " SOCKS proxies") +
           " not taken: Veltrane switches HTTP proxies";
}

} // namespace veltrane::import
