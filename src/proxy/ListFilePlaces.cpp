/*
 * Names the three files that may hold the list and picks the one modified last by asking the file
 * system about each in turn. Nothing is opened, and a failed time query does not throw.
 */
#include "proxy/ListFilePlaces.h"

#include <optional>
#include <system_error>

namespace veltrane {

ListFilePlaces ListFilePlaces::In(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& userFolder)
{
    return {programFolder / "proxy_backup.txt", userFolder / "proxy_backup.txt",
            userFolder / "proxy_backup-2.txt"};
}

std::filesystem::path SavedLast(const std::vector<std::filesystem::path>& places)
{
    std::optional<std::filesystem::path> newest;
    std::filesystem::file_time_type newestTime;
    for (const std::filesystem::path& place : places) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(place, ec)))
            continue;
        // Unlike symlink_status above, this follows links, so a dangling link passes the existence
        // test and fails here.
        std::filesystem::file_time_type time = std::filesystem::last_write_time(place, ec);
        if (ec)
            time = std::filesystem::file_time_type::min(); // a dangling link has no time of its own
        // The strict comparison keeps the earlier place on equal times; testing newest first lets
        // a place with the minimum time be chosen when it is the first found.
        if (!newest || time > newestTime) {
            newest = place;
            newestTime = time;
        }
    }
    return newest.value_or(std::filesystem::path());
}

} // namespace veltrane
