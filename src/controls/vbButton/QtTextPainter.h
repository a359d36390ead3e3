#pragma once

#include <string_view>

#include <QFont>
#include <QImage>

#include "controls/vbButton/TextPainter.h"

namespace vbButtonCore {

// Captions in a Qt font, drawn with QPainter straight onto the button's canvas. Metrics are taken
// for an image, the device the text is drawn on, so measuring and drawing agree.
class QtTextPainter final : public TextPainter
{
public:
    explicit QtTextPainter(const QFont& font = QFont());

    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font) { m_font = font; }

    bool FontBold() const override { return m_font.bold(); }
    void SetFontBold(bool bold) override { m_font.setBold(bold); }

protected:
    int TextWidth(std::u32string_view text) override;
    int LineHeight() override;
    void DrawTextLine(RasterCanvas& canvas, int x, int y, const CaptionLine& line, ColorRef colour,
                      const Rect& clip) override;

private:
    QFont m_font;
    QImage m_metricsDevice;
};

} // namespace vbButtonCore
