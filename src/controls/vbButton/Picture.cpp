/*
 * Stores a picture's pixels and optional coverage row by row, and derives its physical size from
 * the pixel count and resolution. The constructor makes both arrays fit the clamped size, which
 * lets the accessors index them after a bounds check alone.
 */
#include "controls/vbButton/Picture.h"

#include <algorithm>
#include <cmath>

namespace vbButtonCore {

namespace {

int PixelsToHimetric(int pixels, int dpi)
{
    // An inch is 2540 HIMETRIC units, so 32 pixels at 96 dpi give 846.67, rounded to 847.
    return static_cast<int>(std::lround(static_cast<double>(pixels) * 2540.0 / static_cast<double>(dpi)));
}

} // namespace

Picture::Picture(PictureType type, int width, int height, std::vector<ColorRef> pixels,
                 std::vector<std::uint8_t> alpha, int dpi)
    : m_type(type), m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(std::move(pixels)),
      m_alpha(std::move(alpha))
{
    const auto count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_pixels.resize(count, Rgb(0, 0, 0));
    if (!m_alpha.empty()) {
        // Missing coverage counts as opaque. An empty vector is left empty because AlphaAt reads
        // that as opaque throughout.
        m_alpha.resize(count, 255);
    }
    if (dpi <= 0) {
        dpi = 96;
    }
    m_himetricWidth = PixelsToHimetric(m_width, dpi);
    m_himetricHeight = PixelsToHimetric(m_height, dpi);
}

void Picture::SetHimetricSize(int width, int height)
{
    // Changes only the measured size; the pixels and their count stay as they are.
    m_himetricWidth = std::max(width, 0);
    m_himetricHeight = std::max(height, 0);
}

ColorRef Picture::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Rgb(0, 0, 0);
    }
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                    static_cast<std::size_t>(x)];
}

std::uint8_t Picture::AlphaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    if (m_alpha.empty()) {
        return 255;
    }
    return m_alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                   static_cast<std::size_t>(x)];
}

} // namespace vbButtonCore
