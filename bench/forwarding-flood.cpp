// The forwarding point under a flood of connections from another user: how long a request of
// the point's own user takes through it, idle and while the flood runs, and how fast the flood
// is turned away. Needs root (the flood runs as nobody through setpriv); loopback only.
//
//   build/forwarding-flood [connections per flooder, 2000] [flooders, 4]
#include "SocketKit.h"

#include "browser/ForwardingServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One request through the point to the site, start to the end of its answer; negative when it failed.
double oneRequest(std::uint16_t point, std::uint16_t site)
{
    const Clock::time_point start = Clock::now();
    RawSocket engine = RawSocket::connectTo(point);
    engine.send("GET http://127.0.0.1:" + std::to_string(site) + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string reply = engine.readAll(60000);
    return reply.ends_with("the page!") ? millisecondsSince(start) : -1;
}

void print(const char* phase, std::vector<double> samples, int failed)
{
    if (samples.empty()) {
        std::printf("%-6s no request completed (%d failed)\n", phase, failed);
        return;
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, std::size_t(q * samples.size()))];
    };
    std::printf("%-6s %4zu requests, %d failed: median %.2f ms, p99 %.2f ms, max %.2f ms\n", phase,
                samples.size(), failed, at(0.5), at(0.99), samples.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int connections = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int flooders = argc > 2 ? std::atoi(argv[2]) : 4;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "forwarding-flood: needs root, to flood as another user\n");
        return 2;
    }
    ThreadedServer site([](RawSocket& socket) {
        socket.readUntil([](const std::string& r) { return HeadEnd(r) != std::string::npos; }, 10000);
        socket.send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nthe page!");
    });
    ForwardingServer point;
    std::string error;
    if (!point.listen(error)) {
        std::fprintf(stderr, "forwarding-flood: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> idle;
    int idleFailed = 0;
    for (int i = 0; i < 200; ++i) {
        const double ms = oneRequest(point.port(), site.port());
        ms < 0 ? ++idleFailed : (idle.push_back(ms), 0);
    }

    // Each flooder connects and closes as fast as bash can, as nobody.
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups -- bash -c "
                                "'for ((i = 0; i < $1; i++)); do exec 3<>/dev/tcp/127.0.0.1/$0 && exec 3>&-; "
                                "done 2>/dev/null' " +
                                std::to_string(point.port()) + " " + std::to_string(connections);
    std::atomic<int> running{flooders};
    std::vector<std::thread> flood;
    const Clock::time_point floodStart = Clock::now();
    for (int i = 0; i < flooders; ++i)
        flood.emplace_back([&] {
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "forwarding-flood: a flooder failed\n");
            --running;
        });
    std::vector<double> flooded;
    int floodFailed = 0;
    while (running > 0) {
        const double ms = oneRequest(point.port(), site.port());
        ms < 0 ? ++floodFailed : (flooded.push_back(ms), 0);
    }
    for (std::thread& thread : flood)
        thread.join();
    const double floodMs = millisecondsSince(floodStart);

    std::printf("flood: %d connections from uid 65534 in %.0f ms (%.0f turned away per second)\n",
                connections * flooders, floodMs, connections * flooders / (floodMs / 1000));
    print("idle", idle, idleFailed);
    print("flood", flooded, floodFailed);
    point.stop();
    return 0;
}
