/*
 * Paints a button with an icon in two steps: the style draws the bare panel, then picture and
 * caption go on top at places computed here. Measuring and painting use the same rectangles.
 */
#include "app/ToolbarButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// The space between the picture and its caption, and after the caption.
constexpr int captionGap = 2;
constexpr int captionEnd = 1;

} // namespace

QRect ToolbarButton::pictureRect(int shift) const
{
    const QSize picture = iconSize();
    return {shift, (height() - picture.height()) / 2 + shift, picture.width(), picture.height()};
}

QRect ToolbarButton::captionRect() const
{
    // QRect::right() is left + width - 1: a 24 pixel picture ends at column 23, so the caption
    // starts at 25.
    const int left = pictureRect(0).right() + captionGap;
    return {left, 0, width() - left, height()};
}

int ToolbarButton::widthForCaption() const
{
    // With that picture and a caption 30 pixels wide: 25 + 30 + 1 = 56.
    return captionRect().left() + fontMetrics().horizontalAdvance(text()) + captionEnd;
}

void ToolbarButton::paintEvent(QPaintEvent* event)
{
    if (icon().isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The raised or sunken panel only; picture and caption are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    // A pressed button moves picture and caption together by one pixel.
    const int shift = isDown() ? 1 : 0;
    icon().paint(&painter, pictureRect(shift), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(captionRect().translated(shift, shift), Qt::AlignVCenter | Qt::AlignLeft, text());
}
