// The socket dialog: the connection to the workbench and the framing of
// each document.
//
// The server connects to this machine at the port of -sp and serves the peer
// only when the listener there belongs to its own user; the two sides
// then exchange XML documents, each ended by one NUL byte, strictly in turn.
// The socket layer (support/net/sockbuf.h) ends the stream of a document at its
// NUL and keeps any bytes that follow for the next document.  A socket
// error while reading or writing is a broken connection, never a crash.
#include "server/dialog/message_handler.h"

#include "support/messages/message_catalogue.h"
#include "support/net/listener_owner.h"
#include "support/net/sockinet.h"
#include "support/xml/xml_node.h"
#include "support/xml/xml_writer.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr long largest_buffer = 1L << 20;

// The decimal value of a text, clamped to [low, high].
long clamped_value(const char* text, long low, long high)
{
    const long v = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return v < low ? low : v > high ? high : v;
}

} // namespace

bool MESSAGE_HANDLER::peer_is_own(int32_t port)
{
    uint32_t owner = 0;
    const LISTENER_OWNER found = loopback_listener_owner(static_cast<uint16_t>(port), geteuid(), &owner);
    if (found == LISTENER_OWNER::own)
        return true;
    const std::string who = found == LISTENER_OWNER::other ? "uid " + std::to_string(owner) : "?";
    main_catalogue.report(msg::XML_socket_peer_refused, static_cast<int>(port), who.c_str());
    return false;
}

bool MESSAGE_HANDLER::init_socket(const char* port, const char* buffer_size)
{
    try {
        if (socket_ != nullptr) {
            delete socket_;
            socket_ = nullptr;
        } else {
            sockbuf::init_sockets();
        }
        socket_ = new iosockinet(SOCK_STREAM, 0);
        // Out of range stays out of range: the socket layer refuses it.
        const int32_t number = static_cast<int32_t>(clamped_value(port, -1, 65536));
        socket_->rdbuf()->connect(static_cast<uint32_t>(INADDR_LOOPBACK), number);
        if (!peer_is_own(number)) {
            delete socket_;
            socket_ = nullptr;
            return false;
        }
        if (buffer_size != nullptr)
            set_socket_buffer_size(static_cast<int32_t>(clamped_value(buffer_size, 256, largest_buffer)));
        print(false, msg::MH_INIT_SOCKET, static_cast<int>(number));
        return true;
    } catch (const sockerr& e) {
        main_catalogue.report(msg::XML_init_socket_error, e.operation(), e.system_text());
    } catch (...) {
        main_catalogue.report(msg::XML_init_socket_error, "unknown", "unknown");
    }
    delete socket_;
    socket_ = nullptr;
    return false;
}

bool MESSAGE_HANDLER::write_to_socket(const XML_NODE& answers)
{
    xml_pretty = false;
    try {
        answers.write_document(*socket_, nullptr, nullptr);
    } catch (...) {
        socket_->setstate(std::ios::badbit);
    }
    xml_pretty = true;
    if (socket_->bad())
        return true;
    return !end_socket_message();
}

bool MESSAGE_HANDLER::end_socket_message()
{
    try {
        socket_->rdbuf()->delete_buffers(sockbuf::both_sides);
        return true;
    } catch (const sockerr&) {
        return false;
    } catch (int32_t) { // bytes already sent by a failed send
        return false;
    }
}
