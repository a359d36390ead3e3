/*
 * Carries one client connection through one proxy request: it reads the head, chooses the direct
 * way or the upstream proxy, connects, and then relays a single HTTP exchange or becomes a byte
 * tunnel. The work is a chain of asynchronous handlers that keep the object alive through
 * shared_from_this and move m_stage from Waiting through Head and Routing to Exchange or Tunnel,
 * and at last to Closing. Handlers compare the stage with the one they were started for and drop
 * out when it has changed. No lock guards the members, so handlers of one connection must not run
 * at the same time.
 */
#include "browser/ForwardingConnection.h"

#include "browser/ForwardingHeads.h"
#include "browser/ForwardingHub.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <limits>
#include <sstream>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// The reply has no body fields: whatever follows its blank line already belongs to the tunnel.
constexpr std::string_view TunnelOpened = "HTTP/1.1 200 Connection established\r\n\r\n";

// What a socket holds that its peer has not yet acknowledged; 0 once all is out (or closed).
int unsentBytes(tcp::socket& socket)
{
    int unsent = 0;
#ifdef __linux__
    // A closed socket or a failed query counts as empty, so that awaitSent does not wait for it.
    if (!socket.is_open() || ::ioctl(socket.native_handle(), SIOCOUTQ, &unsent) != 0)
        return 0;
#else
    (void)socket;
#endif
    return unsent;
}

// Beast's HTTP errors share one category, so any one of them serves to name it. The two codes
// excluded belong to it as well, but they mean that the peer closed early, not that it sent
// something malformed.
bool isParseError(const error_code& ec)
{
    return ec.category() == error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

std::string capitalised(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// Whether an address leads back to the forwarding point itself (a CONNECT to its own port would
// chain connections until the process runs out of files).
bool isThisPoint(const tcp::endpoint& endpoint, unsigned short ownPort)
{
    if (endpoint.port() != ownPort)
        return false;
    asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.is_loopback() || address.is_unspecified();
}

// "localhost." is the name "localhost" written as absolute: the same host (the resolver would
// otherwise ask the name servers for it, and a literal address with the dot would not resolve).
std::string absoluteFormDropped(std::string host)
{
    if (host.ends_with('.'))
        host.pop_back();
    return host;
}

// Rounds down and serves message texts only: 1500 ms gives 1.
long long seconds(std::chrono::milliseconds duration)
{
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

} // namespace

// Each buffer may grow to a whole head plus one chunk. A flat_buffer throws when asked for more
// than its limit, so the limit must cover the chunk that pump prepares as well as the largest
// head.
ForwardingConnection::ForwardingConnection(ForwardingHub& hub, tcp::socket client)
    : m_hub(hub), m_client(std::move(client)), m_upstream(hub.context()), m_resolver(hub.context()),
      m_deadline(hub.context()), m_retireTimer(hub.context()), m_flushTimer(hub.context()),
      m_clientBuffer(hub.limits().maxRequestHead + hub.limits().chunk),
      m_upstreamBuffer(hub.limits().maxResponseHead + hub.limits().chunk)
{
    // The hub is given a plain pointer, which does not keep the connection alive; the destructor
    // has to take it back. Pending handlers hold the owning references.
    m_hub.enter(this);
}

ForwardingConnection::~ForwardingConnection()
{
    m_hub.leave(this);
}

void ForwardingConnection::start()
{
    // A connection opened ahead of its request may wait a while; once its head begins, the head
    // has a shorter time to arrive whole.
    setDeadline(m_hub.limits().idle);
    // Waits for readability without taking a byte, so readHead still finds the head from its
    // beginning. The object must already be owned by a shared_ptr here, or shared_from_this fails.
    m_client.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const error_code& ec) {
        if (self->m_stage != Stage::Waiting)
            return;
        if (ec)
            return self->closeNow();
        self->m_stage = Stage::Head;
        self->setDeadline(self->m_hub.limits().head);
        self->readHead();
    });
}

void ForwardingConnection::readHead()
{
    m_request = std::make_shared<RequestParser>(static_cast<std::uint32_t>(m_hub.limits().maxRequestHead));
    readHeadOf(m_client, m_clientBuffer, m_request, Stage::Head, &ForwardingConnection::headRead);
}

// Reads one head into the parser; bytes that arrive behind it stay in the buffer for the body. The
// handler holds the parser itself because m_response is replaced when another head has to be read.
template <class Parser>
void ForwardingConnection::readHeadOf(tcp::socket& from, beast::flat_buffer& buffer,
                                      const std::shared_ptr<Parser>& parser, Stage stage,
                                      void (ForwardingConnection::*headRead)(const error_code&))
{
    http::async_read_header(
        from, buffer, *parser,
        [self = shared_from_this(), parser, stage, headRead](const error_code& ec, std::size_t) {
            if (self->m_stage == stage)
                (self.get()->*headRead)(ec);
        });
}

void ForwardingConnection::headRead(const error_code& ec)
{
    // Only a malformed or oversized head earns an answer; after a close or a network error there
    // is nobody left to read one.
    if (ec) {
        if (isParseError(ec) || ec == http::error::buffer_overflow)
            return answerAndClose(ForwardingHeads::OwnAnswer(
                400, "Bad Request", "The request head could not be read: " + ec.message()));
        return closeNow();
    }
    const auto& head = m_request->get();
    // "Transfer-Encoding: gzip" without a final chunked gives no sign of where the body ends. An
    // answer may end with its connection, but a request cannot, as the client still needs the
    // connection for the answer.
    const bool unframedBody = head.count(http::field::transfer_encoding) > 0 && !m_request->chunked();
    if (head.version() != 10 && head.version() != 11)
        return answerAndClose(
            ForwardingHeads::OwnAnswer(400, "Bad Request", "Only HTTP/1.0 and 1.1 are spoken here."));
    if (unframedBody)
        return answerAndClose(
            ForwardingHeads::OwnAnswer(400, "Bad Request", "The request body's length cannot be told."));
    const auto method = head.method_string();
    const auto target = head.target();
    m_target = veltrane::ProxyRequestHead::read(std::string_view(method.data(), method.size()),
                                                std::string_view(target.data(), target.size()));
    if (!m_target)
        return answerAndClose(ForwardingHeads::OwnAnswer(
            400, "Bad Request", "A proxy takes CONNECT host:port or an absolute http:// address."));
    route();
}

// Runs once the head is understood, and again from retire when the route changes during an
// attempt. Each run raises m_attempt, so that late handlers of the abandoned attempt can be told
// from those of the present one.
void ForwardingConnection::route()
{
    m_stage = Stage::Routing;
    ++m_attempt;
    // Generation and upstream come from one snapshot. The generation is kept so that retire can
    // tell later whether this connection still uses the current route.
    const ForwardingHub::Route route = m_hub.route();
    m_generation = route.generation;
    m_proxy = route.upstream;
    setDeadline(m_hub.limits().connect);
    watchClientLeaving();
    // Such names are refused only on the direct way; with a proxy, no lookup of the target's name
    // takes place here.
    if (!m_proxy && veltrane::IsNeverResolvedName(m_target->host))
        return failNextHop(asio::error::host_not_found);
    // With a proxy only the proxy's own host is looked up, and the target's name is left to it.
    const std::string host = m_proxy ? m_proxy->host : absoluteFormDropped(m_target->host);
    const int port = m_proxy ? m_proxy->port : m_target->port;
    m_resolver.async_resolve(host, std::to_string(port), tcp::resolver::numeric_service,
                             [self = shared_from_this(), attempt = m_attempt](
                                 const error_code& ec, const tcp::resolver::results_type& results) {
                                 self->resolved(attempt, ec, results);
                             });
}

void ForwardingConnection::resolved(unsigned attempt, const error_code& ec,
                                    const tcp::resolver::results_type& results)
{
    if (!routeStepWent(attempt, ec))
        return;
    std::vector<tcp::endpoint> endpoints;
    for (const auto& entry : results) {
        if (!isThisPoint(entry.endpoint(), m_hub.port()))
            endpoints.push_back(entry.endpoint());
    }
    if (endpoints.empty())
        return answerAndClose(
            ForwardingHeads::OwnAnswer(403, "Forbidden", "The address leads back to this forwarding point."));
    asio::async_connect(
        m_upstream, endpoints,
        [self = shared_from_this(), attempt](const error_code& connectError, const tcp::endpoint&) {
            self->connected(attempt, connectError);
        });
}

// From here the ways part: a tunnel through a proxy needs the proxy's consent first, a direct
// tunnel is confirmed at once, and a plain request is sent on.
void ForwardingConnection::connected(unsigned attempt, const error_code& ec)
{
    if (!routeStepWent(attempt, ec))
        return;
    if (m_target->isTunnel())
        return m_proxy ? askProxyForTunnel() : confirmTunnel();
    reportReached();
    sendRequest();
}

void ForwardingConnection::reportReached()
{
    m_hub.report({m_target->host, m_target->port, true, {}});
}

// The gate for the resolve, connect and CONNECT handlers. A failure is answered here, so callers
// simply return on false. A restart leaves the stage at Routing, which is why the attempt number
// has to be compared as well.
bool ForwardingConnection::routeStepWent(unsigned attempt, const error_code& ec)
{
    if (attempt != m_attempt || m_stage != Stage::Routing)
        return false; // a step of an earlier attempt, or the connection has moved on
    if (ec) {
        failNextHop(ec);
        return false;
    }
    return true;
}

void ForwardingConnection::watchClientLeaving()
{
    // The wait does not depend on the upstream side and survives a restart by retire, so a second
    // route() must not start another.
    if (m_watchingClient)
        return;
    m_watchingClient = true;
    m_client.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const error_code& ec) {
        if (self->m_stage != Stage::Routing)
            return;
        if (ec)
            return self->closeNow();
        // Readable while nothing more is expected may be its body, or its leaving: only an end
        // of stream stops the connection attempt (no request goes out for a client that left).
        char byte = 0;
        error_code peekError;
        // Peeking leaves the byte in the socket for the body relay or the tunnel that reads it
        // later.
        const std::size_t n =
            self->m_client.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, peekError);
        if (peekError || n == 0)
            self->closeNow();
    });
}

std::string ForwardingConnection::nextHopName() const
{
    return m_proxy ? "the proxy " + m_proxy->text() : m_target->authority();
}

// Turns a failed resolve, connect or CONNECT into one sentence, which goes both to the hub's
// report and into the client's error answer. A timeout gives 504, anything else 502. The
// connection ends here, since answerAndClose moves it to Closing.
void ForwardingConnection::failNextHop(const error_code& ec)
{
    const std::string hop = capitalised(nextHopName());
    const std::string host = m_proxy ? m_proxy->host : m_target->host;
    std::string why;
    int status = 502;
    if (m_timedOut || ec == asio::error::timed_out) {
        status = 504;
        why = hop + " did not answer within " + std::to_string(seconds(m_hub.limits().connect)) + " seconds.";
    } else if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
               ec == asio::error::no_data || ec == asio::error::no_recovery) {
        why = "The name " + host + " could not be resolved.";
    } else if (ec == asio::error::connection_refused) {
        why = hop + " refused the connection.";
    } else if (ec == http::error::end_of_stream || ec == asio::error::eof ||
               ec == asio::error::connection_reset) {
        why = hop + " closed the connection without an answer.";
    } else if (ec == asio::error::network_unreachable || ec == asio::error::host_unreachable) {
        why = hop + " cannot be reached from this network.";
    } else {
        why = "The connection to " + nextHopName() + " failed: " + ec.message() + ".";
    }
    // The sentence so far speaks of the next hop, which need not be what the user asked for. With
    // a proxy it becomes "Could not reach", the target, and then, say, "The proxy … refused the
    // connection."
    if (m_target->isTunnel() || m_proxy)
        why = "Could not reach " + m_target->authority() + ". " + why;
    m_hub.report({m_target->host, m_target->port, false, why});
    answerAndClose(
        ForwardingHeads::OwnAnswer(status, status == 504 ? "Gateway Timeout" : "Bad Gateway", why));
}

void ForwardingConnection::sendRequest()
{
    m_stage = Stage::Exchange;
    auto& head = m_request->get();
    // The head is rewritten in place before the writer is built, because the writer refers to this
    // message and does not copy it.
    if (m_proxy)
        ForwardingHeads::ForUpstreamProxy(head);
    else
        ForwardingHeads::ForOrigin(head, *m_target);
    noteTraffic();
    setDeadline(m_hub.limits().inactivity);
    m_requestWriter.emplace(head);
    // Sending the request and reading the answer run side by side. A server may answer before an
    // upload is complete, or send 100 Continue and wait for the client, so the read must not wait
    // for the body.
    writeHeadOf(m_upstream, *m_requestWriter, &ForwardingConnection::relayRequestBody);
    readResponseHead();
}

void ForwardingConnection::relayRequestBody()
{
    relayBody(m_client, m_clientBuffer, m_request, m_requestChunk, m_upstream, *m_requestWriter, false);
}

void ForwardingConnection::readResponseHead()
{
    m_response = std::make_shared<ResponseParser>(static_cast<std::uint32_t>(m_hub.limits().maxResponseHead));
    // The answer to HEAD may state a Content-Length but carries no body; without this the parser
    // would wait for bytes that never come.
    if (m_request->get().method() == http::verb::head)
        m_response->skip(true);
    readHeadOf(m_upstream, m_upstreamBuffer, m_response, Stage::Exchange,
               &ForwardingConnection::responseHeadRead);
}

void ForwardingConnection::responseHeadRead(const error_code& ec)
{
    if (ec) {
        const std::string why =
            capitalised(nextHopName()) +
            (isParseError(ec) ? " sent an answer that could not be read: " + ec.message() + "."
                              : " closed the connection without an answer.");
        // No final answer has been started towards the client yet, so one of our own can still
        // take its place.
        return answerAndClose(ForwardingHeads::OwnAnswer(502, "Bad Gateway", why));
    }
    const unsigned status = m_response->get().result_int();
    if (status >= 100 && status < 200) {
        // After a 101 the bytes are no longer HTTP messages, and the exchange can relay nothing
        // else.
        if (status == 101)
            return answerAndClose(
                ForwardingHeads::OwnAnswer(502, "Bad Gateway", "The site switched protocols."));
        // An interim answer (100 Continue, 103 Early Hints) goes on with its fields, to a client
        // that knows them (HTTP/1.0 has none); the final answer follows.
        if (m_request->get().version() < 11)
            return readResponseHead();
        return writeToClient(ForwardingHeads::InterimForClient(m_response->get()),
                             &ForwardingConnection::readResponseHead);
    }
    reportReached();
    answerFinally();
}

// Sends the text and then calls the given member. The text lives in a shared string until the
// write ends, and the stage is recorded at the call, so callers must set m_stage beforehand.
void ForwardingConnection::writeToClient(std::string text, void (ForwardingConnection::*then)())
{
    const auto sent = std::make_shared<std::string>(std::move(text));
    asio::async_write(
        m_client, asio::buffer(*sent),
        [self = shared_from_this(), sent, stage = m_stage, then](const error_code& ec, std::size_t) {
            if (self->stepWent(stage, ec))
                (self.get()->*then)();
        });
}

// Sends the head held in m_response and then its body, for a site's answer as well as for a
// proxy's refusal of CONNECT. The stage must already be Exchange, or the handler of the head's
// write drops out and the body never follows.
void ForwardingConnection::answerFinally()
{
    auto& head = m_response->get();
    ForwardingHeads::ForClient(head, m_request->get().version());
    noteTraffic();
    m_responseWriter.emplace(head);
    writeHeadOf(m_client, *m_responseWriter, &ForwardingConnection::relayResponseBody);
}

// Writes the head alone; the body follows through the same writer in relayBody, which is why the
// writers are members and not locals.
template <class Writer>
void ForwardingConnection::writeHeadOf(tcp::socket& to, Writer& writer, void (ForwardingConnection::*then)())
{
    http::async_write_header(to, writer,
                             [self = shared_from_this(), then](const error_code& ec, std::size_t) {
                                 if (self->stepWent(Stage::Exchange, ec))
                                     (self.get()->*then)();
                             });
}

bool ForwardingConnection::bodyStepWent(const error_code& ec)
{
    // A body of buffers ends each chunk's read or write with need_buffer: no failure. A failure
    // cuts the message short, and the other side is told so.
    if (m_stage != Stage::Exchange)
        return false;
    if (ec && ec != http::error::need_buffer) {
        cutShort();
        return false;
    }
    return true;
}

// Unlike bodyStepWent, a failure here closes at once, without letting out what is still queued.
bool ForwardingConnection::stepWent(Stage stage, const error_code& ec)
{
    if (m_stage != stage)
        return false; // the connection has moved on (or closed) meanwhile
    if (ec) {
        closeNow();
        return false;
    }
    return true;
}

void ForwardingConnection::relayResponseBody()
{
    relayBody(m_upstream, m_upstreamBuffer, m_response, m_responseChunk, m_client, *m_responseWriter, true);
}

// Takes turns with writeBody: one read of at most a chunk, then its write, until the writer has
// finished the message. The next read starts only after the write, so a slow receiver slows the
// sender and one chunk per direction is enough. The references captured are to members, which self
// keeps alive.
template <class Parser, class Writer>
void ForwardingConnection::relayBody(tcp::socket& from, beast::flat_buffer& buffer,
                                     const std::shared_ptr<Parser>& parser, std::vector<char>& chunk,
                                     tcp::socket& to, Writer& writer, bool fromUpstream)
{
    if (writer.is_done()) {
        if (fromUpstream)
            closeGracefully(); // the answer is through: the connection's one exchange is over
        return;
    }
    auto& body = parser->get().body();
    // The source is exhausted but the writer is not finished: an empty body with more set to false
    // lets it write the ending, such as the last chunk of a chunked body.
    if (parser->is_done()) {
        body.data = nullptr;
        body.size = 0;
        body.more = false;
        return writeBody(from, buffer, parser, chunk, to, writer, fromUpstream);
    }
    if (chunk.empty())
        chunk.resize(m_hub.limits().chunk); // only a message with a body needs one
    body.data = chunk.data();
    body.size = chunk.size();
    // One read's worth at a time: what has arrived goes on at once (an event stream, a trickling
    // upload), not when the chunk is full.
    http::async_read_some(from, buffer, *parser,
                          [self = shared_from_this(), parser, &from, &buffer, &chunk, &to, &writer,
                           fromUpstream](const error_code& ec, std::size_t) {
                              if (!self->bodyStepWent(ec))
                                  return; // a reset, or a close within the body
                              auto& read = parser->get().body();
                              // The parser leaves in size the room it did not use. With a chunk of
                              // 1000 bytes and 600 left over, 400 have arrived, and that is what
                              // the writer must be given.
                              read.size = chunk.size() - read.size;
                              // No buffer when nothing came: an empty one would end a chunked body.
                              read.data = read.size > 0 ? chunk.data() : nullptr;
                              // If the parser finished with this read, the writer may end the
                              // message together with these bytes.
                              read.more = !parser->is_done();
                              self->noteTraffic();
                              self->writeBody(from, buffer, parser, chunk, to, writer, fromUpstream);
                          });
}

template <class Parser, class Writer>
void ForwardingConnection::writeBody(tcp::socket& from, beast::flat_buffer& buffer,
                                     const std::shared_ptr<Parser>& parser, std::vector<char>& chunk,
                                     tcp::socket& to, Writer& writer, bool fromUpstream)
{
    http::async_write(to, writer,
                      [self = shared_from_this(), parser, &from, &buffer, &chunk, &to, &writer,
                       fromUpstream](const error_code& ec, std::size_t) {
                          if (self->bodyStepWent(ec))
                              self->relayBody(from, buffer, parser, chunk, to, writer, fromUpstream);
                      });
}

void ForwardingConnection::askProxyForTunnel()
{
    auto& head = m_request->get();
    ForwardingHeads::ForUpstreamProxy(head);
    std::ostringstream text;
    // The base is the message without its body: the request line and the fields.
    text << head.base();
    const auto request = std::make_shared<std::string>(text.str());
    // An earlier attempt, given up by retire, may have left part of another proxy's answer here,
    // which would be parsed as the start of this one.
    m_upstreamBuffer.consume(m_upstreamBuffer.size());
    const unsigned attempt = m_attempt;
    // The write and the read of the answer are started together, and both handlers may fail. The
    // first failure answers the client and leaves Routing, so the second is dropped.
    asio::async_write(m_upstream, asio::buffer(*request),
                      [self = shared_from_this(), request, attempt](const error_code& ec, std::size_t) {
                          self->routeStepWent(attempt, ec); // on success the answer's read goes on
                      });
    m_response = std::make_shared<ResponseParser>(static_cast<std::uint32_t>(m_hub.limits().maxResponseHead));
    // readHeadOf would not do here: it compares only the stage, and after a restart the stage is
    // Routing again. The attempt number tells the old answer from the new.
    http::async_read_header(m_upstream, m_upstreamBuffer, *m_response,
                            [self = shared_from_this(), parser = m_response, attempt](
                                const error_code& ec, std::size_t) { self->proxyAnswered(attempt, ec); });
}

void ForwardingConnection::proxyAnswered(unsigned attempt, const error_code& ec)
{
    if (!routeStepWent(attempt, ec))
        return;
    const unsigned status = m_response->get().result_int();
    // Any 2xx opens the tunnel. Bytes that came behind the proxy's head stay in m_upstreamBuffer,
    // and openTunnel passes them on first.
    if (status >= 200 && status < 300)
        return confirmTunnel();
    // The proxy's refusal goes to the engine as it is (with its Proxy-Authenticate, say).
    m_hub.report({m_target->host, m_target->port, false,
                  "The proxy " + m_proxy->text() + " answered " + std::to_string(status) + " " +
                      std::string(m_response->get().reason()) + " for " + m_target->authority() + "."});
    // The connect deadline is still running. When it fires in this stage, deadlinePassed measures
    // the silence since the last traffic and sets a new deadline if that is short enough.
    m_stage = Stage::Exchange;
    answerFinally();
}

void ForwardingConnection::confirmTunnel()
{
    reportReached();
    // The stage is set before the write because writeToClient records it and openTunnel runs only
    // if it still holds.
    m_stage = Stage::Tunnel;
    writeToClient(std::string(TunnelOpened), &ForwardingConnection::openTunnel);
}

void ForwardingConnection::openTunnel()
{
    setDeadline(m_hub.limits().inactivity);
    noteTraffic();
    m_openDirections = 2;
    // What came along with the heads goes first.
    pumpWrite(false);
    pumpWrite(true);
}

// One step of one direction: read a piece, hand it to pumpWrite, which comes back here once it is
// written. The two directions loop independently, each with its own buffer, which is empty
// whenever a read begins.
void ForwardingConnection::pump(bool fromUpstream)
{
    tcp::socket& from = fromUpstream ? m_upstream : m_client;
    boost::beast::flat_buffer& buffer = fromUpstream ? m_upstreamBuffer : m_clientBuffer;
    from.async_read_some(buffer.prepare(m_hub.limits().chunk),
                         [self = shared_from_this(), fromUpstream](const error_code& ec, std::size_t n) {
                             if (self->m_stage != Stage::Tunnel)
                                 return;
                             tcp::socket& to = fromUpstream ? self->m_client : self->m_upstream;
                             if (ec == asio::error::eof) {
                                 // One side has finished: the other hears it and may still answer.
                                 error_code ignored;
                                 to.shutdown(tcp::socket::shutdown_send, ignored);
                                 // The first end takes the count from 2 to 1 and the other
                                 // direction goes on; the second takes it to 0 and closes both
                                 // sockets.
                                 if (--self->m_openDirections == 0)
                                     self->closeNow();
                                 return;
                             }
                             if (ec)
                                 return self->closeNow();
                             (fromUpstream ? self->m_upstreamBuffer : self->m_clientBuffer).commit(n);
                             self->noteTraffic();
                             self->pumpWrite(fromUpstream);
                         });
}

void ForwardingConnection::pumpWrite(bool fromUpstream)
{
    boost::beast::flat_buffer& buffer = fromUpstream ? m_upstreamBuffer : m_clientBuffer;
    // With nothing left over from the heads, the direction starts with a read.
    if (buffer.size() == 0)
        return pump(fromUpstream);
    tcp::socket& to = fromUpstream ? m_client : m_upstream;
    asio::async_write(to, buffer.data(),
                      [self = shared_from_this(), fromUpstream](const error_code& ec, std::size_t n) {
                          if (!self->stepWent(Stage::Tunnel, ec))
                              return;
                          (fromUpstream ? self->m_upstreamBuffer : self->m_clientBuffer).consume(n);
                          self->pump(fromUpstream);
                      });
}

// Moves the connection off an outdated route, in the way its stage allows: a pending attempt
// starts over, a tunnel is closed, and an exchange may finish within messageGrace.
void ForwardingConnection::retire()
{
    // A connection on the current route has nothing to change. One already retiring keeps its
    // first time limit, so that repeated switches cannot prolong an old exchange.
    if (m_retiring || m_generation == m_hub.generation())
        return;
    switch (m_stage) {
    case Stage::Waiting:
    case Stage::Head:
    case Stage::Closing:
        // Not routed yet: its request takes the new route when it is complete.
        return;
    case Stage::Routing: {
        // Nothing has gone the old way but a connection attempt: start again on the new route.
        error_code ignored;
        // Cancelling makes the old handlers come back with errors; route() has raised the attempt
        // number by then, so they are ignored and no failure is reported.
        m_resolver.cancel();
        m_upstream.close(ignored);
        return route();
    }
    case Stage::Tunnel:
        // A tunnel carries whatever the engine sends next, and the engine cannot tell: it goes
        // with the switch, and the engine opens a new one on the new route.
        return closeNow();
    case Stage::Exchange:
        m_retiring = true;
        break;
    }
    m_retireTimer.expires_after(m_hub.limits().messageGrace);
    m_retireTimer.async_wait([self = shared_from_this()](const error_code& ec) {
        if (!ec && self->m_stage == Stage::Exchange)
            self->cutShort(); // still not through: the engine must not take it for whole
    });
}

// One timer serves all stages, and setting it replaces the former limit. A wait that had already
// expired may still deliver its handler without an error, which is why the expiry is compared with
// the clock too.
void ForwardingConnection::setDeadline(std::chrono::milliseconds after)
{
    m_deadline.expires_after(after);
    m_deadline.async_wait([self = shared_from_this()](const error_code& ec) {
        if (ec || self->m_deadline.expiry() > Clock::now())
            return; // set anew meanwhile
        self->deadlinePassed();
    });
}

void ForwardingConnection::deadlinePassed()
{
    switch (m_stage) {
    case Stage::Routing:
        m_timedOut = true;
        return failNextHop(asio::error::timed_out);
    case Stage::Exchange:
    case Stage::Tunnel: {
        // Traffic only notes its time and leaves the timer alone, so the silence is worked out
        // here. With a limit of 60 seconds and the last traffic 45 seconds ago, the timer is set
        // for the remaining 15.
        const std::chrono::milliseconds silence = silenceSoFar();
        if (silence < m_hub.limits().inactivity)
            return setDeadline(m_hub.limits().inactivity - silence);
        // A message cut here is not whole, and its side must know.
        return m_stage == Stage::Exchange ? cutShort() : closeNow();
    }
    default:
        return closeNow(); // a silent or slow client, or one that does not take its last answer
    }
}

void ForwardingConnection::noteTraffic()
{
    m_lastTraffic = Clock::now();
}

std::chrono::milliseconds ForwardingConnection::silenceSoFar() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastTraffic);
}

// Ends the connection with an answer of its own. It may be called only while no final answer has
// been started, or the client would find this text in the middle of another message.
void ForwardingConnection::answerAndClose(const std::string& answer)
{
    m_stage = Stage::Closing;
    error_code ignored;
    m_resolver.cancel();
    m_upstream.close(ignored);
    setDeadline(m_hub.limits().linger);
    const auto text = std::make_shared<std::string>(answer);
    asio::async_write(m_client, asio::buffer(*text),
                      [self = shared_from_this(), text](const error_code& ec, std::size_t) {
                          if (ec)
                              return self->closeNow();
                          error_code ignoredShutdown;
                          // Only the sending side is closed, so the client sees the end of the
                          // answer while its remaining bytes are still taken in.
                          self->m_client.shutdown(tcp::socket::shutdown_send, ignoredShutdown);
                          self->drainClient();
                      });
}

void ForwardingConnection::closeGracefully()
{
    m_stage = Stage::Closing;
    error_code ignored;
    m_upstream.close(ignored);
    // The exchange is complete, so the grace period of a retired route no longer matters.
    m_retireTimer.cancel();
    setDeadline(m_hub.limits().linger);
    // Closing with unread bytes would reset the connection and could lose the answer's end.
    m_client.shutdown(tcp::socket::shutdown_send, ignored);
    drainClient();
}

// Reads and discards what the client still sends, such as the rest of a refused upload, until it
// closes or fails. A client that does neither is ended by the linger deadline.
void ForwardingConnection::drainClient()
{
    m_client.async_read_some(asio::buffer(m_drain),
                             [self = shared_from_this()](const error_code& ec, std::size_t) {
                                 if (ec)
                                     return self->closeNow();
                                 self->drainClient();
                             });
}

void ForwardingConnection::abort()
{
    closeNow();
}

void ForwardingConnection::closeNow()
{
    // Set first, so that the handlers woken by the cancellations below find the stage changed. The
    // object itself goes when the last of them releases its reference.
    m_stage = Stage::Closing;
    error_code ignored;
    m_resolver.cancel();
    m_deadline.cancel();
    m_retireTimer.cancel();
    m_flushTimer.cancel();
    if (m_abortive) {
        // A reset, not an end: the other side must not take what it got for the whole message.
        const asio::socket_base::linger none(true, 0);
        // A linger of zero makes close() discard unsent data and send a reset, so it has to be set
        // before the sockets are closed.
        m_client.set_option(none, ignored);
        m_upstream.set_option(none, ignored);
    }
    m_upstream.close(ignored);
    m_client.close(ignored);
}

void ForwardingConnection::cutShort()
{
    // What each side has been sent is still let out first (a reset drops what is unsent), within
    // the time a closing connection has.
    m_stage = Stage::Closing;
    // Turns the coming closeNow into a reset, whether awaitSent reaches it or the linger deadline
    // does.
    m_abortive = true;
    m_resolver.cancel();
    m_retireTimer.cancel();
    setDeadline(m_hub.limits().linger);
    awaitSent();
}

// The socket offers no event for "all acknowledged", so the queues are polled every 10 ms. A peer
// that never acknowledges cannot hold this up for longer than the linger deadline set in cutShort.
void ForwardingConnection::awaitSent()
{
    if (unsentBytes(m_client) == 0 && unsentBytes(m_upstream) == 0)
        return closeNow();
    m_flushTimer.expires_after(std::chrono::milliseconds(10));
    m_flushTimer.async_wait([self = shared_from_this()](const error_code& ec) {
        if (!ec && self->m_stage == Stage::Closing)
            self->awaitSent();
    });
}
