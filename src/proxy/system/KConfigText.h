#pragma once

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

// A value as KConfig stores it: backslashes, line breaks, tabs, control characters and blanks at
// either end escaped, so that a value can never start a new line, key or group.
std::string EscapeKConfigValue(std::string_view value);
// The stored form read back: the escapes above undone.
std::string UnescapeKConfigValue(std::string_view stored);

} // namespace veltrane
