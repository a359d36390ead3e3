/*
 * Splits bypass texts into trimmed entries, merges them into a user's list and joins lists for
 * display. The semicolon and comma forms share one splitter, so both drop blank entries alike.
 */
#include "proxy/system/ProxyBypass.h"

#include <algorithm>
#include <cctype>

namespace veltrane {

namespace {

std::string_view trimmed(std::string_view s)
{
    // The cast matters: isspace() is undefined for negative char values, which UTF-8 bytes can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> out;
    while (true) {
        const std::size_t at = text.find(separator);
        const std::string_view entry = trimmed(text.substr(0, at));
        if (!entry.empty()) {
            out.emplace_back(entry);
        }
        // Must come before the step past the separator: npos + 1 wraps to 0 and the loop would
        // never end.
        if (at == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(at + 1);
    }
}

bool sameEntry(std::string_view a, std::string_view b)
{
    // The lengths must match too, so "local" does not equal "localhost".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::vector<std::string> BypassEntries(std::string_view bypass)
{
    return split(bypass, ';');
}

std::vector<std::string> WithBypassEntries(std::vector<std::string> userEntries, std::string_view bypass)
{
    // Entries just added are compared as well: "a.example;A.example" adds only the first.
    // Duplicates already in the user's list stay.
    for (const std::string& entry : BypassEntries(bypass)) {
        const bool present =
            std::any_of(userEntries.begin(), userEntries.end(),
                        [&](const std::string& user) { return sameEntry(trimmed(user), entry); });
        if (!present) {
            userEntries.push_back(entry);
        }
    }
    return userEntries;
}

std::string JoinBypassEntries(const std::vector<std::string>& entries, std::string_view separator)
{
    std::string out;
    for (const std::string& entry : entries) {
        if (!out.empty()) {
            out += separator;
        }
        out += entry;
    }
    return out;
}

std::vector<std::string> SplitCommaList(std::string_view text)
{
    return split(text, ',');
}

} // namespace veltrane
