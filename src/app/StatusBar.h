#pragma once

#include <QStatusBar>

#include <array>
#include <functional>

class QLabel;
class QTime;
class QTimer;

// The status bar with its four panels: 1 the current proxy, 2 the count, 3 the product name and
// 4 the time of day, which the bar keeps current by itself.
class StatusBar final : public QStatusBar
{
    Q_OBJECT

public:
    // The time of day for panel 4; the system's clock unless given.
    using Clock = std::function<QTime()>;

    explicit StatusBar(QWidget* parent = nullptr, Clock clock = {});

    // Panels count from 1.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    void showTime();

    std::array<QLabel*, 4> m_panels{};
    Clock m_now;
    QTimer* m_clock;
};
