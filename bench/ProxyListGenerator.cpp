/*
 * Builds the list text line by line in one string, with every choice drawn from a single seeded
 * random stream. A line is either invalid or an address with a port, and new addresses are
 * remembered so that later lines can repeat them. Because all draws share the stream, adding,
 * dropping or reordering one changes the text that follows it.
 */
#include "ProxyListGenerator.h"

#include <string_view>
#include <vector>

namespace veltrane::bench {

namespace {

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound-1
    std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

private:
    std::uint64_t m_state;
};

void AppendNumber(std::string& out, std::uint32_t value)
{
    // Ten digits hold the largest 32-bit value, 4294967295. They are collected lowest first and
    // written out backwards.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out.push_back(digits[--n]);
}

void AppendAddress(std::string& out, std::uint32_t address)
{
    for (int i = 3; i >= 0; --i) {
        // Maps each byte to 1..255, so no part is zero: 0 gives 1, 254 gives 255, and 255 wraps to
        // 1.
        AppendNumber(out, ((address >> (8 * i)) & 0xFF) % 255 + 1);
        if (i > 0)
            out.push_back('.');
    }
}

void AppendInvalidLine(std::string& out, Random& random)
{
    static constexpr std::string_view Fixed[] = {
        "",
        "proxy.example.com:8080",
        "# list exported on Monday",
        "10.0.0.1:80",
        "10.1.2.3",
        "10.1.2.3:",
        ":3128",
        "10.1.2.3:70000",
        "10.1.2.3:0",
        "256.1.2.3:80",
        "10.1.2:8080",
        "localhost:3128",
    };
    // One value more than the table has entries; that extra one selects the generated line below.
    const std::uint32_t pick = random.below(static_cast<std::uint32_t>(std::size(Fixed)) + 1);
    if (pick < std::size(Fixed)) {
        out.append(Fixed[pick]);
        return;
    }
    // A valid-looking address with a word for a port.
    AppendAddress(out, static_cast<std::uint32_t>(random.next()));
    out.append(":http");
}

} // namespace

std::string GenerateProxyListText(std::size_t lines, std::uint64_t seed)
{
    Random random(seed);
    std::vector<std::uint32_t> used; // addresses already written, for the repeats
    used.reserve(lines);
    std::string out;
    out.reserve(lines * 22);

    for (std::size_t line = 0; line < lines; ++line) {
        if (random.below(5) == 0) {
            AppendInvalidLine(out, random);
        } else {
            std::uint32_t address;
            // The empty check must come first, since below(0) would divide by zero. Repeats are
            // not stored again.
            if (!used.empty() && random.below(3) == 0) {
                address = used[random.below(static_cast<std::uint32_t>(used.size()))];
            } else {
                address = static_cast<std::uint32_t>(random.next());
                used.push_back(address);
            }
            AppendAddress(out, address);
            out.push_back(':');
            AppendNumber(out, random.below(65535) + 1);
            if (random.below(50) == 0)
                out.append(":HTTP");
        }
        // Only the last line draws for whether it gets a line break at all.
        if (line + 1 < lines || random.below(2) == 0)
            out.append(random.below(100) == 0 ? "\r" : "\r\n");
    }
    return out;
}

} // namespace veltrane::bench
