#include "import/ImportPlan.h"

#include "import/AddressSet.h"

namespace veltrane::import {

std::uint32_t PlainAddress(std::string_view text)
{
    std::uint32_t packed = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return 0;
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && i - start < 4 && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        const std::size_t digits = i - start;
        if (digits == 0 || digits > 3 || text[start] == '0' || value > 255)
            return 0;
        packed = (packed << 8) | value;
    }
    return i == text.size() ? packed : 0;
}

ImportPlan PlanImport(const ScanResult& scan, const ProxyList& list)
{
    // Only addresses written as the scanner writes them can be equal to a found one.
    AddressSet listed;
    for (std::size_t row = 0; row < list.size(); ++row) {
        if (const std::uint32_t address = PlainAddress(list.address(row)))
            listed.insert(address);
    }
    ImportPlan plan;
    plan.found = scan.found;
    plan.repeated = scan.repeated;
    plan.withLogin = scan.withLogin;
    for (const FoundProxy& entry : scan.entries) {
        if (listed.contains(entry.address))
            ++plan.inList;
        else
            plan.added.push_back(entry);
    }
    return plan;
}

} // namespace veltrane::import
