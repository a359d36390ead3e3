#pragma once

#include "import/FoundProxy.h"
#include "import/ScanResult.h"
#include "proxy/ProxyList.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace veltrane::import {

// What an import would do to a list: the list's rule decides, so an address the list holds
// (exactly as written) is not added again, whatever its port.
struct ImportPlan
{
    std::uint64_t found = 0;
    std::uint64_t inList = 0;   // first found in the text, but the list has the address
    std::uint64_t repeated = 0; // the address came earlier in the text
    std::uint64_t withLogin = 0;
    std::vector<FoundProxy> added; // the new ones, in the order found
};

ImportPlan PlanImport(const ScanResult& scan, const ProxyList& list);

// The packed address of an entry's address text when it is written as the scanner writes addresses
// (four parts 1..255, no leading zeros, nothing else); 0 otherwise.
std::uint32_t PlainAddress(std::string_view text);

} // namespace veltrane::import
