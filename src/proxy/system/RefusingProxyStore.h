#pragma once

#include "proxy/system/SystemProxyStore.h"

namespace veltrane {

// A store that refuses every change, so that the failure paths of the callers can be tested. It
// still counts the notifications it receives.
class RefusingProxyStore final : public SystemProxyStore
{
public:
    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override { ++m_settingsChanged; }
    void refresh() override { ++m_refreshes; }

    QString name() const override { return QStringLiteral("refuse"); }
    bool isDesktopStore() const override { return true; }
    QString lastError() const override;

    int applyCount() const { return m_applies; }
    int settingsChangedCount() const { return m_settingsChanged; }
    int refreshCount() const { return m_refreshes; }

private:
    int m_applies = 0;
    int m_settingsChanged = 0;
    int m_refreshes = 0;
};

} // namespace veltrane
