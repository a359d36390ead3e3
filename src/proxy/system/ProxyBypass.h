#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The entries of an option list's bypass text: split at ";" (the platform's separator), blanks
// around each removed, empty ones dropped.
std::vector<std::string> BypassEntries(std::string_view bypass);

// The user's own bypass entries with each entry of `bypass` added at the end when it is missing
// (compared without regard to case, as host names are). Nothing of the user's is removed or moved.
std::vector<std::string> WithBypassEntries(std::vector<std::string> userEntries, std::string_view bypass);

// Entries joined by ";", for showing a store's bypass list in one text.
std::string JoinBypassEntries(const std::vector<std::string>& entries, std::string_view separator = ";");

// A comma-separated list as KDE keeps it ("localhost,127.0.0.1"), split and trimmed.
std::vector<std::string> SplitCommaList(std::string_view text);

} // namespace veltrane
