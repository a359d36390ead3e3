/*
 * Shows a table of proxies in a list view that holds no rows itself: the control knows only a row
 * count and asks for texts through WM_NOTIFY, which the parent passes to OnNotify. Changes in the
 * table arrive through two listeners, which refresh the count, the columns and the picture. Rows
 * have two numberings, the view's and the list's, and the table translates between them with
 * sourceRow and viewRow. The table must outlive this object.
 */
#include "win32/ProxyListView.h"

#include "forms/FormPlaces.h"
#include "win32/Dpi.h"
#include "win32/WinText.h"
#include "window/ProxyTable.h"

#include <commctrl.h>

namespace win32 {

namespace {

using veltrane::window::ProxyTable;

// With the check's columns, all seven share the list's width at the window's normal size (twips).
constexpr int CheckColumnWidths[ProxyTable::ColumnCount] = {840, 340, 470, 360, 280, 400, 360};

// The width of 100 is a placeholder that SetColumnWidths replaces. The subitem number equals the
// column number, so text requests and header clicks can hand it straight to the table.
void InsertColumn(HWND view, int column)
{
    const std::wstring caption = Wide(ProxyTable::HeaderText(column));
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.cx = 100;
    item.iSubItem = column;
    SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

} // namespace

ProxyListView::ProxyListView(HWND parent, int id, ProxyTable& table)
    : m_view(CreateWindowExW(
          WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr)),
      m_table(table)
{
    ListView_SetExtendedListViewStyle(m_view, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    // m_columns counts the columns inserted so far, and ShowCheckColumns carries on from where
    // this loop stops.
    for (; m_columns < 2; ++m_columns)
        InsertColumn(m_view, m_columns);
    SetColumnWidths(WindowDpi(parent));
    m_reorderListener = m_table.reordered.add([this] { ShowCount(); });
    m_rowsListener = m_table.rowsChanged.add([this](const std::vector<std::size_t>&) {
        ShowCheckColumns();
        // Only the rows on screen are drawn again, however many changed.
        InvalidateRect(m_view, nullptr, FALSE);
    });
    ShowCount();
}

// Both listeners capture this object, so they have to go before it does.
ProxyListView::~ProxyListView()
{
    m_table.reordered.remove(m_reorderListener);
    m_table.rowsChanged.remove(m_rowsListener);
}

void ProxyListView::SetColumnWidths(int dpi)
{
    // Kept for ShowCheckColumns, which adds columns later without being told the resolution.
    m_dpi = dpi;
    // The width table depends on whether the check's columns are in. A twip is 1/1440 inch, so 840
    // twips come to 56 pixels at 96 dots per inch.
    for (int i = 0; i < m_columns; ++i)
        ListView_SetColumnWidth(m_view, i,
                                TwipsAt(m_columns > 2 ? CheckColumnWidths[i] : lstViewColumnWidths[i], dpi));
}

// Goes one way only: once the first result has brought the columns in, they stay, and later calls
// return at once.
void ProxyListView::ShowCheckColumns()
{
    if (m_columns == ProxyTable::ColumnCount || !m_table.hasResults())
        return;
    // Wine's list view lays itself out again after each new column: the five go in as one change.
    SendMessageW(m_view, WM_SETREDRAW, FALSE, 0);
    for (; m_columns < ProxyTable::ColumnCount; ++m_columns)
        InsertColumn(m_view, m_columns);
    SetColumnWidths(m_dpi);
    SendMessageW(m_view, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint what was held back, so the whole view is
    // invalidated.
    InvalidateRect(m_view, nullptr, TRUE);
}

void ProxyListView::ShowCount()
{
    ShowCheckColumns();
    // The view keeps its scroll position when the list grows at its end.
    ListView_SetItemCountEx(m_view, static_cast<int>(m_table.rowCount()), LVSICF_NOSCROLL);
    // A new order can leave the count as it was while every row's text differs, so the rows are
    // redrawn in either case.
    InvalidateRect(m_view, nullptr, FALSE);
}

int ProxyListView::SelectedItem() const
{
    // The focused row may be unselected, for example after Ctrl+click took it out of the
    // selection; then the first selected row counts.
    int row = ListView_GetNextItem(m_view, -1, LVNI_FOCUSED);
    if (row < 0 || ListView_GetItemState(m_view, row, LVIS_SELECTED) == 0)
        row = ListView_GetNextItem(m_view, -1, LVNI_SELECTED);
    // The control's count is set separately from the table's, so a row is checked against the
    // table before it is translated.
    if (row < 0 || static_cast<std::size_t>(row) >= m_table.rowCount())
        return -1;
    return static_cast<int>(m_table.sourceRow(static_cast<std::size_t>(row)));
}

// Walks the selected rows in the view's order but sets each flag at the entry's place in the list.
// If view row 0 shows entry 5, selecting it sets flags[5].
std::vector<bool> ProxyListView::SelectedFlags() const
{
    std::vector<bool> flags(m_table.rowCount(), false);
    for (int row = ListView_GetNextItem(m_view, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(m_view, row, LVNI_SELECTED)) {
        if (static_cast<std::size_t>(row) < flags.size())
            flags[m_table.sourceRow(static_cast<std::size_t>(row))] = true;
    }
    return flags;
}

int ProxyListView::HitTest(POINT point) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = ListView_HitTest(m_view, &hit);
    return (hit.flags & LVHT_ONITEM) != 0 ? row : -1;
}

// Adds the row to the selection and moves the focus there; other selected rows stay selected. The
// control takes -1 to mean every item, so a miss from HitTest must not be passed on.
void ProxyListView::Select(int row)
{
    ListView_SetItemState(m_view, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A virtual list view keeps selection and focus by row number, not by entry. Both are therefore
// noted as list rows before the table reorders, cleared, and set again at the new view rows. If
// entry 5 moves from view row 0 to 9, row 9 ends up selected.
void ProxyListView::SortBy(int column)
{
    // The selected entries stay selected where the new order puts them.
    const std::vector<bool> selected = SelectedFlags();
    const int focused = ListView_GetNextItem(m_view, -1, LVNI_FOCUSED);
    // The row count is one past the last entry and stands for no focus; the check further down
    // then leaves the focus unset.
    const std::size_t focusedEntry =
        focused >= 0 ? m_table.sourceRow(static_cast<std::size_t>(focused)) : m_table.rowCount();
    m_table.headerClicked(column);
    // Item -1 addresses every row at once.
    ListView_SetItemState(m_view, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (std::size_t row = 0; row < selected.size(); ++row) {
        if (selected[row])
            ListView_SetItemState(m_view, static_cast<int>(m_table.viewRow(row)), LVIS_SELECTED,
                                  LVIS_SELECTED);
    }
    if (focusedEntry < m_table.rowCount())
        ListView_SetItemState(m_view, static_cast<int>(m_table.viewRow(focusedEntry)), LVIS_FOCUSED,
                              LVIS_FOCUSED);
    ShowSortArrow();
}

void ProxyListView::ShowSortArrow()
{
    HWND header = ListView_GetHeader(m_view);
    for (int column = 0; column < m_columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, column, &item);
        // Both arrow bits are cleared on every column first, so the column sorted before loses its
        // arrow.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == m_table.sortColumn())
            item.fmt |= m_table.descending() ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(header, column, &item);
    }
}

void ProxyListView::GetDisplayInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.iItem < 0 ||
        static_cast<std::size_t>(item.iItem) >= m_table.rowCount())
        return;
    m_text = Wide(m_table.text(static_cast<std::size_t>(item.iItem), item.iSubItem));
    // The copy is cut to the control's buffer, whose size includes the closing null.
    if (item.pszText != nullptr && item.cchTextMax > 0)
        lstrcpynW(item.pszText, m_text.c_str(), item.cchTextMax);
}

void ProxyListView::GetInfoTip(NMLVGETINFOTIPW& info)
{
    if (info.iItem < 0 || static_cast<std::size_t>(info.iItem) >= m_table.rowCount())
        return;
    const std::wstring tip = Wide(m_table.tip(static_cast<std::size_t>(info.iItem), info.iSubItem));
    if (!tip.empty() && info.pszText != nullptr && info.cchTextMax > 0)
        lstrcpynW(info.pszText, tip.c_str(), info.cchTextMax);
}

// Returning false leaves result untouched, so the parent can go on with its own handling.
bool ProxyListView::OnNotify(const NMHDR& header, LRESULT& result)
{
    if (header.hwndFrom != m_view)
        return false;
    // The header is the first member of each larger notification structure, which allows the casts
    // below; const has to go because the replies are written into those structures.
    auto& message = const_cast<NMHDR&>(header);
    switch (header.code) {
    case LVN_GETDISPINFOW:
        GetDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(message));
        result = 0;
        return true;
    case LVN_GETINFOTIPW:
        GetInfoTip(reinterpret_cast<NMLVGETINFOTIPW&>(message));
        result = 0;
        return true;
    case LVN_COLUMNCLICK:
        SortBy(reinterpret_cast<NMLISTVIEW&>(message).iSubItem);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace win32
