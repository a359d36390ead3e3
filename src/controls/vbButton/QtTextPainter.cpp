/*
 * Measures and draws single caption lines with Qt. Text arrives as code points and is converted to
 * a QString for each Qt call, while drawing goes through a temporary QImage laid over the canvas's
 * own pixels. Measuring and drawing use the same font and metrics device, so widths used for
 * layout match what is painted.
 */
#include "controls/vbButton/QtTextPainter.h"

#include <algorithm>

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

namespace vbButtonCore {

namespace {

QString ToQString(std::u32string_view text)
{
    // A code point above U+FFFF becomes two QChars, so positions in the QString can differ from
    // those in the source text.
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(ColorRef colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace

QtTextPainter::QtTextPainter(const QFont& font) : m_font(font), m_metricsDevice(1, 1, QImage::Format_RGB32) {}

int QtTextPainter::TextWidth(std::u32string_view text)
{
    // Metrics are built anew on each call, so a change through SetFont or SetFontBold takes effect
    // at once.
    return QFontMetrics(m_font, &m_metricsDevice).horizontalAdvance(ToQString(text));
}

int QtTextPainter::LineHeight()
{
    return QFontMetrics(m_font, &m_metricsDevice).height();
}

void QtTextPainter::DrawTextLine(RasterCanvas& canvas, int x, int y, const CaptionLine& line, ColorRef colour,
                                 const Rect& clip)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0 || line.text.empty()) {
        return;
    }
    // The image shares the canvas's pixels: what QPainter draws lands in the canvas.
    QImage image(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                 canvas.BytesPerLine(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(m_font);
    painter.setPen(ToQColor(colour));
    // The clip also holds for the underline, which is painted with the same painter.
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));

    const QFontMetrics metrics(m_font, &m_metricsDevice);
    const QString text = ToQString(line.text);
    // y is the top of the line, but drawText with a point expects the baseline.
    const int baseline = y + metrics.ascent();
    painter.drawText(QPoint(x, baseline), text);

    // Skips -1 and a position past the end, for which substr would throw.
    if (line.underline >= 0 && static_cast<std::size_t>(line.underline) < line.text.size()) {
        const std::u32string_view all(line.text);
        // The underline starts after the text before it: for "Save As" with underline 5, at x plus
        // the width of "Save ". The cut is made in code points because underline counts those.
        const int left =
            x + metrics.horizontalAdvance(ToQString(all.substr(0, static_cast<std::size_t>(line.underline))));
        const int width =
            metrics.horizontalAdvance(ToQString(all.substr(static_cast<std::size_t>(line.underline), 1)));
        // Keeps the underline at least one pixel thick when the font reports 0.
        const int thickness = std::max(1, metrics.lineWidth());
        painter.fillRect(QRect(left, baseline + std::max(1, metrics.underlinePos()), width, thickness),
                         ToQColor(colour));
    }
}

} // namespace vbButtonCore
