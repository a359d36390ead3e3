#pragma once

#include "window/Listeners.h"

#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

namespace veltrane::window {
class ProxyTable;
} // namespace veltrane::window

namespace win32 {

// The proxy list lstView: a report view in virtual mode, which asks the table for the texts of the
// rows it shows only, so a list of a million entries opens at once. Columns "IP Address" and
// "Port", and the check's columns once any entry has a result; a header click sorts the view (the
// table decides the order), a second turns the order round.
class ProxyListView final
{
public:
    ProxyListView(HWND parent, int id, veltrane::window::ProxyTable& table);
    ~ProxyListView();
    ProxyListView(const ProxyListView&) = delete;
    ProxyListView& operator=(const ProxyListView&) = delete;

    HWND hwnd() const { return m_view; }
    void SetColumnWidths(int dpi);

    // The list's row (in the list's order) of the view's selected item (the focused one when
    // selected, else the first selected); -1 for none.
    int SelectedItem() const;
    // One flag per entry, in the list's order.
    std::vector<bool> SelectedFlags() const;
    // The view's row under a point of the view's client area; -1 for none.
    int HitTest(POINT point) const;
    void Select(int row);

    // The view's notifications, from the parent's WM_NOTIFY; true when handled.
    bool OnNotify(const NMHDR& header, LRESULT& result);

private:
    void ShowCount();
    void ShowCheckColumns();
    void SortBy(int column);
    void ShowSortArrow();
    void GetDisplayInfo(NMLVDISPINFOW& info);
    void GetInfoTip(NMLVGETINFOTIPW& info);

    HWND m_view;
    veltrane::window::ProxyTable& m_table;
    std::size_t m_reorderListener = 0;
    std::size_t m_rowsListener = 0;
    int m_columns = 0;
    int m_dpi = 96;
    std::wstring m_text; // the text handed out last, alive until the next request
};

} // namespace win32
