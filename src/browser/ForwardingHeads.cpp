/*
 * Rewrites parsed heads in place before they are sent on, and builds the point's own answers as
 * text. The three functions that adapt a head for its next hop first strip what belonged to the
 * old connection and then set their own fields; in the other order the stripping would remove what
 * they had just set.
 */
#include "browser/ForwardingHeads.h"

#include "browser/ProxyRequestHead.h"
#include "proxy/AsciiText.h"

#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/write.hpp>

#include <sstream>
#include <vector>

namespace ForwardingHeads {

namespace http = boost::beast::http;

namespace {

// Names are copied out before anything is erased, since erasing a field frees the text that the
// iterators and tokens refer to. With "Connection: close, X-Trace, Host", X-Trace goes and Host
// stays; "close" matches no field unless one has that name.
template <bool isRequest> void dropHopByHop(http::header<isRequest>& head)
{
    // The fields that Connection names go too, but never those that frame the message or name its site.
    std::vector<std::string> named;
    const auto fields = head.equal_range(http::field::connection);
    for (auto it = fields.first; it != fields.second; ++it) {
        for (const auto token : http::token_list(it->value()))
            named.emplace_back(token);
    }
    for (const std::string& name : named) {
        const http::field field = http::string_to_field(name);
        if (field != http::field::content_length && field != http::field::transfer_encoding &&
            field != http::field::host)
            head.erase(name);
    }
    for (const http::field field :
         {http::field::connection, http::field::keep_alive, http::field::proxy_connection,
          http::field::upgrade, http::field::te, http::field::trailer})
        head.erase(field);
}

void dropProxyFields(RequestHeader& head)
{
    // Collected first, because erasing inside the loop would invalidate its iterator; a name
    // listed twice is harmless, as the first erase takes every field of that name.
    std::vector<std::string> names;
    for (const auto& field : head) {
        const std::string name(field.name_string());
        if (veltrane::AsciiLowered(name).starts_with("proxy-"))
            names.push_back(name);
    }
    for (const std::string& name : names)
        head.erase(name);
}

// Works on one character at a time, so the ampersands it writes are not escaped again: "a<b & c"
// becomes "a&lt;b &amp; c".
std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

void ForUpstreamProxy(RequestHeader& head)
{
    dropHopByHop(head);
    // A CONNECT gets no "close", since its connection is to carry on as the tunnel.
    if (head.method() != http::verb::connect)
        head.set(http::field::connection, "close");
}

void ForOrigin(RequestHeader& head, const veltrane::ProxyRequestHead& target)
{
    dropHopByHop(head);
    dropProxyFields(head);
    head.target(target.path);
    // The address is what the engine asked for: a Host field saying otherwise does not count.
    const std::string authority = target.authority();
    // For port 80 the text is cut at its last colon, so "example.org:80" gives "example.org";
    // searching from the end passes over the colons within an IPv6 address.
    head.set(http::field::host, target.port == 80 ? authority.substr(0, authority.rfind(':')) : authority);
    head.set(http::field::connection, "close");
}

void ForClient(ResponseHeader& head, unsigned clientVersion)
{
    dropHopByHop(head);
    if (clientVersion < 11)
        head.erase(http::field::transfer_encoding); // the body goes on unchunked, the close ends it
    head.set(http::field::connection, "close");
    head.set(http::field::proxy_connection, "close");
}

std::string InterimForClient(ResponseHeader& head)
{
    dropHopByHop(head);
    // Beast writes HTTP/1.1 as 11. No "Connection: close" is set here, because the final answer
    // still has to follow on this connection.
    head.version(11);
    std::ostringstream text;
    text << head;
    return text.str();
}

std::string OwnAnswer(int status, std::string_view reason, std::string_view why)
{
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                             std::to_string(status) + " " + std::string(reason) +
                             "</title></head><body><h1>" + std::string(reason) + "</h1><p>" + escaped(why) +
                             "</p></body></html>\n";
    // The length counts the finished page's bytes, after escaping, so the page has to be complete
    // first.
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n" + page;
}

} // namespace ForwardingHeads
