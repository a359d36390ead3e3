#pragma once

#include <string>
#include <string_view>

#include "controls/vbButton/CaptionText.h"
#include "controls/vbButton/ColorRef.h"
#include "controls/vbButton/RasterCanvas.h"
#include "controls/vbButton/Rect.h"

namespace vbButtonCore {

// How the control measures and draws its caption, in the control's font. The line breaking, centring
// and ampersand rules live here, so every implementation lays a caption out the same way; an
// implementation only measures and draws single lines.
class TextPainter
{
public:
    virtual ~TextPainter() = default;

    // The measuring call of the caption layout: keeps left and top of scratch and sets right and
    // bottom to the extent of the caption broken into lines no wider than scratch. An empty caption
    // measures 0 x 0.
    Rect Measure(std::string_view caption, const Rect& scratch);

    // Draws the caption broken to the width of rect, each line centred in it, from the top of rect
    // down, on a transparent background, clipped to rect: "&x" underlines x, "&&" draws one
    // ampersand. (Line-broken text is not centred vertically; the caption rectangle is measured to fit
    // the text, so its top is where centred text starts.)
    void Draw(RasterCanvas& canvas, std::string_view caption, const Rect& rect, ColorRef colour);

    virtual bool FontBold() const = 0;
    virtual void SetFontBold(bool bold) = 0;

protected:
    virtual int TextWidth(std::u32string_view text) = 0;
    virtual int LineHeight() = 0;
    // Draws one line with its top left at (x, y), only inside clip (which lies within the canvas).
    virtual void DrawTextLine(RasterCanvas& canvas, int x, int y, const CaptionLine& line, ColorRef colour,
                              const Rect& clip) = 0;
};

} // namespace vbButtonCore
