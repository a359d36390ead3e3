#pragma once

#include <QString>
#include <QWidget>

// The window's toolbar: seven buttons, each reporting its click with its key (equal to its caption).
class Toolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent = nullptr);

signals:
    void ButtonClick(const QString& key);
};
