#pragma once

#include "proxy/ProxyList.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace modFunctions {

// Appends the valid lines of a proxy list text to the list. A line ends at CR LF or a lone CR; a
// lone LF does not end it. Invalid lines are skipped; fields after the port are dropped.
// Returns the number of entries appended.
std::size_t AppendProxyLines(std::string_view text, veltrane::ProxyList& list);

enum class ReadStatus { Read, Missing, Unreadable };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    std::size_t appended = 0;
    std::string error; // the system's reason when Unreadable
};

// Reads a whole proxy list file and appends its valid entries. A file that cannot be opened or read
// adds nothing at all.
ReadResult AppendProxyFile(const std::filesystem::path& path, veltrane::ProxyList& list);

// The file's content for a list: every entry as "address:port" CR LF; an empty list gives "".
std::string FormatProxyFile(const veltrane::ProxyList& list);

struct WriteResult
{
    bool ok = false;
    std::string error; // the system's reason when !ok
};

// Replaces the file atomically: a crash or kill during the save leaves the old file or the new one.
WriteResult WriteProxyFileAtomically(const std::filesystem::path& path, const veltrane::ProxyList& list);

} // namespace modFunctions
