#include "window/CheckResultsStore.h"

#include "check/WorkingPicks.h"
#include "window/WindowLoop.h"

#include <chrono>
#include <utility>

namespace veltrane::window {

CheckResultsStore::CheckResultsStore(const std::filesystem::path& file, WindowLoop& loop)
    : m_file(file), m_loop(loop), m_clock([] {
          return std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      })
{
    veltrane::CheckResultsFile::Loaded loaded = m_file.load();
    m_loadProblem = std::move(loaded.problem);
    for (auto& [entry, result] : loaded.results)
        m_results.emplace(entry, std::move(result));
}

CheckResultsStore::~CheckResultsStore()
{
    *m_alive = false;
    waitForSave();
    save();
}

const veltrane::CheckResult* CheckResultsStore::find(const std::string& entry) const
{
    if (m_results.empty())
        return nullptr; // before any check: asked for every entry of the list as it opens
    thread_local std::string key;
    veltrane::CheckKeyInto(entry, key);
    const auto found = m_results.find(key);
    return found == m_results.end() ? nullptr : &found->second;
}

void CheckResultsStore::record(const std::vector<veltrane::CheckResult>& results)
{
    if (results.empty())
        return;
    std::vector<std::string> entries;
    entries.reserve(results.size());
    for (const veltrane::CheckResult& result : results) {
        m_results.insert_or_assign(result.entry, result);
        entries.push_back(result.entry);
    }
    m_unsaved.insert(m_unsaved.end(), results.begin(), results.end());
    changed(entries);
}

std::string CheckResultsStore::save()
{
    waitForSave();
    if (m_unsaved.empty())
        return {};
    const veltrane::CheckResultsFile::Merged written = merge(m_unsaved, m_listed, now());
    if (!written.setAside.empty())
        setAside(written.setAside);
    if (!written.ok)
        return written.error;
    m_unsaved.clear();
    return {};
}

void CheckResultsStore::saveLater()
{
    if (m_saver.joinable()) {
        m_saveAgain = true; // after the one in progress
        return;
    }
    if (m_unsaved.empty())
        return;
    auto batch = std::make_shared<std::vector<veltrane::CheckResult>>(std::exchange(m_unsaved, {}));
    m_saver = std::thread([this, batch, alive = m_alive, listed = m_listed, now = now()] {
        const veltrane::CheckResultsFile::Merged written = merge(*batch, listed, now);
        // On the window's thread, and not at all once this store is gone (its destructor waits for
        // this thread first).
        m_loop.post([this, alive, batch, error = written.ok ? std::string() : written.error,
                     aside = written.setAside] {
            if (!*alive)
                return;
            if (!aside.empty())
                setAside(aside);
            saveEnded(error, *batch);
        });
    });
}

veltrane::CheckResultsFile::Merged
CheckResultsStore::merge(const std::vector<veltrane::CheckResult>& batch,
                         std::shared_ptr<const std::unordered_set<std::string>> listed,
                         std::int64_t now) const
{
    if (!listed)
        return m_file.merge(batch);
    return m_file.merge(
        batch, [&listed](const std::string& entry) { return listed->count(entry) > 0; }, now);
}

void CheckResultsStore::saveEnded(const std::string& error, const std::vector<veltrane::CheckResult>& batch)
{
    if (m_saver.joinable())
        m_saver.join();
    if (!error.empty()) {
        // Kept for the next save; the user hears of it once.
        m_unsaved.insert(m_unsaved.begin(), batch.begin(), batch.end());
        m_saveAgain = false;
        saveFailed(error);
        return;
    }
    if (std::exchange(m_saveAgain, false))
        saveLater();
}

void CheckResultsStore::waitForSave()
{
    // A save of its own after the background one keeps the newest results last in the file.
    if (m_saver.joinable())
        m_saver.join();
}

} // namespace veltrane::window
