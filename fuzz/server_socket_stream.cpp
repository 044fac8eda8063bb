// Fuzz target of the socket dialog's stream: any bytes, sent by a peer on a
// connected socket pair and then closed, are read as the server reads them,
// one NUL-ended document after another (each within its own document texts),
// with a small or the default buffer size, until the stream ends.  It must
// end without a crash or a hang, read no more documents than the bytes hold,
// and leave no message context and no document texts behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include <sys/socket.h>
#include <unistd.h>

#include "support/messages/message_catalogue.h"
#include "support/net/sockinet.h"
#include "support/text/tlm_symbol.h"
#include "support/xmlreader/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr);
    main_catalogue.stream = &discard;
    // One parser for the process, emptied after each document.
    static XML_PARSER parser(&main_catalogue);
    // The peer sends all it can before the server reads: what the socket's
    // buffers cannot hold is not sent.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    static const int32_t default_size = socket_buffer_size;
    const int32_t buffer_size = size % 2 == 0 ? 256 : default_size;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = send(fds[1], data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    shutdown(fds[1], SHUT_WR);

    size_t nuls = 0;
    for (size_t i = 0; i < done; ++i)
        nuls += data[i] == 0;
    const int32_t old_size = socket_buffer_size;
    set_socket_buffer_size(buffer_size);
    size_t documents = 0;
    {
        iosockinet stream(fds[0]);
        try {
            for (;;) {
                stream.rdbuf()->create_buffers(sockbuf::both_sides);
                stream.clear();
                if (std::istream::traits_type::eq_int_type(stream.rdbuf()->sgetc(),
                                                           std::istream::traits_type::eof()))
                    break;
                if (++documents > nuls + 1)
                    std::abort();
                {
                    DOCUMENT_TEXTS texts;
                    parser.parse_stream(stream, true);
                    parser.clear(); // the tree goes with the document's texts
                }
                if (name_table.document_texts_open() || main_catalogue.context_depth() != 0)
                    std::abort();
                // The peer takes each answer (here the NUL alone), so that none waits to be sent.
                char answers[4096];
                while (recv(fds[1], answers, sizeof answers, MSG_DONTWAIT) > 0) {
                }
                stream.rdbuf()->delete_buffers(sockbuf::both_sides);
            }
        } catch (...) {
            // A socket error is a broken connection, as the server takes it.
        }
    }
    set_socket_buffer_size(old_size);
    close(fds[1]);
    return 0;
}
