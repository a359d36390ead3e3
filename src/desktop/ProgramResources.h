#pragma once

#include <QIcon>
#include <QString>

// The pictures built into the program (resources/veltrane.qrc).
namespace ProgramResources {

// Makes the built-in pictures reachable; the resources live in a static library, so they are
// registered by hand before their first use.
void Ensure();

// A picture of resources/icons/<name>/ with every size it is drawn in (16, 24, 32 and 48 pixels),
// e.g. the tray pictures "imgEnabled" and "imgDisabled". Missing sizes are left out.
QIcon Picture(const QString& name);

} // namespace ProgramResources
