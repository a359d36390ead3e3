#include "import/ProxyScanner.h"

#include "import/TextExcerpt.h"
#include "proxy/AsciiText.h"

#include <algorithm>
#include <cstring>

namespace veltrane::import {

namespace {

// A line longer than this is scanned in pieces as it comes, keeping only a look-ahead of it.
constexpr std::size_t LongLine = 64 * 1024;
// Enough to read any candidate (address, gap, port, login) that starts before the cut.
constexpr std::size_t LookAhead = 1024;
// Kept before the cut so that the digits in front of a dot can be looked at.
constexpr std::ptrdiff_t LookBehind = 32;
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

bool IsAddressName(std::string_view name)
{
    return name == "ip" || name == "ip address" || name == "ipaddress" || name == "ip_address" ||
           name == "ip-address" || name == "host" || name == "address";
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

// A field of a table or a JSON value without the blanks and quotes around it.
std::string_view Unquoted(const char* begin, const char* end)
{
    while (begin < end && (IsBlank(*begin) || *begin == '"' || *begin == '\''))
        ++begin;
    while (end > begin && (IsBlank(end[-1]) || end[-1] == '"' || end[-1] == '\''))
        --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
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
        while (s > begin && (IsHex(s[-1]) || s[-1] == ':' || s[-1] == '.'))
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

bool HasContent(const char* begin, const char* end)
{
    return std::any_of(begin, end, IsAlnum);
}

bool StartsWithProxyType(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    const char* word = begin;
    while (begin < end && IsAlnum(*begin))
        ++begin;
    if (begin == end || !IsBlank(*begin))
        return false;
    for (const std::string_view type : {"http", "https", "socks4", "socks5", "raw"}) {
        if (EqualsLower(word, begin, type))
            return true;
    }
    return false;
}

// ":user:pass" after a port.
bool LoginAfterColon(const char* p, const char* end)
{
    const auto field = [&](const char* q) {
        const char* s = q;
        while (q < end && *q != ':' && !IsBlank(*q) && *q != '<' && *q != '"' && *q != '\'' && *q != ',')
            ++q;
        return q > s ? q : nullptr;
    };
    if (p >= end || *p != ':')
        return false;
    const char* user = field(p + 1);
    return user && user < end && *user == ':' && field(user + 1);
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
    m_pending.clear();
    m_pendingScanned = 0;
    m_pendingJsonScanned = 0;
    m_lastWasCr = false;
    m_table = Table{};
    m_json = Json{};
    m_line = Line{};
}

void ProxyScanner::feed(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (m_lastWasCr && p < end && *p == '\n')
        ++p;
    m_lastWasCr = false;
    if (!m_sawContent) {
        const char* first = p;
        while (first < end && (IsBlank(*first) || *first == '\r' || *first == '\n'))
            ++first;
        if (first < end) {
            m_sawContent = true;
            m_json.active = *first == '[' || *first == '{';
        }
    }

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
            m_pendingJsonScanned = 0;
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
        m_pendingJsonScanned = 0;
    }
    endJsonObject();
    m_table = Table{};
    m_json = Json{};
    m_sawContent = false;
    m_lastWasCr = false;
}

// A whole line, or the last piece of a long one (whose first m_pendingScanned bytes were scanned).
void ProxyScanner::processComplete(const char* begin, const char* end)
{
    const bool wasLong = m_line.open;
    const char* from = begin + (wasLong ? m_pendingScanned : 0);
    const char* jsonFrom = begin + (wasLong ? m_pendingJsonScanned : 0);
    if (!wasLong) {
        startLine();
        m_proxychains = StartsWithProxyType(begin, end);
        if (m_table.delimiter != 0 && scanTableRow(begin, end)) {
            m_line.content = true;
            finishLine(begin, end);
            return;
        }
    }
    scanSegment(begin, from, jsonFrom, end, end);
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
    const char* const jsonFrom = begin + m_pendingJsonScanned;
    const char* const cut = end - LookAhead;
    if (cut <= from || cut <= jsonFrom)
        return;
    if (!m_line.open) {
        startLine();
        m_proxychains = StartsWithProxyType(begin, cut);
        m_line.excerpt = Excerpt(std::string_view(begin, std::min<std::size_t>(m_pending.size(), 512)));
    }
    const char* const consumed = scanSegment(begin, from, jsonFrom, cut, end);
    if (!m_line.content)
        m_line.content = HasContent(from, cut);
    const char* const low = std::min(consumed, cut);
    const char* const keep = low - std::min<std::ptrdiff_t>(LookBehind, low - begin);
    m_pendingScanned = static_cast<std::size_t>(consumed - keep);
    m_pendingJsonScanned = static_cast<std::size_t>(cut - keep);
    m_pending.erase(0, static_cast<std::size_t>(keep - begin));
}

// Scans the dots before `cut` (candidates may read on to `end`). Returns where the next piece's scan
// starts: past the last candidate, but no further back than the digits that may lead up to a dot
// beyond the cut.
const char* ProxyScanner::scanSegment(const char* lineBegin, const char* from, const char* jsonFrom,
                                      const char* cut, const char* end)
{
    if (m_json.active && jsonFrom < cut)
        scanJson(lineBegin, jsonFrom, cut, end);
    const char* p = from;
    while (p < cut) {
        const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(cut - p)));
        if (!dot)
            break;
        p = scanCandidate(lineBegin, p, dot, end);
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
    if (t < end && *t == ':') {
        const char* u = t + 1;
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
        const char* g = t;
        while (g < end && g - t < MaxGap) {
            const char c = *g;
            if (IsBlank(c) || c == ',' || c == ';' || c == '|' || c == '"' || c == '\'') {
                ++g;
            } else if (c == '<') {
                const auto room = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - g, MaxTag));
                const char* close = static_cast<const char*>(std::memchr(g, '>', room));
                if (!close)
                    break;
                g = close + 1;
            } else {
                break;
            }
        }
        if (g > t && g < end && IsDigit(*g)) {
            port = ReadDigits(g, end);
            const char c = port.end < end ? *port.end : '\n';
            if (IsAlnum(c) || c == '.' || c == ':' || c == '-' || c == '/') {
                problem = NotTakenReason::NoPort; // a date, a time or another address follows
            } else {
                next = port.end;
                if (!PortInRange(port))
                    problem = NotTakenReason::PortOutOfRange;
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
    const bool login = before == '@' || LoginAfterColon(port.end, end) ||
                       (m_proxychains && next == port.end && LoginAsWords(port.end, end));
    emit(run.packed, port.value, login);
    return next;
}

void ProxyScanner::scanJson(const char* lineBegin, const char* from, const char* cut, const char* end)
{
    for (const char* c = from; c < cut; ++c) {
        if (*c == '{' || *c == '}') {
            endJsonObject();
            continue;
        }
        if (*c != '"')
            continue;
        const char* k = c + 1;
        while (k < end && k - c <= 24 && (IsAlpha(*k) || *k == ' ' || *k == '_' || *k == '-'))
            ++k;
        if (k == c + 1 || k >= end || *k != '"')
            continue;
        const char* v = k + 1;
        while (v < end && IsBlank(*v))
            ++v;
        if (v >= end || *v != ':')
            continue;
        ++v;
        while (v < end && IsBlank(*v))
            ++v;
        const std::string name = AsciiLowered(std::string_view(c + 1, static_cast<std::size_t>(k - c - 1)));
        if (IsAddressName(name) && v < end && *v == '"') {
            const char* q = v + 1;
            const char* close = q;
            while (close < end && close - q < 64 && *close != '"')
                ++close;
            if (close < end && *close == '"' && q < close && IsDigit(*q)) {
                const DottedRun run = ReadDottedRun(q, close);
                if (run.end == close && run.parts == 4) {
                    if (run.outOfRange) {
                        note(NotTakenReason::AddressOutOfRange);
                    } else {
                        m_json.address = run.packed;
                        m_json.addressLine = m_line.number;
                        const char* lineEnd = std::min(end, lineBegin + 512);
                        m_json.addressText = Excerpt(
                            std::string_view(lineBegin, static_cast<std::size_t>(lineEnd - lineBegin)));
                        m_line.consumed = true;
                    }
                }
            }
        } else if (name == "port") {
            const bool quoted = v < end && *v == '"';
            const Digits port = ReadDigits(v + (quoted ? 1 : 0), end);
            const char after = port.end < end ? *port.end : '\n';
            if (port.count > 0 && (quoted ? after == '"' : !IsAlnum(after) && after != '.')) {
                if (PortInRange(port)) {
                    m_json.port = static_cast<int>(port.value);
                    m_line.consumed = true;
                } else {
                    note(NotTakenReason::PortOutOfRange);
                }
            }
        }
        if (m_json.address != 0 && m_json.port >= 0) {
            emit(m_json.address, static_cast<unsigned>(m_json.port), false);
            m_json.address = 0;
            m_json.port = -1;
        }
        c = k;
    }
}

// An object that named an address and no port is reported at the address's line.
void ProxyScanner::endJsonObject()
{
    if (m_json.address != 0)
        recordNotTaken(m_json.addressLine, NotTakenReason::NoPort, m_json.addressText);
    m_json.address = 0;
    m_json.port = -1;
    m_json.addressText.clear();
}

bool ProxyScanner::scanTableRow(const char* begin, const char* end)
{
    std::vector<std::string_view> fields;
    const char* p = begin;
    for (;;) {
        const char* d =
            static_cast<const char*>(std::memchr(p, m_table.delimiter, static_cast<std::size_t>(end - p)));
        fields.push_back(Unquoted(p, d ? d : end));
        if (!d)
            break;
        p = d + 1;
    }
    if (fields.size() <= std::max(m_table.addressColumn, m_table.portColumn))
        return false;
    const std::string_view address = fields[m_table.addressColumn];
    if (address.empty() || !IsDigit(address.front()))
        return false;
    const char* aEnd = address.data() + address.size();
    const DottedRun run = ReadDottedRun(address.data(), aEnd);
    if (run.end != aEnd || run.parts != 4)
        return false;
    const std::string_view port = fields[m_table.portColumn];
    const Digits digits = ReadDigits(port.data(), port.data() + port.size());
    if (run.outOfRange)
        note(NotTakenReason::AddressOutOfRange);
    else if (port.empty())
        note(NotTakenReason::NoPort);
    else if (digits.end != port.data() + port.size())
        note(NotTakenReason::PortNotANumber);
    else if (!PortInRange(digits))
        note(NotTakenReason::PortOutOfRange);
    else
        emit(run.packed, digits.value, false);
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
    Table table{delimiter, 0, 0};
    bool address = false;
    bool port = false;
    std::size_t column = 0;
    const char* p = begin;
    for (;; ++column) {
        const char* d =
            static_cast<const char*>(std::memchr(p, delimiter, static_cast<std::size_t>(end - p)));
        const std::string_view field = Unquoted(p, d ? d : end);
        const std::string name = AsciiLowered(field);
        if (!address && IsAddressName(name)) {
            address = true;
            table.addressColumn = column;
        } else if (!port && name == "port") {
            port = true;
            table.portColumn = column;
        }
        if (!d)
            break;
        p = d + 1;
    }
    if (!address || !port)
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

// begin is null for a long line, whose beginning is gone: its excerpt was kept.
void ProxyScanner::finishLine(const char* begin, const char* end)
{
    m_line.open = false;
    if (m_line.taken || m_line.consumed || !m_line.content)
        return;
    NotTakenReason reason = m_line.reason;
    if (begin) {
        if (reason == NotTakenReason::NotAnAddress && LooksLikeIpv6(begin, end))
            reason = NotTakenReason::Ipv6Address;
        if (reason == NotTakenReason::NotAnAddress && !m_json.active &&
            static_cast<std::size_t>(end - begin) <= MaxHeader && takeHeader(begin, end))
            reason = NotTakenReason::ColumnHeader;
        recordNotTaken(
            m_line.number, reason,
            std::string_view(begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), 512)));
    } else {
        recordNotTaken(m_line.number, reason, m_line.excerpt);
    }
}

void ProxyScanner::note(NotTakenReason reason)
{
    if (reason > m_line.reason)
        m_line.reason = reason;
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
