// A plain request's connection through the forwarding point: its answer always closes it, so the
// engine opens a new connection (and takes the current route) for its next request, even when the
// upstream proxy itself would keep the connection open. Loopback only.
#include "ForwardingFixture.h"
#include "LoopbackHttpServer.h"

#include "browser/ForwardingProxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using veltrane::ProxyEndpoint;

// An upstream proxy that keeps every connection open and says so in each answer.
class KeepAliveUpstream
{
public:
    // Port 0 lets the system pick a free port, which endpoint() then reports. Each accepted socket
    // is also the context of its own readyRead connection, so that connection ends with the
    // socket.
    explicit KeepAliveUpstream(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    ProxyEndpoint endpoint() const { return ProxyEndpoint{"127.0.0.1", m_server.serverPort()}; }
    int requests() const { return m_requests; }

private:
    // A head may come in pieces, so bytes gather per socket until a blank line ends one. Each end
    // found counts one request and sends the fixed answer, and the loop goes on for heads that
    // came together. Nothing here closes the socket, so a close the client is told of comes from
    // the forwarding point.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            buffer.remove(0, end + 4);
            ++m_requests;
            socket->write(m_answer);
        }
    }

    QTcpServer m_server;
    QByteArray m_answer;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    int m_requests = 0;
};

// A client that talks to the forwarding point as the engine does: it keeps its connection for
// the next request unless the answer says the connection closes.
class EngineLikeClient
{
public:
    // Sends a request and returns the answer's head and body (a body of Content-Length bytes).
    QByteArray get(const QByteArray& absoluteUrl)
    {
        // A new connection is made on first use, once the old one is no longer connected, or when
        // the last answer said close. Otherwise the same socket carries the next request.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || m_mustReconnect)
            connectAnew();
        m_socket->write("GET " + absoluteUrl +
                        " HTTP/1.1\r\nHost: x\r\nProxy-Connection: keep-alive\r\n\r\n");
        QByteArray reply;
        // Runs repeatedly while the wait turns the event loop, adding what has arrived each time.
        // The search starts at the final head: after a 100 Continue head of 25 bytes it starts at
        // 25, so the interim blank line does not end the answer.
        const auto complete = [&] {
            reply += m_socket->readAll();
            const qsizetype end = reply.indexOf("\r\n\r\n", finalHeadStart(reply));
            // The blank line takes 4 bytes, so with a Content-Length of 5 the answer is whole at
            // end + 9.
            return end >= 0 && reply.size() >= end + 4 + contentLength(reply.left(end));
        };
        EXPECT_TRUE(QTest::qWaitFor(complete, 10000)) << reply.constData();
        m_mustReconnect = closes(finalHead(reply));
        return reply;
    }

    // The head of the final answer, past any interim (1xx) ones.
    static QByteArray finalHead(const QByteArray& reply)
    {
        const qsizetype start = finalHeadStart(reply);
        return reply.mid(start, reply.indexOf("\r\n\r\n", start) - start);
    }

    // The name must be passed in small letters, since only the field's own name is lowered before
    // comparing. The value comes back trimmed and lowered; the first match wins and a missing
    // field gives an empty array.
    static QByteArray headerValue(const QByteArray& head, const QByteArray& name)
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed().toLower();
        }
        return {};
    }

private:
    // Skips each 1xx head whose blank line has arrived. An unfinished one stops the loop; the
    // caller then finds no end from there and keeps waiting.
    static qsizetype finalHeadStart(const QByteArray& reply)
    {
        qsizetype start = 0;
        while (reply.mid(start).startsWith("HTTP/1.1 1") && reply.indexOf("\r\n\r\n", start) >= 0)
            start = reply.indexOf("\r\n\r\n", start) + 4;
        return start;
    }
    static qsizetype contentLength(const QByteArray& head)
    {
        // A missing field converts to 0, so such an answer counts as whole at the end of its head.
        return headerValue(head, "content-length").toLongLong();
    }
    static bool closes(const QByteArray& head)
    {
        return headerValue(head, "connection") == "close" || headerValue(head, "proxy-connection") == "close";
    }

    void connectAnew()
    {
        // Replacing the pointer destroys the earlier socket, so the client holds one connection at
        // a time.
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        m_socket->connectToHost(QHostAddress::LocalHost, ForwardingProxy::instance().port());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return m_socket->state() == QAbstractSocket::ConnectedState; }, 5000));
        m_mustReconnect = false;
    }

    std::unique_ptr<QTcpSocket> m_socket;
    bool m_mustReconnect = false;
};

using ForwardingTunnelTest = ForwardingFixture;

struct KeepAliveCase
{
    const char* name;
    QByteArray answer;
};

// googletest finds this by argument-dependent lookup and prints the case by its name instead of
// the bytes of the struct.
void PrintTo(const KeepAliveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardingTunnelKeepAliveTest : public ForwardingTunnelTest,
                                      public ::testing::WithParamInterface<KeepAliveCase>
{
};

// Both requests ask for the same address, so only the body and the two counters tell which
// upstream answered.
TEST_P(ForwardingTunnelKeepAliveTest, TheRequestAfterASwitchReachesTheNewUpstream)
{
    KeepAliveUpstream first(GetParam().answer);
    LoopbackHttpServer second;
    second.setPage("/", "second");
    ForwardingProxy::instance().setUpstream(first.endpoint());

    EngineLikeClient engine;
    const QByteArray firstReply = engine.get("http://veltrane.test/");
    EXPECT_TRUE(firstReply.endsWith("first")) << firstReply.constData();
    const QByteArray head = EngineLikeClient::finalHead(firstReply);
    EXPECT_EQ(EngineLikeClient::headerValue(head, "connection"), "close");
    EXPECT_EQ(EngineLikeClient::headerValue(head, "proxy-connection"), "close");
    EXPECT_FALSE(head.toLower().contains("keep-alive")) << head.constData();
    // A field that has nothing to do with the connection must come through unchanged.
    EXPECT_TRUE(head.contains("X-Kept: yes")) << head.constData();

    ForwardingProxy::instance().setUpstream(ProxyEndpoint{"127.0.0.1", second.port()});
    const QByteArray secondReply = engine.get("http://veltrane.test/");
    EXPECT_TRUE(secondReply.endsWith("second")) << secondReply.constData();
    EXPECT_EQ(first.requests(), 1);
    EXPECT_EQ(second.requestsFor("veltrane.test"), 1);
}

// The answers differ in what they say of the connection: keep-alive in several fields, nothing, or
// nothing after an interim head. The last argument puts each name into the test's name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, ForwardingTunnelKeepAliveTest,
    ::testing::Values(
        KeepAliveCase{"KeepAliveSaid",
                      "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nKeep-Alive: timeout=60\r\nX-Kept: yes\r\n"
                      "Proxy-Connection: Keep-Alive\r\nContent-Length: 5\r\n\r\nfirst"},
        KeepAliveCase{"NothingSaid", "HTTP/1.1 200 OK\r\nX-Kept: yes\r\nContent-Length: 5\r\n\r\nfirst"},
        KeepAliveCase{"AfterContinue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-Kept: yes\r\n"
                                       "Content-Length: 5\r\n\r\nfirst"}),
    [](const ::testing::TestParamInfo<KeepAliveCase>& info) { return std::string(info.param.name); });

} // namespace
