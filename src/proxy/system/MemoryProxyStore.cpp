#include "proxy/system/MemoryProxyStore.h"

#include <utility>

namespace veltrane {

std::shared_ptr<MemoryProxyState> MemoryProxyStore::sharedState()
{
    static const std::shared_ptr<MemoryProxyState> state = std::make_shared<MemoryProxyState>();
    return state;
}

MemoryProxyStore::MemoryProxyStore(std::shared_ptr<MemoryProxyState> state) : m_state(std::move(state)) {}

bool MemoryProxyStore::apply(const ProxyOptionList& list)
{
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
