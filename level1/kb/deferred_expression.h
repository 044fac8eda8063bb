// One expression part kept in its three stages: as read, as verified and as
// resolved (instantiated).  Each word is a node index of the knowledge base's
// expression table, 0 = none.  The operations that fill the later stages
// work in the environments (level1/check/tlm0_inst_environment.cpp).
#pragma once

#include <cstdint>

class TLM1_ENVIRONNEMENT;
class TLM1_VERIF_ENVIRONNEMENT;
class TLM0_INST_ENVIRONNEMENT;
struct FILE_READ_ELT;

struct DEFERRED_EXPRESSION {
    uint32_t read = 0;
    uint32_t verified = 0;
    uint32_t resolved = 0;

    // The first stage set, from the latest: resolved, else verified, else read.
    uint32_t latest() const { return resolved != 0 ? resolved : verified != 0 ? verified : read; }
    bool operator==(const DEFERRED_EXPRESSION&) const = default;

    // The read node verified into the verified word under the context of its
    // keyword and owner, against the expected domain (0: any).  Returns the errors.
    uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner_name, const FILE_READ_ELT& position,
                    const char* keyword_key, uint32_t expected_domain, uint8_t numerator);
    // The same with no context and no domain check; the record starts again
    // with its numerator unchanged.  An object verification abandoned inside
    // counts one error, leaves the message contexts as they were and the
    // domain in error.  Returns the errors.
    uint32_t check(TLM1_VERIF_ENVIRONNEMENT& env);
    // The verified node, unless already resolved, reduced into the resolved
    // word under the context of its keyword and owner.  Returns the errors.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, const char* owner_name, const FILE_READ_ELT& position,
                         const char* keyword_key);
    // True when the resolved expression's value is known; the resolved word
    // then becomes the literal of that value.
    bool constant_value(TLM1_ENVIRONNEMENT& env);
};
