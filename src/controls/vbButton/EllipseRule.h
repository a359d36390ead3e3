#pragma once

#include <cstdint>

namespace vbButtonCore {

// The one rule for ovals, shared by the oval face and the oval window shape so that the face's rim
// lines up with the window's edge: a pixel belongs to the ellipse inscribed in (x, y, x + w, y + h)
// when its centre lies inside or on that ellipse. Exact integer arithmetic, so the set is symmetric.
inline bool InsideEllipse(int px, int py, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) {
        return false;
    }
    const std::int64_t u = 2 * static_cast<std::int64_t>(px - x) + 1 - w; // twice the offset from the centre
    const std::int64_t v = 2 * static_cast<std::int64_t>(py - y) + 1 - h;
    const std::int64_t ww = static_cast<std::int64_t>(w) * w;
    const std::int64_t hh = static_cast<std::int64_t>(h) * h;
    return u * u * hh + v * v * ww <= ww * hh;
}

} // namespace vbButtonCore
