#pragma once
// A TCP proxy on 127.0.0.1 between a client under test and a real server,
// for the faults of a network: a connection cut right after the client's
// bytes holding a given text reached the server (so the server acts on
// them but its answer never comes back), and a peer that stalls (the
// connection stays open, nothing passes either way). Each accepted
// connection is relayed by its own thread; every wait is bounded by a poll
// timeout so that stop() ends them all promptly.
#include "loopback_port.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wolan::test {

class TcpProxy {
public:
    explicit TcpProxy(int serverPort) : m_serverPort(serverPort) {}
    ~TcpProxy() { stop(); }
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    // Listens on a free loopback port; false when no port could be had.
    bool start()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0)
            return false;
        const int yes = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listener, 16) != 0
            || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_running = true;
        m_acceptor = std::thread([this] { acceptLoop(); });
        return true;
    }

    void stop()
    {
        if (!m_running.exchange(false))
            return;
        if (m_acceptor.joinable())
            m_acceptor.join();
        std::vector<std::thread> relays;
        {
            std::lock_guard lock(m_mutex);
            relays.swap(m_relays);
        }
        for (std::thread& relay : relays)
            relay.join();
        close(m_listener);
        m_listener = -1;
    }

    int port() const { return m_port; }

    // The next connection that carries `text` from the client passes those
    // bytes to the server and is then cut at both ends. Once.
    void cutAfterClientSends(const QByteArray& text)
    {
        std::lock_guard lock(m_mutex);
        m_cutText = text;
    }
    // Whether the cut happened.
    bool cutDone() const { return m_cutDone; }

    // While set, nothing passes on any connection, and the connections stay
    // open: the peers see a network that stalls.
    void setStalled(bool stalled) { m_stalled = stalled; }

    // Cuts every open connection now.
    void cutAll() { ++m_cutGeneration; }

private:
    static constexpr int kPollMs = 50;

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        return address;
    }

    void acceptLoop()
    {
        while (m_running) {
            pollfd waiting {m_listener, POLLIN, 0};
            if (poll(&waiting, 1, kPollMs) <= 0)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = loopback(m_serverPort);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                close(client);
                if (server >= 0)
                    close(server);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // True when the client's bytes so far (the tail kept in `seen`) hold
    // the text the next cut waits for; the cut is then taken.
    bool takeCut(QByteArray& seen)
    {
        std::lock_guard lock(m_mutex);
        if (m_cutText.isEmpty() || !seen.contains(m_cutText))
            return false;
        m_cutText.clear();
        return true;
    }

    static bool sendAll(int fd, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void relay(int client, int server)
    {
        const int generation = m_cutGeneration;
        QByteArray seen; // the client's latest bytes, for a text split across reads
        char buffer[16384];
        bool open = true;
        while (open && m_running && generation == m_cutGeneration) {
            if (m_stalled) {
                usleep(kPollMs * 1000);
                continue;
            }
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(fds, 2, kPollMs) <= 0)
                continue;
            for (int side = 0; side < 2 && open; ++side) {
                if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = fds[side].fd;
                const int to = side == 0 ? server : client;
                const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
                if (got <= 0 || !sendAll(to, buffer, got)) {
                    open = false;
                    break;
                }
                if (side == 0) {
                    seen.append(buffer, int(got));
                    if (takeCut(seen)) {
                        // Let the server read what was passed, then cut
                        // before its answer can come back.
                        usleep(200 * 1000);
                        m_cutDone = true;
                        open = false;
                    }
                    if (seen.size() > 4096)
                        seen = seen.right(1024);
                }
            }
        }
        // A reset rather than an orderly close: the client sees the
        // connection lost, as after a cable pulled.
        const linger reset {1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        setsockopt(server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(client);
        close(server);
    }

    const int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_running {false};
    std::atomic<bool> m_stalled {false};
    std::atomic<bool> m_cutDone {false};
    std::atomic<int> m_cutGeneration {0};
    std::mutex m_mutex;
    QByteArray m_cutText;
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

} // namespace wolan::test
