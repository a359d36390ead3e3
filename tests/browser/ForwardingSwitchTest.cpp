// A switch always takes: connections of the old route finish the message in flight and close at
// its end, tunnels close at the switch itself (the engine opens new ones on the new route), and
// after that nothing travels the old way. Socket level, loopback only.
#include "ForwardingFixture.h"
#include "SocketKit.h"

#include "browser/ForwardingProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using veltrane::ProxyEndpoint;

constexpr int BoundMs = 8000;

ProxyEndpoint on(const ThreadedServer& server)
{
    return ProxyEndpoint{"127.0.0.1", server.port()};
}

RawSocket toPoint()
{
    return RawSocket::connectTo(ForwardingProxy::instance().port());
}

std::string plainRequest(const std::string& url, const std::string& extra = {})
{
    return "GET " + url + " HTTP/1.1\r\nHost: x\r\nProxy-Connection: keep-alive\r\n" + extra + "\r\n";
}

// Reads one answer with a Content-Length body.
std::string readAnswer(RawSocket& socket)
{
    return socket.readUntil(
        [](const std::string& r) {
            const std::size_t end = HeadEnd(r);
            if (end == std::string::npos)
                return false;
            const std::size_t length = r.find("Content-Length: ");
            return length < end && r.size() >= end + std::stoul(r.substr(length + 16));
        },
        BoundMs);
}

std::string answer(const std::string& body, const std::string& extra = {})
{
    return "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A proxy or site that answers every request head on a connection, and keeps the connection.
class KeepAliveServer
{
public:
    explicit KeepAliveServer(std::function<void(RawSocket&, const std::string&)> answer)
        : m_server([this, answer](RawSocket& socket) {
              for (;;) {
                  const std::string head = socket.readUntil(
                      [](const std::string& r) { return HeadEnd(r) != std::string::npos; }, 20000);
                  if (HeadEnd(head) == std::string::npos)
                      return;
                  {
                      std::lock_guard lock(m_mutex);
                      m_heads.push_back(head.substr(0, HeadEnd(head)));
                  }
                  answer(socket, head);
              }
          })
    {}
    ProxyEndpoint endpoint() const { return on(m_server); }
    std::uint16_t port() const { return m_server.port(); }
    std::vector<std::string> heads() const
    {
        std::lock_guard lock(m_mutex);
        return m_heads;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_heads;
    ThreadedServer m_server;
};

using ForwardingSwitchTest = ForwardingFixture;

TEST_F(ForwardingSwitchTest,
       AnAnswerHeadSplitAcrossASwitchClosesItsConnectionAndLaterRequestsTakeTheNewRoutes)
{
    // Its answer head is larger than one read and comes in two parts, the switch in between.
    KeepAliveServer first([](RawSocket& socket, const std::string&) {
        std::string head = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nProxy-Connection: keep-alive\r\n";
        for (int i = 0; i < 20; ++i)
            head += "X-Padding-" + std::to_string(i) + ": " + std::string(4096, 'p') + "\r\n";
        head += "Content-Length: 5\r\n\r\n";
        socket.send(head.substr(0, 40 * 1024));
        std::this_thread::sleep_for(300ms);
        socket.send(head.substr(40 * 1024) + "first");
    });
    KeepAliveServer second([](RawSocket& socket, const std::string&) { socket.send(answer("second")); });
    KeepAliveServer site([](RawSocket& socket, const std::string&) { socket.send(answer("site")); });

    ForwardingProxy::instance().setUpstream(first.endpoint());
    RawSocket engine = toPoint();
    ASSERT_TRUE(engine.send(plainRequest("http://veltrane.test/a")));
    ASSERT_TRUE(waitFor([&] { return first.heads().size() == 1; }));
    ForwardingProxy::instance().setUpstream(second.endpoint());
    const std::string reply = readAnswer(engine);
    ASSERT_TRUE(reply.ends_with("first")) << reply.substr(0, 200);
    const std::string head = reply.substr(0, HeadEnd(reply));
    EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_EQ(head.find("keep-alive"), std::string::npos);

    // Were the engine to send its next request on that connection, the point would not carry it.
    engine.send(plainRequest("http://veltrane.test/b"));
    EXPECT_TRUE(engine.waitClosed(BoundMs));
    RawSocket next = toPoint();
    next.send(plainRequest("http://veltrane.test/b"));
    EXPECT_TRUE(readAnswer(next).ends_with("second"));

    // Off: straight to the site, in origin form and with no proxy field.
    ForwardingProxy::instance().setUpstream(std::nullopt);
    RawSocket direct = toPoint();
    direct.send(plainRequest("http://127.0.0.1:" + std::to_string(site.port()) + "/c",
                             "Proxy-Authorization: Basic eA==\r\n"));
    EXPECT_TRUE(readAnswer(direct).ends_with("site"));
    ASSERT_EQ(site.heads().size(), 1u);
    EXPECT_TRUE(site.heads()[0].starts_with("GET /c HTTP/1.1\r\n")) << site.heads()[0];
    EXPECT_EQ(site.heads()[0].find("Proxy-"), std::string::npos) << site.heads()[0];
    EXPECT_EQ(first.heads().size(), 1u);
    EXPECT_EQ(second.heads().size(), 1u);
}

TEST_F(ForwardingSwitchTest, ATunnelClosesAtTheSwitchAndCarriesNothingSentAfterIt)
{
    std::mutex mutex;
    std::string echoed; // all the old route's site has read
    ThreadedServer echo([&](RawSocket& socket) {
        for (;;) {
            const std::string data = socket.readUntil([](const std::string& r) { return !r.empty(); }, 20000);
            {
                std::lock_guard lock(mutex);
                echoed += data;
            }
            if (data.empty() || !socket.send(data))
                return;
        }
    });
    RawSocket tunnel = toPoint();
    tunnel.send("CONNECT 127.0.0.1:" + std::to_string(echo.port()) + " HTTP/1.1\r\n\r\n");
    const std::string opened =
        tunnel.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, BoundMs);
    ASSERT_TRUE(opened.starts_with("HTTP/1.1 200")) << opened;

    // Busy: traffic every 20 ms until the switch.
    std::atomic<bool> sending{true};
    std::thread talker([&] {
        while (sending && tunnel.send("ping"))
            std::this_thread::sleep_for(20ms);
    });
    EXPECT_NE(tunnel.readUntil([](const std::string& r) { return r.size() >= 40; }, BoundMs).find("ping"),
              std::string::npos);
    KeepAliveServer elsewhere([](RawSocket&, const std::string&) {});
    ForwardingProxy::instance().setUpstream(elsewhere.endpoint());
    sending = false;
    talker.join();

    // The engine's next request on that tunnel would go to the old route: it never gets there.
    tunnel.send("GET /after-the-switch HTTP/1.1\r\nHost: site\r\n\r\n");
    EXPECT_TRUE(tunnel.waitClosed(BoundMs)) << "the tunnel of the old route was still open";
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(mutex);
    EXPECT_NE(echoed.find("ping"), std::string::npos);
    EXPECT_EQ(echoed.find("after-the-switch"), std::string::npos)
        << "the old route carried a request after the switch";
}

TEST_F(ForwardingSwitchTest, AnAnswerComingAfterASwitchIsDeliveredWholeAndTheConnectionThenCloses)
{
    const std::string body = "the late answer";
    KeepAliveServer slow([&](RawSocket& socket, const std::string&) {
        std::this_thread::sleep_for(300ms);
        socket.send(answer(body));
    });
    KeepAliveServer next([](RawSocket& socket, const std::string&) { socket.send(answer("next")); });
    ForwardingProxy::instance().setUpstream(slow.endpoint());
    RawSocket engine = toPoint();
    engine.send(plainRequest("http://veltrane.test/late"));
    // The switch comes once the question has gone the old way, 300 ms before its answer.
    ASSERT_TRUE(waitFor([&] { return slow.heads().size() == 1; }));
    ForwardingProxy::instance().setUpstream(next.endpoint());
    const std::string reply = readAnswer(engine);
    EXPECT_TRUE(reply.ends_with(body)) << reply;
    EXPECT_TRUE(engine.waitClosed(BoundMs));
    EXPECT_FALSE(engine.wasReset());
}

} // namespace
