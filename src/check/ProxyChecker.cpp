/*
 * Checks the options of a proxy check, fits the number of sockets to the system's limit and hands
 * each run to a CheckRunState. The mutex guards the current run and the cancelled flag, so
 * cancel() can come from another thread while run() is at work.
 */
#include "check/ProxyChecker.h"

#include <algorithm>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "check/CheckRunState.h"
#include "check/CheckUrl.h"

namespace veltrane {

namespace {

// Descriptors kept for the rest of the program: its files, its output, a window's own.
constexpr std::size_t ReservedDescriptors = 64;

} // namespace

ProxyChecker::ProxyChecker(CheckOptions options) : m_options(std::move(options)) {}

ProxyChecker::~ProxyChecker() = default;

// Names the first problem found, or nothing. run() does not call this itself.
std::optional<std::string> ProxyChecker::problemWith(const CheckOptions& options)
{
    if (!CheckUrl::parse(options.checkUrl)) {
        return "the check address \"" + options.checkUrl + "\" is not a plain http:// address";
    }
    if (!options.judgeUrl.empty() && !CheckUrl::parse(options.judgeUrl)) {
        return "the judge address \"" + options.judgeUrl + "\" is not a plain http:// address";
    }
    if (options.expectedText.empty()) {
        return "the expected text is empty: any answer would count as working";
    }
    if (options.timeout.count() <= 0) {
        return "the timeout must be above zero";
    }
    if (options.maxSockets == 0) {
        return "the socket cap must be at least 1";
    }
    return std::nullopt;
}

std::size_t ProxyChecker::socketCapFor(std::size_t wished)
{
    std::size_t cap = wished;
#ifndef _WIN32
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const auto open = static_cast<std::size_t>(limit.rlim_cur);
        // With a limit of 1024 open files at most 960 sockets remain; with 64 or fewer the
        // subtraction would wrap or give zero, so the cap is 1.
        cap = std::min(cap, open > ReservedDescriptors ? open - ReservedDescriptors : 1);
    }
#endif
    return std::max<std::size_t>(cap, 1);
}

CheckRunSummary ProxyChecker::run(const std::vector<std::string>& entries, const CheckObserver& observer)
{
    auto state = std::make_shared<CheckRunState>(m_options, entries, observer);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_running = state;
        // Checked under the lock that publishes the run, so a cancel() just before is seen here
        // and a later one finds m_running.
        if (m_cancelled) {
            state->cancel();
        }
    }
    // Runs without the lock; otherwise cancel() would wait until the run was over.
    CheckRunSummary summary = state->run();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_running.reset();
    return summary;
}

void ProxyChecker::cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_running) {
        m_running->cancel();
    }
}

} // namespace veltrane
