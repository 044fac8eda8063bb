// The verification of an interface content against the definition of its
// interface in the object's type: how many objects it may name, and of which
// type they must be.
#pragma once

#include <cstdint>

class TLM0_INTERFACE;
class TLM1_VERIF_ENVIRONNEMENT;

// Where a content is verified.  A study fills a content that is not
// temporary as it goes: only its maximum holds there.
enum CONTENT_CHECK : uint32_t {
    CONTENT_OF_KNOWLEDGE_BASE = 0, // every content held to its whole cardinality
    CONTENT_OF_RUNNING_STUDY = 1,  // a study between its algorithms, in an edit or a treatment:
                                   // a content that an action modifies, too, only to its maximum
    CONTENT_OF_STUDY = 2,          // a study after its last algorithm
};

// Verifies the content against its definition: the number of names
// within the cardinality, each name an object of the definition's kind.
// Returns the content's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM0_INTERFACE& content, CONTENT_CHECK mode);
