#include "check/IniSection.h"

#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

std::string unquoted(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 2 < value.size()) {
            c = value[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        out += c;
    }
    return out;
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
            inside = line.back() == ']' && line.substr(1, line.size() - 2) == section;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inside && equals != std::string_view::npos) {
            keys[std::string(TrimBlanks(line.substr(0, equals)))] =
                unquoted(TrimBlanks(line.substr(equals + 1)));
        }
    }
    return keys;
}

} // namespace veltrane
