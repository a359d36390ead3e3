#pragma once

#include "window/WindowLoop.h"

#include <QPointer>
#include <QTimer>

// A QTimer of the window as the window logic's timer, found by its objectName like every control.
class QtWindowTimer final : public veltrane::window::WindowTimer
{
public:
    QtWindowTimer(QObject* owner, const std::string& name, std::function<void()> onTimeout);
    ~QtWindowTimer() override;

    void start(int milliseconds) override;
    void setInterval(int milliseconds) override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;

private:
    QPointer<QTimer> m_timer;
};
