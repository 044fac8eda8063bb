// The codes that both languages share: value domains, transition kinds,
// attribute kinds and equation kinds, one list that the level-0 runtime and
// parser, the level-1 knowledge base, its domain table and its operators
// read.  The numbers are stored in files and never change.
//
// Value domains.  0 is no domain, or one not yet known; 1 to 4 are built in.  From 5 up the
// two levels read a code differently:
// - level 0 (values, instructions, the operator table of opcodes): 5 is an
//   enumerated value, and every code from 4 up is symbolic;
// - level 1 (a knowledge base): a code from 5 up is the 1-based index of an
//   enumerated domain in the domain table, 5 being the first.
// Level-1 codes are unsigned (uint32_t); level-0 codes are signed (int32_t).
//
// The error code, a domain for which an error has been reported, is one code
// of 32 bits, all set: DOMAIN_ERROR as level 1 reads it, and
// DOMAIN_ERROR_SIGNED (-1) as level 0 reads the same bits, where the parser's
// typing and folding mark a node with it.  Read as signed, the error code
// sorts below every domain, which level-0 range tests rely on.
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
// The same code in a level-0 (signed) domain word.
constexpr int32_t DOMAIN_ERROR_SIGNED = static_cast<int32_t>(DOMAIN_ERROR);
static_assert(DOMAIN_ERROR_SIGNED == -1 && DOMAIN_ERROR_SIGNED < DOMAIN_NONE,
              "the level-0 error code is -1, below every domain");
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

// Attribute kinds, as the level-0 language declares them (CONSTANTE,
// PARAMETRE_DE_LOI, ATTRIBUT or EFFET) and the level-1 instantiation makes
// them: stored in the rules file, in three bits of an attribute's flag byte.
enum ATTRIBUTE_KIND : uint8_t {
    ATTRIBUTE_CONSTANT = 1,
    ATTRIBUTE_LAW_PARAMETER = 2,
    ATTRIBUTE_VARIABLE = 4, // an attribute or an effect
};

// Equation kinds: the words GENRE LINEAIRE give the one kind there is.
enum EQUATION_KIND : uint32_t {
    EQUATION_KIND_NOT_GIVEN = 0,
    EQUATION_LINEAR = 1,
};
