#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

// The forwarding point's door, on a thread of its own: it accepts on 127.0.0.1 and asks the
// kernel who owns the other end of each connection before anything is read from it. Only
// connections of this process's own user are handed on; every other one is turned away here, so
// a flood of connections from another user costs the point's own thread nothing and its refusals
// never wait behind the point's traffic.
class ForwardingGate final
{
public:
    // Called on the gate's thread with a connection of the point's own user.
    using Admit = std::function<void(boost::asio::ip::tcp::socket socket)>;

    ForwardingGate();
    ~ForwardingGate();

    // Listens on 127.0.0.1 (any free port) and starts the thread; false with the reason otherwise.
    bool listen(Admit admit, std::string& error);
    unsigned short port() const { return m_port; }
    // Closes the door and ends the thread; connections already handed on are not the gate's.
    void stop();

    // Refused at the door: a short answer if the socket takes it at once, then the close.
    static void TurnAway(boost::asio::ip::tcp::socket& socket, int status, std::string_view reason,
                         std::string_view why);

    ForwardingGate(const ForwardingGate&) = delete;
    ForwardingGate& operator=(const ForwardingGate&) = delete;

private:
    void accept();
    void decide(boost::asio::ip::tcp::socket socket);
    static bool isOwnUser(const boost::asio::ip::tcp::socket& socket);

    boost::asio::io_context m_context;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_acceptPause;
    Admit m_admit;
    unsigned short m_port = 0;
    std::thread m_thread;
};
