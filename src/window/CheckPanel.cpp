#include "window/CheckPanel.h"

namespace veltrane::window {

std::string CheckPanel::Text(std::size_t done, std::size_t total, std::size_t working)
{
    return "Checked " + std::to_string(done) + " / " + std::to_string(total) + ", " +
           std::to_string(working) + " working";
}

void CheckPanel::started(std::vector<std::string> entries)
{
    m_entries = std::move(entries);
    m_running = true;
}

std::string CheckPanel::during(std::size_t done, std::size_t total, std::size_t working) const
{
    return Text(done, total, working);
}

void CheckPanel::ended(std::size_t done, std::size_t total)
{
    m_running = false;
    m_ended = true;
    m_done = done;
    m_total = total;
}

std::optional<std::string> CheckPanel::afterResults(const ResultOf& resultOf) const
{
    if (m_running || !m_ended)
        return std::nullopt;
    std::size_t working = 0;
    for (const std::string& entry : m_entries) {
        const veltrane::CheckResult* result = resultOf(entry);
        if (result && result->working())
            ++working;
    }
    return Text(m_done, m_total, working);
}

} // namespace veltrane::window
