/*
 * Builds an icon from the picture files that match the screen's colour depth and sets it on a
 * window and, if asked, on its top owner.
 */
#include "desktop/mod32BitIcon.h"

#include "desktop/ProgramResources.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mod32BitIcon {

namespace {

QString depthName(int screenDepth)
{
    // A depth of 30 takes the 32bit files, 16 the 8bit ones.
    if (screenDepth >= 24)
        return QStringLiteral("32bit");
    if (screenDepth >= 8)
        return QStringLiteral("8bit");
    return QStringLiteral("4bit");
}

} // namespace

QIcon LoadGroupIcon(const QString& resourceName, int screenDepth)
{
    ProgramResources::Ensure();
    QIcon icon;
    for (const int size : {48, 32, 24, 16}) {
        const QString file =
            QStringLiteral(":/icons/%1/%2-%3.png").arg(resourceName).arg(size).arg(depthName(screenDepth));
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

QIcon LoadGroupIcon(const QString& resourceName)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen to ask, 32 selects the pictures with alpha.
    return LoadGroupIcon(resourceName, screen ? screen->depth() : 32);
}

QWidget* TopOwner(QWidget* window)
{
    QWidget* top = window->window();
    // A parent may be a widget inside the owner, so window() goes up to its top-level window
    // before the next step; the loop ends at a window without a parent.
    while (QWidget* owner = top->parentWidget())
        top = owner->window();
    return top;
}

void SetWindowIcons(QWidget* window, const QString& resourceName, bool setOnOwner)
{
    const QIcon icon = LoadGroupIcon(resourceName);
    if (setOnOwner)
        TopOwner(window)->setWindowIcon(icon);
    window->setWindowIcon(icon);
}

} // namespace mod32BitIcon
