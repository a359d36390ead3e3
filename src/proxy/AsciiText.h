#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace veltrane {

// Names from the environment, the command line and protocol heads are ASCII words compared
// without case: no locale may change what matches.
inline std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// The text without the blanks (spaces and tabs) around it.
inline std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace veltrane
