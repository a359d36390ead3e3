// The window shape of each button type and the copy of the captured background of type 11.
#include "controls/vbButton/ButtonEngine.h"

#include <utility>

#include "controls/vbButton/EllipseRule.h"

namespace vbButtonCore {

void ButtonEngine::BuildRegion()
{
    ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    PixelRegion region(W, H, true);
    switch (r.ButtonType) {
    case 1:
    case 14:
        region.Exclude(0, 0);
        region.Exclude(W - 1, 0);
        region.Exclude(0, H - 1);
        region.Exclude(W - 1, H - 1);
        break;
    case 5:
        region.Exclude(0, H - 1);
        region.Exclude(W - 1, 0);
        break;
    case 3:
    case 4: {
        const std::pair<int, int> cut[] = {{0, 0},     {1, 0},         {0, 1},         {W - 2, 0},
                                           {W - 1, 0}, {W - 1, 1},     {0, H - 1},     {1, H - 1},
                                           {0, H - 2}, {W - 2, H - 1}, {W - 1, H - 1}, {W - 1, H - 2}};
        for (const auto& [x, y] : cut) {
            region.Exclude(x, y);
        }
        break;
    }
    case 13:
        region = PixelRegion(W, H, false);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (InsideEllipse(x, y, 0, 0, W, H)) {
                    region.Include(x, y);
                }
            }
        }
        break;
    default:
        break;
    }
    r.ButtonRegion = std::move(region);
}

void ButtonEngine::CopyBackground()
{
    // A control that was never shown has nothing captured and copies nothing; a bitmap from before a
    // resize covers only its own size.
    const ButtonRecord& r = m_record;
    if (r.BackgroundBitmap) {
        m_canvas.CopyFrom(*r.BackgroundBitmap, 0, 0, 0, 0, r.ClientWidth, r.ClientHeight);
    }
}

} // namespace vbButtonCore
