// The forwarding point holds up against a heavy page and a hostile local program: bounded memory
// with a reader slower than its sender, heads that do not parse, connections to itself, slow
// clients, upstreams that never answer, too many connections, and other users. Socket level,
// loopback only.
#include "ForwardingFixture.h"
#include "SocketKit.h"

#include "browser/ForwardingProxy.h"
#include "browser/ForwardingServer.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using veltrane::ProxyEndpoint;

// Milliseconds allowed for what should happen promptly. Waits that depend on the point's own 10 s
// limits use 20000, since this bound would run out before them.
constexpr int BoundMs = 8000;

std::uint16_t pointPort()
{
    return ForwardingProxy::instance().port();
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

// The process's resident memory in bytes.
long long residentBytes()
{
    // Reads the file word by word up to the key and takes the number after it, which Linux gives
    // in kB: 2048 becomes 2097152 bytes. The result is -1 if the key is not there. The figure
    // covers the whole process, so the test's own sockets and strings count along with the point.
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            return kb * 1024;
        }
    }
    return -1;
}

using ForwardingLimitsTest = ForwardingFixture;

// The two ways bytes pass the point: as an opaque tunnel after CONNECT, or as the body of an
// answer whose head the point reads.
struct StreamCase
{
    const char* name;
    bool tunnel;
};

// Lets GoogleTest print the case by name instead of by its bytes. It is found through the
// namespace of its argument.
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardingStreamTest : public ForwardingLimitsTest, public ::testing::WithParamInterface<StreamCase>
{
};

TEST_P(ForwardingStreamTest, AClientThatDoesNotReadHoldsBackTheSenderAndMemoryStaysBounded)
{
    constexpr long long GiB = 1LL << 30;
    // Counts what send has accepted. While the streamer is blocked inside send the number stands
    // still, and that is how the test recognises a stall.
    std::atomic<long long> sent{0};
    const bool tunnel = GetParam().tunnel;
    ThreadedServer streamer([&](RawSocket& socket) {
        // In a tunnel the 200 comes from the point, so the streamer starts with data at once. For
        // a plain request it must first read the request and then write the head itself.
        if (!tunnel) {
            socket.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, BoundMs);
            socket.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(GiB) + "\r\n\r\n");
        }
        const std::string chunk(1 << 20, 'x');
        // Ends after 1 GiB or as soon as send fails, which is how the handler gets out when the
        // connection goes away.
        while (sent < GiB && socket.send(chunk))
            sent += static_cast<long long>(chunk.size());
    });
    // Taken before the engine connects, so the difference later includes whatever the point sets
    // aside for this connection.
    const long long before = residentBytes();

    RawSocket engine = RawSocket::connectTo(pointPort());
    if (tunnel) {
        engine.send("CONNECT 127.0.0.1:" + std::to_string(streamer.port()) + " HTTP/1.1\r\n\r\n");
    } else {
        // The streamer plays the upstream proxy here, so the request goes to its address and the
        // test does not depend on veltrane.test resolving.
        ForwardingProxy::instance().setUpstream(ProxyEndpoint{"127.0.0.1", streamer.port()});
        engine.send("GET http://veltrane.test/big HTTP/1.1\r\nHost: veltrane.test\r\n\r\n");
    }
    // The read may take some of the body along with the head. After it the engine stops reading,
    // and that starts the back pressure.
    const std::string head =
        engine.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, BoundMs);
    ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << firstLine(head);

    // The engine reads nothing more: the sender stalls once the buffers between are full.
    long long last = -1;
    // Stops when two samples 300 ms apart are equal, or after 100 rounds, about 30 s. Starting
    // from -1 makes sure that at least one interval is measured.
    for (int i = 0; i < 100 && sent != last; ++i) {
        last = sent;
        std::this_thread::sleep_for(300ms);
    }
    const long long growth = residentBytes() - before;
    // 64 MiB leaves room for the socket buffers on the way, which belong to the kernel and do not
    // show in the resident size. The limit of 20 MiB below is for the process itself.
    EXPECT_LT(sent, 64LL << 20) << "sent " << sent << " bytes to a client that reads nothing";
    EXPECT_LT(growth, 20LL << 20) << "grew by " << growth << " bytes";

    // Reading again lets the stream go on.
    const long long stalledAt = sent;
    // 16 MiB is read to free space in the buffers. The sender's count must then rise above the
    // stalled value, which shows that it was held back and not cut off.
    const std::string more =
        engine.readUntil([](const std::string& r) { return r.size() >= (16u << 20); }, 20000);
    EXPECT_GE(more.size(), 16u << 20);
    EXPECT_TRUE(waitFor([&] { return sent > stalledAt; }));
}

INSTANTIATE_TEST_SUITE_P(Connections, ForwardingStreamTest,
                         ::testing::Values(StreamCase{"Tunnel", true}, StreamCase{"Plain", false}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ForwardingLimitsTest, HeadsThatDoNotParseGet400AndReachNoSite)
{
    // Would answer any request properly, so a head that slipped through would show both as a 200
    // and in the count of accepted connections.
    ThreadedServer site([](RawSocket& socket) {
        socket.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, BoundMs);
        socket.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    const std::string at = "127.0.0.1:" + std::to_string(site.port());
    // Nearly every target names the running site, so a refusal cannot be mistaken for a missing
    // server. The CONNECT case breaks the address itself, and the origin form names the site only
    // in its Host field.
    const struct
    {
        const char* name;
        std::string head;
    } cases[] = {
        {"bare LF in the target", "GET http://" + at + "/a\nX-Injected: 1 HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"bare CR in a CONNECT target",
         "CONNECT 127.0.0.1\r:" + std::to_string(site.port()) + " HTTP/1.1\r\n\r\n"},
        {"bare CR in a field", "GET http://" + at + "/ HTTP/1.1\r\nX-A: a\rX-B: b\r\n\r\n"},
        {"bare LF line ends", "GET http://" + at + "/ HTTP/1.1\nHost: x\n\n"},
        {"length and chunked", "POST http://" + at +
                                   "/ HTTP/1.1\r\nContent-Length: 5\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"chunked and length", "POST http://" + at +
                                   "/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
                                   "Content-Length: 5\r\n\r\n0\r\n\r\n"},
        {"two lengths",
         "POST http://" + at + "/ HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello"},
        {"a coding without chunked", "POST http://" + at + "/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nxx"},
        // Read as chunked, but a head written on from the first line would not be: what follows the
        // body would reach the site as a request of its own.
        {"a coding and chunked on two lines",
         "POST http://" + at +
             "/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
             "3\r\nabc\r\n0\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a length said twice",
         "POST http://" + at + "/ HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc"},
        {"a length list", "POST http://" + at + "/ HTTP/1.1\r\nContent-Length: 3, 3\r\n\r\nabc"},
        {"oversized",
         "GET http://" + at + "/ HTTP/1.1\r\nX-Big: " + std::string(70 * 1024, 'b') + "\r\n\r\n"},
        {"origin form", "GET / HTTP/1.1\r\nHost: " + at + "\r\n\r\n"},
        {"another version", "GET http://" + at + "/ HTTP/2.0\r\n\r\n"},
        {"blank before the colon", "GET http://" + at + "/ HTTP/1.1\r\nHost : x\r\n\r\n"},
        {"NUL in a field", "GET http://" + at + "/ HTTP/1.1\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n"},
        {"credentials in the address", "GET http://user:pw@" + at + "/ HTTP/1.1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket engine = RawSocket::connectTo(pointPort());
        engine.send(c.head);
        // Reads to the end of the connection, so the point has to close after its 400 and not wait
        // for another request.
        const std::string reply = engine.readAll(BoundMs);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 Bad Request\r\n")) << firstLine(reply);
    }
    // Checked once after the loop: a single connection from any of the cases would make it fail,
    // so the point must judge the head before it connects.
    EXPECT_EQ(site.accepted(), 0);
}

TEST_F(ForwardingLimitsTest, NoRequestLeadsBackToThePointItself)
{
    const std::string port = std::to_string(pointPort());
    for (const std::string& head : {
             "CONNECT 127.0.0.1:" + port + " HTTP/1.1\r\n\r\n",
             "CONNECT localhost:" + port + " HTTP/1.1\r\n\r\n",
             "CONNECT localhost.:" + port + " HTTP/1.1\r\n\r\n",
             "CONNECT 127.0.0.1.:" + port + " HTTP/1.1\r\n\r\n",
             "GET http://localhost.:" + port + "/ HTTP/1.1\r\nHost: x\r\n\r\n",
             "CONNECT 0.0.0.0:" + port + " HTTP/1.1\r\n\r\n",
             "CONNECT [::ffff:127.0.0.1]:" + port + " HTTP/1.1\r\n\r\n",
             "GET http://127.0.0.1:" + port + "/ HTTP/1.1\r\nHost: x\r\n\r\n",
         }) {
        SCOPED_TRACE(firstLine(head));
        RawSocket engine = RawSocket::connectTo(pointPort());
        engine.send(head);
        const std::string reply = engine.readAll(BoundMs);
        // 403 and not 400, because these heads parse; it is their destination that is refused.
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 403 Forbidden\r\n")) << firstLine(reply);
    }
}

TEST_F(ForwardingLimitsTest, ASlowHeadAndASilentUpstreamAreCutWithinTheirLimits)
{
    // A host that drops connection attempts: a full queue that nobody accepts from.
    ThreadedServer dropping({}, false, 0);
    // Both sockets live until the end of the test, so the queue stays full for as long as the
    // point tries to connect.
    RawSocket queued[] = {RawSocket::connectTo(dropping.port(), false),
                          RawSocket::connectTo(dropping.port(), false)};

    // One byte every 300 ms: the head never completes within the point's 10 s.
    std::atomic<bool> slowClosed{false};
    // Runs beside the request below, so the two limits of 10 s pass at the same time instead of
    // one after the other.
    std::thread slow([&] {
        RawSocket engine = RawSocket::connectTo(pointPort());
        // 25 characters and 200 more make 225 bytes. At 300 ms each they would take about 67 s,
        // far beyond the limit, and the line is never ended.
        const std::string head = "GET http://veltrane.test/" + std::string(200, 'a');
        for (char c : head) {
            // waitClosed is the pause between bytes as well as the check: it waits up to 300 ms
            // and reports whether the point has hung up.
            if (!engine.send(std::string(1, c)) || engine.waitClosed(300)) {
                slowClosed = true;
                return;
            }
        }
    });

    RawSocket engine = RawSocket::connectTo(pointPort());
    engine.send("GET http://127.0.0.1:" + std::to_string(dropping.port()) + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
    // The point answers only once its own 10 s are over, so the wait has to be longer than that.
    const std::string reply = engine.readAll(20000);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 504 Gateway Timeout\r\n")) << firstLine(reply);
    EXPECT_NE(reply.find("did not answer within 10 seconds"), std::string::npos);
    // Must come before slowClosed is read and before the thread object is destroyed, as a thread
    // that is still joinable then ends the program. If the point never hung up, the loop would
    // still finish once its bytes are sent.
    slow.join();
    EXPECT_TRUE(slowClosed);
}

TEST(ForwardingServerLimits, ConnectionsBeyondTheCapAreTurnedAwayAndSilentOnesClose)
{
    // Small limits on a server of its own, so the cap is reached with four sockets and the
    // process's shared point is left alone.
    ForwardingLimits limits;
    limits.maxConnections = 4;
    limits.idle = 500ms;
    ForwardingServer server(limits);
    std::string error;
    ASSERT_TRUE(server.listen(error)) << error;

    std::vector<RawSocket> silent;
    for (int i = 0; i < 4; ++i)
        silent.push_back(RawSocket::connectTo(server.port()));
    // The pause is also well below the 500 ms of idle time, so none of the four has been closed
    // when the fifth connects.
    std::this_thread::sleep_for(100ms); // all four admitted
    RawSocket beyond = RawSocket::connectTo(server.port());
    const std::string reply = beyond.readAll(BoundMs);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 503")) << firstLine(reply);
    for (RawSocket& socket : silent)
        EXPECT_TRUE(socket.waitClosed(BoundMs)) << "a silent connection stayed open";
    // Room again.
    RawSocket later = RawSocket::connectTo(server.port());
    // An origin-form request is refused with 400 once it has been read. Getting that instead of
    // 503 shows that the connection was admitted, so the closed ones no longer count against the
    // cap.
    later.send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(later.readAll(BoundMs).starts_with("HTTP/1.1 400"));
}

// A bash of another user (nobody), so that nobody needs to be able to read any file of the test.
QProcess& startAsNobody(QProcess& process, const QString& script, const QStringList& args)
{
    // setpriv needs root to change the user, and --clear-groups drops the supplementary groups
    // that would otherwise be inherited. With bash -c, the arguments after the script become $0,
    // $1 and so on, which is why the scripts below take the point's port from $0.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("bash"),
                              QStringLiteral("-c"), script} +
                      args);
    return process;
}

std::string finished(QProcess& process)
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended. One that failed to start also passes here, but gives empty output, so callers
    // compare the text.
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(30000));
    return process.readAllStandardOutput().toStdString();
}

// A site that answers every request with "the page!".
class PageSite
{
public:
    PageSite()
        : m_server([](RawSocket& socket) {
              socket.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, BoundMs);
              socket.send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nthe page!");
          })
    {}
    QString port() const { return QString::number(m_server.port()); }
    int accepted() const { return m_server.accepted(); }

private:
    ThreadedServer m_server;
};

class ForwardingOtherUserTest : public ForwardingLimitsTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from here, so the body does not run and the check for a listening
        // point is left out as well. TearDown still runs, which does no harm since it only clears
        // the upstream.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run a client as another user";
        ForwardingLimitsTest::SetUp();
    }
};

TEST_F(ForwardingOtherUserTest, AnotherUsersProgramIsRefused)
{
    PageSite site;
    // /dev/tcp is a redirection that bash handles itself, so no client program is needed. $0 is
    // the point's port and $1 the site's. The timeout ends cat if the connection stays open
    // without an answer.
    const QString script =
        QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/$0 && printf 'GET http://127.0.0.1:%s/ "
                       "HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n' \"$1\" >&3 && timeout 8 cat <&3");
    const QStringList args = {QString::number(pointPort()), site.port()};
    QProcess other;
    EXPECT_EQ(finished(startAsNobody(other, script, args)).find("the page!"), std::string::npos);
    // An empty output alone could come from a failing script; this shows that the point did not
    // contact the site either.
    EXPECT_EQ(site.accepted(), 0);
    // The same client as the point's own user goes through.
    QProcess own;
    // The control run: the same script under the test's own user must fetch the page, so the
    // refusal above is due to the user and not to the script.
    own.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_NE(finished(own).find("the page!"), std::string::npos);
}

TEST_F(ForwardingOtherUserTest, AnotherUsersProgramThatClosesAtOnceIsRefusedEveryTime)
{
    // Its socket, once closed, is the kernel's (shown as root's) while the point has it in its
    // queue; a request larger than any first read, then the close, again and again.
    PageSite site;
    // Ignoring PIPE keeps bash alive when the point closes while the 100000 bytes are being
    // written, and a failed connect just moves on to the next of the 40 rounds. The final "sent"
    // proves that the script reached its end.
    const QString script = QStringLiteral(
        "trap '' PIPE; body=$(printf '%100000s' ''); for i in $(seq 40); do "
        "exec 3<>/dev/tcp/127.0.0.1/$0 || continue; "
        "printf 'POST http://127.0.0.1:%s/ HTTP/1.1\\r\\nHost: x\\r\\nContent-Length: %s\\r\\n\\r\\n%s' "
        "\"$1\" ${#body} \"$body\" >&3 2>/dev/null; exec 3>&-; done; echo sent");
    QProcess other;
    EXPECT_EQ(finished(startAsNobody(other, script, {QString::number(pointPort()), site.port()})), "sent\n");
    std::this_thread::sleep_for(300ms); // what the point let in has reached the site by now
    EXPECT_EQ(site.accepted(), 0);
}

TEST_F(ForwardingOtherUserTest, AFloodFromAnotherUserDoesNotHoldUpTheOwnUsersRequests)
{
    // Timed by bench/forwarding-flood; here, each of our requests during the flood goes through.
    PageSite site;
    // Each round connects and closes without sending a byte. Four processes with 1500 rounds each
    // make up to 6000 connections.
    const QString flood =
        QStringLiteral("for ((i = 0; i < $1; i++)); do "
                       "exec 3<>/dev/tcp/127.0.0.1/$0 && exec 3>&-; done 2>/dev/null; echo done");
    QProcess flooders[4];
    for (QProcess& flooder : flooders)
        startAsNobody(flooder, flood, {QString::number(pointPort()), QStringLiteral("1500")});
    // waitForFinished(0) lets QProcess notice that its child has ended. No event loop runs in this
    // test, so state() alone would go on saying Running.
    const auto flooding = [&] {
        for (QProcess& flooder : flooders) {
            if (flooder.state() != QProcess::NotRunning && !flooder.waitForFinished(0))
                return true;
        }
        return false;
    };
    int duringFlood = 0;
    // At most 200 requests, so a slow flood does not stretch the test. Each uses a new connection,
    // which has to get past the flooders' connections in the queue.
    while (flooding() && duringFlood < 200) {
        RawSocket engine = RawSocket::connectTo(pointPort());
        engine.send("GET http://127.0.0.1:" + site.port().toStdString() + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string reply = engine.readAll(BoundMs);
        ASSERT_TRUE(reply.ends_with("the page!")) << "request " << duringFlood << ": " << firstLine(reply);
        ++duringFlood;
    }
    // Collects the output of every flooder, so a flood that broke off early does not pass for one
    // that was withstood.
    for (QProcess& flooder : flooders)
        EXPECT_EQ(finished(flooder), "done\n");
    // The loop above may run zero times, and its assertion would then have proved nothing.
    EXPECT_GT(duringFlood, 0) << "the flood was over before a request of our own went";
}

} // namespace
