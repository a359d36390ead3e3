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
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

Handle OpenForAppend(const std::filesystem::path& path, std::error_code& error)
{
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return file;
    }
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
    std::error_code problem;
    struct stat info = {};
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

#endif

} // namespace veltrane::native
