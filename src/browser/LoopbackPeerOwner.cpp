/*
 * Asks the Linux kernel which user id owns the peer's end of a loopback TCP connection. One
 * netlink question goes out on a socket of its own, naming the connection as the peer sees it, and
 * the answer is used only if it repeats the same addresses and ports in the established state.
 * Each failure on the way, and each other platform, gives an empty result, so a caller must take
 * empty as unknown, not as a user.
 */
#include "browser/LoopbackPeerOwner.h"

#ifdef __linux__
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cstring>
#endif

namespace {

#ifdef __linux__

using boost::asio::ip::tcp;

// A netlink socket for one question, closed with its owner.
class DiagSocket final
{
public:
    DiagSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {
        // The kernel answers within the question's own call; this only bounds a kernel that would not.
        const timeval bound{1, 0};
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    }
    ~DiagSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    DiagSocket(const DiagSocket&) = delete;
    DiagSocket& operator=(const DiagSocket&) = delete;

private:
    int m_fd;
};

// Address bytes in network order, as the kernel's socket id holds them.
void putAddress(const boost::asio::ip::address& address, __be32 (&into)[4])
{
    // An IPv4 address fills only the first 4 of the 16 bytes; the rest must be zero because the
    // answer is compared over all 16.
    std::memset(into, 0, sizeof into);
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        std::memcpy(into, bytes.data(), bytes.size());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        std::memcpy(into, bytes.data(), bytes.size());
    }
}

// Header and request lie back to back, so the struct is sent as one message and its size is the
// message length.
struct Question
{
    nlmsghdr header;
    inet_diag_req_v2 request;
};

// The socket whose local end is the peer's and whose remote end is ours: the peer's own.
Question questionFor(const tcp::endpoint& local, const tcp::endpoint& peer)
{
    Question question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.header.nlmsg_seq = 1;
    question.request.sdiag_family = peer.address().is_v4() ? AF_INET : AF_INET6;
    question.request.sdiag_protocol = IPPROTO_TCP;
    // The field is a bit mask of states, hence the shift: TCP_ESTABLISHED is 1, which gives 2.
    question.request.idiag_states = 1u << TCP_ESTABLISHED;
    // With our end on port 8080 and the peer on 40000, the source is 40000 and the destination
    // 8080, both in network byte order.
    question.request.id.idiag_sport = htons(peer.port());
    question.request.id.idiag_dport = htons(local.port());
    putAddress(peer.address(), question.request.id.idiag_src);
    putAddress(local.address(), question.request.id.idiag_dst);
    // No cookie is known for the peer's socket, so the lookup goes by addresses and ports alone.
    question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return question;
}

std::optional<unsigned> ownerInAnswer(const char* data, std::size_t size, const Question& question)
{
    for (auto* message = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(message, size);
         message = NLMSG_NEXT(message, size)) {
        if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return std::nullopt; // NLMSG_ERROR: no such socket (it has gone), or no diagnostics
        const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
        const inet_diag_sockid& id = socket->id;
        const inet_diag_sockid& asked = question.request.id;
        // An answer about some other socket or state gives nothing, rather than the user id of a
        // different owner.
        if (socket->idiag_state != TCP_ESTABLISHED || id.idiag_sport != asked.idiag_sport ||
            id.idiag_dport != asked.idiag_dport || std::memcmp(id.idiag_src, asked.idiag_src, 16) != 0 ||
            std::memcmp(id.idiag_dst, asked.idiag_dst, 16) != 0)
            return std::nullopt;
        return socket->idiag_uid;
    }
    return std::nullopt;
}

#endif

} // namespace

std::optional<unsigned> LoopbackPeerOwner(const boost::asio::ip::tcp::endpoint& local,
                                          const boost::asio::ip::tcp::endpoint& peer)
{
#ifdef __linux__
    // The question has a single family field, so a mixed pair cannot be asked about.
    if (local.address().is_v4() != peer.address().is_v4())
        return std::nullopt;
    const DiagSocket diag;
    if (diag.fd() < 0)
        return std::nullopt;
    const Question question = questionFor(local, peer);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.fd(), &question, sizeof question, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof question))
        return std::nullopt;
    // The bytes are read in place as an nlmsghdr, which needs its alignment.
    alignas(nlmsghdr) std::array<char, 8192> answer;
    const ssize_t n = ::recv(diag.fd(), answer.data(), answer.size(), 0);
    // A wait that times out returns -1 and ends here as well.
    if (n <= 0)
        return std::nullopt;
    return ownerInAnswer(answer.data(), static_cast<std::size_t>(n), question);
#else
    (void)local;
    (void)peer;
    return std::nullopt;
#endif
}
