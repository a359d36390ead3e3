#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace veltrane {

struct AtomicWriteResult
{
    bool ok = false;
    std::string error; // the step, the file and the system's reason when !ok
};

// Hands the content to `sink` in pieces; returns false when the sink refused a piece.
using ContentWriter = std::function<bool(const std::function<bool(std::string_view)>& sink)>;

// Replaces the file at `path` atomically: a crash or kill during the save leaves the old file or the
// new one, never a mix. The content goes to a temporary file beside the target, is flushed to the
// disk and then moved over the target; on failure the temporary file is removed. The new file keeps
// the old one's permissions (its mode on POSIX, its attributes and security on Windows); a link stays
// a link and the file it points to is replaced (or created, when the link dangles). A read-only file
// (on POSIX: no write permission for its owner, or none for this user) is left alone: the save fails. After a
// successful save, temporary files that saves of dead processes left beside the target are removed.
AtomicWriteResult ReplaceFileAtomically(const std::filesystem::path& path, const ContentWriter& write);

} // namespace veltrane
