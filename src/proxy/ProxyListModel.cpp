/*
 * Adapts the stored list to Qt's table interface: reads convert the stored bytes to QString on
 * demand, and changes run between a begin and an end call so that attached views stay in step.
 * Entries added directly announce just their new rows, while file loads and removals reset the
 * model. countChanged follows the end call, when views and list agree again.
 */
#include "proxy/ProxyListModel.h"

#include <filesystem>

namespace {

QString toQString(std::string_view text)
{
    // The length is passed because the text is a slice of a larger buffer with no terminator of
    // its own.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ProxyListModel::ProxyListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ProxyListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : count();
}

int ProxyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProxyListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked here because the list itself only asserts it.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return index.column() == AddressColumn ? address(index.row()) : port(index.row());
}

QVariant ProxyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == AddressColumn ? QStringLiteral("IP Address") : QStringLiteral("Port");
}

QString ProxyListModel::address(int row) const
{
    return toQString(m_list.address(static_cast<std::size_t>(row)));
}

QString ProxyListModel::port(int row) const
{
    return toQString(m_list.port(static_cast<std::size_t>(row)));
}

QString ProxyListModel::proxyText(int row) const
{
    return address(row) + QLatin1Char(':') + port(row);
}

void ProxyListModel::append(const QString& address, const QString& port)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_list.append(address.toLocal8Bit().toStdString(), port.toLocal8Bit().toStdString());
    endInsertRows();
    emit countChanged(count());
}

void ProxyListModel::appendEntries(const std::vector<std::pair<std::string, std::string>>& entries)
{
    if (entries.empty())
        return;
    const int row = count();
    // The last row is inclusive: 2 entries added to 3 rows announce rows 3 to 4. An empty batch
    // would give a last row before the first, hence the early return.
    beginInsertRows({}, row, row + static_cast<int>(entries.size()) - 1);
    for (const auto& [address, port] : entries)
        m_list.append(address, port);
    endInsertRows();
    emit countChanged(count());
}

modFunctions::ReadResult ProxyListModel::appendFile(const QString& path,
                                                    const modFunctions::LineObserver& observe)
{
    modFunctions::ReadResult result;
    const int before = count();
    // One reset for the whole file: the views relayout once, not once per line.
    const std::filesystem::path file(path.toStdU16String());
    beginResetModel();
    // The observer runs inside the reset, so views have not caught up when it is called.
    result = modFunctions::AppendProxyFile(file, m_list, observe);
    endResetModel();
    if (count() != before)
        emit countChanged(count());
    return result;
}

void ProxyListModel::removeRows(const std::vector<bool>& flags)
{
    changeAll([&](veltrane::ProxyList& list) { list.removeFlagged(flags); });
}

void ProxyListModel::removeAll()
{
    changeAll([](veltrane::ProxyList& list) { list.clear(); });
}

void ProxyListModel::removeDuplicateAddresses()
{
    changeAll([](veltrane::ProxyList& list) { list.removeDuplicateAddresses(); });
}

// Callers only remove entries, so an equal count means that nothing changed. The reset happens
// regardless, and views lose their selection with it.
void ProxyListModel::changeAll(const std::function<void(veltrane::ProxyList&)>& change)
{
    const int before = count();
    beginResetModel();
    change(m_list);
    endResetModel();
    if (count() != before)
        emit countChanged(count());
}
