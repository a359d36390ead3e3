#pragma once

#include "import/ImportPlan.h"
#include "import/ScanResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace veltrane::import {

// Entries the preview lists of those an import would add; the total is shown beside them.
inline constexpr std::size_t PreviewEntries = 300;

// What the import preview shows of a plan beside its counts, told without the toolkit.
struct ImportPreview
{
    std::string addedHeading;       // "Entries to add: 350 (the first 300 are listed)"
    std::vector<std::string> added; // "10.1.2.3:8080", in the order they would be added
    std::string socks;              // "8 SOCKS proxies not taken: ...", empty for none
};

ImportPreview PreviewOf(const ImportPlan& plan, const ScanResult& scan, std::size_t listed = PreviewEntries);

} // namespace veltrane::import
