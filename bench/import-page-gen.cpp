// Writes the import benchmark's web page: a proxy table of COUNT distinct "address:port" entries among
// markup (links, dates, times, version numbers, prices) until the page is about BYTES long.
//
//   import-page-gen OUTPUT [COUNT=1000000] [BYTES=209715200]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A fixed sequence, so every run scans the same page.
std::uint64_t state = 0x9E3779B97F4A7C15ull;
std::uint32_t next()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: import-page-gen OUTPUT [COUNT] [BYTES]\n");
        return 2;
    }
    const std::uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    const std::uint64_t bytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200ull * 1024 * 1024;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const std::uint64_t perEntry = bytes / (count ? count : 1);
    std::string page =
        "<!DOCTYPE html>\n<html><head><title>Free proxy list</title>\n"
        "<script src=\"/js/app.1.2.3.min.js\"></script></head>\n<body><table class=\"proxies\">\n"
        "<tr><th>Proxy</th><th>Country</th><th>Anonymity</th><th>Checked</th><th>Speed</th></tr>\n";
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Distinct addresses: the entry number spread over the last three parts (1..250 each).
        const std::uint64_t n = i;
        const std::string address = std::to_string(1 + next() % 223) + "." +
                                    std::to_string(1 + n / 62500 % 250) + "." +
                                    std::to_string(1 + n / 250 % 250) + "." + std::to_string(1 + n % 250);
        const std::string port = std::to_string(1 + next() % 65535);
        std::string row = "<tr class=\"r" + std::to_string(i % 2) + "\"><td><a href=\"/proxy/" +
                          std::to_string(i) + "\">" + address + ":" + port +
                          "</a></td><td>United States</td><td>elite</td><td>2024-05-0" +
                          std::to_string(1 + i % 9) + " 12:" + std::to_string(10 + i % 50) + "</td><td>" +
                          std::to_string(next() % 900) + ".5 ms</td></tr>\n";
        // Markup without proxies up to the page's size: notes with times, versions and prices.
        const std::string note =
            "<div class=\"note\">Updated 12:30, build 4.2.1, price 3.99 USD, uptime 99.9% "
            "of 30 days, 1.5 GB served, see https://example.com/faq#speed</div>\n";
        while (row.size() < perEntry) {
            const std::size_t room = perEntry - row.size();
            row += room >= note.size() ? note : "<p>" + note.substr(30, room > 8 ? room - 8 : 0) + "</p>\n";
        }
        page += row;
        if (page.size() > (1 << 20)) {
            written += std::fwrite(page.data(), 1, page.size(), out);
            page.clear();
        }
    }
    page += "</table></body></html>\n";
    written += std::fwrite(page.data(), 1, page.size(), out);
    std::fclose(out);
    std::printf("%s: %llu bytes, %llu proxies\n", argv[1], static_cast<unsigned long long>(written),
                static_cast<unsigned long long>(count));
    return 0;
}
