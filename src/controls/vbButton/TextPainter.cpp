/*
 * Lays a caption out by breaking it with BreakCaption over the implementation's own TextWidth, in
 * the same way for measuring and for drawing, so both agree on the lines when given the same
 * width.
 */
#include "controls/vbButton/TextPainter.h"

#include <algorithm>

#include "controls/vbButton/CaptionText.h"

namespace vbButtonCore {

Rect TextPainter::Measure(std::string_view caption, const Rect& scratch)
{
    const auto lines = BreakCaption(ResolveAmpersands(caption), scratch.Width(),
                                    [this](std::u32string_view text) { return TextWidth(text); });
    int width = 0;
    for (const CaptionLine& line : lines) {
        width = std::max(width, TextWidth(line.text));
    }
    const int height = lines.empty() ? 0 : static_cast<int>(lines.size()) * LineHeight();
    return {scratch.left, scratch.top, scratch.left + width, scratch.top + height};
}

void TextPainter::Draw(RasterCanvas& canvas, std::string_view caption, const Rect& rect, ColorRef colour)
{
    const Rect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, canvas.Width()),
                    std::min(rect.bottom, canvas.Height())};
    if (clip.Width() <= 0 || clip.Height() <= 0) {
        return;
    }
    const auto lines = BreakCaption(ResolveAmpersands(caption), rect.Width(),
                                    [this](std::u32string_view text) { return TextWidth(text); });
    const int lineHeight = LineHeight();
    int y = rect.top;
    for (const CaptionLine& line : lines) {
        const int x = rect.left + (rect.Width() - TextWidth(line.text)) / 2;
        DrawTextLine(canvas, x, y, line, colour, clip);
        y += lineHeight;
        if (y >= clip.bottom) {
            break;
        }
    }
}

} // namespace vbButtonCore
