#pragma once

#include "import/AddressSet.h"
#include "import/ScanResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::import {

// Finds every IPv4 "address:port" in texts of any shape: inside markup, JSON, CSV and URLs (also
// with a login, "user:pass@address:port"), "address port" columns, proxychains lines, tables whose
// header names the address and port columns, and JSON objects with such fields. Every proxy it
// returns passes IsValidProxy. Lines that give none are counted with a reason.
//
// The text comes in pieces of any size (UTF-8 or another text whose ASCII bytes mean ASCII), so
// memory stays bounded by the piece, a long line's look-ahead and what was found, never the input.
class ProxyScanner final
{
public:
    static constexpr std::size_t DefaultKeptLines = 1000;
    explicit ProxyScanner(std::size_t keptNotTakenLines = DefaultKeptLines);

    // A new input: line numbers start again, a table header or a JSON object of the last input ends.
    // Proxies seen in earlier inputs still count as repeated.
    void beginSource(std::uint32_t source);
    void feed(std::string_view text);
    // The input's last line, which may have no line end.
    void endSource();

    const ScanResult& result() const { return m_result; }
    ScanResult takeResult();

private:
    struct Table
    {
        char delimiter = 0; // 0: no table
        std::size_t addressColumn = 0;
        std::size_t portColumn = 0;
    };
    struct Json
    {
        bool active = false; // the input starts with '[' or '{'
        std::uint32_t address = 0;
        int port = -1;
        std::uint64_t addressLine = 0;
        std::string addressText;
    };
    struct Line
    {
        bool open = false; // a line has begun and not ended
        bool taken = false;
        bool consumed = false; // a field of a JSON object or a table header: nothing to report
        bool content = false;  // holds a letter or a digit
        NotTakenReason reason = NotTakenReason::NotAnAddress;
        std::uint64_t number = 0;
        std::string excerpt; // kept when the line is cut into pieces
    };

    void processComplete(const char* begin, const char* end);
    void processLong();
    const char* scanSegment(const char* lineBegin, const char* from, const char* jsonFrom, const char* cut,
                            const char* end);
    const char* scanCandidate(const char* lineBegin, const char* floor, const char* dot, const char* end);
    void scanJson(const char* lineBegin, const char* from, const char* cut, const char* end);
    bool scanTableRow(const char* begin, const char* end);
    bool takeHeader(const char* begin, const char* end);
    void startLine();
    void finishLine(const char* begin, const char* end);
    void note(NotTakenReason reason);
    void emit(std::uint32_t address, unsigned port, bool login);
    void recordNotTaken(std::uint64_t lineNumber, NotTakenReason reason, std::string_view text);
    void endJsonObject();

    std::size_t m_keep;
    std::uint32_t m_source = 0;
    std::uint64_t m_sourceLines = 0;      // lines of the current input
    bool m_sawContent = false;            // the input's first non-blank byte has been seen
    std::string m_pending;                // an unfinished line, or the look-ahead of a long one
    std::size_t m_pendingScanned = 0;     // bytes of m_pending whose dots were scanned (look-behind)
    std::size_t m_pendingJsonScanned = 0; // bytes of m_pending whose JSON fields were scanned
    bool m_lastWasCr = false;             // the last piece ended in CR: a following LF belongs to it
    Table m_table;
    Json m_json;
    Line m_line;
    bool m_proxychains = false; // the current line starts with a proxy type word
    AddressSet m_seen;
    ScanResult m_result;
};

} // namespace veltrane::import
