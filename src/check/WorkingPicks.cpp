#include "check/WorkingPicks.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "proxy/AsciiText.h"
#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

std::vector<std::size_t> WorkingPositions(std::size_t count, const ResultAt& resultAt,
                                          const WorkingPickRules& rules, std::int64_t now)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < count; ++i) {
        const CheckResult* result = resultAt(i);
        if (result && rules.counts(*result, now)) {
            positions.push_back(i);
        }
    }
    return positions;
}

std::string CheckKey(std::string_view entry)
{
    if (const std::optional<ProxyEndpoint> proxy = ProxyEndpoint::fromProxyText(entry)) {
        return proxy->text();
    }
    return std::string(TrimBlanks(entry));
}

std::vector<std::string> UniqueEntries(std::vector<std::string> entries)
{
    for (std::string& entry : entries) {
        entry = CheckKey(entry);
    }
    std::unordered_set<std::string> seen;
    std::erase_if(entries, [&seen](const std::string& entry) { return !seen.insert(entry).second; });
    return entries;
}

std::vector<std::size_t> RandomTryOrder(std::vector<std::size_t> working, std::mt19937_64& generator)
{
    // Fisher-Yates with an exact uniform draw at every step.
    for (std::size_t i = working.size(); i > 1; --i) {
        std::uniform_int_distribution<std::size_t> draw(0, i - 1);
        std::swap(working[i - 1], working[draw(generator)]);
    }
    return working;
}

std::vector<std::size_t> FastestTryOrder(std::vector<std::size_t> working, const ResultAt& resultAt)
{
    const auto speed = [&resultAt](std::size_t position) {
        const CheckResult* result = resultAt(position);
        return result && result->ttfbMs ? *result->ttfbMs : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(working.begin(), working.end(),
                     [&speed](std::size_t a, std::size_t b) { return speed(a) < speed(b); });
    return working;
}

bool CooldownList::resting(const std::string& entry, std::int64_t now) const
{
    const auto found = m_until.find(entry);
    return found != m_until.end() && now < found->second;
}

} // namespace veltrane
