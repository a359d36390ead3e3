#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include "browser/ForwardingLimits.h"
#include "proxy/system/ProxyEndpoint.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

class ForwardingConnection;

// The forwarding point's listening side on 127.0.0.1, with its own thread running all its
// connections. It holds the route (an upstream proxy, or none: straight to the sites) and, on a
// switch, retires every connection that was routed the old way.
class ForwardingServer final
{
public:
    // Told on the server's thread whether the next hop towards a site could be reached.
    struct Outcome
    {
        std::string host; // as the request named it
        int port = 0;
        bool reached = false;
        std::string failure; // what went wrong, for a person to read
    };
    using OutcomeHandler = std::function<void(const Outcome&)>;

    explicit ForwardingServer(ForwardingLimits limits = {});
    ~ForwardingServer();

    // Listens on 127.0.0.1 (any free port) and starts the thread; false with the reason otherwise.
    bool listen(std::string& error);
    unsigned short port() const { return m_port; }
    bool isListening() const { return m_port != 0; }
    // Closes every connection and ends the thread.
    void stop();

    // Every request that starts after this returns takes the new route; connections of the old
    // route finish what they carry and close (see ForwardingLimits for the bounds).
    void setUpstream(std::optional<veltrane::ProxyEndpoint> upstream);
    std::optional<veltrane::ProxyEndpoint> upstream() const;

    // Set before the first connection; called on the server's thread.
    void setOutcomeHandler(OutcomeHandler handler) { m_outcomeHandler = std::move(handler); }

    ForwardingServer(const ForwardingServer&) = delete;
    ForwardingServer& operator=(const ForwardingServer&) = delete;

private:
    friend class ForwardingConnection;

    struct Route
    {
        std::optional<veltrane::ProxyEndpoint> upstream;
        std::uint64_t generation = 0;
    };

    void accept();
    void admit(boost::asio::ip::tcp::socket socket);
    bool isOwnUser(const boost::asio::ip::tcp::socket& socket) const;
    void retireAll();

    // For the connections, on the server's thread.
    Route route() const;
    std::uint64_t generation() const;
    const ForwardingLimits& limits() const { return m_limits; }
    boost::asio::io_context& context() { return m_context; }
    void enter(ForwardingConnection* connection) { m_connections.insert(connection); }
    void leave(ForwardingConnection* connection) { m_connections.erase(connection); }
    void report(const Outcome& outcome) const;

    const ForwardingLimits m_limits;
    std::unordered_set<ForwardingConnection*> m_connections; // outlives the context's handlers
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_acceptPause;
    std::thread m_thread;
    unsigned short m_port = 0;
    OutcomeHandler m_outcomeHandler;

    mutable std::mutex m_routeMutex;
    Route m_route;
};
