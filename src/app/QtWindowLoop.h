#pragma once

#include "window/WindowLoop.h"

#include <QPointer>

class QObject;

// The window's thread for the window logic, on Qt's event loop: work and timers belong to one window
// (its QObject) and end with it.
class QtWindowLoop final : public veltrane::window::WindowLoop
{
public:
    explicit QtWindowLoop(QObject* owner) : m_owner(owner) {}

    void post(std::function<void()> work) override;
    std::unique_ptr<veltrane::window::WindowTimer> makeTimer(const std::string& name,
                                                             std::function<void()> onTimeout) override;
    std::int64_t now() const override;

private:
    QPointer<QObject> m_owner;
};
