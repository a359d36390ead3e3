#pragma once

#include "window/LoginItems.h"

#include <filesystem>
#include <string>

namespace win32 {

// The login items as values of the user's Run key (HKCU\Software\Microsoft\Windows\CurrentVersion\Run),
// under the names the installer uses too: "Veltrane" starts the window ("<folder>\Veltrane.exe",
// quoted), "Veltrane Proxy Repair" runs `"<folder>\veltrane-proxy.exe" off --if-left-on`, which turns
// off a proxy a Veltrane that ended without its shutdown left on.
class RunKeyLoginItems final : public veltrane::window::LoginItems
{
public:
    static constexpr wchar_t StartValue[] = L"Veltrane";
    static constexpr wchar_t RepairValue[] = L"Veltrane Proxy Repair";

    // `program`: the window's executable; veltrane-proxy.exe lies beside it.
    explicit RunKeyLoginItems(std::filesystem::path program);

    bool startAtLogin() const override;
    std::string setStartAtLogin(bool on) override;
    std::string setRepairAtLogin(bool on) override;
    // The repair is on by default: when the option is on and no repair value is there (a copy that
    // was not installed, or a value removed by hand), it is written; empty on success.
    std::string keepRepair(bool on);

    // The two values' commands.
    std::wstring startCommand() const;
    std::wstring repairCommand() const;

private:
    std::string setValue(const wchar_t* name, bool on, const std::wstring& command);

    std::filesystem::path m_program;
};

} // namespace win32
