#include "app/ToolbarButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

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

    const QSize picture = iconSize();
    const int shift = isDown() ? 1 : 0;
    const QRect pictureRect(shift, (height() - picture.height()) / 2 + shift, picture.width(),
                            picture.height());
    icon().paint(&painter, pictureRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(pictureRect.right() + 2, shift, width() - pictureRect.right() - 2, height());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
