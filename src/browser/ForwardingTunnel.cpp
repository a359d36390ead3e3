#include "browser/ForwardingTunnel.h"

#include "browser/ForwardingServer.h"
#include "browser/ProxyRequestHead.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

// A retired connection closes after this much silence in both directions.
constexpr int QuietMs = 50;

// Past this, an answer's head is passed on as it is.
constexpr qsizetype MaxResponseHead = 64 * 1024;

// Where a complete answer head ends (past its blank line), or -1 while it is incomplete.
qsizetype responseHeadEnd(const QByteArray& data)
{
    const qsizetype crlf = data.indexOf("\r\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

QByteArray statusCode(const QByteArray& head)
{
    return head.left(head.indexOf('\n')).simplified().split(' ').value(1);
}

// The answer head with the connection's keep-alive replaced by a close, for the engine to open a
// new connection (and so take the current route) for its next request.
QByteArray closingHead(const QByteArray& head)
{
    QByteArray result;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (i > 0 && (name == "connection" || name == "proxy-connection" || name == "keep-alive"))
            continue;
        result += line + "\r\n";
    }
    return result + "Connection: close\r\nProxy-Connection: close\r\n\r\n";
}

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
    if (m_tunnelRequest || m_responseHeadSent) {
        m_client->write(m_upstream->readAll());
        return;
    }
    m_responseHead += m_upstream->readAll();
    passResponseHeads();
}

void ForwardingTunnel::passResponseHeads()
{
    // Interim answers (100 Continue) go on as they are; the final one is made to close.
    for (qsizetype end = responseHeadEnd(m_responseHead); end >= 0; end = responseHeadEnd(m_responseHead)) {
        const QByteArray head = m_responseHead.left(end);
        m_responseHead.remove(0, end);
        const QByteArray status = statusCode(head);
        if (status.startsWith('1') && status != "101") {
            m_client->write(head);
            continue;
        }
        // A switch of protocols is the connection's last answer anyway: it stays as it is.
        m_client->write(status == "101" ? head : closingHead(head));
        m_responseHeadSent = true;
        m_client->write(std::exchange(m_responseHead, {}));
        return;
    }
    if (m_responseHead.size() > MaxResponseHead) {
        m_responseHeadSent = true;
        m_client->write(std::exchange(m_responseHead, {}));
    }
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
    // Not yet connected: a graceful close would still connect and send the request of a client
    // that has gone.
    if (!m_connected)
        m_upstream->abort();
    else if (m_upstream->state() != QAbstractSocket::UnconnectedState)
        m_upstream->disconnectFromHost();
    if (m_upstream->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void ForwardingTunnel::upstreamClosed()
{
    if (!m_connected)
        return; // a failed connect is handled by its error
    m_client->write(std::exchange(m_responseHead, {}) + m_upstream->readAll());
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
