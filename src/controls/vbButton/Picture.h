#pragma once

#include <cstdint>
#include <vector>

#include "controls/vbButton/ColorRef.h"

namespace vbButtonCore {

// The picture kinds a button draws: a bitmap is copied as it is; an icon is first drawn over the
// mask colour, so its transparent parts take that colour.
enum class PictureType { Bitmap = 1, Icon = 3 };

// A picture of the control (PictureNormal, PictureOver): pixels plus its size in HIMETRIC units
// (hundredths of a millimetre), from which the control measures it at the screen's resolution.
class Picture final
{
public:
    Picture() = default;
    // pixels row after row, width x height of them; alpha (icons only) the coverage of each pixel,
    // empty for an opaque picture. The HIMETRIC size is taken as if the pixels were at dpi.
    Picture(PictureType type, int width, int height, std::vector<ColorRef> pixels,
            std::vector<std::uint8_t> alpha = {}, int dpi = 96);

    PictureType Type() const { return m_type; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int HimetricWidth() const { return m_himetricWidth; }
    int HimetricHeight() const { return m_himetricHeight; }
    void SetHimetricSize(int width, int height);

    // Black outside the picture.
    ColorRef PixelAt(int x, int y) const;
    // 255 (opaque) for bitmaps and pictures without coverage; 0 outside the picture.
    std::uint8_t AlphaAt(int x, int y) const;

private:
    PictureType m_type = PictureType::Bitmap;
    int m_width = 0;
    int m_height = 0;
    int m_himetricWidth = 0;
    int m_himetricHeight = 0;
    std::vector<ColorRef> m_pixels;
    std::vector<std::uint8_t> m_alpha;
};

} // namespace vbButtonCore
