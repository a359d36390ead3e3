#include "app/CheckResults.h"

#include "check/WorkingPicks.h"

#include <chrono>
#include <memory>
#include <utility>

CheckResults::CheckResults(const std::filesystem::path& file, QObject* parent)
    : QObject(parent), m_file(file), m_clock([] {
          return std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      })
{
    veltrane::CheckResultsFile::Loaded loaded = m_file.load();
    m_loadProblem = QString::fromStdString(loaded.problem);
    for (auto& [entry, result] : loaded.results)
        m_results.emplace(entry, std::move(result));
}

CheckResults::~CheckResults()
{
    waitForSave();
    save();
}

const veltrane::CheckResult* CheckResults::find(const std::string& entry) const
{
    // Any spelling of the proxy finds its one result.
    const auto found = m_results.find(veltrane::CheckKey(entry));
    return found == m_results.end() ? nullptr : &found->second;
}

void CheckResults::record(const std::vector<veltrane::CheckResult>& results)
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
    emit changed(entries);
}

QString CheckResults::save()
{
    waitForSave();
    if (m_unsaved.empty())
        return {};
    const veltrane::CheckResultsFile::Merged written = merge(m_unsaved, m_listed, now());
    if (!written.setAside.empty())
        emit setAside(QString::fromStdString(written.setAside));
    if (!written.ok)
        return QString::fromStdString(written.error);
    m_unsaved.clear();
    return {};
}

void CheckResults::saveLater()
{
    if (m_saver.joinable()) {
        m_saveAgain = true; // after the one in progress
        return;
    }
    if (m_unsaved.empty())
        return;
    auto batch = std::make_shared<std::vector<veltrane::CheckResult>>(std::exchange(m_unsaved, {}));
    m_saver = std::thread([this, batch, listed = m_listed, now = now()] {
        const veltrane::CheckResultsFile::Merged written = merge(*batch, listed, now);
        const QString error = written.ok ? QString() : QString::fromStdString(written.error);
        const QString aside = QString::fromStdString(written.setAside);
        // Queued: runs on the window's thread, and not at all once this object is gone (the
        // destructor waits for this thread first).
        QMetaObject::invokeMethod(
            this,
            [this, error, aside, batch] {
                if (!aside.isEmpty())
                    emit setAside(aside);
                saveEnded(error, *batch);
            },
            Qt::QueuedConnection);
    });
}

veltrane::CheckResultsFile::Merged
CheckResults::merge(const std::vector<veltrane::CheckResult>& batch,
                    std::shared_ptr<const std::unordered_set<std::string>> listed, std::int64_t now) const
{
    if (!listed)
        return m_file.merge(batch);
    return m_file.merge(
        batch, [&listed](const std::string& entry) { return listed->count(entry) > 0; }, now);
}

void CheckResults::saveEnded(const QString& error, const std::vector<veltrane::CheckResult>& batch)
{
    if (m_saver.joinable())
        m_saver.join();
    if (!error.isEmpty()) {
        // Kept for the next save; the user hears of it once.
        m_unsaved.insert(m_unsaved.begin(), batch.begin(), batch.end());
        m_saveAgain = false;
        emit saveFailed(error);
        return;
    }
    if (std::exchange(m_saveAgain, false))
        saveLater();
}

void CheckResults::waitForSave()
{
    // A save of its own after the background one keeps the newest results last in the file.
    if (m_saver.joinable())
        m_saver.join();
}
