#include "window/ListFilePlan.h"

#include "proxy/ListFilePlaces.h"
#include "proxy/UserFolders.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace veltrane::window {
namespace {

bool contains(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Something is at the path that this user cannot read as a file: a file without read permission, a
// folder, a dangling link. Whatever it holds must stay.
bool blocksTheSave(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)); // a dangling link
    if (!std::filesystem::is_regular_file(status))
        return true;
    return !std::ifstream(path, std::ios::binary).is_open();
}

// Whether this user may create files in the folder. Trying is the only answer that holds everywhere:
// permission bits say nothing of access lists (Windows' Program Files), read-only mounts or quotas.
bool mayCreateFilesIn(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return false;
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path probe = folder / (".veltrane-probe-" + std::to_string(random()));
    const bool created = std::ofstream(probe, std::ios::binary).is_open();
    if (created)
        std::filesystem::remove(probe, error);
    return created;
}

} // namespace

std::filesystem::path ListFilePlan::UserFolder(const std::string& applicationName)
{
#ifdef _WIN32
    return veltrane::EnvironmentPath("LOCALAPPDATA") / veltrane::PathFromUtf8(applicationName);
#else
    std::filesystem::path data = veltrane::EnvironmentPath("XDG_DATA_HOME");
    if (!data.is_absolute())
        data = veltrane::EnvironmentPath("HOME") / ".local" / "share";
    return data / veltrane::PathFromUtf8(applicationName);
#endif
}

ListFilePlan ListFilePlan::locate(const std::filesystem::path& programFolder,
                                  const std::string& applicationName)
{
    return locate(programFolder, UserFolder(applicationName), mayCreateFilesIn(programFolder));
}

ListFilePlan ListFilePlan::locate(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& userFolder, bool programFolderWritable)
{
    const veltrane::ListFilePlaces places = veltrane::ListFilePlaces::In(programFolder, userFolder);

    ListFilePlan plan;
    plan.readPath = veltrane::SavedLast(places.all());
    if (programFolderWritable)
        plan.saveOrder.push_back(places.beside);
    plan.saveOrder.push_back(places.inUserFolder);
    plan.saveOrder.push_back(places.spare);

    std::vector<std::filesystem::path> untouchable;
    for (const std::filesystem::path& place : plan.saveOrder) {
        if (blocksTheSave(place))
            untouchable.push_back(place);
    }
    plan.choosePlaces(untouchable);

    // The user's folder may not exist yet on a first run; the save at exit must not fail for that.
    if (plan.writePath != places.beside) {
        std::error_code ignored;
        std::filesystem::create_directories(userFolder, ignored);
    }
    return plan;
}

void ListFilePlan::leaveAlone(const std::filesystem::path& path)
{
    if (saveOrder.empty())
        saveOrder = {writePath, fallbackPath};
    std::vector<std::filesystem::path> untouchable{path};
    for (const std::filesystem::path& place : saveOrder) {
        if (place != path && blocksTheSave(place))
            untouchable.push_back(place);
    }
    choosePlaces(untouchable);
}

std::filesystem::path ListFilePlan::guardedFile() const
{
    if (!writePath.empty())
        return writePath;
    if (!saveOrder.empty())
        return saveOrder.front();
    return readPath;
}

void ListFilePlan::choosePlaces(const std::vector<std::filesystem::path>& untouchable)
{
    std::vector<std::filesystem::path> usable;
    for (const std::filesystem::path& place : saveOrder) {
        if (!place.empty() && !contains(untouchable, place) && !contains(usable, place))
            usable.push_back(place);
    }
    // The list goes back where it came from, so no other list file is replaced while that one can be.
    const auto read = std::find(usable.begin(), usable.end(), readPath);
    if (read != usable.end())
        std::rotate(usable.begin(), read, read + 1);
    writePath = usable.size() > 0 ? usable[0] : std::filesystem::path();
    fallbackPath = usable.size() > 1 ? usable[1] : std::filesystem::path();
    // Lines the list drops are set aside only where the file they came from is about to be replaced.
    setAsidePath = (!readPath.empty() && readPath == writePath) ? readPath.parent_path() / setAsideName()
                                                                : std::filesystem::path();
}

} // namespace veltrane::window
