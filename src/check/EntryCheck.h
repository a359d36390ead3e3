#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "check/AsioHeaders.h"
#include "check/CheckResult.h"
#include "check/JudgeAnswer.h"

namespace veltrane {

class CheckRunState;

// The check of one entry, stage after stage on one socket at a time: connect, the page through the
// proxy, CONNECT to port 443 and a TLS hello through the tunnel, the judge through the proxy. Also asks the
// judge directly (no proxy) at the start of a run, to learn the user's own address.
class EntryCheck final : public std::enable_shared_from_this<EntryCheck>
{
public:
    using JudgeCallback = std::function<void(std::optional<JudgeAnswer>, std::string problem)>;

    EntryCheck(CheckRunState& state, std::size_t index, std::string entry);
    ~EntryCheck();
    EntryCheck(const EntryCheck&) = delete;
    EntryCheck& operator=(const EntryCheck&) = delete;

    void start();
    // Asks the judge at `judge` straight, with an origin-form request.
    void askJudgeDirectly(const net::tcp::endpoint& judge, JudgeCallback done);
    // Closes the socket at once; the pending handlers then end without a result.
    void abort();

private:
    using Response = net::http::response<net::http::string_body>;
    using Next = std::function<void(const net::error_code&)>;
    using Answered = std::function<void(const net::error_code&, Response&)>;

    void connect(Next next);
    void exchange(net::http::request<net::http::empty_body> request, Answered answered);
    void readFirstByte(Answered answered);
    void readAnswer(Answered answered);
    net::http::request<net::http::empty_body> get(const std::string& target, const std::string& host) const;
    net::http::request<net::http::empty_body> judgeRequest(const std::string& target,
                                                           const std::string& marker) const;

    void checkPage();
    void checkHttps();
    void readConnectAnswer();
    void sendHello();
    void readTlsAnswer();
    void checkAnonymity();
    void failJudge(std::string detail);
    void failConnect(const net::error_code& ec, CheckOutcome timeoutOutcome);
    void failAnswer(const net::error_code& ec);
    void finish(CheckOutcome outcome, std::string detail = {}, int status = 0);
    void closeSocket();
    bool stopped(const net::error_code& ec) const;

    CheckRunState& m_state;
    std::size_t m_index;
    net::beast::tcp_stream m_stream;
    net::beast::flat_buffer m_buffer;
    std::optional<net::http::response_parser<net::http::string_body>> m_parser;
    std::optional<net::http::response_parser<net::http::empty_body>> m_headParser;
    net::http::request<net::http::empty_body> m_request;
    std::string m_hello;
    net::tcp::endpoint m_endpoint;
    bool m_open = false;
    bool m_ended = false;
    net::Clock::time_point m_mark;
    CheckResult m_result;
};

} // namespace veltrane
