#pragma once

#include "forms/Twips.h"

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

// The forms' fonts: Tahoma and Verdana where the system has them, otherwise faces of about the same
// width, so captions still fit the fixed places of the controls.
inline QFont FormFont(const QString& family, double points, bool bold)
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(
            QStringLiteral("Tahoma"),
            {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
