#pragma once

#include "check/CheckResult.h"
#include "check/CheckResultsFile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The last check of every entry, shared by every main window: loaded from the results file when the
// program starts, kept by entry text (so a result stays with its entry whatever happens to the
// list's order or content), and written back after every check.
class CheckResults final : public QObject
{
    Q_OBJECT

public:
    explicit CheckResults(const std::filesystem::path& file, QObject* parent = nullptr);

    // What was wrong with a results file that had to be set aside at start; empty when nothing was.
    const QString& loadProblem() const { return m_loadProblem; }

    const veltrane::CheckResult* find(const std::string& entry) const;
    bool isEmpty() const { return m_results.empty(); }

    // Takes new results in (the views are told once for the lot) and keeps them for the next save.
    void record(const std::vector<veltrane::CheckResult>& results);
    // Writes what changed since the last save into the results file; an error text when it failed.
    QString save();

    // Seconds since 1970 (UTC): what freshness, cooldowns and "Checked" are measured against.
    std::int64_t now() const { return m_clock(); }
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

signals:
    void changed();

private:
    veltrane::CheckResultsFile m_file;
    std::unordered_map<std::string, veltrane::CheckResult> m_results;
    std::vector<veltrane::CheckResult> m_unsaved;
    QString m_loadProblem;
    std::function<std::int64_t()> m_clock;
};
