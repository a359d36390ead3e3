/*
 * Runs the checks of a list of entries on one event loop, with a limit on how many are under way.
 * run() first asks the judge directly for the user's own address, if a judge is set, and then
 * startMore() fills the free places; each ended entry reports through entryEnded(), which posts
 * startMore() again. Cancelling stops new starts and aborts the live checks. The loop returns when
 * no work is left, so the pending signal wait has to be cancelled at the end.
 */
#include "check/CheckRunState.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <stdexcept>

#include "check/EntryCheck.h"

namespace veltrane {

using namespace net;

CheckRunState::CheckRunState(const CheckOptions& options, const std::vector<std::string>& entries,
                             const CheckObserver& observer)
    : m_options(options), m_entries(entries), m_observer(observer)
{
    // Comes before the parsing below, which dereferences the check address without testing it.
    if (const std::optional<std::string> problem = ProxyChecker::problemWith(options)) {
        throw std::invalid_argument(*problem);
    }
    m_checkUrl = *CheckUrl::parse(options.checkUrl);
    if (!options.judgeUrl.empty()) {
        m_judgeUrl = CheckUrl::parse(options.judgeUrl);
    }
    m_options.maxSockets = ProxyChecker::socketCapFor(options.maxSockets);
    m_summary.socketCap = m_options.maxSockets;
    m_summary.last.total = entries.size();
}

CheckRunSummary CheckRunState::run()
{
    if (m_options.stopOnInterrupt) {
        m_signals.emplace(m_io, SIGINT, SIGTERM);
        m_signals->async_wait([this](const error_code& ec, int) {
            // finishIfDone() ends this wait with an error code, which must not count as an
            // interrupt.
            if (!ec) {
                stopAll();
            }
        });
    }
    asio::post(m_io, [this] {
        // True when a cancel() posted before run() was handled first; no check is started then.
        if (m_summary.cancelled) {
            finishIfDone();
        } else if (m_judgeUrl) {
            askJudgeDirectly();
        } else {
            startMore();
        }
    });
    m_io.run();
    return m_summary;
}

void CheckRunState::cancel()
{
    // Posted rather than called, so the state is changed by a handler of the loop and not in the
    // caller's context.
    asio::post(m_io, [this] { stopAll(); });
}

void CheckRunState::stopAll()
{
    m_summary.cancelled = true;
    // Copied first: an aborted check may leave the set while this loop runs.
    const std::vector<EntryCheck*> live(m_live.begin(), m_live.end());
    for (EntryCheck* check : live) {
        check->abort();
    }
    finishIfDone();
}

void CheckRunState::finishIfDone()
{
    // The wait for signals counts as work and would keep run() from returning after the last
    // entry.
    if ((m_summary.cancelled || (m_running == 0 && m_next == m_entries.size())) && m_signals) {
        error_code ignored;
        m_signals->cancel(ignored);
    }
}

// The user's own address is what the judge sees of a request that goes to it straight.
void CheckRunState::askJudgeDirectly()
{
    auto resolver = std::make_shared<tcp::resolver>(m_io);
    // The handler holds the resolver, which keeps it alive until the lookup has ended.
    resolver->async_resolve(
        m_judgeUrl->host, std::to_string(m_judgeUrl->port),
        [this, resolver](const error_code& ec, tcp::resolver::results_type results) {
            if (m_summary.cancelled) {
                return;
            }
            // Only an IPv4 address of the judge is used; a judge that has none is reported like a
            // failed lookup.
            const auto v4 = std::find_if(results.begin(), results.end(),
                                         [](const auto& r) { return r.endpoint().address().is_v4(); });
            if (ec || v4 == results.end()) {
                m_summary.judgeProblem = "cannot find the judge's address " + m_judgeUrl->host +
                                         (ec ? ": " + ec.message() : std::string());
                // A judge that cannot be found or asked does not stop the run: the entries are
                // still checked, with the reason kept in the summary.
                startMore();
                return;
            }
            auto ask = std::make_shared<EntryCheck>(*this, 0, std::string());
            ask->askJudgeDirectly(v4->endpoint(),
                                  [this](std::optional<JudgeAnswer> answer, std::string problem) {
                                      if (answer) {
                                          m_summary.ownAddress = answer->client;
                                      } else {
                                          m_summary.judgeProblem = std::move(problem);
                                      }
                                      if (!m_summary.cancelled) {
                                          asio::post(m_io, [this] { startMore(); });
                                      }
                                  });
        });
}

void CheckRunState::startMore()
{
    // With a limit of 3 and 5 entries, the first call starts 0, 1 and 2; each entry that ends
    // makes room for one more.
    while (!m_summary.cancelled && m_running < m_options.maxSockets && m_next < m_entries.size()) {
        const std::size_t index = m_next++;
        ++m_running;
        std::make_shared<EntryCheck>(*this, index, m_entries[index])->start();
    }
    finishIfDone();
}

// Four random words of eight hex digits each give 32 characters. The highest digit comes first, so
// 0x1a2b3c4d is written "1a2b3c4d".
std::string CheckRunState::newMarker()
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string marker;
    for (int word = 0; word < 4; ++word) {
        const auto bits = static_cast<std::uint32_t>(m_entropy());
        for (int shift = 28; shift >= 0; shift -= 4) {
            marker += Digits[(bits >> shift) & 0xf];
        }
    }
    return marker;
}

void CheckRunState::socketOpened()
{
    ++m_summary.last.openSockets;
    m_summary.peakSockets = std::max(m_summary.peakSockets, m_summary.last.openSockets);
}

void CheckRunState::socketClosed()
{
    --m_summary.last.openSockets;
}

void CheckRunState::entryEnded(std::size_t index, const CheckResult& result)
{
    // The counts are updated before the observers are called, so the progress they get includes
    // this entry.
    --m_running;
    ++m_summary.last.done;
    if (result.working()) {
        ++m_summary.last.working;
    }
    if (m_observer.result) {
        m_observer.result(index, result);
    }
    if (m_observer.progress) {
        m_observer.progress(m_summary.last);
    }
    // Started from a fresh handler, so that a run of quick failures does not nest deeper and deeper.
    asio::post(m_io, [this] { startMore(); });
}

} // namespace veltrane
