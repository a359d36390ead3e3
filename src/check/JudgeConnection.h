/*
 * Declares the connection object that the judge server creates for a client it admits; it keeps
 * itself alive through its pending handlers and tells the server when it is gone.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "check/AsioHeaders.h"
#include "check/JudgeServer.h"

namespace veltrane {

// One client of the judge: its request's head is read under the limits, answered and closed.
class JudgeConnection final : public std::enable_shared_from_this<JudgeConnection>
{
public:
    JudgeConnection(net::tcp::socket socket, std::string client, const JudgeLimits& limits,
                    std::function<void()> closed);
    ~JudgeConnection();
    JudgeConnection(const JudgeConnection&) = delete;
    JudgeConnection& operator=(const JudgeConnection&) = delete;

    void start();
    void close();

private:
    void answer(net::http::status status, std::string body, const char* type);

    net::beast::tcp_stream m_stream;
    net::beast::flat_buffer m_buffer;
    net::http::request_parser<net::http::empty_body> m_parser;
    net::http::response<net::http::string_body> m_response;
    std::string m_client;
    // Called once, from the destructor, so what it captures must outlive the connection.
    std::function<void()> m_closed;
};

} // namespace veltrane
