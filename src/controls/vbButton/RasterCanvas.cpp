/*
 * Holds the button's image as one vector of pixel words and draws into it in software. IndexOf
 * does no range check, so writes by position are either tested with Contains or clipped
 * beforehand. Larger shapes rest on smaller ones: frames on FillBox, bevels on DrawLine, lines and
 * ovals on SetPixel, and Resize on CopyFrom. Colours are converted to pixel words when written and
 * back when read, while CopyFrom moves the words unchanged.
 */
#include "controls/vbButton/RasterCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "controls/vbButton/EllipseRule.h"

namespace vbButtonCore {

namespace {

int FloorDiv(int numerator, int denominator) // denominator > 0
{
    // C++ division truncates toward zero, so -1 / 2 gives 0 where the floor is -1. The correction
    // keeps rounding consistent for lines that run up or left.
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// numerator / denominator to the nearest integer, halves going to the smaller integer: the tie rule of
// the diamond convention (upper pixel for wide lines, left pixel for tall ones).
int RoundHalfDown(int numerator, int denominator) // denominator > 0
{
    // ceil((2n - d) / 2d)
    return -FloorDiv(denominator - 2 * numerator, 2 * denominator);
}

} // namespace

RasterCanvas::RasterCanvas(int width, int height, ColorRef fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), ToPixel(fill))
{}

void RasterCanvas::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Returning early keeps the buffer in place, so pointers from Bits() and images wrapped around
    // it stay valid. A real change of size replaces the buffer.
    if (width == m_width && height == m_height) {
        return;
    }
    RasterCanvas resized(width, height);
    // Passing the old size is fine when shrinking, since CopyFrom skips pixels outside the new
    // canvas.
    resized.CopyFrom(*this, 0, 0, 0, 0, m_width, m_height);
    *this = std::move(resized);
}

void RasterCanvas::Clear(ColorRef colour)
{
    std::fill(m_pixels.begin(), m_pixels.end(), ToPixel(colour));
}

ColorRef RasterCanvas::Pixel(int x, int y) const
{
    return Contains(x, y) ? FromPixel(m_pixels[IndexOf(x, y)]) : Rgb(0, 0, 0);
}

void RasterCanvas::SetPixel(int x, int y, ColorRef colour)
{
    if (Contains(x, y)) {
        m_pixels[IndexOf(x, y)] = ToPixel(colour);
    }
}

void RasterCanvas::InvertPixel(int x, int y)
{
    if (Contains(x, y)) {
        // Flips the three colour bytes and leaves the high byte at 0xFF; a second call restores
        // the pixel.
        m_pixels[IndexOf(x, y)] ^= 0x00FFFFFFu;
    }
}

void RasterCanvas::FillBox(int x, int y, int w, int h, ColorRef colour)
{
    if (w <= 0 || h <= 0) {
        return;
    }
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Clipping the box here lets the loop index the pixels without a check for each one.
    const int right = std::min(x + w, m_width);
    const int bottom = std::min(y + h, m_height);
    const std::uint32_t pixel = ToPixel(colour);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            m_pixels[IndexOf(column, row)] = pixel;
        }
    }
}

void RasterCanvas::FrameBox(int x, int y, int w, int h, ColorRef colour)
{
    if (w <= 0 || h <= 0) {
        return;
    }
    // The sides overlap at the corners, and coincide when w or h is 1. That is harmless because
    // they all write the same colour.
    FillBox(x, y, w, 1, colour);
    FillBox(x, y + h - 1, w, 1, colour);
    FillBox(x, y, 1, h, colour);
    FillBox(x + w - 1, y, 1, h, colour);
}

void RasterCanvas::DrawLine(int x1, int y1, int x2, int y2, ColorRef colour)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const bool wide = std::abs(dx) >= std::abs(dy);
    // With equal start and end points steps is 0, so nothing is drawn and the division by steps is
    // never reached.
    for (int step = 0; step < steps; ++step) { // the end point is left out
        if (wide) {
            // From (0, 0) to (4, 2) the exact rows are 0, 0.5, 1 and 1.5, rounded to 0, 0, 1 and
            // 1, so the pixels are (0,0), (1,0), (2,1) and (3,1).
            SetPixel(x1 + (dx > 0 ? step : -step), y1 + RoundHalfDown(step * dy, steps), colour);
        } else {
            SetPixel(x1 + RoundHalfDown(step * dx, steps), y1 + (dy > 0 ? step : -step), colour);
        }
    }
}

void RasterCanvas::DrawOval(int x, int y, int w, int h, ColorRef penColour, ColorRef brushColour)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, m_width);
    const int bottom = std::min(y + h, m_height);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            if (!InsideEllipse(column, row, x, y, w, h)) {
                continue;
            }
            // The inner ellipse is inset by 2 on each side. When w or h is 4 or less it is empty,
            // and the whole oval takes penColour.
            const bool inside = InsideEllipse(column, row, x + 2, y + 2, w - 4, h - 4);
            SetPixel(column, row, inside ? brushColour : penColour);
        }
    }
}

void RasterCanvas::DrawBevel(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, bool inset, bool single)
{
    const int k = inset ? 1 : 0;
    // xr and yb are the last column and row of the outer ring: 4 and 4 on a 5 x 5 canvas without
    // inset, 3 and 3 with it.
    const int xr = m_width - 1 - k;
    const int yb = m_height - 1 - k;
    int penX = k;
    int penY = yb;
    const auto lineTo = [&](int x, int y, ColorRef colour) {
        DrawLine(penX, penY, x, y, colour);
        penX = x;
        penY = y;
    };
    lineTo(k, k, c1); // outer left and top
    lineTo(xr, k, c1);
    lineTo(xr, yb, c2); // outer right and bottom
    // Ending one column further left makes the line cover column k, since the end point is left
    // out. This repaints in c2 the corner where the path began in c1.
    lineTo(k - 1, yb, c2);
    // Moves the pen to the inner ring's bottom-left corner without drawing.
    penX = k + 1;
    penY = yb - 1;
    if (single) {
        return;
    }
    lineTo(k + 1, k + 1, c3); // inner left and top
    lineTo(xr - 1, k + 1, c3);
    lineTo(xr - 1, yb - 1, c4); // inner right and bottom
    lineTo(k, yb - 1, c4);
}

void RasterCanvas::DrawFocusRect(const Rect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    const auto dot = [this](int x, int y) {
        // Parity is taken from canvas coordinates, not from the rectangle's corner, so moving the
        // rectangle by one pixel shifts which of its border pixels are inverted.
        if (((x + y) & 1) == 0) {
            InvertPixel(x, y);
        }
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // cancel out. The width test below does the same for a single column.
        if (rect.Height() > 1) {
            dot(x, rect.bottom - 1);
        }
    }
    // Leaves out the first and last rows, whose corners are already done; a second inversion would
    // erase them.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        dot(rect.left, y);
        if (rect.Width() > 1) {
            dot(rect.right - 1, y);
        }
    }
}

void RasterCanvas::CopyFrom(const RasterCanvas& source, int sourceX, int sourceY, int x, int y, int w, int h)
{
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const int fromX = sourceX + column;
            const int fromY = sourceY + row;
            const int toX = x + column;
            const int toY = y + row;
            // Each pixel is checked against both images, so negative offsets and sizes larger than
            // either canvas are allowed; target pixels without a source keep their colour.
            if (source.Contains(fromX, fromY) && Contains(toX, toY)) {
                m_pixels[IndexOf(toX, toY)] = source.m_pixels[source.IndexOf(fromX, fromY)];
            }
        }
    }
}

} // namespace vbButtonCore
