#pragma once

#include "proxy/system/SystemProxyStore.h"

namespace veltrane {

// Windows: the per-connection options of the Internet layer (WinINet), which Internet Explorer's
// settings, Edge, Chrome and most Windows programs follow. Built only on Windows.
class WinInetProxyStore final : public SystemProxyStore
{
public:
    // Hands the option list to InternetSetOptionA with texts in the ANSI code page.
    bool apply(const ProxyOptionList& list) override;
    // INTERNET_OPTION_SETTINGS_CHANGED and INTERNET_OPTION_REFRESH; their results do not count.
    void settingsChanged() override;
    void refresh() override;

    QString name() const override { return QStringLiteral("WinINet"); }
    bool isDesktopStore() const override { return true; }
    QString lastError() const override { return m_error; }

private:
    QString m_error;
};

} // namespace veltrane
