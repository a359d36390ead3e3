/*
 * Runs a set of loopback-style test proxies inside the process, each answering HTTP requests and
 * CONNECT tunnels in one scripted way. The fleet constructor binds an acceptor per setup and
 * records its address and port, then one background thread runs the io_context. Each accepted
 * socket becomes a Session, which reads one request header, picks its reaction from the listener's
 * behaviour and stays alive through the shared pointers held by its pending handlers. Sessions
 * share the page text and the fleet's counters. Destruction stops the context and joins the thread
 * before the shared state goes.
 */
#include "FakeProxyFleet.h"

#include <functional>

#include "check/AsioHeaders.h"
#include "check/CheckUrl.h"

using namespace veltrane::net;

namespace {

// Holds references to the fleet's own atomics, so every copy of this struct updates the same three
// numbers.
struct Counters
{
    std::atomic<std::size_t>& open;
    std::atomic<std::size_t>& peak;
    std::atomic<std::size_t>& requests;
};

std::string pageWith(const std::string& text)
{
    return "<!doctype html><html><head><title>" + text + "</title></head><body><p>" + text +
           "</p></body></html>\n";
}

// One accepted connection. Nothing but its pending handlers owns it, so it is destroyed, and its
// sockets closed, as soon as a handler returns without starting another operation. It must be
// created through make_shared, since start() calls shared_from_this().
class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session(tcp::socket socket, FakeBehaviour behaviour, const std::string& text,
            std::chrono::milliseconds delay, asio::ip::address own, Counters counters)
        : m_socket(std::move(socket)), m_timer(m_socket.get_executor()), m_behaviour(behaviour), m_text(text),
          m_delay(delay), m_own(own), m_counters(counters), m_upstream(m_socket.get_executor())
    {
        // Counts live Session objects: the destructor takes this one off again, so a held
        // connection stays counted until its last handler is gone.
        const std::size_t now = ++m_counters.open;
        std::size_t peak = m_counters.peak.load();
        // Raises the peak without losing a larger value. A failed exchange reloads peak, so the
        // loop ends either when now is stored or when the stored peak is already as high: with now
        // 5 and peak 3 it stores 5, with peak 6 it does nothing.
        while (now > peak && !m_counters.peak.compare_exchange_weak(peak, now)) {
        }
    }
    ~Session() { --m_counters.open; }

    void start()
    {
        m_parser.header_limit(64 * 1024);
        // Only the header is read, which is enough to tell CONNECT from a plain request. On an
        // error, including a header over the limit, no new operation starts and the session ends
        // uncounted as a request.
        http::async_read_header(m_socket, m_buffer, m_parser,
                                [self = shared_from_this()](error_code ec, std::size_t) {
                                    if (!ec) {
                                        ++self->m_counters.requests;
                                        self->act();
                                    }
                                });
    }

private:
    // Chooses the reaction once per connection. For CONNECT, the calls that pass connect as the
    // last argument of answer() open a tunnel, and tunnelOpened() then looks at the behaviour
    // again; this is how the Tunnel behaviours get through the default branch.
    void act()
    {
        const bool connect = m_parser.get().method() == http::verb::connect;
        switch (m_behaviour) {
        case FakeBehaviour::Silent:
            return holdUntilClosed();
        case FakeBehaviour::Slow:
            m_timer.expires_after(m_delay);
            // The page text is read when the timer fires, and connect is captured by value because
            // act() has returned by then.
            m_timer.async_wait([self = shared_from_this(), connect](error_code ec) {
                if (!ec) {
                    self->answer(200, connect ? "" : pageWith(self->m_text), connect);
                }
            });
            return;
        case FakeBehaviour::WrongAnswer:
            return answer(200, connect ? "" : "<html><body>Welcome to nginx!</body></html>\n", connect);
        case FakeBehaviour::Captive:
            return answer(200, connect ? "" : "<html><body>Please log in to use this network</body></html>\n",
                          connect);
        case FakeBehaviour::Status407:
            return answer(407, "Proxy Authentication Required\n", false);
        case FakeBehaviour::Status502:
            return answer(502, "Bad Gateway\n", false);
        case FakeBehaviour::HttpsRefused:
            // Plain requests succeed while CONNECT gets 403 as an ordinary closing response, so no
            // tunnel is opened.
            return connect ? answer(403, "Forbidden\n", false) : answer(200, pageWith(m_text), false);
        case FakeBehaviour::Endless:
            return connect ? answer(200, "", true) : endless();
        case FakeBehaviour::ForwardAddsClient:
        case FakeBehaviour::ForwardAddsVia:
        case FakeBehaviour::ForwardPlain:
            if (!connect && toJudge()) {
                return forward();
            }
            return answer(200, connect ? "" : pageWith(m_text), connect);
        case FakeBehaviour::CannedJudge:
            if (!connect && toJudge()) {
                return answer(200,
                              "{\"client\":\"203.0.113.9\",\"method\":\"GET\",\"target\":\"/\","
                              "\"headers\":[[\"Host\",\"judge\"],[\"Accept\",\"*/*\"]]}\n",
                              false);
            }
            return answer(200, connect ? "" : pageWith(m_text), connect);
        case FakeBehaviour::Interim100:
            // The interim response lives in m_chunk because the write only refers to its bytes,
            // which must last until the handler runs. The final 200 is sent from that handler,
            // keeping the two responses in order.
            m_chunk = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(m_socket, asio::buffer(m_chunk),
                              [self = shared_from_this(), connect](error_code ec, std::size_t) {
                                  if (!ec) {
                                      self->answer(200, connect ? "" : pageWith(self->m_text), connect);
                                  }
                              });
            return;
        default:
            return answer(200, connect ? "" : pageWith(m_text), connect);
        }
    }

    // Reads and discards whatever arrives until the peer closes or the read fails. The pending
    // read is what keeps the session, and so the connection, alive.
    void holdUntilClosed()
    {
        m_socket.async_read_some(asio::buffer(m_scratch),
                                 [self = shared_from_this()](error_code ec, std::size_t) {
                                     if (!ec) {
                                         self->holdUntilClosed();
                                     }
                                 });
    }

    // Sends a complete response, or with tunnel set only a header that leaves the connection open
    // for tunnelled bytes. In tunnel mode the body is never sent and no length or close field is
    // added.
    void answer(int status, std::string body, bool tunnel)
    {
        m_response = {};
        m_response.result(static_cast<unsigned>(status));
        m_response.version(11);
        m_response.body() = std::move(body);
        if (!tunnel) {
            m_response.set(http::field::connection, "close");
            m_response.prepare_payload();
        }
        // The serializer refers to m_response rather than copying it, so it is rebuilt after the
        // response is filled in, and both are members so that they outlast the asynchronous write.
        m_serializer.emplace(m_response);
        if (tunnel) {
            m_serializer->split(true);
            http::async_write_header(m_socket, *m_serializer,
                                     [self = shared_from_this()](error_code ec, std::size_t) {
                                         if (!ec) {
                                             self->tunnelOpened();
                                         }
                                     });
            return;
        }
        http::async_write(m_socket, *m_serializer, [self = shared_from_this()](error_code, std::size_t) {
            error_code ignored;
            // Ends only the sending side, then drains the input. Closing at once with unread input
            // could reset the connection and cost the client the end of the response.
            self->m_socket.shutdown(tcp::socket::shutdown_send, ignored);
            self->holdUntilClosed();
        });
    }

    bool toJudge() const { return m_parser.get().target().starts_with("http://127."); }

    // What comes through the tunnel after "200" to CONNECT.
    void tunnelOpened()
    {
        switch (m_behaviour) {
        case FakeBehaviour::TunnelSilent:
            return holdUntilClosed();
        case FakeBehaviour::TunnelCloses: {
            error_code ignored;
            m_socket.shutdown(tcp::socket::shutdown_both, ignored);
            m_socket.close(ignored);
            return;
        }
        case FakeBehaviour::TunnelGarbage:
            return answerHello("HTTP/1.1 400 Bad Request\r\n\r\n");
        case FakeBehaviour::ForwardAddsClient:
        case FakeBehaviour::ForwardAddsVia:
        case FakeBehaviour::ForwardPlain:
            // A ServerHello record's start: handshake, TLS 1.2, a message of type 2.
            return answerHello(std::string("\x16\x03\x03\x00\x2a\x02\x00\x00\x26", 9));
        default:
            // An alert: fatal, handshake failure.
            return answerHello(std::string("\x15\x03\x03\x00\x02\x02\x28", 7));
        }
    }

    // Waits for the client's first bytes (its hello), then sends `reply` and holds the tunnel.
    void answerHello(std::string reply)
    {
        m_chunk = std::move(reply);
        m_socket.async_read_some(asio::buffer(m_scratch),
                                 [self = shared_from_this()](error_code ec, std::size_t) {
                                     if (ec) {
                                         return;
                                     }
                                     asio::async_write(self->m_socket, asio::buffer(self->m_chunk),
                                                       [self](error_code ec, std::size_t) {
                                                           if (!ec) {
                                                               self->holdUntilClosed();
                                                           }
                                                       });
                                 });
    }

    // Sends a 200 without a Content-Length, so the body has no end except the close of the
    // connection, and keeps writing until a write fails.
    void endless()
    {
        m_chunk = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + std::string(16 * 1024, 'x');
        writeMore();
    }

    void writeMore()
    {
        asio::async_write(m_socket, asio::buffer(m_chunk),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                              if (!ec) {
                                  // Safe to change only here, after the previous write is done
                                  // with the buffer. It also drops the header, so later rounds
                                  // send just 16384 body bytes.
                                  self->m_chunk.assign(16 * 1024, 'x');
                                  self->writeMore();
                              }
                          });
    }

    // Sends the request on to the address in its target, from the proxy's own address, as a proxy
    // of its kind would, and hands the answer back.
    void forward()
    {
        const std::optional<veltrane::CheckUrl> url =
            veltrane::CheckUrl::parse(std::string(m_parser.get().target()));
        error_code ec;
        // A target that fails to parse leaves ec clear, so the check below tests both. The address
        // must be numeric, as no name lookup is made.
        const asio::ip::address address = url ? asio::ip::make_address(url->host, ec) : asio::ip::address();
        if (!url || ec) {
            return answer(502, "Bad Gateway\n", false);
        }
        // The absolute target becomes the path form an origin server expects, and the method sent
        // is GET.
        m_forwarded = {http::verb::get, url->target, 11};
        for (const auto& field : m_parser.get()) {
            // Fields starting with "Proxy-" concern only this hop and are left out. As set()
            // replaces, a repeated field keeps its last value.
            if (!std::string(field.name_string()).starts_with("Proxy-")) {
                m_forwarded.set(field.name_string(), field.value());
            }
        }
        const std::string client = m_socket.remote_endpoint(ec).address().to_string();
        if (m_behaviour == FakeBehaviour::ForwardAddsClient) {
            m_forwarded.set("X-Forwarded-For", client);
            m_forwarded.set(http::field::via, "1.1 fake-proxy");
        } else if (m_behaviour == FakeBehaviour::ForwardAddsVia) {
            m_forwarded.set(http::field::via, "1.1 fake-proxy");
        }
        m_upstream.open(tcp::v4(), ec);
        // Binding before connecting makes the judge see this proxy's address as the source; port 0
        // lets the system choose the port. The socket has to be opened first for bind to work.
        m_upstream.bind(tcp::endpoint(m_own, 0), ec);
        m_upstream.async_connect(
            tcp::endpoint(address, url->port), [self = shared_from_this()](error_code ec) {
                if (ec) {
                    return self->answer(502, "Bad Gateway\n", false);
                }
                http::async_write(self->m_upstream, self->m_forwarded, [self](error_code ec, std::size_t) {
                    if (ec) {
                        return self->answer(502, "Bad Gateway\n", false);
                    }
                    http::async_read(self->m_upstream, self->m_upBuffer, self->m_upResponse,
                                     [self](error_code ec, std::size_t) {
                                         if (ec) {
                                             return self->answer(502, "Bad Gateway\n", false);
                                         }
                                         // Only the status and body are passed on; answer() builds
                                         // fresh header fields.
                                         self->answer(self->m_upResponse.result_int(),
                                                      self->m_upResponse.body(), false);
                                     });
                });
            });
    }

    // Must stay declared before m_timer and m_upstream, whose initialisers take its executor.
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    FakeBehaviour m_behaviour;
    // Refers to the string in Impl, which must outlive any handler that builds a page.
    const std::string& m_text;
    std::chrono::milliseconds m_delay;
    asio::ip::address m_own;
    Counters m_counters;
    beast::flat_buffer m_buffer;
    http::request_parser<http::empty_body> m_parser;
    http::response<http::string_body> m_response;
    std::optional<http::response_serializer<http::string_body>> m_serializer;
    // Outgoing raw bytes for the interim response, the tunnel reply and the endless body; one
    // write at a time may use it.
    std::string m_chunk;
    char m_scratch[4096];
    tcp::socket m_upstream;
    http::request<http::empty_body> m_forwarded;
    beast::flat_buffer m_upBuffer;
    http::response<http::string_body> m_upResponse;
};

} // namespace

class FakeProxyFleet::Impl
{
public:
    struct Listener
    {
        std::unique_ptr<tcp::acceptor> acceptor;
        FakeBehaviour behaviour;
        asio::ip::address own;
    };

    // Keeps one accept pending per listener by calling itself from the handler. An aborted accept
    // ends the chain, while other errors are skipped and accepting goes on. The handler keeps a
    // reference to l, so the listener must not move in memory.
    void accept(Listener& l)
    {
        l.acceptor->async_accept([this, &l](error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                std::make_shared<Session>(std::move(socket), l.behaviour, text, delay, l.own, *counters)
                    ->start();
            }
            accept(l);
        });
    }

    // Declared first so that it is destroyed last, after the acceptors and sockets that belong to
    // it. Its handlers run on the fleet's single thread, which is why sessions need no locks.
    asio::io_context io{1};
    std::vector<Listener> listeners;
    std::vector<std::unique_ptr<tcp::socket>> fillers; // keep the full queues full
    std::string text;
    std::chrono::milliseconds delay{300};
    std::unique_ptr<Counters> counters;
};

// Binding and listening are synchronous and throw on failure, before any thread exists. The
// entries follow the order of the setups.
FakeProxyFleet::FakeProxyFleet(std::vector<FakeProxySetup> setups, std::string pageText,
                               std::chrono::milliseconds delay)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->text = std::move(pageText);
    m_impl->delay = delay;
    m_impl->counters.reset(new Counters{m_open, m_peak, m_requests});
    // Pending accepts hold references into this vector, so it must never reallocate while
    // listeners are added.
    m_impl->listeners.reserve(setups.size());
    for (const FakeProxySetup& setup : setups) {
        const asio::ip::address own = asio::ip::make_address(setup.address);
        auto acceptor = std::make_unique<tcp::acceptor>(m_impl->io);
        acceptor->open(tcp::v4());
#ifndef _WIN32
        acceptor->set_option(tcp::acceptor::reuse_address(true)); // a run just before may leave TIME_WAIT
#endif
        acceptor->bind(tcp::endpoint(own, setup.port));
        // Asks the socket for its port, because a setup with port 0 gets one chosen by the system.
        const unsigned short port = acceptor->local_endpoint().port();
        m_entries.push_back(setup.address + ":" + std::to_string(port));
        if (setup.behaviour == FakeBehaviour::Refusing) {
            // Bound, never listening: the port is kept from others, and connections are refused.
            m_impl->listeners.push_back({std::move(acceptor), setup.behaviour, own});
            continue;
        }
        if (setup.behaviour == FakeBehaviour::SilentAtConnect) {
            // A queue of one, filled and never accepted: later handshakes are dropped unanswered.
            acceptor->listen(0);
            for (int i = 0; i < 3; ++i) {
                auto filler = std::make_unique<tcp::socket>(m_impl->io);
                filler->async_connect(tcp::endpoint(own, port), [](error_code) {});
                m_impl->fillers.push_back(std::move(filler));
            }
            m_impl->listeners.push_back({std::move(acceptor), setup.behaviour, own});
            continue;
        }
        acceptor->listen(asio::socket_base::max_listen_connections);
        m_impl->listeners.push_back({std::move(acceptor), setup.behaviour, own});
        m_impl->accept(m_impl->listeners.back());
    }
    // Started last, once listeners and entries are complete. With no accept or connect pending, as
    // when all setups are Refusing, run() returns at once and the thread simply waits to be
    // joined.
    m_thread = std::thread([this] { m_impl->io.run(); });
}

FakeProxyFleet::~FakeProxyFleet()
{
    // Stopping makes run() return even with operations pending; the join then ensures no handler
    // is still using the members when they are destroyed.
    m_impl->io.stop();
    m_thread.join();
}
