/*
 * Runs the judge's accept loop on a single-threaded io_context. Accepted sockets are counted in
 * total and per address, and those within the caps become connections that own themselves; their
 * closing callback takes the counts back. The counts have no lock, because handlers run on the
 * thread in run() and stop() from outside is posted to it. listen() has to succeed before run().
 */
#include "check/JudgeServer.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/AsioHeaders.h"
#include "check/JudgeConnection.h"
#include "check/ProxyChecker.h"

namespace veltrane {

using namespace net;

namespace {

// Out of descriptors (or memory for a socket): accepting again at once would spin on the
// processor until a client leaves, so the judge pauses first.
bool shortOfResources(const error_code& ec)
{
#ifndef _WIN32
    // ENFILE means the whole system's file table is full; asio's no_descriptors stands for the
    // process's own limit.
    if (ec.value() == ENFILE && ec.category() == boost::system::system_category()) {
        return true;
    }
#endif
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory;
}

constexpr std::chrono::milliseconds ResourcePause{100};

std::string addressOf(const tcp::socket& socket)
{
    error_code ec;
    asio::ip::address address = socket.remote_endpoint(ec).address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return ec ? std::string() : address.to_string();
}

} // namespace

class JudgeServer::Impl
{
public:
    explicit Impl(const JudgeLimits& wished) : limits(wished)
    {
        limits.maxConnections = ProxyChecker::socketCapFor(wished.maxConnections);
    }

    void accept()
    {
        acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
            // The second test catches an accept that had already completed when stop() closed the
            // acceptor; without it the loop would go on.
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
                return;
            }
            if (shortOfResources(ec)) {
                pause.expires_after(ResourcePause);
                pause.async_wait([this](const error_code& ec) {
                    if (!ec) {
                        accept();
                    }
                });
                return;
            }
            if (!ec) {
                admit(std::move(socket));
            }
            accept();
        });
    }

    // A connection over either cap is closed at once, unanswered.
    void admit(tcp::socket socket)
    {
        std::string client = addressOf(socket);
        // Creates a zero entry for a new address. A refusal removes it again, or refused addresses
        // would pile up in the map.
        std::size_t& fromClient = perAddress[client];
        // With a maxPerAddress of 16, the seventeenth connection finds 16 already open and is
        // refused; the socket closes as it goes out of scope.
        if (open >= limits.maxConnections || fromClient >= limits.maxPerAddress) {
            if (fromClient == 0) {
                perAddress.erase(client);
            }
            return;
        }
        ++open;
        ++fromClient;
        auto connection =
            std::make_shared<JudgeConnection>(std::move(socket), client, limits, [this, client] {
                --open;
                const auto found = perAddress.find(client);
                if (found != perAddress.end() && --found->second == 0) {
                    perAddress.erase(found);
                }
            });
        live.push_back(connection);
        connection->start();
        cleanup();
    }

    // The server keeps only weak hold of its clients: a connection ends when its last handler does.
    void cleanup()
    {
        for (auto it = live.begin(); it != live.end();) {
            it = it->expired() ? live.erase(it) : std::next(it);
        }
    }

    // Must run on the io thread. It ends everything that keeps io.run() busy: a signal wait left
    // pending would hold run() forever. A connection that dies during the loop changes the counts
    // but not `live`, so the iteration stays valid.
    void stop()
    {
        error_code ignored;
        acceptor.close(ignored);
        pause.cancel();
        if (signals) {
            signals->cancel(ignored);
        }
        for (const auto& weak : live) {
            if (auto connection = weak.lock()) {
                connection->close();
            }
        }
    }

    JudgeLimits limits;
    std::size_t open = 0; // before io: handlers that io destroys last still count down
    std::unordered_map<std::string, std::size_t> perAddress;
    // The acceptor, the timer and the signal set use io, so they are declared after it and
    // destroyed before it.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer pause{io};
    std::optional<asio::signal_set> signals;
    std::vector<std::weak_ptr<JudgeConnection>> live;
};

JudgeServer::JudgeServer(JudgeLimits limits) : m_impl(std::make_unique<Impl>(limits)) {}

JudgeServer::~JudgeServer() = default;

std::optional<std::string> JudgeServer::listen(const std::string& addressAndPort)
{
    // The last colon splits off the port, since IPv6 addresses hold colons too: "[::1]:8089" gives
    // ::1 and 8089.
    const std::size_t colon = addressAndPort.rfind(':');
    std::string host = addressAndPort.substr(0, colon);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string portText = colon == std::string::npos ? "" : addressAndPort.substr(colon + 1);
    error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    // 65536 is one above the highest port and marks text that is no port: "80x" stops after two of
    // three characters, and an empty text throws.
    unsigned long port = 65536;
    try {
        std::size_t used = 0;
        port = std::stoul(portText, &used);
        port = used == portText.size() ? port : 65536;
    } catch (const std::exception&) {
    }
    if (colon == std::string::npos || ec || port > 65535) {
        return "\"" + addressAndPort + "\" is not ADDRESS:PORT (an IP address and a port, e.g. 0.0.0.0:8089)";
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = m_impl->acceptor;
#ifndef _WIN32
    // On Windows the same option would let a second server take a port in use.
    const bool reuse = true;
#else
    const bool reuse = false;
#endif
    // The chain stops at the first failure, so `ec` holds its reason; closing uses another
    // variable to keep it for the message. The reuse option has to be set before bind().
    if (acceptor.open(endpoint.protocol(), ec) ||
        acceptor.set_option(tcp::acceptor::reuse_address(reuse), ec) || acceptor.bind(endpoint, ec) ||
        acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        error_code ignored;
        acceptor.close(ignored);
        return "cannot listen on " + addressAndPort + ": " + ec.message();
    }
    return std::nullopt;
}

// Gives the port really bound, which matters after asking for port 0; it is 0 when the server does
// not listen.
unsigned short JudgeServer::port() const
{
    error_code ec;
    return m_impl->acceptor.local_endpoint(ec).port();
}

const JudgeLimits& JudgeServer::limits() const
{
    return m_impl->limits;
}

void JudgeServer::run(bool stopOnInterrupt)
{
    if (stopOnInterrupt) {
        m_impl->signals.emplace(m_impl->io, SIGINT, SIGTERM);
        // The handler runs as normal code inside io.run(), not in the signal's context, so it may
        // call stop() directly.
        m_impl->signals->async_wait([this](const error_code& ec, int) {
            if (!ec) {
                m_impl->stop();
            }
        });
    }
    m_impl->accept();
    m_impl->io.run();
}

void JudgeServer::stop()
{
    // Posting moves the work to the thread in run(). A call made before run() stays queued and
    // ends it soon after it starts.
    asio::post(m_impl->io, [this] { m_impl->stop(); });
}

} // namespace veltrane
