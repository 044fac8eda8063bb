// The owner of a loopback listener, from socket tables written as the
// kernel writes them and from the kernel's own.
#include "support/net/listener_owner.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// Asks loopback_listener_owner who listens on a loopback port, first with tcp and tcp6 tables
// written into a temporary directory, then with the system's own tables and a real socket. The
// answer is own, other or unknown relative to the user id passed in. A foreign listener in either
// table outweighs an own one, and anything that is not a readable listening row on a loopback or
// wildcard address counts as unknown.
const char* const heading4 =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";
const char* const heading6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// Makes one IPv4 row; address, state and user id vary, and the remaining columns are fixed filler
// that keeps the user id in its place.
std::string line4(const char* local, const char* state, int uid)
{
    return std::string("   0: ") + local + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 12345 1\n";
}

std::string line6(const char* local, const char* state, int uid)
{
    return std::string("   0: ") + local + " 00000000000000000000000000000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 12345 1\n";
}

TEST(ListenerOwner, TablesAsTheKernelWritesThem)
{
    test_common::TempDir dir("listener_owner_");
    struct CASE {
        const char* name;
        std::string tcp;
        std::string tcp6;
        LISTENER_OWNER owner;
    };
    // Port 8080 is 1F90.
    const CASE cases[] = {
        {"own loopback listener", line4("0100007F:1F90", "0A", 1000), "", LISTENER_OWNER::own},
        {"own wildcard listener", line4("00000000:1F90", "0A", 1000), "", LISTENER_OWNER::own},
        {"another user's", line4("0100007F:1F90", "0A", 1001), "", LISTENER_OWNER::other},
        {"another user's among own", line4("0100007F:1F90", "0A", 1000),
         line6("00000000000000000000000000000000:1F90", "0A", 0), LISTENER_OWNER::other},
        {"a connection, no listener", line4("0100007F:1F90", "01", 1000), "", LISTENER_OWNER::unknown},
        {"another port", line4("0100007F:1F91", "0A", 1000), "", LISTENER_OWNER::unknown},
        {"another address", line4("0101A8C0:1F90", "0A", 1001), "", LISTENER_OWNER::unknown},
        {"::1", "", line6("00000000000000000000000001000000:1F90", "0A", 1000), LISTENER_OWNER::own},
        {"::ffff:127.0.0.1", "", line6("0000000000000000FFFF00000100007F:1F90", "0A", 1001),
         LISTENER_OWNER::other},
        {"a global IPv6 address", "", line6("B80D0120000000000000000001000000:1F90", "0A", 1001),
         LISTENER_OWNER::unknown},
        {"a damaged line", "   0: 0100007F:1F90 0A\n", "", LISTENER_OWNER::unknown},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten for each case, so no row of the case before can remain.
        test_common::spit(dir.file("tcp"), heading4 + c.tcp);
        test_common::spit(dir.file("tcp6"), heading6 + c.tcp6);
        uint32_t found = 0;
        EXPECT_EQ(loopback_listener_owner(8080, 1000, &found, dir.path()), c.owner);
        if (c.owner == LISTENER_OWNER::other) {
            EXPECT_TRUE(found == 1001 || found == 0) << found;
        }
    }
    // A missing directory gives unknown, and the pointer for the found user id may be null.
    EXPECT_EQ(loopback_listener_owner(8080, 1000, nullptr, dir.file("absent")), LISTENER_OWNER::unknown);
}

TEST(ListenerOwner, OwnListenerInTheKernelsTables)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one and getsockname reads it back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const uint16_t port = ntohs(a.sin_port);
    EXPECT_EQ(loopback_listener_owner(port, geteuid()), LISTENER_OWNER::own);
    // The same listener seen from a different user id: asking with one more than the real id makes
    // it someone else's.
    EXPECT_EQ(loopback_listener_owner(port, geteuid() + 1), LISTENER_OWNER::other);
    close(fd);
    EXPECT_EQ(loopback_listener_owner(port, geteuid()), LISTENER_OWNER::unknown);
}

} // namespace
