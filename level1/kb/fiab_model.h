// Reliability-model models and their sets.
//
// A reliability-model model (MMODELE_FIABILISTE) is a type-like item that
// holds the variables and rules written once for any failure of its kind; it
// is named by the keyword of its kind.  The models are grouped into named
// sets, each with its own stage list; the knowledge base keeps its sets in
// declaration order and one of them is current (level1/kb/tlm1_model.h).
// When a failure's instantiated data is written, the model of its kind in the
// current set is written with the failure's parameters and name in place of
// the model's own ("NM"), or, without such a model, the data as a macro call.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm_stage.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM_DOMAIN_TAB;
class TLM0_INST_ENVIRONNEMENT;

// States of a reliability-model model.
enum : uint32_t {
    FIAB_MODEL_FAILED = 0,
    FIAB_MODEL_DECLARED = 1,
    FIAB_MODEL_VERIFIED = 2,
    FIAB_MODEL_INSTANTIATED = 3,
};

// Role bits that only the variables of reliability-model models carry.
enum : uint8_t {
    ROLE_FIAB_MODEL_ATTRIBUTE = 16, // emitted as a level-0 attribute for every failure
    ROLE_FIAB_MODEL_BUILT_IN = 32,  // built in: its value comes from the parameter record
};

class TLM1_FIAB_MODEL_MODEL : public TLM_TYPOBJ {
public:
    // State 1, kind 0.
    explicit TLM1_FIAB_MODEL_MODEL(uint32_t name_id = 0) : TLM_TYPOBJ(name_id) {}
    TLM1_FIAB_MODEL_MODEL(const FILE_READ_ELT& position, uint32_t name_id, uint8_t kind)
        : TLM_TYPOBJ(position, name_id), model_kind(kind)
    {
    }

    // A model has no interfaces.
    TLM_INTER* find_interface(uint32_t) const override { return nullptr; }

    // The model written for the failure whose values the parameter record
    // holds: its variables but the built-in ones, grouped under the keyword
    // of their kind (in object mode), then its interaction rules and its
    // occurrence rules under their keywords, each with the given groups.
    void write_text(std::ostream& out, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table,
                    const TLM_DOMAIN_TAB& domains, const TLM_NAME_LIST& groups) const;

    uint32_t state = FIAB_MODEL_DECLARED;
    uint8_t model_kind = 0; // reliability-model kind code
};

class TLM1_FIAB_MODEL_MODEL_TAB
    : public KEYED_HTABLE<TLM1_FIAB_MODEL_MODEL, HTABLE_KIND::fiab_models,
                          &typobj_code<TLM1_FIAB_MODEL_MODEL>, &typobj_equal<TLM1_FIAB_MODEL_MODEL>> {
public:
    // The first model (storage order) of that kind, null when none.
    TLM1_FIAB_MODEL_MODEL* find_by_kind(uint32_t kind) const;
    // The model of that name, null when none.
    TLM1_FIAB_MODEL_MODEL* find_by_name(uint32_t name_id) const;
};

// A named set of models with its stage list.
struct TLM1_FIAB_MODEL_SET {
    explicit TLM1_FIAB_MODEL_SET(uint32_t name_id = 0) : name(name_id) {}

    uint32_t name = 0; // 0: the default set
    TLM_STAGE_TAB stages;
    TLM1_FIAB_MODEL_MODEL_TAB models;
};

// The errors of the instantiation of every model of the set, which the
// verification of the sets runs on each set verified; defined with the
// instantiation of the models (level1/inst/fiab_model_instantiation.cpp).
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_SET& set);

// The sets of a knowledge base, in declaration order.
class TLM1_FIAB_MODEL_SET_LIST : public BLOCTAB<TLM1_FIAB_MODEL_SET> {
public:
    static constexpr uint32_t BLOCK = 10;

    TLM1_FIAB_MODEL_SET_LIST() : BLOCTAB<TLM1_FIAB_MODEL_SET>(BLOCK) {}

    // The first set of that name, null when none.
    TLM1_FIAB_MODEL_SET* find(uint32_t name_id) const;
};

// The parameter record filled for one failure for the life of the scope
// (its data's condition, the parameters of its use of the chosen kind, the
// access to the failure and its name), cleared when the scope ends.
class FIAB_PARAM_SCOPE {
public:
    FIAB_PARAM_SCOPE(const TLM_FIAB_DATA& data, uint32_t condition, uint32_t failure,
                     TLM1_EXPRESSION_TAB& table);
    ~FIAB_PARAM_SCOPE() { fiab_param_values.clear(); }
    FIAB_PARAM_SCOPE(const FIAB_PARAM_SCOPE&) = delete;
    FIAB_PARAM_SCOPE& operator=(const FIAB_PARAM_SCOPE&) = delete;
};

// A copy of the rule with the groups in place of its own, handed to f.
template <class RULE, class F> void with_groups(const RULE& rule, const TLM_NAME_LIST& groups, F f)
{
    RULE copy = rule;
    copy.groups() = groups;
    f(copy);
}

// The text of an instantiated failure's data, written after the failure's
// declaration: the replaced failure as a comment; then, when the models hold
// one named by the keyword of the failure's chosen kind, ";", a line end and
// that model written for the failure (groups of the data), else the data as a
// macro call.
void write_instantiated_fiab_data(std::ostream& out, const TLM_FIAB_DATA& data, uint32_t failure,
                                  const SYMBOL_TAB& names, TLM1_EXPRESSION_TAB& table,
                                  const TLM_DOMAIN_TAB& domains, const TLM1_FIAB_MODEL_MODEL_TAB& models);
