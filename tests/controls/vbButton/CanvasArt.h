#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls/vbButton/PixelRegion.h"
#include "controls/vbButton/RasterCanvas.h"

namespace vbButtonTest {

using namespace vbButtonCore;

// The canvas as rows of characters, one per pixel, from a legend of colours; '?' for a colour not in
// the legend. Failing tests then show the picture.
inline std::vector<std::string> Art(const RasterCanvas& canvas, const std::map<ColorRef, char>& legend)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const auto found = legend.find(canvas.Pixel(x, y));
            row.push_back(found == legend.end() ? '?' : found->second);
        }
        rows.push_back(row);
    }
    return rows;
}

// A region as rows of '#' (inside) and '.' (outside).
inline std::vector<std::string> Art(const PixelRegion& region)
{
    std::vector<std::string> rows;
    for (int y = 0; y < region.Height(); ++y) {
        std::string row;
        for (int x = 0; x < region.Width(); ++x) {
            row.push_back(region.Contains(x, y) ? '#' : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace vbButtonTest
