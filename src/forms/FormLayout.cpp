/*
 * Hands out fonts for the forms by family, point size and weight. The first request also registers
 * the fallbacks for missing families, before its own font is made, so even that font can resolve
 * to them.
 */
#include "forms/FormLayout.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

void LoadWineTahoma()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

void PrepareFonts()
{
    // The initialiser of a local static runs on the first call only, so later fonts don't load the
    // files again.
    static const bool prepared = [] {
        LoadWineTahoma();
        QFont::insertSubstitutions(
            QStringLiteral("Tahoma"),
            {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(prepared);
}

} // namespace

QFont FormFont(const QString& family, double points, bool bold)
{
    PrepareFonts();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
