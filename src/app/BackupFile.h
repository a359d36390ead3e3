#pragma once

#include <QString>
#include <QStringList>

#include "window/ListFilePlan.h"

// Where the proxy list is kept between runs (the window logic's ListFilePlan), in Qt's texts.
struct BackupFile
{
    QString readPath;      // the file start-up reads; empty when there is none yet
    QString writePath;     // the file the list is saved to; empty when every place is taken
    QString fallbackPath;  // tried when saving to writePath fails; may be empty
    QString setAsidePath;  // keeps lines of readPath that the save would drop; empty when readPath is
                           // not the file saved (it then stays as it is)
    QStringList saveOrder; // every place the list may be saved to, best first

    static BackupFile locate(const QString& programFolder, const QString& applicationName);
    // The same with the user's data folder given, and whether the program's folder counts as writable.
    static BackupFile locate(const QString& programFolder, const QString& userFolder,
                             bool programFolderWritable);

    // A file found unreadable is left as it is: the list is saved elsewhere from now on.
    void leaveAlone(const QString& path);

    static QString setAsideName();

    static BackupFile From(const veltrane::window::ListFilePlan& plan);
    veltrane::window::ListFilePlan plan() const;
};
