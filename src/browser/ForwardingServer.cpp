#include "browser/ForwardingServer.h"

#include "browser/ForwardingConnection.h"
#include "browser/ForwardingHeads.h"
#include "browser/LoopbackPeerOwner.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <cstdio>
#include <future>
#include <unistd.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Refused at the door: a short answer if the socket takes it at once, then the close.
void turnAway(tcp::socket& socket, int status, std::string_view reason, std::string_view why)
{
    boost::system::error_code ignored;
    socket.non_blocking(true, ignored);
    const std::string answer = ForwardingHeads::OwnAnswer(status, reason, why);
    socket.write_some(asio::buffer(answer), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

} // namespace

ForwardingServer::ForwardingServer(ForwardingLimits limits)
    : m_hub(limits), m_acceptor(m_hub.context()), m_acceptPause(m_hub.context())
{}

ForwardingServer::~ForwardingServer()
{
    stop();
}

bool ForwardingServer::listen(std::string& error)
{
    boost::system::error_code ec;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        m_acceptor.bind(endpoint, ec);
    if (!ec)
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    m_hub.setPort(m_acceptor.local_endpoint().port());
    accept();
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
    asio::post(m_hub.context(), [this] {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_acceptPause.cancel();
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

void ForwardingServer::accept()
{
    m_acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (ec) {
            // Out of files, say: the waiting connections stay queued a moment rather than spin.
            m_acceptPause.expires_after(std::chrono::milliseconds(100));
            m_acceptPause.async_wait([this](const boost::system::error_code& waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        admit(std::move(socket));
        accept();
    });
}

void ForwardingServer::admit(tcp::socket socket)
{
    if (!isOwnUser(socket)) {
        turnAway(socket, 403, "Forbidden", "This forwarding point serves only the programs of its own user.");
        return;
    }
    if (m_hub.connections().size() >= m_hub.limits().maxConnections) {
        turnAway(socket, 503, "Service Unavailable", "Too many connections at once.");
        return;
    }
    std::make_shared<ForwardingConnection>(m_hub, std::move(socket))->start();
}

bool ForwardingServer::isOwnUser(const tcp::socket& socket) const
{
    boost::system::error_code localError, peerError;
    const tcp::endpoint local = socket.local_endpoint(localError);
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    if (localError || peerError)
        return false;
    const std::optional<unsigned> owner = LoopbackPeerOwner(local, peer);
#ifdef __linux__
    return owner && *owner == static_cast<unsigned>(::geteuid());
#else
    return !owner || *owner == static_cast<unsigned>(::geteuid());
#endif
}

void ForwardingServer::retireAll()
{
    for (ForwardingConnection* connection : std::unordered_set(m_hub.connections()))
        connection->retire();
}
