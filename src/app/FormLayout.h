#pragma once

#include "app/Twips.h"

#include <QFont>
#include <QWidget>

// Places a child at a position and size given in twips, at its window's logical resolution.
inline void PlaceInTwips(QWidget* widget, int left, int top, int width, int height)
{
    const double dpiX = widget->logicalDpiX();
    const double dpiY = widget->logicalDpiY();
    widget->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                        TwipsToPixels(height, dpiY));
}

// The forms' fonts: Tahoma where the system has it, otherwise the closest sans-serif face.
inline QFont FormFont(const QString& family, double points, bool bold)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
