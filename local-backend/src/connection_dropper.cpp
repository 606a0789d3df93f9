/*
 * Finds this process's own socket for one TCP connection by walking /proc/self/fd and comparing
 * each descriptor's peer and local endpoints, then aborts that connection in place.
 */
#include "connection_dropper.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavrin::backend {

namespace {

// Lets unique_ptr close the directory stream on every return path.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Matches the port, and the host text as inet_ntop prints it unless text is empty; families other
// than IPv4 and IPv6 never match.
bool endpoint_matches(const sockaddr_storage& addr, const std::string& text, int port) {
    char host[INET6_ADDRSTRLEN] = {};
    int actual_port = -1;
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        actual_port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        actual_port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    return actual_port == port && (text.empty() || text == host);
}

}  // namespace

bool drop_connection(const std::string& peer_addr, int peer_port, int local_port) {
    // The library does not hand its socket to handlers; find it among our descriptors by its
    // two endpoints, which identify one TCP connection.
    std::unique_ptr<DIR, DirCloser> dir(opendir("/proc/self/fd"));
    if (!dir) {
        return false;
    }
    // The directory stream's own descriptor is listed too, so it is skipped.
    const int own = dirfd(dir.get());
    while (dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries such as "." and ".." do not parse fully as numbers and are skipped.
        if (*end != '\0' || fd == own) {
            continue;
        }
        sockaddr_storage peer{}, local{};
        socklen_t peer_len = sizeof peer, local_len = sizeof local;
        // getpeername fails for descriptors that are not connected sockets, which leaves only
        // connections to compare.
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0 ||
            getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &local_len) !=
                0) {
            continue;
        }
        if (endpoint_matches(peer, peer_addr, peer_port) &&
            endpoint_matches(local, "", local_port)) {
            // A zero-time linger makes the later close reset the connection instead of closing
            // gracefully, and shutdown stops both directions now while the descriptor stays open.
            linger hard_close{1, 0};
            setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &hard_close, sizeof hard_close);
            shutdown(static_cast<int>(fd), SHUT_RDWR);
            return true;
        }
    }
    return false;
}

}  // namespace tavrin::backend
