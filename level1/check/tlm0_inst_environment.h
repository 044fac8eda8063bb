// The instantiation environment.
//
// Instantiation rebuilds the expressions of a verified knowledge base for one
// concrete object at a time.  Its environment is a TLM1_ENVIRONNEMENT whose
// every binding entry has a companion value record at the same position: the
// candidate values of the bound name (object names) and the position of the
// current one.  The bindings of one level form an odometer: next_combination
// steps the last one fastest and, when an earlier binding advances, lets
// each later binding collect its candidates again from its source node, since
// they may depend on the earlier values.  A candidate is kept only when the
// binding's filter condition (if any) holds for it.
//
// The environment also carries the context of the emission into level 0 (the
// level-0 tables, the level-0 object being emitted and the action list that
// compiled actions join) and the term list of the equations being decomposed; the
// code that emits or decomposes sets and reads those fields.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/engine/level0_object_numbers.h"
#include "level1/check/tlm1_environment.h"
#include "operators/tlm1_operator.h"
#include "utils/bloctab.h"

class TLM_COMPILED_TABLES;
struct TLM_COMPILED_OBJECT;
struct DEFERRED_EXPRESSION;

// The candidates of one binding entry and the position of the current one.
struct TLM0_VALUE_RECORD {
    BLOCTAB<uint32_t> candidates{4}; // object names, in collection order
    uint32_t position = 0;           // 1-based; 0 before the first
    uint32_t reserved = 0;           // reset with the position
    uint32_t source = 0;             // node that collects the candidates again; 0 = they stay as they are

    // The candidate at the position; 0 when it is not on a candidate.
    uint32_t current() const
    {
        return position >= 1 && position <= candidates.nb_cur() ? *candidates.element(position) : 0;
    }
};

class TLM0_INST_ENVIRONNEMENT : public TLM1_ENVIRONNEMENT {
public:
    // On the base's tables; fold_constants sets the reduce flag, so that
    // instantiated expressions that are constant are stored as literals.
    TLM0_INST_ENVIRONNEMENT(TLM1_MODEL& knowledge_base, bool fold_constants);
    // On the tables of another environment, otherwise fresh.
    TLM0_INST_ENVIRONNEMENT(const TLM1_ENVIRONNEMENT& other, bool fold_constants);

    BLOCTAB<TLM0_VALUE_RECORD> values{4}; // one record per binding entry
    BLOCTAB<TLM1_LINEAR_TERM> terms{10};  // unknowns of the equations being decomposed
    uint32_t enumeration_position = 0;    // when set, the record current_values gives
    uint8_t product_flag = 0;             // the second operand of a product is enumerated
    TLM_COMPILED_TABLES* level0_tables = nullptr;
    TLM_COMPILED_OBJECT* level0_object = nullptr;
    std::vector<uint32_t>* compile_destination = nullptr; // the action list compiled actions join
    LEVEL0_OBJECT_NUMBERS level0_object_numbers;          // the objects of level0_tables by name
    bool error_stopped = false; // an algorithm's error stop ran (ARRET beyond 2, or with a text)

    // A scope entry whose one candidate is the object, positioned on it.
    TLM1_BINDING* open_scope(uint32_t type_name, uint32_t object_name) override;
    // The current candidate of the innermost binding of that name; 0 when none.
    uint32_t bound_value(uint32_t name_id) const override;
    // The entry and an empty value record.
    uint32_t declare_name(uint32_t name_id) override;
    // The entries above the level and their value records.
    void pop_to_level(uint32_t to_level) override;
    // Removes the innermost scope opened for that object, with everything
    // opened or declared after it; without one nothing changes.
    void close_scope(uint32_t object_name) override;

    // The record that collected candidates go into: the one at the
    // enumeration position when it is set, else the top one (null when none).
    TLM0_VALUE_RECORD* current_values() const;
    // Moves binding i to its next acceptable candidate; its position, or 0
    // when the candidates are exhausted.
    uint32_t next_value(uint32_t binding_index);
    // The odometer over the bindings of one level up to binding i; the
    // position of binding i, or 0 when no combination is left.
    uint32_t advance(uint32_t of_level, uint32_t binding_index);
    // Non-zero when the bindings of the top level reached their next
    // combination (the first call: the first combination).
    uint32_t next_combination();
    // An object renamed (new_name) or destroyed (0) during instantiation:
    // every candidate list follows; a removed candidate before or at the
    // position moves the position back, so the current candidate stays current.
    void replace_in_values(uint32_t old_name, uint32_t new_name);

    // Reduces the expression in this environment under the context of its
    // keyword and owner (node: in, the reduced node out); when constants are
    // folded, a constant result of a reduction without error becomes its
    // literal.  Returns the errors.
    uint32_t instantiate_expression(const char* owner_name, const FILE_READ_ELT& position, uint32_t& node,
                                    MESSAGE_NAME keyword_key);
    // Reduces the node in this environment with no message context (node:
    // in, the reduced node out).  An access to the one object of an interface
    // that abandons the work leaves the node as it was, with one error.
    // Returns the errors.
    uint32_t reduce_node(uint32_t& node);

private:
    // Empties binding i's candidates and collects them again from its source
    // (kept as they are without one); the position starts again.
    void restart(uint32_t binding_index);
};

// ---------------------------------------------------------------- deferred expressions
// The later stages of a deferred expression, filled in the environments.

// The read node verified into the verified word under the context of its
// keyword and owner, against the expected domain (0: any).  Returns the errors.
uint32_t verify_deferred(TLM1_VERIF_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part, const char* owner_name,
                         const FILE_READ_ELT& position, MESSAGE_NAME keyword_key, uint32_t expected_domain,
                         uint8_t numerator);
// The same with no context and no domain check; the record starts again
// with its numerator unchanged.  An object verification abandoned inside
// counts one error, leaves the message contexts as they were and the
// domain in error.  Returns the errors.
uint32_t check_deferred(TLM1_VERIF_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part);
// The verified node, unless already resolved, reduced into the resolved
// word under the context of its keyword and owner.  Returns the errors.
uint32_t instantiate_deferred(TLM0_INST_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part, const char* owner_name,
                              const FILE_READ_ELT& position, MESSAGE_NAME keyword_key);
// True when the resolved expression's value is known; the resolved word
// then becomes the literal of that value.
bool fold_deferred(TLM1_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part);

// A deferred expression not resolved yet takes its reduced verified node
// (folded when the environment folds constants).  Returns 0.
uint32_t resolve_deferred_expression(DEFERRED_EXPRESSION& expression, TLM0_INST_ENVIRONNEMENT& env);
