#include "browser/LoopbackPeerOwner.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using boost::asio::ip::tcp;

// The kernel prints an address as the 32-bit words of its network-order bytes, in this machine's
// byte order, each as eight hex digits; the port as four.
template <std::size_t N> std::string tableForm(const std::array<unsigned char, N>& bytes, unsigned short port)
{
    std::string out;
    char word[9];
    for (std::size_t i = 0; i < N; i += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + i, 4);
        std::snprintf(word, sizeof word, "%08X", value);
        out += word;
    }
    char portText[6];
    std::snprintf(portText, sizeof portText, ":%04X", port);
    return out + portText;
}

std::string v4Form(const tcp::endpoint& endpoint)
{
    return tableForm(endpoint.address().to_v4().to_bytes(), endpoint.port());
}

std::string v6Form(const tcp::endpoint& endpoint)
{
    const boost::asio::ip::address_v6 address =
        endpoint.address().is_v6()
            ? endpoint.address().to_v6()
            : boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, endpoint.address().to_v4());
    return tableForm(address.to_bytes(), endpoint.port());
}

std::optional<unsigned> ownerIn(const char* table, const std::string& local, const std::string& remote)
{
    std::ifstream file(table);
    std::string line;
    std::getline(file, line); // the column titles
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state, queues, timer, retransmits;
        unsigned uid = 0;
        if (!(fields >> slot >> localAddress >> remoteAddress >> state >> queues >> timer >> retransmits >>
              uid))
            continue;
        if (localAddress == local && remoteAddress == remote)
            return uid;
    }
    return std::nullopt;
}

} // namespace

std::optional<unsigned> LoopbackPeerOwner(const tcp::endpoint& local, const tcp::endpoint& peer)
{
#ifdef __linux__
    if (local.address().is_v4() && peer.address().is_v4()) {
        if (const auto uid = ownerIn("/proc/net/tcp", v4Form(peer), v4Form(local)))
            return uid;
    }
    return ownerIn("/proc/net/tcp6", v6Form(peer), v6Form(local));
#else
    (void)local;
    (void)peer;
    return std::nullopt;
#endif
}
