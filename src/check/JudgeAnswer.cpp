/*
 * Turns a judge's answer into JSON and back, and draws conclusions from it. Parsing is a small
 * hand-written reader: its helpers share one position, `at`, which moves forward through the text,
 * and a failure in one of them ends the whole parse with no result. On a parsed answer, echoes()
 * tells whether the request arrived at all, and anonymityFor() then grades what its headers gave
 * away.
 */
#include "check/JudgeAnswer.h"

#include <algorithm>
#include <array>

#include "check/JsonText.h"
#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

void skipBlanks(std::string_view text, std::size_t& at)
{
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
        ++at;
    }
}

// Blanks before `c` are skipped even when it is missing, so a caller can try one character and
// then another, as readHeaders() does with ',' and ']'.
bool take(std::string_view text, std::size_t& at, char c)
{
    skipBlanks(text, at);
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

bool isAddressCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// The address as a whole word in the text: 10.1.2.3 is not in 110.1.2.34.
bool containsAddress(std::string_view text, std::string_view address)
{
    for (std::size_t at = text.find(address); at != std::string_view::npos; at = text.find(address, at + 1)) {
        const bool before = at > 0 && isAddressCharacter(text[at - 1]);
        const std::size_t end = at + address.size();
        const bool after = end < text.size() && isAddressCharacter(text[end]);
        if (!before && !after) {
            return true;
        }
    }
    return false;
}

// Expects an array of [name, value] pairs; an empty array is valid. Repeated names stay separate
// pairs in their order. After a ',' another pair must follow, so a trailing comma fails.
std::optional<std::vector<std::pair<std::string, std::string>>> readHeaders(std::string_view text,
                                                                            std::size_t& at)
{
    std::vector<std::pair<std::string, std::string>> headers;
    if (!take(text, at, '[')) {
        return std::nullopt;
    }
    if (take(text, at, ']')) {
        return headers;
    }
    do {
        if (!take(text, at, '[')) {
            return std::nullopt;
        }
        skipBlanks(text, at);
        std::optional<std::string> name = ReadJsonString(text, at);
        if (!name || !take(text, at, ',')) {
            return std::nullopt;
        }
        skipBlanks(text, at);
        std::optional<std::string> value = ReadJsonString(text, at);
        if (!value || !take(text, at, ']')) {
            return std::nullopt;
        }
        headers.emplace_back(std::move(*name), std::move(*value));
    } while (take(text, at, ','));
    return take(text, at, ']') ? std::optional(std::move(headers)) : std::nullopt;
}

// Skips a string or a number value of a member this reader does not need.
bool skipValue(std::string_view text, std::size_t& at)
{
    skipBlanks(text, at);
    if (at < text.size() && text[at] == '"') {
        return ReadJsonString(text, at).has_value();
    }
    // Whatever stands before the next ',' or '}' is passed over unchecked, so true and null go
    // through too; an empty value fails.
    const std::size_t start = at;
    while (at < text.size() && text[at] != ',' && text[at] != '}') {
        ++at;
    }
    return at > start;
}

} // namespace

// Members may come in any order and a repeated one keeps its last value. "client" and "headers"
// are required, "target" is not, and unknown ones such as "method" are skipped. What follows the
// closing brace is not read, like the line end that json() writes.
std::optional<JudgeAnswer> JudgeAnswer::parse(std::string_view json)
{
    JudgeAnswer answer;
    bool haveClient = false;
    bool haveHeaders = false;
    std::size_t at = 0;
    if (!take(json, at, '{')) {
        return std::nullopt;
    }
    do {
        skipBlanks(json, at);
        const std::optional<std::string> key = ReadJsonString(json, at);
        if (!key || !take(json, at, ':')) {
            return std::nullopt;
        }
        skipBlanks(json, at);
        if (*key == "client") {
            std::optional<std::string> client = ReadJsonString(json, at);
            if (!client) {
                return std::nullopt;
            }
            answer.client = std::move(*client);
            haveClient = true;
        } else if (*key == "target") {
            std::optional<std::string> target = ReadJsonString(json, at);
            if (!target) {
                return std::nullopt;
            }
            answer.target = std::move(*target);
        } else if (*key == "headers") {
            auto headers = readHeaders(json, at);
            if (!headers) {
                return std::nullopt;
            }
            answer.headers = std::move(*headers);
            haveHeaders = true;
        } else if (!skipValue(json, at)) {
            return std::nullopt;
        }
    } while (take(json, at, ','));
    if (!take(json, at, '}') || !haveClient || !haveHeaders) {
        return std::nullopt;
    }
    return answer;
}

// The target written is the argument, not the member of the same name, which this method leaves
// unread.
std::string JudgeAnswer::json(std::string_view method, std::string_view target) const
{
    std::string out = "{\"client\":" + JsonString(client) + ",\"method\":" + JsonString(method) +
                      ",\"target\":" + JsonString(target) + ",\"headers\":[";
    for (std::size_t i = 0; i < headers.size(); ++i) {
        out += (i ? ",[" : "[") + JsonString(headers[i].first) + "," + JsonString(headers[i].second) + "]";
    }
    return out + "]}\n";
}

bool JudgeAnswer::echoes(std::string_view marker) const
{
    // An empty marker would be found in any target and make every answer look like an echo.
    if (marker.empty()) {
        return false;
    }
    if (target.find(marker) != std::string::npos) {
        return true;
    }
    const std::string wanted = AsciiLowered(MarkerHeader);
    // The header's value must equal the marker apart from blanks around it, while in the target
    // the marker may stand anywhere.
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return AsciiLowered(TrimBlanks(header.first)) == wanted && TrimBlanks(header.second) == marker;
    });
}

Anonymity JudgeAnswer::anonymityFor(std::string_view ownAddress) const
{
    // Without the user's own address a leak cannot be told from a clean answer, so no grade is
    // given.
    if (ownAddress.empty()) {
        return Anonymity::Unknown;
    }
    if (client == ownAddress) {
        return Anonymity::Transparent;
    }
    for (const auto& [name, value] : headers) {
        // Host names the judge, which may well sit at the user's own address.
        if (AsciiLowered(TrimBlanks(name)) != "host" && containsAddress(value, ownAddress)) {
            return Anonymity::Transparent;
        }
    }
    // Names are in lower case because they are compared with lowered ones. This pass comes after
    // the address search: "Via: 1.1 gate" alone gives Anonymous, but with the own address in any
    // header but Host the result is already Transparent.
    static constexpr std::array<std::string_view, 6> proxyHeaders{
        "via", "x-forwarded-for", "forwarded", "x-real-ip", "x-proxy-id", "client-ip"};
    for (const auto& [name, value] : headers) {
        const std::string lowered = AsciiLowered(TrimBlanks(name));
        for (const std::string_view header : proxyHeaders) {
            if (lowered == header) {
                return Anonymity::Anonymous;
            }
        }
    }
    return Anonymity::Elite;
}

} // namespace veltrane
