#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Fake HTTP proxies on loopback for the checker's tests and benchmark, all on one thread of their
// own. Each behaves in one way; the fleet counts the connections it holds open.
enum class FakeBehaviour {
    Working,           // the check page with its text; CONNECT answered 200
    Refusing,          // nothing listens: connections are refused
    SilentAtConnect,   // listens, but its queue is full: connections never complete
    Silent,            // accepts and never answers
    Slow,              // answers as Working, after the fleet's delay
    WrongAnswer,       // 200 with a page that lacks the text
    Captive,           // 200 with a log-in page
    Status407,         // proxy authentication required
    Status502,         // bad gateway
    HttpsRefused,      // the page as Working; CONNECT answered 403
    Endless,           // 200 and a body that never ends
    ForwardAddsClient, // forwards to the site, adding X-Forwarded-For with the client's address
    ForwardAddsVia,    // forwards, adding only Via
    ForwardPlain,      // forwards, adding nothing
    // Fakes that say they forward and do not. Unless named, a tunnel answers a TLS hello with an
    // alert (a forwarding one with a ServerHello), as a tunnel to a TLS server does.
    CannedJudge,   // the page; canned judge JSON for the judge (a made-up client, no proxy headers)
    CannedPage,    // the page for every GET, the judge's included
    TunnelSilent,  // the page; CONNECT 200, then silence
    TunnelGarbage, // the page; CONNECT 200, then bytes that are not TLS
    TunnelCloses,  // the page; CONNECT 200, then a close
    Interim100,    // "100 Continue" before every answer
};

struct FakeProxySetup
{
    std::string address;     // "127.x.y.z"
    unsigned short port = 0; // 0: a free one, chosen when the fleet starts
    FakeBehaviour behaviour = FakeBehaviour::Working;
};

class FakeProxyFleet final
{
public:
    // `pageText` goes into the pages of working proxies; `delay` is the slow ones' wait.
    FakeProxyFleet(std::vector<FakeProxySetup> setups, std::string pageText,
                   std::chrono::milliseconds delay = std::chrono::milliseconds(300));
    ~FakeProxyFleet(); // stops the thread, closes everything

    // "address:port" of every proxy, in the order given (refusing ones on a port nothing listens on).
    const std::vector<std::string>& entries() const { return m_entries; }
    std::size_t openConnections() const { return m_open.load(); }
    std::size_t peakConnections() const { return m_peak.load(); }
    std::size_t requestsSeen() const { return m_requests.load(); }

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    std::vector<std::string> m_entries;
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::size_t> m_peak{0};
    std::atomic<std::size_t> m_requests{0};
    std::thread m_thread;
};
