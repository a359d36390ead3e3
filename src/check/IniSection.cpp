/*
 * Reads one section of an INI text into a map, or returns the text with one key of a section set.
 * Reading tracks whether the latest header names the wanted section and undoes the quoting of
 * values. Writing splits the text into lines that keep their own ends, finds the key or the
 * section's end in a first pass, then copies the lines in a second pass with the new line put in
 * place.
 */
#include "check/IniSection.h"

#include "check/JsonText.h"
#include "proxy/AsciiText.h"

#include <vector>

namespace veltrane {

namespace {

std::string unquoted(std::string_view value)
{
    // The size test keeps a lone '"' from counting as both its opening and its closing quote.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        char c = value[i];
        // A backslash right before the closing quote escapes nothing and stays: "C:\" gives C:\,
        // while "a\tb" gives a, a tab and b.
        if (c == '\\' && i + 2 < value.size()) {
            c = value[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        out += c;
    }
    return out;
}

bool needsQuotes(std::string_view value)
{
    // An empty value is written as a bare "key=" and reads back empty; front() and back() below
    // need at least one character.
    if (value.empty())
        return false;
    if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t')
        return true;
    // A raw line break would cut the value in two, and Qt takes a bare ',' for a list separator.
    return value.find_first_of("\";,=#\\\r\n\t") != std::string_view::npos;
}

std::string stored(std::string_view value)
{
    // The escapes the reader takes back are those of a JSON string.
    return needsQuotes(value) ? JsonString(value) : std::string(value);
}

// One line of the text, without its line end.
struct IniLine
{
    std::string_view text;
    std::string_view end;
};

// The views point into `text`, which must outlive the result. A final line end adds no empty line
// after it.
std::vector<IniLine> splitLines(std::string_view text)
{
    std::vector<IniLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        std::string_view ending = end == std::string_view::npos ? std::string_view() : text.substr(end, 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            // For "a\r\nb" the line shrinks to "a", so the end is the two characters from index 1;
            // a last line closed by a bare '\r' keeps just that one.
            ending = text.substr(line.size(), ending.empty() ? 1 : 2);
        }
        lines.push_back({line, ending});
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

} // namespace

std::map<std::string, std::string> ReadIniSection(std::string_view text, std::string_view section)
{
    std::map<std::string, std::string> keys;
    bool inside = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = TrimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line = TrimBlanks(line.substr(0, line.size() - 1));
        }
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A line that starts with '[' and ends with ']' has at least two characters, so size()
            // - 2 cannot wrap.
            inside = line.back() == ']' && line.substr(1, line.size() - 2) == section;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inside && equals != std::string_view::npos) {
            // The first '=' splits the line, so a=b=c gives "b=c" for a. Blanks go before the
            // quotes do, which keeps blanks inside quotes.
            keys[std::string(TrimBlanks(line.substr(0, equals)))] =
                unquoted(TrimBlanks(line.substr(equals + 1)));
        }
    }
    return keys;
}

} // namespace veltrane

namespace veltrane {

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value)
{
    const std::vector<IniLine> lines = splitLines(text);
    const std::string_view newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string line = std::string(key) + '=' + stored(value);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t keyLine = none;
    std::size_t sectionEnd = none; // the line after the section's last key or header
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = TrimBlanks(lines[i].text);
        if (!trimmed.empty() && trimmed.front() == '[') {
            inside = trimmed.back() == ']' && trimmed.substr(1, trimmed.size() - 2) == section;
            if (inside)
                sectionEnd = i + 1;
            continue;
        }
        if (!inside || trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        // Blank and comment lines do not move the end: in "[A]", "x=1", "", "[B]" a new key of A
        // goes in at index 2, above the blank line.
        sectionEnd = i + 1;
        const std::size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos && TrimBlanks(trimmed.substr(0, equals)) == key)
            keyLine = i;
    }

    std::string out;
    out.reserve(text.size() + line.size() + section.size() + 8);
    const auto put = [&](std::size_t i) {
        out += lines[i].text;
        // A last line without an end gets one, so that text added after it starts on its own line.
        out += lines[i].end.empty() ? newline : lines[i].end;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == keyLine) {
            out += line;
            out += lines[i].end.empty() ? newline : lines[i].end;
            continue;
        }
        if (keyLine == none && i == sectionEnd) {
            out += line;
            out += newline;
        }
        put(i);
    }
    // The section runs to the end of the text, an index the loop above never reaches.
    if (keyLine == none && sectionEnd == lines.size()) {
        out += line;
        out += newline;
    } else if (keyLine == none && sectionEnd == none) {
        if (!out.empty())
            out += newline;
        out += '[';
        out += section;
        out += ']';
        out += newline;
        out += line;
        out += newline;
    }
    return out;
}

} // namespace veltrane
