#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include "browser/ForwardingParser.h"
#include "browser/ProxyRequestHead.h"
#include "proxy/system/ProxyEndpoint.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/serializer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ForwardingHub;

// One connection of the browser engine to the forwarding point, on the point's thread. It reads
// one request head (framed by Beast's parser, within the head's limits), takes the route of that
// moment, and then either forwards that one request and its answer, framed both ways, closing
// the connection after the answer, or opens a tunnel (CONNECT) that lives until either side ends
// it, a time limit passes or a switch closes it. Each direction has at most one chunk in flight:
// a side is not read while the other has not taken what came before, and what is read goes on at
// once. A message cut short on one side (a reset, a close within the body, a time limit) resets
// the other side's connection once what came before is out, so that it never looks whole.
class ForwardingConnection final : public std::enable_shared_from_this<ForwardingConnection>
{
public:
    ForwardingConnection(ForwardingHub& hub, boost::asio::ip::tcp::socket client);
    ~ForwardingConnection();

    void start();
    // After a switch: a connection routed the old way finishes its message within the limits'
    // grace time; a tunnel closes at once; one still connecting takes the new route instead.
    void retire();
    // Ends everything at once (the point stops).
    void abort();

private:
    enum class Stage { Waiting, Head, Routing, Exchange, Tunnel, Closing };
    using RequestParser = ForwardingParser<true>;
    using ResponseParser = ForwardingParser<false>;
    using RequestWriter = boost::beast::http::request_serializer<boost::beast::http::buffer_body>;
    using ResponseWriter = boost::beast::http::response_serializer<boost::beast::http::buffer_body>;
    using Clock = std::chrono::steady_clock;

    // The request head.
    void readHead();
    void headRead(const boost::system::error_code& ec);
    // Reads a head into the parser; the handler runs if the connection is still at that stage.
    template <class Parser>
    void readHeadOf(boost::asio::ip::tcp::socket& from, boost::beast::flat_buffer& buffer,
                    const std::shared_ptr<Parser>& parser, Stage stage,
                    void (ForwardingConnection::*headRead)(const boost::system::error_code&));
    // The route and the next hop.
    void route();
    void resolved(unsigned attempt, const boost::system::error_code& ec,
                  const boost::asio::ip::tcp::resolver::results_type& results);
    void connected(unsigned attempt, const boost::system::error_code& ec);
    // Whether a step of the routing goes on: it belongs to the attempt under way, and it went
    // through (a failed one answers the engine with the reason).
    bool routeStepWent(unsigned attempt, const boost::system::error_code& ec);
    void watchClientLeaving();
    void failNextHop(const boost::system::error_code& ec);
    std::string nextHopName() const;
    void reportReached();
    // A plain request and its answer.
    void sendRequest();
    void relayRequestBody();
    void readResponseHead();
    void responseHeadRead(const boost::system::error_code& ec);
    void answerFinally();
    void relayResponseBody();
    // Writes a message's head; then the next step if the exchange still runs.
    template <class Writer>
    void writeHeadOf(boost::asio::ip::tcp::socket& to, Writer& writer, void (ForwardingConnection::*then)());
    // One message's body, a chunk at a time (the request's to the next hop, the answer's to the
    // browser): the next chunk is read only once the one before has been written.
    template <class Parser, class Writer>
    void relayBody(boost::asio::ip::tcp::socket& from, boost::beast::flat_buffer& buffer,
                   const std::shared_ptr<Parser>& parser, std::vector<char>& chunk,
                   boost::asio::ip::tcp::socket& to, Writer& writer, bool fromUpstream);
    template <class Parser, class Writer>
    void writeBody(boost::asio::ip::tcp::socket& from, boost::beast::flat_buffer& buffer,
                   const std::shared_ptr<Parser>& parser, std::vector<char>& chunk,
                   boost::asio::ip::tcp::socket& to, Writer& writer, bool fromUpstream);
    // A tunnel.
    void askProxyForTunnel();
    void proxyAnswered(unsigned attempt, const boost::system::error_code& ec);
    // The tunnel's "200 Connection established" to the engine, and then the tunnel.
    void confirmTunnel();
    void openTunnel();
    void pump(bool fromUpstream);
    void pumpWrite(bool fromUpstream);
    // Time limits and the end.
    void setDeadline(std::chrono::milliseconds after);
    void deadlinePassed();
    void noteTraffic();
    std::chrono::milliseconds silenceSoFar() const;
    // Words of the point's own to the engine (an interim answer, a tunnel's confirmation); then the
    // next step if the connection is still at the stage it was in.
    void writeToClient(std::string text, void (ForwardingConnection::*then)());
    // Whether a step's handler goes on: the connection is still at the stage that started the
    // step, and the step went through (a failed one closes the connection).
    bool stepWent(Stage stage, const boost::system::error_code& ec);
    bool bodyStepWent(const boost::system::error_code& ec);
    void answerAndClose(const std::string& answer);
    void closeGracefully();
    void drainClient();
    void closeNow();
    // The message in flight cannot be completed: both connections are reset once what each has
    // been sent is out.
    void cutShort();
    void awaitSent();

    ForwardingHub& m_hub;
    boost::asio::ip::tcp::socket m_client;
    boost::asio::ip::tcp::socket m_upstream;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::steady_timer m_deadline;
    boost::asio::steady_timer m_retireTimer;
    boost::asio::steady_timer m_flushTimer;
    boost::beast::flat_buffer m_clientBuffer;
    boost::beast::flat_buffer m_upstreamBuffer;
    std::shared_ptr<RequestParser> m_request;
    std::shared_ptr<ResponseParser> m_response;
    std::optional<RequestWriter> m_requestWriter;
    std::optional<ResponseWriter> m_responseWriter;
    std::vector<char> m_requestChunk;
    std::vector<char> m_responseChunk;
    std::array<char, 4096> m_drain{};

    std::optional<veltrane::ProxyRequestHead> m_target;
    std::optional<veltrane::ProxyEndpoint> m_proxy; // the route's upstream proxy, if any
    std::uint64_t m_generation = 0;
    unsigned m_attempt = 0;
    Stage m_stage = Stage::Waiting;
    bool m_retiring = false;
    bool m_timedOut = false;
    bool m_watchingClient = false;
    bool m_abortive = false;
    int m_openDirections = 0;
    Clock::time_point m_lastTraffic = Clock::now();
};
