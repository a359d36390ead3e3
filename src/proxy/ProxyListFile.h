#pragma once

#include "proxy/ProxyList.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace modFunctions {

// Told of every line read, with whether it became an entry (then the list's last one).
using LineObserver = std::function<void(std::string_view line, bool taken)>;

// Appends the valid lines of a proxy list text to the list. A line ends at CR LF or a lone CR; a
// lone LF does not end it. Invalid lines are skipped; fields after the port are dropped.
// Returns the number of entries appended.
std::size_t AppendProxyLines(std::string_view text, veltrane::ProxyList& list,
                             const LineObserver& observe = {});

enum class ReadStatus { Read, Missing, Unreadable };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    std::size_t appended = 0;
    std::string error; // the system's reason when Unreadable
};

// Reads a whole proxy list file and appends its valid entries. A file that cannot be opened or read
// adds nothing at all: that includes a folder, a pipe or a device (only regular files are read) and a
// file too big for the memory left. No file at the path (or a missing folder on the way) is Missing.
// The observer may have seen lines of a read that ends Unreadable; nothing of them is in the list.
ReadResult AppendProxyFile(const std::filesystem::path& path, veltrane::ProxyList& list,
                           const LineObserver& observe = {});

// The file's content for a list: every entry as "address:port" CR LF; an empty list gives "".
std::string FormatProxyFile(const veltrane::ProxyList& list);

struct WriteResult
{
    bool ok = false;
    std::string error; // the system's reason when !ok
};

// Replaces the file atomically: a crash or kill during the save leaves the old file or the new one.
// The new content goes to a temporary file beside it, is flushed to the disk and renamed over the
// file; on failure the temporary file is removed and `error` names the step, the file and the
// system's reason. The new file keeps the old one's permissions; a symbolic link stays a link and
// the file it points to is replaced.
WriteResult WriteProxyFileAtomically(const std::filesystem::path& path, const veltrane::ProxyList& list);

} // namespace modFunctions
