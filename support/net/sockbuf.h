// Socket buffers, socket addresses and the socket exceptions.
//
// `sockbuf` is a standard character stream buffer over a POSIX socket. It
// carries the framing of the workbench dialog: every document ends with one
// NUL byte. Every received byte is scanned for that NUL; the NUL is the last
// character the reader gets before end-of-file, and whatever the same
// receive brought after it is kept for the next document (two documents in
// one receive are two documents). Closing the put side writes the NUL.
//
// The socket layer is the only part of the processor that throws: `sockerr`
// (error code and operation text), `sockoob` (out-of-band mark met while
// checking for it) and, from a failed send, the int32_t count of the bytes
// already sent. No destructor throws.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

// Size in bytes of each get or put area created from now on (2048 at
// start; the server keeps it at 256 or more).
extern int32_t socket_buffer_size;
// Sets socket_buffer_size to size, or to 256 when size is below 256;
// returns the size set.
int32_t set_socket_buffer_size(int32_t size);

// The exception of the socket layer: the error code captured when it was
// thrown and the name of the failing operation.
class sockerr {
public:
    sockerr(int32_t code, const char* operation = nullptr);

    int32_t code() const { return code_; }
    const char* operation() const { return operation_.c_str(); }
    // The system's text for the code captured at the failure.
    const char* system_text() const;

    // Classes of the captured code: an operation still in progress
    // (EALREADY, EINPROGRESS, EWOULDBLOCK); a bad argument, address, option
    // or protocol; a failure of the network or the connection; a connection
    // refused, reset, timed out or in the wrong state; an address in use or
    // not available; EWOULDBLOCK alone.
    bool is_in_progress() const;
    bool is_argument_error() const;
    bool is_operation_error() const;
    bool is_connection_error() const;
    bool is_address_error() const;
    bool is_would_block() const;

private:
    int32_t code_;
    std::string operation_;
};

// Thrown by a receive that meets the out-of-band mark while checking is on.
class sockoob {};

// Abstract socket address.
class sockAddr {
public:
    virtual ~sockAddr() = default;
    virtual sockaddr* address() = 0;
    virtual int32_t size() const = 0;
    virtual int32_t family() const = 0;
    virtual sockaddr* address_record() = 0; // same answer as address()
};

// An internet (AF_INET) address: family, port and address in network order.
class sockinetaddr : public sockAddr, public sockaddr_in {
public:
    sockinetaddr(); // the any-address, port 0
    sockinetaddr(uint32_t address, int32_t port);
    sockinetaddr(uint32_t address, const char* service, const char* protocol = "tcp");
    sockinetaddr(const char* host, int32_t port);
    sockinetaddr(const char* host, const char* service, const char* protocol = "tcp");
    sockinetaddr(const sockinetaddr& other);
    sockinetaddr& operator=(const sockinetaddr& other);

    sockaddr* address() override { return reinterpret_cast<sockaddr*>(static_cast<sockaddr_in*>(this)); }
    int32_t size() const override { return static_cast<int32_t>(sizeof(sockaddr_in)); }
    int32_t family() const override { return sin_family; }
    sockaddr* address_record() override { return address(); }

    // A service text beginning with a digit is a port number (its leading
    // digits); otherwise the service database is asked. An unknown service
    // or a port above 65535 throws sockerr(EADDRNOTAVAIL,
    // "sockinetaddr::setport").
    void setport(const char* service, const char* protocol = "tcp");
    int32_t port_number() const;
    // A dotted address is taken as it stands, anything else is resolved; an
    // unknown host throws sockerr(EADDRNOTAVAIL, "sockinetaddr::setaddr").
    void setaddr(const char* host);
    // The local host's name for the any-address, otherwise the name found by
    // a reverse lookup; the empty text when there is none.
    const char* host_name();

private:
    void set_numeric_port(int64_t port);
    std::string host_name_;
};

// The record that copies of one socket buffer share.
struct SOCKET_RECORD {
    int socket = -1;
    int32_t references = 1;
    int32_t send_timeout = -1; // seconds, -1 none
    int32_t recv_timeout = -1;
    bool oob_check = false;
    std::string pending; // bytes received after the end of a document
};

struct socklinger {
    int32_t onoff;
    int32_t seconds;
};

class sockbuf : public std::streambuf {
public:
    enum side { get_side = 0, put_side = 1, both_sides = 2 };

    // Nothing to start on this platform; kept so that the server's sequence
    // stays as it is.
    static void init_sockets();
    static void cleanup_sockets();

    sockbuf(int family, int type, int protocol); // creates a socket
    explicit sockbuf(int socket);                // takes an open socket
    sockbuf(const sockbuf& other);               // shares the socket
    sockbuf& operator=(const sockbuf&) = delete;
    ~sockbuf() override;

    int handle() const { return record_->socket; }
    bool end_of_message() const { return end_of_message_; }

    // New get and/or put areas of socket_buffer_size bytes (a new get area
    // starts a new document to receive).
    void create_buffers(int side);
    // Drops the areas of a side: the get side first reads the rest of the
    // current document, the put side ends its document with the NUL and
    // sends it.
    void delete_buffers(int side);

    // Receives up to length bytes of the current document: 0 once its NUL
    // has been received or when the peer has closed. With MSG_PEEK the bytes
    // stay to be received again.
    int32_t recv(void* buffer, int32_t length, int flags = 0);
    int32_t recvfrom(sockAddr& from, void* buffer, int32_t length, int flags = 0);
    // Sends all bytes; a failure throws the int32_t count already sent.
    int32_t send(const void* buffer, int32_t length, int flags = 0);
    int32_t sendto(sockAddr& to, const void* buffer, int32_t length, int flags = 0);

    void listen(int backlog = SOMAXCONN);
    // Nonzero when ready within the time given (seconds -1: no limit).
    int is_readready(int seconds, int microseconds = 0);
    int is_writeready(int seconds, int microseconds = 0);
    int is_exceptionpending(int seconds, int microseconds = 0);
    void shutdown(int side);

    // Socket options; getopt returns the length stored. A failure throws
    // sockerr, as do the option accessors below (each without an argument
    // reads the option, with one sets it and returns the former value).
    int getopt(int option, void* value, int length, int level = SOL_SOCKET);
    void setopt(int option, const void* value, int length, int level = SOL_SOCKET);
    int32_t so_type();
    int32_t so_error();
    bool debug();
    bool debug(bool on);
    bool reuseaddr();
    bool reuseaddr(bool on);
    bool keepalive();
    bool keepalive(bool on);
    bool dontroute();
    bool dontroute(bool on);
    bool broadcast();
    bool broadcast(bool on);
    bool oobinline();
    bool oobinline(bool on);
    socklinger linger();
    socklinger linger(socklinger value);
    int32_t sendbufsz();
    int32_t sendbufsz(int32_t size);
    int32_t recvbufsz();
    int32_t recvbufsz(int32_t size);

    // Each returns the former setting; a negative time-out means none.
    int32_t set_send_timeout(int32_t seconds);
    int32_t set_recv_timeout(int32_t seconds);
    bool set_oob_check(bool on);

    // True at the out-of-band mark.
    bool atmark();
    // Bytes the system holds for the socket, not yet received.
    int32_t nread();
    // Bytes readable without waiting: those of the get area, those kept
    // from a receive after the end of a document, and the system's.
    int32_t readable_count() { return get_count() + static_cast<int32_t>(record_->pending.size()) + nread(); }
    // Non-blocking mode on or off.
    void nbio(bool on);
    // Sends what the put area holds.
    void sync_now() { sync(); }

    // Bytes left in the get area (0 without one).
    virtual int32_t get_count();
    virtual bool answers_false() { return false; }
    virtual void bind(sockAddr& address);
    virtual void connect(sockAddr& address);
    virtual int accept(sockAddr& peer);
    virtual int accept();

protected:
    int_type overflow(int_type c = traits_type::eof()) override;
    int_type pbackfail(int_type c = traits_type::eof()) override;
    int_type underflow() override;
    int_type uflow() override;
    std::streamsize xsgetn(char_type* s, std::streamsize n) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int sync() override;

    SOCKET_RECORD* record_;

private:
    bool bool_option(int option);
    bool bool_option(int option, bool on);
    int32_t int_option(int option);
    int32_t int_option(int option, int32_t value);
    int32_t receive(sockAddr* from, void* buffer, int32_t length, int flags, const char* operation);
    int32_t transmit(sockAddr* to, const void* buffer, int32_t length, int flags, const char* operation);
    void free_get();
    void free_put();

    bool end_of_message_ = true;
    char* get_block_ = nullptr;
    char* put_block_ = nullptr;
    int32_t get_size_ = 0;
    int32_t put_size_ = 0;
    int send_errno_ = 0; // error of the last failed platform send
};
