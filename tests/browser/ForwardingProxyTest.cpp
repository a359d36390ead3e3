// The browser engine's forwarding point: a switch of its upstream takes effect for the very next
// request; turned off, requests go straight to the server they name. Loopback only.
#include "ForwardingFixture.h"
#include "LoopbackHttpServer.h"

#include "browser/ForwardingProxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using veltrane::ProxyEndpoint;

// The fake server doubles as an upstream proxy: it records the request lines it gets, which tells
// the tests which route was taken.
ProxyEndpoint endpointOf(const LoopbackHttpServer& server)
{
    return ProxyEndpoint{"127.0.0.1", server.port()};
}

// A client that talks to the forwarding point as the engine does.
std::unique_ptr<QTcpSocket> connectToForwarder()
{
    auto socket = std::make_unique<QTcpSocket>();
    // The application's proxy is the point itself, so without this the socket would try to reach
    // the point through the point.
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    socket->connectToHost(QHostAddress::LocalHost, ForwardingProxy::instance().port());
    // connectToHost only starts the attempt; qWaitFor runs the event loop that completes it. A
    // failure is recorded, but the socket is returned all the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000));
    return socket;
}

// Sends one request and returns all that came back until the forwarder closed the connection.
QByteArray exchange(const QByteArray& request)
{
    auto socket = connectToForwarder();
    QByteArray reply;
    // Gathers the bytes as they come while the wait below runs the event loop.
    QObject::connect(socket.get(), &QTcpSocket::readyRead, [&] { reply += socket->readAll(); });
    socket->write(request);
    // The end of the reply is the point closing the connection. It has to do so although
    // plainRequest asks for keep-alive, or this wait runs its full 10 s and fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 10000))
        << request.constData();
    // Takes what may still be in the socket's buffer when the connection ends.
    reply += socket->readAll();
    return reply;
}

QByteArray plainRequest(const QByteArray& absoluteUrl)
{
    // The Host field is x whatever the URL names, so a request that arrives correctly was routed
    // by its target and not by this field.
    return "GET " + absoluteUrl + " HTTP/1.1\r\nHost: x\r\nProxy-Connection: keep-alive\r\n\r\n";
}

using ForwardingProxyTest = ForwardingFixture;

TEST_F(ForwardingProxyTest, PointsTheApplicationProxyAtItselfOnLoopback)
{
    // This is the proxy that Qt's network classes use unless they are given one of their own.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxy.port(), ForwardingProxy::instance().port());
}

TEST_F(ForwardingProxyTest, TheRequestRightAfterEachSwitchTakesTheNewRoute)
{
    LoopbackHttpServer first, second, origin;
    first.setPage("/", "first");
    second.setPage("/", "second");
    origin.setPage("/page", "origin");

    // There is no wait between a switch and the request after it, so the new route must hold as
    // soon as setUpstream returns.
    ForwardingProxy::instance().setUpstream(endpointOf(first));
    EXPECT_TRUE(exchange(plainRequest("http://veltrane.test/")).endsWith("first"));

    ForwardingProxy::instance().setUpstream(endpointOf(second));
    EXPECT_TRUE(exchange(plainRequest("http://veltrane.test/")).endsWith("second"));
    // A proxy gets the absolute URL in the request line. One request at each shows that neither
    // saw the other's.
    EXPECT_EQ(first.requestsFor("GET http://veltrane.test/ HTTP/1.1"), 1);
    EXPECT_EQ(second.requestsFor("GET http://veltrane.test/ HTTP/1.1"), 1);

    // Off: straight to the server the request names, in the form a server expects.
    ForwardingProxy::instance().setUpstream(std::nullopt);
    EXPECT_TRUE(exchange(plainRequest(origin.url(QStringLiteral("/page")).toLatin1())).endsWith("origin"));
    // Going straight, the point shortens the target to its path, as servers expect it from a
    // client.
    EXPECT_EQ(origin.requestLines(), QList<QByteArray>{"GET /page HTTP/1.1"});
    // Still one each from before, so the third request touched neither proxy.
    EXPECT_EQ(first.requestLines().size() + second.requestLines().size(), 2);
}

TEST_F(ForwardingProxyTest, OffANameThatNeverExistsFailsWithAPageNamingItAndReachesNoProxy)
{
    LoopbackHttpServer upstream;
    // Set and cleared at once, so an upstream that lingered after being turned off would show up
    // in this server's list.
    ForwardingProxy::instance().setUpstream(endpointOf(upstream));
    ForwardingProxy::instance().setUpstream(std::nullopt);
    const QByteArray page = exchange(plainRequest("http://veltrane.invalid/"));
    EXPECT_TRUE(page.startsWith("HTTP/1.1 502 Bad Gateway\r\n")) << page.constData();
    EXPECT_TRUE(page.contains("The name veltrane.invalid could not be resolved.")) << page.constData();
    // A tunnel must not be confirmed before the connection stands, so a name that does not resolve
    // gives 502 here too and never a 200.
    EXPECT_TRUE(exchange("CONNECT veltrane.invalid:443 HTTP/1.1\r\nHost: veltrane.invalid:443\r\n\r\n")
                    .startsWith("HTTP/1.1 502"));
    EXPECT_TRUE(upstream.requestLines().isEmpty());
}

TEST_F(ForwardingProxyTest, AnUnreachableNextHopIsNamedInTheAnswerAndToldToTheBrowser)
{
    quint16 closedPort = 0;
    {
        // The server lives only in this block. Its port is free again afterwards, so a connection
        // to it is refused at once and does not time out.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // Must exist before the first request, since a spy records only what is emitted after its
    // creation.
    QSignalSpy failed(&ForwardingProxy::instance(), &ForwardingProxy::targetFailed);
    ForwardingProxy::instance().setUpstream(ProxyEndpoint{"127.0.0.1", closedPort});
    QByteArray page = exchange(plainRequest("http://veltrane.test/"));
    EXPECT_TRUE(page.startsWith("HTTP/1.1 502 Bad Gateway\r\n")) << page.constData();
    const QByteArray proxy =
        "The proxy 127.0.0.1:" + QByteArray::number(closedPort) + " refused the connection.";
    EXPECT_TRUE(page.contains(proxy)) << page.constData();

    ForwardingProxy::instance().setUpstream(std::nullopt);
    const QByteArray site = "127.0.0.1:" + QByteArray::number(closedPort);
    // Now the port is the site's own, so the page names the address without calling it a proxy.
    page = exchange(plainRequest("http://" + site + "/"));
    EXPECT_TRUE(page.contains(site + " refused the connection.")) << page.constData();

    // The signals may come after the pages, so both are waited for before their arguments are
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == 2; }, 5000));
    // The signal carries the target that was asked for, even though it was the proxy that refused.
    // Port 80 is the default for an http URL that names none.
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("veltrane.test"));
    EXPECT_EQ(failed.at(0).at(1).toInt(), 80);
    EXPECT_EQ(failed.at(1).at(0).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(failed.at(1).at(1).toInt(), closedPort);
}

TEST_F(ForwardingProxyTest, ASwitchClosesAnOpenTunnelSoItsNextRequestIsRoutedAfresh)
{
    // An echo server stands for a site reached through a tunnel that the engine keeps open.
    QTcpServer echo;
    // A QTcpServer would otherwise take the application's proxy, and an HTTP proxy cannot listen
    // on its behalf.
    echo.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    ASSERT_TRUE(echo.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&echo, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = echo.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
    });

    auto tunnel = connectToForwarder();
    QByteArray received;
    QObject::connect(tunnel.get(), &QTcpSocket::readyRead, [&] { received += tunnel->readAll(); });
    tunnel->write("CONNECT 127.0.0.1:" + QByteArray::number(echo.serverPort()) + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains("\r\n\r\n"); }, 5000));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200"));
    tunnel->write("ping");
    // The echo proves that bytes pass in both directions, so the later close ends a working tunnel
    // and not one that never stood.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.endsWith("ping"); }, 5000));

    LoopbackHttpServer upstream;
    ForwardingProxy::instance().setUpstream(endpointOf(upstream));
    // The point cannot move the far end of an open tunnel, so it closes it, and the client has to
    // connect again and gets the new route.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tunnel->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

} // namespace
