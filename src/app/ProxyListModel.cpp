/*
 * Turns the shared list's change notices into the Qt model signals that views rely on, and passes
 * edits and reads on to that list. Whoever edits the shared list, the path is the same: the
 * aboutToChange listener opens an insertion or a reset, and the changed listener closes it. Text
 * crosses between the list's byte strings and QString in the local 8-bit encoding.
 */
#include "app/ProxyListModel.h"

#include <filesystem>

namespace {

// The length is passed along because a string_view need not end in a null character.
QString toQString(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

using veltrane::window::ListChange;

ProxyListModel::ProxyListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The list lives as long as this model: nothing to take back.
    m_shared.aboutToChange.add([this](const ListChange& change) { aboutToChange(change); });
    m_shared.changed.add([this](const ListChange& change) { changed(change); });
    m_shared.countChanged.add([this](std::size_t) { emit countChanged(count()); });
}

ProxyListModel::~ProxyListModel()
{
    // Members are destroyed only after this body, so m_shared is still alive here and a listener
    // such as ProxyTableModel can take its own listener off it.
    emit goingAway();
}

void ProxyListModel::aboutToChange(const ListChange& change)
{
    // Qt wants the last row inclusive: first 10 and count 3 announce rows 10 to 12. changed() must
    // branch on the same kind, or a begin call would meet the wrong end call.
    if (change.kind == ListChange::Kind::Append)
        beginInsertRows({}, static_cast<int>(change.first),
                        static_cast<int>(change.first + change.count) - 1);
    else
        beginResetModel();
}

void ProxyListModel::changed(const ListChange& change)
{
    if (change.kind == ListChange::Kind::Append)
        endInsertRows();
    else
        endResetModel();
}

int ProxyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ProxyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProxyListModel::data(const QModelIndex& index, int role) const
{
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
    return toQString(list().address(static_cast<std::size_t>(row)));
}

QString ProxyListModel::port(int row) const
{
    return toQString(list().port(static_cast<std::size_t>(row)));
}

QString ProxyListModel::proxyText(int row) const
{
    return address(row) + QLatin1Char(':') + port(row);
}

void ProxyListModel::append(const QString& address, const QString& port)
{
    m_shared.append(address.toLocal8Bit().toStdString(), port.toLocal8Bit().toStdString());
}

void ProxyListModel::appendEntries(const std::vector<std::pair<std::string, std::string>>& entries)
{
    m_shared.appendEntries(entries);
}

modFunctions::ReadResult ProxyListModel::appendFile(const QString& path,
                                                    const modFunctions::LineObserver& observe)
{
    // The path goes over as UTF-16, so a file name with characters outside the local encoding
    // survives.
    return m_shared.appendFile(std::filesystem::path(path.toStdU16String()), observe);
}

void ProxyListModel::removeRows(const std::vector<bool>& flags)
{
    m_shared.removeFlagged(flags);
}

void ProxyListModel::removeAll()
{
    m_shared.removeAll();
}

void ProxyListModel::removeDuplicateAddresses()
{
    m_shared.removeDuplicateAddresses();
}
