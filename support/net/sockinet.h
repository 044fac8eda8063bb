// Internet socket buffers and the character streams over socket buffers.
//
// `sockinetbuf` is a socket buffer of the AF_INET family with host and
// service names; `iosockinet` is the input and output stream through which
// the server exchanges its NUL-framed request and answer documents with
// the workbench on this machine. A stream owns its buffer.
#pragma once

#include "support/net/sockbuf.h"

#include <iostream>

class sockinetbuf : public sockbuf {
public:
    sockinetbuf(int type, int protocol);        // a new AF_INET socket
    explicit sockinetbuf(int socket);           // takes an open socket
    explicit sockinetbuf(const sockbuf& other); // shares its socket
    ~sockinetbuf() override = default;

    // Bind to, or connect to, the address built from the arguments (see
    // sockinetaddr for how hosts and services are read); a failure throws
    // sockerr.
    void bind(sockAddr& address) override;
    void bind(int32_t port); // the any-address
    void bind(uint32_t address, int32_t port);
    void bind(const char* host, int32_t port);
    void bind(uint32_t address, const char* service, const char* protocol = "tcp");
    void bind(const char* host, const char* service, const char* protocol = "tcp");

    void connect(sockAddr& address) override;
    void connect(uint32_t address, int32_t port);
    void connect(const char* host, int32_t port);
    void connect(uint32_t address, const char* service, const char* protocol = "tcp");
    void connect(const char* host, const char* service, const char* protocol = "tcp");

    // Accepts a connection and returns its socket; the address forms build
    // the record that then receives the peer's address.
    int accept() override;
    int accept(sockAddr& peer) override;
    int accept(uint32_t address, int32_t port);
    int accept(const char* host, int32_t port);

    // Binds to the port, trying the following ports (up to 65535) while it
    // is in use; any other failure throws.
    void bind_from_port(int32_t port);

    // The socket's own and its peer's address; a failure throws sockerr.
    sockinetaddr localaddr();
    sockinetaddr peeraddr();
    // Port in host byte order, -1 when the address is not AF_INET.
    int32_t local_port_number();
    int32_t peer_port_number();
    // Host name of the address, "" when it is not AF_INET.
    std::string local_host_name();
    std::string peer_host_name();

    bool tcpnodelay();
    bool tcpnodelay(bool on); // returns the old value
};

// Streams over a socket buffer that they own and delete.
class isockstream : public std::istream {
public:
    explicit isockstream(sockbuf* buffer) : std::istream(buffer), buffer_(buffer) {}
    ~isockstream() override { delete buffer_; }
    sockbuf* rdbuf() const { return buffer_; }

protected:
    sockbuf* buffer_;
};

class osockstream : public std::ostream {
public:
    explicit osockstream(sockbuf* buffer) : std::ostream(buffer), buffer_(buffer) {}
    ~osockstream() override { delete buffer_; }
    sockbuf* rdbuf() const { return buffer_; }

protected:
    sockbuf* buffer_;
};

class iosockstream : public std::iostream {
public:
    explicit iosockstream(sockbuf* buffer) : std::iostream(buffer), buffer_(buffer) {}
    ~iosockstream() override { delete buffer_; }
    sockbuf* rdbuf() const { return buffer_; }

protected:
    sockbuf* buffer_;
};

class isockinet : public isockstream {
public:
    isockinet(int type, int protocol) : isockstream(new sockinetbuf(type, protocol)) {}
    explicit isockinet(int socket) : isockstream(new sockinetbuf(socket)) {}
    explicit isockinet(const sockbuf& other) : isockstream(new sockinetbuf(other)) {}
    ~isockinet() override = default;
    sockinetbuf* rdbuf() const { return static_cast<sockinetbuf*>(buffer_); }
};

class osockinet : public osockstream {
public:
    osockinet(int type, int protocol) : osockstream(new sockinetbuf(type, protocol)) {}
    explicit osockinet(int socket) : osockstream(new sockinetbuf(socket)) {}
    explicit osockinet(const sockbuf& other) : osockstream(new sockinetbuf(other)) {}
    ~osockinet() override = default;
    sockinetbuf* rdbuf() const { return static_cast<sockinetbuf*>(buffer_); }
};

class iosockinet : public iosockstream {
public:
    iosockinet(int type, int protocol) : iosockstream(new sockinetbuf(type, protocol)) {}
    explicit iosockinet(int socket) : iosockstream(new sockinetbuf(socket)) {}
    explicit iosockinet(const sockbuf& other) : iosockstream(new sockinetbuf(other)) {}
    ~iosockinet() override = default;
    sockinetbuf* rdbuf() const { return static_cast<sockinetbuf*>(buffer_); }
};

// Write "\r\n" or "\n\r" and sync the stream's buffer.
std::ostream& end_line_crlf(std::ostream& stream);
std::ostream& end_line_lfcr(std::ostream& stream);
