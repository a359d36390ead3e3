#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include "browser/ForwardingLimits.h"
#include "proxy/system/ProxyEndpoint.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

class ForwardingConnection;

// What the forwarding point's connections share: the I/O context of the point's thread, the
// limits, the route with its generation (one more at each switch), the connections open, and
// where the outcome of each next hop is told.
class ForwardingHub final
{
public:
    struct Route
    {
        std::optional<veltrane::ProxyEndpoint> upstream;
        std::uint64_t generation = 0;
    };

    // Whether the next hop towards a site could be reached.
    struct Outcome
    {
        std::string host; // as the request named it
        int port = 0;
        bool reached = false;
        std::string failure; // what went wrong, for a person to read
    };
    using OutcomeHandler = std::function<void(const Outcome&)>;

    explicit ForwardingHub(ForwardingLimits limits) : m_limits(limits) {}

    boost::asio::io_context& context() { return m_context; }
    const ForwardingLimits& limits() const { return m_limits; }
    // The point's own port, which no request may lead back to.
    unsigned short port() const { return m_port; }
    void setPort(unsigned short port) { m_port = port; }

    // Thread-safe.
    Route route() const;
    std::uint64_t generation() const { return route().generation; }
    void setUpstream(std::optional<veltrane::ProxyEndpoint> upstream);

    // Thread-safe: a place among the limit's connections, taken at the door before the connection
    // reaches the point's thread, and given back when it ends; false when all are taken.
    bool takePlace();
    void givePlace() { --m_places; }

    // On the point's thread. A connection that leaves gives its place back.
    void enter(ForwardingConnection* connection) { m_connections.insert(connection); }
    void leave(ForwardingConnection* connection)
    {
        m_connections.erase(connection);
        givePlace();
    }
    const std::unordered_set<ForwardingConnection*>& connections() const { return m_connections; }
    void setOutcomeHandler(OutcomeHandler handler) { m_outcomeHandler = std::move(handler); }
    void report(const Outcome& outcome) const;

private:
    const ForwardingLimits m_limits;
    std::unordered_set<ForwardingConnection*> m_connections; // outlives the context's handlers
    boost::asio::io_context m_context;
    std::atomic<std::size_t> m_places = 0;
    std::atomic<unsigned short> m_port = 0; // set on the application's thread, read on the point's
    OutcomeHandler m_outcomeHandler;
    mutable std::mutex m_routeMutex;
    Route m_route;
};
