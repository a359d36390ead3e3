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
    case NotTakenReason::ColumnHeader:
        return "column header";
    }
    return "not an address";
}

} // namespace veltrane::import
