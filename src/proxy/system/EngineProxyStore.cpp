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
        m_error = "the proxy text is not a plain IPv4 address and port";
        return false;
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString::fromStdString(endpoint->host),
                        static_cast<quint16>(endpoint->port));
    QNetworkProxy::setApplicationProxy(proxy);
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
