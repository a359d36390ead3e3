/*
 * Carries out the store calls on a shared state in memory and logs them in its event list, so a
 * test can check both the resulting settings and the order of calls. A refused apply() logs
 * "refused" and changes no setting or counter.
 */
#include "proxy/system/MemoryProxyStore.h"

#include <utility>

namespace veltrane {

MemoryProxyStore::MemoryProxyStore(std::shared_ptr<MemoryProxyState> state) : m_state(std::move(state)) {}

bool MemoryProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    if (m_state->refuses) {
        m_error = "the store was told to refuse";
        m_state->events.emplace_back("refused");
        return false;
    }
    // Options the list does not carry keep their value: after a forDirect() list the flags are 1
    // and the old server text remains.
    for (const ProxyOptionList::Option& option : list.options()) {
        switch (option.option) {
        case ProxyOptionList::PerConnFlags:
            m_state->flags = option.number;
            break;
        case ProxyOptionList::PerConnProxyServer:
            m_state->proxyServer = option.text;
            break;
        case ProxyOptionList::PerConnProxyBypass:
            m_state->proxyBypass = option.text;
            break;
        default:
            break;
        }
    }
    m_state->lastList = list;
    ++m_state->applyCount;
    m_state->events.emplace_back("apply");
    return true;
}

std::optional<ProxyReading> MemoryProxyStore::read()
{
    return ProxyReading{m_state->flags, m_state->proxyServer, m_state->proxyBypass};
}

SystemProxyStore::Rollback MemoryProxyStore::saveForRollback()
{
    // The closure shares ownership of the state, so it works after the store is gone. It puts back
    // the three settings only; counters and lastList stay.
    return [state = m_state, before = *read()] {
        state->flags = before.flags;
        state->proxyServer = before.server;
        state->proxyBypass = before.bypass;
        state->events.emplace_back("rollback");
        return true;
    };
}

void MemoryProxyStore::settingsChanged()
{
    ++m_state->settingsChangedCount;
    m_state->events.emplace_back("settingsChanged");
}

void MemoryProxyStore::refresh()
{
    ++m_state->refreshCount;
    m_state->events.emplace_back("refresh");
}

} // namespace veltrane
