#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/CheckResult.h"

namespace veltrane {

// What the window may pick among: entries whose last check worked and is recent enough.
struct WorkingPickRules
{
    static constexpr std::int64_t DefaultFreshSeconds = 30 * 60;
    std::int64_t freshSeconds = DefaultFreshSeconds;

    bool counts(const CheckResult& result, std::int64_t now) const
    {
        return result.working() && now - result.checkedAt <= freshSeconds;
    }
};

// The result of the entry at a list position, or nullptr when it was never checked.
using ResultAt = std::function<const CheckResult*(std::size_t position)>;

// Positions (0-based, in list order) of the entries the rules count as working.
std::vector<std::size_t> WorkingPositions(std::size_t count, const ResultAt& resultAt,
                                          const WorkingPickRules& rules, std::int64_t now);

// The one spelling of the proxy an entry names ("010.1.2.3:0080 " and "10.1.2.3:80" are one proxy):
// results are kept and found under it, so one check shows on every spelling. An entry that names
// no proxy keeps its text, blanks trimmed.
std::string CheckKey(std::string_view entry);
// The same into `key`, whose room is used again: no allocation per entry over a whole list.
void CheckKeyInto(std::string_view entry, std::string& key);

// The entries' keys in their order, each only at its first place: a list may hold a proxy twice,
// in one spelling or in several, and it needs one check.
std::vector<std::string> UniqueEntries(std::vector<std::string> entries);

// The working positions in the order a random pick tries them: a uniform random order, so the first
// is a uniform pick among them and each later one a uniform pick among those left.
std::vector<std::size_t> RandomTryOrder(std::vector<std::size_t> working, std::mt19937_64& generator);

// The working positions, fastest first byte first (list order among equals).
std::vector<std::size_t> FastestTryOrder(std::vector<std::size_t> working, const ResultAt& resultAt);

// Entries that failed their re-check rest for a while before rotation tries them again.
class CooldownList final
{
public:
    static constexpr std::int64_t DefaultSeconds = 10 * 60;
    explicit CooldownList(std::int64_t seconds = DefaultSeconds) : m_seconds(seconds) {}

    void cool(const std::string& entry, std::int64_t now) { m_until[entry] = now + m_seconds; }
    bool resting(const std::string& entry, std::int64_t now) const;
    void clear() { m_until.clear(); }

private:
    std::int64_t m_seconds;
    std::unordered_map<std::string, std::int64_t> m_until;
};

} // namespace veltrane
