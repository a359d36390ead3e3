#include "proxy/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <new>
#include <system_error>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "proxy/NativeFile.h"

namespace veltrane {

namespace fs = std::filesystem;

namespace {

using native::Close;
using native::Display;
using native::Flush;
using native::Handle;
using native::LastError;
using native::WriteAll;
using NativeString = fs::path::string_type;

NativeString Native(std::string_view ascii)
{
    return NativeString(ascii.begin(), ascii.end());
}

NativeString PrefixOf(const fs::path& target)
{
    return Native(".") + target.filename().native() + Native(".tmp-");
}

const Handle NoHandle = native::NoHandle();

// The platform's part of the replacement; the writes themselves are NativeFile's.
#ifdef _WIN32

unsigned long long ProcessId()
{
    return ::GetCurrentProcessId();
}

// What the replaced file had: its attributes go over to the new file. ReplaceFileW carries its
// security over as well.
struct OldFile
{
    bool exists = false;
    DWORD attributes = 0;
};

OldFile Inspect(const fs::path& target)
{
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return OldFile{true, attributes};
}

// ReplaceFileW refuses a read-only file itself.
bool MayReplace(const OldFile&, std::error_code&)
{
    return true;
}

Handle CreateExclusive(const fs::path& path, std::error_code& error)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        error = LastError();
    return file;
}

bool AlreadyExists(const std::error_code& error)
{
    return error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
}

// Hidden, system, archive and not-indexed carry over; read-only does not, since a read-only file
// cannot be replaced: its save fails and goes to the fallback place instead.
bool KeepPermissions(Handle file, const OldFile& old, std::error_code& error)
{
    const DWORD kept = old.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!old.exists || kept == 0)
        return true;
    FILE_BASIC_INFO info = {}; // times of zero stay as they are
    info.FileAttributes = kept;
    if (::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info))
        return true;
    error = LastError();
    return false;
}

// An existing file is replaced with ReplaceFileW, which keeps its attributes, security and creation
// time; a new one is moved into place, and the move is on the disk before the call returns.
bool MoveOver(const fs::path& temporary, const fs::path& target, const OldFile& old, std::error_code& error)
{
    if (old.exists && ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    if (!old.exists &&
        ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = LastError();
    return false;
}

void Remove(const fs::path& path)
{
    ::DeleteFileW(path.c_str());
}

bool ProcessIsGone(unsigned long long pid)
{
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

void SyncFolder(const fs::path&)
{
    // MOVEFILE_WRITE_THROUGH and NTFS's journal already make the rename durable.
}

#else // POSIX

unsigned long long ProcessId()
{
    return static_cast<unsigned long long>(::getpid());
}

struct OldFile
{
    bool exists = false;
    mode_t mode = 0;
    bool readOnly = false;
};

OldFile Inspect(const fs::path& target)
{
    struct stat info = {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Without write permission for its owner the file is read-only, even for root, whom the system
    // lets write anything; the rename would replace it all the same, so the writer looks first.
    const bool readOnly = (info.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0;
    return OldFile{true, static_cast<mode_t>(info.st_mode & 07777), readOnly};
}

bool MayReplace(const OldFile& old, std::error_code& error)
{
    if (old.readOnly)
        error = std::make_error_code(std::errc::permission_denied);
    return !old.readOnly;
}

Handle CreateExclusive(const fs::path& path, std::error_code& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        error = LastError();
    return fd;
}

bool AlreadyExists(const std::error_code& error)
{
    return error.value() == EEXIST;
}

bool KeepPermissions(Handle fd, const OldFile& old, std::error_code& error)
{
    if (!old.exists || ::fchmod(fd, old.mode) == 0)
        return true;
    error = LastError();
    return false;
}

bool MoveOver(const fs::path& temporary, const fs::path& target, const OldFile&, std::error_code& error)
{
    if (::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    error = LastError();
    return false;
}

void Remove(const fs::path& path)
{
    ::unlink(path.c_str());
}

bool ProcessIsGone(unsigned long long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Makes the rename itself durable. The new file is already in place, so a folder that cannot be
// synced (some file systems refuse) does not turn the save into a failure.
void SyncFolder(const fs::path& folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

#endif

// A name for the temporary file beside the target. Process id and a counter keep concurrent saves
// apart; a name left behind by a killed save is skipped because the file is created exclusively.
fs::path TemporaryPath(const fs::path& folder, const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    const std::string tail = std::to_string(ProcessId()) + "-" + std::to_string(counter.fetch_add(1));
    return folder / (PrefixOf(target) + Native(tail));
}

Handle CreateTemporary(const fs::path& folder, const fs::path& target, fs::path& temporary,
                       std::error_code& error)
{
    Handle file = NoHandle;
    for (unsigned attempt = 0; attempt < 100 && file == NoHandle; ++attempt) {
        error.clear();
        temporary = TemporaryPath(folder, target);
        file = CreateExclusive(temporary, error);
        if (file == NoHandle && !AlreadyExists(error))
            break;
    }
    return file;
}

// The process id in a temporary file's name, or 0 when the name is not one of ours.
unsigned long long WriterOf(const NativeString& name, const NativeString& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::string digits;
    for (std::size_t i = prefix.size(); i < name.size() && name[i] != '-'; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        digits.push_back(static_cast<char>(name[i]));
    }
    unsigned long long pid = 0;
    const auto [end, parseError] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return parseError == std::errc() && end == digits.data() + digits.size() ? pid : 0;
}

// Temporary files of saves whose process died (killed mid-save) would pile up beside the file; once
// a save succeeded they hold nothing worth keeping. Files of a process that still runs are left alone.
void RemoveStaleTemporaries(const fs::path& folder, const fs::path& target)
{
    const NativeString prefix = PrefixOf(target);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const unsigned long long pid = WriterOf(entry.path().filename().native(), prefix);
        if (pid != 0 && ProcessIsGone(pid))
            Remove(entry.path());
    }
}

} // namespace

AtomicWriteResult ReplaceFileAtomically(const fs::path& path, const ContentWriter& write)
{
    AtomicWriteResult result;
    const fs::path target = native::FollowLinks(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const OldFile old = Inspect(target);

    fs::path temporary;
    std::error_code error;
    if (!MayReplace(old, error)) {
        result.error = "replacing " + Display(target) + ": " + error.message() + " (the file is read-only)";
        return result;
    }
    const Handle file = CreateTemporary(folder, target, temporary, error);
    if (file == NoHandle) {
        result.error = "cannot create a file in " + Display(folder) + ": " + error.message();
        return result;
    }

    const char* step = "setting the permissions of";
    bool ok = KeepPermissions(file, old, error);
    if (ok) {
        step = "writing";
        // Saves run during shutdown: running out of memory is a failed save, not a crash.
        try {
            ok = write([&](std::string_view piece) { return WriteAll(file, piece, error); });
        } catch (const std::bad_alloc&) {
            ok = false;
            error = std::make_error_code(std::errc::not_enough_memory);
        }
        if (!ok && !error)
            error = std::make_error_code(std::errc::io_error);
    }
    if (ok) {
        step = "flushing";
        ok = Flush(file, error);
    }
    std::error_code closeError;
    if (!Close(file, closeError) && ok) {
        ok = false;
        error = closeError;
        step = "closing";
    }
    if (ok) {
        step = "replacing";
        ok = MoveOver(temporary, target, old, error);
    }
    if (!ok) {
        Remove(temporary);
        result.error = std::string(step) + " " + Display(target) + ": " + error.message();
        return result;
    }

    RemoveStaleTemporaries(folder, target);
    SyncFolder(folder);
    result.ok = true;
    return result;
}

} // namespace veltrane
