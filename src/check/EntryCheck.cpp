/*
 * Takes one proxy entry through a chain of asynchronous stages and reports a single result to the
 * shared run state. The order is connect, page, CONNECT, TLS hello and, where a judge can be used,
 * the judge's request; a stage starts the next from its completion handler or calls finish(). The
 * handlers hold a shared_ptr to the check, which keeps it alive while an operation is pending, so
 * it must be owned by a shared_ptr before a stage starts. The stream, buffer and time mark are
 * reused from stage to stage, with connect() resetting them. Cancelled handlers return without a
 * result.
 */
#include "check/EntryCheck.h"

#include <chrono>

#include "check/CheckRunState.h"
#include "check/TlsHello.h"
#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

using namespace net;

namespace {

// The same for every user, so that no check tells one user from another.
constexpr const char* NeutralUserAgent = "Mozilla/5.0";
// Bounds the head of an ordinary answer and of a CONNECT answer alike, so a peer can't make the
// check store headers without end.
constexpr std::size_t HeadLimit = 16 * 1024;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall-clock time, for the stamp on the result; durations are measured with Clock instead.
std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Registers the raw pointer with the run and the destructor takes it out again, so the run's set
// doesn't own the check. shared_from_this() can't be used yet here, which is why the work begins
// in start().
EntryCheck::EntryCheck(CheckRunState& state, std::size_t index, std::string entry)
    : m_state(state), m_index(index), m_stream(state.io())
{
    m_result.entry = std::move(entry);
    m_state.enter(this);
}

EntryCheck::~EntryCheck()
{
    closeSocket();
    m_state.leave(this);
}

void EntryCheck::start()
{
    // The host has to be an IPv4 literal, since make_address_v4 looks up no names. An entry that
    // fails here is reported before start() returns, without a socket having been opened.
    const std::optional<ProxyEndpoint> proxy = ProxyEndpoint::fromProxyText(m_result.entry);
    error_code ec;
    const asio::ip::address_v4 address =
        proxy ? asio::ip::make_address_v4(proxy->host, ec) : asio::ip::address_v4();
    if (!proxy || ec) {
        finish(CheckOutcome::Refused, "not an address and port");
        return;
    }
    m_endpoint = tcp::endpoint(address, static_cast<unsigned short>(proxy->port));
    connect([self = shared_from_this()](const error_code& ec) {
        if (ec) {
            self->failConnect(ec, CheckOutcome::ConnectTimeout);
            return;
        }
        self->m_result.connectMs = millisecondsSince(self->m_mark);
        self->checkPage();
    });
}

// Needs a judge address in the run state, as judgeUrl() is dereferenced below. Results go to
// `done` and not through finish(), so entryEnded() is not called for this exchange. When the run
// is cancelled or the socket aborted, `done` is not called at all.
void EntryCheck::askJudgeDirectly(const tcp::endpoint& judge, JudgeCallback done)
{
    m_endpoint = judge;
    connect([self = shared_from_this(), done](const error_code& ec) {
        if (ec) {
            done(std::nullopt, "cannot connect to the judge: " + ec.message());
            return;
        }
        const CheckUrl& url = *self->m_state.judgeUrl();
        const std::string marker = self->m_state.newMarker();
        self->exchange(self->judgeRequest(url.target, marker),
                       [self, done, marker](const error_code& ec, Response& r) {
                           self->closeSocket();
                           if (ec) {
                               done(std::nullopt, "the judge did not answer: " + ec.message());
                               return;
                           }
                           // The status isn't tested on this path: a body that parses and echoes
                           // the marker is enough, and the status serves just to explain a
                           // failure.
                           std::optional<JudgeAnswer> answer = JudgeAnswer::parse(r.body());
                           if (!answer) {
                               done(std::nullopt, "the judge's answer is not a judge's JSON (status " +
                                                      std::to_string(r.result_int()) + ")");
                           } else if (!answer->echoes(marker)) {
                               done(std::nullopt, "the judge's answer does not echo the request's marker");
                           } else {
                               done(answer, "");
                           }
                       });
    });
}

// Closing makes a pending operation complete with operation_aborted, which stopped() recognises.
void EntryCheck::abort()
{
    closeSocket();
}

// Both tests are needed. A handler may already be queued with success when the run is cancelled,
// and only the flag catches that; an operation cut off by closing the socket shows up as
// operation_aborted. A timeout of the stream has its own code, beast::error::timeout, so it passes
// through and is reported as a failure.
bool EntryCheck::stopped(const error_code& ec) const
{
    return m_state.cancelled() || ec == asio::error::operation_aborted;
}

// Each call begins a fresh connection to m_endpoint. The old socket is closed first, so the check
// never holds two, and leftover bytes are dropped, so they can't be taken for the start of the
// next answer. The socket counts as open from here, before the connection succeeds, and
// closeSocket() undoes that even after a failed attempt.
void EntryCheck::connect(Next next)
{
    closeSocket();
    m_buffer.consume(m_buffer.size());
    m_open = true;
    m_state.socketOpened();
    m_mark = Clock::now();
    m_stream.expires_after(m_state.options().timeout);
    m_stream.async_connect(m_endpoint, [self = shared_from_this(), next](const error_code& ec) {
        if (self->stopped(ec)) {
            return;
        }
        next(ec);
    });
}

// The target is sent as given: absolute form when a proxy is to forward the request, origin form
// when the judge is asked directly. "Connection: close" fits the way the stages work, since each
// of these requests has a connection of its own.
http::request<http::empty_body> EntryCheck::get(const std::string& target, const std::string& host) const
{
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, host);
    request.set(http::field::user_agent, NeutralUserAgent);
    request.set(http::field::accept, "*/*");
    request.set(http::field::connection, "close");
    return request;
}

// A request to the judge that carries `marker` both in its target and in a header.
http::request<http::empty_body> EntryCheck::judgeRequest(const std::string& target,
                                                         const std::string& marker) const
{
    // Keeps a query that is already there: "/" becomes "/?check=M", and "/j?x=1" becomes
    // "/j?x=1&check=M".
    const std::string separator = target.find('?') == std::string::npos ? "?" : "&";
    http::request<http::empty_body> request =
        get(target + separator + "check=" + marker, m_state.judgeUrl()->hostHeader());
    request.set(std::string(JudgeAnswer::MarkerHeader), marker);
    return request;
}

// Sends the request and reads the whole answer, all within one timeout from the send.
void EntryCheck::exchange(http::request<http::empty_body> request, Answered answered)
{
    // Kept in a member because async_write only refers to the message, which must outlive this
    // call.
    m_request = std::move(request);
    m_stream.expires_after(m_state.options().timeout);
    http::async_write(m_stream, m_request,
                      [self = shared_from_this(), answered](const error_code& ec, std::size_t) {
                          if (self->stopped(ec)) {
                              return;
                          }
                          if (ec) {
                              Response none;
                              answered(ec, none);
                              return;
                          }
                          // Restarts the mark that connect() set, so the first-byte time leaves
                          // out connecting and sending. start() has read the connect time by then.
                          self->m_mark = Clock::now();
                          self->readFirstByte(answered);
                      });
}

// Reads once by hand before the parser takes over, because the parser would report only a complete
// answer and the moment of the first byte would be lost. The bytes stay in m_buffer, where
// readAnswer() picks them up.
void EntryCheck::readFirstByte(Answered answered)
{
    m_stream.async_read_some(m_buffer.prepare(4096),
                             [self = shared_from_this(), answered](const error_code& ec, std::size_t n) {
                                 if (self->stopped(ec)) {
                                     return;
                                 }
                                 self->m_buffer.commit(n);
                                 if (ec) {
                                     Response none;
                                     answered(ec, none);
                                     return;
                                 }
                                 // The first exchange sets the time and later ones leave it alone,
                                 // so for an entry it describes the page and not the judge's
                                 // request.
                                 if (!self->m_result.ttfbMs) {
                                     self->m_result.ttfbMs = millisecondsSince(self->m_mark);
                                 }
                                 self->readAnswer(answered);
                             });
}

void EntryCheck::readAnswer(Answered answered)
{
    // A parser handles one message, so each pass, also the one after an interim answer, needs a
    // new one. Bytes of the next message that were already read remain in m_buffer for it. The
    // deadline isn't renewed, so a stream of interim answers can't prolong the wait.
    m_parser.emplace();
    m_parser->header_limit(HeadLimit);
    m_parser->body_limit(m_state.options().answerLimit);
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this(), answered](const error_code& ec, std::size_t) {
                         if (self->stopped(ec)) {
                             return;
                         }
                         // On an error the callback gets an empty Response, whose status is 200 by
                         // default; callers therefore have to look at ec before the status.
                         Response response = ec ? Response() : self->m_parser->release();
                         // An interim answer (100 Continue, 102, 103) is followed by the real one;
                         // 101 would switch protocols, which nothing here asked for.
                         if (!ec && response.result_int() / 100 == 1 && response.result_int() != 101) {
                             self->readAnswer(answered);
                             return;
                         }
                         answered(ec, response);
                     });
}

void EntryCheck::checkPage()
{
    const CheckUrl& url = m_state.checkUrl();
    exchange(get(url.absolute(), url.hostHeader()),
             [self = shared_from_this()](const error_code& ec, Response& r) {
                 if (ec) {
                     self->failAnswer(ec);
                     return;
                 }
                 // Just 200 passes; a redirect such as 302 is reported as ProxyError together with
                 // its status.
                 if (r.result_int() != 200) {
                     self->finish(CheckOutcome::ProxyError,
                                  "the proxy answered " + std::to_string(r.result_int()), r.result_int());
                     return;
                 }
                 if (r.body().find(self->m_state.options().expectedText) == std::string::npos) {
                     self->finish(CheckOutcome::WrongAnswer, "the page lacks the expected text");
                     return;
                 }
                 // The page request asked for the connection to be closed, so CONNECT needs a new
                 // one. The proxy has already delivered the page by now, so a failure from here
                 // until the TLS answer counts as HttpsRefused and not as a dead proxy.
                 self->connect([self](const error_code& ec) {
                     if (ec) {
                         self->finish(CheckOutcome::HttpsRefused, "no second connection: " + ec.message());
                         return;
                     }
                     self->checkHttps();
                 });
             });
}

void EntryCheck::checkHttps()
{
    // The port of the check address is left out: a page at example.com:8080 is still followed by
    // CONNECT example.com:443.
    const std::string authority = m_state.checkUrl().host + ":443";
    m_request = http::request<http::empty_body>{http::verb::connect, authority, 11};
    m_request.set(http::field::host, authority);
    m_request.set(http::field::user_agent, NeutralUserAgent);
    m_stream.expires_after(m_state.options().timeout);
    http::async_write(m_stream, m_request, [self = shared_from_this()](const error_code& ec, std::size_t) {
        if (self->stopped(ec)) {
            return;
        }
        if (ec) {
            self->finish(CheckOutcome::HttpsRefused, "CONNECT not sent: " + ec.message());
            return;
        }
        self->readConnectAnswer();
    });
}

void EntryCheck::readConnectAnswer()
{
    m_headParser.emplace();
    m_headParser->header_limit(HeadLimit);
    m_headParser->skip(true); // a CONNECT answer's head is followed by the tunnel, not a body
    // Reads the head only, but the read may take in more than that; the surplus stays in m_buffer
    // and readTlsAnswer() looks at it first.
    http::async_read_header(m_stream, m_buffer, *m_headParser,
                            [self = shared_from_this()](const error_code& ec, std::size_t) {
                                if (self->stopped(ec)) {
                                    return;
                                }
                                // A failed read becomes status 0, which is neither interim nor
                                // 2xx, so it shares the failure branch below; ec then picks the
                                // wording. Any 2xx opens the tunnel.
                                const int status = ec ? 0 : self->m_headParser->get().result_int();
                                if (status / 100 == 1 && status != 101) {
                                    self->readConnectAnswer(); // interim, as for any request
                                    return;
                                }
                                if (status / 100 != 2) {
                                    self->finish(CheckOutcome::HttpsRefused,
                                                 ec ? "no answer to CONNECT: " + ec.message()
                                                    : "CONNECT answered " + std::to_string(status),
                                                 status);
                                    return;
                                }
                                self->sendHello();
                            });
}

// A tunnel that leads to a TLS server answers a hello with a TLS record; one that was only said
// to be open does not.
void EntryCheck::sendHello()
{
    // Held in a member, since asio::buffer() only points at the bytes until the write has
    // finished.
    m_hello = TlsHello::clientHello(m_state.checkUrl().host, m_state.scramble());
    // One timeout covers the hello and the whole TLS answer, however many reads that takes.
    // CONNECT had its own.
    m_stream.expires_after(m_state.options().timeout);
    asio::async_write(m_stream, asio::buffer(m_hello),
                      [self = shared_from_this()](const error_code& ec, std::size_t) {
                          if (self->stopped(ec)) {
                              return;
                          }
                          if (ec) {
                              self->finish(CheckOutcome::HttpsRefused,
                                           "the TLS hello could not go through the tunnel: " + ec.message());
                              return;
                          }
                          self->readTlsAnswer();
                      });
}

void EntryCheck::readTlsAnswer()
{
    // Bytes read with the CONNECT answer's head are the tunnel's first.
    const std::string_view seen(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
    // Classifies before reading, because the answer may already be in the buffer. An alert is as
    // good as a ServerHello here: even a server that turns the hello down has answered in TLS,
    // which shows that the tunnel leads somewhere.
    switch (TlsHello::classify(seen)) {
    case TlsHello::Answer::ServerHello:
    case TlsHello::Answer::Alert:
        checkAnonymity();
        return;
    case TlsHello::Answer::NotTls:
        finish(CheckOutcome::HttpsRefused, "the tunnel answered the TLS hello with bytes that are not TLS");
        return;
    case TlsHello::Answer::NeedMore:
        break;
    }
    m_stream.async_read_some(m_buffer.prepare(512), [self = shared_from_this()](const error_code& ec,
                                                                                std::size_t n) {
        if (self->stopped(ec)) {
            return;
        }
        // Nothing is consumed, so the next pass sees the answer from its first byte: after reads
        // of 3 and 60 bytes, classify() gets all 63. The earlier view is no longer used by then,
        // as prepare() may move the buffer's memory.
        self->m_buffer.commit(n);
        if (!ec) {
            self->readTlsAnswer();
        } else if (ec == beast::error::timeout) {
            self->finish(CheckOutcome::HttpsRefused, "no TLS answer through the tunnel within the timeout");
        } else if (ec == asio::error::eof) {
            self->finish(CheckOutcome::HttpsRefused, "the tunnel closed without a TLS answer");
        } else {
            self->finish(CheckOutcome::HttpsRefused, "the tunnel broke off: " + ec.message());
        }
    });
}

// With a judge, working means the judge saw this check's marker come through the proxy: a proxy
// that answers with canned pages cannot know it.
void EntryCheck::checkAnonymity()
{
    // Without the user's own address there is nothing to compare the judge's answer with, so the
    // entry ends as Working and its anonymity is left as it was.
    if (!m_state.judgeUrl() || m_state.ownAddress().empty()) {
        finish(CheckOutcome::Working);
        return;
    }
    connect([self = shared_from_this()](const error_code& ec) {
        if (ec) {
            self->failJudge("no connection for the judge's request: " + ec.message());
            return;
        }
        const std::string marker = self->m_state.newMarker();
        self->exchange(self->judgeRequest(self->m_state.judgeUrl()->absolute(), marker),
                       [self, marker](const error_code& ec, Response& r) {
                           // ec is tested first, for the reason that a failed exchange hands over
                           // a default Response. Unlike the direct question, this path insists on
                           // status 200.
                           const std::optional<JudgeAnswer> answer =
                               ec || r.result_int() != 200 ? std::nullopt : JudgeAnswer::parse(r.body());
                           if (!answer || !answer->echoes(marker)) {
                               self->failJudge("the judge's answer through the proxy lacks this check's "
                                               "marker: the request was not forwarded");
                               return;
                           }
                           self->m_result.anonymity = answer->anonymityFor(self->m_state.ownAddress());
                           self->finish(CheckOutcome::Working);
                       });
    });
}

// Overrides the earlier success: an entry that passed the page and the tunnel still ends as
// WrongAnswer when the judge's part fails, whether in connecting or in the answer.
void EntryCheck::failJudge(std::string detail)
{
    m_result.anonymity = Anonymity::Unverified;
    finish(CheckOutcome::WrongAnswer, std::move(detail));
}

// Only a timeout gets the caller's outcome; other errors, an unreachable network among them, count
// as Refused with the system's message.
void EntryCheck::failConnect(const error_code& ec, CheckOutcome timeoutOutcome)
{
    if (ec == beast::error::timeout) {
        finish(timeoutOutcome, "no connection within the timeout");
    } else {
        finish(CheckOutcome::Refused, ec.message());
    }
}

void EntryCheck::failAnswer(const error_code& ec)
{
    if (ec == beast::error::timeout) {
        finish(CheckOutcome::ReadTimeout, "no complete answer within the timeout");
    } else if (ec == http::error::body_limit || ec == http::error::header_limit) {
        finish(CheckOutcome::WrongAnswer, "the answer is too big");
    } else if (ec == asio::error::eof || ec == http::error::end_of_stream) {
        // This and the limit test have to come before the category test, because http::error
        // values share one category and would all be caught by it. bad_target serves there merely
        // as a sample from which to get that category.
        finish(CheckOutcome::WrongAnswer, "the proxy closed the connection without a whole answer");
    } else if (ec.category() == make_error_code(http::error::bad_target).category()) {
        finish(CheckOutcome::WrongAnswer, "not an HTTP answer: " + ec.message());
    } else {
        finish(CheckOutcome::WrongAnswer, ec.message());
    }
}

// The socket is closed before the run is told, so the socket count has already gone down when
// entryEnded() is called. m_ended lets one result through per check; a later call closes the
// socket and changes nothing else. Callers return straight after it, as no stage may follow.
void EntryCheck::finish(CheckOutcome outcome, std::string detail, int status)
{
    closeSocket();
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_result.outcome = outcome;
    m_result.detail = std::move(detail);
    m_result.status = status;
    m_result.checkedAt = secondsNow();
    m_state.entryEnded(m_index, m_result);
}

void EntryCheck::closeSocket()
{
    if (!m_open) {
        return;
    }
    // The flag pairs each socketOpened() with exactly one socketClosed(), however often this is
    // called: finish(), connect(), abort() and the destructor all come here.
    m_open = false;
    error_code ignored;
    // The error is dropped because shutdown fails on a socket that never got connected, as after a
    // refused connection, and closing is still right then.
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
    m_state.socketClosed();
}

} // namespace veltrane
