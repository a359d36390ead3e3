#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on loopback that the test starts and stops: it records the request line of
// every request and answers with the page set for its path (or 404). Requests in proxy form
// ("GET http://veltrane.test/ …") are answered too, so it serves as an upstream proxy as well.
class LoopbackHttpServer
{
public:
    // A proxy of the list needs an address whose four parts pass validation (1..255), so servers
    // that stand for a proxy listen on this loopback address instead of 127.0.0.1.
    static QHostAddress proxyAddress() { return QHostAddress(QStringLiteral("127.1.1.1")); }

    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress::LocalHost)
    {
        // The program points the application proxy at its forwarding point: never at ourselves.
        m_server.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return m_server.serverAddress().toString(); }
    QString hostAndPort() const { return host() + QStringLiteral(":%1").arg(port()); }
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://") + hostAndPort() + path;
    }

    void setPage(const QByteArray& path, const QByteArray& html) { m_pages.insert(path, html); }
    const QList<QByteArray>& requestLines() const { return m_requestLines; }
    int requestsFor(const QByteArray& needle) const
    {
        int n = 0;
        for (const QByteArray& line : m_requestLines)
            n += line.contains(needle) ? 1 : 0;
        return n;
    }
    void stop() { m_server.close(); }
    // Called with each request line as it arrives.
    void setRequestHandler(std::function<void(const QByteArray&)> handler) { m_handler = std::move(handler); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        m_buffers.remove(socket);
        m_requestLines.append(requestLine);
        if (m_handler)
            m_handler(requestLine);
        respond(socket, requestLine.split(' ').value(1));
    }

    void respond(QTcpSocket* socket, QByteArray target)
    {
        if (target.startsWith("http://")) {
            const qsizetype slash = target.indexOf('/', 7);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        const auto page = m_pages.constFind(target);
        const QByteArray status = page == m_pages.cend() ? "404 Not Found" : "200 OK";
        const QByteArray body = page == m_pages.cend() ? QByteArray("<html><body>none</body></html>") : *page;
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QByteArray> m_requestLines;
    std::function<void(const QByteArray&)> m_handler;
};
