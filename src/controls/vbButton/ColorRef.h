#pragma once

#include <cstdint>

namespace vbButtonCore {

// A colour as the control's colour properties hold it: red in the low byte, then green, then blue,
// high byte 0. A value with the high bit set is a system-colour reference (see TranslateColor).
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8) |
           (static_cast<ColorRef>(blue & 0xFF) << 16);
}

constexpr int RedOf(ColorRef colour)
{
    return static_cast<int>(colour & 0xFF);
}
constexpr int GreenOf(ColorRef colour)
{
    return static_cast<int>((colour >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef colour)
{
    return static_cast<int>((colour >> 16) & 0xFF);
}

// The canvas stores 0xFFRRGGBB words, the layout of a 32-bit RGB image, so an adapter can wrap its
// pixels without converting them.
constexpr std::uint32_t ToPixel(ColorRef colour)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(colour)) << 8) | static_cast<std::uint32_t>(BlueOf(colour));
}

constexpr ColorRef FromPixel(std::uint32_t pixel)
{
    return Rgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
               static_cast<int>(pixel & 0xFF));
}

} // namespace vbButtonCore
