/*
 * Works out which proxy list file is used when none is named, and the folder the search starts
 * from. Candidates come from the program's folder and the user's data folder, and the one saved
 * last wins.
 */
#include "cli/ProgramListFile.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "proxy/ListFilePlaces.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

constexpr const char* ApplicationName = "Veltrane";

// Where the program's settings library keeps per-user data: $XDG_DATA_HOME or ~/.local/share;
// %LOCALAPPDATA% on Windows.
std::filesystem::path userDataFolder()
{
#ifdef _WIN32
    return EnvironmentPath("LOCALAPPDATA");
#else
    const std::filesystem::path xdg = EnvironmentPath("XDG_DATA_HOME");
    // A relative value would depend on the current directory, and an empty path is not absolute
    // either, so both fall through to the home folder.
    if (xdg.is_absolute()) {
        return xdg;
    }
    return EnvironmentPath("HOME") / ".local" / "share";
#endif
}

} // namespace

std::filesystem::path ProgramListFile(const std::filesystem::path& programFolder)
{
    const ListFilePlaces places = ListFilePlaces::In(programFolder, userDataFolder() / ApplicationName);
    const std::filesystem::path savedLast = SavedLast(places.all());
    // The fallback may name a file that does not exist, so callers must handle a missing list.
    return savedLast.empty() ? places.beside : savedLast;
}

std::filesystem::path RunningProgramFolder()
{
#ifdef _WIN32
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut and the buffer size returned, so 32768 means failure here,
    // not a usable path.
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
#else
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
#endif
}

} // namespace veltrane
