/*
 * Reads, writes and removes files in the user's autostart folder, and escapes a program path for
 * use inside such a file. Everything that touches the disk finds its file through PathOf(), and
 * both Write() and Remove() report failure as a text, so an empty return means success.
 */
#include "app/AutostartEntry.h"

#include "proxy/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AutostartEntry {

QString Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString PathOf(const QString& fileName)
{
    return Folder() + QLatin1Char('/') + fileName;
}

bool Exists(const QString& fileName)
{
    return QFileInfo::exists(PathOf(fileName));
}

QString Write(const QString& fileName, const QString& content)
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(Folder()))
        return QStringLiteral("cannot create the folder %1").arg(Folder());
    const QByteArray bytes = content.toUtf8();
    const auto written =
        veltrane::ReplaceFileAtomically(PathOf(fileName).toStdU16String(), [&](const auto& sink) {
            return sink(std::string_view(bytes.constData(), bytes.size()));
        });
    return written.ok ? QString() : QString::fromStdString(written.error);
}

QString Remove(const QString& fileName)
{
    QFile file(PathOf(fileName));
    // The file is only removed when it exists, so a missing entry counts as success.
    if (!file.exists() || file.remove())
        return {};
    return QStringLiteral("cannot remove %1: %2").arg(file.fileName(), file.errorString());
}

QString ExecArgument(const QString& program)
{
    // Inside quotes these four need a backslash; then every backslash is doubled once more by the
    // string escaping of the file, and a field code's % is doubled.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // This has to follow the loop, since it doubles the backslashes added there too: $ becomes \$
    // and then \\$, while a single backslash ends up as four.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace AutostartEntry
