#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane {

// The stores a switch writes to, used as one and all or nothing: the stores take the list in turn;
// when one refuses, the stores that had already taken it are put back to what they held before,
// the stores after it are not touched, and the change counts as refused. Every store gets both
// notifications either way.
class ProxyStoreSet final : public SystemProxyStore
{
public:
    ProxyStoreSet() = default;
    explicit ProxyStoreSet(std::vector<std::unique_ptr<SystemProxyStore>> stores);

    void add(std::unique_ptr<SystemProxyStore> store);

    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override;
    void refresh() override;
    // What the first desktop store holds (the one the desktop's programs follow first).
    std::optional<ProxyReading> read() override;
    Rollback saveForRollback() override;

    // The desktop stores' names joined by " + ", e.g. "KDE + GNOME"; "none" without any.
    std::string name() const override;
    bool isDesktopStore() const override;
    // Why the last list was refused: "name: reason", and any store that could not be put back.
    std::string lastError() const override { return m_error; }
    // Every store's warning of the last settingsChanged(), each with the store's name.
    std::string lastWarning() const override;

    const std::vector<std::unique_ptr<SystemProxyStore>>& stores() const { return m_stores; }

private:
    std::vector<std::unique_ptr<SystemProxyStore>> m_stores;
    std::string m_error;
};

} // namespace veltrane
