#include "app/ProxyTableModel.h"

#include "app/CheckResults.h"
#include "app/ProxyListModel.h"
#include "window/SharedProxyList.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <unordered_map>
#include <utility>

namespace {

using veltrane::CheckResult;
using veltrane::window::ProxyTable;

// Working, failed and never checked at a glance: a coloured mark before the status, and the
// status itself in a dark shade of the mark's colour (readable on a light background).
struct StatusLook
{
    QColor mark;
    QColor text; // invalid: the palette's own
};

StatusLook lookOf(const CheckResult* r)
{
    if (!r)
        return {QColor(0x8c, 0x95, 0x9f), QColor()};
    if (r->working())
        return {QColor(0x1a, 0x7f, 0x37), QColor(0x11, 0x63, 0x29)};
    return {QColor(0xcf, 0x22, 0x2e), QColor(0xa4, 0x0e, 0x26)};
}

QIcon markIcon(const QColor& colour)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(picture);
}

QVariant statusLook(const CheckResult* r, int role)
{
    const StatusLook look = lookOf(r);
    if (role == Qt::ForegroundRole)
        return look.text.isValid() ? QVariant(QBrush(look.text)) : QVariant();
    // One icon per colour for the whole program, made on first use (a pixmap needs the application).
    static std::unordered_map<QRgb, QIcon> icons;
    auto found = icons.find(look.mark.rgb());
    if (found == icons.end())
        found = icons.emplace(look.mark.rgb(), markIcon(look.mark)).first;
    return found->second;
}

} // namespace

ProxyTableModel::ProxyTableModel(ProxyListModel* list, CheckResults* results, QObject* parent)
    : QAbstractProxyModel(parent), m_list(list),
      m_table(std::make_unique<ProxyTable>(
          list->shared(), [results](const std::string& entry) { return results->find(entry); },
          [results] { return results->now(); }))
{
    QAbstractProxyModel::setSourceModel(list);
    // The list tells before it changes, the table once the change is in it: the view is told around
    // both, so it never asks for a row the table does not know yet.
    veltrane::window::SharedProxyList& shared = list->shared();
    m_aboutToChange = shared.aboutToChange.add([this](const veltrane::window::ListChange& change) {
        if (change.kind == veltrane::window::ListChange::Kind::Append) {
            if (change.count == 0)
                return;
            // New entries come at the end of the view, as they do in the list.
            const int row = static_cast<int>(m_table->rowCount());
            m_pending = Pending::Append;
            beginInsertRows({}, row, row + static_cast<int>(change.count) - 1);
        } else {
            m_pending = Pending::Reset;
            beginResetModel();
        }
    });
    // The table lives no longer than this model: its listeners go with it.
    m_table->reordered.add([this] { tableReordered(); });
    m_table->rowsChanged.add([this](const std::vector<std::size_t>& rows) { rowsChanged(rows); });
    connect(list, &ProxyListModel::goingAway, this, &ProxyTableModel::listGoingAway);
    connect(results, &CheckResults::changed, this, [this](const std::vector<std::string>& entries) {
        if (m_table)
            m_table->resultsChanged(entries);
    });
}

ProxyTableModel::~ProxyTableModel()
{
    if (m_table)
        m_list->shared().aboutToChange.remove(m_aboutToChange);
}

void ProxyTableModel::listGoingAway()
{
    beginResetModel();
    m_list->shared().aboutToChange.remove(m_aboutToChange);
    m_table.reset();
    endResetModel();
}

int ProxyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->rowCount());
}

int ProxyTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex ProxyTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex ProxyTableModel::parent(const QModelIndex&) const
{
    return {};
}

int ProxyTableModel::sourceRow(int viewRow) const
{
    return m_table ? static_cast<int>(m_table->sourceRow(static_cast<std::size_t>(viewRow))) : viewRow;
}

int ProxyTableModel::viewRow(int sourceRow) const
{
    return m_table ? static_cast<int>(m_table->viewRow(static_cast<std::size_t>(sourceRow))) : sourceRow;
}

QModelIndex ProxyTableModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!m_table || !proxyIndex.isValid() || proxyIndex.column() > ProxyListModel::PortColumn)
        return {};
    return m_list->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ProxyTableModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!m_table || !sourceIndex.isValid())
        return {};
    return index(viewRow(sourceIndex.row()), sourceIndex.column());
}

QVariant ProxyTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_table || !index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() <= PortColumn) {
        if (role != Qt::DisplayRole)
            return {};
        const std::string text = m_table->text(row, index.column());
        return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (index.column() == StatusColumn && (role == Qt::DecorationRole || role == Qt::ForegroundRole))
        return statusLook(m_table->resultAt(row), role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const std::string text =
        role == Qt::ToolTipRole ? m_table->tip(row, index.column()) : m_table->text(row, index.column());
    return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
}

QVariant ProxyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const std::string text =
        role == Qt::ToolTipRole ? ProxyTable::HeaderTip(section) : ProxyTable::HeaderText(section);
    return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
}

// Every cell is a plain one: readable, and selected with its row.
Qt::ItemFlags ProxyTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ProxyTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_table || column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        sourceRows.push_back(sourceRow(index.row()));

    m_table->sortBy(column, order == Qt::DescendingOrder);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(viewRow(sourceRows[static_cast<std::size_t>(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProxyTableModel::tableReordered()
{
    // A sort is told around itself (sort above); here only the list's changes end.
    const Pending pending = std::exchange(m_pending, Pending::None);
    if (pending == Pending::Append)
        endInsertRows();
    else if (pending == Pending::Reset)
        endResetModel();
}

void ProxyTableModel::rowsChanged(const std::vector<std::size_t>& rows)
{
    // Only the rows of the entries that changed, in runs of neighbours: a view asked about every
    // row of a huge list walks all of them.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        emit dataChanged(index(static_cast<int>(rows[first]), StatusColumn),
                         index(static_cast<int>(rows[last]), CheckedColumn));
        first = last + 1;
    }
}
