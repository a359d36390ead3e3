/*
 * Serves one judge client: reads the request's head, sends back a JSON description of it and
 * closes. Each asynchronous step holds a shared pointer to the connection, so the object lives as
 * long as a handler is pending; when the last one is gone, the destructor closes the socket and
 * reports to the owner through the callback.
 */
#include "check/JudgeConnection.h"

#include "check/JudgeAnswer.h"

namespace veltrane {

using namespace net;

JudgeConnection::JudgeConnection(tcp::socket socket, std::string client, const JudgeLimits& limits,
                                 std::function<void()> closed)
    : m_stream(std::move(socket)), m_client(std::move(client)), m_closed(std::move(closed))
{
    m_parser.header_limit(static_cast<std::uint32_t>(limits.headLimit));
    // Set once and not renewed, so reading the head and writing the answer share this time.
    m_stream.expires_after(limits.perConnection);
}

JudgeConnection::~JudgeConnection()
{
    close();
    m_closed();
}

// The connection must already be owned by a shared_ptr, or shared_from_this() throws. A request's
// body is never read.
void JudgeConnection::start()
{
    http::async_read_header(
        m_stream, m_buffer, m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec == http::error::header_limit) {
                self->answer(http::status::request_header_fields_too_large, "{\"error\":\"head too big\"}\n",
                             "application/json");
                return;
            }
            if (ec == beast::error::timeout || ec == asio::error::operation_aborted ||
                ec == asio::error::eof || ec == http::error::end_of_stream) {
                return; // a client too slow or gone: closed without a word
            }
            if (ec) {
                self->answer(http::status::bad_request, "{\"error\":\"not an HTTP request\"}\n",
                             "application/json");
                return;
            }
            JudgeAnswer seen;
            seen.client = self->m_client;
            const http::request<http::empty_body>& request = self->m_parser.get();
            for (const auto& field : request) {
                seen.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            }
            self->answer(http::status::ok,
                         seen.json(std::string(request.method_string()), std::string(request.target())),
                         "application/json");
        });
}

// The message is a member because async_write needs it until the write ends.
void JudgeConnection::answer(http::status status, std::string body, const char* type)
{
    m_response = http::response<http::string_body>{status, 11};
    m_response.set(http::field::content_type, type);
    m_response.set(http::field::cache_control, "no-store");
    m_response.set("X-Content-Type-Options", "nosniff");
    m_response.set(http::field::connection, "close");
    m_response.body() = std::move(body);
    // Sets Content-Length from the body, so it must follow the assignment above.
    m_response.prepare_payload();
    http::async_write(m_stream, m_response,
                      [self = shared_from_this()](const error_code&, std::size_t) { self->close(); });
}

// May run several times: after the answer, from the server's stop() and in the destructor. Errors
// of an already closed socket are ignored, and pending operations end as aborted.
void JudgeConnection::close()
{
    error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
}

} // namespace veltrane
