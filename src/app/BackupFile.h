#pragma once

#include <QString>
#include <QStringList>

// Where the proxy list is kept between runs, decided once at start.
//
// Start-up reads the file saved last of "proxy_backup.txt" beside the program, the same name in the
// user's data folder and "proxy_backup-2.txt" there, and the list is saved back to that file. On a
// first run, or when that file may not be written, it goes to "proxy_backup.txt" beside the program
// when this user may write that folder, otherwise to the user's data folder (created when missing).
// A file that exists but cannot be read is never overwritten: the list then goes to the next place.
// Another list file at the place saved to was not read: its lines are set aside before it is
// replaced (see AppContext).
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

private:
    void choosePlaces(const QStringList& untouchable);
};
