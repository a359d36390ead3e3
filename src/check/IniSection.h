#pragma once

#include <map>
#include <string>
#include <string_view>

namespace veltrane {

// The keys of one section of an INI text as Qt's QSettings writes it (IniFormat): "[Section]"
// headers, "key=value" lines, ';' comments, values optionally in double quotes with backslash
// escapes. Keys keep their case; a key that appears twice keeps its last value. Nothing else of the
// file is looked at, so a section that other parts of the program own is never misread.
std::map<std::string, std::string> ReadIniSection(std::string_view text, std::string_view section);

} // namespace veltrane
