#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace veltrane {

struct JudgeLimits
{
    std::size_t headLimit = 8 * 1024; // bytes of a request's head; more gets 431 and a close
    std::size_t maxConnections = 64; // open at once; more are closed at once (lowered to the open-file limit)
    std::size_t maxPerAddress = 16;  // open at once from one client address: one client cannot take all
    std::chrono::milliseconds perConnection{10000}; // from accept to the answer sent
};

// A judge: answers every request with JSON naming the address the request came from and its
// headers (JudgeAnswer), then closes. Nothing is stored or logged. Runs on the thread that calls
// run(); stop() may come from any thread.
class JudgeServer final
{
public:
    explicit JudgeServer(JudgeLimits limits = {});
    ~JudgeServer();
    JudgeServer(const JudgeServer&) = delete;
    JudgeServer& operator=(const JudgeServer&) = delete;

    // Binds "ADDRESS:PORT" (an IPv4 address or a bracketed IPv6 one; port 0 picks a free one).
    // Returns why it cannot, naming the address; nothing when it listens.
    std::optional<std::string> listen(const std::string& addressAndPort);
    unsigned short port() const;
    // The limits in force: those asked for, the connections lowered to what the process may open.
    const JudgeLimits& limits() const;

    // Serves until stop() (or, with stopOnInterrupt, Ctrl-C); every connection is closed on return.
    void run(bool stopOnInterrupt = false);
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace veltrane
