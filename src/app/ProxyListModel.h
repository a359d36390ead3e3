#pragma once

#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"
#include "window/SharedProxyList.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The proxy list of the process as the list views see it: the Qt model of the one SharedProxyList,
// which every main window's logic changes. One model serves every main window, so what one window
// changes the others show, and what is saved at exit is that one list.
class ProxyListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { AddressColumn = 0, PortColumn = 1 };

    explicit ProxyListModel(QObject* parent = nullptr);
    ~ProxyListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int count() const { return static_cast<int>(m_shared.count()); }
    QString address(int row) const;
    QString port(int row) const;
    QString proxyText(int row) const;
    const veltrane::ProxyList& list() const { return m_shared.list(); }
    veltrane::window::SharedProxyList& shared() { return m_shared; }

    void append(const QString& address, const QString& port);
    // Appends many entries ("address", "port") at once: the views take them in one insertion.
    void appendEntries(const std::vector<std::pair<std::string, std::string>>& entries);
    modFunctions::ReadResult appendFile(const QString& path, const modFunctions::LineObserver& observe = {});
    void removeRows(const std::vector<bool>& flags);
    void removeAll();
    void removeDuplicateAddresses();

signals:
    void countChanged(int count);
    // The list is about to go, while its views may stay a little longer (a window closed later).
    void goingAway();

private:
    void aboutToChange(const veltrane::window::ListChange& change);
    void changed(const veltrane::window::ListChange& change);

    veltrane::window::SharedProxyList m_shared;
};
