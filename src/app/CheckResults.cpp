#include "app/CheckResults.h"

#include <chrono>

CheckResults::CheckResults(const std::filesystem::path& file, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_clock([] {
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

const veltrane::CheckResult* CheckResults::find(const std::string& entry) const
{
    const auto found = m_results.find(entry);
    return found == m_results.end() ? nullptr : &found->second;
}

void CheckResults::record(const std::vector<veltrane::CheckResult>& results)
{
    if (results.empty())
        return;
    for (const veltrane::CheckResult& result : results)
        m_results.insert_or_assign(result.entry, result);
    m_unsaved.insert(m_unsaved.end(), results.begin(), results.end());
    emit changed();
}

QString CheckResults::save()
{
    if (m_unsaved.empty())
        return {};
    const veltrane::AtomicWriteResult written = m_file.merge(m_unsaved);
    if (!written.ok)
        return QString::fromStdString(written.error);
    m_unsaved.clear();
    return {};
}
