#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::window {

// Where the proxy list is kept between runs, decided once at start.
//
// Start-up reads the file saved last of "proxy_backup.txt" beside the program, the same name in the
// user's data folder and "proxy_backup-2.txt" there, and the list is saved back to that file. On a
// first run, or when that file may not be written, it goes to "proxy_backup.txt" beside the program
// when this user may write that folder, otherwise to the user's data folder (created when missing).
// A file that exists but cannot be read is never overwritten: the list then goes to the next place.
// Another list file at the place saved to was not read: its lines are set aside before it is
// replaced (see ListFileStore).
struct ListFilePlan
{
    std::filesystem::path readPath;     // the file start-up reads; empty when there is none yet
    std::filesystem::path writePath;    // the file the list is saved to; empty when every place is taken
    std::filesystem::path fallbackPath; // tried when saving to writePath fails; may be empty
    std::filesystem::path setAsidePath; // keeps lines of readPath that the save would drop; empty when
                                        // readPath is not the file saved (it then stays as it is)
    std::vector<std::filesystem::path> saveOrder; // every place the list may be saved to, best first

    // The user's data folder: $XDG_DATA_HOME/<name> (~/.local/share by default), on Windows
    // %LOCALAPPDATA%\<name>.
    static std::filesystem::path UserFolder(const std::string& applicationName);
    static ListFilePlan locate(const std::filesystem::path& programFolder,
                               const std::string& applicationName);
    // The same with the user's data folder given, and whether the program's folder counts as writable.
    static ListFilePlan locate(const std::filesystem::path& programFolder,
                               const std::filesystem::path& userFolder, bool programFolderWritable);

    // A file found unreadable is left as it is: the list is saved elsewhere from now on.
    void leaveAlone(const std::filesystem::path& path);

    // The list file a run's lock guards: the one it saves to, which is the one it reads unless that
    // one cannot be read (and then must not be written either).
    std::filesystem::path guardedFile() const;

    static std::string setAsideName() { return "proxy_backup_set_aside.txt"; }

private:
    void choosePlaces(const std::vector<std::filesystem::path>& untouchable);
};

} // namespace veltrane::window
