#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include "browser/ForwardingGate.h"
#include "browser/ForwardingHub.h"

#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <string>
#include <thread>

// The forwarding point on 127.0.0.1: its door (ForwardingGate, which lets in only the programs of
// its own user) and its own thread running all the connections let in. It holds the route (an upstream proxy,
// or none: straight to the sites) and, on a switch, retires every connection that was routed the old way.
class ForwardingServer final
{
public:
    using Outcome = ForwardingHub::Outcome;
    using OutcomeHandler = ForwardingHub::OutcomeHandler;

    explicit ForwardingServer(ForwardingLimits limits = {});
    ~ForwardingServer();

    // Listens on 127.0.0.1 (any free port) and starts the thread; false with the reason otherwise.
    bool listen(std::string& error);
    unsigned short port() const { return m_hub.port(); }
    bool isListening() const { return m_hub.port() != 0; }
    // Closes every connection and ends the thread.
    void stop();

    // Every request that starts after this returns takes the new route; connections of the old
    // route finish what they carry and close (see ForwardingLimits for the bounds).
    void setUpstream(std::optional<veltrane::ProxyEndpoint> upstream);
    std::optional<veltrane::ProxyEndpoint> upstream() const { return m_hub.route().upstream; }

    // Set before listening; called on the server's thread.
    void setOutcomeHandler(OutcomeHandler handler) { m_hub.setOutcomeHandler(std::move(handler)); }

    ForwardingServer(const ForwardingServer&) = delete;
    ForwardingServer& operator=(const ForwardingServer&) = delete;

private:
    // On the gate's thread: within the cap, the connection goes to the point's thread.
    void admit(boost::asio::ip::tcp::socket socket);
    void retireAll();

    ForwardingHub m_hub;
    ForwardingGate m_gate;
    std::thread m_thread;
};
