// The verification of an interface content against the definition of its
// interface in the object's type: how many objects it may name, and of which
// type they must be.
#pragma once

#include <cstdint>

class TLM0_INTERFACE;
class TLM1_VERIF_ENVIRONNEMENT;

// Verifies the content against its definition: the number of names
// within the cardinality, each name an object of the definition's kind.
// Mode 0 checks a knowledge base; a study (mode 1 and above) does not
// hold a content that is not temporary to its minimum, nor, in mode 1,
// one that an action modifies.  Returns the content's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM0_INTERFACE& content, uint32_t mode);
