// The owner of a loopback listener, read from the kernel's socket tables
// (see listener_owner.h).
//
// A line of /proc/net/tcp (tcp6 alike, with 32 hex digits of address):
//   sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
//   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000 1000 ...
// Addresses are in hex as the kernel stores them (network order read as
// host words), the port in hex; state 0A is LISTEN.
#include "support/net/listener_owner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// True when a hex local address is one that a connection to 127.0.0.1
// reaches: 127.x.x.x, 0.0.0.0, ::, ::1 or ::ffff:127.x.x.x / ::ffff:0.0.0.0.
bool reaches_loopback(const std::string& address)
{
    if (address.size() == 8) {
        const unsigned long word = std::strtoul(address.c_str(), nullptr, 16);
        // The first byte of the address in memory is the low byte of the
        // little-endian word; a big-endian kernel writes it first.
        const unsigned long first_le = word & 0xFF, first_be = (word >> 24) & 0xFF;
        return word == 0 || first_le == 127 || first_be == 127;
    }
    if (address.size() != 32)
        return false;
    if (address == std::string(32, '0'))
        return true;
    // The last word holds 127.x.x.x of a mapped address or the 1 of ::1.
    const std::string head = address.substr(0, 16), third = address.substr(16, 8), last = address.substr(24);
    if (head != std::string(16, '0'))
        return false;
    const unsigned long word = std::strtoul(last.c_str(), nullptr, 16);
    if (third == "00000000")
        return word == 0x01000000ul || word == 1; // ::1
    if (third == "FFFF0000" || third == "0000FFFF")
        return word == 0 || (word & 0xFF) == 127 || ((word >> 24) & 0xFF) == 127;
    return false;
}

} // namespace

LISTENER_OWNER loopback_listener_owner(uint16_t port, uint32_t uid, uint32_t* found_uid,
                                       const std::string& folder)
{
    bool found = false;
    for (const char* table : {"tcp", "tcp6"}) {
        std::ifstream in(folder + "/" + table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits;
            uint64_t owner = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> owner))
                continue;
            const size_t colon = local.find(':');
            if (state != "0A" || colon == std::string::npos)
                continue;
            if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port ||
                !reaches_loopback(local.substr(0, colon)))
                continue;
            if (found_uid != nullptr)
                *found_uid = static_cast<uint32_t>(owner);
            if (owner != uid)
                return LISTENER_OWNER::other;
            found = true;
        }
    }
    return found ? LISTENER_OWNER::own : LISTENER_OWNER::unknown;
}
