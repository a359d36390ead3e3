#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include <boost/asio/ip/tcp.hpp>

#include <optional>

// The user that owns the other end of a TCP connection on this machine, asked of the kernel for
// that one connection (Linux: the socket diagnostics of netlink, for the exact address pair): the
// connection seen from the other end has the peer's endpoint as its local one. Only an
// established other end counts: one that has closed is no longer held by its program (the kernel
// shows it as its own), so it tells nothing. Nothing when it cannot be told.
std::optional<unsigned> LoopbackPeerOwner(const boost::asio::ip::tcp::endpoint& local,
                                          const boost::asio::ip::tcp::endpoint& peer);
