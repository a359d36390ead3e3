#include "app/ProxyTableModel.h"

#include "app/CheckResults.h"
#include "app/ProxyListModel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using veltrane::Anonymity;
using veltrane::CheckOutcome;
using veltrane::CheckResult;

QString statusText(const CheckResult& r)
{
    switch (r.outcome) {
    case CheckOutcome::Working:
        return QStringLiteral("Working");
    case CheckOutcome::Refused:
        return QStringLiteral("Refused");
    case CheckOutcome::ConnectTimeout:
        return QStringLiteral("No connection");
    case CheckOutcome::ReadTimeout:
        return QStringLiteral("No answer");
    case CheckOutcome::WrongAnswer:
        return QStringLiteral("Wrong answer");
    case CheckOutcome::ProxyError:
        return r.status ? QStringLiteral("Proxy error %1").arg(r.status) : QStringLiteral("Proxy error");
    case CheckOutcome::HttpsRefused:
        return QStringLiteral("HTTPS refused");
    }
    return {};
}

QString anonymityText(Anonymity a)
{
    switch (a) {
    case Anonymity::Elite:
        return QStringLiteral("Elite");
    case Anonymity::Anonymous:
        return QStringLiteral("Anonymous");
    case Anonymity::Transparent:
        return QStringLiteral("Transparent");
    case Anonymity::Unknown:
        return QStringLiteral("Unknown");
    }
    return {};
}

// "just now", "5 min ago", "3 h ago", "2 days ago".
QString relativeTime(std::int64_t then, std::int64_t now)
{
    const std::int64_t seconds = std::max<std::int64_t>(0, now - then);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 h ago").arg(seconds / 3600);
    const std::int64_t days = seconds / 86400;
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

// An address's parts as one number, so that 9.0.0.1 sorts before 10.0.0.1.
double addressKey(std::string_view address)
{
    double key = 0;
    std::uint32_t part = 0;
    int parts = 0;
    for (const char c : address) {
        if (c >= '0' && c <= '9') {
            part = std::min<std::uint32_t>(part * 10 + static_cast<std::uint32_t>(c - '0'), 99999);
        } else {
            key = key * 100000 + part;
            part = 0;
            ++parts;
        }
    }
    key = key * 100000 + part;
    return key * std::pow(100000.0, std::max(0, 3 - parts));
}

double numberKey(std::string_view text)
{
    double value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The check page came through it (HTTPS aside): its speed and anonymity mean something.
bool carriesPages(const CheckResult& r)
{
    return r.working() || r.outcome == CheckOutcome::HttpsRefused;
}

struct SortKey
{
    bool unchecked = false; // never checked: last, whichever way the column is sorted
    double value = 0;
};

SortKey resultKey(int column, const CheckResult* r)
{
    if (!r)
        return {true, 0};
    switch (column) {
    case ProxyTableModel::StatusColumn:
        return {false, static_cast<double>(r->outcome)};
    case ProxyTableModel::SpeedColumn:
        // Entries that failed have no speed worth the name: after every working one.
        return {false, carriesPages(*r) && r->ttfbMs ? *r->ttfbMs : std::numeric_limits<double>::infinity()};
    case ProxyTableModel::HttpsColumn:
        return {false, r->working() ? 0.0 : r->outcome == CheckOutcome::HttpsRefused ? 1.0 : 2.0};
    case ProxyTableModel::AnonymityColumn: {
        // Most private first.
        const double order[] = {3, 2, 1, 0}; // Unknown, Transparent, Anonymous, Elite
        return {false, order[static_cast<int>(r->anonymity)]};
    }
    case ProxyTableModel::CheckedColumn:
        return {false, static_cast<double>(r->checkedAt)};
    default:
        return {};
    }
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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const CheckResult* r = m_resultOf[static_cast<std::size_t>(row)];
    if (!r)
        return {};
    if (role == Qt::ToolTipRole) {
        if (index.column() == CheckedColumn)
            return QDateTime::fromSecsSinceEpoch(r->checkedAt)
                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (index.column() == StatusColumn && !r->working())
            return QString::fromStdString(r->detail);
        return {};
    }
    switch (index.column()) {
    case StatusColumn:
        return statusText(*r);
    case SpeedColumn:
        return carriesPages(*r) && r->ttfbMs ? QString::fromStdString(veltrane::MillisecondsText(*r->ttfbMs))
                                             : QString();
    case HttpsColumn:
        return r->working()                               ? QStringLiteral("yes")
               : r->outcome == CheckOutcome::HttpsRefused ? QStringLiteral("no")
                                                          : QString();
    case AnonymityColumn:
        return carriesPages(*r) ? anonymityText(r->anonymity) : QString();
    case CheckedColumn:
        return relativeTime(r->checkedAt, m_results->now());
    default:
        return {};
    }
}

QVariant ProxyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole && section == SpeedColumn)
        return QStringLiteral("Time to the first byte of the check page, in milliseconds");
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case AddressColumn:
        return QStringLiteral("IP Address");
    case PortColumn:
        return QStringLiteral("Port");
    case StatusColumn:
        return QStringLiteral("Status");
    case SpeedColumn:
        return QStringLiteral("Speed");
    case HttpsColumn:
        return QStringLiteral("HTTPS");
    case AnonymityColumn:
        return QStringLiteral("Anonymity");
    case CheckedColumn:
        return QStringLiteral("Checked");
    default:
        return {};
    }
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
    const std::size_t count = static_cast<std::size_t>(m_list->count());
    const veltrane::ProxyList& list = m_list->list();
    std::vector<SortKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        switch (m_sortColumn) {
        case AddressColumn:
            keys[i] = {false, addressKey(list.address(i))};
            break;
        case PortColumn:
            keys[i] = {false, numberKey(list.port(i))};
            break;
        default:
            keys[i] = resultKey(m_sortColumn, m_resultOf[i]);
            break;
        }
    }
    std::vector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const SortKey& ka = keys[static_cast<std::size_t>(a)];
        const SortKey& kb = keys[static_cast<std::size_t>(b)];
        if (ka.unchecked != kb.unchecked)
            return kb.unchecked;
        return descending ? kb.value < ka.value : ka.value < kb.value;
    });
    return rows;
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
    std::string entry;
    for (int row = first; row <= last; ++row) {
        entry.assign(list.proxyTextView(static_cast<std::size_t>(row)));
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
