#include "browser/ForwardingProxy.h"

#include "browser/ForwardingServer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkProxy>

ForwardingProxy& ForwardingProxy::instance()
{
    static ForwardingProxy proxy;
    return proxy;
}

ForwardingProxy::ForwardingProxy() : m_server(std::make_unique<ForwardingServer>())
{
    // Told on the server's thread, heard on this one.
    m_server->setOutcomeHandler([this](const ForwardingServer::Outcome& outcome) {
        const QString host = QString::fromStdString(outcome.host);
        const QString why = QString::fromStdString(outcome.failure);
        QMetaObject::invokeMethod(
            this,
            [this, host, port = outcome.port, reached = outcome.reached, why] {
                if (reached)
                    emit targetReached(host, port);
                else
                    emit targetFailed(host, port, why);
            },
            Qt::QueuedConnection);
    });
    std::string error;
    if (!m_server->listen(error)) {
        qWarning("The browser's forwarding proxy could not listen on 127.0.0.1: %s", error.c_str());
        return;
    }
    // The engine's connections all go here; connections of our own set no proxy or NoProxy.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port()));
    // Ending the thread before the application object goes keeps its work from outliving Qt.
    qAddPostRoutine([] { ForwardingProxy::instance().stop(); });
}

ForwardingProxy::~ForwardingProxy()
{
    stop();
}

quint16 ForwardingProxy::port() const
{
    return m_server->port();
}

bool ForwardingProxy::isListening() const
{
    return m_server->isListening();
}

void ForwardingProxy::stop()
{
    m_server->stop();
}

void ForwardingProxy::setUpstream(std::optional<veltrane::ProxyEndpoint> upstream)
{
    if (isListening())
        m_server->setUpstream(std::move(upstream));
}

std::optional<veltrane::ProxyEndpoint> ForwardingProxy::upstream() const
{
    if (!isListening())
        return std::nullopt;
    return m_server->upstream();
}
