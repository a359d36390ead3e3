/*
 * Turns the operands of judge into limits, opens the listening address and serves until the run
 * ends. Operands are checked first, then the numbers, then the address, so a usage error returns 2
 * before listen is called. A failed listen returns 1.
 */
#include "cli/JudgeCommand.h"

#include <ostream>

#include "check/JudgeServer.h"
#include "cli/CommandOptions.h"
#include "cli/CommandText.h"

namespace veltrane {

namespace {

constexpr std::size_t MostConnections = 100000;
// A request head shorter than this cannot carry the headers a proxy adds; one longer is no request.
constexpr std::size_t ShortestHead = 1024;
constexpr std::size_t LongestHead = 1024 * 1024;

} // namespace

int RunJudgeCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err)
{
    CommandOptions options(
        operands, {"--listen", "--max-connections", "--max-per-address", "--head-limit", "--time-limit"}, {});
    if (!options.problem().empty() || !options.positional().empty()) {
        return Usage("judge: " + (options.problem().empty()
                                      ? "unexpected argument " + Quoted(options.positional().front())
                                      : options.problem()),
                     err);
    }
    const std::optional<std::string> listen = options.value("--listen");
    if (!listen) {
        err << "veltrane-proxy: judge needs --listen ADDRESS:PORT (e.g. --listen 0.0.0.0:8089)\n";
        return 2;
    }
    JudgeLimits limits;
    std::string problem;
    // The chain stops at the first bad value, so problem speaks of that one. An option not given
    // leaves the default in limits. The head limit may be 1024 to 1048576, the two connection
    // counts 1 to 100000.
    if (!options.count("--max-connections", limits.maxConnections, problem, MostConnections) ||
        !options.count("--max-per-address", limits.maxPerAddress, problem, MostConnections) ||
        !options.count("--head-limit", limits.headLimit, problem, LongestHead, ShortestHead) ||
        !options.seconds("--time-limit", limits.perConnection, problem)) {
        err << "veltrane-proxy: judge: " << problem << "\n";
        return 2;
    }
    JudgeServer judge(limits);
    if (const std::optional<std::string> cannot = judge.listen(*listen)) {
        err << "veltrane-proxy: judge: " << *cannot << "\n";
        return 1;
    }
    // The judge's own limits are compared after listen with those asked for: with 5000 asked and
    // 1000 allowed, the message names 1000 and serving goes on.
    if (judge.limits().maxConnections < limits.maxConnections) {
        err << "veltrane-proxy: judge: --max-connections lowered to " << judge.limits().maxConnections
            << ", what the open-file limit allows\n";
    }
    // std::endl flushes before run blocks; otherwise the line could wait in a buffer for as long
    // as the judge serves.
    out << "Judge listening on " << *listen << " (port " << judge.port()
        << "); nothing is stored or logged. Ctrl-C stops it." << std::endl;
    judge.run(true);
    out << "Judge stopped." << std::endl;
    return 0;
}

} // namespace veltrane
