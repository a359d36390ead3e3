#pragma once

#include "check/CheckResult.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::window {

// The check's status bar panel, "Checked 11 / 11, 4 working": during a run it shows the run's own
// progress; once the run has ended, its working figure follows the results of the run's entries, so
// that a later re-check that found one dead (or working again) shows.
class CheckPanel final
{
public:
    using ResultOf = std::function<const veltrane::CheckResult*(const std::string& entry)>;

    static std::string Text(std::size_t done, std::size_t total, std::size_t working);

    void started(std::vector<std::string> entries);
    // The text while the run goes on.
    std::string during(std::size_t done, std::size_t total, std::size_t working) const;
    void ended(std::size_t done, std::size_t total);
    // The text after results changed; nothing while a run goes on or before the first run ended.
    std::optional<std::string> afterResults(const ResultOf& resultOf) const;

private:
    std::vector<std::string> m_entries;
    bool m_running = false;
    bool m_ended = false;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
};

} // namespace veltrane::window
