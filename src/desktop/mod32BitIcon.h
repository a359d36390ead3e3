#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The program's own icon on its windows, in the large and the small size.
namespace mod32BitIcon {

// The group icon `resourceName` (the program's is "AAA") in 48, 32, 24 and 16 pixels, in the colour
// depth that suits a screen of `screenDepth` bits: 32 bits with alpha from 24 bits up, 256 colours
// from 8, else 16 colours. Empty when the resource does not exist.
QIcon LoadGroupIcon(const QString& resourceName, int screenDepth);
// The same for the primary screen's depth.
QIcon LoadGroupIcon(const QString& resourceName);

// The last window of the owner chain of a top-level window: the window itself when it has none.
QWidget* TopOwner(QWidget* window);

// Puts the icon on the window and, when setOnOwner is true, also on its top owner. A missing
// resource leaves the windows with the desktop's default icon.
void SetWindowIcons(QWidget* window, const QString& resourceName, bool setOnOwner);

} // namespace mod32BitIcon
