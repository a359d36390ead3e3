#pragma once

#include "proxy/system/ProxyOptionList.h"

#include <cstdint>
#include <string>

namespace veltrane {

// What a system proxy store holds, read back from where it keeps it.
struct ProxyReading
{
    std::uint32_t flags = ProxyOptionList::ProxyTypeDirect; // the option list's flag bits
    std::string server; // "host:port" as the store keeps it; empty when none is stored
    std::string bypass; // the store's bypass list, entries joined by ";"

    bool usesProxy() const { return (flags & ProxyOptionList::ProxyTypeProxy) != 0; }
    bool automatic() const
    {
        return (flags & (ProxyOptionList::ProxyTypeAutoProxyUrl | ProxyOptionList::ProxyTypeAutoDetect)) != 0;
    }

    friend bool operator==(const ProxyReading&, const ProxyReading&) = default;
};

} // namespace veltrane
