#pragma once

#include <filesystem>
#include <vector>

namespace veltrane {

// The places the proxy list may be kept between runs, in the order that wins a tie.
struct ListFilePlaces
{
    std::filesystem::path beside;       // "proxy_backup.txt" in the program's folder
    std::filesystem::path inUserFolder; // the same name in the user's data folder
    std::filesystem::path spare;        // "proxy_backup-2.txt" there, for when the user's copy is unreadable

    static ListFilePlaces In(const std::filesystem::path& programFolder,
                             const std::filesystem::path& userFolder);

    std::vector<std::filesystem::path> all() const { return {beside, inUserFolder, spare}; }
};

// Of the places, the one saved last: the existing file modified last, the earlier place winning a
// tie. A dangling link counts as existing (oldest), so what it names is never replaced unseen.
// Empty when nothing exists at any place.
std::filesystem::path SavedLast(const std::vector<std::filesystem::path>& places);

} // namespace veltrane
