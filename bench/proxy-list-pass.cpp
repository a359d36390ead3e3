// The program's whole path for a loaded list, for timing against other tools:
//   proxy-list-pass [--stats] IN OUT
// reads IN with validation, removes duplicate addresses and saves the list atomically as OUT.
// With --stats it prints the counts and the peak resident memory to standard error.
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

int main(int argc, char** argv)
{
    int first = 1;
    const bool stats = argc > 1 && std::strcmp(argv[1], "--stats") == 0;
    if (stats)
        ++first;
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--stats] IN OUT\n", argv[0]);
        return 2;
    }

    veltrane::ProxyList list;
    const auto read = modFunctions::AppendProxyFile(argv[first], list);
    if (read.status != modFunctions::ReadStatus::Read) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[first],
                     read.status == modFunctions::ReadStatus::Missing ? "no such file" : read.error.c_str());
        return 1;
    }
    const std::size_t removed = list.removeDuplicateAddresses();
    const auto written = modFunctions::WriteProxyFileAtomically(argv[first + 1], list);
    if (!written.ok) {
        std::fprintf(stderr, "%s: cannot save %s: %s\n", argv[0], argv[first + 1], written.error.c_str());
        return 1;
    }

    if (stats) {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "read=%zu removed=%zu kept=%zu maxrss_kb=%ld\n", read.appended, removed,
                     list.size(), usage.ru_maxrss);
    }
    return 0;
}
