#include "app/ProxyTableModel.h"

#include "app/CheckResults.h"
#include "app/ProxyListModel.h"
#include "check/WorkingPicks.h"
#include "window/ProxyTable.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <unordered_map>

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
    : QAbstractProxyModel(parent), m_list(list), m_results(results)
{
    QAbstractProxyModel::setSourceModel(list);
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(list, &QAbstractItemModel::modelReset, this, &ProxyTableModel::sourceReset);
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                const int row = static_cast<int>(m_toSource.empty() ? first : m_toSource.size());
                beginInsertRows({}, row, row + (last - first));
            });
    connect(list, &QAbstractItemModel::rowsInserted, this, &ProxyTableModel::rowsAppended);
    connect(results, &CheckResults::changed, this, &ProxyTableModel::resultsChanged);
    indexRows(0, m_list->count() - 1);
}

int ProxyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list->count();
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
    return m_toSource.empty() ? viewRow : m_toSource[static_cast<std::size_t>(viewRow)];
}

int ProxyTableModel::viewRow(int sourceRow) const
{
    return m_fromSource.empty() ? sourceRow : m_fromSource[static_cast<std::size_t>(sourceRow)];
}

QModelIndex ProxyTableModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.column() > ProxyListModel::PortColumn)
        return {};
    return m_list->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ProxyTableModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return index(viewRow(sourceIndex.row()), sourceIndex.column());
}

QVariant ProxyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = sourceRow(index.row());
    if (index.column() <= PortColumn)
        return role == Qt::DisplayRole ? m_list->data(m_list->index(row, index.column()), role) : QVariant();
    const CheckResult* r = m_resultOf[static_cast<std::size_t>(row)];
    if (index.column() == StatusColumn && (role == Qt::DecorationRole || role == Qt::ForegroundRole))
        return statusLook(r, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!r)
        return {};
    const std::string text = role == Qt::ToolTipRole
                                 ? ProxyTable::ResultTip(*r, index.column())
                                 : ProxyTable::ResultText(*r, index.column(), m_results->now());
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

bool ProxyTableModel::anyResult() const
{
    return std::any_of(m_resultOf.begin(), m_resultOf.end(),
                       [](const CheckResult* r) { return r != nullptr; });
}

void ProxyTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
}

std::vector<int> ProxyTableModel::sortedRows() const
{
    const std::vector<std::size_t> rows =
        ProxyTable::SortedRows(m_list->list(), m_resultOf, m_sortColumn, m_sortOrder == Qt::DescendingOrder);
    return std::vector<int>(rows.begin(), rows.end());
}

void ProxyTableModel::setOrder(std::vector<int> toSource)
{
    m_toSource = std::move(toSource);
    m_fromSource.assign(m_toSource.size(), 0);
    for (std::size_t view = 0; view < m_toSource.size(); ++view)
        m_fromSource[static_cast<std::size_t>(m_toSource[view])] = static_cast<int>(view);
}

void ProxyTableModel::applySort()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        sourceRows.push_back(sourceRow(index.row()));

    setOrder(sortedRows());

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(viewRow(sourceRows[static_cast<std::size_t>(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProxyTableModel::indexRows(int first, int last)
{
    const veltrane::ProxyList& list = m_list->list();
    m_resultOf.resize(list.size(), nullptr);
    for (int row = first; row <= last; ++row) {
        // Under the proxy's one spelling, as results come back from a check.
        const std::string entry = veltrane::CheckKey(list.proxyTextView(static_cast<std::size_t>(row)));
        m_resultOf[static_cast<std::size_t>(row)] = m_results->find(entry);
        m_rowsOfEntry[entry].push_back(row);
    }
}

void ProxyTableModel::resultsChanged(const std::vector<std::string>& entries)
{
    // Only the rows of the entries that changed, in runs of neighbours: a view asked about every
    // row of a huge list walks all of them. The order stays until the user sorts anew, so rows do
    // not jump under the pointer while a check fills them in.
    std::vector<int> rows;
    for (const std::string& entry : entries) {
        const auto found = m_rowsOfEntry.find(entry);
        if (found == m_rowsOfEntry.end())
            continue;
        const CheckResult* result = m_results->find(entry);
        for (const int row : found->second) {
            m_resultOf[static_cast<std::size_t>(row)] = result;
            rows.push_back(viewRow(row));
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        emit dataChanged(index(rows[first], StatusColumn), index(rows[last], CheckedColumn));
        first = last + 1;
    }
}

void ProxyTableModel::sourceReset()
{
    m_rowsOfEntry.clear();
    m_resultOf.clear();
    indexRows(0, m_list->count() - 1);
    m_toSource.clear();
    m_fromSource.clear();
    if (m_sortColumn >= 0) {
        setOrder(sortedRows());
    }
    endResetModel();
}

void ProxyTableModel::rowsAppended(const QModelIndex&, int first, int last)
{
    indexRows(first, last);
    // New entries come at the end of the view, as they do in the list.
    if (!m_toSource.empty()) {
        for (int row = first; row <= last; ++row) {
            m_fromSource.push_back(static_cast<int>(m_toSource.size()));
            m_toSource.push_back(row);
        }
    }
    endInsertRows();
}
