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

    QString name() const override { return QStringLiteral("engine"); }
    bool isDesktopStore() const override { return false; }
    QString lastError() const override { return m_error; }

private:
    QString m_error;
};

} // namespace veltrane
