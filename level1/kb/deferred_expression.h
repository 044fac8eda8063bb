// One expression part kept in its three stages: as read, as verified and as
// resolved (instantiated).  Each word is a node index of the knowledge base's
// expression table, 0 = none.  The operations that fill the later stages
// work in the environments and are theirs (level1/check/tlm0_inst_environment.h).
#pragma once

#include <cstdint>

struct DEFERRED_EXPRESSION {
    uint32_t read = 0;
    uint32_t verified = 0;
    uint32_t resolved = 0;

    // The first stage set, from the latest: resolved, else verified, else read.
    uint32_t latest() const { return resolved != 0 ? resolved : verified != 0 ? verified : read; }
    bool operator==(const DEFERRED_EXPRESSION&) const = default;
};
