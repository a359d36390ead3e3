#pragma once

#include <cstdint>

#include "controls/vbButton/ColorRef.h"
#include "controls/vbButton/SystemColorTable.h"

namespace vbButtonCore {

// Moves red and green by amount and blue by amount, or by blue * amount / 192 when proportionalBlue
// is set (so a shift keeps a blue tint in proportion). softBevel halves the amount first, truncating
// toward zero. Channels clamp in the direction of the shift; an amount of 0 returns the colour.
ColorRef ShiftColor(ColorRef colour, int amount, bool proportionalBlue, bool softBevel);

// Squeezes each channel's 0..255 into level..255.
ColorRef TintColor(ColorRef colour, int level);

// Resolves a colour property: a value with the high byte 0x80 names a system colour by the index in
// its low word (black when the table has no such index); any other value is a plain colour, of which
// the low three bytes count.
ColorRef TranslateColor(std::uint32_t oleColour, const SystemColorTable& systemColors);

// The high-bit form of a system-colour reference, as colour properties may store it.
constexpr std::uint32_t SystemColorReference(int index)
{
    return 0x80000000u | static_cast<std::uint32_t>(index);
}

} // namespace vbButtonCore
