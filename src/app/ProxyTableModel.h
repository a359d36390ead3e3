#pragma once

#include "window/ProxyTable.h"

#include <QAbstractProxyModel>

#include <string>
#include <unordered_map>
#include <vector>

class CheckResults;
namespace veltrane {
struct CheckResult;
}
class ProxyListModel;

// The proxy list as the Qt list view shows it, over the shared table's texts and sort: "IP Address"
// and "Port" first, as in the list, then what the last check said of each entry. A click on a header
// sorts the view only; the list itself (and so its file) keeps its order.
class ProxyTableModel final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    // The shared table's columns, in its order.
    using Column = veltrane::window::ProxyTable::Column;
    using enum veltrane::window::ProxyTable::Column;

    ProxyTableModel(ProxyListModel* list, CheckResults* results, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The order the view shows now: -1 while it shows the list's own.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Whether any entry has a result to show.
    bool anyResult() const;

    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;

private:
    void resultsChanged(const std::vector<std::string>& entries);
    void indexRows(int first, int last);
    void sourceReset();
    void rowsAppended(const QModelIndex& parent, int first, int last);
    void applySort();
    void setOrder(std::vector<int> toSource);
    std::vector<int> sortedRows() const;

    ProxyListModel* m_list;
    CheckResults* m_results;
    // View row -> list row and back; both empty while the view shows the list's own order.
    std::vector<int> m_toSource;
    std::vector<int> m_fromSource;
    // The list's rows of every entry, and the result of every row (results never move in memory once
    // made), kept as the list changes: a check or a sort of a huge list then looks nothing up by text.
    std::unordered_map<std::string, std::vector<int>> m_rowsOfEntry;
    std::vector<const veltrane::CheckResult*> m_resultOf;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
