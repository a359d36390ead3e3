#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check/CheckResult.h"
#include "check/CheckSettings.h"

namespace veltrane {

struct CheckOptions
{
    std::string checkUrl = CheckSettings::DefaultCheckUrl;
    std::string expectedText = CheckSettings::DefaultExpectedText;
    std::string judgeUrl;                     // empty: anonymity stays unknown
    std::chrono::milliseconds timeout{10000}; // for each connection, and for each answer
    std::size_t maxSockets = 256;      // open at once over all stages; lowered to what the process may open
    std::size_t answerLimit = 1 << 20; // bytes of an answer's body before it counts as wrong
    // Ctrl-C (SIGINT, SIGTERM) cancels the run: for the command line, never in a window (it would
    // take the process's signals).
    bool stopOnInterrupt = false;
};

struct CheckProgress
{
    std::size_t done = 0; // entries whose check ended
    std::size_t total = 0;
    std::size_t working = 0; // of those done
    std::size_t openSockets = 0;
};

// Called on the thread that runs the check, between socket operations: keep them short (a window
// posts them to its own thread).
struct CheckObserver
{
    std::function<void(const CheckProgress&)> progress;                // after every entry that ended
    std::function<void(std::size_t index, const CheckResult&)> result; // the entry's position in the input
};

struct CheckRunSummary
{
    bool cancelled = false;      // cancel() or Ctrl-C stopped it: entries still open have no result
    std::string ownAddress;      // what the judge saw of a direct request; empty without one
    std::string judgeProblem;    // why the judge could not be asked directly (then anonymity is unknown)
    std::size_t socketCap = 0;   // the cap in force
    std::size_t peakSockets = 0; // the most sockets open at once
    CheckProgress last;
};

// Checks proxy entries ("address:port") through Boost.Asio on the thread that calls run(): for each
// entry, a TCP connection (with its own timeout), an absolute-form GET of the check address whose
// answer must carry the expected text (time and size limits), a CONNECT to the check host's port 443
// answered 2xx and then a TLS record back for a TLS hello sent through the tunnel, and with a judge,
// the judge's echo of a fresh marker through the proxy (without it the entry is not working) and the
// anonymity the judge reports. Many entries at once, never more
// than the cap of sockets open in all. Nothing of the user's is sent: no cookies, a neutral
// User-Agent.
//
// For a window: make the checker on the window's thread, call run() on a thread of its own, and
// cancel() from the window's (the observer's calls come on the run's thread). Every socket is closed
// when run() returns, cancelled or not; results of entries cut off by cancel() are not reported.
class ProxyChecker final
{
public:
    explicit ProxyChecker(CheckOptions options);
    ~ProxyChecker();
    ProxyChecker(const ProxyChecker&) = delete;
    ProxyChecker& operator=(const ProxyChecker&) = delete;

    // Why the options cannot be used (the check or judge address is not a plain http address, the
    // expected text is empty, a zero timeout or cap); nothing when they can.
    static std::optional<std::string> problemWith(const CheckOptions& options);

    // Checks the entries; returns when every entry has ended or the run was cancelled. One run at a
    // time per checker. Throws std::invalid_argument when problemWith() names a problem.
    CheckRunSummary run(const std::vector<std::string>& entries, const CheckObserver& observer = {});

    // Stops the run at once from any thread: open sockets are closed, no new one is opened. Before
    // run(), the run ends as soon as it starts. A cancelled checker stays cancelled: make a new one
    // for the next run.
    void cancel();

    // The cap the process can honour: the wish, lowered to the open-file limit less a reserve for the
    // rest of the program; at least 1.
    static std::size_t socketCapFor(std::size_t wished);

private:
    CheckOptions m_options;
    std::mutex m_mutex; // guards the two below, which cancel() reads from another thread
    std::shared_ptr<class CheckRunState> m_running;
    bool m_cancelled = false;
};

} // namespace veltrane
