#include "browser/ForwardingServer.h"

#include "browser/ForwardingTunnel.h"

#include <QMutexLocker>
#include <QNetworkProxy>

ForwardingServer::ForwardingServer(QObject* parent) : QTcpServer(parent)
{
    // The application proxy points at this server: it must never be used for the server itself.
    setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

std::optional<veltrane::ProxyEndpoint> ForwardingServer::upstream() const
{
    QMutexLocker lock(&m_mutex);
    return m_upstream;
}

void ForwardingServer::setUpstream(std::optional<veltrane::ProxyEndpoint> upstream)
{
    QMutexLocker lock(&m_mutex);
    m_upstream = std::move(upstream);
}

void ForwardingServer::retireTunnels()
{
    for (ForwardingTunnel* tunnel : findChildren<ForwardingTunnel*>(Qt::FindDirectChildrenOnly))
        tunnel->retire();
}

void ForwardingServer::incomingConnection(qintptr socketDescriptor)
{
    auto* tunnel = new ForwardingTunnel(this);
    tunnel->start(socketDescriptor);
}
