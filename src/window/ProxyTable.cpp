/*
 * Turns the shared proxy list and the check results into sortable rows of text. Two mappings are
 * kept: arrays between view rows and list rows, both empty while the view is unsorted, and a hash
 * table from an entry's check key to the rows that hold it. A change of the list runs listChanged,
 * which extends or rebuilds both; resultsChanged finds the rows of checked entries through the
 * hash table and reports them as view rows. Sorting reads the results stored per row, so rows must
 * be indexed before they are sorted.
 */
#include "window/ProxyTable.h"

#include "check/CheckResult.h"
#include "check/WorkingPicks.h"
#include "window/SharedProxyList.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <numeric>

namespace veltrane::window {

namespace {

using veltrane::Anonymity;
using veltrane::CheckOutcome;
using veltrane::CheckResult;

std::string StatusText(const CheckResult& r)
{
    switch (r.outcome) {
    case CheckOutcome::Working:
        return "Working";
    case CheckOutcome::Refused:
        return "Refused";
    case CheckOutcome::ConnectTimeout:
        return "No connection";
    case CheckOutcome::ReadTimeout:
        return "No answer";
    case CheckOutcome::WrongAnswer:
        return "Wrong answer";
    case CheckOutcome::ProxyError:
        // A status of 0 counts as no number: 502 gives "Proxy error 502", 0 plain "Proxy error".
        return r.status ? "Proxy error " + std::to_string(r.status) : "Proxy error";
    case CheckOutcome::HttpsRefused:
        return "HTTPS refused";
    }
    return {};
}

std::string AnonymityText(Anonymity a)
{
    switch (a) {
    case Anonymity::Elite:
        return "Elite";
    case Anonymity::Anonymous:
        return "Anonymous";
    case Anonymity::Transparent:
        return "Transparent";
    case Anonymity::Unknown:
        return "Unknown";
    case Anonymity::Unverified:
        return "Unverified";
    }
    return {};
}

// "just now", "5 min ago", "3 h ago", "2 days ago".
std::string RelativeTime(std::int64_t then, std::int64_t now)
{
    // A check stamped later than `now`, as after the clock was set back, counts as 0 seconds old.
    // The divisions below drop the remainder: 7199 seconds reads "1 h ago".
    const std::int64_t seconds = std::max<std::int64_t>(0, now - then);
    if (seconds < 60)
        return "just now";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min ago";
    if (seconds < 86400)
        return std::to_string(seconds / 3600) + " h ago";
    const std::int64_t days = seconds / 86400;
    return days == 1 ? "1 day ago" : std::to_string(days) + " days ago";
}

// The local time of a check, "2026-12-17 20:15:03".
std::string ExactTime(std::int64_t then)
{
    const auto seconds = static_cast<std::time_t>(then);
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr)
        return {};
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", local);
    return text;
}

// An address's parts as one number, so that 9.0.0.1 sorts before 10.0.0.1.
double AddressKey(std::string_view address)
{
    double key = 0;
    std::uint32_t part = 0;
    int parts = 0;
    for (const char c : address) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a part below the base, so an overlong run of digits neither spills
            // into the part before it nor overflows 32 bits.
            part = std::min<std::uint32_t>(part * 10 + static_cast<std::uint32_t>(c - '0'), 99999);
        } else {
            key = key * 100000 + part;
            part = 0;
            ++parts;
        }
    }
    key = key * 100000 + part;
    // Text with fewer than three separators is scaled up as if zeros followed: "10" gets the key
    // of 10.0.0.0.
    return key * std::pow(100000.0, std::max(0, 3 - parts));
}

// Ports compare by value, so "80" comes before "1080" although text order says otherwise. Reading
// stops at the first non-digit; empty text gives 0.
double NumberKey(std::string_view text)
{
    double value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The check page came through it (HTTPS aside): its speed and anonymity mean something.
bool CarriesPages(const CheckResult& r)
{
    return r.working() || r.outcome == CheckOutcome::HttpsRefused;
}

struct SortKey
{
    bool unchecked = false; // never checked: last, whichever way the column is sorted
    double value = 0;
};

SortKey ResultKey(int column, const CheckResult* r)
{
    if (!r)
        return {true, 0};
    switch (column) {
    case ProxyTable::StatusColumn:
        // Rows group by outcome in the order CheckOutcome's values have, so renumbering that enum
        // changes this sort.
        return {false, static_cast<double>(r->outcome)};
    case ProxyTable::SpeedColumn:
        // Entries that failed have no speed worth the name: after every working one.
        return {false, CarriesPages(*r) && r->ttfbMs ? *r->ttfbMs : std::numeric_limits<double>::infinity()};
    case ProxyTable::HttpsColumn:
        // "yes" sorts as 0, "no" as 1, and the blank cells of other outcomes as 2.
        return {false, r->working() ? 0.0 : r->outcome == CheckOutcome::HttpsRefused ? 1.0 : 2.0};
    case ProxyTable::AnonymityColumn: {
        // Most private first.
        const double order[] = {3, 2, 1, 0, 4}; // Unknown, Transparent, Anonymous, Elite, Unverified
        // The enum value is the index here, so the table must follow the order of Anonymity's
        // values and grow with them.
        return {false, order[static_cast<int>(r->anonymity)]};
    }
    case ProxyTable::CheckedColumn:
        return {false, static_cast<double>(r->checkedAt)};
    default:
        // Equal keys for all checked rows: the stable sort then leaves them in list order.
        return {};
    }
}

} // namespace

// The listener holds `this`, which is why the table cannot be copied and must unregister when
// destroyed; the list has to outlive it. Entries already in the list are indexed here, since no
// change notice will come for them.
ProxyTable::ProxyTable(SharedProxyList& list, ResultOf resultOf, std::function<std::int64_t()> now)
    : m_list(list), m_resultOf(std::move(resultOf)), m_now(std::move(now))
{
    m_listener = m_list.changed.add([this](const ListChange& change) { listChanged(change); });
    if (m_list.count() > 0)
        indexRows(0, m_list.count() - 1);
}

ProxyTable::~ProxyTable()
{
    m_list.changed.remove(m_listener);
}

std::string ProxyTable::HeaderText(int column)
{
    static const char* const headers[ColumnCount] = {"IP Address", "Port",      "Status", "Speed",
                                                     "HTTPS",      "Anonymity", "Checked"};
    return column >= 0 && column < ColumnCount ? headers[column] : std::string();
}

std::string ProxyTable::HeaderTip(int column)
{
    return column == SpeedColumn ? "Time to the first byte of the check page, in milliseconds"
                                 : std::string();
}

std::size_t ProxyTable::rowCount() const
{
    return m_list.count();
}

// Empty arrays mean that view and list order are the same. In a sorted view the index is not
// checked, so callers must pass a row below rowCount().
std::size_t ProxyTable::sourceRow(std::size_t viewRow) const
{
    return m_toSource.empty() ? viewRow : m_toSource[viewRow];
}

std::size_t ProxyTable::viewRow(std::size_t sourceRow) const
{
    return m_fromSource.empty() ? sourceRow : m_fromSource[sourceRow];
}

const CheckResult* ProxyTable::resultAt(std::size_t viewRow) const
{
    const std::size_t row = sourceRow(viewRow);
    return row < m_results.size() ? m_results[row] : nullptr;
}

std::string ProxyTable::ResultText(const CheckResult& r, int column, std::int64_t now)
{
    switch (column) {
    case StatusColumn:
        return StatusText(r);
    case SpeedColumn:
        return CarriesPages(r) && r.ttfbMs ? veltrane::MillisecondsText(*r.ttfbMs) : std::string();
    case HttpsColumn:
        return r.working() ? "yes" : r.outcome == CheckOutcome::HttpsRefused ? "no" : "";
    case AnonymityColumn:
        // Unverified is shown even for a check that carried no page; the other levels only when
        // one came through.
        return CarriesPages(r) || r.anonymity == Anonymity::Unverified ? AnonymityText(r.anonymity)
                                                                       : std::string();
    case CheckedColumn:
        return RelativeTime(r.checkedAt, now);
    default:
        return {};
    }
}

std::string ProxyTable::ResultTip(const CheckResult& r, int column)
{
    if (column == CheckedColumn)
        return ExactTime(r.checkedAt);
    if (column == StatusColumn && !r.working())
        return r.detail;
    return {};
}

std::vector<std::size_t> ProxyTable::SortedRows(const veltrane::ProxyList& list,
                                                const std::vector<const CheckResult*>& resultOf, int column,
                                                bool descending)
{
    const std::size_t count = list.size();
    std::vector<SortKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (column == AddressColumn)
            keys[i] = {false, AddressKey(list.address(i))};
        else if (column == PortColumn)
            keys[i] = {false, NumberKey(list.port(i))};
        else
            keys[i] = ResultKey(column, i < resultOf.size() ? resultOf[i] : nullptr);
    }
    std::vector<std::size_t> rows(count);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        const SortKey& ka = keys[a];
        const SortKey& kb = keys[b];
        // Decided before the direction is looked at, which keeps never-checked rows last in both
        // orders.
        if (ka.unchecked != kb.unchecked)
            return kb.unchecked;
        // Descending swaps the comparison instead of reversing the finished order, so rows with
        // equal keys stay in list order either way.
        return descending ? kb.value < ka.value : ka.value < kb.value;
    });
    return rows;
}

std::string ProxyTable::text(std::size_t viewRow, int column) const
{
    if (viewRow >= rowCount())
        return {};
    if (column == AddressColumn)
        return std::string(m_list.list().address(sourceRow(viewRow)));
    if (column == PortColumn)
        return std::string(m_list.list().port(sourceRow(viewRow)));
    const CheckResult* r = resultAt(viewRow);
    return r ? ResultText(*r, column, m_now()) : std::string();
}

std::string ProxyTable::tip(std::size_t viewRow, int column) const
{
    const CheckResult* r = viewRow < rowCount() ? resultAt(viewRow) : nullptr;
    return r ? ResultTip(*r, column) : std::string();
}

bool ProxyTable::SortsDescending(int sortColumn, bool descending, int clicked)
{
    // With column 3 sorted ascending, a click on 3 gives true and the next one false; a click on
    // column 4 gives false whatever the old direction.
    return clicked == sortColumn && !descending;
}

void ProxyTable::headerClicked(int column)
{
    sortBy(column, SortsDescending(m_sortColumn, m_descending, column));
}

void ProxyTable::sortBy(int column, bool descending)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Both fields are set before sortedRows(), which reads them; listeners are told last, when the
    // new order is in place.
    m_descending = descending;
    m_sortColumn = column;
    setOrder(sortedRows());
    reordered();
}

std::vector<std::size_t> ProxyTable::sortedRows() const
{
    return SortedRows(m_list.list(), m_results, m_sortColumn, m_descending);
}

// Takes a permutation of the list's rows and builds its inverse: {2, 0, 1} gives {1, 2, 0}, as
// list row 0 is shown in view row 1.
void ProxyTable::setOrder(std::vector<std::size_t> toSource)
{
    m_toSource = std::move(toSource);
    m_fromSource.assign(m_toSource.size(), 0);
    for (std::size_t view = 0; view < m_toSource.size(); ++view)
        m_fromSource[m_toSource[view]] = view;
}

void ProxyTable::setResult(std::size_t row, const CheckResult* result)
{
    // The count moves only when a row gains or loses its result, not when one result replaces
    // another. Adding size_t(-1) wraps round in unsigned arithmetic and so takes one off.
    if ((m_results[row] != nullptr) != (result != nullptr))
        m_withResults += result != nullptr ? 1 : std::size_t(-1);
    m_results[row] = result;
}

// Needs first <= last, with the rows already in the list. Both per-row arrays are sized first
// because setResult and addRow write into them by index.
void ProxyTable::indexRows(std::size_t first, std::size_t last)
{
    const veltrane::ProxyList& list = m_list.list();
    m_results.resize(list.size(), nullptr);
    m_previousRow.resize(list.size(), NoRow);
    makeRoom(m_slotsUsed + (last - first + 1)); // at most one entry a row: the table grows once
    // The keys first, then their places in the table: a place is a miss in the processor's cache
    // for a big list, and asked for a few rows ahead the misses overlap instead of adding up.
    std::vector<std::uint64_t> hashes(last - first + 1);
    std::string entry;
    for (std::size_t row = first; row <= last; ++row) {
        // Under the proxy's one spelling, as results come back from a check.
        veltrane::CheckKeyInto(list.proxyTextView(row), entry);
        setResult(row, m_resultOf(entry));
        hashes[row - first] = std::hash<std::string>{}(entry);
    }
    constexpr std::size_t Ahead = 8;
    // Stays valid through the loop: the room made above covers these rows, so addRow does not grow
    // the table.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        if (i + Ahead < hashes.size())
            __builtin_prefetch(&m_slots[static_cast<std::size_t>(hashes[i + Ahead]) & mask]);
        addRow(first + i, hashes[i]);
    }
}

// Gives the slot holding this hash, or else the empty slot where it belongs. The table must not be
// empty, and its spare slots are what ends the loop. The mask replaces a division because the size
// is a power of two: hash 130 in 64 slots starts at 2.
ProxyTable::Slot& ProxyTable::slotOf(std::uint64_t hash)
{
    // Open addressing with linear probing: the table is never more than half full.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.lastRow == NoRow || slot.hash == hash)
            return slot;
    }
}

void ProxyTable::makeRoom(std::size_t entries)
{
    if (2 * entries <= m_slots.size())
        return;
    // Doubling keeps the size a power of two: 33 entries need 66 slots and get 128.
    std::size_t size = std::max<std::size_t>(64, m_slots.size());
    while (size < 2 * entries)
        size *= 2;
    std::vector<Slot> old(size);
    old.swap(m_slots);
    // A slot's place depends on the table's size, so used slots are placed anew. The chains in
    // m_previousRow hold row numbers, not slots, and need no change.
    for (const Slot& slot : old) {
        if (slot.lastRow != NoRow)
            slotOf(slot.hash) = slot;
    }
}

void ProxyTable::addRow(std::size_t row, std::uint64_t hash)
{
    // Must come before slotOf: growing replaces the slots and would leave the reference dangling.
    makeRoom(m_slotsUsed + 1);
    Slot& slot = slotOf(hash);
    if (slot.lastRow == NoRow) {
        slot.hash = hash;
        ++m_slotsUsed;
    }
    // Links the row in front of the earlier ones: rows 2 and 5 of one hash leave lastRow 5,
    // m_previousRow[5] = 2 and m_previousRow[2] = NoRow. A fresh slot's lastRow is NoRow already,
    // which ends the chain.
    m_previousRow[row] = slot.lastRow;
    slot.lastRow = row;
}

void ProxyTable::listChanged(const ListChange& change)
{
    if (change.kind == ListChange::Kind::Append && change.count > 0) {
        indexRows(change.first, change.first + change.count - 1);
        // New entries come at the end of the view, as they do in the list.
        if (!m_toSource.empty()) {
            for (std::size_t row = change.first; row < change.first + change.count; ++row) {
                // The size before the push is the new row's view position, so this line must come
                // first. It also relies on appended rows starting right after the last known one.
                m_fromSource.push_back(m_toSource.size());
                m_toSource.push_back(row);
            }
        }
    } else if (change.kind == ListChange::Kind::Reset) {
        m_slots.clear();
        m_slotsUsed = 0;
        m_previousRow.clear();
        m_results.clear();
        // The results were cleared without setResult, so the count has to be zeroed by hand before
        // indexing counts again.
        m_withResults = 0;
        if (m_list.count() > 0)
            indexRows(0, m_list.count() - 1);
        m_toSource.clear();
        m_fromSource.clear();
        // A chosen sort survives a reset: the new rows are sorted by the same column and
        // direction.
        if (m_sortColumn >= 0)
            setOrder(sortedRows());
    }
    reordered();
}

// Entries must be spelled as CheckKeyInto spells them, since their hash and text are compared with
// keys made that way. A proxy listed twice has both rows updated.
void ProxyTable::resultsChanged(const std::vector<std::string>& entries)
{
    if (m_slots.empty())
        return; // an empty list
    std::vector<std::size_t> rows;
    std::string key;
    for (const std::string& entry : entries) {
        // An entry no longer in the list normally lands on an empty slot and is passed over.
        const Slot& slot = slotOf(std::hash<std::string>{}(entry));
        if (slot.lastRow == NoRow)
            continue;
        const CheckResult* result = m_resultOf(entry);
        for (std::size_t row = slot.lastRow; row != NoRow; row = m_previousRow[row]) {
            veltrane::CheckKeyInto(m_list.list().proxyTextView(row), key);
            if (key != entry)
                continue; // another entry of the same hash
            setResult(row, result);
            rows.push_back(viewRow(row));
        }
    }
    // Rows were gathered entry by entry along the chains, so they are put in view order and made
    // unique, as rowsChanged promises.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty())
        rowsChanged(rows);
}

} // namespace veltrane::window
