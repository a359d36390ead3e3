#pragma once

#include "window/Listeners.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane {
class ProxyList;
struct CheckResult;
} // namespace veltrane

namespace veltrane::window {

class SharedProxyList;
struct ListChange;

// The proxy list as a list view shows it: "IP Address" and "Port" first, as in the list, then what
// the last check said of each entry. A click on a header sorts the view only; the list itself (and so
// its file) keeps its order. Rows are counted from 0 in the view's order.
class ProxyTable final
{
public:
    enum Column {
        AddressColumn,
        PortColumn,
        StatusColumn,
        SpeedColumn,
        HttpsColumn,
        AnonymityColumn,
        CheckedColumn,
        ColumnCount
    };
    // The last check of an entry; null when never checked. A result found stays where it is in memory.
    using ResultOf = std::function<const veltrane::CheckResult*(const std::string& entry)>;

    ProxyTable(SharedProxyList& list, ResultOf resultOf, std::function<std::int64_t()> now);
    ~ProxyTable();
    ProxyTable(const ProxyTable&) = delete;
    ProxyTable& operator=(const ProxyTable&) = delete;

    static std::string HeaderText(int column);
    // The header's tooltip; empty for none.
    static std::string HeaderTip(int column);

    // What a column shows of a result, and its tooltip (the exact time of a check, the reason of a
    // failure); every front-end's table shows these.
    static std::string ResultText(const veltrane::CheckResult& result, int column, std::int64_t now);
    static std::string ResultTip(const veltrane::CheckResult& result, int column);
    // The list's rows in the order of a sort by `column`; `resultOf` holds each row's result (null
    // for never checked, which come last either way).
    static std::vector<std::size_t> SortedRows(const veltrane::ProxyList& list,
                                               const std::vector<const veltrane::CheckResult*>& resultOf,
                                               int column, bool descending);

    // The order a click on the header of `clicked` asks for, the view sorted by `sortColumn` now (-1:
    // the list's own order): ascending, or turned round when it is the column sorted already.
    static bool SortsDescending(int sortColumn, bool descending, int clicked);

    std::size_t rowCount() const;
    std::string text(std::size_t viewRow, int column) const;
    // The cell's tooltip: the exact time of a check, the reason of a failure; empty for none.
    std::string tip(std::size_t viewRow, int column) const;
    // The last check of a view row's entry; null when never checked.
    const veltrane::CheckResult* resultAt(std::size_t viewRow) const;

    // A click on a header: sorts by that column, ascending; a second click on the same turns the order
    // round. Never-checked entries stay last either way.
    void headerClicked(int column);
    // Sorts by that column in that order (a toolkit whose header keeps its own indicator says which).
    void sortBy(int column, bool descending);
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }

    // The list's row of a view row and back.
    std::size_t sourceRow(std::size_t viewRow) const;
    std::size_t viewRow(std::size_t sourceRow) const;
    // Whether any entry of the list has a result: the check's columns are then worth showing.
    bool hasResults() const { return m_withResults > 0; }

    // New results for these entries (each once): their rows are looked up again. The order stays
    // until the user sorts anew, so rows do not jump under the pointer while a check fills them in.
    void resultsChanged(const std::vector<std::string>& entries);

    // The rows whose texts changed (view rows, sorted, each once), and a change of the whole order
    // or count (the list's changes are in the table by then).
    Listeners<const std::vector<std::size_t>&> rowsChanged;
    Listeners<> reordered;

private:
    void listChanged(const ListChange& change);
    void indexRows(std::size_t first, std::size_t last);
    void setResult(std::size_t row, const veltrane::CheckResult* result);
    void setOrder(std::vector<std::size_t> toSource);
    std::vector<std::size_t> sortedRows() const;

    SharedProxyList& m_list;
    ResultOf m_resultOf;
    std::function<std::int64_t()> m_now;
    std::size_t m_listener = 0;
    // View row -> list row and back; both empty while the view shows the list's own order.
    std::vector<std::size_t> m_toSource;
    std::vector<std::size_t> m_fromSource;
    // The list's rows of each entry, without an allocation per entry (a list of a million entries
    // opens at once): a flat table of the entries' key hashes, each slot holding the last row of that
    // hash, and each row's previous row of the same hash in m_previousRow (NoRow at the first). Rows
    // of another entry that shares a hash are told apart by their key when results come.
    static constexpr std::size_t NoRow = static_cast<std::size_t>(-1);
    struct Slot
    {
        std::uint64_t hash = 0;
        std::size_t lastRow = NoRow;
    };
    Slot& slotOf(std::uint64_t hash);
    void makeRoom(std::size_t entries);
    void addRow(std::size_t row, std::uint64_t hash);
    std::vector<Slot> m_slots; // a power of two in size, at most half of it used
    std::size_t m_slotsUsed = 0;
    std::vector<std::size_t> m_previousRow;
    std::vector<const veltrane::CheckResult*> m_results;
    std::size_t m_withResults = 0;
    int m_sortColumn = -1;
    bool m_descending = false;
};

} // namespace veltrane::window
