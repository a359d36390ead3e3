#pragma once

#include "window/ProxyTable.h"

#include <QAbstractProxyModel>

#include <cstddef>
#include <memory>
#include <vector>

class CheckResults;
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
    ~ProxyTableModel() override;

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
    int sortColumn() const { return m_table ? m_table->sortColumn() : -1; }
    Qt::SortOrder sortOrder() const
    {
        return m_table && m_table->descending() ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    // Whether any entry has a result to show.
    bool anyResult() const { return m_table && m_table->hasResults(); }

    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;

private:
    void rowsChanged(const std::vector<std::size_t>& rows);
    void tableReordered();
    void listGoingAway();

    ProxyListModel* m_list;
    // Null once the list has gone: the view then shows nothing.
    std::unique_ptr<veltrane::window::ProxyTable> m_table;
    // A change of the list begun (told before the list changes) and not yet in the table.
    enum class Pending { None, Append, Reset } m_pending = Pending::None;
    std::size_t m_aboutToChange = 0;
};
