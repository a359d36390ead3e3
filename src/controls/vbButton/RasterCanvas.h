#pragma once

#include <cstdint>
#include <vector>

#include "controls/vbButton/ColorRef.h"
#include "controls/vbButton/Rect.h"

namespace vbButtonCore {

// The control's persistent image: 32-bit pixels, (0, 0) top left, plus the drawing primitives every
// face is made of. All drawing clips to the canvas.
//
// Pixel rules:
// - Boxes (fills, frames) cover x .. x + w - 1 and y .. y + h - 1; a frame is a one-pixel border on the
//   inside of its box. A box with a width or height of 0 or less draws nothing.
// - A line covers its start point and leaves out its end point, so lines drawn end to start meet
//   without drawing a pixel twice.
// - Diagonal lines follow the grid-intersection (diamond) convention of cosmetic lines: one pixel per
//   column when the line is wider than tall, one per row otherwise, at the pixel nearest the exact
//   line; where the line passes exactly halfway between two pixels, the upper one (wide lines) or the
//   left one (tall lines) is taken, whatever the direction of the line.
class RasterCanvas final
{
public:
    RasterCanvas() = default;
    RasterCanvas(int width, int height, ColorRef fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Keeps the pixels of the overlapping part; new pixels are black.
    void Resize(int width, int height);
    void Clear(ColorRef colour = 0);

    // Black outside the canvas.
    ColorRef Pixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef colour);

    // The raw 0xFFRRGGBB words, row after row, for adapters that wrap the image.
    std::uint32_t* Bits() { return m_pixels.data(); }
    const std::uint32_t* Bits() const { return m_pixels.data(); }
    int BytesPerLine() const { return m_width * 4; }

    void FillBox(int x, int y, int w, int h, ColorRef colour);
    void FrameBox(int x, int y, int w, int h, ColorRef colour);
    void DrawLine(int x1, int y1, int x2, int y2, ColorRef colour);
    void SetDot(int x, int y, ColorRef colour) { SetPixel(x, y, colour); }

    // An oval inscribed in (x, y, x + w, y + h) (see EllipseRule.h): a rim two pixels wide in
    // penColour around an inside of brushColour.
    void DrawOval(int x, int y, int w, int h, ColorRef penColour, ColorRef brushColour);

    // A raised or sunken edge of two rings around the whole canvas, drawn as one pen path:
    // c1 left and top of the outer ring, c2 its right and bottom, c3 and c4 the same for the inner
    // ring. inset moves both rings one pixel in; single draws the outer ring only. Every line leaves
    // out its end point, so each corner takes the colour of the edge that reaches it; the path starts
    // and ends in the bottom-left corner, which ends up in c2 (c4 inside).
    void DrawBevel(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, bool inset, bool single);

    // The dotted focus rectangle: inverts every other pixel of the rectangle's one-pixel border (those
    // whose x + y is even), so drawing it twice restores the image.
    void DrawFocusRect(const Rect& rect);

    // Copies w x h pixels from source (sourceX, sourceY) to (x, y), clipped to both images.
    void CopyFrom(const RasterCanvas& source, int sourceX, int sourceY, int x, int y, int w, int h);

    bool operator==(const RasterCanvas&) const = default;

private:
    std::size_t IndexOf(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }
    void InvertPixel(int x, int y);

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace vbButtonCore
