// What goes through the forwarding point is framed as it was read and flows as it comes: bodies go
// on as their bytes arrive (an event stream, a trickling upload or download), an answer cut short
// reaches the engine as a reset rather than as a whole answer, answers framed twice are refused,
// and the fields that only make sense hop by hop (TE, Trailer, 1xx to an HTTP/1.0 client) stay
// behind. Socket level, loopback only.
#include "ForwardingFixture.h"
#include "SocketKit.h"

#include "browser/ForwardingProxy.h"
#include "browser/ForwardingServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Milliseconds a wait may last before the test goes on to its checks. A wait that must outlast
// another one uses a multiple of it.
constexpr int BoundMs = 8000;

// Without a CRLF, find gives npos and substr returns the whole text, so an empty or broken reply
// can still be printed in a failure message.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

// Serves as the stop condition for readUntil. HeadEnd gives npos as long as the head is
// incomplete; after that it gives the offset at which the body begins.
bool hasHead(const std::string& r)
{
    return HeadEnd(r) != std::string::npos;
}

// The target is in absolute form, as a client writes it to a proxy. Whatever is passed as extra
// must be whole field lines, each with its own CRLF, because the blank line that ends the head is
// appended right after it.
std::string request(std::uint16_t sitePort, const std::string& extra = {}, const char* version = "1.1")
{
    return "GET http://127.0.0.1:" + std::to_string(sitePort) + "/ HTTP/" + version + "\r\nHost: x\r\n" +
           extra + "\r\n";
}

// The data of the complete chunks of a chunked body (the point writes each read as a chunk).
std::string dechunked(std::string_view body)
{
    std::string data;
    for (;;) {
        const std::size_t line = body.find("\r\n");
        if (line == std::string_view::npos)
            return data;
        // The size line is hexadecimal, so "3e8" gives 1000. stoul throws when the line does not
        // begin with a hex digit, which fails the test.
        const std::size_t size = std::stoul(std::string(body.substr(0, line)), nullptr, 16);
        // The zero chunk ends the body, and a chunk whose data is not all there is left out, so
        // the result holds only bytes from chunks that arrived in full.
        if (size == 0 || body.size() < line + 2 + size)
            return data;
        data += body.substr(line + 2, size);
        // The last 2 is the CRLF after the data, which may be missing in a body that was cut. For
        // "3\r\nabc" the step would be 1 + 2 + 3 + 2 = 8 with only 6 bytes left; remove_prefix
        // past the end is undefined, hence the min.
        body.remove_prefix(std::min(body.size(), line + 2 + size + 2));
    }
}

// A site that reads one request head and then runs its part of the answer; what it read is kept.
class OneShotSite
{
public:
    // The handler captures this, so the object has to stay where it was built. The answer gets the
    // head by reference, along with any body bytes that came in the same reads.
    explicit OneShotSite(std::function<void(RawSocket&, std::string&)> answer)
        : m_server([this, answer](RawSocket& socket) {
              std::string head = socket.readUntil(hasHead, BoundMs);
              answer(socket, head);
              // The lock is taken only after the answer has run, so a long answer never blocks
              // read(). Until then read() returns an empty string.
              std::lock_guard lock(m_mutex);
              m_read = head;
          })
    {}
    std::uint16_t port() const { return m_server.port(); }
    int accepted() const { return m_server.accepted(); }
    std::string read() const
    {
        std::lock_guard lock(m_mutex);
        return m_read;
    }

private:
    // Declared before m_server on purpose: members are built in order and destroyed in reverse, so
    // the mutex and the string exist before the server can run its handler and outlive the server
    // itself.
    mutable std::mutex m_mutex;
    std::string m_read;
    ThreadedServer m_server;
};

using ForwardingFramingTest = ForwardingFixture;

struct StreamCase
{
    // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::string head;
    std::string firstEvent; // as it goes on the wire
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// StreamCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardingEventStreamTest : public ForwardingFramingTest,
                                  public ::testing::WithParamInterface<StreamCase>
{
};

TEST_P(ForwardingEventStreamTest, AnEventReachesTheEngineWhileTheStreamStaysOpen)
{
    // Set by the test and read by the site's handler while both run. It stands before the site
    // because the handler holds a reference to it.
    std::atomic<bool> seen{false};
    OneShotSite site([&](RawSocket& socket, std::string&) {
        socket.send(GetParam().head + GetParam().firstEvent);
        // Waits up to 16000 ms, twice the engine's 8000 ms. If the point held the event back until
        // the stream closed, the engine's read would run out first and the test would fail, rather
        // than pass on a late flush.
        waitFor([&] { return seen.load(); }, 2 * BoundMs); // the stream stays open meanwhile
    });
    RawSocket engine = RawSocket::connectTo(ForwardingProxy::instance().port());
    engine.send(request(site.port(), "Accept: text/event-stream\r\n"));
    const std::string got = engine.readUntil(
        [](const std::string& r) { return r.find("data: one") != std::string::npos; }, BoundMs);
    seen = true;
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << firstLine(got);
    EXPECT_NE(got.find("data: one\n\n"), std::string::npos) << got;
}

// The first case has neither a length nor a coding, so only the close ends its body. In the second
// the chunk size b is 11: nine characters of "data: one" and two line feeds.
INSTANTIATE_TEST_SUITE_P(
    Framings, ForwardingEventStreamTest,
    ::testing::Values(StreamCase{"UntilClose", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n",
                                 "data: one\n\n"},
                      StreamCase{"Chunked",
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n",
                                 "b\r\ndata: one\n\n\r\n"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A point of its own with a short time for silence: a body trickling more slowly than that, but
// steadily, is traffic all along.
TEST(ForwardingTrickle, ABodyTricklingBothWaysIsRelayedAsItComesAndNotCutAsSilence)
{
    ForwardingLimits limits;
    // The pauses below are 300 ms, half of this, yet five of them make 1500 ms in each direction.
    // A timer that was not restarted by passing bytes would therefore cut the exchange.
    limits.inactivity = 600ms;
    ForwardingServer point(limits);
    std::string error;
    ASSERT_TRUE(point.listen(error)) << error;

    constexpr int Pieces = 5;
    const std::string piece(100, 'u');
    std::atomic<int> uploadSeen{0};
    OneShotSite site([&](RawSocket& socket, std::string& head) {
        // The upload: each piece is here before the next is sent.
        std::string body = head.substr(HeadEnd(head));
        for (int i = 1; i <= Pieces; ++i) {
            // The predicate adds the two sizes because body already holds what came with the head
            // and in earlier rounds, while r is what this call has read. Round 3 waits for 300
            // bytes in total.
            body += socket.readUntil(
                [&](const std::string& r) { return body.size() + r.size() >= i * piece.size(); }, BoundMs);
            // The wait ran out, so the site leaves without answering and the checks on the
            // engine's side fail.
            if (body.size() < i * piece.size())
                return;
            // Releases the engine to send its next piece. A point that collected the body before
            // passing it on would already fail at piece 1, since the second is not sent until the
            // first is seen or the wait runs out.
            uploadSeen = i;
        }
        // The download, as slowly.
        socket.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Pieces * piece.size()) +
                    "\r\n\r\n");
        for (int i = 0; i < Pieces; ++i) {
            std::this_thread::sleep_for(300ms);
            socket.send(std::string(100, 'd'));
        }
    });

    RawSocket engine = RawSocket::connectTo(point.port());
    // The head goes out alone and announces 500 bytes, so the point has to contact the site before
    // it has any of the body.
    engine.send("POST http://127.0.0.1:" + std::to_string(site.port()) +
                "/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(Pieces * piece.size()) +
                "\r\n\r\n");
    for (int i = 1; i <= Pieces; ++i) {
        engine.send(piece);
        EXPECT_TRUE(waitFor([&] { return uploadSeen >= i; }, BoundMs)) << "piece " << i << " was held back";
        std::this_thread::sleep_for(300ms);
    }
    const std::string reply = engine.readAll(BoundMs);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << firstLine(reply);
    EXPECT_TRUE(reply.ends_with(std::string(Pieces * piece.size(), 'd'))) << reply.size() << " bytes";
    // A reset is how the point reports a cut answer, so a whole one must end without it.
    EXPECT_FALSE(engine.wasReset());
}

TEST_F(ForwardingFramingTest, AnAnswerCutShortReachesTheEngineAsAResetAfterWhatArrived)
{
    const std::string body(1000, 'b');
    // Each case loses its end differently. With an answer that runs until close, an orderly close
    // would be its regular end, so only a reset shows the cut. The chunked one sends a full chunk
    // (3e8 is 1000) but no zero chunk, and the last delivers 1000 of 5000 bytes.
    const struct
    {
        const char* name;
        std::string head;
        std::string sent; // before the upstream goes
        bool reset;       // a reset, else a close within the body
        bool chunked;
    } cases[] = {
        {"until close, reset", "HTTP/1.1 200 OK\r\n\r\n", body, true, false},
        {"chunked, closed within", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         "3e8\r\n" + body + "\r\n", false, true},
        {"length, closed within", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", body, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotSite site([&](RawSocket& socket, std::string&) {
            socket.send(c.head + c.sent);
            // A reset may throw away bytes still on their way, and the test needs them to have
            // reached the point first.
            std::this_thread::sleep_for(200ms); // all of it is out before the upstream goes
            if (c.reset)
                socket.reset();
        });
        RawSocket engine = RawSocket::connectTo(ForwardingProxy::instance().port());
        engine.send(request(site.port()));
        const std::string reply = engine.readAll(BoundMs);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << firstLine(reply);
        // HeadEnd is npos when no full head came back, and substr would throw for it. The min
        // turns that into an empty body, so the expectation below reports the failure.
        const std::string got = reply.substr(std::min(reply.size(), HeadEnd(reply)));
        // The point may split the 1000 bytes over several chunks, with size lines in between, so
        // the chunked case is decoded before the search.
        EXPECT_NE((c.chunked ? dechunked(got) : got).find(body), std::string::npos)
            << "what arrived did not reach the engine";
        // A zero chunk would tell the engine that the body is complete. The search starts after
        // the head, so nothing in the fields can match.
        EXPECT_EQ(reply.find("0\r\n\r\n", HeadEnd(reply)), std::string::npos) << "the chunked body was ended";
        EXPECT_TRUE(engine.wasReset()) << "the cut answer ended as if whole";
    }
}

TEST_F(ForwardingFramingTest, AnAnswerFramedTwiceIsRefusedAndWhatFollowsItNeverReachesTheEngine)
{
    // A complete second answer sent right behind the first. If the point misjudged where the first
    // one ends, these bytes could pass as body or as the answer to another request.
    const std::string smuggled = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nsmuggled";
    // Repeating the same value does not make a framing acceptable: two equal lengths are refused
    // like a mixture of codings.
    const struct
    {
        const char* name;
        std::string framing;
        std::string body;
    } cases[] = {
        {"a coding and chunked on two lines", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
         "3\r\nabc\r\n0\r\n\r\n"},
        {"chunked twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
         "3\r\nabc\r\n0\r\n\r\n"},
        {"a length said twice", "Content-Length: 3\r\nContent-Length: 3\r\n", "abc"},
        {"a length list", "Content-Length: 3, 3\r\n", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotSite site([&](RawSocket& socket, std::string&) {
            socket.send("HTTP/1.1 200 OK\r\n" + c.framing + "\r\n" + c.body + smuggled);
            // Keeps the site's end open until the point hangs up, so the refusal comes from the
            // head and not from an upstream that went away.
            socket.waitClosed(BoundMs);
        });
        RawSocket engine = RawSocket::connectTo(ForwardingProxy::instance().port());
        engine.send(request(site.port()));
        const std::string reply = engine.readAll(BoundMs);
        // The 502 stands in place of the site's 200, so the framing has to be judged before any of
        // the answer is passed on.
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 502 Bad Gateway\r\n")) << firstLine(reply);
        EXPECT_EQ(reply.find("smuggled"), std::string::npos) << reply;
    }
}

TEST_F(ForwardingFramingTest, TrailerFieldsAndTEStayBehindSinceTrailersAreNotPassedOn)
{
    OneShotSite site([](RawSocket& socket, std::string&) {
        socket.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\n\r\n"
                    "2\r\nok\r\n0\r\nX-Sum: 1\r\n\r\n");
    });
    RawSocket engine = RawSocket::connectTo(ForwardingProxy::instance().port());
    engine.send(request(site.port(), "TE: trailers\r\nTrailer: X-Check\r\n"));
    const std::string reply = engine.readAll(BoundMs);
    ASSERT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << firstLine(reply);
    EXPECT_EQ(reply.substr(0, HeadEnd(reply)).find("Trailer"), std::string::npos) << reply;
    // The zero chunk is followed directly by the blank line, which shows that X-Sum was dropped
    // while the body still ends properly.
    EXPECT_TRUE(reply.ends_with("2\r\nok\r\n0\r\n\r\n")) << reply;
    const std::string atSite = site.read();
    // The leading CRLF ties the match to the start of a line, so a longer field name ending in TE
    // would not count.
    EXPECT_EQ(atSite.find("\r\nTE:"), std::string::npos) << atSite;
    EXPECT_EQ(atSite.find("Trailer"), std::string::npos) << atSite;
}

TEST_F(ForwardingFramingTest, AnEarlyHintKeepsItsFieldsForAnHttp11ClientAndAnHttp10ClientGetsNoHintsNorChunks)
{
    // The hint and the final answer go out in one send, so the point may find both in a single
    // read and has to separate them.
    const std::string answer = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"
                               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
    OneShotSite site11([&](RawSocket& socket, std::string&) { socket.send(answer); });
    RawSocket engine = RawSocket::connectTo(ForwardingProxy::instance().port());
    engine.send(request(site11.port()));
    const std::string hinted = engine.readAll(BoundMs);
    EXPECT_TRUE(hinted.starts_with("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"
                                   "HTTP/1.1 200 OK\r\n"))
        << hinted;
    EXPECT_TRUE(hinted.ends_with("5\r\nhello\r\n0\r\n\r\n")) << hinted;

    OneShotSite site10([&](RawSocket& socket, std::string&) { socket.send(answer); });
    RawSocket old = RawSocket::connectTo(ForwardingProxy::instance().port());
    old.send(request(site10.port(), {}, "1.0"));
    const std::string plain = old.readAll(BoundMs);
    // HTTP/1.0 knows neither interim answers nor chunked bodies, so the hint is dropped and the
    // coding is taken off on the way.
    EXPECT_TRUE(plain.starts_with("HTTP/1.1 200 OK\r\n")) << plain;
    EXPECT_EQ(plain.find("103"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Transfer-Encoding"), std::string::npos) << plain;
    EXPECT_TRUE(plain.ends_with("\r\n\r\nhello")) << plain;
    // With the chunks gone, the close can mark the end of the body. It has to be an orderly one,
    // because a reset would mean that the answer was cut.
    EXPECT_TRUE(old.waitClosed(BoundMs));
    EXPECT_FALSE(old.wasReset());
}

} // namespace
