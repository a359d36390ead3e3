// Writes the benchmark's proxy list file: proxy-list-gen OUT [LINES] [SEED]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ProxyListGenerator.h"

// Builds the whole text in memory from a line count and a seed, then writes it in one go; exits
// with 2 on wrong usage and 1 on a failed write.
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUT [LINES] [SEED]\n", argv[0]);
        return 2;
    }
    const std::size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const std::string text = veltrane::bench::GenerateProxyListText(lines, seed);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
