#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "proxy/ProxyList.h"

namespace veltrane {

// An outside text as it may appear in a message: quoted, control characters shown as '?'.
std::string QuotedText(const std::string& text);

// The proxy list file a command works on, with at least one valid entry; nothing when it is missing,
// cannot be read or has no valid entry, with why in `problem`.
std::optional<ProxyList> ReadToolList(const std::filesystem::path& file, std::string& problem);

} // namespace veltrane
