#pragma once

#include "forms/FormPlaces.h"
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

// Places a child where the form's table puts the control of that name.
inline void PlaceFromTable(QWidget* widget, std::span<const ControlPlace> places, std::string_view name)
{
    const ControlPlace* place = FindPlace(places, name);
    Q_ASSERT(place != nullptr);
    PlaceInTwips(widget, place->left, place->top, place->width, place->height);
}

// The forms' fonts. Tahoma comes from the system or from Wine's font folder (Debian's fonts-wine,
// which fontconfig does not list), Verdana from the system or the desktop's substitute; where
// neither exists, faces of about the same width, so captions still fit the fixed places of the
// controls.
QFont FormFont(const QString& family, double points, bool bold);
