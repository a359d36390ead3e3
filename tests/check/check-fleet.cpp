// A fleet of fake proxies on loopback in one process, for the checker's benchmark and the Windows
// leg's test, and the judge of what a check printed:
//   check-fleet serve COUNT LIST TRUTH [DELAY-MS [NETWORK]]
//       COUNT proxies on 127.NETWORK.y.z:8080 (NETWORK default 10, every part 1..255), mixed by position: of
//       every ten, four working, two refusing, two silent, one slow (answers after DELAY-MS, default 300),
//       one with a wrong answer. Writes the list file and the truth ("entry outcome" lines), prints "ready",
//       serves until its input ends, then prints the most connections it held open at once.
//   check-fleet fakes LIST TRUTH
//       One proxy of each kind that fakes its forwarding (canned judge, canned page, a tunnel that
//       stays silent, answers garbage or closes after CONNECT 200) and one that forwards, on
//       127.11.1.z; the truth is what a check with a judge must find.
//   check-fleet verify TRUTH RESULTS
//       RESULTS: veltrane-proxy check --json output. Prints how many entries were classified as the
//       truth says and the first few that were not; status 0 when all were.

#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "FakeProxyFleet.h"

namespace {

constexpr std::array<FakeBehaviour, 10> Mix{
    FakeBehaviour::Working,     FakeBehaviour::Refusing, FakeBehaviour::Silent,  FakeBehaviour::Working,
    FakeBehaviour::Slow,        FakeBehaviour::Refusing, FakeBehaviour::Working, FakeBehaviour::Silent,
    FakeBehaviour::WrongAnswer, FakeBehaviour::Working};

const char* truthOf(FakeBehaviour b)
{
    switch (b) {
    case FakeBehaviour::Working:
    case FakeBehaviour::Slow:
        return "working";
    case FakeBehaviour::Refusing:
        return "refused";
    case FakeBehaviour::Silent:
        return "timeout";
    default:
        return "wrong-answer";
    }
}

void raiseOpenFileLimit()
{
#ifndef _WIN32
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

int serveUntilInputEnds(const std::vector<FakeProxySetup>& setups, const std::vector<std::string>& truths,
                        const std::string& listFile, const std::string& truthFile, int delayMs)
{
    FakeProxyFleet fleet(setups, "Example Domain", std::chrono::milliseconds(delayMs));
    std::ofstream list(listFile, std::ios::binary), truth(truthFile, std::ios::binary);
    for (std::size_t i = 0; i < setups.size(); ++i) {
        list << fleet.entries()[i] << "\r\n";
        truth << fleet.entries()[i] << ' ' << truths[i] << "\n";
    }
    list.close();
    truth.close();
    std::cout << "ready" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    std::cout << "peak-connections " << fleet.peakConnections() << std::endl;
    return 0;
}

int serve(std::size_t count, const std::string& listFile, const std::string& truthFile, int delayMs,
          int network)
{
    raiseOpenFileLimit();
    std::vector<FakeProxySetup> setups;
    std::vector<std::string> truths;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t z = i % 255 + 1, y = i / 255 % 255 + 1;
        setups.push_back(
            {"127." + std::to_string(network) + "." + std::to_string(y) + "." + std::to_string(z), 8080,
             Mix[i % Mix.size()]});
        truths.push_back(truthOf(setups.back().behaviour));
    }
    return serveUntilInputEnds(setups, truths, listFile, truthFile, delayMs);
}

int serveFakes(const std::string& listFile, const std::string& truthFile)
{
    const std::vector<std::pair<FakeBehaviour, std::string>> kinds{
        {FakeBehaviour::CannedJudge, "wrong-answer"},   {FakeBehaviour::CannedPage, "wrong-answer"},
        {FakeBehaviour::TunnelSilent, "https-refused"}, {FakeBehaviour::TunnelGarbage, "https-refused"},
        {FakeBehaviour::TunnelCloses, "https-refused"}, {FakeBehaviour::ForwardPlain, "working"},
    };
    std::vector<FakeProxySetup> setups;
    std::vector<std::string> truths;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        setups.push_back({"127.11.1." + std::to_string(i + 1), 8080, kinds[i].first});
        truths.push_back(kinds[i].second);
    }
    return serveUntilInputEnds(setups, truths, listFile, truthFile, 300);
}

std::string field(const std::string& line, const std::string& name)
{
    const std::string key = "\"" + name + "\":\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

int verify(const std::string& truthFile, const std::string& resultsFile)
{
    std::map<std::string, std::string> truth;
    std::ifstream t(truthFile);
    for (std::string entry, outcome; t >> entry >> outcome;) {
        truth[entry] = outcome;
    }
    std::ifstream r(resultsFile);
    std::size_t right = 0, wrong = 0;
    for (std::string line; std::getline(r, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string entry = field(line, "entry");
        const auto expected = truth.find(entry);
        if (expected == truth.end()) {
            continue;
        }
        if (field(line, "outcome") == expected->second) {
            ++right;
        } else if (++wrong <= 5) {
            std::cout << "misclassified: " << line << " (truth: " << expected->second << ")\n";
        }
        truth.erase(expected);
    }
    std::cout << "classified-correctly " << right << " of " << right + wrong + truth.size() << "\n";
    if (!truth.empty()) {
        std::cout << "without a result: " << truth.size() << "\n";
    }
    return wrong == 0 && truth.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "serve") {
        return serve(std::stoul(a[1]), a[2], a[3], a.size() > 4 ? std::stoi(a[4]) : 300,
                     a.size() > 5 ? std::stoi(a[5]) : 10);
    }
    if (a.size() == 3 && a[0] == "fakes") {
        return serveFakes(a[1], a[2]);
    }
    if (a.size() == 3 && a[0] == "verify") {
        return verify(a[1], a[2]);
    }
    std::cerr
        << "usage: check-fleet serve COUNT LIST TRUTH [DELAY-MS [NETWORK]] | check-fleet fakes LIST TRUTH | "
           "check-fleet verify TRUTH RESULTS\n";
    return 2;
}
