#pragma once

// Boost 1.74's Asio needs this before it under C++20 with GCC 12.
#include <utility>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

#include <string>
#include <string_view>

namespace veltrane {
struct ProxyRequestHead;
}

// The heads the forwarding point sends on: every one that the parser has read, with what belongs
// to one connection only (Connection and the fields it names, Keep-Alive, Proxy-Connection, Upgrade,
// TE) taken out, and each connection closing after its one message. Trailers are not passed on, so
// neither is a Trailer field announcing them.
namespace ForwardingHeads {

using RequestHeader = boost::beast::http::request_header<>;
using ResponseHeader = boost::beast::http::response_header<>;

// To an upstream proxy: the absolute address stays, and so do the Proxy-* fields (its credentials).
void ForUpstreamProxy(RequestHeader& head);
// To the site itself: origin form, the Host of the address, no Proxy-* field.
void ForOrigin(RequestHeader& head, const veltrane::ProxyRequestHead& target);
// To the engine: the answer closes its connection, so the next request is routed afresh. An
// HTTP/1.0 client knows no chunks: its answer's body then runs until the close.
void ForClient(ResponseHeader& head, unsigned clientVersion);
// An interim answer (100 Continue, 103 Early Hints) to the engine, with its fields, as text.
std::string InterimForClient(ResponseHeader& head);

// A complete answer of the point's own ("HTTP/1.1 502 Bad Gateway" with a small page saying why).
std::string OwnAnswer(int status, std::string_view reason, std::string_view why);

} // namespace ForwardingHeads
