/*
 * Chooses the message for a pick that found nothing, from whether every entry has a recent result.
 */
#include "window/WorkingPickTexts.h"

namespace veltrane::window {

std::string NoWorkingEntryText(bool everyEntryFreshlyChecked)
{
    if (everyEntryFreshlyChecked)
        return "No entry of the list works: every one failed its last check.";
    return "No proxy of the list is known to work. Check the list first.";
}

bool EveryEntryFreshlyChecked(std::size_t count, const veltrane::ResultAt& resultAt,
                              const veltrane::WorkingPickRules& rules, std::int64_t now)
{
    // An empty list has no failed checks to report.
    if (count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const veltrane::CheckResult* result = resultAt(i);
        // An age equal to the limit still counts: with freshSeconds 600, 600 passes and 601 does
        // not.
        if (!result || now - result->checkedAt > rules.freshSeconds)
            return false;
    }
    return true;
}

} // namespace veltrane::window
