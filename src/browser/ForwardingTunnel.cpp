#include "browser/ForwardingTunnel.h"

#include "browser/ForwardingServer.h"
#include "browser/ProxyRequestHead.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A retired connection closes after this much silence in both directions.
constexpr int QuietMs = 50;

} // namespace

ForwardingTunnel::ForwardingTunnel(ForwardingServer* server)
    : QObject(server), m_server(server), m_client(new QTcpSocket(this)), m_upstream(new QTcpSocket(this)),
      m_quiet(new QTimer(this))
{
    // Our own connections go straight out, never back through the application proxy (ourselves).
    m_upstream->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(QuietMs);
    connect(m_quiet, &QTimer::timeout, this, &ForwardingTunnel::finish);
    m_lastTraffic.start();
}

void ForwardingTunnel::start(qintptr socketDescriptor)
{
    if (!m_client->setSocketDescriptor(socketDescriptor)) {
        deleteLater();
        return;
    }
    connect(m_client, &QTcpSocket::readyRead, this, &ForwardingTunnel::readClient);
    connect(m_client, &QTcpSocket::disconnected, this, &ForwardingTunnel::clientClosed);
    connect(m_upstream, &QTcpSocket::connected, this, &ForwardingTunnel::connected);
    connect(m_upstream, &QTcpSocket::readyRead, this, &ForwardingTunnel::readUpstream);
    connect(m_upstream, &QTcpSocket::disconnected, this, &ForwardingTunnel::upstreamClosed);
    connect(m_upstream, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_connected)
            failBeforeConnected();
    });
}

void ForwardingTunnel::retire()
{
    if (!m_routed) {
        // Not yet routed: its request, when it comes, takes the new route anyway.
        return;
    }
    if (!m_reusable)
        return; // a plain request finishes on the route it started with, then closes
    m_retiring = true;
    if (m_lastTraffic.elapsed() >= QuietMs)
        finish();
    else
        m_quiet->start();
}

void ForwardingTunnel::readClient()
{
    noteTraffic();
    const QByteArray data = m_client->readAll();
    if (m_connected) {
        m_upstream->write(data);
        return;
    }
    m_pending += data;
    if (!m_routed)
        route();
}

void ForwardingTunnel::route()
{
    const auto length = veltrane::ProxyRequestHead::headLength(
        std::string_view(m_pending.constData(), static_cast<std::size_t>(m_pending.size())));
    if (!length) {
        if (m_pending.size() > 64 * 1024)
            finish();
        return;
    }
    const auto head = veltrane::ProxyRequestHead::parse(std::string_view(m_pending.constData(), *length));
    if (!head) {
        m_client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_client->disconnectFromHost();
        return;
    }
    m_routed = true;
    m_tunnelRequest = head->isTunnel();
    m_reusable = head->isTunnel();
    const QByteArray body = m_pending.mid(static_cast<qsizetype>(*length));
    m_pending.clear();

    const std::optional<veltrane::ProxyEndpoint> upstream = m_server->upstream();
    if (upstream) {
        const std::string forwarded = head->forUpstreamProxy();
        m_firstBytes = QByteArray(forwarded.data(), static_cast<qsizetype>(forwarded.size())) + body;
        m_upstream->connectToHost(QString::fromStdString(upstream->host),
                                  static_cast<quint16>(upstream->port));
        return;
    }
    if (veltrane::IsNeverResolvedName(head->host)) {
        failBeforeConnected();
        return;
    }
    if (head->isTunnel()) {
        m_clientReply = "HTTP/1.1 200 Connection established\r\n\r\n";
        m_firstBytes = body;
    } else {
        const std::string forwarded = head->forOrigin();
        m_firstBytes = QByteArray(forwarded.data(), static_cast<qsizetype>(forwarded.size())) + body;
    }
    m_upstream->connectToHost(QString::fromStdString(head->host), static_cast<quint16>(head->port));
}

void ForwardingTunnel::connected()
{
    m_connected = true;
    noteTraffic();
    if (!m_clientReply.isEmpty())
        m_client->write(std::exchange(m_clientReply, {}));
    m_upstream->write(std::exchange(m_firstBytes, {}) + std::exchange(m_pending, {}));
}

void ForwardingTunnel::readUpstream()
{
    noteTraffic();
    m_client->write(m_upstream->readAll());
}

void ForwardingTunnel::failBeforeConnected()
{
    // The engine reports a failed tunnel as such; a plain request ends without any answer, which
    // the engine takes as a failed navigation rather than as a page.
    if (m_tunnelRequest)
        m_client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    finish();
}

void ForwardingTunnel::clientClosed()
{
    if (m_upstream->state() != QAbstractSocket::UnconnectedState)
        m_upstream->disconnectFromHost();
    if (m_upstream->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void ForwardingTunnel::upstreamClosed()
{
    if (!m_connected)
        return; // a failed connect is handled by its error
    m_client->write(m_upstream->readAll());
    m_client->disconnectFromHost();
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void ForwardingTunnel::noteTraffic()
{
    m_lastTraffic.restart();
    if (m_retiring)
        m_quiet->start();
}

void ForwardingTunnel::finish()
{
    m_client->disconnectFromHost();
    m_upstream->abort();
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
