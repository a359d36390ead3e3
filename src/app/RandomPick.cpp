#include "app/RandomPick.h"

#include <algorithm>
#include <cmath>

namespace veltrane {

float UnitFloat(std::uint32_t bits)
{
    return static_cast<float>(bits >> 8) / 16777216.0f;
}

int RandomPosition(int count, float r)
{
    if (count < 1)
        return 0;
    // Truncation, not rounding: rounding r x (count - 1) would give the first and the last entry
    // half the share of the others.
    const double share = std::floor(static_cast<double>(r) * count);
    return std::clamp(static_cast<int>(share) + 1, 1, count);
}

} // namespace veltrane
