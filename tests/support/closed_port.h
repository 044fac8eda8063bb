// A loopback port where nothing listens, for tests of failed connections.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds a stream socket to an ephemeral loopback port, reads the port the
// system chose, then closes the socket: a connection to 127.0.0.1 at that
// port is refused until something else happens to take it.
inline int closed_loopback_port()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);
    return ntohs(a.sin_port);
}
