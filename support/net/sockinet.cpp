// Internet socket buffers and socket streams (see sockinet.h).
#include "support/net/sockinet.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/tcp.h>

// Puts an Internet layer over the general socket buffer. The forms that take hosts, services or
// ports build a sockinetaddr and pass it to the sockAddr form of the same operation, which hands
// it to sockbuf. The address queries run the other way: they ask the system for the socket's or
// the peer's record and read the port or host name from it. The free functions at the end write
// line ends on an output stream and sync it.
sockinetbuf::sockinetbuf(int type, int protocol) : sockbuf(AF_INET, type, protocol) {}

sockinetbuf::sockinetbuf(int socket) : sockbuf(socket) {}

sockinetbuf::sockinetbuf(const sockbuf& other) : sockbuf(other) {}

void sockinetbuf::bind(sockAddr& address) { sockbuf::bind(address); }

void sockinetbuf::bind(int32_t port)
{
    // The record is a named variable because the sockAddr form takes a non-const reference, which
    // a temporary cannot bind to; the other address forms follow the same pattern.
    sockinetaddr address(static_cast<uint32_t>(INADDR_ANY), port);
    bind(address);
}

void sockinetbuf::bind(uint32_t address, int32_t port)
{
    sockinetaddr a(address, port);
    bind(a);
}

void sockinetbuf::bind(const char* host, int32_t port)
{
    sockinetaddr a(host, port);
    bind(a);
}

void sockinetbuf::bind(uint32_t address, const char* service, const char* protocol)
{
    sockinetaddr a(address, service, protocol);
    bind(a);
}

void sockinetbuf::bind(const char* host, const char* service, const char* protocol)
{
    sockinetaddr a(host, service, protocol);
    bind(a);
}

void sockinetbuf::connect(sockAddr& address) { sockbuf::connect(address); }

void sockinetbuf::connect(uint32_t address, int32_t port)
{
    sockinetaddr a(address, port);
    connect(a);
}

void sockinetbuf::connect(const char* host, int32_t port)
{
    sockinetaddr a(host, port);
    connect(a);
}

void sockinetbuf::connect(uint32_t address, const char* service, const char* protocol)
{
    sockinetaddr a(address, service, protocol);
    connect(a);
}

void sockinetbuf::connect(const char* host, const char* service, const char* protocol)
{
    sockinetaddr a(host, service, protocol);
    connect(a);
}

int sockinetbuf::accept() { return sockbuf::accept(); }

int sockinetbuf::accept(sockAddr& peer) { return sockbuf::accept(peer); }

int sockinetbuf::accept(uint32_t address, int32_t port)
{
    // The record is local, so the peer's address is lost on return; a caller who needs it uses the
    // sockAddr form.
    sockinetaddr a(address, port);
    return accept(a);
}

int sockinetbuf::accept(const char* host, int32_t port)
{
    sockinetaddr a(host, port);
    return accept(a);
}

void sockinetbuf::bind_from_port(int32_t port)
{
    for (;; ++port) {
        try {
            bind(port);
            return;
        } catch (const sockerr& e) {
            // Only a busy port moves the loop on: with 8000 and 8001 taken, a start at 8000 binds
            // 8002. At 65535 the busy error itself is rethrown.
            if (e.code() != EADDRINUSE || port >= 65535)
                throw;
        }
    }
}

sockinetaddr sockinetbuf::localaddr()
{
    sockinetaddr address;
    // The size goes in as the room in the record, so the system cannot write past a sockaddr_in.
    socklen_t size = sizeof(sockaddr_in);
    if (getsockname(handle(), address.address(), &size) != 0)
        throw sockerr(errno, "sockinetbuf::localaddr");
    return address;
}

sockinetaddr sockinetbuf::peeraddr()
{
    sockinetaddr address;
    socklen_t size = sizeof(sockaddr_in);
    if (getpeername(handle(), address.address(), &size) != 0)
        throw sockerr(errno, "sockinetbuf::peeraddr");
    return address;
}

int32_t sockinetbuf::local_port_number()
{
    sockinetaddr a = localaddr();
    return a.family() == AF_INET ? a.port_number() : -1;
}

int32_t sockinetbuf::peer_port_number()
{
    sockinetaddr a = peeraddr();
    return a.family() == AF_INET ? a.port_number() : -1;
}

std::string sockinetbuf::local_host_name()
{
    sockinetaddr a = localaddr();
    return a.family() == AF_INET ? a.host_name() : "";
}

std::string sockinetbuf::peer_host_name()
{
    sockinetaddr a = peeraddr();
    return a.family() == AF_INET ? a.host_name() : "";
}

namespace {
int tcp_level()
{
    // Without a tcp entry in the system's protocol database, both tcpnodelay forms throw here
    // before they touch the socket.
    struct protoent* entry = getprotobyname("tcp");
    if (entry == nullptr)
        throw sockerr(ENOPROTOOPT, "sockinetbuf::tcpnodelay");
    return entry->p_proto;
}
} // namespace

bool sockinetbuf::tcpnodelay()
{
    int32_t value = 0;
    getopt(TCP_NODELAY, &value, sizeof value, tcp_level());
    return value != 0;
}

bool sockinetbuf::tcpnodelay(bool on)
{
    int level = tcp_level();
    int32_t old = 0;
    getopt(TCP_NODELAY, &old, sizeof old, level);
    int32_t value = on ? 1 : 0;
    setopt(TCP_NODELAY, &value, sizeof value, level);
    return old != 0;
}

std::ostream& end_line_crlf(std::ostream& stream)
{
    stream << "\r\n";
    // A stream without a buffer has already failed the insertion; the test keeps the sync off a
    // null pointer.
    if (stream.rdbuf() != nullptr)
        stream.rdbuf()->pubsync();
    return stream;
}

std::ostream& end_line_lfcr(std::ostream& stream)
{
    stream << "\n\r";
    if (stream.rdbuf() != nullptr)
        stream.rdbuf()->pubsync();
    return stream;
}
