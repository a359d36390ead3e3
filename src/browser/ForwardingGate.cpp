/*
 * Runs an accept loop on a thread of its own: a bound socket is opened, the callback stored and
 * the thread started, and each accepted connection is then either moved into the callback or
 * answered with 403 and closed. Once the thread runs, the acceptor and the pause timer are used
 * from its handlers alone and need no lock, so stopping posts the close to that thread and joins
 * it.
 */
#include "browser/ForwardingGate.h"

#include "browser/ForwardingHeads.h"
#include "browser/LoopbackPeerOwner.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <unistd.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ForwardingGate::ForwardingGate() : m_acceptor(m_context), m_acceptPause(m_context) {}

ForwardingGate::~ForwardingGate()
{
    stop();
}

bool ForwardingGate::listen(Admit admit, std::string& error)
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
    m_admit = std::move(admit);
    // Binding to port 0 lets the system pick, so the real number has to be read back from the
    // bound socket.
    m_port = m_acceptor.local_endpoint().port();
    accept();
    m_thread = std::thread([this] {
        auto work = asio::make_work_guard(m_context);
        m_context.run();
    });
    return true;
}

void ForwardingGate::stop()
{
    // Without a running thread there is nothing to end, so a second call, such as the destructor's
    // after an explicit stop, does nothing.
    if (!m_thread.joinable())
        return;
    asio::post(m_context, [this] {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_acceptPause.cancel();
        m_context.stop();
    });
    m_thread.join();
    m_port = 0;
}

void ForwardingGate::accept()
{
    m_acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (ec) {
            // Out of files, say: the waiting connections stay queued a moment rather than spin.
            m_acceptPause.expires_after(std::chrono::milliseconds(100));
            // Cancelling the timer completes this wait with an error, and then no new accept is
            // started.
            m_acceptPause.async_wait([this](const boost::system::error_code& waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        decide(std::move(socket));
        accept();
    });
}

void ForwardingGate::decide(tcp::socket socket)
{
    if (!isOwnUser(socket))
        return TurnAway(socket, 403, "Forbidden",
                        "This forwarding point serves only the programs of its own user.");
    m_admit(std::move(socket));
}

bool ForwardingGate::isOwnUser(const tcp::socket& socket)
{
    boost::system::error_code localError, peerError;
    const tcp::endpoint local = socket.local_endpoint(localError);
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    if (localError || peerError)
        return false;
    // Asked now, before a byte is read: the other end is still the program that connected only
    // while it is established, and a closed one is refused with everything else unknown.
    const std::optional<unsigned> owner = LoopbackPeerOwner(local, peer);
#ifdef __linux__
    // On Linux an owner that cannot be found means refusal; elsewhere only a known, different
    // owner does.
    return owner && *owner == static_cast<unsigned>(::geteuid());
#else
    return !owner || *owner == static_cast<unsigned>(::geteuid());
#endif
}

void ForwardingGate::TurnAway(tcp::socket& socket, int status, std::string_view reason, std::string_view why)
{
    boost::system::error_code ignored;
    // Non-blocking, so a peer that does not read cannot hold up the accept loop; the answer may go
    // out in part or not at all.
    socket.non_blocking(true, ignored);
    const std::string answer = ForwardingHeads::OwnAnswer(status, reason, why);
    socket.write_some(asio::buffer(answer), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}
