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
// head over its limit. A message framed by more than one Transfer-Encoding or Content-Length line,
// or a Content-Length list ("3, 3"), is refused: Beast reads such a head its own way, and the head
// written on from its fields could be framed otherwise, leaving the next hop a body out of step.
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
        if (!this->is_header_done() && !isSingleFraming(name, value)) {
            ec = name == boost::beast::http::field::content_length
                     ? boost::beast::http::error::bad_content_length
                     : boost::beast::http::error::bad_transfer_encoding;
            return;
        }
        ec = {};
        this->get().insert(name, nameText, value);
    }

    bool isSingleFraming(boost::beast::http::field name, boost::beast::string_view value) const
    {
        using boost::beast::http::field;
        if (name != field::content_length && name != field::transfer_encoding)
            return true;
        if (this->get().count(name) > 0)
            return false;
        return name != field::content_length || value.find(',') == boost::beast::string_view::npos;
    }
};
