/*
 * Reads and edits KConfig text line by line, in two ways that share the same small parsers.
 * ReadKConfigGroup merges one group over a cascade of files, carrying values and locks forward in
 * a KConfigGroupView. KConfigGroupValue and SetKConfigGroupEntries work on a single text and match
 * the header literally. Lines are views into the caller's text, so that text must outlive them.
 * Values pass through UnescapeKConfigValue on the way in and EscapeKConfigValue on the way out,
 * and the two must stay in step.
 */
#include "proxy/system/KConfigText.h"

#include <cstddef>
#include <optional>

namespace veltrane {

namespace {

struct Line
{
    std::string_view body;       // without its line break
    std::string_view terminator; // "\n", "\r\n" or empty for a last line without one
};

// Body and terminator of the lines, joined in order, give back the input exactly, which is what
// lets an edit leave other lines byte for byte alone. "a\r\nb" gives {"a", "\r\n"} and {"b", ""}.
// A text that ends in a line break yields no extra empty line after it.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        std::size_t bodyEnd = lf;
        // A carriage return counts as part of the break only right before the line feed; elsewhere
        // it stays in the body.
        if (bodyEnd > 0 && text[bodyEnd - 1] == '\r') {
            --bodyEnd;
        }
        lines.push_back({text.substr(0, bodyEnd), text.substr(bodyEnd, lf + 1 - bodyEnd)});
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool isHeader(std::string_view body)
{
    const std::string_view t = trimmed(body);
    return !t.empty() && t.front() == '[';
}

bool isComment(std::string_view body)
{
    const std::string_view t = trimmed(body);
    return !t.empty() && t.front() == '#';
}

// The key a "key=value" line sets. Option markers such as "[$e]" belong to the same key; a locale
// suffix such as "[de]" makes another entry and so does not match.
std::optional<std::string_view> keyOf(std::string_view body)
{
    if (isComment(body) || isHeader(body)) {
        return std::nullopt;
    }
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view key = trimmed(body.substr(0, eq));
    const std::size_t marker = key.find("[$");
    // The marker is cut only when the bracket closes the key: "Name[$e]" gives "Name", while
    // "Name[de]" is returned whole and so never equals "Name".
    if (marker != std::string_view::npos && key.back() == ']') {
        key = trimmed(key.substr(0, marker));
    }
    return key;
}

// The key is written bare, so a line replaced with this text loses any "[$...]" marker it had.
// Escaping keeps the result on one line.
std::string entryLine(const KConfigEntry& entry)
{
    return entry.key + "=" + EscapeKConfigValue(entry.value);
}

// A header's parts: "[Proxy Settings][$i]" is the group "Proxy Settings" with the immutable option.
struct Header
{
    std::string group;
    bool immutable = false;
};

// The "$..." options of a bracket ("$i", "$ie"): whether they hold the letter.
bool hasOption(std::string_view bracket, char option)
{
    return !bracket.empty() && bracket.front() == '$' && bracket.find(option) != std::string_view::npos;
}

// Peels brackets off the front until something else, or an unclosed bracket, stops it.
Header headerOf(std::string_view body)
{
    std::string_view t = trimmed(body);
    std::vector<std::string_view> parts;
    while (!t.empty() && t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) {
            break;
        }
        parts.push_back(t.substr(1, close - 1));
        t.remove_prefix(close + 1);
    }
    Header header;
    // Options are looked for in the last bracket only, and it is dropped so that it does not
    // become part of the name. A lone "[$i]" therefore leaves an empty group name.
    if (!parts.empty() && hasOption(parts.back(), 'i')) {
        header.immutable = true;
        parts.pop_back();
    }
    for (std::string_view part : parts) {
        // Nested names are joined so that adding the outer brackets restores the header: "[A][B]"
        // becomes "A][B". A caller asking for a nested group has to pass it in that form.
        header.group += (header.group.empty() ? "" : "][") + std::string(part);
    }
    return header;
}

// A "key[...]=value" line: the key, its options and its value; nothing for a comment, a header, a
// line without "=" (other than a deletion) and an entry with a locale.
struct EntryLine
{
    std::string key;
    bool immutable = false;
    bool deleted = false;
    std::string value;
};

std::optional<EntryLine> entryOf(std::string_view body)
{
    if (isComment(body) || isHeader(body) || trimmed(body).empty()) {
        return std::nullopt;
    }
    const std::size_t eq = body.find('=');
    // Without "=", eq is npos and substr takes the whole line, which is how a bare "key[$d]" gets
    // its key.
    std::string_view key = trimmed(body.substr(0, eq));
    EntryLine entry;
    // Brackets come off from the right, so several may follow one key and their options add up.
    // For "key[$i]" the size is 7 and open is 3, which leaves a bracket of 2 characters, "$i".
    while (!key.empty() && key.back() == ']') {
        const std::size_t open = key.rfind('[');
        if (open == std::string_view::npos) {
            break;
        }
        const std::string_view bracket = key.substr(open + 1, key.size() - open - 2);
        if (bracket.empty() || bracket.front() != '$') {
            return std::nullopt; // a locale: another entry
        }
        entry.immutable = entry.immutable || hasOption(bracket, 'i');
        entry.deleted = entry.deleted || hasOption(bracket, 'd');
        key = trimmed(key.substr(0, open));
    }
    // A line without "=" counts only as a deletion; anything else without one is no entry.
    if (key.empty() || (eq == std::string_view::npos && !entry.deleted)) {
        return std::nullopt;
    }
    entry.key = std::string(key);
    if (eq != std::string_view::npos) {
        entry.value = UnescapeKConfigValue(trimmed(body.substr(eq + 1)));
    }
    return entry;
}

} // namespace

// A group lock answers for every key, even one that has no entry, so it is checked before the
// locks of single keys.
std::string KConfigGroupView::lockedIn(const std::string& key) const
{
    if (!groupLockedIn.empty()) {
        return groupLockedIn;
    }
    const auto it = keysLockedIn.find(key);
    return it == keysLockedIn.end() ? std::string() : it->second;
}

// Files are applied in order onto one view. Within a file a later line of a key overrides an
// earlier one, and a key already locked by an earlier file is skipped.
KConfigGroupView ReadKConfigGroup(const std::vector<KConfigFile>& cascade, std::string_view group)
{
    KConfigGroupView view;
    for (const KConfigFile& file : cascade) {
        // Locks count for the files after the one that sets them: its own entries are still read.
        const KConfigGroupView before = view;
        bool fileImmutable = false;
        bool seenGroup = false;
        bool inGroup = false;
        for (const Line& line : splitLines(file.text)) {
            const std::string_view t = trimmed(line.body);
            // This test has to come before isHeader, which would also accept "[$i]" and take it
            // for the start of a group. After the first group it is treated as an ordinary header.
            if (t == "[$i]" && !seenGroup) {
                fileImmutable = true;
                continue;
            }
            if (isHeader(line.body)) {
                seenGroup = true;
                const Header header = headerOf(line.body);
                inGroup = header.group == group;
                // The first file to lock the group stays on record, since that is the one to name
                // in a message.
                if (inGroup && (header.immutable || fileImmutable) && view.groupLockedIn.empty()) {
                    view.groupLockedIn = file.path;
                }
                continue;
            }
            const std::optional<EntryLine> entry = inGroup ? entryOf(line.body) : std::nullopt;
            if (!entry || !before.lockedIn(entry->key).empty()) {
                continue;
            }
            if (entry->deleted) {
                // Erasing also drops a value that came from an earlier file; a later line or file
                // may set the key again unless it is locked.
                view.values.erase(entry->key);
            } else {
                view.values[entry->key] = entry->value;
            }
            if (entry->immutable) {
                // A deletion can be locked too: "key[$d][$i]" leaves the key without a value and
                // stops later files from giving it one. emplace keeps the first file recorded.
                view.keysLockedIn.emplace(entry->key, file.path);
            }
        }
        // Acted on only after the loop, so the file's own entries are read in full. The group
        // counts as locked even when this file does not contain it.
        if (fileImmutable) {
            // KConfig reads no file after an immutable one, and writes none.
            if (view.groupLockedIn.empty()) {
                view.groupLockedIn = file.path;
            }
            break;
        }
    }
    return view;
}

std::string EscapeKConfigValue(std::string_view value)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Unsigned, because bytes from 0x80 up could be negative as plain char and fall under the
        // control character test below. This way UTF-8 text passes through unchanged.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && (i == 0 || i + 1 == value.size())) {
            out += "\\s"; // KConfig trims unescaped blanks at either end
        } else if (c < 0x20 || c == 0x7f) {
            // Two hex digits, high half first: byte 0x1b gives 1 and 11, written as "\x1b".
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UnescapeKConfigValue(std::string_view stored)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (stored[i] != '\\' || i + 1 == stored.size()) {
            out += stored[i];
            continue;
        }
        const char c = stored[++i];
        if (c == 's') {
            out += ' ';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'r') {
            // After "x" both digits must exist and be valid: "\x41" gives 4 * 16 + 1 = 65, the
            // letter A. Otherwise only the "x" is kept and the following characters are read as
            // plain text.
            out += '\r';
        } else if (c == 'x' && i + 2 < stored.size() && hexValue(stored[i + 1]) >= 0 &&
                   hexValue(stored[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(stored[i + 1]) * 16 + hexValue(stored[i + 2]));
            i += 2;
        } else {
            out += c; // "\\" and unknown escapes: the character itself
        }
    }
    return out;
}

std::optional<std::string> KConfigGroupValue(std::string_view text, std::string_view group,
                                             std::string_view key)
{
    const std::string header = "[" + std::string(group) + "]";
    std::optional<std::string> value;
    bool inGroup = false;
    for (const Line& line : splitLines(text)) {
        if (isHeader(line.body)) {
            inGroup = trimmed(line.body) == header;
            continue;
        }
        const std::optional<std::string_view> lineKey = inGroup ? keyOf(line.body) : std::nullopt;
        if (lineKey && *lineKey == key) {
            // keyOf returns a key only for a line with "=", so find cannot fail here.
            value = UnescapeKConfigValue(trimmed(line.body.substr(line.body.find('=') + 1)));
        }
    }
    return value;
}

// Works in two passes: the first picks the new body of each line and the place for additions, the
// second joins the bodies with their old terminators.
std::string SetKConfigGroupEntries(std::string_view text, std::string_view group,
                                   const std::vector<KConfigEntry>& entries)
{
    const std::string header = "[" + std::string(group) + "]";
    const std::vector<Line> lines = splitLines(text);

    std::vector<bool> found(entries.size(), false);
    std::optional<std::size_t> lastLineOfGroup; // where keys not found yet are added
    std::vector<std::string> bodies(lines.size());

    bool inGroup = false; // lines before the first header belong to the default group
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view body = lines[i].body;
        bodies[i] = std::string(body);
        if (isHeader(body)) {
            inGroup = trimmed(body) == header;
            if (inGroup) {
                lastLineOfGroup = i;
            }
            continue;
        }
        if (!inGroup) {
            continue;
        }
        // Blank lines do not move the insertion point, so new keys go before the gap that
        // separates groups. Adding y=2 to A in "[A]\nx=1\n\n[B]\n" gives "[A]\nx=1\ny=2\n\n[B]\n".
        // If the group appears twice, the last one receives them.
        if (!trimmed(body).empty()) {
            lastLineOfGroup = i;
        }
        const std::optional<std::string_view> key = keyOf(body);
        if (!key) {
            continue;
        }
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (*key == entries[e].key) {
                bodies[i] = entryLine(entries[e]);
                found[e] = true;
                break;
            }
        }
    }

    std::string missing;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (!found[e]) {
            missing += entryLine(entries[e]) + "\n";
        }
    }

    std::string out;
    out.reserve(text.size() + missing.size() + header.size() + 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += bodies[i];
        // An empty optional equals no index, so this is passed over when the group was not found.
        if (lastLineOfGroup == i && !missing.empty()) {
            // A last line without a break needs one here, or the first added key would run on from
            // it.
            out += lines[i].terminator.empty() ? std::string_view("\n") : lines[i].terminator;
            out += missing;
            continue;
        }
        out += lines[i].terminator;
    }
    // Without the group no entry was found, so missing holds all of them. An empty text gets no
    // blank line and starts directly with the header.
    if (!lastLineOfGroup) {
        if (!out.empty() && out.back() != '\n') {
            out += '\n';
        }
        // A blank line between groups, as KDE writes its files.
        if (!out.empty() && !out.ends_with("\n\n") && !out.ends_with("\r\n\r\n")) {
            out += '\n';
        }
        out += header + "\n" + missing;
    }
    return out;
}

} // namespace veltrane
