#include "app/BackupFile.h"

#include <filesystem>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "proxy/ListFilePlaces.h"

namespace {

// Something is at the path that this user cannot read as a file: a file without read permission, a
// folder, a dangling link. Whatever it holds must stay.
bool blocksTheSave(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink(); // a dangling link
    return !info.isFile() || !info.isReadable();
}

std::filesystem::path pathOf(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

QString textOf(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

// Whether this user may create files in the folder. Trying is the only answer that holds everywhere:
// permission bits say nothing of access lists (Windows' Program Files), read-only mounts or quotas.
bool mayCreateFilesIn(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".veltrane-probe-XXXXXX")));
    return probe.open();
}

} // namespace

BackupFile BackupFile::locate(const QString& programFolder, const QString& applicationName)
{
    const QString userFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(applicationName);
    return locate(programFolder, userFolder, mayCreateFilesIn(programFolder));
}

BackupFile BackupFile::locate(const QString& programFolder, const QString& userFolder,
                              bool programFolderWritable)
{
    const veltrane::ListFilePlaces places =
        veltrane::ListFilePlaces::In(pathOf(programFolder), pathOf(userFolder));
    const QString beside = textOf(places.beside);
    const QString inUserFolder = textOf(places.inUserFolder);
    const QString spare = textOf(places.spare);

    BackupFile file;
    file.readPath = textOf(veltrane::SavedLast(places.all()));
    if (programFolderWritable)
        file.saveOrder.append(beside);
    file.saveOrder.append({inUserFolder, spare});

    QStringList untouchable;
    for (const QString& place : file.saveOrder) {
        if (blocksTheSave(place))
            untouchable.append(place);
    }
    file.choosePlaces(untouchable);

    // The user's folder may not exist yet on a first run; the save at exit must not fail for that.
    if (file.writePath != beside)
        QDir().mkpath(userFolder);
    return file;
}

void BackupFile::leaveAlone(const QString& path)
{
    if (saveOrder.isEmpty())
        saveOrder = QStringList{writePath, fallbackPath};
    QStringList untouchable{path};
    for (const QString& place : saveOrder) {
        if (place != path && blocksTheSave(place))
            untouchable.append(place);
    }
    choosePlaces(untouchable);
}

QString BackupFile::setAsideName()
{
    return QStringLiteral("proxy_backup_set_aside.txt");
}

void BackupFile::choosePlaces(const QStringList& untouchable)
{
    QStringList usable;
    for (const QString& place : saveOrder) {
        if (!place.isEmpty() && !untouchable.contains(place) && !usable.contains(place))
            usable.append(place);
    }
    // The list goes back where it came from, so no other list file is replaced while that one can be.
    if (usable.contains(readPath))
        usable.move(usable.indexOf(readPath), 0);
    writePath = usable.value(0);
    fallbackPath = usable.value(1);
    // Lines the list drops are set aside only where the file they came from is about to be replaced.
    setAsidePath = (!readPath.isEmpty() && readPath == writePath)
                       ? QFileInfo(readPath).dir().filePath(setAsideName())
                       : QString();
}
