#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <memory>
#include <vector>

namespace veltrane {

// The stores a switch writes to, used as one: every store gets the list and both notifications even
// when another refused, and the change counts as accepted only when every store accepted it.
class ProxyStoreSet final : public SystemProxyStore
{
public:
    ProxyStoreSet() = default;
    explicit ProxyStoreSet(std::vector<std::unique_ptr<SystemProxyStore>> stores);

    void add(std::unique_ptr<SystemProxyStore> store);

    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override;
    void refresh() override;

    // The desktop stores' names joined by " + ", e.g. "KDE + GNOME"; "none" without any.
    QString name() const override;
    bool isDesktopStore() const override;
    // The reasons of the stores that refused the last list, "name: reason" joined by "; ".
    QString lastError() const override { return m_error; }

    const std::vector<std::unique_ptr<SystemProxyStore>>& stores() const { return m_stores; }

private:
    std::vector<std::unique_ptr<SystemProxyStore>> m_stores;
    QString m_error;
};

} // namespace veltrane
