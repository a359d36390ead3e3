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
        m_error = QStringLiteral("the proxy text has no usable address and port");
        return false;
    }
    engineRoute.setUpstream(endpoint);
    return true;
}

} // namespace veltrane
