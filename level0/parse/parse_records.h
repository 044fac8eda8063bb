// The records that the level-0 parse context keeps in its tables: objects
// with their interfaces and items, types, stages, groups and group sets,
// equation systems and equations with their terms, interaction and
// occurrence rules with their transitions and actions, and the compiled
// actions made by verification.
//
// Every record starts zeroed.  Names and texts are symbols of the context's
// symbol table (0: no text); "number" is a 1-based position in a table (0:
// none); an expression is named by its number (a parse-time node before
// verification, a compiled instruction after).  A list is a DYNTAB of 32-bit
// values; records are copied whole, lists included.
#pragma once

#include <cstdint>

#include "level0/engine/vocabulary.h"
#include "utils/bloctab.h"
#include "utils/dyntab.h"

using PARSE_LIST = DYNTAB<uint32_t>;

// An attribute, effect, constant or law parameter.
struct TLM0_PARSE_ITEM {
    uint32_t name = 0;
    uint32_t object = 0; // name of the owning object
    uint32_t label = 0;
    int32_t domain = 0; // 1, 2, 3, 5; 0 when none was given
    ATTRIBUTE_KIND kind{};
    uint32_t value = 0; // expression of the value, 0 when none
    uint8_t reinitialisation = 0;
    uint8_t modified = 0;       // set by verification
    PARSE_LIST symbolic_values; // the allowed values of a symbolic domain
    uint32_t line = 0;
    uint32_t first_value = 0; // the value's parse-time expression, kept once set

    // True for a constant or a law parameter.
    bool is_constant() const { return kind == ATTRIBUTE_CONSTANT || kind == ATTRIBUTE_LAW_PARAMETER; }
};

struct PARSE_INTERFACE {
    PARSE_LIST objects; // object names, in the order written
    uint32_t name = 0;
    uint32_t line = 0;
};

struct PARSE_OBJECT {
    DYNTAB<PARSE_INTERFACE> interfaces;
    DYNTAB<TLM0_PARSE_ITEM> attributes; // in declaration order
    uint32_t name = 0;
    uint32_t type = 0; // the EST_UN type name, 0 when none
    uint32_t description = 0;
    uint32_t line = 0;

    // The first item of that name (null when none); *number gets its number
    // (0 when none) when given.
    TLM0_PARSE_ITEM* find_attribute(uint32_t name, uint32_t* number = nullptr) const;
};

struct PARSE_TYPE {
    PARSE_LIST super_types; // each at most once
    uint32_t name = 0;
    uint32_t description = 0;
};

struct PARSE_STAGE {
    PARSE_LIST names; // a stage may carry several names
    uint32_t line = 0;
    uint32_t condition = 0;
    int32_t number = 0;
    uint32_t label = 0;
    PARSE_LIST inter_rules; // filled by verification
};

// Law-kind flags of a group.
enum : uint32_t {
    GROUP_LAW_1 = 1,
    GROUP_LAW_2 = 2,
    GROUP_LAW_3 = 4,
    GROUP_LAW_OTHER = 8,
};

struct PARSE_GROUP {
    PARSE_LIST group_sets; // the sets that contain this group
    uint32_t name = 0;
    uint32_t label = 0;
    uint32_t law_kinds = 0;
};

// Group numbers in ascending order without repetition.
struct PARSE_GROUP_SET {
    PARSE_LIST groups;
};

struct PARSE_SYSTEM {
    PARSE_LIST equations; // filled by verification
    uint32_t name = 0;
    uint32_t label = 0;
};

// An unknown of an equation with its coefficient.
struct PARSE_TERM {
    uint32_t coefficient = 0; // expression
    uint32_t line = 0;
    uint32_t object = 0; // 0 when written without object
    uint32_t attribute = 0;
    uint32_t object_number = 0; // set by verification
    uint32_t attribute_number = 0;
};

// A term of a linear form being read.
struct PARSE_WORK_TERM : PARSE_TERM {
    uint8_t negated = 0;
    uint32_t next = 0; // next term of the same form, 0 at the end
};

// Sum of coefficient times unknown = right-hand side.
struct PARSE_EQUATION {
    DYNTAB<PARSE_TERM> terms;
    uint32_t line = 0;
    uint32_t name = 0;
    PARSE_LIST systems; // system names
    uint32_t object = 0;
    uint32_t label = 0;
    EQUATION_KIND kind = EQUATION_KIND_NOT_GIVEN; // EQUATION_LINEAR when declared linear
    uint32_t condition = 0;
    uint32_t rhs = 0;
};

// {c, t1 -> t2 -> ...} stands for the sum of the terms minus c; a negative
// constant -n is the negation of expression n.
struct PARSE_LINEAR_FORM {
    int32_t constant = 0;
    uint32_t first_term = 0;
};

// The fields both rule records start with.
struct PARSE_RULE {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t line = 0;
    uint32_t group_set = 0;
    uint32_t condition = 0;
};

// One action: an assignment, or (object = system name, attribute 0) the
// resolution of an equation system.
struct PARSE_CONSEQUENT {
    uint32_t line = 0;
    uint32_t object = 0;
    uint32_t attribute = 0;
    uint32_t value = 0;       // expression; for a resolution the system number
    uint32_t affectation = 0; // set by verification
};

struct PARSE_INTER_RULE : PARSE_RULE {
    PARSE_LIST stages;
    DYNTAB<PARSE_CONSEQUENT> then_actions;
    DYNTAB<PARSE_CONSEQUENT> else_actions;
};

struct PARSE_TRANSITION {
    uint32_t line = 0;
    TRANSITION_KIND kind{}; // 0 until the transition's word is read
    uint32_t name = 0;
    uint32_t label = 0;
    int32_t law = 0;       // law code, 0 when none
    PARSE_LIST parameters; // expressions
    DYNTAB<PARSE_CONSEQUENT> actions;
};

struct PARSE_OCC_RULE : PARSE_RULE {
    BLOCTAB<PARSE_TRANSITION> transitions{10};
};

// A compiled action, written as it stands into the compiled rules file:
// {1, object number, attribute number, value expression} or
// {2, system name, 0, system number (0 when no system has that name)}.
struct PARSE_AFFECTATION {
    uint32_t kind = 0;
    uint32_t object = 0;
    uint32_t attribute = 0;
    uint32_t value = 0;
};
static_assert(sizeof(PARSE_AFFECTATION) == 16, "an affectation is four words");
