#include "cli/JudgeCommand.h"

#include <ostream>

#include "check/JudgeServer.h"
#include "cli/CommandOptions.h"
#include "cli/CommandText.h"

namespace veltrane {

int RunJudgeCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err)
{
    CommandOptions options(operands, {"--listen", "--max-connections", "--head-limit", "--time-limit"}, {});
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
    if (!options.count("--max-connections", limits.maxConnections, problem) ||
        !options.count("--head-limit", limits.headLimit, problem) ||
        !options.seconds("--time-limit", limits.perConnection, problem)) {
        err << "veltrane-proxy: judge: " << problem << "\n";
        return 2;
    }
    JudgeServer judge(limits);
    if (const std::optional<std::string> cannot = judge.listen(*listen)) {
        err << "veltrane-proxy: judge: " << *cannot << "\n";
        return 1;
    }
    out << "Judge listening on " << *listen << " (port " << judge.port()
        << "); nothing is stored or logged. Ctrl-C stops it." << std::endl;
    judge.run(true);
    out << "Judge stopped." << std::endl;
    return 0;
}

} // namespace veltrane
