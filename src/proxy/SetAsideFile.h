#pragma once

#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace modFunctions {

// The lines of a backup file that its next save would not write back as they stood: lines that are
// not proxies (a host name, a typo), and proxies whose extra fields the list drops. Empty lines hold
// nothing and are not collected. Collect them while reading, into `lines`, from the list being read into.
LineObserver CollectSetAsideLines(std::vector<std::string>& lines, const veltrane::ProxyList& list);

struct SetAsideResult
{
    bool ok = false;
    std::size_t added = 0; // lines not in the file before
    std::string error;     // the step, the file and the system's reason when !ok
};

// Appends the lines to the file, each followed by CR LF, creating the file when missing. The file is
// only ever appended to, never rewritten. A line that the file already holds is not added again, nor
// is a line twice in one call, so a list read twice (a run that ended before saving) adds nothing
// the second time.
SetAsideResult AppendSetAsideLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

} // namespace modFunctions
