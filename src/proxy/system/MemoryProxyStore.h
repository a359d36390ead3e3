#pragma once

#include "proxy/system/MemoryProxyState.h"
#include "proxy/system/SystemProxyStore.h"

#include <memory>

namespace veltrane {

// A store that keeps the settings in memory, for tests: it accepts every list unless its state says
// it refuses, and its state, shared with whoever holds it, shows what a desktop store would have
// been told.
class MemoryProxyStore final : public SystemProxyStore
{
public:
    explicit MemoryProxyStore(std::shared_ptr<MemoryProxyState> state);

    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override;
    void refresh() override;
    std::optional<ProxyReading> read() override;
    Rollback saveForRollback() override;

    std::string name() const override { return "memory"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override { return m_error; }

    const MemoryProxyState& state() const { return *m_state; }

private:
    std::shared_ptr<MemoryProxyState> m_state;
    std::string m_error;
};

} // namespace veltrane
