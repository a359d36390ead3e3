#pragma once

#include "check/CheckResult.h"
#include "check/CheckResultsFile.h"
#include "window/Listeners.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veltrane::window {

class WindowLoop;

// The last check of every entry, shared by every main window: loaded from the results file when the
// program starts, kept by entry text (so a result stays with its entry whatever happens to the
// list's order or content), and written back after every check.
class CheckResultsStore final
{
public:
    // `loop`: where a save made on a thread of its own reports back.
    CheckResultsStore(const std::filesystem::path& file, WindowLoop& loop);
    // Waits for a save in progress, then saves what is left.
    ~CheckResultsStore();

    // What was wrong with a results file that had to be set aside at start; empty when nothing was.
    const std::string& loadProblem() const { return m_loadProblem; }

    // Any spelling of the proxy finds its one result.
    const veltrane::CheckResult* find(const std::string& entry) const;
    std::size_t size() const { return m_results.size(); }

    // Room for this many results in all, made at once: growing the table in the middle of a check
    // would stall the window once per doubling.
    void reserve(std::size_t results)
    {
        m_results.reserve(results);
        m_unsaved.reserve(results);
    }

    // Takes new results in (the listeners are told once for the lot) and keeps them for the next save.
    void record(const std::vector<veltrane::CheckResult>& results);
    // Writes what changed since the last save into the results file and waits for it; an error text
    // when it failed.
    std::string save();
    // The same on a thread of its own, so that a check of a huge list never stalls the window; a
    // failure comes back through saveFailed.
    void saveLater();

    // The entries of the list, as a check of all of it found them: results of others older than
    // the file's limit are dropped when it is written.
    void setListed(std::shared_ptr<const std::unordered_set<std::string>> entries)
    {
        m_listed = std::move(entries);
    }

    // Seconds since 1970 (UTC): what freshness, cooldowns and "Checked" are measured against.
    std::int64_t now() const { return m_clock(); }
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // The entries whose results are new (each once).
    Listeners<const std::vector<std::string>&> changed;
    Listeners<const std::string&> saveFailed;
    // A save found the file damaged and set it aside: what was wrong, and where the copy went.
    Listeners<const std::string&> setAside;

private:
    void saveEnded(const std::string& error, const std::vector<veltrane::CheckResult>& batch);
    veltrane::CheckResultsFile::Merged merge(const std::vector<veltrane::CheckResult>& batch,
                                             std::shared_ptr<const std::unordered_set<std::string>> listed,
                                             std::int64_t now) const;
    void waitForSave();

    veltrane::CheckResultsFile m_file;
    WindowLoop& m_loop;
    std::thread m_saver;
    bool m_saveAgain = false;
    std::unordered_map<std::string, veltrane::CheckResult> m_results;
    std::vector<veltrane::CheckResult> m_unsaved;
    std::string m_loadProblem;
    std::function<std::int64_t()> m_clock;
    std::shared_ptr<const std::unordered_set<std::string>> m_listed; // shared with the saver's thread
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace veltrane::window
