/*
 * Registers a document mode for one executable in the current user's registry, without overwriting
 * a value that is already there.
 */
#include "win32/BrowserEmulation.h"

#include <windows.h>

namespace win32::BrowserEmulation {

namespace {

constexpr wchar_t FeatureKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

} // namespace

void EnsureNewestMode(const std::wstring& executableName)
{
    HKEY key = nullptr;
    // Opens the key or creates it when absent, asking only for the rights to query and set values.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, FeatureKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return; // the control then keeps its old mode; nothing else depends on it
    // With no buffers given, the query only tells whether the value exists. Just "not found" leads
    // to a write; another error leaves the registry as it is.
    if (RegQueryValueExW(key, executableName.c_str(), nullptr, nullptr, nullptr, nullptr) ==
        ERROR_FILE_NOT_FOUND) {
        const DWORD mode = NewestDocumentMode;
        RegSetValueExW(key, executableName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                       sizeof(mode));
    }
    RegCloseKey(key);
}

} // namespace win32::BrowserEmulation
