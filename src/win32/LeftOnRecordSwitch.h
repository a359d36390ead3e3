#pragma once

#include "window/SystemProxySwitch.h"

#include <filesystem>
#include <string>

namespace win32 {

// The system proxy switch that keeps the left-on record (%LOCALAPPDATA%\Veltrane\proxy-left-on) of
// what it set: written once a proxy is on, removed once it is off. Should the program end without
// its shutdown, `veltrane-proxy.exe off --if-left-on` at the next login finds the record and turns
// that proxy off.
class LeftOnRecordSwitch final : public veltrane::window::SystemProxySwitch
{
public:
    // `lockFile`: the instance lock of the list this program holds, which tells the repair that
    // the program still runs.
    LeftOnRecordSwitch(veltrane::window::SystemProxySwitch& inner, std::filesystem::path record,
                       std::filesystem::path lockFile);

    bool SetConnectionOptions(const std::string& proxyText) override;
    bool DisableConnectionProxy() override;
    bool HasDesktopStore() const override { return m_inner.HasDesktopStore(); }

private:
    veltrane::window::SystemProxySwitch& m_inner;
    std::filesystem::path m_record;
    std::filesystem::path m_lockFile;
};

} // namespace win32
