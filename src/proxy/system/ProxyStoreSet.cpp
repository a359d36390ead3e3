/*
 * Drives several stores through the interface of one. The order of m_stores carries meaning:
 * apply() goes forward through it and unwinds backward, and read() answers from the first desktop
 * store. m_error belongs to the set and is cleared at the start of apply() and read(), while
 * warnings are collected from the stores each time they are asked for.
 */
#include "proxy/system/ProxyStoreSet.h"

#include <utility>

namespace veltrane {

namespace {

std::string reasonOf(const SystemProxyStore& store)
{
    const std::string reason = store.lastError();
    return reason.empty() ? store.name() : store.name() + ": " + reason;
}

} // namespace

ProxyStoreSet::ProxyStoreSet(std::vector<std::unique_ptr<SystemProxyStore>> stores)
    : m_stores(std::move(stores))
{}

void ProxyStoreSet::add(std::unique_ptr<SystemProxyStore> store)
{
    // The store must not be null, since the loops below call through the pointer unchecked.
    m_stores.push_back(std::move(store));
}

bool ProxyStoreSet::apply(const ProxyOptionList& list)
{
    m_error.clear();
    struct Taken
    {
        SystemProxyStore* store;
        Rollback rollback;
    };
    std::vector<Taken> taken;
    for (const auto& store : m_stores) {
        // Saved before apply() touches this store; afterwards the old state could no longer be
        // read.
        Rollback rollback = store->saveForRollback();
        if (store->apply(list)) {
            taken.push_back({store.get(), std::move(rollback)});
            continue;
        }
        m_error = reasonOf(*store);
        // Newest first, so that stores that depend on each other unwind in order.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            // A store whose state could not be saved has an empty rollback, and calling that would
            // throw, so it is reported like a failed one. With stores A, B and C where C refuses,
            // B is undone first, then A, and a failure on B does not keep A from being tried.
            if (!it->rollback || !it->rollback()) {
                m_error += "; " + it->store->name() + " could not be put back";
            }
        }
        return false;
    }
    return true;
}

void ProxyStoreSet::settingsChanged()
{
    for (const auto& store : m_stores) {
        store->settingsChanged();
    }
}

std::string ProxyStoreSet::lastWarning() const
{
    std::string warnings;
    for (const auto& store : m_stores) {
        if (const std::string warning = store->lastWarning(); !warning.empty()) {
            warnings += (warnings.empty() ? "" : "; ") + store->name() + ": " + warning;
        }
    }
    return warnings;
}

void ProxyStoreSet::refresh()
{
    for (const auto& store : m_stores) {
        store->refresh();
    }
}

std::optional<ProxyReading> ProxyStoreSet::read()
{
    m_error.clear();
    for (const auto& store : m_stores) {
        if (store->isDesktopStore()) {
            std::optional<ProxyReading> reading = store->read();
            // A failed read ends the search: a later desktop store is not asked in its place.
            if (!reading) {
                m_error = reasonOf(*store);
            }
            return reading;
        }
    }
    m_error = "no desktop store";
    return std::nullopt;
}

SystemProxyStore::Rollback ProxyStoreSet::saveForRollback()
{
    std::vector<Rollback> rollbacks;
    for (const auto& store : m_stores) {
        rollbacks.push_back(store->saveForRollback());
    }
    // The closure is not empty even when a store's own rollback is; running it then returns false.
    return [rollbacks = std::move(rollbacks)] {
        bool all = true;
        for (auto it = rollbacks.rbegin(); it != rollbacks.rend(); ++it) {
            // The old result stands last so that the short circuit cannot skip a rollback: after
            // one failure the remaining stores are still put back.
            all = *it && (*it)() && all;
        }
        return all;
    };
}

std::string ProxyStoreSet::name() const
{
    std::string names;
    for (const auto& store : m_stores) {
        if (store->isDesktopStore()) {
            names += (names.empty() ? "" : " + ") + store->name();
        }
    }
    return names.empty() ? "none" : names;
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
