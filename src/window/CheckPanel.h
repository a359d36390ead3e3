#pragma once

#include "check/CheckResult.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace veltrane::window {

// The check's status bar panel, "Checked 11 / 11, 4 working": during a run it shows the run's own
// progress; once the run has ended, its working figure follows the results of the run's entries, so
// that a later re-check that found one dead (or working again) shows.
class CheckPanel final
{
public:
    using ResultOf = std::function<const veltrane::CheckResult*(const std::string& entry)>;

    static std::string Text(std::size_t done, std::size_t total, std::size_t working);

    void started();
    // The text while the run goes on.
    std::string during(std::size_t done, std::size_t total, std::size_t working) const;
    // `entries`: the ones the run checked (handed over by the run, made on its own thread).
    void ended(std::size_t done, std::size_t total,
               std::shared_ptr<const std::unordered_set<std::string>> entries);
    // The text after results changed; nothing while a run goes on or before the first run ended.
    std::optional<std::string> afterResults(const ResultOf& resultOf) const;

private:
    std::shared_ptr<const std::unordered_set<std::string>> m_entries;
    bool m_running = false;
    bool m_ended = false;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
};

} // namespace veltrane::window
