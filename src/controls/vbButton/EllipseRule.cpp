#include "controls/vbButton/EllipseRule.h"

#include <cstdint>

namespace vbButtonCore {

bool InsideEllipse(int px, int py, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) {
        return false;
    }
    // Twice the pixel centre's offset from the ellipse's centre, so that both stay whole numbers.
    const std::int64_t u = 2 * static_cast<std::int64_t>(px - x) + 1 - w;
    const std::int64_t v = 2 * static_cast<std::int64_t>(py - y) + 1 - h;
    const std::int64_t ww = static_cast<std::int64_t>(w) * w;
    const std::int64_t hh = static_cast<std::int64_t>(h) * h;
    return u * u * hh + v * v * ww <= ww * hh;
}

} // namespace vbButtonCore
