#pragma once

#include <QListWidget>
#include <QStringList>

// The hidden activity log: one line per action, kept in alphabetical order. Nothing reads it back
// in the program; it is there for whoever inspects the window.
class ActivityLog final : public QListWidget
{
    Q_OBJECT

public:
    explicit ActivityLog(QWidget* parent = nullptr);

    void AddItem(const QString& line);
    QStringList lines() const;
};
