#pragma once

#include "proxy/ProxyList.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace modFunctions {

// Told of every line read, with whether it became an entry (then the list's last one).
using LineObserver = std::function<void(std::string_view line, bool taken)>;

// Calls `each` with every line of the text, without its end. A line ends at CR LF or at a lone CR; a
// lone LF is part of the line. An empty text has no lines; a text that ends with a line end has an
// empty last line.
template <typename Each> void ForEachLine(std::string_view text, Each&& each)
{
    if (text.empty())
        return;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        each(std::string_view(p, static_cast<std::size_t>((cr ? cr : end) - p)));
        if (!cr)
            return;
        p = cr + 1;
        if (p != end && *p == '\n')
            ++p;
    }
}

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

// Reads a whole regular file into `content` (empty unless Read). Anything else (a folder, a pipe, a
// device) is Unreadable: a pipe would block and a device may never end.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content);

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
