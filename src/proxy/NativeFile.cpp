/*
 * Wraps the system's file calls for Windows and POSIX behind one set of functions, so callers
 * handle a plain Handle and a std::error_code. A caller opens, writes, flushes and closes in that
 * order and owns the handle until Close. The functions share no state, and those that take an
 * error set it only on failure, so an earlier value survives a success.
 */
#include "proxy/NativeFile.h"

#include <algorithm>
#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veltrane::native {

std::string Display(const std::filesystem::path& path)
{
    // u8string gives UTF-8 on both platforms; its char8_t units are copied one by one because they
    // do not convert to std::string by themselves.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

Handle NoHandle()
{
    return INVALID_HANDLE_VALUE;
}

std::error_code LastError()
{
    // Has to run right after the failed call, since a later system call may overwrite the thread's
    // last error.
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

Handle OpenForAppend(const std::filesystem::path& path, std::error_code& error)
{
    // Append access without general write access makes each write land at the end of the file.
    // Others may read it meanwhile but cannot open it for writing.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return file;
    }
    // A path can also open a console, pipe or other device; only disk files are accepted.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        error = std::make_error_code(std::errc::operation_not_supported);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool WriteAll(Handle file, std::string_view data, std::error_code& error)
{
    while (!data.empty()) {
        // WriteFile counts in a DWORD, so a larger size would be truncated; 2.5 GiB goes out as 1,
        // 1 and 0.5 GiB.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data.data(), piece, &written, nullptr)) {
            error = LastError();
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

bool Flush(Handle file, std::error_code& error)
{
    if (::FlushFileBuffers(file))
        return true;
    error = LastError();
    return false;
}

bool Close(Handle file, std::error_code& error)
{
    if (::CloseHandle(file))
        return true;
    error = LastError();
    return false;
}

// A link (a symbolic link or a junction on the way) is followed to the file it names.
std::filesystem::path FollowLinks(const std::filesystem::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    // Access 0 is enough to ask for the name, and full sharing avoids clashing with whoever has
    // the file open. Backup semantics let a folder be opened too.
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small the call returns the size needed, terminator included; on
    // success it returns the length without it. So a length below the buffer's size means the name
    // fitted.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ::CloseHandle(file);
    if (length == 0 || length >= buffer.size())
        return path;
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

#else // POSIX

Handle NoHandle()
{
    return -1;
}

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

Handle OpenForAppend(const std::filesystem::path& path, std::error_code& error)
{
    // O_NONBLOCK keeps a pipe without a reader from holding the open; it is cleared for the writes.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = LastError();
        return -1;
    }
    // Kept in a variable of its own so that the cause is recorded before close can change errno.
    std::error_code problem;
    struct stat info = {};
    // Asks the open descriptor rather than the path, so the file checked is the very one that will
    // be written.
    if (::fstat(fd, &info) != 0)
        problem = LastError();
    else if (!S_ISREG(info.st_mode))
        problem = std::make_error_code(std::errc::operation_not_supported);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = LastError();
    if (problem) {
        ::close(fd);
        error = problem;
        return -1;
    }
    return fd;
}

bool WriteAll(Handle fd, std::string_view data, std::error_code& error)
{
    while (!data.empty()) {
        // write may accept only part of the data: if 4 of 10 bytes go out, the next pass sends the
        // other 6. An interrupted call wrote nothing and is repeated.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = LastError();
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Flush(Handle fd, std::error_code& error)
{
    if (::fsync(fd) == 0)
        return true;
    error = LastError();
    return false;
}

bool Close(Handle fd, std::error_code& error)
{
    if (::close(fd) == 0)
        return true;
    error = LastError();
    return false;
}

// Link by link, so that a link whose file is missing (dangling) still names where the file goes: the
// save creates it there and the link stays a link.
std::filesystem::path FollowLinks(const std::filesystem::path& path)
{
    std::filesystem::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // Also false when nothing exists at current, which is how the missing target of a dangling
        // link gets returned.
        if (!std::filesystem::is_symlink(current, ec))
            return current;
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current;
        // A relative target counts from the link's own folder, not the working directory: /a/list
        // pointing to ../b/list becomes /a/../b/list.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return path; // a loop of links: the rename below reports it
}

#endif

} // namespace veltrane::native
