#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

struct KConfigEntry
{
    std::string key;
    std::string value; // plain text; escaped on writing
};

// Edits the text of a KDE configuration file (KConfig format: "[Group Name]" headers, "key=value"
// lines) the way a careful hand would: every entry given is set in the group, each existing line of
// that key replaced where it stands, missing keys added at the end of the group, the group added at
// the end of the file when it is not there. Every other group, key, comment and line stays as it was.
std::string SetKConfigGroupEntries(std::string_view text, std::string_view group,
                                   const std::vector<KConfigEntry>& entries);

// The value of a key in a group, unescaped; the last line of the key wins, as in KConfig. Nothing
// when the group or the key is not there.
std::optional<std::string> KConfigGroupValue(std::string_view text, std::string_view group,
                                             std::string_view key);

// One file of a KConfig cascade: where it is (for messages) and its text.
struct KConfigFile
{
    std::string path;
    std::string text;
};

// One group as KDE's KConfig reads it from a cascade of files.
struct KConfigGroupView
{
    std::map<std::string, std::string> values; // key -> value, unescaped
    // Where the administrator made the whole group (or the whole file) immutable; empty when nowhere.
    std::string groupLockedIn;
    std::map<std::string, std::string> keysLockedIn; // key -> the file that made it immutable

    // Where the key is locked, by itself or with its group; empty when it is not.
    std::string lockedIn(const std::string& key) const;
};

// Reads a group the way KConfig does, the least important file first (the system files of
// $XDG_CONFIG_DIRS, the last folder first, then the user's own file): a later file's value wins,
// except where an earlier file made it immutable with "[$i]" on the key ("key[$i]=value"), on the
// group ("[Group][$i]") or on the whole file (a "[$i]" line before its first group, after which no
// later file is read at all). "key[$d]" deletes the key; entries with a locale ("key[de]") are others.
KConfigGroupView ReadKConfigGroup(const std::vector<KConfigFile>& cascade, std::string_view group);

// A value as KConfig stores it: backslashes, line breaks, tabs, control characters and blanks at
// either end escaped, so that a value can never start a new line, key or group.
std::string EscapeKConfigValue(std::string_view value);
// The stored form read back: the escapes above undone.
std::string UnescapeKConfigValue(std::string_view stored);

} // namespace veltrane
