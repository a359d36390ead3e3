#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "check/CheckResult.h"
#include "proxy/AtomicFile.h"

namespace veltrane {

// The last check of every entry, kept beside the list (never inside it: the list file's format
// stays as it is). One line per entry, tab-separated, after a header line:
//   entry outcome status connect-ms ttfb-ms anonymity checked-at detail
// A file that does not read as such is set aside (renamed with ".damaged") and started anew; it
// never stops a check.
class CheckResultsFile final
{
public:
    explicit CheckResultsFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // $XDG_STATE_HOME/Veltrane/check-results.tsv (default ~/.local/state); on Windows
    // %LOCALAPPDATA%\Veltrane\check-results.tsv.
    static std::filesystem::path defaultPath();

    struct Loaded
    {
        std::map<std::string, CheckResult> results; // by entry
        std::string problem;                        // what was wrong with a file that was set aside
    };
    Loaded load() const;

    // Replaces the kept results of these entries (others stay), atomically; creates the folder.
    AtomicWriteResult merge(const std::vector<CheckResult>& results) const;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace veltrane
