// Environments of verification, evaluation and instantiation.
//
// Every operator operation on a node runs in an environment: it points to the
// tables of the knowledge base (among them the expression table where result
// nodes are made and the name table), names the item being worked on, and
// holds the binding stack and the chain of variables being evaluated.  An
// environment owns only its two stacks; it is made on the stack for one
// verification or treatment.  The verification environment adds the record
// that the operators fill while they verify an expression.
#pragma once

#include <cstdint>

#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_TYPE;
class TLM1_TYPE_TAB;
class TLM1_FIAB_MODEL_MODEL;
class TLM1_FIAB_MODEL_MODEL_TAB;
class TLM1_OBJECT;
class TLM1_OBJECT_TAB;
class TLM1_VARIABLE;
class ALGORITHME_OD;
class ALGORITHME_OD_TAB;
class TLM_DOMAIN_TAB;
class TLM1_PRECOMP_CST_TAB;
class TLM_VISUALISATION_SET;

// One entry of the binding stack; name 0 marks a scope entry, whose value is
// the type name of the scoped object.
struct TLM1_BINDING {
    uint32_t level = 0;
    uint32_t name = 0;
    uint32_t value = 0;
    uint32_t condition = 0; // node filtering the name's values while instantiating; 0 = none
};

// The knowledge-base tables an environment works on.
struct TLM1_ENVIRONMENT_TABLES {
    TLM1_TYPE_TAB* types = nullptr;
    TLM1_FIAB_MODEL_MODEL_TAB* fiab_models = nullptr;
    TLM_DOMAIN_TAB* domains = nullptr;
    ALGORITHME_OD_TAB* algorithms = nullptr;
    TLM1_PRECOMP_CST_TAB* precomputed_constants = nullptr;
    TLM1_EXPRESSION_TAB* expressions = nullptr;
    SYMBOL_TAB* names = nullptr;
    TLM1_OBJECT_TAB* objects = nullptr;
};

class TLM1_ENVIRONNEMENT {
public:
    // Level 0, no current item, flags clear, empty stacks.
    explicit TLM1_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& tables);
    // The same tables; level 0, no current item, flags clear, empty stacks.
    TLM1_ENVIRONNEMENT(const TLM1_ENVIRONNEMENT& other);
    TLM1_ENVIRONNEMENT& operator=(const TLM1_ENVIRONNEMENT&) = delete;
    virtual ~TLM1_ENVIRONNEMENT() = default;

    uint32_t level = 0;
    TLM1_TYPE* current_type = nullptr;
    TLM1_FIAB_MODEL_MODEL* current_fiab_model = nullptr;
    TLM1_OBJECT* current_object = nullptr;
    ALGORITHME_OD* current_algorithm = nullptr;
    TLM1_TYPE_TAB* type_table;
    TLM1_FIAB_MODEL_MODEL_TAB* fiab_models;
    TLM_DOMAIN_TAB* domain_table;
    ALGORITHME_OD_TAB* algorithm_table;
    TLM1_PRECOMP_CST_TAB* precomputed_constants;
    TLM1_EXPRESSION_TAB* expression_table;
    SYMBOL_TAB* name_table;
    TLM1_OBJECT_TAB* object_table;
    uint8_t reduce = 0;          // value operations build reduced nodes
    uint8_t variable_values = 0; // variable accesses may read current values
    uint8_t defining_access = 0; // an assignment target or unknown is being worked on
    BLOCTAB<TLM1_BINDING> bindings{4};
    BLOCTAB<TLM1_VARIABLE*> evaluation_chain{4};

    TLM1_ENVIRONMENT_TABLES tables() const;
};

// The verification environment: the record of the expression just verified.
class TLM1_VERIF_ENVIRONNEMENT : public TLM1_ENVIRONNEMENT {
public:
    // The record at its starting values: domain 0, constancy 2, numerator 1, one item.
    explicit TLM1_VERIF_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& tables);
    // The base part as a fresh environment; the record and the flags copied.
    TLM1_VERIF_ENVIRONNEMENT(const TLM1_VERIF_ENVIRONNEMENT& other);

    TLM_VISUALISATION_SET* visualisation_set = nullptr;
    uint32_t result_domain = 0;
    int8_t constancy = 2;
    uint8_t has_unknown = 0;
    uint8_t numerator = 1;
    uint32_t item_count = 1;
    uint32_t object_type_name = 0;
    uint32_t object_name = 0;
    TLM1_VARIABLE* last_variable = nullptr;
    uint8_t groups_used = 0;
    uint8_t stages_used = 0;
    uint8_t in_occurrence_rule = 0;
};
