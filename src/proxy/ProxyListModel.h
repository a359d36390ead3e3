#pragma once

#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The proxy list of the process as the list views see it. One model serves every main window, so
// what one window changes the others show, and what is saved at exit is that one list.
class ProxyListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { AddressColumn = 0, PortColumn = 1 };

    explicit ProxyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int count() const { return static_cast<int>(m_list.size()); }
    QString address(int row) const;
    QString port(int row) const;
    QString proxyText(int row) const;
    const veltrane::ProxyList& list() const { return m_list; }

    void append(const QString& address, const QString& port);
    // Appends many entries ("address", "port") at once: the views take them in one insertion.
    void appendEntries(const std::vector<std::pair<std::string, std::string>>& entries);
    modFunctions::ReadResult appendFile(const QString& path, const modFunctions::LineObserver& observe = {});
    void removeRows(const std::vector<bool>& flags);
    void removeAll();
    void removeDuplicateAddresses();

signals:
    void countChanged(int count);

private:
    void changeAll(const std::function<void(veltrane::ProxyList&)>& change);

    veltrane::ProxyList m_list;
};
