#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "proxy/ProxyList.h"

namespace veltrane {

// The proxy list file a command works on, with at least one valid entry; nothing when it is missing,
// cannot be read or has no valid entry, with why in `problem`.
std::optional<ProxyList> ReadToolList(const std::filesystem::path& file, std::string& problem);

} // namespace veltrane
