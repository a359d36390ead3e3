/*
 * Maps a proxy option list onto the upstream of the process-wide ForwardingProxy, and reads or
 * restores that upstream; the only state held here is the last error text.
 */
#include "browser/EngineProxyStore.h"

#include "browser/ForwardingProxy.h"
#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

bool EngineProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    ForwardingProxy& engineRoute = ForwardingProxy::instance();
    if (!engineRoute.isListening()) {
        m_error = "the browser's forwarding point on 127.0.0.1 is not running";
        return false;
    }
    if (!list.usesProxy()) {
        engineRoute.setUpstream(std::nullopt);
        return true;
    }
    // The text is parsed before anything is changed, so a failure leaves the former upstream in
    // force.
    const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
    if (!endpoint) {
        m_error = "the proxy text is not a plain IPv4 address and port";
        return false;
    }
    engineRoute.setUpstream(endpoint);
    return true;
}

std::optional<ProxyReading> EngineProxyStore::read()
{
    ProxyReading reading;
    if (const std::optional<ProxyEndpoint> upstream = ForwardingProxy::instance().upstream()) {
        reading.flags |= ProxyOptionList::ProxyTypeProxy;
        reading.server = upstream->text();
    }
    return reading;
}

SystemProxyStore::Rollback EngineProxyStore::saveForRollback()
{
    // The upstream is captured by value at this moment, so the rollback restores it however often
    // apply has run since; an empty one restores the direct route.
    return [before = ForwardingProxy::instance().upstream()] {
        ForwardingProxy::instance().setUpstream(before);
        return true;
    };
}

} // namespace veltrane
