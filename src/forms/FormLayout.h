#pragma once

#include "forms/Twips.h"

#include <QFont>
#include <QString>
#include <QWidget>

// Places a child at a position and size given in twips, at its window's logical resolution.
inline void PlaceInTwips(QWidget* widget, int left, int top, int width, int height)
{
    const double dpiX = widget->logicalDpiX();
    const double dpiY = widget->logicalDpiY();
    widget->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                        TwipsToPixels(height, dpiY));
}

// The forms' fonts. Tahoma comes from the system or from Wine's font folder (Debian's fonts-wine,
// which fontconfig does not list), Verdana from the system or the desktop's substitute; where
// neither exists, faces of about the same width, so captions still fit the fixed places of the
// controls.
QFont FormFont(const QString& family, double points, bool bold);
