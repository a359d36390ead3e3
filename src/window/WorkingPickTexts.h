#pragma once

#include "check/WorkingPicks.h"

#include <string>

namespace veltrane::window {

// What a pick among working entries says when none is left to pick. `everyEntryFreshlyChecked`:
// every entry of the list has a result recent enough to count (so none works); otherwise some are
// unknown and a check would tell.
std::string NoWorkingEntryText(bool everyEntryFreshlyChecked);

// Whether every one of `count` entries has a result the pick rules count as recent.
bool EveryEntryFreshlyChecked(std::size_t count, const veltrane::ResultAt& resultAt,
                              const veltrane::WorkingPickRules& rules, std::int64_t now);

} // namespace veltrane::window
