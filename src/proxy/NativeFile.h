#pragma once

// The few calls on a file that the list's writers make, once for every platform. Errors come back as
// std::error_code so that messages read the same everywhere.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace veltrane::native {

#ifdef _WIN32
using Handle = HANDLE;
#else
using Handle = int;
#endif

// The file a path names once every symbolic link (or, on Windows, reparse point) on its last part is
// followed; a link whose file is missing still names where that file goes.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// The handle of no file.
Handle NoHandle();

// The path as UTF-8, for messages.
std::string Display(const std::filesystem::path& path);

// The system's error of the call that just failed.
std::error_code LastError();

// Opens a regular file for appending, creating it when missing. Anything else at the path (a pipe, a
// device, a folder) is refused without waiting on it. NoHandle() on failure.
Handle OpenForAppend(const std::filesystem::path& path, std::error_code& error);

bool WriteAll(Handle file, std::string_view data, std::error_code& error);
// Puts what was written on the disk.
bool Flush(Handle file, std::error_code& error);
bool Close(Handle file, std::error_code& error);

} // namespace veltrane::native
