#pragma once

#include "window/Listeners.h"

#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

namespace veltrane::window {
class SharedProxyList;
struct ListChange;
} // namespace veltrane::window

namespace win32 {

// The proxy list lstView: a report view in virtual mode, which asks the list for the texts of the
// rows it shows only, so a list of a million entries opens at once. Columns "IP Address" and
// "Port"; more columns may follow them.
class ProxyListView final
{
public:
    ProxyListView(HWND parent, int id, veltrane::window::SharedProxyList& list);
    ~ProxyListView();
    ProxyListView(const ProxyListView&) = delete;
    ProxyListView& operator=(const ProxyListView&) = delete;

    HWND hwnd() const { return m_view; }
    void SetColumnWidths(int dpi);

    // The row the view reports as its selected item (the focused one when selected, else the first
    // selected); -1 for none.
    int SelectedItem() const;
    std::vector<bool> SelectedFlags() const;
    // The row under a point of the view's client area; -1 for none.
    int HitTest(POINT point) const;
    void Select(int row);

    // The view's notifications, from the parent's WM_NOTIFY; true when handled.
    bool OnNotify(const NMHDR& header, LRESULT& result);

private:
    void ShowCount();
    void GetDisplayInfo(NMLVDISPINFOW& info);

    HWND m_view;
    veltrane::window::SharedProxyList& m_list;
    veltrane::window::Listeners<const veltrane::window::ListChange&>::Id m_listener;
    std::wstring m_text; // the text handed out last, alive until the next request
};

} // namespace win32
