/*
 * Switches the browser engine by giving the local forwarding proxy a new upstream, or none for a
 * direct connection. The checks come before the change, so a refused list leaves the upstream as
 * it was and puts the reason in m_error, which apply() clears at its start.
 */
#include "proxy/system/EngineProxyStore.h"

#include "browser/ForwardingProxy.h"
#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

bool EngineProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    ForwardingProxy& engineRoute = ForwardingProxy::instance();
    if (!engineRoute.isListening()) {
        m_error = QStringLiteral("the browser's forwarding point on 127.0.0.1 is not running");
        return false;
    }
    if (!list.usesProxy()) {
        engineRoute.setUpstream(std::nullopt);
        return true;
    }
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
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    ProxyReading reading;
    if (proxy.type() == QNetworkProxy::HttpProxy) {
        reading.flags |= ProxyOptionList::ProxyTypeProxy;
        reading.server = proxy.hostName().toStdString() + ":" + std::to_string(proxy.port());
    }
    return reading;
}

SystemProxyStore::Rollback EngineProxyStore::saveForRollback()
{
    return [before = QNetworkProxy::applicationProxy()] {
        QNetworkProxy::setApplicationProxy(before);
        return true;
    };
}

} // namespace veltrane
