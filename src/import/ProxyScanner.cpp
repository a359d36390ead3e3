#include "import/ProxyScanner.h"

#include "import/TextExcerpt.h"
#include "proxy/AsciiText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace veltrane::import {

namespace {

// A line longer than this is scanned in pieces as it comes, keeping only a look-ahead of it.
constexpr std::size_t LongLine = 64 * 1024;
// Enough to read any candidate (address, gap, port, login) that starts before the cut.
constexpr std::size_t LookAhead = 1024;
// Kept before the cut so that what stands in front of an address (digits, a scheme, a login, the
// words a version number comes with) can be looked at.
constexpr std::ptrdiff_t LookBehind = 160;
// Digits looked at in front of a dot; more make a long number, not an address.
constexpr std::ptrdiff_t MaxLeadingDigits = 16;
// Between an address and its port in a column: blanks, separators, quotes and markup tags.
constexpr std::ptrdiff_t MaxGap = 256;
constexpr std::ptrdiff_t MaxTag = 128;
// Lines longer than this are no table header.
constexpr std::size_t MaxHeader = 1024;

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAlnum(char c)
{
    return IsDigit(c) || IsAlpha(c);
}
constexpr bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A run of digits: its length, and its value while that stays small enough to mean anything.
struct Digits
{
    const char* end;
    std::size_t count;
    unsigned value;
};

Digits ReadDigits(const char* p, const char* end)
{
    Digits d{p, 0, 0};
    while (d.end < end && IsDigit(*d.end)) {
        if (d.count < 7)
            d.value = d.value * 10 + static_cast<unsigned>(*d.end - '0');
        ++d.count;
        ++d.end;
    }
    return d;
}

bool PortInRange(const Digits& d)
{
    return d.count >= 1 && d.count <= 5 && d.value >= 1 && d.value <= 65535;
}

// A dotted run of numbers, "d.d.d...": how many parts, the first four packed, and whether one of
// them is outside what the list takes (1..255, at most three digits).
struct DottedRun
{
    const char* end = nullptr;
    int parts = 0;
    std::uint32_t packed = 0;
    bool outOfRange = false;
};

DottedRun ReadDottedRun(const char* p, const char* end)
{
    DottedRun run;
    for (;;) {
        const Digits d = ReadDigits(p, end);
        if (run.parts < 4) {
            if (d.count > 3 || d.value < 1 || d.value > 255)
                run.outOfRange = true;
            run.packed = (run.packed << 8) | (d.value & 0xFFu);
        }
        ++run.parts;
        p = d.end;
        if (p + 1 < end && *p == '.' && IsDigit(p[1])) {
            ++p;
            continue;
        }
        break;
    }
    run.end = p;
    return run;
}

bool EqualsLower(const char* begin, const char* end, std::string_view word)
{
    if (static_cast<std::size_t>(end - begin) != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(begin[i]) != word[i])
            return false;
    }
    return true;
}

bool StartsWithLower(const char* begin, const char* end, std::string_view word)
{
    return static_cast<std::size_t>(end - begin) >= word.size() &&
           EqualsLower(begin, begin + word.size(), word);
}

// A field of a table, a cell or a value without the blanks, quotes and markdown marks around it.
std::string_view Unquoted(const char* begin, const char* end)
{
    const auto around = [](char c) {
        return IsBlank(c) || c == '"' || c == '\'' || c == '`' || c == '*';
    };
    while (begin < end && around(*begin))
        ++begin;
    while (end > begin && around(end[-1]))
        --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The fields of a delimited line; a field in double quotes may hold the delimiter ("Korea; Republic of").
std::vector<std::string_view> SplitFields(const char* begin, const char* end, char delimiter)
{
    std::vector<std::string_view> fields;
    const char* p = begin;
    for (;;) {
        const char* q = p;
        while (q < end && IsBlank(*q))
            ++q;
        const char* d = nullptr;
        if (q < end && *q == '"') {
            const char* close = q + 1;
            while (close < end && !(*close == '"' && (close + 1 == end || close[1] != '"')))
                close += *close == '"' ? 2 : 1;
            const char* after = close < end ? close + 1 : end;
            d = static_cast<const char*>(
                std::memchr(after, delimiter, static_cast<std::size_t>(end - after)));
        } else {
            d = static_cast<const char*>(std::memchr(p, delimiter, static_cast<std::size_t>(end - p)));
        }
        fields.push_back(Unquoted(p, d ? d : end));
        if (!d)
            return fields;
        p = d + 1;
    }
}

// An IPv6 address somewhere in the line: a run of hex digits and colons, standing on its own, with
// "::" in it or all eight groups. Times (12:30:45) and MAC addresses have too few colons.
bool LooksLikeIpv6(const char* begin, const char* end)
{
    const char* p = begin;
    while (p < end) {
        const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<std::size_t>(end - p)));
        if (!colon)
            return false;
        const char* s = colon;
        while (s > p && (IsHex(s[-1]) || s[-1] == ':' || s[-1] == '.'))
            --s;
        const char* e = colon;
        while (e < end && (IsHex(*e) || *e == ':' || *e == '.'))
            ++e;
        const bool alone = (s == begin || !IsAlnum(s[-1])) && (e == end || !IsAlnum(*e));
        const std::string_view token(s, static_cast<std::size_t>(e - s));
        const auto colons = std::count(token.begin(), token.end(), ':');
        const bool hex = std::any_of(token.begin(), token.end(), IsHex);
        if (alone && hex && (token.find("::") != std::string_view::npos || colons >= 7))
            return true;
        p = e > colon ? e : colon + 1;
    }
    return false;
}

// "[ProxyList]", "[proxy1]": a configuration file's section, not a JSON array.
bool SectionHeader(const char* bracket, const char* end)
{
    const char* p = bracket + 1;
    while (p < end && IsBlank(*p))
        ++p;
    return p < end && IsAlpha(*p);
}

bool HasContent(const char* begin, const char* end)
{
    return std::any_of(begin, end, IsAlnum);
}

// The proxy type word a proxychains line starts with: 0 none, 1 an HTTP one, 2 a SOCKS one.
int ProxyTypeWord(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    const char* word = begin;
    while (begin < end && IsAlnum(*begin))
        ++begin;
    if (begin == end || !IsBlank(*begin))
        return 0;
    for (const std::string_view type : {"http", "https", "raw"}) {
        if (EqualsLower(word, begin, type))
            return 1;
    }
    for (const std::string_view type : {"socks4", "socks5", "socks"}) {
        if (EqualsLower(word, begin, type))
            return 2;
    }
    return 0;
}

// A field of a login after a port: up to a colon, a blank or the end of the value.
const char* LoginField(const char* q, const char* end)
{
    const char* s = q;
    while (q < end && *q != ':' && !IsBlank(*q) && *q != '<' && *q != '"' && *q != '\'' && *q != ',' &&
           *q != '\r' && *q != '\n')
        ++q;
    return q > s ? q : nullptr;
}

// ":user:pass" or "@user:pass" after a port, or "<TAB>user<TAB>pass" to the end of the line.
bool LoginAfterPort(const char* p, const char* end)
{
    if (p >= end)
        return false;
    if (*p == ':' || *p == '@') {
        const char* user = LoginField(p + 1, end);
        return user && user < end && *user == ':' && LoginField(user + 1, end);
    }
    if (*p != '\t')
        return false;
    const char* user = LoginField(p + 1, end);
    if (!user || user >= end || *user != '\t')
        return false;
    const char* pass = LoginField(user + 1, end);
    return pass && pass == end;
}

// " user pass" to the end of a proxychains line.
bool LoginAsWords(const char* p, const char* end)
{
    int words = 0;
    while (p < end) {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        ++words;
        while (p < end && !IsBlank(*p))
            ++p;
    }
    return words == 2;
}

// A blank in the gaps around a port: blanks, and the no-break space as "&nbsp;", "&#160;" or UTF-8.
std::size_t BlankAt(const char* p, const char* end)
{
    if (p >= end)
        return 0;
    if (IsBlank(*p))
        return 1;
    if (*p == '\xC2' && p + 1 < end && p[1] == '\xA0')
        return 2;
    if (*p == '&') {
        for (const std::string_view entity : {"&nbsp;", "&#160;"}) {
            if (StartsWithLower(p, end, entity))
                return entity.size();
        }
    }
    return 0;
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (const std::size_t n = BlankAt(p, end))
        p += n;
    return p;
}

// The colon between an address and its port, ASCII or full-width (U+FF1A), blanks around it allowed:
// where the port starts, or null.
const char* PortAfterColon(const char* t, const char* end)
{
    const char* c = SkipBlanks(t, end);
    if (c < end && *c == ':')
        return SkipBlanks(c + 1, end);
    if (c + 2 < end && c[0] == '\xEF' && c[1] == '\xBC' && c[2] == '\x9A')
        return SkipBlanks(c + 3, end);
    return nullptr;
}

// The name of the markup tag at `p` (after "<" or "</"): letters, digits, '-', '_', ':'.
const char* TagNameEnd(const char* p, const char* end)
{
    const char* limit = p + std::min<std::ptrdiff_t>(end - p, 48);
    while (p < limit && (IsAlnum(*p) || *p == '-' || *p == '_' || *p == ':'))
        ++p;
    return p;
}

// Tags of web pages whose attributes never name a proxy's fields (links, layout, scripts).
bool PlainHtmlTag(const char* name, const char* nameEnd)
{
    if (nameEnd - name > 6)
        return false;
    for (const std::string_view tag :
         {"a",     "div",   "span", "p", "li",   "ul",     "img", "link", "script", "meta",
          "tbody", "thead", "b",    "i", "font", "strong", "em",  "br",   "td",     "tr"}) {
        if (EqualsLower(name, nameEnd, tag))
            return true;
    }
    return false;
}

bool IsCellTag(const char* name, const char* nameEnd)
{
    return EqualsLower(name, nameEnd, "td") || EqualsLower(name, nameEnd, "th") ||
           EqualsLower(name, nameEnd, "tr");
}

// Words stand in front of the address at `s` (within a short look back, markup tags and entities left
// out): a version number's "Version", a package's name in a table.
bool WordsBefore(const char* lineBegin, const char* s)
{
    const char* floor = s - std::min<std::ptrdiff_t>(48, s - lineBegin);
    const char* p = s;
    while (p > floor) {
        const char c = p[-1];
        if (c == '>') {
            const char* q = p - 1;
            while (q > floor && *q != '<')
                --q;
            p = q;
            continue;
        }
        if (c == ';') {
            const char* q = p - 1;
            while (q > floor && q > p - 8 && *q != '&')
                --q;
            if (*q == '&') {
                p = q;
                continue;
            }
        }
        if (IsAlpha(c))
            return true;
        --p;
    }
    return false;
}

// A SOCKS proxy's mark in front of the address at `s`: "socks5://" (a login between them allowed), or
// the word "SOCKS"/"SOCKS5" of a PAC file's return value right before it.
bool SocksBefore(const char* lineBegin, const char* s)
{
    const char* floor = s - std::min<std::ptrdiff_t>(LookBehind - 8, s - lineBegin);
    const char* p = s;
    if (p > floor && p[-1] == '@') {
        --p;
        while (p > floor && !IsBlank(p[-1]) && p[-1] != '/' && p[-1] != '"' && p[-1] != '\'' && p[-1] != '<')
            --p;
    }
    if (p - floor >= 3 && p[-1] == '/' && p[-2] == '/' && p[-3] == ':') {
        const char* scheme = p - 3;
        const char* w = scheme;
        while (w > floor && IsAlnum(w[-1]))
            --w;
        return StartsWithLower(w, scheme, "socks");
    }
    const char* w = p;
    while (w > floor && IsBlank(w[-1]))
        --w;
    if (w == p)
        return false;
    const char* wordEnd = w;
    while (w > floor && IsAlnum(w[-1]))
        --w;
    return StartsWithLower(w, wordEnd, "socks") && wordEnd - w <= 7;
}

// The four parts of an address written alone in a value or a cell: the packed address, 0 when not.
// `outOfRange` tells an address with a part of 0 or above 255.
std::uint32_t AddressValue(std::string_view text, bool& outOfRange)
{
    outOfRange = false;
    if (text.empty() || !IsDigit(text.front()))
        return 0;
    const char* end = text.data() + text.size();
    const DottedRun run = ReadDottedRun(text.data(), end);
    if (run.end != end || run.parts != 4)
        return 0;
    outOfRange = run.outOfRange;
    return run.outOfRange ? 0 : run.packed;
}

// A port written alone: its number, -1 when not one, 0 when a number out of range.
int PortValue(std::string_view text)
{
    const Digits d = ReadDigits(text.data(), text.data() + text.size());
    if (d.count == 0 || d.end != text.data() + text.size())
        return -1;
    return PortInRange(d) ? static_cast<int>(d.value) : 0;
}

// A cell's text as it reads: entities for blanks as blanks, and trimmed, in place.
void TidyCell(std::string& text)
{
    if (text.find_first_of("&\xC2") != std::string::npos) {
        for (const std::string_view entity : {"&nbsp;", "&#160;", "\xC2\xA0"}) {
            for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
                text.replace(at, entity.size(), " ");
        }
    }
    const std::string_view trimmed = Unquoted(text.data(), text.data() + text.size());
    const auto from = static_cast<std::size_t>(trimmed.data() - text.data());
    text.erase(from + trimmed.size());
    text.erase(0, from);
}

constexpr std::size_t MaxCellText = 64;
constexpr std::size_t MaxCells = 64;
constexpr std::uint64_t MaxRowLines = 32;
constexpr std::size_t MaxFieldText = 64;
constexpr int MaxDepth = 1 << 20;

} // namespace

ProxyScanner::ProxyScanner(std::size_t keptNotTakenLines) : m_keep(keptNotTakenLines) {}

ScanResult ProxyScanner::takeResult()
{
    ScanResult out = std::move(m_result);
    m_result = ScanResult{};
    return out;
}

void ProxyScanner::beginSource(std::uint32_t source)
{
    m_source = source;
    m_sourceLines = 0;
    m_sawContent = false;
    m_kind = Kind::Text;
    m_pending.clear();
    m_pendingScanned = 0;
    m_pendingStructScanned = 0;
    m_lastWasCr = false;
    m_table = Table{};
    m_line = Line{};
    m_record = Record{};
    m_depth = 0;
    m_row = Row{};
    m_rowHeader = Table{};
    m_element = FieldKind::Other;
    m_elementText.clear();
}

void ProxyScanner::feed(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (m_lastWasCr && p < end && *p == '\n')
        ++p;
    m_lastWasCr = false;
    // The next CR and LF are looked up once and again only when passed, so a text without CR is
    // not searched for one on every line.
    const char* nextLf = nullptr;
    const char* nextCr = nullptr;
    const auto find = [&](const char*& next, char c) {
        if (next == end || (next && next >= p))
            return;
        next = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
        if (!next)
            next = end;
    };
    while (p < end) {
        find(nextLf, '\n');
        find(nextCr, '\r');
        const char* lineEnd = std::min(nextLf, nextCr);
        if (lineEnd == end) {
            m_pending.append(p, end);
            if (m_pending.size() > LongLine)
                processLong();
            return;
        }
        if (!m_pending.empty()) {
            m_pending.append(p, lineEnd);
            processComplete(m_pending.data(), m_pending.data() + m_pending.size());
            m_pending.clear();
            m_pendingScanned = 0;
            m_pendingStructScanned = 0;
        } else {
            processComplete(p, lineEnd);
        }
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p == end)
                m_lastWasCr = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

void ProxyScanner::endSource()
{
    if (!m_pending.empty() || m_line.open) {
        processComplete(m_pending.data(), m_pending.data() + m_pending.size());
        m_pending.clear();
        m_pendingScanned = 0;
        m_pendingStructScanned = 0;
    }
    endRow();
    endRecord();
    m_table = Table{};
    m_rowHeader = Table{};
    m_element = FieldKind::Other;
    m_depth = 0;
    m_sawContent = false;
    m_lastWasCr = false;
}

// What the start of a line tells: a comment in the file's kind, a proxychains type word.
void ProxyScanner::beginLine(const char* begin, const char* end)
{
    startLine();
    const char* first = begin;
    while (first < end && IsBlank(*first))
        ++first;
    // The input's kind, told by its first line with content (a whole line, so that the pieces the
    // text comes in do not matter).
    if (!m_sawContent && first < end) {
        m_sawContent = true;
        m_kind = *first == '{' || (*first == '[' && !SectionHeader(first, end)) ? Kind::Json
                 : *first == '<'                                                ? Kind::Markup
                                                                                : Kind::Text;
    }
    const bool slashes = end - first >= 2 && first[0] == '/' && first[1] == '/';
    if (first < end) {
        if (m_kind == Kind::Text)
            m_line.comment = *first == '#' || *first == ';' || slashes;
        else if (m_kind == Kind::Json)
            m_line.comment = slashes;
        else
            m_line.comment = StartsWithLower(first, end, "<!--");
    }
    const int type = ProxyTypeWord(begin, end);
    m_line.proxychains = type != 0;
    m_line.socks = type == 2;
    m_line.inRow = m_row.open;
}

// A whole line, or the last piece of a long one (whose first m_pendingScanned bytes were scanned).
void ProxyScanner::processComplete(const char* begin, const char* end)
{
    const bool wasLong = m_line.open;
    const char* from = begin + (wasLong ? m_pendingScanned : 0);
    const char* structFrom = begin + (wasLong ? m_pendingStructScanned : 0);
    if (!wasLong) {
        beginLine(begin, end);
        if (m_kind == Kind::Text && !m_line.comment) {
            if (m_table.delimiter != 0 && scanTableRow(begin, end)) {
                m_line.content = true;
                finishLine(begin, end);
                return;
            }
            scanTextFields(begin, end);
        }
    }
    scanSegment(begin, from, structFrom, end, end);
    if (!m_line.content)
        m_line.content = HasContent(from, end);
    finishLine(wasLong ? nullptr : begin, end);
}

// Scans the front of a long unfinished line, keeping its tail as look-ahead and look-behind.
void ProxyScanner::processLong()
{
    const char* const begin = m_pending.data();
    const char* const end = begin + m_pending.size();
    const char* const from = begin + m_pendingScanned;
    const char* const structFrom = begin + m_pendingStructScanned;
    const char* const cut = end - LookAhead;
    if (cut <= from || cut <= structFrom)
        return;
    if (!m_line.open) {
        beginLine(begin, cut);
        m_line.excerpt = std::string(begin, std::min<std::size_t>(m_pending.size(), 512));
    }
    const char* const consumed = scanSegment(begin, from, structFrom, cut, end);
    if (!m_line.content)
        m_line.content = HasContent(from, cut);
    const char* const low = std::min(consumed, cut);
    const char* const keep = low - std::min<std::ptrdiff_t>(LookBehind, low - begin);
    m_pendingScanned = static_cast<std::size_t>(consumed - keep);
    m_pendingStructScanned = static_cast<std::size_t>(std::max(m_structNext, cut) - keep);
    m_pending.erase(0, static_cast<std::size_t>(keep - begin));
}

// Scans the dots before `cut` (candidates may read on to `end`) and the JSON or markup structure
// there. Returns where the next piece's dot scan starts: past the last candidate, but no further back
// than the digits that may lead up to a dot beyond the cut.
const char* ProxyScanner::scanSegment(const char* lineBegin, const char* from, const char* structFrom,
                                      const char* cut, const char* end)
{
    // JSON objects first, so that a line's proxies come in the order written; markup after the
    // dots, since a table row asks whether its line gave a proxy already.
    const bool structure = !m_line.comment && structFrom < cut;
    m_structNext = structFrom;
    if (structure && m_kind == Kind::Json)
        m_structNext = scanJson(structFrom, cut, end);
    const char* p = from;
    while (p < cut) {
        const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(cut - p)));
        if (!dot)
            break;
        p = scanCandidate(lineBegin, p, dot, end);
    }
    // A whole line that gave its proxies already and starts in no row, element or record holds
    // nothing the markup would add: web pages of a million rows a line are read at the dots' pace.
    const bool settled = m_line.taken && !m_line.inRow && m_element == FieldKind::Other && !m_record.open &&
                         structFrom == lineBegin && cut == end;
    if (structure && m_kind == Kind::Markup && !settled) {
        m_lineText = std::string_view(lineBegin, static_cast<std::size_t>(end - lineBegin));
        m_structNext = scanMarkup(lineBegin, structFrom, cut, end);
        m_lineText = {};
    }
    return std::max({p, from, cut - std::min<std::ptrdiff_t>(MaxLeadingDigits, cut - lineBegin)});
}

// Looks at the digits around one dot; returns where scanning goes on.
const char* ProxyScanner::scanCandidate(const char* lineBegin, const char* floor, const char* dot,
                                        const char* end)
{
    const char* s = dot;
    while (s > floor && IsDigit(s[-1]) && dot - s < MaxLeadingDigits)
        --s;
    if (s == dot)
        return dot + 1;
    const char before = s > lineBegin ? s[-1] : '\n';
    if (IsDigit(before)) {
        // The tail of a longer number, or of a port already read: skip the dotted run.
        const char* t = dot;
        while (t < end && (IsDigit(*t) || *t == '.'))
            ++t;
        return t;
    }
    const DottedRun run = ReadDottedRun(s, end);
    const char* t = run.end;
    if (before == '.') {
        if (run.parts >= 4)
            note(NotTakenReason::HostName);
        return t;
    }
    if (run.parts < 4)
        return t;
    if (run.parts > 4) {
        note(NotTakenReason::TooManyParts);
        return t;
    }
    if (t + 1 < end && *t == '.' && IsAlpha(t[1])) {
        note(NotTakenReason::HostName);
        return t + 1;
    }
    if (before == ':' && s - 2 >= lineBegin &&
        (s[-2] == ':' || (s - 5 >= lineBegin && EqualsLower(s - 5, s - 1, "ffff")))) {
        note(NotTakenReason::Ipv6Address);
        return t;
    }

    // The port: after a colon, or in the next column.
    NotTakenReason problem = NotTakenReason::NotAnAddress; // none
    const char* next = t;
    Digits port{t, 0, 0};
    bool column = false;
    if (const char* u = PortAfterColon(t, end)) {
        if (u < end && IsDigit(*u)) {
            port = ReadDigits(u, end);
            next = port.end;
            if (port.end + 1 < end && *port.end == '.' && IsDigit(port.end[1]))
                problem = NotTakenReason::PortNotANumber;
            else if (!PortInRange(port))
                problem = NotTakenReason::PortOutOfRange;
        } else if (u + 1 < end && (*u == '+' || *u == '-') && IsDigit(u[1])) {
            problem = NotTakenReason::PortNotANumber;
            next = ReadDigits(u + 1, end).end;
        } else {
            problem = NotTakenReason::NoPort;
        }
    } else {
        column = true;
        bool cellGap = false;
        const char* g = t;
        while (g < end && g - t < MaxGap) {
            const char c = *g;
            if (const std::size_t blank = BlankAt(g, end)) {
                g += blank;
            } else if (c == ',' || c == ';' || c == '|' || c == '"' || c == '\'' || c == '`' || c == '*') {
                ++g;
            } else if (c == '<') {
                const auto room = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - g, MaxTag));
                const char* close = static_cast<const char*>(std::memchr(g, '>', room));
                if (!close)
                    break;
                const char* name = g + 1 < close && g[1] == '/' ? g + 2 : g + 1;
                cellGap = cellGap || IsCellTag(name, TagNameEnd(name, close));
                g = close + 1;
            } else {
                break;
            }
        }
        if (cellGap && m_kind == Kind::Markup) {
            // Cells of an HTML table: the row, which knows its header, decides.
            problem = NotTakenReason::NoPort;
        } else if (g > t && g < end && IsDigit(*g)) {
            port = ReadDigits(g, end);
            const char c = port.end < end ? *port.end : '\n';
            if (IsAlnum(c) || c == '.' || c == ':' || c == '-' || c == '/') {
                problem = NotTakenReason::NoPort; // a date, a time or another address follows
            } else {
                next = port.end;
                if (!PortInRange(port))
                    problem = NotTakenReason::PortOutOfRange;
                else if (m_table.delimiter == 0 && !m_line.proxychains && WordsBefore(lineBegin, s))
                    problem = NotTakenReason::UnnamedColumns;
            }
        } else if (g > t && g + 1 < end && (*g == '+' || *g == '-') && IsDigit(g[1])) {
            problem = NotTakenReason::PortNotANumber;
        } else {
            problem = NotTakenReason::NoPort;
        }
    }

    if (run.outOfRange) {
        note(NotTakenReason::AddressOutOfRange);
        return next;
    }
    if (problem != NotTakenReason::NotAnAddress) {
        note(problem);
        return next;
    }
    const bool login = before == '@' || LoginAfterPort(port.end, end) ||
                       (m_line.proxychains && column && LoginAsWords(port.end, end));
    take(run.packed, port.value, login, m_line.socks || SocksBefore(lineBegin, s));
    return next;
}

// JSON: objects at any depth; the address and port fields of one object make a proxy, whatever
// stands between them (other fields, nested objects and arrays). Returns where the next piece starts.
const char* ProxyScanner::scanJson(const char* from, const char* cut, const char* end)
{
    const char* c = from;
    for (; c < cut; ++c) {
        if (*c == '{') {
            m_depth = std::min(m_depth + 1, MaxDepth);
            continue;
        }
        if (*c == '}') {
            if (m_record.open && m_record.depth >= m_depth)
                endRecord();
            m_depth = std::max(m_depth - 1, 0);
            continue;
        }
        if (*c != '"')
            continue;
        const char* k = c + 1;
        while (k < end && k - c <= 32 && (IsAlnum(*k) || *k == ' ' || *k == '_' || *k == '-'))
            ++k;
        if (k == c + 1 || k >= end || *k != '"')
            continue;
        const char* v = k + 1;
        while (v < end && IsBlank(*v))
            ++v;
        if (v >= end || *v != ':') {
            c = k;
            continue;
        }
        ++v;
        while (v < end && IsBlank(*v))
            ++v;
        const FieldKind kind = KindOfField(std::string_view(c + 1, static_cast<std::size_t>(k - c - 1)));
        if (kind != FieldKind::Other && v < end) {
            const bool quoted = *v == '"';
            const char* q = v + (quoted ? 1 : 0);
            const char* close = q;
            while (close < end && close - q < static_cast<std::ptrdiff_t>(MaxFieldText) &&
                   (quoted ? *close != '"' : IsAlnum(*close) || *close == '.'))
                ++close;
            if (!quoted || (close < end && *close == '"')) {
                const std::size_t shown = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - c, 96));
                field(kind, std::string_view(q, static_cast<std::size_t>(close - q)),
                      std::string_view(c, shown));
            }
        }
        c = k;
    }
    return c;
}

// The value of one named field of a record; a record holds one address.
void ProxyScanner::field(FieldKind kind, std::string_view value, std::string_view text)
{
    const int depth = m_kind == Kind::Json ? m_depth : 0;
    if (m_record.open && depth > m_record.depth && kind != FieldKind::Address)
        return; // a nested object's own fields
    switch (kind) {
    case FieldKind::Address: {
        bool outOfRange = false;
        const std::uint32_t address = AddressValue(value, outOfRange);
        if (outOfRange)
            note(NotTakenReason::AddressOutOfRange);
        if (address == 0)
            return;
        if (m_record.open && (m_record.address != 0 || depth != m_record.depth))
            endRecord();
        if (!m_record.open) {
            m_record.open = true;
            m_record.depth = depth;
        }
        m_record.address = address;
        m_record.line = m_line.number;
        m_record.text = std::string(text);
        break;
    }
    case FieldKind::Port: {
        const int port = PortValue(value);
        if (port < 0)
            return;
        if (m_record.open && (m_record.port > 0 || m_record.badPort))
            endRecord();
        if (!m_record.open) {
            m_record.open = true;
            m_record.depth = depth;
        }
        m_record.port = port;
        m_record.badPort = port == 0;
        break;
    }
    case FieldKind::Type:
        if (m_record.open && NamesSocks(value))
            m_record.socks = true;
        else if (!m_record.open && NamesSocks(value)) {
            m_record.open = true;
            m_record.depth = depth;
            m_record.socks = true;
        }
        return;
    case FieldKind::Login:
        if (!value.empty())
            m_record.login = true;
        return;
    case FieldKind::Other:
        return;
    }
    m_line.consumed = true;
}

// A record ends: its proxy is taken, or the record is reported once, at its address's line.
void ProxyScanner::endRecord()
{
    const Record record = std::move(m_record);
    m_record = Record{};
    if (record.address == 0)
        return;
    if (record.port > 0 && !record.socks) {
        emit(record.address, static_cast<unsigned>(record.port), record.login);
        return;
    }
    if (record.port > 0)
        ++m_result.socks;
    const NotTakenReason reason = record.port > 0  ? NotTakenReason::SocksProxy
                                  : record.badPort ? NotTakenReason::PortOutOfRange
                                                   : NotTakenReason::NoPort;
    recordNotTaken(record.line, reason, record.text);
}

// Markup: HTML table rows (cells over any number of lines, a header row naming the columns), XML
// elements and attributes naming an address and a port. Returns where the next piece starts.
const char* ProxyScanner::scanMarkup(const char* lineBegin, const char* from, const char* cut,
                                     const char* end)
{
    const char* p = from;
    while (p < cut) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(cut - p)));
        markupText(p, lt ? lt : cut);
        if (!lt)
            return cut;
        p = markupTag(lineBegin, lt, end);
    }
    return p;
}

void ProxyScanner::markupText(const char* begin, const char* end)
{
    if (begin == end)
        return;
    if (m_row.cellOpen && !m_row.cells.empty()) {
        std::string& text = m_row.cells.back().text;
        if (text.size() < MaxCellText)
            text.append(begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin),
                                                     MaxCellText - text.size()));
    }
    if (m_element != FieldKind::Other && m_elementText.size() < MaxFieldText)
        m_elementText.append(begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin),
                                                          MaxFieldText - m_elementText.size()));
}

// One tag at `lt`: returns the position after it.
const char* ProxyScanner::markupTag(const char* lineBegin, const char* lt, const char* end)
{
    const bool closing = lt + 1 < end && lt[1] == '/';
    const char* name = lt + (closing ? 2 : 1);
    const char* nameEnd = TagNameEnd(name, end);
    if (nameEnd == name)
        return lt + 1;
    // Tags are short: a plain loop finds their end sooner than a library search, and sees whether
    // they have attributes on the way.
    const char* limit = lt + std::min<std::ptrdiff_t>(end - lt, 4096);
    const char* gt = nameEnd;
    bool attributes = false;
    while (gt < limit && *gt != '>') {
        attributes = attributes || *gt == '=';
        ++gt;
    }
    const char* after = gt < limit ? gt + 1 : limit;
    if (gt == limit)
        gt = nullptr;
    const std::size_t length = static_cast<std::size_t>(nameEnd - name);
    if (length <= 5) {
        if (EqualsLower(name, nameEnd, "tr")) {
            endRow();
            if (!closing)
                openRow();
            return after;
        }
        if (EqualsLower(name, nameEnd, "td") || EqualsLower(name, nameEnd, "th")) {
            closeCell(lineBegin, end);
            if (!closing) {
                if (!m_row.open)
                    openRow();
                if (m_row.cells.size() < MaxCells) {
                    m_row.cells.push_back(Cell{});
                    m_row.cells.back().header = Lower(name[1]) == 'h';
                    m_row.cellOpen = true;
                }
            }
            return after;
        }
        if (EqualsLower(name, nameEnd, "table")) {
            endRow();
            m_rowHeader = Table{};
            return after;
        }
    }
    const FieldKind kind = KindOfField(std::string_view(name, length));
    if (closing) {
        if (m_element != FieldKind::Other && kind == m_element) {
            const FieldKind element = std::exchange(m_element, FieldKind::Other);
            const std::string value(
                Unquoted(m_elementText.data(), m_elementText.data() + m_elementText.size()));
            field(element, value, value);
        } else if (kind == FieldKind::Other && m_record.open) {
            endRecord(); // the element around the fields ends
        }
        return after;
    }
    if (kind != FieldKind::Other) {
        m_element = kind;
        m_elementText.clear();
    }
    if (gt && attributes && !PlainHtmlTag(name, nameEnd)) {
        markupAttributes(nameEnd, gt);
        if (gt[-1] == '/' && m_record.open)
            endRecord(); // <proxy host="…" port="…"/>
    }
    return after;
}

// name="value" pairs of a tag.
void ProxyScanner::markupAttributes(const char* p, const char* end)
{
    while (p < end) {
        while (p < end && !IsAlpha(*p))
            ++p;
        const char* name = p;
        while (p < end && (IsAlnum(*p) || *p == '-' || *p == '_' || *p == ':'))
            ++p;
        const char* nameEnd = p;
        while (p < end && IsBlank(*p))
            ++p;
        if (p >= end || *p != '=')
            continue;
        ++p;
        while (p < end && IsBlank(*p))
            ++p;
        if (p >= end)
            return;
        const char quote = *p == '"' || *p == '\'' ? *p : 0;
        const char* value = p + (quote ? 1 : 0);
        const char* valueEnd = value;
        while (valueEnd < end && (quote ? *valueEnd != quote : !IsBlank(*valueEnd) && *valueEnd != '/'))
            ++valueEnd;
        const FieldKind kind = KindOfField(std::string_view(name, static_cast<std::size_t>(nameEnd - name)));
        if (kind != FieldKind::Other) {
            const std::string_view text(value, static_cast<std::size_t>(valueEnd - value));
            field(kind, TrimBlanks(text),
                  std::string_view(name, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - name, 96))));
        }
        p = valueEnd < end ? valueEnd + 1 : end;
    }
}

// YAML and the like: "key: value" or "key = value" at a line's start (after a list's "- "), and the
// flow form "{key: value, key: value}" anywhere in the line.
void ProxyScanner::scanTextFields(const char* begin, const char* end)
{
    const char* p = begin;
    while (p < end && IsBlank(*p))
        ++p;
    if (p < end && *p == '[')
        endRecord(); // an INI section
    if (p + 1 < end && *p == '-' && IsBlank(p[1])) {
        endRecord(); // a new item of a list
        p += 2;
    }
    textField(p, end);
    int braces = 0;
    for (const char* c = p; c < end; ++c) {
        if (*c == '{') {
            endRecord();
            ++braces;
            textField(c + 1, end);
        } else if (*c == '}' && braces > 0) {
            endRecord();
            --braces;
        } else if (*c == ',' && braces > 0) {
            textField(c + 1, end);
        }
    }
}

const char* ProxyScanner::textField(const char* at, const char* end)
{
    const char* p = at;
    while (p < end && IsBlank(*p))
        ++p;
    const char* keyText = p;
    const char quote = p < end && (*p == '"' || *p == '\'') ? *p : 0;
    if (quote)
        ++p;
    const char* key = p;
    while (p < end && p - key <= 32 &&
           (IsAlnum(*p) || *p == '_' || *p == '-' || *p == ' ' || static_cast<unsigned char>(*p) >= 0x80))
        ++p;
    const char* keyEnd = p;
    while (keyEnd > key && IsBlank(keyEnd[-1]))
        --keyEnd;
    if (keyEnd == key)
        return at;
    if (quote) {
        if (p >= end || *p != quote)
            return at;
        ++p;
    }
    while (p < end && IsBlank(*p))
        ++p;
    if (p >= end || (*p != ':' && *p != '='))
        return at;
    const FieldKind kind = KindOfField(std::string_view(key, static_cast<std::size_t>(keyEnd - key)));
    if (kind == FieldKind::Other)
        return at;
    ++p;
    while (p < end && IsBlank(*p))
        ++p;
    const char valueQuote = p < end && (*p == '"' || *p == '\'') ? *p : 0;
    const char* value = p + (valueQuote ? 1 : 0);
    const char* valueEnd = value;
    while (valueEnd < end && valueEnd - value < static_cast<std::ptrdiff_t>(MaxFieldText) &&
           (valueQuote ? *valueEnd != valueQuote
                       : !IsBlank(*valueEnd) && *valueEnd != ',' && *valueEnd != '}' && *valueEnd != '#'))
        ++valueEnd;
    field(kind, std::string_view(value, static_cast<std::size_t>(valueEnd - value)),
          std::string_view(keyText, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - keyText, 96))));
    return valueEnd;
}

void ProxyScanner::openRow()
{
    m_row = Row{};
    m_row.open = true;
    m_row.firstLine = m_line.number;
    m_row.cells = std::move(m_spareCells);
    m_spareCells = {};
    m_line.inRow = true;
}

// A cell ends; one that looks like an address keeps its line for the row's report.
void ProxyScanner::closeCell(const char* lineBegin, const char* lineEnd)
{
    if (!m_row.cellOpen || m_row.cells.empty())
        return;
    m_row.cellOpen = false;
    Cell& cell = m_row.cells.back();
    TidyCell(cell.text);
    cell.line = m_line.number;
    if (lineBegin && !cell.text.empty() && IsDigit(cell.text.front()) &&
        cell.text.find('.') != std::string::npos)
        cell.lineText.assign(lineBegin,
                             std::min<std::size_t>(static_cast<std::size_t>(lineEnd - lineBegin), 512));
}

// A header row names its columns (every cell a <th>, or the names of an address and a port column).
bool ProxyScanner::rowHeader(const std::vector<Cell>& cells)
{
    Table header{1, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    bool allTh = true;
    bool anyAddress = false;
    // Names never start with a digit: most rows are told apart at once.
    for (const Cell& cell : cells) {
        if (!cell.text.empty() && IsDigit(cell.text.front()))
            return false;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        allTh = allTh && cell.header;
        bool outOfRange = false;
        anyAddress = anyAddress || AddressValue(cell.text, outOfRange) != 0 || outOfRange;
        const FieldKind kind = KindOfField(cell.text);
        std::size_t& column = kind == FieldKind::Address ? header.addressColumn
                              : kind == FieldKind::Port  ? header.portColumn
                              : kind == FieldKind::Type  ? header.typeColumn
                                                         : i;
        if (kind != FieldKind::Other && column == SIZE_MAX)
            column = i;
    }
    const bool names = header.addressColumn != SIZE_MAX && header.portColumn != SIZE_MAX;
    if (anyAddress || !(allTh || names))
        return false;
    if (names)
        m_rowHeader = header;
    return true;
}

// A row ends: its proxy is taken (by the header's columns, or an address cell with a port cell after
// it), or it is reported once.
void ProxyScanner::endRow()
{
    if (!m_row.open)
        return;
    closeCell(nullptr, nullptr);
    // The line being scanned belongs to the row too.
    m_row.taken = m_row.taken || m_line.taken;
    if (m_line.reason > m_row.reason) {
        m_row.reason = m_line.reason;
        m_row.line = m_line.number;
        m_row.text = m_lineText.data() ? std::string(m_lineText.substr(0, 512)) : m_line.excerpt;
    }
    Row row = std::move(m_row);
    m_row = Row{};
    judgeRow(row);
    // The cells' room is used again by the next row: pages have a million of them.
    row.cells.clear();
    m_spareCells = std::move(row.cells);
}

void ProxyScanner::judgeRow(const Row& row)
{
    if (row.cells.empty())
        return;
    const bool header = rowHeader(row.cells);
    const Cell& first = row.cells.front();
    if (header) {
        recordNotTaken(first.line, NotTakenReason::ColumnHeader, first.text);
        return;
    }
    if (row.taken)
        return;
    bool socks = false;
    for (const Cell& cell : row.cells)
        socks = socks || NamesSocks(cell.text);
    NotTakenReason reason = row.reason;
    const Cell* shown = nullptr;
    std::size_t wordsFrom = 0; // cells after the last proxy taken
    const auto pair = [&](std::size_t a, std::size_t p, bool named) {
        bool outOfRange = false;
        const std::uint32_t address = AddressValue(row.cells[a].text, outOfRange);
        if (address == 0 && !outOfRange)
            return false;
        shown = &row.cells[a];
        const int port = p < row.cells.size() ? PortValue(row.cells[p].text) : -1;
        bool words = false;
        for (std::size_t i = wordsFrom; i < a && !named; ++i)
            words = words || std::any_of(row.cells[i].text.begin(), row.cells[i].text.end(), IsAlpha);
        const NotTakenReason problem = outOfRange  ? NotTakenReason::AddressOutOfRange
                                       : port < 0  ? NotTakenReason::NoPort
                                       : port == 0 ? NotTakenReason::PortOutOfRange
                                       : words     ? NotTakenReason::UnnamedColumns
                                       : socks     ? NotTakenReason::SocksProxy
                                                   : NotTakenReason::NotAnAddress;
        if (problem == NotTakenReason::NotAnAddress) {
            emit(address, static_cast<unsigned>(port), false);
            wordsFrom = SIZE_MAX; // the words after a proxy taken are its own (country, type)
            return true;
        }
        if (problem == NotTakenReason::SocksProxy)
            ++m_result.socks;
        reason = std::max(reason, problem);
        return false;
    };
    bool taken = false;
    if (m_rowHeader.delimiter != 0 && row.cells.size() > m_rowHeader.addressColumn) {
        taken = pair(m_rowHeader.addressColumn, m_rowHeader.portColumn, true);
    } else {
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            taken = pair(i, i + 1, false) || taken;
    }
    if (taken || reason == NotTakenReason::NotAnAddress)
        return;
    if (!shown)
        recordNotTaken(row.line, reason, row.text);
    else
        recordNotTaken(shown->line, reason, shown->lineText.empty() ? shown->text : shown->lineText);
}

bool ProxyScanner::scanTableRow(const char* begin, const char* end)
{
    const std::vector<std::string_view> fields = SplitFields(begin, end, m_table.delimiter);
    if (fields.size() <= std::max(m_table.addressColumn, m_table.portColumn))
        return false;
    bool outOfRange = false;
    const std::uint32_t address = AddressValue(fields[m_table.addressColumn], outOfRange);
    if (address == 0 && !outOfRange)
        return false;
    bool socks = m_table.typeColumn < fields.size() && NamesSocks(fields[m_table.typeColumn]);
    for (const std::string_view field : fields)
        socks = socks || NamesSocks(field);
    const std::string_view port = fields[m_table.portColumn];
    const Digits digits = ReadDigits(port.data(), port.data() + port.size());
    if (outOfRange)
        note(NotTakenReason::AddressOutOfRange);
    else if (port.empty())
        note(NotTakenReason::NoPort);
    else if (digits.end != port.data() + port.size())
        note(NotTakenReason::PortNotANumber);
    else if (!PortInRange(digits))
        note(NotTakenReason::PortOutOfRange);
    else
        take(address, digits.value, false, socks);
    return true;
}

bool ProxyScanner::takeHeader(const char* begin, const char* end)
{
    char delimiter = 0;
    for (const char c : {'\t', ',', ';', '|'}) {
        if (std::memchr(begin, c, static_cast<std::size_t>(end - begin))) {
            delimiter = c;
            break;
        }
    }
    if (delimiter == 0)
        return false;
    Table table{delimiter, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    const std::vector<std::string_view> fields = SplitFields(begin, end, delimiter);
    for (std::size_t column = 0; column < fields.size(); ++column) {
        const FieldKind kind = KindOfField(fields[column]);
        std::size_t* slot = kind == FieldKind::Address ? &table.addressColumn
                            : kind == FieldKind::Port  ? &table.portColumn
                            : kind == FieldKind::Type  ? &table.typeColumn
                                                       : nullptr;
        if (slot && *slot == SIZE_MAX)
            *slot = column;
    }
    if (table.addressColumn == SIZE_MAX || table.portColumn == SIZE_MAX)
        return false;
    m_table = table;
    return true;
}

void ProxyScanner::startLine()
{
    m_line = Line{};
    m_line.open = true;
    ++m_result.lines;
    m_line.number = ++m_sourceLines;
}

// begin is null for a long line, whose beginning is gone: its excerpt was kept. Only lines that
// hold something like an address are reported; a line of a record or a table row is reported by it.
void ProxyScanner::finishLine(const char* begin, const char* end)
{
    m_line.open = false;
    const std::string_view text =
        begin ? std::string_view(begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), 512))
              : std::string_view(m_line.excerpt);
    // A row of a real table is a few lines; a layout table's cell around a whole page is not one
    // record, and its lines report for themselves.
    const bool shortRow = !m_row.open || m_line.number - m_row.firstLine < MaxRowLines;
    if ((m_line.inRow || m_row.open) && shortRow) {
        if (m_row.open) {
            m_row.taken = m_row.taken || m_line.taken;
            if (m_line.reason > m_row.reason) {
                m_row.reason = m_line.reason;
                m_row.line = m_line.number;
                m_row.text = std::string(text);
            }
        }
        return;
    }
    if (m_line.taken || m_line.consumed || !m_line.content)
        return;
    NotTakenReason reason = m_line.reason;
    if (begin) {
        if (reason == NotTakenReason::NotAnAddress && LooksLikeIpv6(begin, end))
            reason = NotTakenReason::Ipv6Address;
        if (reason == NotTakenReason::NotAnAddress && m_kind == Kind::Text && !m_line.comment &&
            static_cast<std::size_t>(end - begin) <= MaxHeader && takeHeader(begin, end))
            reason = NotTakenReason::ColumnHeader;
    }
    if (reason != NotTakenReason::NotAnAddress)
        recordNotTaken(m_line.number, m_line.comment ? NotTakenReason::CommentedOut : reason, text);
}

void ProxyScanner::note(NotTakenReason reason)
{
    if (reason > m_line.reason)
        m_line.reason = reason;
}

// A proxy found in the line: taken, unless the line is commented out or the proxy is a SOCKS one.
void ProxyScanner::take(std::uint32_t address, unsigned port, bool login, bool socks)
{
    if (m_line.comment) {
        note(NotTakenReason::CommentedOut);
    } else if (socks) {
        ++m_result.socks;
        note(NotTakenReason::SocksProxy);
    } else {
        emit(address, port, login);
    }
}

void ProxyScanner::emit(std::uint32_t address, unsigned port, bool login)
{
    m_line.taken = true;
    ++m_result.found;
    if (login)
        ++m_result.withLogin;
    if (m_seen.insert(address))
        m_result.entries.push_back(FoundProxy{address, static_cast<std::uint16_t>(port)});
    else
        ++m_result.repeated;
}

void ProxyScanner::recordNotTaken(std::uint64_t lineNumber, NotTakenReason reason, std::string_view text)
{
    ++m_result.notTakenTotal;
    ++m_result.reasonCounts[static_cast<std::size_t>(reason)];
    if (m_result.notTaken.size() < m_keep)
        m_result.notTaken.push_back(NotTakenLine{m_source, lineNumber, reason, Excerpt(text)});
}

} // namespace veltrane::import
