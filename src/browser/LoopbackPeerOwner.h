#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include <boost/asio/ip/tcp.hpp>

#include <optional>

// The user that owns the other end of a TCP connection on this machine, read from the kernel's
// tables of sockets (Linux: /proc/net/tcp and tcp6): the connection seen from the other end has
// the peer's endpoint as its local one. Nothing when it cannot be told (the other end has gone,
// or the system keeps no such table).
std::optional<unsigned> LoopbackPeerOwner(const boost::asio::ip::tcp::endpoint& local,
                                          const boost::asio::ip::tcp::endpoint& peer);
