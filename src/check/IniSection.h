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

// The text with `key` of `section` set to `value`: the key's last line in the section is replaced, or
// a line is added at the section's end (the section at the text's end when it has none). Every other
// line stays as it was. A value that the reader would not give back as it is (blanks around it, a
// quote, a ';') is written in double quotes with backslash escapes, as Qt writes such values.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

} // namespace veltrane
