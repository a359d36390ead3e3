#pragma once

#include "proxy/system/ProxyOptionList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// What an in-memory store holds, kept the way the platform keeps per-connection settings: the flags
// replace the old ones, while server and bypass texts stay until a list sets new ones.
struct MemoryProxyState
{
    std::uint32_t flags = ProxyOptionList::ProxyTypeDirect;
    std::string proxyServer;
    std::string proxyBypass;
    // Set by a test to make the store refuse every change, as a desktop store can.
    bool refuses = false;

    std::optional<ProxyOptionList> lastList;
    int applyCount = 0;
    int settingsChangedCount = 0;
    int refreshCount = 0;
    std::vector<std::string> events; // "apply", "settingsChanged", "refresh" in the order received

    bool usesProxy() const { return (flags & ProxyOptionList::ProxyTypeProxy) != 0; }
    void reset() { *this = MemoryProxyState(); }
};

} // namespace veltrane
