/*
 * Keeps a shape as one byte per pixel, 1 for members and 0 for the rest, and reads it back pixel
 * by pixel or as runs.
 */
#include "controls/vbButton/PixelRegion.h"

#include <algorithm>

namespace vbButtonCore {

// m_inside is sized from the clamped members, which must stay declared before it.
PixelRegion::PixelRegion(int width, int height, bool filled)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_inside(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), filled ? 1 : 0)
{}

bool PixelRegion::Contains(int x, int y) const
{
    // An x equal to m_width would otherwise index the first pixel of the next row.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return false;
    }
    return m_inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                    static_cast<std::size_t>(x)] != 0;
}

void PixelRegion::Include(int x, int y)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                 static_cast<std::size_t>(x)] = 1;
    }
}

void PixelRegion::Exclude(int x, int y)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                 static_cast<std::size_t>(x)] = 0;
    }
}

int PixelRegion::Count() const
{
    // Counts bytes equal to 1, so members must be stored as exactly 1, not just as nonzero.
    return static_cast<int>(std::count(m_inside.begin(), m_inside.end(), std::uint8_t{1}));
}

std::vector<PixelRegion::Span> PixelRegion::Spans() const
{
    std::vector<Span> spans;
    for (int y = 0; y < m_height; ++y) {
        int x = 0;
        while (x < m_width) {
            if (!Contains(x, y)) {
                ++x;
                continue;
            }
            // A row 0 1 1 0 1 yields the runs 1..3 and 4..5, with the right end exclusive. Runs
            // come out top to bottom, then left to right.
            const int left = x;
            while (x < m_width && Contains(x, y)) {
                ++x;
            }
            spans.push_back({y, left, x});
        }
    }
    return spans;
}

} // namespace vbButtonCore
