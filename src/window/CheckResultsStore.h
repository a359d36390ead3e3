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

    const veltrane::CheckResult* find(const std::string& entry) const;

    // Takes new results in (the listeners are told once for the lot) and keeps them for the next save.
    void record(const std::vector<veltrane::CheckResult>& results);
    // Writes what changed since the last save into the results file and waits for it; an error text
    // when it failed.
    std::string save();
    // The same on a thread of its own, so that a check of a huge list never stalls the window; a
    // failure comes back through saveFailed.
    void saveLater();

    // Seconds since 1970 (UTC): what freshness, cooldowns and "Checked" are measured against.
    std::int64_t now() const { return m_clock(); }
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // The entries whose results are new (each once).
    Listeners<const std::vector<std::string>&> changed;
    Listeners<const std::string&> saveFailed;

private:
    void saveEnded(const std::string& error, const std::vector<veltrane::CheckResult>& batch);
    void waitForSave();

    veltrane::CheckResultsFile m_file;
    WindowLoop& m_loop;
    std::thread m_saver;
    bool m_saveAgain = false;
    std::unordered_map<std::string, veltrane::CheckResult> m_results;
    std::vector<veltrane::CheckResult> m_unsaved;
    std::string m_loadProblem;
    std::function<std::int64_t()> m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace veltrane::window
