/*
 * Keeps a list widget whose lines sort themselves as they are added, so lines() returns them in
 * that sorted order and not in the order of the AddItem calls.
 */
#include "app/ActivityLog.h"

namespace {

// Alphabetical as a list box sorts: letters compared without regard to case.
class LogLine final : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        // Texts that differ only in case are ordered by the exact comparison, which puts "Add"
        // before "add".
        return order != 0 ? order < 0 : text() < other.text();
    }
};

} // namespace

ActivityLog::ActivityLog(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("log"));
    setSortingEnabled(true);
    hide();
}

void ActivityLog::AddItem(const QString& line)
{
    addItem(new LogLine(line));
}

QStringList ActivityLog::lines() const
{
    QStringList result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result << item(i)->text();
    return result;
}
