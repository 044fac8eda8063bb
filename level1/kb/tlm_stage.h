// Stages: the entries of a stage order.
//
// An entry names one or more stages that share a rank and may carry a
// condition; interaction rules name the stages in which they run.  The stage
// lists of the knowledge base and of the reliability-model sets are block
// tables of entries (TLM_STAGE_TAB, block 10) in declaration order; a stage is
// found by any of its names.  Names are name ids of the knowledge base's name
// table; the condition's words are node indexes of its expression table.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/deferred_expression.h"
#include "level1/kb/group_cond.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;
struct TLM_COMPILED_STAGE;

// The level-0 stage record of a stage-order entry (level0/engine/tlm_compiled.h):
// its names in order, the number of its compiled condition (0 = none), a
// reserved word, its label and the numbers of the level-0 interaction rules
// that run in it.
using TLM0_STAGE = TLM_COMPILED_STAGE;

enum : uint32_t {
    STAGE_DECLARED = 1,
    STAGE_CONTROLLED = 2,
    STAGE_INSTANTIATED = 3,
};

struct TLM_STAGE {
    static constexpr uint32_t NAME_BLOCK = 4;

    FILE_READ_ELT position;
    TLM_NAME_LIST names{NAME_BLOCK}; // in the order given
    uint32_t order_number = 0;       // 1-based rank in the stage order
    uint8_t used = 0;                // an entry of a reliability-model set
    uint8_t predefined = 0;          // the stage of trees
    DEFERRED_EXPRESSION condition;   // read node 0 = none
    uint32_t error_count = 0;        // of the last control or instantiation
    uint32_t state = STAGE_DECLARED;
    uint32_t label = 0;

    // The first name, which names the entry in messages; 0 when it has none.
    uint32_t first_name() const { return names.nb_cur() != 0 ? *names.element(1) : 0; }
    bool has_name(uint32_t name) const { return names.index_of(name) != 0; }

    // Under a parent element "BDC" (the knowledge-base document): one STAGE
    // with a NAME per name, the latest condition's source text (CONDITION)
    // and the label (LABEL).  Under any other parent (answers): one STAGE per
    // name whose text is the name, nothing else.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names_table,
                   const TLM1_EXPRESSION_TAB& expressions) const;
    // One line of a stage order: a tab, the names separated by ", ", the
    // label, the condition (the read one in source form, else the latest),
    // ";" and a line end.
    void write_text(std::ostream& os, const SYMBOL_TAB& names_table, const TLM1_EXPRESSION_TAB& expressions,
                    bool source_form) const;
};

// A stage list.
class TLM_STAGE_TAB : public BLOCTAB<TLM_STAGE> {
public:
    static constexpr uint32_t BLOCK = 10;

    TLM_STAGE_TAB() : BLOCTAB<TLM_STAGE>(BLOCK) {}

    // 1-based position of the first entry whose names hold the name, 0 when none.
    uint32_t position(uint32_t name) const;
    // That entry, null when none.
    TLM_STAGE* find(uint32_t name) const;
};
