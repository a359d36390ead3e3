// What the core needs to read a proxy list file and drop its repeated addresses, in this process:
// prints the entries kept and the milliseconds, the yardstick for the window's opening of that list.
#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: list-read FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    veltrane::ProxyList list;
    const modFunctions::ReadResult read = modFunctions::AppendProxyFile(argv[1], list);
    list.removeDuplicateAddresses();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    if (read.status != modFunctions::ReadStatus::Read) {
        std::fprintf(stderr, "list-read: %s\n", read.error.c_str());
        return 1;
    }
    std::printf("%zu entries in %.1f ms\n", list.size(), elapsed.count());
    return 0;
}
