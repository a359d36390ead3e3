// The checker against fake proxies and the real judge, all on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "FakeProxyFleet.h"
#include "check/JudgeServer.h"
#include "check/ProxyChecker.h"

using namespace veltrane;
using namespace std::chrono_literals;

namespace {

// Runs one check from start to end and returns the results keyed by entry. Two results for the
// same entry would leave only the later one in the map, so a caller that compares the map's size
// with the number of entries finds missing and merged results alike. The summary is copied out
// only when the caller passes a place for it.
std::map<std::string, CheckResult> checkAll(const std::vector<std::string>& entries,
                                            const CheckOptions& options, CheckRunSummary* summary = nullptr)
{
    std::map<std::string, CheckResult> results;
    CheckObserver observer;
    // The callback holds a reference to the local map, so it relies on run() making no more calls
    // once it has returned.
    observer.result = [&results](std::size_t, const CheckResult& r) {
        results[r.entry] = r;
    };
    ProxyChecker checker(options);
    const CheckRunSummary s = checker.run(entries, observer);
    if (summary) {
        *summary = s;
    }
    return results;
}

// One row of the table: how a fake behaves and what the checker must say of it. The status is 0
// except in the rows where the proxy itself answers with an error code: 407, 502, and 403 to a
// CONNECT.
struct Case
{
    const char* name;
    FakeBehaviour behaviour;
    CheckOutcome outcome;
    int status;
    const char* because = ""; // a part of the reason given
};

// Each kind of proxy with the reason it must be given.
TEST(ProxyChecker, ClassifiesEveryKindOfProxyWithItsReason)
{
    // The first two rows are read by position at the end of the test, so they must stay first. The
    // row that Windows leaves out comes after them and does not shift them.
    const std::vector<Case> cases{
        {"working", FakeBehaviour::Working, CheckOutcome::Working, 0},
        {"refusing", FakeBehaviour::Refusing, CheckOutcome::Refused, 0},
#ifndef _WIN32 // a full accept queue drops handshakes on Linux only
        {"silent at connect", FakeBehaviour::SilentAtConnect, CheckOutcome::ConnectTimeout, 0},
#endif
        {"silent after connect", FakeBehaviour::Silent, CheckOutcome::ReadTimeout, 0},
        {"slow past the timeout", FakeBehaviour::Slow, CheckOutcome::ReadTimeout, 0},
        {"wrong answer", FakeBehaviour::WrongAnswer, CheckOutcome::WrongAnswer, 0},
        {"captive page with 200", FakeBehaviour::Captive, CheckOutcome::WrongAnswer, 0},
        {"407", FakeBehaviour::Status407, CheckOutcome::ProxyError, 407},
        {"502", FakeBehaviour::Status502, CheckOutcome::ProxyError, 502},
        {"HTTPS refused", FakeBehaviour::HttpsRefused, CheckOutcome::HttpsRefused, 403},
        {"never-ending answer", FakeBehaviour::Endless, CheckOutcome::WrongAnswer, 0},
        {"100 Continue before the answer", FakeBehaviour::Interim100, CheckOutcome::Working, 0},
        {"CONNECT 200, then silence", FakeBehaviour::TunnelSilent, CheckOutcome::HttpsRefused, 0,
         "no TLS answer through the tunnel within the timeout"},
        {"CONNECT 200, then garbage", FakeBehaviour::TunnelGarbage, CheckOutcome::HttpsRefused, 0,
         "bytes that are not TLS"},
        {"CONNECT 200, then a close", FakeBehaviour::TunnelCloses, CheckOutcome::HttpsRefused, 0,
         "the tunnel closed without a TLS answer"},
    };
    std::vector<FakeProxySetup> setups;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        setups.push_back({"127.1.1." + std::to_string(i + 1), 0, cases[i].behaviour});
    }
    // The delay of 5 s is far beyond the 800 ms timeout set below, so the slow proxy must end as a
    // read timeout although it would answer in the end.
    FakeProxyFleet fleet(setups, "Example Domain", 5s);
    CheckOptions options;
    options.timeout = 800ms;
    // The endless body is expected as a wrong answer and not as a timeout, so this limit of 262144
    // bytes has to be small enough to fill within the 800 ms.
    options.answerLimit = 256 * 1024;
    const auto results = checkAll(fleet.entries(), options);
    // Fatal, because at() in the loop would throw for an entry without a result.
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CheckResult& r = results.at(fleet.entries()[i]);
        // Names are compared instead of the enum values so that a failure prints readable
        // outcomes.
        EXPECT_EQ(OutcomeName(r.outcome), OutcomeName(cases[i].outcome)) << cases[i].name << ": " << r.detail;
        EXPECT_EQ(r.status, cases[i].status) << cases[i].name;
        EXPECT_NE(r.detail.find(cases[i].because), std::string::npos) << cases[i].name << ": " << r.detail;
        EXPECT_GT(r.checkedAt, 0) << cases[i].name;
        EXPECT_EQ(r.anonymity, Anonymity::Unknown) << cases[i].name << ": no judge, no verdict";
    }
    const CheckResult& working = results.at(fleet.entries()[0]);
    EXPECT_TRUE(working.connectMs.has_value());
    EXPECT_TRUE(working.ttfbMs.has_value());
    EXPECT_FALSE(results.at(fleet.entries()[1]).connectMs.has_value())
        << "a refused entry has no connect time";
}

// The expected text decides, not the status: the same working proxy fails for another text.
TEST(ProxyChecker, ThePageMustCarryTheExpectedText)
{
    // Both runs use the same fleet and differ only in the expected text, so the change of outcome
    // can come from nothing else. Each call of checkAll() builds a new checker, which carries
    // nothing over from the first run.
    FakeProxyFleet fleet({{"127.1.1.1", 0, FakeBehaviour::Working}}, "Example Domain");
    CheckOptions options;
    options.timeout = 2s;
    options.expectedText = "Some Other Page";
    EXPECT_EQ(checkAll(fleet.entries(), options).at(fleet.entries()[0]).outcome, CheckOutcome::WrongAnswer);
    options.expectedText = "Example Domain";
    EXPECT_EQ(checkAll(fleet.entries(), options).at(fleet.entries()[0]).outcome, CheckOutcome::Working);
}

// Anonymity as the real judge tells it: the user's address is what the judge sees of a direct
// request (127.0.0.1); the fake proxies reach the judge from their own addresses.
TEST(ProxyChecker, TellsAnonymityFromTheJudge)
{
    JudgeServer judge;
    // Port 0 asks for a free port, so judge.port() is read only after this call. The assertion
    // also has to come before the thread starts: a fatal failure returns from the test, and
    // destroying a thread that was not joined ends the process.
    ASSERT_FALSE(judge.listen("127.0.0.1:0"));
    std::thread serving([&judge] { judge.run(); });
    // The first three forward to the judge and the last three answer in its place; the two loops
    // below split the list at index 3.
    FakeProxyFleet fleet({{"127.1.1.1", 0, FakeBehaviour::ForwardAddsClient},
                          {"127.1.1.2", 0, FakeBehaviour::ForwardAddsVia},
                          {"127.1.1.3", 0, FakeBehaviour::ForwardPlain},
                          {"127.1.1.4", 0, FakeBehaviour::Working}, // answers the judge's address itself
                          {"127.1.1.5", 0, FakeBehaviour::CannedJudge},
                          {"127.1.1.6", 0, FakeBehaviour::CannedPage}},
                         "Example Domain");
    CheckOptions options;
    options.timeout = 3s;
    options.judgeUrl = "http://127.0.0.1:" + std::to_string(judge.port()) + "/";
    CheckRunSummary summary;
    const auto results = checkAll(fleet.entries(), options, &summary);
    // The stop has to come before the join, which would otherwise wait for a judge that is still
    // serving. Both come before the fatal assertion below, so that no early return leaves the
    // thread unjoined.
    judge.stop();
    serving.join();
    EXPECT_EQ(summary.ownAddress, "127.0.0.1");
    EXPECT_EQ(summary.judgeProblem, "");
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(AnonymityName(results.at(fleet.entries()[0]).anonymity), "transparent");
    EXPECT_EQ(AnonymityName(results.at(fleet.entries()[1]).anonymity), "anonymous");
    EXPECT_EQ(AnonymityName(results.at(fleet.entries()[2]).anonymity), "elite");
    // Even the transparent proxy counts as working: anonymity is reported beside the outcome and
    // does not change it.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(results.at(fleet.entries()[i]).working())
            << fleet.entries()[i] << ": " << results.at(fleet.entries()[i]).detail;
    }
    // Proxies that answer for the judge without asking it: canned JSON with a made-up client and no
    // proxy headers (which would read as elite), or the check page again.
    for (std::size_t i = 3; i < 6; ++i) {
        const CheckResult& r = results.at(fleet.entries()[i]);
        EXPECT_EQ(OutcomeName(r.outcome), "wrong-answer") << fleet.entries()[i];
        EXPECT_EQ(AnonymityName(r.anonymity), "unverified") << fleet.entries()[i];
        // These fakes do serve the expected page, so the detail must name the marker to show that
        // the judge's answer, and not the page, failed them.
        EXPECT_NE(r.detail.find("marker"), std::string::npos) << r.detail;
    }
}

// Without a judge, the page and the tunnel are what a check can prove: the canned judge passes.
TEST(ProxyChecker, WithoutAJudgeThePageAndTheTunnelDecide)
{
    // The same fake is a wrong answer in the test above, where a judge is set; here nothing asks
    // it for the judge's page.
    FakeProxyFleet fleet({{"127.1.1.1", 0, FakeBehaviour::CannedJudge}}, "Example Domain");
    CheckOptions options;
    options.timeout = 2s;
    const CheckResult r = checkAll(fleet.entries(), options).at(fleet.entries()[0]);
    EXPECT_TRUE(r.working()) << r.detail;
    EXPECT_EQ(r.anonymity, Anonymity::Unknown);
}

// A judge that fails is a problem of the run, told once in the summary, and must not count against
// the proxy.
TEST(ProxyChecker, AJudgeThatCannotBeReachedLeavesAnonymityUnknown)
{
    // The refusing entry is never checked as a proxy. It only lends an address and port on which
    // nothing listens.
    FakeProxyFleet fleet(
        {{"127.1.1.1", 0, FakeBehaviour::ForwardPlain}, {"127.1.1.2", 0, FakeBehaviour::Refusing}},
        "Example Domain");
    CheckOptions options;
    options.timeout = 2s;
    options.judgeUrl = "http://" + fleet.entries()[1] + "/"; // nothing listens there
    CheckRunSummary summary;
    const auto results = checkAll({fleet.entries()[0]}, options, &summary);
    EXPECT_NE(summary.judgeProblem, "");
    EXPECT_EQ(summary.ownAddress, "");
    EXPECT_TRUE(results.at(fleet.entries()[0]).working());
    EXPECT_EQ(results.at(fleet.entries()[0]).anonymity, Anonymity::Unknown);
}

// problemWith() tells of unusable options without a run; run() refuses the same options with an
// exception instead of reporting a result for each entry.
TEST(ProxyChecker, NamesOptionsItCannotUse)
{
    CheckOptions options;
    // The defaults must be usable, or the failures below would not prove that the one changed
    // field is at fault.
    EXPECT_FALSE(ProxyChecker::problemWith(options));
    // In turn: a scheme other than http, no scheme, no host, a blank in the host, and port 0.
    for (const char* url : {"https://example.com/", "example.com", "http://", "http://a b/", "http://x:0/"}) {
        options = {};
        options.checkUrl = url;
        EXPECT_TRUE(ProxyChecker::problemWith(options)) << url;
    }
    options = {};
    options.expectedText = "";
    EXPECT_TRUE(ProxyChecker::problemWith(options));
    options = {};
    options.judgeUrl = "ftp://judge/";
    EXPECT_TRUE(ProxyChecker::problemWith(options));
    // The options still hold the ftp judge from the step before.
    EXPECT_THROW(ProxyChecker(options).run({"127.1.1.1:80"}), std::invalid_argument);
}

// A cancel given before run() must be remembered, not reset when the run starts.
TEST(ProxyChecker, ACancelBeforeTheRunEndsItAtOnce)
{
    ProxyChecker checker(CheckOptions{});
    checker.cancel();
    std::size_t reported = 0;
    CheckObserver observer;
    observer.result = [&reported](std::size_t, const CheckResult&) {
        ++reported;
    };
    const CheckRunSummary summary = checker.run({"127.1.1.1:9", "127.1.1.2:9"}, observer);
    EXPECT_TRUE(summary.cancelled);
    // Entries that were not checked get no result at all, rather than one that reads as a failure.
    EXPECT_EQ(reported, 0u);
}

#ifndef _WIN32

// Counts this process's descriptors whose link under /proc/self/fd begins with "socket:". Pipes
// and the directory handle of the iteration itself have other link texts and do not count.
std::size_t openSockets()
{
    std::size_t count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // A descriptor may close between the listing and this read. With the error code the call
        // then gives an empty path, which is not counted, instead of throwing.
        if (std::filesystem::read_symlink(fd.path(), ec).string().rfind("socket:", 0) == 0) {
            ++count;
        }
    }
    return count;
}

// The fleet in a child process, so that every socket of this process is the checker's.
class SilentFleetProcess
{
public:
    // Starts the child and waits for its list of entries. One pipe brings the list to the parent;
    // the other carries no data, and its closing tells the child to end. If a pipe cannot be made
    // the list stays empty, which the size assertion in the test catches.
    explicit SilentFleetProcess(std::size_t count)
    {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
            return;
        }
        // Forked before the fleet exists: fork copies only the calling thread, so the fleet's own
        // thread has to be started in the child.
        m_child = ::fork();
        if (m_child == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            std::vector<FakeProxySetup> setups;
            for (std::size_t i = 0; i < count; ++i) {
                setups.push_back({"127.1.2." + std::to_string(i + 1), 0, FakeBehaviour::Silent});
            }
            {
                // The inner block destroys the fleet before _exit(), which runs no destructors.
                FakeProxyFleet fleet(setups, "Example Domain");
                std::string all;
                for (const std::string& e : fleet.entries()) {
                    all += e + "\n";
                }
                // The extra line feed makes an empty line, the sign that the list is complete.
                all += "\n";
                [[maybe_unused]] ssize_t n = ::write(toParent[1], all.data(), all.size());
                char c;
                // Blocks until the parent closes its end and read() returns 0. The child must have
                // closed its own copy of the write end first, or that end of input would never
                // come.
                while (::read(toChild[0], &c, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        m_toChild = toChild[1];
        std::string text;
        char buffer[4096];
        // A pipe may hand over the text in pieces, so reading goes on until the empty line has
        // arrived. An error or an early end of the child stops the loop too.
        while (text.find("\n\n") == std::string::npos) {
            const ssize_t n = ::read(toParent[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(toParent[0]);
        // Stops at the empty line, where end equals at. With "a:1\nb:2\n\n" the ends are 3 and 7,
        // then at and end are both 8 and the loop is over.
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos && end > at;
             at = end + 1) {
            m_entries.push_back(text.substr(at, end - at));
        }
    }
    // Closing the pipe lets the child's read() end, so it must come before the wait, which would
    // otherwise never return.
    ~SilentFleetProcess()
    {
        ::close(m_toChild);
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
    const std::vector<std::string>& entries() const { return m_entries; }

private:
    pid_t m_child = -1;
    int m_toChild = -1;
    std::vector<std::string> m_entries;
};

// With a cap of 8 and 100 silent proxies, never more than 8 sockets are open, counted by the
// system; a cancel closes them all before run() returns.
TEST(ProxyChecker, NeverHoldsMoreSocketsThanTheCapAndCancelClosesThemAll)
{
    SilentFleetProcess fleet(100);
    ASSERT_EQ(fleet.entries().size(), 100u);
    // Sockets already open are subtracted from each sample, so the count has to be taken before
    // the checker starts.
    const std::size_t before = openSockets();
    CheckOptions options;
    options.timeout = 60s; // longer than the test: only the cancel ends these checks
    options.maxSockets = 8;
    ProxyChecker checker(options);
    CheckRunSummary summary;
    // Atomic because this thread reads it while the other may write it. The summary is a plain
    // object and is read only after the join.
    std::atomic<bool> ended{false};
    std::thread running([&] {
        summary = checker.run(fleet.entries());
        ended = true;
    });
    std::size_t most = 0;
    std::size_t samplesAtCap = 0;
    // One sight of 8 sockets would prove little, so 200 samples at the cap are wanted, to give an
    // overshoot time to show. The 20000 rounds bound the wait if the cap is never reached.
    for (int i = 0; i < 20000 && samplesAtCap < 200; ++i) {
        const std::size_t now = openSockets() - before;
        most = std::max(most, now);
        samplesAtCap += now == 8 ? 1 : 0;
        std::this_thread::sleep_for(1ms);
    }
    // Not fatal, so that the cancel and the join below are reached even when this fails.
    EXPECT_EQ(samplesAtCap, 200u) << "the checker never had 8 sockets open";
    EXPECT_FALSE(ended.load());
    checker.cancel();
    running.join();
    // The join means that run() has returned, so its sockets must be closed by now without any
    // further wait.
    EXPECT_EQ(openSockets(), before) << "sockets left open after the cancel";
    EXPECT_LE(most, 8u);
    EXPECT_TRUE(summary.cancelled);
    // Checks ended by the cancel do not count as done.
    EXPECT_EQ(summary.last.done, 0u);
    EXPECT_EQ(summary.peakSockets, 8u);
}

// A wish above the limit is cut to less than the limit, which leaves descriptors for other uses; a
// small wish passes unchanged.
TEST(ProxyChecker, TheCapStaysUnderTheOpenFileLimit)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Without a limit there is nothing to compare with, and adding 1000 to this value would wrap
    // around.
    if (limit.rlim_cur == RLIM_INFINITY)
        GTEST_SKIP() << "no open-file limit to stay under";
    const std::size_t current = limit.rlim_cur;
    EXPECT_LT(ProxyChecker::socketCapFor(current + 1000), current);
    EXPECT_EQ(ProxyChecker::socketCapFor(3), 3u);
    EXPECT_GE(ProxyChecker::socketCapFor(1), 1u);
}

#endif

} // namespace
