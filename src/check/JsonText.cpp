/*
 * Writes and reads single JSON strings. JsonString() escapes what would break the literal, and
 * ReadJsonString() undoes this from a position that the caller carries from one token to the next.
 */
#include "check/JsonText.h"

#include <charconv>
#include <cstdio>

namespace veltrane {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '<':
            // A browser that opens the judge's answer never sees a tag in it.
            out += "\\u003c";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // would be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// `at` moves on success alone; a text without a closing quote gives nothing.
std::optional<std::string> ReadJsonString(std::string_view text, std::size_t& at)
{
    if (at >= text.size() || text[at] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            at = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        c = text[i];
        if (c == 'u') {
            unsigned code = 0;
            if (i + 4 >= text.size() ||
                std::from_chars(text.data() + i + 1, text.data() + i + 5, code, 16).ptr !=
                    text.data() + i + 5) {
                return std::nullopt;
            }
            out += code < 0x80 ? static_cast<char>(code) : '?';
            i += 4;
            continue;
        }
        // Other escaped characters stand for themselves, which covers the quote, the backslash and
        // '/'.
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
    }
    return std::nullopt;
}

} // namespace veltrane
