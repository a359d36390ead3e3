/*
 * Registers the built-in pictures once and assembles an icon from those sizes that exist.
 */
#include "desktop/ProgramResources.h"

#include <QFile>

// Outside any namespace, as the resource registration requires.
static void registerProgramResources()
{
    Q_INIT_RESOURCE(veltrane);
}

namespace ProgramResources {

void Ensure()
{
    // The static's initialiser runs only on the first call; the comma gives the void call a value
    // to store.
    static const bool registered = (registerProgramResources(), true);
    Q_UNUSED(registered);
}

QIcon Picture(const QString& name)
{
    Ensure();
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        const QString file = QStringLiteral(":/icons/%1/%2.png").arg(name).arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace ProgramResources
