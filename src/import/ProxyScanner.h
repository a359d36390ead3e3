#pragma once

#include "import/AddressSet.h"
#include "import/FieldName.h"
#include "import/ScanResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::import {

// Finds every IPv4 "address:port" in texts of any shape: inside markup, JSON, CSV and URLs (also
// with a login, "user:pass@address:port"), "address port" columns, proxychains lines, tables whose
// header names the address and port columns (CSV, markdown, HTML, one cell a line too), and records
// with such fields (JSON objects at any depth, YAML, XML elements and attributes). Every proxy it
// returns passes IsValidProxy. SOCKS proxies and lines commented out are not taken. Lines that hold
// something like an address but give none are counted with a reason; a record or a table row is
// reported once.
//
// The text comes in pieces of any size (UTF-8 or another text whose ASCII bytes mean ASCII), so
// memory stays bounded by the piece, a long line's look-ahead and what was found, never the input;
// the time is linear in the input, whatever its line lengths.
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
    enum class Kind { Text, Json, Markup }; // told by the input's first character
    struct Table
    {
        char delimiter = 0; // 0: no table
        std::size_t addressColumn = 0;
        std::size_t portColumn = 0;
        std::size_t typeColumn = SIZE_MAX;
    };
    // The fields of one proxy met so far: a JSON object, a YAML item, an XML element.
    struct Record
    {
        bool open = false;
        int depth = 0; // of a JSON object
        std::uint32_t address = 0;
        int port = -1;
        bool badPort = false;
        bool socks = false;
        bool login = false;
        std::uint64_t line = 0;
        std::string text; // the address field's text, for the report
    };
    struct Cell
    {
        std::string text;
        bool header = false;
        std::uint64_t line = 0;
        std::string lineText; // kept for cells that look like an address
    };
    // An HTML table row, whose cells may be spread over several lines.
    struct Row
    {
        bool open = false;
        bool cellOpen = false;
        bool taken = false; // a line of the row gave a proxy
        std::uint64_t firstLine = 0;
        std::vector<Cell> cells;
        NotTakenReason reason = NotTakenReason::NotAnAddress;
        std::uint64_t line = 0;
        std::string text;
    };
    struct Line
    {
        bool open = false; // a line has begun and not ended
        bool taken = false;
        bool consumed = false;    // a field of a record, a table header: nothing to report of its own
        bool content = false;     // holds a letter or a digit
        bool comment = false;     // commented out in the file's kind
        bool proxychains = false; // starts with a proxy type word
        bool socks = false;       // a proxychains line of type socks
        bool inRow = false;       // part of an HTML table row, which reports for it
        NotTakenReason reason = NotTakenReason::NotAnAddress;
        std::uint64_t number = 0;
        std::string excerpt; // kept when the line is cut into pieces
    };

    void processComplete(const char* begin, const char* end);
    void processLong();
    void beginLine(const char* begin, const char* end);
    const char* scanSegment(const char* lineBegin, const char* from, const char* structFrom, const char* cut,
                            const char* end);
    const char* scanCandidate(const char* lineBegin, const char* floor, const char* dot, const char* end);
    const char* scanJson(const char* from, const char* cut, const char* end);
    const char* scanMarkup(const char* lineBegin, const char* from, const char* cut, const char* end);
    const char* markupTag(const char* lineBegin, const char* lt, const char* end);
    void markupText(const char* begin, const char* end);
    void markupAttributes(const char* begin, const char* end);
    void scanTextFields(const char* begin, const char* end);
    const char* textField(const char* at, const char* end);
    void field(FieldKind kind, std::string_view value, std::string_view text);
    void endRecord();
    void openRow();
    void closeCell(const char* lineBegin, const char* lineEnd);
    void endRow();
    void judgeRow(const Row& row);
    bool rowHeader(const std::vector<Cell>& cells);
    bool scanTableRow(const char* begin, const char* end);
    bool takeHeader(const char* begin, const char* end);
    void startLine();
    void finishLine(const char* begin, const char* end);
    void note(NotTakenReason reason);
    void take(std::uint32_t address, unsigned port, bool login, bool socks);
    void emit(std::uint32_t address, unsigned port, bool login);
    void recordNotTaken(std::uint64_t lineNumber, NotTakenReason reason, std::string_view text);

    std::size_t m_keep;
    std::uint32_t m_source = 0;
    std::uint64_t m_sourceLines = 0; // lines of the current input
    bool m_sawContent = false;       // the input's first non-blank byte has been seen
    Kind m_kind = Kind::Text;
    std::string m_pending;                  // an unfinished line, or the look-ahead of a long one
    std::size_t m_pendingScanned = 0;       // bytes of m_pending whose dots were scanned (look-behind)
    std::size_t m_pendingStructScanned = 0; // bytes of m_pending whose JSON or markup was scanned
    bool m_lastWasCr = false;               // the last piece ended in CR: a following LF belongs to it
    Table m_table;
    Line m_line;
    Record m_record;
    int m_depth = 0; // of JSON objects
    Row m_row;
    std::vector<Cell> m_spareCells;
    Table m_rowHeader; // the columns an HTML table's header row named (delimiter 1: named)
    FieldKind m_element = FieldKind::Other; // a markup element whose text is a field's value
    std::string m_elementText;
    const char* m_structNext = nullptr; // where the last structure scan stopped
    std::string_view m_lineText;        // the line whose markup is being scanned
    AddressSet m_seen;
    ScanResult m_result;
};

} // namespace veltrane::import
