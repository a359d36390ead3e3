#pragma once

#include "window/SystemProxySwitch.h"

// The system proxy switch of the Qt window: modProxy's stores and the program's own engine.
class QtSystemProxy final : public veltrane::window::SystemProxySwitch
{
public:
    bool SetConnectionOptions(const std::string& proxyText) override;
    bool DisableConnectionProxy() override;
    bool HasDesktopStore() const override;
};
