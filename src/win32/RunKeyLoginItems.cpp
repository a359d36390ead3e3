#include "win32/RunKeyLoginItems.h"

#include "win32/WinText.h"

#include <windows.h>

namespace win32 {

namespace {

constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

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

} // namespace

RunKeyLoginItems::RunKeyLoginItems(std::wstring valueName, std::wstring programPath)
    : m_valueName(std::move(valueName)), m_programPath(std::move(programPath))
{}

bool RunKeyLoginItems::startAtLogin() const
{
    return RegGetValueW(HKEY_CURRENT_USER, RunKey, m_valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

std::string RunKeyLoginItems::setStartAtLogin(bool on)
{
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return "The Run key could not be opened: " + SystemMessage(status);
    if (on) {
        const std::wstring command = L"\"" + m_programPath + L"\"";
        status = RegSetValueExW(key, m_valueName.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, m_valueName.c_str());
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string()
                                   : "The Run key could not be changed: " + SystemMessage(status);
}

} // namespace win32
