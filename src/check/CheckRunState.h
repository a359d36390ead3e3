#pragma once

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "check/AsioHeaders.h"
#include "check/CheckUrl.h"
#include "check/ProxyChecker.h"

namespace veltrane {

class EntryCheck;

// One run of the checker: its io_context, its entries and what every entry check shares (the
// addresses asked for, the socket count, the queue). Lives on the run's thread; only cancel() is
// called from elsewhere, and it posts to that thread.
class CheckRunState final
{
public:
    CheckRunState(const CheckOptions& options, const std::vector<std::string>& entries,
                  const CheckObserver& observer);

    CheckRunSummary run();
    void cancel(); // any thread

    // For the entry checks, on the run's thread.
    net::asio::io_context& io() { return m_io; }
    const CheckOptions& options() const { return m_options; }
    const CheckUrl& checkUrl() const { return m_checkUrl; }
    const std::optional<CheckUrl>& judgeUrl() const { return m_judgeUrl; }
    const std::string& ownAddress() const { return m_summary.ownAddress; }
    bool cancelled() const { return m_summary.cancelled; }
    // A fresh marker for one request to the judge: unguessable, so no proxy can echo it unasked.
    std::string newMarker();
    // Bytes that must differ from check to check but need not be secret (a TLS hello's).
    std::mt19937_64& scramble() { return m_scramble; }
    void socketOpened();
    void socketClosed();
    void enter(EntryCheck* check) { m_live.insert(check); }
    void leave(EntryCheck* check) { m_live.erase(check); }
    void entryEnded(std::size_t index, const CheckResult& result);

private:
    void askJudgeDirectly();
    void startMore();
    void stopAll();
    void finishIfDone();

    net::asio::io_context m_io{1};
    std::optional<net::asio::signal_set> m_signals;
    CheckOptions m_options;
    const std::vector<std::string>& m_entries;
    CheckObserver m_observer;
    CheckUrl m_checkUrl;
    std::optional<CheckUrl> m_judgeUrl;
    std::unordered_set<EntryCheck*> m_live;
    std::size_t m_next = 0;    // the next entry to start
    std::size_t m_running = 0; // entries started and not ended: each holds at most one socket
    CheckRunSummary m_summary;
    std::random_device m_entropy;
    std::mt19937_64 m_scramble{m_entropy()};
};

} // namespace veltrane
