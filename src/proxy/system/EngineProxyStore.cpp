#include "proxy/system/EngineProxyStore.h"

#include <QNetworkProxy>

#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

bool EngineProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    if (!list.usesProxy()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return true;
    }
    const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
    if (!endpoint) {
        m_error = QStringLiteral("the proxy text has no usable address and port");
        return false;
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString::fromStdString(endpoint->host),
                        static_cast<quint16>(endpoint->port));
    QNetworkProxy::setApplicationProxy(proxy);
    return true;
}

} // namespace veltrane
