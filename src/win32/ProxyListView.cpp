#include "win32/ProxyListView.h"

#include "forms/FormPlaces.h"
#include "win32/Dpi.h"
#include "win32/WinText.h"
#include "window/SharedProxyList.h"

#include <commctrl.h>

namespace win32 {

ProxyListView::ProxyListView(HWND parent, int id, veltrane::window::SharedProxyList& list)
    : m_view(CreateWindowExW(
          WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr)),
      m_list(list)
{
    ListView_SetExtendedListViewStyle(m_view, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const wchar_t* captions[] = {L"IP Address", L"Port"};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(captions[i]);
        column.cx = 100;
        column.iSubItem = i;
        SendMessageW(m_view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    SetColumnWidths(WindowDpi(parent));
    m_listener = m_list.changed.add([this](const veltrane::window::ListChange&) { ShowCount(); });
    ShowCount();
}

ProxyListView::~ProxyListView()
{
    m_list.changed.remove(m_listener);
}

void ProxyListView::SetColumnWidths(int dpi)
{
    for (int i = 0; i < 2; ++i)
        ListView_SetColumnWidth(m_view, i, TwipsAt(lstViewColumnWidths[i], dpi));
}

void ProxyListView::ShowCount()
{
    // The view keeps its scroll position when the list grows at its end.
    ListView_SetItemCountEx(m_view, static_cast<int>(m_list.count()), LVSICF_NOSCROLL);
    InvalidateRect(m_view, nullptr, FALSE);
}

int ProxyListView::SelectedItem() const
{
    const int focused = ListView_GetNextItem(m_view, -1, LVNI_FOCUSED);
    if (focused >= 0 && ListView_GetItemState(m_view, focused, LVIS_SELECTED) != 0)
        return focused;
    return ListView_GetNextItem(m_view, -1, LVNI_SELECTED);
}

std::vector<bool> ProxyListView::SelectedFlags() const
{
    std::vector<bool> flags(m_list.count(), false);
    for (int row = ListView_GetNextItem(m_view, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(m_view, row, LVNI_SELECTED)) {
        if (static_cast<std::size_t>(row) < flags.size())
            flags[static_cast<std::size_t>(row)] = true;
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

void ProxyListView::Select(int row)
{
    ListView_SetItemState(m_view, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ProxyListView::GetDisplayInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.iItem < 0 ||
        static_cast<std::size_t>(item.iItem) >= m_list.count())
        return;
    const auto row = static_cast<std::size_t>(item.iItem);
    switch (item.iSubItem) {
    case 0:
        m_text = Wide(m_list.list().address(row));
        break;
    case 1:
        m_text = Wide(m_list.list().port(row));
        break;
    default:
        m_text.clear();
        break;
    }
    if (item.pszText != nullptr && item.cchTextMax > 0)
        lstrcpynW(item.pszText, m_text.c_str(), item.cchTextMax);
}

bool ProxyListView::OnNotify(const NMHDR& header, LRESULT& result)
{
    if (header.hwndFrom != m_view)
        return false;
    if (header.code == LVN_GETDISPINFOW) {
        GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        result = 0;
        return true;
    }
    return false;
}

} // namespace win32
