#pragma once

// Blocking loopback sockets with time limits, for talking to the forwarding point (which runs on
// its own thread) from the test's thread, and small servers whose connections each run a handler
// on a thread of their own. Loopback only.
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class RawSocket
{
public:
    explicit RawSocket(int fd = -1) : m_fd(fd) {}
    RawSocket(RawSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RawSocket& operator=(RawSocket&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~RawSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // waiting false: the connection is only begun (a host that drops attempts never answers).
    static RawSocket connectTo(std::uint16_t port, bool waiting = true)
    {
        RawSocket socket(::socket(AF_INET, SOCK_STREAM | (waiting ? 0 : SOCK_NONBLOCK), 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && waiting)
            return RawSocket();
        return socket;
    }

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool send(std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads until done(received) holds, the other side closes, or the time is up.
    std::string readUntil(const std::function<bool(const std::string&)>& done, int timeoutMs)
    {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done(received) && readSome(received, end)) {
        }
        return received;
    }
    std::string readAll(int timeoutMs)
    {
        return readUntil([](const std::string&) { return false; }, timeoutMs);
    }
    // True once the other side has closed (what comes before is dropped); false when time is up.
    bool waitClosed(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string ignored;
        while (readSome(ignored, end))
            ignored.clear();
        return m_closed;
    }

    // Whether the other side ended the connection with a reset rather than a close.
    bool wasReset() const { return m_reset; }

    void shutdown()
    {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
    // Ends the connection with a reset: what was sent and not yet read is dropped.
    void reset()
    {
        const linger none{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &none, sizeof none);
        ::shutdown(m_fd, SHUT_RD); // wakes a reader on another thread; sends no FIN
        ::close(std::exchange(m_fd, -1));
    }

private:
    // False when closed or out of time.
    bool readSome(std::string& into, std::chrono::steady_clock::time_point end)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[16384];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_closed = true;
            m_reset = n < 0 && errno == ECONNRESET;
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd;
    bool m_closed = false;
    bool m_reset = false;
};

class ThreadedServer
{
public:
    // backlog 0 with unaccepted connections stands for a host that drops connection attempts.
    explicit ThreadedServer(std::function<void(RawSocket&)> handler, bool accepting = true, int backlog = 64)
        : m_handler(std::move(handler))
    {
        m_listener = RawSocket(::socket(AF_INET, SOCK_STREAM, 0));
        const int yes = 1;
        ::setsockopt(m_listener.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener.fd(), backlog);
        socklen_t length = sizeof address;
        ::getsockname(m_listener.fd(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (accepting)
            m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~ThreadedServer()
    {
        m_stopping = true;
        m_listener.shutdown();
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& thread : m_threads)
            thread.join();
    }

    std::uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted; }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
            if (fd < 0)
                return;
            ++m_accepted;
            std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_threads.emplace_back([this, fd] {
                RawSocket socket(fd);
                m_handler(socket);
                std::lock_guard done(m_mutex);
                std::erase(m_open, fd); // before the socket closes, so no later file takes its number here
            });
        }
    }

    std::function<void(RawSocket&)> m_handler;
    RawSocket m_listener;
    std::uint16_t m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::vector<int> m_open;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
};

// The end of the first head in data, past its blank line; npos while incomplete.
inline std::size_t HeadEnd(const std::string& data)
{
    const std::size_t end = data.find("\r\n\r\n");
    return end == std::string::npos ? end : end + 4;
}

// Polls until done() holds; false when the time is up first.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 8000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
