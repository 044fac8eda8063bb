// Socket buffers and streams against a small loopback listener that plays
// the workbench: NUL-framed documents both ways, two documents in one send,
// a peer that closes in the middle of a document, time-outs and the errors
// of connecting and of address look-ups.
#include "support/net/sockinet.h"
#include "tests/support/closed_port.h"

#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xml/xml_writer.h"
#include "support/xmlreader/xml_reader.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A listener on 127.0.0.1 (port chosen by the system) whose script runs on
// its own thread with the accepted connection.
class Workbench {
public:
    // Binds, reads back the chosen port and listens before the thread starts. A test can therefore
    // connect as soon as the constructor returns, even if accept hasn't run yet: the connection
    // waits in the queue.
    explicit Workbench(std::function<void(int)> script)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves sin_port at 0, which asks the system for a free port;
        // getsockname then tells which one it gave.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        EXPECT_EQ(listen(listener_, 1), 0);
        // The script is copied into the thread because the parameter dies with the constructor.
        // What a script captures by reference must outlive the thread, so tests declare those
        // variables before the Workbench.
        thread_ = std::thread([this, script] {
            sockaddr_in peer{};
            socklen_t plen = sizeof peer;
            int s = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &plen);
            if (s < 0)
                return;
            peer_port_ = ntohs(peer.sin_port);
            script(s);
            // Returning from the script closes the connection, so a script that must keep it open
            // has to wait for something first.
            close(s);
        });
    }
    // Tests declare their stream after the Workbench, so it is destroyed first; its closing ends a
    // script still blocked in recv, and the join here can finish.
    ~Workbench()
    {
        // Wakes an accept that no client will satisfy (a test that failed
        // before connecting), so that the thread always ends.
        shutdown(listener_, SHUT_RDWR);
        join();
        close(listener_);
    }
    void join()
    {
        // Tests may join early and the destructor joins again; the second call finds nothing
        // joinable and does nothing.
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }
    int peer_port() const { return peer_port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    int peer_port_ = 0;
    std::thread thread_;
};

// Repeats until the kernel has taken all bytes, since one send may take only some. MSG_NOSIGNAL
// turns a closed peer into an error return instead of SIGPIPE, and the function then gives up
// quietly.
void send_all(int s, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Reads up to and including the next NUL (or until the peer closes).
std::string read_document(int s)
{
    std::string doc;
    char c;
    // One byte per call, so nothing after the NUL is taken from the socket and the next call
    // starts at the next document. A result without a final NUL means the peer closed or failed
    // first.
    while (recv(s, &c, 1, 0) == 1) {
        doc += c;
        if (c == '\0')
            break;
    }
    return doc;
}

// Reads the current document through the stream until end-of-file.
std::string read_stream(iosockinet& stream)
{
    std::string text;
    char c;
    // The NUL that ends a document is delivered as its last character, and only then comes
    // end-of-file. The failed get leaves eofbit and failbit set, so the stream needs clear()
    // before it is used again.
    while (stream.get(c))
        text += c;
    return text;
}

// Begins a message as the server does: both areas, stream state cleared.
void begin_message(iosockinet& stream)
{
    stream.rdbuf()->create_buffers(sockbuf::both_sides);
    stream.clear();
}

using namespace std::string_literals;

// Changes the global buffer size for one scope. It has to exist before the areas are created. The
// destructor assigns the saved value directly, so it comes back exactly, without passing through
// the setter's limits.
struct BufferSize {
    explicit BufferSize(int32_t size) : old(socket_buffer_size) { set_socket_buffer_size(size); }
    ~BufferSize() { socket_buffer_size = old; }
    int32_t old;
};

} // namespace

TEST(SocketDialog, RequestsAndAnswersTravelBothWaysOnOneStream)
{
    std::string answer1, answer2;
    Workbench bench([&](int s) {
        send_all(s, "<REQUESTS><A/></REQUESTS>"s + '\0');
        answer1 = read_document(s);
        send_all(s, "<REQUESTS><B/></REQUESTS>"s + '\0');
        answer2 = read_document(s);
    });
    sockbuf::init_sockets();
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("localhost", bench.port());

    for (int round = 1; round <= 2; ++round) {
        begin_message(stream);
        std::string request = read_stream(stream);
        EXPECT_EQ(request, (round == 1 ? "<REQUESTS><A/></REQUESTS>"s : "<REQUESTS><B/></REQUESTS>"s) + '\0');
        // Without this the failbit left by reading to end-of-file would make the output below
        // write nothing.
        stream.clear();
        stream << "<ANSWERS n=\"" << round << "\"/>";
        ASSERT_TRUE(stream.good());
        // Ends the answer with its NUL. The script waits for that NUL before it sends the second
        // request, so without it both sides would wait for each other.
        stream.rdbuf()->delete_buffers(sockbuf::both_sides);
    }
    // The answers are written on the script's thread and may be read only after the join.
    bench.join();
    EXPECT_EQ(answer1, "<ANSWERS n=\"1\"/>"s + '\0');
    EXPECT_EQ(answer2, "<ANSWERS n=\"2\"/>"s + '\0');
}

TEST(SocketDialog, TwoDocumentsInOneSendAreTwoDocuments)
{
    Workbench bench([](int s) {
        send_all(s, "first"s + '\0' + "second" + '\0');
        read_document(s);
    });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    begin_message(stream);
    EXPECT_EQ(read_stream(stream), "first"s + '\0');
    // Both documents may already have been received together, so ending the first must keep the
    // bytes that follow its NUL.
    stream.rdbuf()->delete_buffers(sockbuf::get_side);
    begin_message(stream);
    EXPECT_EQ(read_stream(stream), "second"s + '\0');
    stream.rdbuf()->delete_buffers(sockbuf::both_sides);
}

TEST(SocketDialog, EndingAMessageDiscardsTheRestOfItButNotTheNextDocument)
{
    Workbench bench([](int s) {
        send_all(s, "<R/>trailing bytes of the first document"s + '\0' + "<NEXT/>" + '\0');
        read_document(s);
        read_document(s);
    });
    // The first document takes 41 bytes with its NUL and the second 8, so both fit into one
    // 256-byte area and can arrive in a single receive.
    BufferSize small(256);
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    begin_message(stream);
    // Five zeroed characters for a read of four, so the text stays terminated for the comparison.
    char head[5] = {};
    stream.read(head, 4); // the reader stops after the root element
    EXPECT_STREQ(head, "<R/>");
    // 36 bytes and the NUL of the first document are still unread here. They must be skipped, and
    // the skipping must stop right after that NUL.
    stream.rdbuf()->delete_buffers(sockbuf::both_sides);
    begin_message(stream);
    EXPECT_EQ(read_stream(stream), "<NEXT/>"s + '\0');
    stream.rdbuf()->delete_buffers(sockbuf::both_sides);
}

TEST(SocketDialog, DocumentLongerThanTheBufferIsReadCompletely)
{
    // 5000 bytes need about twenty fills of a 256-byte area. Every 97th byte gets a letter that
    // depends on its position, for example 't' at 97, so a lost or repeated piece shows up in the
    // comparison.
    std::string big(5000, 'x');
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>('a' + i % 26);
    std::string echoed;
    Workbench bench([&](int s) {
        send_all(s, big + '\0');
        echoed = read_document(s);
    });
    BufferSize small(100); // raised to 256
    EXPECT_EQ(socket_buffer_size, 256);
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    begin_message(stream);
    std::string got = read_stream(stream);
    stream.clear();
    // The received text ends with its NUL, which is left out here because ending the message adds
    // one.
    stream << got.substr(0, got.size() - 1);
    stream.rdbuf()->delete_buffers(sockbuf::both_sides);
    bench.join();
    EXPECT_EQ(got, big + '\0');
    EXPECT_EQ(echoed, big + '\0');
}

TEST(SocketDialog, PeerClosingMidDocumentGivesEndOfFileAndNoHang)
{
    Workbench bench([](int s) { send_all(s, "<REQUESTS><PARTIAL"); });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    bench.join(); // the peer has closed
    begin_message(stream);
    EXPECT_EQ(read_stream(stream), "<REQUESTS><PARTIAL");
    // This is how a cut document is told from a complete one: both give end-of-file, but only a
    // NUL ends the message.
    EXPECT_FALSE(stream.rdbuf()->end_of_message());
    // Draining stops at the closed connection; the sends to a closed peer
    // end in a socket error, never in a signal.
    bool failed = false;
    // The first sends may still succeed, because the kernel accepts bytes before it learns that
    // the peer is gone. Hence up to 20 tries, 10 ms apart; which of the two error codes appears
    // depends on that timing.
    for (int i = 0; i < 20 && !failed; ++i) {
        try {
            begin_message(stream);
            stream << "<ANSWERS/>";
            stream.rdbuf()->delete_buffers(sockbuf::both_sides);
        } catch (const sockerr& e) {
            failed = true;
            EXPECT_STREQ(e.operation(), "sockbuf::sync");
            EXPECT_TRUE(e.code() == EPIPE || e.code() == ECONNRESET) << e.code();
        }
        usleep(10000);
    }
    EXPECT_TRUE(failed);
}

TEST(SocketDialog, ClosingAnEmptyPutAreaSendsExactlyOneNul)
{
    std::string received;
    Workbench bench([&](int s) {
        char buf[16];
        ssize_t n;
        // Reads until the connection closes, so it would also catch a second NUL or anything sent
        // while the stream is destroyed.
        while ((n = recv(s, buf, sizeof buf, 0)) > 0)
            received.append(buf, static_cast<size_t>(n));
    });
    {
        iosockinet stream(SOCK_STREAM, 0);
        stream.rdbuf()->connect("127.0.0.1", bench.port());
        stream.rdbuf()->create_buffers(sockbuf::put_side);
        stream.rdbuf()->delete_buffers(sockbuf::put_side);
    }
    bench.join();
    // The s suffix keeps the length of 1; a plain "\0" would convert to an empty string.
    EXPECT_EQ(received, "\0"s);
}

TEST(SocketDialog, ReadingWithoutAGetAreaGivesEndOfFileAtOnce)
{
    Workbench bench([](int s) { send_all(s, "data"s + '\0'); });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    // No begin_message has run, so there is no get area, and the read ends at once although the
    // peer has sent data.
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    EXPECT_EQ(stream.rdbuf()->get_count(), 0);
    // pbackfail never puts anything back.
    begin_message(stream);
    EXPECT_EQ(stream.get(), 'd');
    EXPECT_EQ(stream.rdbuf()->sputbackc('x'), std::char_traits<char>::eof());
}

TEST(SocketDialog, ReceiveTimeOutThrows)
{
    Workbench bench([](int s) { read_document(s); });
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.connect("127.0.0.1", bench.port());
    // The setter returns the former value, and -1 is what a new buffer has.
    EXPECT_EQ(buf.set_recv_timeout(1), -1);
    buf.create_buffers(sockbuf::get_side);
    try {
        // The peer never sends, so this first read has to wait and run into the time-out.
        buf.sgetc();
        FAIL() << "no time-out";
    } catch (const sockerr& e) {
        EXPECT_EQ(e.code(), ETIMEDOUT);
        EXPECT_STREQ(e.operation(), "sockbuf::recv");
    }
    // Negative values are not kept as given: after -5 the next call returns -1.
    buf.set_recv_timeout(-5);
    EXPECT_EQ(buf.set_recv_timeout(-1), -1);
    // The script still waits for a NUL; closing the sending side gives its recv an end-of-file, so
    // the thread can finish.
    shutdown(buf.handle(), SHUT_WR);
}

// Runs each action and compares both parts of the exception. The operation name matters because
// several cases share EADDRNOTAVAIL and differ only in the step that failed.
TEST(SocketConnect, FailuresThrowTheOperationThatFailed)
{
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* operation;
        int code;
    };
    const int closed_port = closed_loopback_port();

    // Ports 70000 and 65536 exceed the 16-bit limit of 65535. Simply cut to 16 bits they would
    // become 4464 and 0, so they must be rejected before conversion.
    const Case cases[] = {
        {"refused",
         [&] {
             sockinetbuf b(SOCK_STREAM, 0);
             b.connect("127.0.0.1", closed_port);
         },
         "sockbuf::connect", ECONNREFUSED},
        {"unknown host", [] { sockinetaddr x("no_such_host.invalid", 80); }, "sockinetaddr::setaddr",
         EADDRNOTAVAIL},
        {"port too large", [] { sockinetaddr x("127.0.0.1", "70000"); }, "sockinetaddr::setport",
         EADDRNOTAVAIL},
        {"numeric port too large", [] { sockinetaddr x("127.0.0.1", 65536); }, "sockinetaddr::setport",
         EADDRNOTAVAIL},
        {"unknown service", [] { sockinetaddr x("127.0.0.1", "no-such-service"); }, "sockinetaddr::setport",
         EADDRNOTAVAIL},
        {"not loopback",
         [] {
             sockinetbuf b(SOCK_STREAM, 0);
             // A well-formed address outside loopback is refused by connect with EACCES.
             b.connect("192.0.2.1", 80);
         },
         "sockbuf::connect", EACCES},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const sockerr& e) {
            EXPECT_STREQ(e.operation(), c.operation) << c.name;
            EXPECT_EQ(e.code(), c.code) << c.name;
        }
    }
}

TEST(SocketConnect, AddressesPortsAndNames)
{
    sockinetaddr any;
    EXPECT_EQ(any.port_number(), 0);
    EXPECT_EQ(any.size(), 16);
    EXPECT_EQ(any.family(), AF_INET);
    EXPECT_EQ(any.address(), any.address_record());
    EXPECT_STRNE(any.host_name(), "");

    // Leading digits are enough for a numeric port and the rest is ignored; text without them,
    // such as "http" below, is looked up as a service name.
    sockinetaddr numeric("127.0.0.1", "8080abc");
    EXPECT_EQ(numeric.port_number(), 8080);
    sockinetaddr service(static_cast<uint32_t>(INADDR_LOOPBACK), "http");
    EXPECT_EQ(service.port_number(), 80);
    // The constructor takes the address in host byte order and stores it in network order, hence
    // the ntohl.
    EXPECT_EQ(ntohl(service.sin_addr.s_addr), static_cast<uint32_t>(INADDR_LOOPBACK));

    Workbench bench([](int s) { read_document(s); });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("localhost", bench.port());
    EXPECT_EQ(stream.rdbuf()->peer_port_number(), bench.port());
    int local = stream.rdbuf()->local_port_number();
    EXPECT_GT(local, 0);
    // The setter returns the previous state, false here, and the call without an argument reads
    // the current one.
    EXPECT_FALSE(stream.rdbuf()->tcpnodelay(true));
    EXPECT_TRUE(stream.rdbuf()->tcpnodelay());
    stream.rdbuf()->create_buffers(sockbuf::put_side);
    // Ending the empty put area sends one NUL, which releases the script's read_document. The
    // stream is still open at the join, so without this the join would never return.
    stream.rdbuf()->delete_buffers(sockbuf::put_side);
    bench.join();
    // Valid only after the join, since the script's thread stores the peer port.
    EXPECT_EQ(bench.peer_port(), local);
}

TEST(SocketConnect, BindFromPortWalksUpwardPastPortsInUse)
{
    sockinetbuf first(SOCK_STREAM, 0);
    first.bind_from_port(0); // any free port
    int taken = first.local_port_number();
    ASSERT_GT(taken, 0);
    first.listen(1);
    sockinetbuf second(SOCK_STREAM, 0);
    // The search only goes upward, so from 65535 there would be nothing left to find.
    if (taken == 65535)
        GTEST_SKIP() << "the free port given was the last one: there is none above it";
    second.bind_from_port(taken);
    EXPECT_GT(second.local_port_number(), taken);
}

TEST(SocketErrors, CarryTheCodeCapturedWhenThrown)
{
    sockerr e(ECONNREFUSED, "sockbuf::connect");
    // Changing errno after construction shows that the text comes from the stored code and not
    // from the current errno.
    errno = ENOENT;
    EXPECT_STREQ(e.system_text(), strerror(ECONNREFUSED));
    sockerr copy = e;
    EXPECT_STREQ(copy.operation(), "sockbuf::connect");
    EXPECT_TRUE(copy.is_connection_error());
    EXPECT_TRUE(copy.is_operation_error());
    EXPECT_FALSE(copy.is_address_error());
    // The categories overlap: EADDRINUSE counts both as an address error and as an argument error.
    EXPECT_TRUE(sockerr(EADDRINUSE).is_address_error());
    EXPECT_TRUE(sockerr(EADDRINUSE).is_argument_error());
    EXPECT_TRUE(sockerr(EWOULDBLOCK).is_would_block());
    EXPECT_TRUE(sockerr(EINPROGRESS).is_in_progress());
    // Without an operation the name is an empty string, never null, so it can be printed directly.
    EXPECT_STREQ(sockerr(1).operation(), "");
}

TEST(SocketDialog, FailedSendKeepsTheUnsentBytesForTheNextSync)
{
    // A non-blocking socket with small kernel buffers: the first sync sends
    // part of the area and fails; the next one sends exactly the rest.
    const size_t total = 2 * 1024 * 1024;
    std::string payload(total, '\0');
    for (size_t i = 0; i < total; ++i)
        payload[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    std::string received;
    std::promise<void> may_read;
    std::shared_future<void> go = may_read.get_future().share();
    Workbench bench([&](int s) {
        // The peer reads nothing until the failed sync has been observed; otherwise it could empty
        // the kernel buffers and let the whole payload through.
        go.wait();
        char buf[65536];
        ssize_t n;
        while (received.size() < total && (n = recv(s, buf, sizeof buf, 0)) > 0)
            received.append(buf, static_cast<size_t>(n));
    });
    // The put area holds the whole payload, so sputn needn't send anything. A send at that point
    // would block, as the socket is still blocking and the peer isn't reading.
    BufferSize whole(static_cast<int32_t>(total));
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.sendbufsz(4096);
    buf.connect("127.0.0.1", bench.port());
    buf.create_buffers(sockbuf::put_side);
    ASSERT_EQ(buf.sputn(payload.data(), static_cast<std::streamsize>(total)),
              static_cast<std::streamsize>(total));
    buf.nbio(true);
    bool failed = false;
    try {
        buf.sync_now();
    } catch (const sockerr& e) {
        failed = true;
        EXPECT_STREQ(e.operation(), "sockbuf::sync");
        EXPECT_EQ(e.code(), EAGAIN);
    }
    EXPECT_TRUE(failed);
    // The peer is released before the blocking sync; in the other order the sync would wait
    // forever for room in the kernel buffers.
    may_read.set_value();
    buf.nbio(false);
    buf.sync_now();
    bench.join();
    EXPECT_EQ(received.size(), total);
    // Compared as a boolean, because a failing EXPECT_EQ would print the 2 MiB strings.
    EXPECT_TRUE(received == payload);
}

TEST(SocketDialog, CopiesShareTheSocketUntilTheLastGoes)
{
    std::string received;
    Workbench bench([&](int s) {
        char buf[64];
        ssize_t n;
        while ((n = recv(s, buf, sizeof buf, 0)) > 0)
            received.append(buf, static_cast<size_t>(n));
    });
    auto* original = new sockinetbuf(SOCK_STREAM, 0);
    original->connect("127.0.0.1", bench.port());
    {
        sockinetbuf copy(*original);
        EXPECT_EQ(copy.handle(), original->handle());
        // A fresh copy has no document in progress, so it reports the message as ended.
        EXPECT_TRUE(copy.end_of_message());
    }
    // The copy is gone; the socket still carries a document.
    original->create_buffers(sockbuf::put_side);
    original->sputn("<A/>", 4);
    original->delete_buffers(sockbuf::put_side);
    sockinetbuf* last = new sockinetbuf(*original);
    // The copy still holds the socket, so this deletion must not close it.
    delete original;
    last->create_buffers(sockbuf::put_side);
    last->sputn("<B/>", 4);
    delete last; // flushes what is pending, then closes
    bench.join();
    // "<A/>" has its NUL from delete_buffers, while "<B/>" has none: destroying the last buffer
    // flushes the pending bytes but doesn't end the document.
    EXPECT_EQ(received, "<A/>"s + '\0' + "<B/>");
}

TEST(SocketDialog, RequestLoopWithTheXmlReaderAndWriter)
{
    // Two requests documents in one send, each parsed from the stream as the
    // request loop does; each answer written compact and ended by its NUL.
    std::string answers[2];
    Workbench bench([&](int s) {
        send_all(s, "<?xml version=\"1.0\"?>\n<REQUESTS><VERIFY_ID_TLM1/></REQUESTS>\n"s + '\0' +
                        "<REQUESTS><STOP_PROCESS/></REQUESTS>" + '\0');
        answers[0] = read_document(s);
        answers[1] = read_document(s);
    });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    const char* expected[2] = {"VERIFY_ID_TLM1", "STOP_PROCESS"};
    for (int round = 0; round < 2; ++round) {
        begin_message(stream);
        XML_PARSER parser(&main_catalogue);
        ASSERT_TRUE(parser.parse_stream(stream, true));
        ASSERT_NE(parser.root(), nullptr);
        EXPECT_STREQ(parser.root()->name(), "REQUESTS");
        ASSERT_EQ(parser.root()->nb_children(), 1u);
        // Children are numbered from 1.
        EXPECT_STREQ(parser.root()->child(1)->name(), expected[round]);

        XML_NODE answer("ANSWERS", nullptr);
        answer.add_child("ANSWER")->add_child("REQUEST", expected[round]);
        stream.clear();
        // Compact output is a global switch, set back right after the answer so that other tests
        // get the indented form. The check further down for a missing newline depends on it.
        xml_pretty = false;
        answer.write_document(stream, nullptr, nullptr);
        xml_pretty = true;
        ASSERT_FALSE(stream.bad());
        // Sends the answer's NUL and drops what the parser left of the request, such as the
        // newline after the first root element, so that the next round starts at the second
        // document.
        stream.rdbuf()->delete_buffers(sockbuf::both_sides);
    }
    bench.join();
    for (int round = 0; round < 2; ++round) {
        const std::string& a = answers[round];
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a.back(), '\0');
        EXPECT_EQ(a.find('\n'), std::string::npos) << a;
        EXPECT_NE(a.find(std::string("<REQUEST>") + expected[round] + "</REQUEST>"), std::string::npos) << a;
    }
}

TEST(SocketDialog, ResetInsideAnElementUnwindsTheXmlReaderWithoutLeaks)
{
    // The peer resets the connection while three elements are open under the
    // root, one of them with its attributes read: the socket error goes out
    // of the reader, which keeps the root and frees everything else.
    const std::string partial = "<REQUESTS><A k=\"1\"><B>text<C x=\"2\" y=\"3";
    std::promise<void> received;
    Workbench bench([&](int s) {
        send_all(s, partial);
        received.get_future().wait();
        linger reset{1, 0}; // closing with a zero linger sends a reset
        setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    iosockinet stream(SOCK_STREAM, 0);
    stream.rdbuf()->connect("127.0.0.1", bench.port());
    // Waits until all bytes of the partial document have arrived, so that the reset can't overtake
    // them and the parser is sure to see the open elements.
    while (stream.rdbuf()->nread() < static_cast<int32_t>(partial.size()))
        usleep(1000);
    received.set_value();
    // The script has closed the connection once this returns, so the reset precedes the parsing.
    // The parser first uses up the bytes already received and then meets ECONNRESET.
    bench.join();
    begin_message(stream);
    XML_PARSER parser(&main_catalogue);
    try {
        parser.parse_stream(stream, true);
        ADD_FAILURE() << "no socket error";
    } catch (const sockerr& e) {
        EXPECT_EQ(e.code(), ECONNRESET);
    }
    ASSERT_NE(parser.root(), nullptr);
    EXPECT_STREQ(parser.root()->name(), "REQUESTS");
    // The element A was never closed, so it and its descendants don't appear under the root.
    EXPECT_EQ(parser.root()->nb_children(), 0u);
    // Frees the root the parser kept, so that the leak check counts only what the unwinding left
    // behind.
    parser.clear();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(SocketDialog, OutOfBandMarkThrowsWhenChecked)
{
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    Workbench bench([&](int s) {
        send(s, "!", 1, MSG_OOB | MSG_NOSIGNAL);
        finished.wait();
    });
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.connect("127.0.0.1", bench.port());
    // Waits for the urgent byte to arrive; the checks below need it to be there already.
    EXPECT_GT(buf.is_exceptionpending(2), 0);
    EXPECT_TRUE(buf.atmark());
    // Returns the former setting: the check is off by default, and only once it is on does a read
    // throw at the mark.
    EXPECT_FALSE(buf.set_oob_check(true));
    buf.create_buffers(sockbuf::get_side);
    EXPECT_THROW(buf.sgetc(), sockoob);
    done.set_value();
}

TEST(SocketDialog, ReadinessWithAVeryLongTimeOutAnswersAtOnceWhenDataWaits)
{
    Workbench bench([](int s) {
        send_all(s, "x"s + '\0');
        read_document(s);
    });
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.connect("127.0.0.1", bench.port());
    // Thirty-five days: more milliseconds than a 32-bit count holds.
    EXPECT_EQ(buf.is_readready(3000000), 1);
    // 3,000,000 seconds are 3,000,000,000 ms, above the signed 32-bit limit of 2,147,483,647; the
    // read must still deliver the waiting byte.
    buf.set_recv_timeout(3000000);
    buf.create_buffers(sockbuf::get_side);
    EXPECT_EQ(buf.sgetc(), 'x');
    shutdown(buf.handle(), SHUT_WR);
}

TEST(SocketDialog, BytesKeptForTheNextDocumentCountAsReadable)
{
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    Workbench bench([&](int s) {
        send_all(s, "a"s + '\0' + "bc" + '\0');
        finished.wait();
    });
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.connect("127.0.0.1", bench.port());
    // Waits up to about one second for all 5 bytes, so that the counts below don't depend on how
    // the network splits them.
    for (int i = 0; i < 200 && buf.nread() < 5; ++i)
        usleep(5000);
    ASSERT_EQ(buf.readable_count(), 5);
    buf.create_buffers(sockbuf::get_side);
    EXPECT_EQ(buf.sbumpc(), 'a');
    // The NUL is returned as an ordinary character with value 0; only the read after it gives
    // end-of-file.
    EXPECT_EQ(buf.sbumpc(), 0);
    EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buf.readable_count(), 3); // "bc" and its NUL wait for the next document
    done.set_value();
}

TEST(SocketDialog, PeekingLeavesTheBytesOfBothDocuments)
{
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    Workbench bench([&](int s) {
        send_all(s, "ab"s + '\0' + "cd" + '\0');
        finished.wait();
    });
    sockinetbuf buf(SOCK_STREAM, 0);
    buf.connect("127.0.0.1", bench.port());
    for (int i = 0; i < 200 && buf.nread() < 6; ++i)
        usleep(5000);
    buf.create_buffers(sockbuf::get_side);
    char got[8] = {};
    // Six bytes are waiting and there is room for eight, but even a peek stops after the first
    // NUL: "ab" and its NUL make 3.
    EXPECT_EQ(buf.recv(got, 8, MSG_PEEK), 3);
    // Peeking past the NUL doesn't end the message; only the real read that follows consumes it.
    EXPECT_FALSE(buf.end_of_message());
    EXPECT_EQ(buf.recv(got, 8), 3);
    EXPECT_EQ(std::string(got, 3), "ab"s + '\0');
    buf.create_buffers(sockbuf::get_side);
    EXPECT_EQ(buf.recv(got, 1, MSG_PEEK), 1); // from the bytes kept for this document
    // The peeked 'c' is delivered again, so the count is 3 and not 2.
    EXPECT_EQ(buf.recv(got, 8), 3);
    EXPECT_EQ(std::string(got, 3), "cd"s + '\0');
    EXPECT_EQ(buf.readable_count(), 0);
    done.set_value();
}
