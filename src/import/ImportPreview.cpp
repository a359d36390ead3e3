#include "import/ImportPreview.h"

#include <algorithm>

namespace veltrane::import {

ImportPreview PreviewOf(const ImportPlan& plan, const ScanResult& scan, std::size_t listed)
{
    ImportPreview preview;
    const std::size_t total = plan.added.size();
    const std::size_t shown = std::min(total, listed);
    preview.addedHeading = "Entries to add: " + std::to_string(total);
    if (shown < total)
        preview.addedHeading += " (the first " + std::to_string(shown) + " are listed)";
    preview.added.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        preview.added.push_back(plan.added[i].proxyText());
    preview.socks = SocksNotTakenText(scan.socks);
    return preview;
}

} // namespace veltrane::import
