#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstdint>
#include <limits>

// Beast's parser for a message whose body is relayed a chunk at a time, refusing a field too long
// for Beast's own field store (which would throw from inside the read, past every handler) as a
// head over its limit.
template <bool isRequest>
class ForwardingParser final : public boost::beast::http::parser<isRequest, boost::beast::http::buffer_body>
{
public:
    ForwardingParser(std::uint32_t headLimit)
    {
        this->header_limit(headLimit);
        // Boost 1.74 reads "no limit" (none) as a limit below every length: the largest number it is.
        this->body_limit(std::numeric_limits<std::uint64_t>::max());
    }

private:
    void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                       boost::beast::string_view value, boost::beast::error_code& ec) override
    {
        constexpr std::size_t Largest = std::numeric_limits<std::uint16_t>::max() - 2;
        if (nameText.size() > Largest || value.size() > Largest) {
            ec = boost::beast::http::error::header_limit;
            return;
        }
        ec = {};
        this->get().insert(name, nameText, value);
    }
};
