#include "browser/ForwardingProxy.h"

#include "browser/ForwardingServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QThread>

#include <utility>

ForwardingProxy& ForwardingProxy::instance()
{
    static ForwardingProxy proxy;
    return proxy;
}

ForwardingProxy::ForwardingProxy() : m_thread(new QThread), m_server(new ForwardingServer)
{
    m_thread->setObjectName(QStringLiteral("ForwardingProxy"));
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qWarning("The browser's forwarding proxy could not listen on 127.0.0.1: %s",
                 qUtf8Printable(m_server->errorString()));
        return;
    }
    m_port = m_server->serverPort();
    m_server->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();
    // The engine's connections all go here; connections of our own set no proxy or NoProxy.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port));
    // Ending the thread before the application object goes keeps its sockets from outliving Qt.
    qAddPostRoutine([] { ForwardingProxy::instance().stop(); });
}

ForwardingProxy::~ForwardingProxy()
{
    stop();
}

void ForwardingProxy::stop()
{
    if (!m_thread)
        return;
    m_port = 0;
    if (m_thread->isRunning()) {
        // The server goes with the thread's last deferred deletions.
        m_thread->quit();
        m_thread->wait();
    } else {
        delete m_server;
    }
    m_server = nullptr;
    delete std::exchange(m_thread, nullptr);
}

void ForwardingProxy::setUpstream(std::optional<veltrane::ProxyEndpoint> upstream)
{
    if (!isListening())
        return;
    m_server->setUpstream(std::move(upstream));
    // Waits for the server's thread, so that no connection of the old route takes a new request
    // once the switch has returned.
    QMetaObject::invokeMethod(m_server, &ForwardingServer::retireTunnels, Qt::BlockingQueuedConnection);
}

std::optional<veltrane::ProxyEndpoint> ForwardingProxy::upstream() const
{
    if (!isListening())
        return std::nullopt;
    return m_server->upstream();
}
