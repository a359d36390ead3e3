#pragma once

#include "proxy/system/SystemProxyStore.h"

namespace veltrane {

// The program's own browser engine: it follows the application proxy of this process, not the
// desktop's settings, so every switch is written here too.
class EngineProxyStore final : public SystemProxyStore
{
public:
    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override {}
    void refresh() override {}
    std::optional<ProxyReading> read() override;
    Rollback saveForRollback() override;

    std::string name() const override { return "engine"; }
    bool isDesktopStore() const override { return false; }
    std::string lastError() const override { return m_error; }

private:
    std::string m_error;
};

} // namespace veltrane
