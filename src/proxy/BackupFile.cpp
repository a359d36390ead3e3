#include "proxy/BackupFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

BackupFile BackupFile::locate(const QString& programFolder, const QString& applicationName)
{
    const QString name = QStringLiteral("proxy_backup.txt");
    const QString beside = QDir(programFolder).filePath(name);
    const QString userFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(applicationName);
    const QString inUserFolder = QDir(userFolder).filePath(name);

    BackupFile file;
    file.fallbackPath = inUserFolder;
    if (QFileInfo(programFolder).isWritable()) {
        file.readPath = file.writePath = beside;
        return file;
    }
    file.writePath = inUserFolder;
    // A list that came with the program is read until the user has a copy of their own.
    file.readPath = QFileInfo::exists(inUserFolder) ? inUserFolder : beside;
    return file;
}
