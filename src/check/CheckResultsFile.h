#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check/CheckResult.h"
#include "proxy/AtomicFile.h"

namespace veltrane {

// The last check of every entry, kept beside the list (never inside it: the list file's format
// stays as it is). One line per entry, tab-separated, after a header line:
//   entry outcome status connect-ms ttfb-ms anonymity checked-at detail
// Readers and writers take a lock beside it (so that two checks at once both keep their results);
// the file is the user's alone (it tells which proxies they use). A file that does not read as such
// is set aside under a name of its own (".damaged", ".damaged.2", ...) and started anew; it never
// stops a check.
class CheckResultsFile final
{
public:
    // Results of entries that are in no list are dropped this long after their check.
    static constexpr std::int64_t UnlistedSeconds = 30 * 24 * 3600;

    explicit CheckResultsFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // $XDG_STATE_HOME/Veltrane/check-results.tsv (default ~/.local/state); on Windows
    // %LOCALAPPDATA%\Veltrane\check-results.tsv.
    static std::filesystem::path defaultPath();

    struct Loaded
    {
        std::map<std::string, CheckResult> results; // by entry
        // What was wrong with a file that was set aside, and where it went; empty when nothing was.
        std::string problem;
    };
    Loaded load() const;

    // Whether an entry is in a list the writer knows; results of others that are older than
    // UnlistedSeconds are dropped. Without one, nothing is dropped.
    using Listed = std::function<bool(const std::string& entry)>;

    struct Merged : AtomicWriteResult
    {
        std::string setAside; // as Loaded::problem, for the file found on disk under the lock
    };
    // Replaces the kept results of these entries (others stay), atomically, with the file on disk
    // read again under the lock; creates the folder.
    Merged merge(const std::vector<CheckResult>& results, const Listed& listed = {},
                 std::int64_t now = 0) const;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path lockPath() const;

private:
    Loaded loadLocked(bool maySetAside) const;
    std::string setAside(const std::string& problem) const;

    std::filesystem::path m_path;
};

} // namespace veltrane
