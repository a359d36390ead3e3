#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wininet.h>

namespace veltrane {

// Windows: the per-connection options of the Internet layer (WinINet), which Internet Explorer's
// settings, Edge, Chrome and most Windows programs follow. Built only on Windows.
class WinInetProxyStore final : public SystemProxyStore
{
public:
    // The two WinINet entry points the store calls; tests hand in their own to see exactly what
    // reaches them, or to have a change refused.
    using SetOption = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);
    using QueryOption = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, LPDWORD);

    explicit WinInetProxyStore(SetOption setOption = &::InternetSetOptionA,
                               QueryOption queryOption = &::InternetQueryOptionA);

    // Hands the option list as it is to InternetSetOptionA (no handle, option 75): texts converted
    // to the system's ANSI code page, the connection name as a string even when empty (the LAN
    // connection). True when WinINet accepted it.
    bool apply(const ProxyOptionList& list) override;
    // INTERNET_OPTION_SETTINGS_CHANGED and INTERNET_OPTION_REFRESH; their results do not count.
    void settingsChanged() override;
    void refresh() override;
    // The LAN connection's flags, server and bypass, queried back from WinINet.
    std::optional<ProxyReading> read() override;
    // Flags, server and bypass as they were, set back with the same call.
    Rollback saveForRollback() override;

    std::string name() const override { return "WinINet"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override { return m_error; }

    // UTF-8 to the system's ANSI code page through the Windows API; characters the code page lacks
    // become its default character.
    static std::string toAnsi(const std::string& utf8);
    static std::string fromAnsi(const char* ansi);

private:
    SetOption m_set;
    QueryOption m_query;
    std::string m_error;
};

} // namespace veltrane
