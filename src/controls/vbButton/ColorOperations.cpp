/*
 * Arithmetic on the channels of plain colours, and the lookup that first turns a stored colour
 * property into one.
 */
#include "controls/vbButton/ColorOperations.h"

#include <algorithm>

namespace vbButtonCore {

ColorRef ShiftColor(ColorRef colour, int amount, bool proportionalBlue, bool softBevel)
{
    if (softBevel) {
        amount /= 2;
    }
    if (amount == 0) {
        return colour;
    }
    int red = RedOf(colour) + amount;
    int green = GreenOf(colour) + amount;
    // Blue 96 with amount 64 gains 96 * 64 / 192 = 32 and becomes 128; a blue of 0 stays 0.
    int blue = proportionalBlue ? BlueOf(colour) + (BlueOf(colour) * amount) / 192 : BlueOf(colour) + amount;
    // Rgb keeps only the low byte of a channel, so without the clamp 260 would wrap to 4.
    if (amount > 0) {
        red = std::min(red, 255);
        green = std::min(green, 255);
        blue = std::min(blue, 255);
    } else {
        red = std::max(red, 0);
        green = std::max(green, 0);
        blue = std::max(blue, 0);
    }
    return Rgb(red, green, blue);
}

ColorRef TintColor(ColorRef colour, int level)
{
    const auto tint = [level](int channel) {
        // At level 100, channel 0 gives 100, 128 gives 177 and 255 stays 255.
        return std::clamp(level + ((255 - level) * channel) / 255, 0, 255);
    };
    return Rgb(tint(RedOf(colour)), tint(GreenOf(colour)), tint(BlueOf(colour)));
}

ColorRef TranslateColor(std::uint32_t oleColour, const SystemColorTable& systemColors)
{
    if ((oleColour & 0xFF000000u) == 0x80000000u) {
        return systemColors.GetSysColor(static_cast<int>(oleColour & 0xFFFFu));
    }
    return oleColour & 0x00FFFFFFu;
}

} // namespace vbButtonCore
