#include "app/ProxyListView.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

ProxyListView::ProxyListView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("lstView"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps a list of a million entries cheap to lay out
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
}

namespace {

// A view that sorts shows the list through a proxy model; the commands act on the list's rows.
int listRowOf(const QAbstractProxyModel* sorted, int viewRow)
{
    if (!sorted || viewRow < 0)
        return viewRow;
    return sorted->mapToSource(sorted->index(viewRow, 0)).row();
}

} // namespace

int ProxyListView::listRow(int viewRow) const
{
    return listRowOf(qobject_cast<const QAbstractProxyModel*>(model()), viewRow);
}

std::vector<bool> ProxyListView::selectedFlags() const
{
    std::vector<bool> flags(model() ? static_cast<std::size_t>(model()->rowCount()) : 0, false);
    if (!selectionModel())
        return flags;
    // Walk the selection's ranges, not the rows: selecting all of a huge list is one range.
    const auto* sorted = qobject_cast<const QAbstractProxyModel*>(model());
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            flags[static_cast<std::size_t>(listRowOf(sorted, row))] = true;
    }
    return flags;
}

int ProxyListView::selectedItem() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {}))
        return listRow(current.row());
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return listRow(first);
}

void ProxyListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // As in a file manager: an entry outside the selection becomes the selection; one inside it keeps
    // the selection, so the menu can act on all selected entries.
    if (!selectionModel()->isRowSelected(index.row(), {}))
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    emit listMenuRequested(viewport()->mapToGlobal(event->position().toPoint()));
}

void ProxyListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}
