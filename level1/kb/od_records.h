// The records of OD algorithms and graphic descriptions that the knowledge
// base and its types hold, in their bare form: a source position, a name and,
// for the members of a type, the type that holds them (owner) and the type
// they were inherited from (origin).  The algorithms and the graphic
// descriptions complete them with their own parts.
#pragma once

#include <cstdint>

#include "level1/kb/file_read_elt.h"
#include "utils/hash_tables.h"

class XML_NODE;
class SYMBOL_TAB;
class TLM1_TYPE_TAB;
class TLM1_EXPRESSION_TAB;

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

// A type's rule set for one OD algorithm, named by the algorithm.
struct OD_TYPE_RULES : TLM_TYPE_MEMBER_RECORD {
    OD_TYPE_RULES() = default;
    // Position 0, 0; named by the algorithm.
    explicit OD_TYPE_RULES(uint32_t algorithm_name) : TLM_TYPE_MEMBER_RECORD(FILE_READ_ELT(), algorithm_name)
    {
    }
};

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

    // Reads the filter from its companion-document element; true without error.
    bool read_xml(const XML_NODE& element, SYMBOL_TAB& names);
};

// A processing model of the workbench.
struct GR_PROCESSING_MODEL : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;

    // Reads the model from its companion-document element; true without error.
    bool read_xml(const XML_NODE& element, SYMBOL_TAB& names);
};

// An OD algorithm.
struct ALGORITHME_OD : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;

    // Reads the algorithm from its companion-document element; true without error.
    bool read_xml(const XML_NODE& element, SYMBOL_TAB& names, TLM1_TYPE_TAB& types,
                  TLM1_EXPRESSION_TAB& expressions);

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
