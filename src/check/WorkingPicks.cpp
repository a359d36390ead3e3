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

namespace {

// A number of 1 to `digits` digits without a leading zero, from `low` to `high`, at the start of
// `text`; its length, or 0.
std::size_t PlainNumber(std::string_view text, std::size_t digits, unsigned low, unsigned high)
{
    std::size_t length = 0;
    unsigned value = 0;
    while (length < text.size() && length <= digits && text[length] >= '0' && text[length] <= '9')
        value = value * 10 + static_cast<unsigned>(text[length++] - '0');
    if (length == 0 || length > digits || (text[0] == '0') || value < low || value > high)
        return 0;
    return length;
}

// Already in the one spelling ("10.1.2.3:80": plain decimal, nothing around it), as most entries
// are: the key is the text itself, and a list of a million entries is keyed without parsing each.
bool IsCheckKey(std::string_view text)
{
    for (int part = 0; part < 4; ++part) {
        const std::size_t length = PlainNumber(text, 3, 1, 255);
        if (length == 0 || length == text.size() || text[length] != (part < 3 ? '.' : ':'))
            return false;
        text.remove_prefix(length + 1);
    }
    return PlainNumber(text, 5, 1, 65535) == text.size() && !text.empty();
}

} // namespace

std::string CheckKey(std::string_view entry)
{
    std::string key;
    CheckKeyInto(entry, key);
    return key;
}

void CheckKeyInto(std::string_view entry, std::string& key)
{
    if (IsCheckKey(entry))
        key.assign(entry);
    else if (const std::optional<ProxyEndpoint> proxy = ProxyEndpoint::fromProxyText(entry))
        key = proxy->text();
    else
        key.assign(TrimBlanks(entry));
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
