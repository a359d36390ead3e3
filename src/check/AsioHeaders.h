#pragma once

// Boost 1.74's Asio uses std::exchange without including <utility>, which GCC 12 in C++20 mode
// no longer brings in through other headers.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace veltrane::net {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;
} // namespace veltrane::net
