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
    // Nothing ever reaches it: it reads as direct access with nothing stored.
    std::optional<ProxyReading> read() override { return ProxyReading{}; }
    Rollback saveForRollback() override
    {
        return [] {
            return true;
        };
    }

    std::string name() const override { return "refuse"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override;

    int applyCount() const { return m_applies; }
    int settingsChangedCount() const { return m_settingsChanged; }
    int refreshCount() const { return m_refreshes; }

private:
    int m_applies = 0;
    int m_settingsChanged = 0;
    int m_refreshes = 0;
};

} // namespace veltrane
