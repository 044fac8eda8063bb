// The codes that both languages share: value domains and transition kinds,
// one list that the level-0 runtime and parser, the level-1 knowledge base,
// its domain table and its operators read.  The numbers are stored in files
// and never change.
//
// Value domains.  0 is no domain, or one not yet known; 1 to 4 are built in.  From 5 up the
// two levels read a code differently:
// - level 0 (values, instructions, the operator table of opcodes): 5 is an
//   enumerated value, and every code from 4 up is symbolic;
// - level 1 (a knowledge base): a code from 5 up is the 1-based index of an
//   enumerated domain in the domain table, 5 being the first.
// Level-1 codes are unsigned; level-0 codes are signed, and the parser's
// typing marks a node whose error it has reported with -1, the bits of
// DOMAIN_ERROR read as signed.
#pragma once

#include <cstdint>

enum : int32_t {
    DOMAIN_NONE = 0,
    DOMAIN_BOOLEAN = 1,
    DOMAIN_INTEGER = 2,
    DOMAIN_REAL = 3,
    DOMAIN_OBJECT = 4,
    DOMAIN_ENUMERATED = 5,       // level 0: an enumerated value
    DOMAIN_FIRST_ENUMERATED = 5, // level 1: the first enumerated domain of a table
};

// An incompatible combination, for which an error has been reported: all bits
// set, compared as an unsigned code.
constexpr uint32_t DOMAIN_ERROR = 0xFFFFFFFFu;
// In the level-1 operator table only: the operator class answers from the node.
constexpr uint32_t DOMAIN_COMPUTED = 0xFFFFFFFEu;

// Transition kinds: the words TRANSITION, DEFAILLANCE, REPARATION and
// INDISPONIBILITE (the level-0 language has the first three).
enum TRANSITION_KIND : int32_t {
    TRANSITION_PLAIN = 1,
    TRANSITION_FAILURE = 2,
    TRANSITION_REPAIR = 3,
    TRANSITION_UNAVAILABILITY = 4,
};
