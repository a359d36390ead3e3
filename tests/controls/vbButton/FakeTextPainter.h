#pragma once

#include <string>
#include <vector>

#include "controls/vbButton/TextPainter.h"

namespace vbButtonTest {

using namespace vbButtonCore;

// A font with fixed metrics: every character 5 pixels wide (6 when bold), lines 13 pixels high.
// Each visible character is drawn as a solid block inset one pixel from its cell (rows 2 to 10), an
// underline fills row 12 of its cell, and every line drawn is recorded.
class FakeTextPainter final : public TextPainter
{
public:
    static constexpr int GlyphWidth = 5;
    static constexpr int BoldGlyphWidth = 6;
    static constexpr int Height = 13;

    struct Call
    {
        std::u32string text;
        int x;
        int y;
        ColorRef colour;
        bool bold;
        int underline;
    };

    std::vector<Call> calls;

    bool FontBold() const override { return m_bold; }
    void SetFontBold(bool bold) override { m_bold = bold; }

protected:
    int TextWidth(std::u32string_view text) override
    {
        return static_cast<int>(text.size()) * (m_bold ? BoldGlyphWidth : GlyphWidth);
    }
    int LineHeight() override { return Height; }

    void DrawTextLine(RasterCanvas& canvas, int x, int y, const CaptionLine& line, ColorRef colour,
                      const Rect& clip) override
    {
        calls.push_back({line.text, x, y, colour, m_bold, line.underline});
        const int cell = m_bold ? BoldGlyphWidth : GlyphWidth;
        const auto plot = [&](int px, int py) {
            if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom) {
                canvas.SetPixel(px, py, colour);
            }
        };
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const int left = x + static_cast<int>(i) * cell;
            if (line.text[i] != U' ') {
                for (int py = y + 2; py <= y + 10; ++py) {
                    for (int px = left + 1; px < left + cell - 1; ++px) {
                        plot(px, py);
                    }
                }
            }
            if (static_cast<int>(i) == line.underline) {
                for (int px = left; px < left + cell; ++px) {
                    plot(px, y + 12);
                }
            }
        }
    }

private:
    bool m_bold = false;
};

} // namespace vbButtonTest
