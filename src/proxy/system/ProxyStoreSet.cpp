#include "proxy/system/ProxyStoreSet.h"

#include <utility>

#include <QStringList>

namespace veltrane {

ProxyStoreSet::ProxyStoreSet(std::vector<std::unique_ptr<SystemProxyStore>> stores)
    : m_stores(std::move(stores))
{}

void ProxyStoreSet::add(std::unique_ptr<SystemProxyStore> store)
{
    m_stores.push_back(std::move(store));
}

bool ProxyStoreSet::apply(const ProxyOptionList& list)
{
    bool allAccepted = true;
    QStringList reasons;
    for (const auto& store : m_stores) {
        if (!store->apply(list)) {
            allAccepted = false;
            const QString reason = store->lastError();
            reasons << (reason.isEmpty() ? store->name() : store->name() + QStringLiteral(": ") + reason);
        }
    }
    m_error = reasons.join(QStringLiteral("; "));
    return allAccepted;
}

void ProxyStoreSet::settingsChanged()
{
    for (const auto& store : m_stores) {
        store->settingsChanged();
    }
}

void ProxyStoreSet::refresh()
{
    for (const auto& store : m_stores) {
        store->refresh();
    }
}

QString ProxyStoreSet::name() const
{
    QStringList names;
    for (const auto& store : m_stores) {
        if (store->isDesktopStore()) {
            names << store->name();
        }
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(" + "));
}

bool ProxyStoreSet::isDesktopStore() const
{
    for (const auto& store : m_stores) {
        if (store->isDesktopStore()) {
            return true;
        }
    }
    return false;
}

} // namespace veltrane
