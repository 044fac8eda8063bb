// Socket buffers, addresses and exceptions over POSIX sockets (see
// sockbuf.h).
//
// Framing: sockbuf::recv scans every byte it delivers for the NUL that ends
// a document. It hands out the bytes up to and including that NUL, sets the
// end-of-message flag and keeps what followed in the shared record; the
// next document starts with those kept bytes before the socket is read
// again. Readiness tests use poll; every send carries MSG_NOSIGNAL so that a
// closed peer gives an error instead of a signal.
#include "support/net/sockbuf.h"

#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Carries documents over a socket through the standard stream buffer interface. Reads go from
// underflow to receive, which takes bytes kept in the shared record before it asks the socket;
// writes collect in the put area until sync passes them to transmit. Copies share the record with
// its descriptor, time-outs and kept bytes, while the areas and the end-of-message flag belong to
// each object. A new object has neither areas nor an open document, so create_buffers must come
// before reading or stream output, and delete_buffers closes a document. Failures of system calls
// are thrown as sockerr, except that a failed send throws its byte count.
int32_t socket_buffer_size = 2048;

int32_t set_socket_buffer_size(int32_t size)
{
    socket_buffer_size = size < 256 ? 256 : size;
    return socket_buffer_size;
}

// ---------------------------------------------------------------- sockerr

sockerr::sockerr(int32_t code, const char* operation) : code_(code), operation_(operation ? operation : "") {}

const char* sockerr::system_text() const { return error_text(static_cast<uint32_t>(code_)); }

namespace {
bool code_in(int32_t code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}
} // namespace

// The classes overlap: the codes of is_address_error are also argument errors, and those of
// is_connection_error are also operation errors. A caller that tells them apart must test the
// narrower class first.
bool sockerr::is_in_progress() const { return code_in(code_, {EALREADY, EINPROGRESS, EWOULDBLOCK}); }

bool sockerr::is_argument_error() const
{
    return code_in(code_, {EADDRINUSE, EADDRNOTAVAIL, EAFNOSUPPORT, EDESTADDRREQ, EMSGSIZE, ENOPROTOOPT,
                           ENOTSOCK, EOPNOTSUPP, EPROTONOSUPPORT, EPROTOTYPE, ESOCKTNOSUPPORT, EPFNOSUPPORT});
}

bool sockerr::is_operation_error() const
{
    return code_in(code_, {ECONNABORTED, ECONNREFUSED, ECONNRESET, EHOSTUNREACH, EISCONN, ELOOP, ENETDOWN,
                           ENETRESET, ENETUNREACH, ENOBUFS, ENOTCONN, ETIMEDOUT, ESHUTDOWN, ETOOMANYREFS,
                           EHOSTDOWN, EUSERS, EDQUOT});
}

bool sockerr::is_connection_error() const
{
    return code_in(code_, {ECONNREFUSED, ECONNRESET, EISCONN, ENOTCONN, ETIMEDOUT});
}

bool sockerr::is_address_error() const { return code_in(code_, {EADDRINUSE, EADDRNOTAVAIL}); }

bool sockerr::is_would_block() const { return code_ == EWOULDBLOCK; }

// ----------------------------------------------------------- sockinetaddr

sockinetaddr::sockinetaddr()
{
    // Clears the sockaddr_in part alone. The object also holds a virtual table pointer and a
    // std::string, which a memset over the whole of it would destroy.
    memset(static_cast<sockaddr_in*>(this), 0, sizeof(sockaddr_in));
    sin_family = AF_INET;
    sin_addr.s_addr = htonl(INADDR_ANY);
}

sockinetaddr::sockinetaddr(uint32_t address, int32_t port) : sockinetaddr()
{
    // The address comes in host order: 0x7F000001 is 127.0.0.1.
    sin_addr.s_addr = htonl(address);
    set_numeric_port(port);
}

sockinetaddr::sockinetaddr(uint32_t address, const char* service, const char* protocol) : sockinetaddr()
{
    sin_addr.s_addr = htonl(address);
    setport(service, protocol);
}

sockinetaddr::sockinetaddr(const char* host, int32_t port) : sockinetaddr()
{
    setaddr(host);
    set_numeric_port(port);
}

sockinetaddr::sockinetaddr(const char* host, const char* service, const char* protocol) : sockinetaddr()
{
    setaddr(host);
    setport(service, protocol);
}

// Copies family, port and address but not the cached host name, which host_name() works out afresh
// at each call.
sockinetaddr::sockinetaddr(const sockinetaddr& other) : sockAddr(), sockaddr_in(other) {}

sockinetaddr& sockinetaddr::operator=(const sockinetaddr& other)
{
    static_cast<sockaddr_in&>(*this) = other;
    return *this;
}

// Takes 64 bits so that a number too large for a port arrives here unchanged and is refused, not
// cut down to a valid one.
void sockinetaddr::set_numeric_port(int64_t port)
{
    if (port < 0 || port > 65535)
        throw sockerr(EADDRNOTAVAIL, "sockinetaddr::setport");
    sin_port = htons(static_cast<uint16_t>(port));
}

void sockinetaddr::setport(const char* service, const char* protocol)
{
    if (service == nullptr)
        throw sockerr(EADDRNOTAVAIL, "sockinetaddr::setport");
    if (isdigit(static_cast<unsigned char>(service[0]))) {
        int64_t port = 0;
        // Stops at the first character that is not a digit, so "8080/tcp" gives 8080. The break
        // keeps a long run of digits from overflowing: "70000" grows 7, 70, 700, 7000, 70000,
        // leaves the loop there and is refused by set_numeric_port.
        for (const char* p = service; isdigit(static_cast<unsigned char>(*p)); ++p) {
            port = port * 10 + (*p - '0');
            if (port > 65535)
                break;
        }
        set_numeric_port(port);
        return;
    }
    struct servent* entry = getservbyname(service, protocol ? protocol : "tcp");
    if (entry == nullptr)
        throw sockerr(EADDRNOTAVAIL, "sockinetaddr::setport");
    // The service database already holds the port in network order, so htons must not be applied
    // here.
    sin_port = static_cast<in_port_t>(entry->s_port);
}

int32_t sockinetaddr::port_number() const { return ntohs(sin_port); }

void sockinetaddr::setaddr(const char* host)
{
    if (host == nullptr || host[0] == '\0')
        throw sockerr(EADDRNOTAVAIL, "sockinetaddr::setaddr");
    struct in_addr numeric;
    // Numeric forms are tried first, so that they need no resolver.
    if (inet_aton(host, &numeric) != 0) {
        sin_family = AF_INET;
        sin_addr = numeric;
        return;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    // Limits the answers to IPv4; the cast to sockaddr_in below relies on it. The first answer is
    // the one used.
    hints.ai_family = AF_INET;
    struct addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || answer == nullptr)
        throw sockerr(EADDRNOTAVAIL, "sockinetaddr::setaddr");
    const auto* found = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
    sin_family = static_cast<sa_family_t>(answer->ai_family);
    sin_addr = found->sin_addr;
    freeaddrinfo(answer);
}

// The pointer returned belongs to this object and holds until the next call or the object's end.
const char* sockinetaddr::host_name()
{
    char name[NI_MAXHOST];
    host_name_.clear();
    if (sin_addr.s_addr == htonl(INADDR_ANY)) {
        char local[64];
        if (gethostname(local, sizeof local) == 0) {
            // gethostname may leave a name that it had to cut without a terminator.
            local[sizeof local - 1] = '\0';
            host_name_ = local;
        }
    } else if (getnameinfo(address(), sizeof(sockaddr_in), name, sizeof name, nullptr, 0, NI_NAMEREQD) == 0) {
        // NI_NAMEREQD makes the lookup fail when the address has no name, so the result is then
        // empty and not the address in digits.
        host_name_ = name;
    }
    return host_name_.c_str();
}

// ---------------------------------------------------------------- sockbuf

void sockbuf::init_sockets() {}
void sockbuf::cleanup_sockets() {}

sockbuf::sockbuf(int family, int type, int protocol) : record_(new SOCKET_RECORD)
{
    record_->socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (record_->socket < 0) {
        // Saves errno before delete can change it. The record is freed by hand because the
        // destructor does not run for an object whose constructor throws.
        int err = errno;
        delete record_;
        throw sockerr(err, "sockbuf::sockbuf");
    }
}

// Takes over the descriptor: the last copy to go closes it, so the caller must not close it as
// well.
sockbuf::sockbuf(int socket) : record_(new SOCKET_RECORD) { record_->socket = socket; }

// Shares the record but not the areas or their contents. The copy starts with its end-of-message
// flag set and needs create_buffers before it can receive.
sockbuf::sockbuf(const sockbuf& other) : std::streambuf(), record_(other.record_) { ++record_->references; }

sockbuf::~sockbuf()
{
    // Output still in the put area is sent without a closing NUL; only delete_buffers ends the
    // document properly.
    try {
        if (put_block_ != nullptr && pptr() > pbase())
            overflow(traits_type::eof());
    } catch (...) {
        // A destructor never throws; the pending output is lost.
    }
    free_get();
    free_put();
    // The socket stays open while another copy refers to the record; bytes kept for the next
    // document go with the last one.
    if (--record_->references == 0) {
        if (record_->socket >= 0)
            ::close(record_->socket);
        delete record_;
    }
}

// Clears the stream pointers together with the block, so that a later read finds an empty area and
// not freed memory. The bytes kept in the shared record are untouched.
void sockbuf::free_get()
{
    delete[] get_block_;
    get_block_ = nullptr;
    get_size_ = 0;
    setg(nullptr, nullptr, nullptr);
}

void sockbuf::free_put()
{
    delete[] put_block_;
    put_block_ = nullptr;
    put_size_ = 0;
    setp(nullptr, nullptr);
}

// Replaces an existing area without reading on or sending: unread input and unsent output in it
// are lost. Call delete_buffers first to finish the documents.
void sockbuf::create_buffers(int side)
{
    // The size is a global that can be set without set_socket_buffer_size. At least one byte is
    // needed, since overflow stores a character right after emptying the area.
    int32_t size = std::max<int32_t>(socket_buffer_size, 1);
    if (side == get_side || side == both_sides) {
        free_get();
        get_block_ = new char[static_cast<size_t>(size)];
        get_size_ = size;
        // All of the area counts as already read, so the first read goes to underflow.
        setg(get_block_, get_block_ + size, get_block_ + size);
        // Opens the next document. Until this flag is cleared, receive returns 0 even when bytes
        // are waiting.
        end_of_message_ = false;
    }
    if (side == put_side || side == both_sides) {
        free_put();
        put_block_ = new char[static_cast<size_t>(size)];
        put_size_ = size;
        setp(put_block_, put_block_ + size);
    }
}

void sockbuf::delete_buffers(int side)
{
    if (side == get_side || side == both_sides) {
        char discard[10];
        // Reads up to the NUL so that the next document starts at its first byte. The test for 0
        // is needed because a peer that closes early never sets the flag, and the loop would not
        // end. The wait for the rest is bounded only by the receive time-out, if one is set.
        while (!end_of_message_)
            if (receive(nullptr, discard, sizeof discard, 0, "sockbuf::recv") == 0)
                break;
        free_get();
    }
    if (side == put_side || side == both_sides) {
        if (put_block_ != nullptr) {
            // When the area is full, sputc goes through overflow, which sends the contents first
            // and then stores the NUL. If sending throws, the put area is not freed.
            sputc('\0');
            sync();
        }
        free_put();
    }
}

int32_t sockbuf::get_count() { return get_block_ != nullptr ? static_cast<int32_t>(egptr() - gptr()) : 0; }

int32_t sockbuf::receive(sockAddr* from, void* buffer, int32_t length, int flags, const char* operation)
{
    // Once the NUL has been delivered, each further call returns 0, which underflow turns into
    // end-of-file. A length of zero or less gives 0 too, so 0 alone does not prove the end;
    // end_of_message() does.
    if (end_of_message_ || length <= 0)
        return 0;
    char* bytes = static_cast<char*>(buffer);
    int32_t n;
    std::string& pending = record_->pending;
    const bool peek = (flags & MSG_PEEK) != 0; // the bytes stay where they are
    // Kept bytes are used up before the socket is touched, so neither the time-out nor the
    // out-of-band check applies to them. They are not topped up from the socket, and the result
    // may be shorter than length.
    if (!pending.empty()) {
        n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(length), pending.size()));
        memcpy(bytes, pending.data(), static_cast<size_t>(n));
        if (!peek)
            pending.erase(0, static_cast<size_t>(n));
    } else {
        if (record_->recv_timeout >= 0 && is_readready(record_->recv_timeout, 0) == 0)
            throw sockerr(ETIMEDOUT, "sockbuf::recv");
        // Thrown before anything is read. With the check still on, another receive at the same
        // mark throws again.
        if (record_->oob_check && atmark())
            throw sockoob();
        ssize_t got;
        do {
            if (from != nullptr) {
                socklen_t size = static_cast<socklen_t>(from->size());
                got = ::recvfrom(record_->socket, bytes, static_cast<size_t>(length), flags, from->address(),
                                 &size);
            } else {
                got = ::recv(record_->socket, bytes, static_cast<size_t>(length), flags);
            }
            // A stop signal ends the wait for the peer.
        } while (got < 0 && errno == EINTR && stop_signal() == 0);
        // An interrupted wait that a stop signal ended arrives here as well, as sockerr with
        // EINTR.
        if (got < 0)
            throw sockerr(errno, operation);
        n = static_cast<int32_t>(got);
    }
    // The peer has closed. The end-of-message flag stays clear, which tells a document cut short
    // from a complete one.
    if (n == 0)
        return 0;
    const void* nul = memchr(bytes, '\0', static_cast<size_t>(n));
    if (nul != nullptr) {
        // Counts the NUL itself. With "ab", NUL, "cd" received, n is 5 and end is 3: the caller
        // gets three bytes and "cd" is kept.
        int32_t end = static_cast<int32_t>(static_cast<const char*>(nul) - bytes) + 1;
        if (!peek) {
            // Inserts at the front because bytes taken from the kept text may be followed by more
            // of it. With "a", NUL, "b", NUL, "c" kept and a length of 4, "c" stays behind; end is
            // 2, and putting back "b", NUL restores the order "b", NUL, "c".
            pending.insert(0, bytes + end, static_cast<size_t>(n - end));
            end_of_message_ = true;
        }
        n = end;
    }
    return n;
}

int32_t sockbuf::recv(void* buffer, int32_t length, int flags)
{
    return receive(nullptr, buffer, length, flags, "sockbuf::recv");
}

int32_t sockbuf::recvfrom(sockAddr& from, void* buffer, int32_t length, int flags)
{
    return receive(&from, buffer, length, flags, "sockbuf::recvfrom");
}

int32_t sockbuf::transmit(sockAddr* to, const void* buffer, int32_t length, int flags, const char*)
{
    // The time-out covers only the wait before the first byte, not the whole transfer. Nothing has
    // been sent when it throws sockerr. A value of 0 asks for a socket that is ready at once.
    if (record_->send_timeout >= 0 && is_writeready(record_->send_timeout, 0) == 0)
        throw sockerr(ETIMEDOUT, "sockbuf::send");
    const char* bytes = static_cast<const char*>(buffer);
    int32_t sent = 0;
    // The system may take only part of the data in one call, so the loop goes on from the first
    // unsent byte.
    while (sent < length) {
        ssize_t n;
        if (to != nullptr)
            n = ::sendto(record_->socket, bytes + sent, static_cast<size_t>(length - sent),
                         flags | MSG_NOSIGNAL, to->address(), static_cast<socklen_t>(to->size()));
        else
            n = ::send(record_->socket, bytes + sent, static_cast<size_t>(length - sent),
                       flags | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The thrown value carries only the count, so the error code is kept here for sync to
            // report.
            send_errno_ = errno;
            throw sent;
        }
        sent += static_cast<int32_t>(n);
    }
    return sent;
}

int32_t sockbuf::send(const void* buffer, int32_t length, int flags)
{
    return transmit(nullptr, buffer, length, flags, "sockbuf::send");
}

int32_t sockbuf::sendto(sockAddr& to, const void* buffer, int32_t length, int flags)
{
    return transmit(&to, buffer, length, flags, "sockbuf::sendto");
}

sockbuf::int_type sockbuf::underflow()
{
    if (get_block_ == nullptr)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    int32_t n = receive(nullptr, get_block_, get_size_, 0, "sockbuf::recv");
    if (n <= 0) {
        // Leaves the area empty, so that get_count() gives 0 and the next read asks receive again.
        setg(get_block_, get_block_ + get_size_, get_block_ + get_size_);
        return traits_type::eof();
    }
    // The area ends after the bytes received, which never reach past the NUL of the document.
    setg(get_block_, get_block_, get_block_ + n);
    return traits_type::to_int_type(*gptr());
}

sockbuf::int_type sockbuf::uflow()
{
    // underflow returns the current character without moving on, also when the area still holds
    // some; the step past it is taken here.
    int_type c = underflow();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        gbump(1);
    return c;
}

// Copies area by area and refills between them. The count falls short of n only at the end of the
// document or when the peer has closed, and it includes the NUL.
std::streamsize sockbuf::xsgetn(char_type* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
        std::streamsize chunk = std::min<std::streamsize>(n - done, egptr() - gptr());
        memcpy(s + done, gptr(), static_cast<size_t>(chunk));
        gbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

// Refuses any put-back that the stream buffer cannot do within the get area, since earlier
// contents are gone after a refill.
sockbuf::int_type sockbuf::pbackfail(int_type) { return traits_type::eof(); }

sockbuf::int_type sockbuf::overflow(int_type c)
{
    if (put_block_ == nullptr)
        return traits_type::eof();
    // End-of-file as the argument means "flush only". Success must be told by another value, hence
    // not_eof.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : c;
    if (pptr() == epptr())
        sync();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize sockbuf::xsputn(const char_type* s, std::streamsize n)
{
    if (put_block_ == nullptr)
        return 0;
    std::streamsize done = 0;
    while (done < n) {
        // Sends only when more is to be stored, so output that exactly fills the area waits for
        // the next write or sync.
        if (pptr() == epptr()) {
            overflow(traits_type::eof());
            continue;
        }
        std::streamsize chunk = std::min<std::streamsize>(n - done, epptr() - pptr());
        memcpy(pptr(), s + done, static_cast<size_t>(chunk));
        pbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

int sockbuf::sync()
{
    if (put_block_ == nullptr)
        return 0;
    int32_t count = static_cast<int32_t>(pptr() - pbase());
    if (count == 0)
        return 0;
    // Only the byte count is caught. A send time-out passes through as sockerr with the put area
    // unchanged, since nothing was sent.
    try {
        send(pbase(), count, 0);
    } catch (int32_t sent) {
        // Keeps the unsent rest so that a later sync goes on where this one stopped. With 100
        // bytes held and 40 sent, the last 60 move to the front and the put pointer is set after
        // them, so no byte is sent twice.
        memmove(put_block_, put_block_ + sent, static_cast<size_t>(count - sent));
        setp(put_block_, put_block_ + put_size_);
        pbump(count - sent);
        throw sockerr(send_errno_, "sockbuf::sync");
    }
    setp(put_block_, put_block_ + put_size_);
    return 0;
}

void sockbuf::bind(sockAddr& address)
{
    if (::bind(record_->socket, address.address(), static_cast<socklen_t>(address.size())) != 0)
        throw sockerr(errno, "sockbuf::bind");
}

namespace {
// The processor talks to the workbench on this machine only.
bool is_loopback(sockAddr& address)
{
    if (address.family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address.address());
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address.family() == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address.address());
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return address.family() == AF_UNIX;
}
} // namespace

void sockbuf::connect(sockAddr& address)
{
    // Refuses before the system call, so no packet leaves for another machine.
    if (!is_loopback(address))
        throw sockerr(EACCES, "sockbuf::connect");
    if (::connect(record_->socket, address.address(), static_cast<socklen_t>(address.size())) == 0)
        return;
    int err = errno;
    // After an interruption connect must not simply be called again, as the attempt is still
    // running. On a non-blocking socket this also makes the call wait for the outcome, without a
    // time limit.
    if (err == EINTR || err == EINPROGRESS) {
        // The connection goes on in the background: wait for its outcome.
        struct pollfd p = {record_->socket, POLLOUT, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        // Being writable only says that the attempt is over; SO_ERROR tells whether it succeeded,
        // with 0 for success.
        socklen_t len = sizeof err;
        if (getsockopt(record_->socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err == 0)
            return;
    }
    throw sockerr(err, "sockbuf::connect");
}

void sockbuf::listen(int backlog)
{
    if (::listen(record_->socket, backlog) != 0)
        throw sockerr(errno, "sockbuf::listen");
}

// Returns a bare descriptor that the caller owns; giving it to sockbuf(int) hands over the duty to
// close it. SOCK_CLOEXEC is asked for here because an accepted socket does not inherit it from the
// listener.
int sockbuf::accept(sockAddr& peer)
{
    socklen_t size = static_cast<socklen_t>(peer.size());
    int s;
    do
        s = ::accept4(record_->socket, peer.address(), &size, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    if (s < 0)
        throw sockerr(errno, "sockbuf::accept");
    return s;
}

int sockbuf::accept()
{
    int s;
    do
        s = ::accept4(record_->socket, nullptr, nullptr, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    if (s < 0)
        throw sockerr(errno, "sockbuf::accept");
    return s;
}

namespace {
int wait_for(int socket, short events, int seconds, int microseconds, const char* operation)
{
    struct pollfd p = {socket, events, 0};
    // Milliseconds for poll: a part of a millisecond counts as a whole one,
    // and a time too long for poll waits as long as poll can.
    int timeout = -1;
    if (seconds >= 0) {
        // Rounds up so that a short wait does not become none: 1 second and 1500 microseconds give
        // 1000 + 2499 / 1000 = 1002 ms. The sum needs 64 bits, as 3000000 seconds are already
        // 3000000000 ms, which is cut to INT32_MAX.
        int64_t ms = static_cast<int64_t>(seconds) * 1000 + (std::max(microseconds, 0) + 999) / 1000;
        timeout = static_cast<int>(std::min<int64_t>(ms, INT32_MAX));
    }
    int n = poll(&p, 1, timeout);
    if (n < 0)
        throw sockerr(errno, operation);
    // Gives 1 when ready and 0 when the time ran out. poll also reports a hang-up or an error as
    // ready, and the next read or write then shows which it is.
    return n;
}
} // namespace

int sockbuf::is_readready(int seconds, int microseconds)
{
    return wait_for(record_->socket, POLLIN, seconds, microseconds, "sockbuf::is_readready");
}

int sockbuf::is_writeready(int seconds, int microseconds)
{
    return wait_for(record_->socket, POLLOUT, seconds, microseconds, "sockbuf::is_writeready");
}

int sockbuf::is_exceptionpending(int seconds, int microseconds)
{
    return wait_for(record_->socket, POLLPRI, seconds, microseconds, "sockbuf::is_exceptionpending");
}

// Drops the areas without sending, so unsent output and its NUL are lost unless
// delete_buffers(put_side) came first. The shutdown acts on the socket itself and so reaches every
// copy.
void sockbuf::shutdown(int side)
{
    if (side == get_side || side == both_sides)
        free_get();
    if (side == put_side || side == both_sides)
        free_put();
    int how = side == get_side ? SHUT_RD : side == put_side ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(record_->socket, how) != 0)
        throw sockerr(errno, "sockbuf::shutdown");
}

int sockbuf::getopt(int option, void* value, int length, int level)
{
    socklen_t len = static_cast<socklen_t>(length);
    if (getsockopt(record_->socket, level, option, value, &len) != 0)
        throw sockerr(errno, "sockbuf::getopt");
    return static_cast<int>(len);
}

void sockbuf::setopt(int option, const void* value, int length, int level)
{
    if (setsockopt(record_->socket, level, option, value, static_cast<socklen_t>(length)) != 0)
        throw sockerr(errno, "sockbuf::setopt");
}

bool sockbuf::bool_option(int option) { return int_option(option) != 0; }

bool sockbuf::bool_option(int option, bool on) { return int_option(option, on ? 1 : 0) != 0; }

int32_t sockbuf::int_option(int option)
{
    int32_t value = 0;
    getopt(option, &value, sizeof value);
    return value;
}

// Reads the former value first; if that fails, the option is left as it was.
int32_t sockbuf::int_option(int option, int32_t value)
{
    int32_t old = int_option(option);
    setopt(option, &value, sizeof value);
    return old;
}

int32_t sockbuf::so_type() { return int_option(SO_TYPE); }
// Reading SO_ERROR also clears it, so a second call does not give the same error again.
int32_t sockbuf::so_error() { return int_option(SO_ERROR); }
bool sockbuf::debug() { return bool_option(SO_DEBUG); }
bool sockbuf::debug(bool on) { return bool_option(SO_DEBUG, on); }
bool sockbuf::reuseaddr() { return bool_option(SO_REUSEADDR); }
bool sockbuf::reuseaddr(bool on) { return bool_option(SO_REUSEADDR, on); }
bool sockbuf::keepalive() { return bool_option(SO_KEEPALIVE); }
bool sockbuf::keepalive(bool on) { return bool_option(SO_KEEPALIVE, on); }
bool sockbuf::dontroute() { return bool_option(SO_DONTROUTE); }
bool sockbuf::dontroute(bool on) { return bool_option(SO_DONTROUTE, on); }
bool sockbuf::broadcast() { return bool_option(SO_BROADCAST); }
bool sockbuf::broadcast(bool on) { return bool_option(SO_BROADCAST, on); }
bool sockbuf::oobinline() { return bool_option(SO_OOBINLINE); }
bool sockbuf::oobinline(bool on) { return bool_option(SO_OOBINLINE, on); }
int32_t sockbuf::sendbufsz() { return int_option(SO_SNDBUF); }
// Linux doubles the size it is given and reports the doubled value, so the number read back
// differs from the one set. The same holds for recvbufsz.
int32_t sockbuf::sendbufsz(int32_t size) { return int_option(SO_SNDBUF, size); }
int32_t sockbuf::recvbufsz() { return int_option(SO_RCVBUF); }
int32_t sockbuf::recvbufsz(int32_t size) { return int_option(SO_RCVBUF, size); }

socklinger sockbuf::linger()
{
    // The leading :: is needed because the member function linger hides the system's struct of
    // that name.
    struct ::linger value = {0, 0};
    getopt(SO_LINGER, &value, sizeof value);
    return {value.l_onoff, value.l_linger};
}

socklinger sockbuf::linger(socklinger value)
{
    socklinger old = linger();
    struct ::linger set = {value.onoff, value.seconds};
    setopt(SO_LINGER, &set, sizeof set);
    return old;
}

// Stored in the shared record, so it holds for all copies. Any negative value becomes -1; 0 stays
// a real limit and means no waiting.
int32_t sockbuf::set_send_timeout(int32_t seconds)
{
    int32_t old = record_->send_timeout;
    record_->send_timeout = seconds < 0 ? -1 : seconds;
    return old;
}

int32_t sockbuf::set_recv_timeout(int32_t seconds)
{
    int32_t old = record_->recv_timeout;
    record_->recv_timeout = seconds < 0 ? -1 : seconds;
    return old;
}

bool sockbuf::set_oob_check(bool on)
{
    bool old = record_->oob_check;
    record_->oob_check = on;
    return old;
}

bool sockbuf::atmark()
{
    int mark = sockatmark(record_->socket);
    if (mark < 0)
        throw sockerr(errno, "sockbuf::atmark");
    return mark != 0;
}

int32_t sockbuf::nread()
{
    int count = 0;
    if (ioctl(record_->socket, FIONREAD, &count) != 0)
        throw sockerr(errno, "sockbuf::nread");
    return count;
}

// With non-blocking mode on, a receive without data throws sockerr for which is_would_block() is
// true. A send that cannot go on throws its count, and through sync the same error with the unsent
// bytes kept. The mode belongs to the socket, so copies share it.
void sockbuf::nbio(bool on)
{
    int flag = on ? 1 : 0;
    if (ioctl(record_->socket, FIONBIO, &flag) != 0)
        throw sockerr(errno, "sockbuf::nbio");
}
