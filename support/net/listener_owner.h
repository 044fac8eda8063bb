// The owner of a listening TCP socket of this machine.
//
// The socket dialog connects to a port of this machine and serves whoever
// listens there: before serving, the server checks that the listener belongs
// to its own user.  The kernel's socket tables (/proc/net/tcp and
// /proc/net/tcp6) give the user of each socket; a listener is an entry in
// state LISTEN (0A) whose local port is the port, on a loopback or a
// wildcard address (those a connection to 127.0.0.1 reaches).
#pragma once

#include <cstdint>
#include <string>

enum class LISTENER_OWNER {
    own,     // every such listener belongs to the given user
    other,   // one belongs to another user
    unknown, // no such listener, or no table could be read
};

// Looks the port up in the tables (the folder holds tcp and tcp6: /proc/net
// unless a test gives another); *found_uid gets the uid of the first
// listener that is not the user's (or of the last one read).
LISTENER_OWNER loopback_listener_owner(uint16_t port, uint32_t uid, uint32_t* found_uid = nullptr,
                                       const std::string& folder = "/proc/net");
