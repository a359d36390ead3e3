/*
 * Switches programs at login on and off by writing or deleting string values in the current user's
 * registry. Each setter builds a command line and passes it to setValue, the one place that
 * changes the key. Errors come back as text, and an empty string means success.
 */
#include "win32/RunKeyLoginItems.h"

#include "win32/WinText.h"

#include <windows.h>

namespace win32 {

namespace {

constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The system allocates the message buffer, so it is released with LocalFree. System messages end
// in a line break, which is trimmed because the text goes at the end of a sentence; a code without
// a message gives "error" and its number.
std::string SystemMessage(LSTATUS status)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text != nullptr ? Utf8(text) : "error " + std::to_string(status);
    if (text != nullptr)
        LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    return words;
}

// Asks only whether the value exists, without fetching it. A value of another type than REG_SZ
// counts as absent.
bool HasValue(const wchar_t* name)
{
    return RegGetValueW(HKEY_CURRENT_USER, RunKey, name, RRF_RT_REG_SZ, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// Without the quotes, a folder name with a space in it would split the command.
std::wstring Quoted(const std::filesystem::path& path)
{
    return L"\"" + path.wstring() + L"\"";
}

} // namespace

RunKeyLoginItems::RunKeyLoginItems(std::filesystem::path program) : m_program(std::move(program)) {}

std::wstring RunKeyLoginItems::startCommand() const
{
    return Quoted(m_program);
}

std::wstring RunKeyLoginItems::repairCommand() const
{
    return Quoted(m_program.parent_path() / L"veltrane-proxy.exe") + L" off --if-left-on";
}

bool RunKeyLoginItems::startAtLogin() const
{
    return HasValue(StartValue);
}

std::string RunKeyLoginItems::setStartAtLogin(bool on)
{
    return setValue(StartValue, on, startCommand());
}

std::string RunKeyLoginItems::setRepairAtLogin(bool on)
{
    return setValue(RepairValue, on, repairCommand());
}

// A value already there is left as it is, and false does nothing here: removing the value is up to
// setRepairAtLogin.
std::string RunKeyLoginItems::keepRepair(bool on)
{
    return on && !HasValue(RepairValue) ? setRepairAtLogin(true) : std::string();
}

std::string RunKeyLoginItems::setValue(const wchar_t* name, bool on, const std::wstring& command)
{
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return "The Run key could not be opened: " + SystemMessage(status);
    if (on) {
        // The size is in bytes and includes the closing null: a command of 10 characters gives (10
        // + 1) * 2 = 22.
        status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, name);
        // Switching off what is already off counts as success.
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string()
                                   : "The Run key could not be changed: " + SystemMessage(status);
}

} // namespace win32
