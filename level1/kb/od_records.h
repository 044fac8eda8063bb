// The records of OD algorithms and graphic descriptions that the knowledge
// base and its types hold: a type's construction rules for an algorithm with
// their equations and rules, the graphic variants and connection points of a
// type, the search filters and processing models of the workbench, and the
// algorithms themselves.
#pragma once

#include <cstdint>

#include "level1/kb/deferred_expression.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/tlm1_characteristic.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

// A member of a type: position, name, owner and origin.
struct TLM_TYPE_MEMBER_RECORD : FILE_READ_ELT {
    uint32_t name = 0;
    uint32_t owner = 0;
    uint32_t origin = 0;

    TLM_TYPE_MEMBER_RECORD() = default;
    TLM_TYPE_MEMBER_RECORD(const FILE_READ_ELT& position, uint32_t name_id)
        : FILE_READ_ELT(position), name(name_id)
    {
    }
};

// A construction equation of an OD algorithm: its precompilation condition,
// condition and formula, the equation system it belongs to and its name.
struct OD_EQUATION : FILE_READ_ELT {
    DEFERRED_EXPRESSION precompilation_condition;
    DEFERRED_EXPRESSION condition;
    DEFERRED_EXPRESSION formula;
    uint32_t system = 0;
    uint32_t name = 0;
};

// A construction rule of an OD algorithm.
struct OD_RULE : FILE_READ_ELT {
    DEFERRED_EXPRESSION precompilation_condition;
    DEFERRED_EXPRESSION given;
    DEFERRED_EXPRESSION condition;
    DEFERRED_EXPRESSION then_part;
    DEFERRED_EXPRESSION else_part;
    uint32_t name = 0;
};

// A type's construction rules for one OD algorithm: the characteristic part
// is named by the algorithm (owner: the type; origin: the type it was taken
// over from, 0 when the type declares it).
struct OD_TYPE_RULES : FILE_READ_ELT, TLM1_CHARACTERISTIC {
    static constexpr uint32_t LIST_BLOCK = 10;

    OD_TYPE_RULES() = default;
    // Position 0, 0; named by the algorithm.
    explicit OD_TYPE_RULES(uint32_t algorithm_name) : TLM1_CHARACTERISTIC(algorithm_name) {}

    // Takes over the other record (an ancestor's or a redefinition): its
    // non-zero origin and label and its position; each of its equations
    // replaces the held one of the same non-zero name or is appended; each of
    // its rule lists, when not empty, replaces this record's.
    void merge(const OD_TYPE_RULES& other);

    BLOCTAB<OD_EQUATION>& equation_list() { return equations; }
    const BLOCTAB<OD_EQUATION>& equation_list() const { return equations; }

    BLOCTAB<OD_EQUATION> equations{LIST_BLOCK};
    BLOCTAB<OD_RULE> start_rules{LIST_BLOCK};
    BLOCTAB<OD_RULE> input_rules{LIST_BLOCK};
    BLOCTAB<OD_RULE> output_rules{LIST_BLOCK};
};

// The first record of the algorithm in the list, null when none.
OD_TYPE_RULES* find_type_rules(const BLOCTAB<OD_TYPE_RULES>& list, uint32_t algorithm_name);
// The first equation of that name in the list; null when none and for the name 0.
OD_EQUATION* find_od_equation(const BLOCTAB<OD_EQUATION>& list, uint32_t name_id);

// A graphic variant of a type.
struct GR_VARIANT : TLM_TYPE_MEMBER_RECORD {
    using TLM_TYPE_MEMBER_RECORD::TLM_TYPE_MEMBER_RECORD;
};

// A connection point of a type.
struct GR_CONNECTION_POINT : TLM_TYPE_MEMBER_RECORD {
    using TLM_TYPE_MEMBER_RECORD::TLM_TYPE_MEMBER_RECORD;
};

// A named item of the knowledge base: position and name.
struct TLM_NAMED_RECORD : FILE_READ_ELT {
    uint32_t name = 0;

    TLM_NAMED_RECORD() = default;
    TLM_NAMED_RECORD(const FILE_READ_ELT& position, uint32_t name_id) : FILE_READ_ELT(position), name(name_id)
    {
    }
};

// A search filter of the workbench.
struct GR_FILTER : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;
};

// A processing model of the workbench.
struct GR_PROCESSING_MODEL : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;
};

// An OD algorithm.
struct ALGORITHME_OD : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;

    BLOCTAB<uint32_t> built_types{4}; // names of the types the algorithm builds
};

// The algorithms of a knowledge base, keyed by name (5 buckets, block 5).
class ALGORITHME_OD_TAB : public KEYED_HTABLE<ALGORITHME_OD, HTABLE_KIND::algorithms,
                                              &field_key_code<ALGORITHME_OD, &ALGORITHME_OD::name>,
                                              &field_key_equal<ALGORITHME_OD, &ALGORITHME_OD::name>> {
public:
    // The algorithm of that name, null when none.
    ALGORITHME_OD* find(uint32_t name_id) const
    {
        ALGORITHME_OD probe(FILE_READ_ELT(), name_id);
        return HTABLE<ALGORITHME_OD>::find(&probe);
    }
};
