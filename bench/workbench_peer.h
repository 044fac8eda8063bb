// The workbench's side of the socket dialog, for the benchmarks that run the
// server's request loop in a thread: a loopback listener that the server
// connects to, and NUL-ended documents sent and received.
#pragma once

#include "server/dialog/message_handler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace bench_peer {

// A listener on a free loopback port (its number in port); -1 when none.
inline int loopback_listener(std::string& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(listener);
        return -1;
    }
    port = std::to_string(ntohs(a.sin_port));
    return listener;
}

// The server's request loop over the socket, until STOP_PROCESS.
inline std::thread serve_socket(MESSAGE_HANDLER& handler, const std::string& port)
{
    return std::thread([&handler, port] {
        if (handler.init_socket(port.c_str(), nullptr))
            while (!handler.process_requests(nullptr)) {
            }
    });
}

inline void send_all(int s, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// The bytes up to the next NUL (the NUL included).
inline std::string receive_document(int s)
{
    std::string document;
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            return document;
        document.append(buf, static_cast<size_t>(n));
        if (document.back() == '\0')
            return document;
    }
}

} // namespace bench_peer
