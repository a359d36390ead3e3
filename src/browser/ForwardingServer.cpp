#include "browser/ForwardingServer.h"

#include "browser/ForwardingConnection.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <cstdio>
#include <future>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ForwardingServer::ForwardingServer(ForwardingLimits limits) : m_hub(limits) {}

ForwardingServer::~ForwardingServer()
{
    stop();
}

bool ForwardingServer::listen(std::string& error)
{
    if (!m_gate.listen([this](tcp::socket socket) { admit(std::move(socket)); }, error))
        return false;
    m_hub.setPort(m_gate.port());
    m_thread = std::thread([this] {
        auto work = asio::make_work_guard(m_hub.context());
        // A fault in one connection's step (out of memory, say) ends that step, not the point.
        for (;;) {
            try {
                m_hub.context().run();
                return;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "The browser's forwarding point dropped a connection: %s\n",
                             error.what());
            }
        }
    });
    return true;
}

void ForwardingServer::stop()
{
    if (!m_thread.joinable())
        return;
    m_hub.setPort(0);
    m_gate.stop();
    asio::post(m_hub.context(), [this] {
        for (ForwardingConnection* connection : std::unordered_set(m_hub.connections()))
            connection->abort();
        // What is still pending (a name lookup, say) does not hold the program up: its handler
        // goes with the context, and its connection with it.
        m_hub.context().stop();
    });
    m_thread.join();
}

void ForwardingServer::setUpstream(std::optional<veltrane::ProxyEndpoint> upstream)
{
    m_hub.setUpstream(std::move(upstream));
    if (!m_thread.joinable() || m_hub.context().stopped())
        return;
    // Waits for the server's thread, so that no connection of the old route takes a new request
    // once the switch has returned.
    std::promise<void> retired;
    std::future<void> done = retired.get_future();
    asio::post(m_hub.context(), [this, &retired] {
        retireAll();
        retired.set_value();
    });
    done.wait();
}

void ForwardingServer::admit(tcp::socket socket)
{
    // The place is taken here, so the cap holds for connections on their way to the point's
    // thread too, and a refusal never waits behind the point's traffic.
    if (!m_hub.takePlace())
        return ForwardingGate::TurnAway(socket, 503, "Service Unavailable", "Too many connections at once.");
    boost::system::error_code ec;
    const tcp::socket::protocol_type protocol = socket.local_endpoint(ec).protocol();
    const tcp::socket::native_handle_type handle = socket.release(ec);
    if (ec) {
        m_hub.givePlace();
        return;
    }
    tcp::socket moved(m_hub.context(), protocol, handle);
    asio::post(m_hub.context(), [this, moved = std::move(moved)]() mutable {
        std::make_shared<ForwardingConnection>(m_hub, std::move(moved))->start();
    });
}

void ForwardingServer::retireAll()
{
    for (ForwardingConnection* connection : std::unordered_set(m_hub.connections()))
        connection->retire();
}
