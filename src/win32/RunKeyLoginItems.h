#pragma once

#include "window/LoginItems.h"

#include <string>

namespace win32 {

// The program's start at login as a value of the user's Run key, named after the program and
// holding its quoted path. Windows has no system-wide repair entry to switch off for the user.
class RunKeyLoginItems final : public veltrane::window::LoginItems
{
public:
    RunKeyLoginItems(std::wstring valueName, std::wstring programPath);

    bool startAtLogin() const override;
    std::string setStartAtLogin(bool on) override;
    std::string setRepairAtLogin(bool) override { return {}; }

private:
    std::wstring m_valueName;
    std::wstring m_programPath;
};

} // namespace win32
