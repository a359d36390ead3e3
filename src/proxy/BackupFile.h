#pragma once

#include <QString>

// Where the proxy list is kept between runs: "proxy_backup.txt" in the program's folder, or, when
// that folder cannot be written (an installed program), in the user's data folder.
struct BackupFile
{
    QString readPath;     // the file start-up reads
    QString writePath;    // the file the list is saved to
    QString fallbackPath; // the user's data folder copy, tried when saving to writePath fails

    static BackupFile locate(const QString& programFolder, const QString& applicationName);
};
