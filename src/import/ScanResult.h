#pragma once

#include "import/FoundProxy.h"
#include "import/NotTaken.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::import {

// What a scan of one or more texts found.
struct ScanResult
{
    // The first proxy of every address, in the order found (the list's rule: one entry per address).
    std::vector<FoundProxy> entries;
    std::uint64_t found = 0;     // every proxy found, repeats included
    std::uint64_t repeated = 0;  // found after an earlier one with the same address
    std::uint64_t withLogin = 0; // came with a user name and password, which are not kept
    std::uint64_t socks = 0;     // SOCKS proxies, which are not taken

    // Lines (or objects, table rows) that hold something like an address but gave no proxy: the first
    // ones, up to the scanner's limit.
    std::vector<NotTakenLine> notTaken;
    std::uint64_t notTakenTotal = 0;
    ReasonCounts reasonCounts{};
    std::uint64_t lines = 0; // of every input
};

} // namespace veltrane::import
