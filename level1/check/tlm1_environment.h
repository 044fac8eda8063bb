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
#include <exception>

#include "level1/kb/kb_tables.h"
#include "support/messages/message_name.h"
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
class TLM1_MODEL;
struct FILE_READ_ELT;

// One entry of the binding stack; name 0 marks a scope entry, whose value is
// the type name of the scoped object.
struct TLM1_BINDING {
    uint32_t level = 0;
    uint32_t name = 0;
    uint32_t value = 0;
    uint32_t condition = 0; // node filtering the name's values while instantiating; 0 = none
};

// What TLM1_ENVIRONNEMENT::resolve_identifier looks for.
enum IDENTIFIER_LOOKUP : uint32_t {
    LOOKUP_NAME = 0,     // any name, the variables of the item and of the global object included
    LOOKUP_OBJECT = 4,   // an object access: passes over the variables
    LOOKUP_CONSTANT = 6, // a precomputed constant only
};

// What a name stands for where it is verified.
enum IDENTIFIER_KIND : int32_t {
    FOUND_NOTHING = -1,
    FOUND_BINDING = 1,
    FOUND_INTERFACE = 2,
    FOUND_VARIABLE = 3,
    FOUND_OBJECT = 4,
    FOUND_TYPE = 5,
    FOUND_CONSTANT = 6,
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

    // Scopes and bindings.  A scope entry (name 0) opens one level more and
    // carries the type name of the scoped object.
    virtual TLM1_BINDING* open_scope(uint32_t type_name, uint32_t object_name);
    virtual TLM1_OBJECT* set_current_object(TLM1_OBJECT* object);
    // The value (an object name) bound to a name; 0 here (the instantiation
    // environment binds values).
    virtual uint32_t bound_value(uint32_t name_id) const;
    // Pushes {level, name, 0, 0}; returns the new number of entries.
    virtual uint32_t declare_name(uint32_t name_id);
    // Pops every entry above the level, then makes it the current level.
    virtual void pop_to_level(uint32_t to_level);
    // Removes the innermost scope entry and everything above it, restoring the
    // level before its open_scope; without a scope entry nothing changes.
    virtual void close_scope(uint32_t object_name);

    void next_level() { ++level; }
    bool at_level_zero() const { return level == 0; }
    uint32_t binding_count() const { return bindings.nb_cur(); }
    // The entry bound last; null when the stack is empty.
    TLM1_BINDING* top_binding() const;
    // The innermost entry of that name, null when none.
    TLM1_BINDING* find_binding(uint32_t name_id) const;

    // The variable in the first holder set among the current type, object and
    // reliability model; null when none is set or it lacks the name.
    TLM1_VARIABLE* find_variable(uint32_t name_id) const;
    ALGORITHME_OD* find_algorithm(uint32_t name_id) const;
    void set_current_algorithm(uint32_t name_id) { current_algorithm = find_algorithm(name_id); }

    // What a name stands for where it is verified.  scope: -1 not applicable,
    // 0 the global object, 1 an object, 2 a type or reliability model.  A
    // lookup other than LOOKUP_NAME passes over the item's variables and the
    // global object's; LOOKUP_CONSTANT looks for a precomputed constant only
    // (symbolic or integer: verification turns the integer ones into literals).
    IDENTIFIER_KIND resolve_identifier(uint32_t name_id, int32_t& scope, bool qualified, const void*& result,
                                       IDENTIFIER_LOOKUP mode) const;
    // Whether the type (or the type of the object) of that name may be used
    // here by the current algorithm; reports `key` with the type name when it
    // may not.  Returns the report's result, or 0.
    uint32_t check_algorithm_type(MESSAGE_NAME key, uint32_t name_id, bool listed_only) const;

    // Pushes the variable and returns the new length; 0 (the loop reported,
    // nothing pushed) when it is being evaluated already.
    uint32_t enter_evaluation(TLM1_VARIABLE* variable);
    uint32_t leave_evaluation();
};

// Thrown when the verification of one object is abandoned; the verification
// of the expression that was running ends with one error.
class TLM1_OBJECT_ABANDONED : public std::exception {
public:
    const char* what() const noexcept override { return "object verification abandoned"; }
};

// Gives a variable of the environment a value for the life of the guard
// (or only keeps it), then puts back the value it had.
template <class T> class SCOPED_VALUE {
public:
    explicit SCOPED_VALUE(T& place) : place_(place), saved_(place) {}
    SCOPED_VALUE(T& place, T value) : place_(place), saved_(place) { place = value; }
    SCOPED_VALUE(const SCOPED_VALUE&) = delete;
    SCOPED_VALUE& operator=(const SCOPED_VALUE&) = delete;
    ~SCOPED_VALUE() { place_ = saved_; }

private:
    T& place_;
    T saved_;
};

// Restores, when it goes out of scope (also through an exception), the
// environment's level, bindings, current items, flags and evaluation chain
// as they were when it was made.
class TLM1_ENVIRONMENT_GUARD {
public:
    explicit TLM1_ENVIRONMENT_GUARD(TLM1_ENVIRONNEMENT& env);
    TLM1_ENVIRONMENT_GUARD(const TLM1_ENVIRONMENT_GUARD&) = delete;
    TLM1_ENVIRONMENT_GUARD& operator=(const TLM1_ENVIRONMENT_GUARD&) = delete;
    ~TLM1_ENVIRONMENT_GUARD();

private:
    TLM1_ENVIRONNEMENT& env_;
    uint32_t level_;
    uint32_t binding_count_;
    uint32_t chain_length_;
    TLM1_TYPE* type_;
    TLM1_FIAB_MODEL_MODEL* fiab_model_;
    TLM1_OBJECT* object_;
    ALGORITHME_OD* algorithm_;
    uint8_t reduce_;
    uint8_t variable_values_;
    uint8_t defining_access_;
};

// The verification environment: the record of the expression just verified.
class TLM1_VERIF_ENVIRONNEMENT : public TLM1_ENVIRONNEMENT {
public:
    // The record at its starting values: domain 0, constancy 2, numerator 1, one item.
    explicit TLM1_VERIF_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& tables);
    // On the base's tables, with its visualisation set and its two usage flags.
    explicit TLM1_VERIF_ENVIRONNEMENT(TLM1_MODEL& knowledge_base);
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

    // Before an expression is verified: domain 0, constancy 2, no unknown, no
    // static type or named object, one item (numerator and last_variable stay).
    void reset_record();

    // verify_function_call with the one expected domain (none for 0), not repeated.
    uint32_t verify_expression(const char* owner_name, const FILE_READ_ELT& position, uint32_t& node,
                               MESSAGE_NAME keyword_key, uint32_t expected_domain, uint8_t numerator_value);
    // verify_expression without expected domain, for a part that binds names
    // for the parts after it (a GIVEN part): the entries it bound stay on the
    // stack, for the caller to pop.
    uint32_t verify_binding_part(const char* owner_name, const FILE_READ_ELT& position, uint32_t& node,
                                 MESSAGE_NAME keyword_key, uint8_t numerator_value);
};

// Verifies the node (in; the verified node out) with no message context; the
// environment's level, bindings and current items are as they were afterwards.
// An abandoned object ends the verification with one error (abandoned: set).
// Returns the errors.
uint32_t verify_node(TLM1_VERIF_ENVIRONNEMENT& env, uint32_t& node, bool& abandoned);

// Verifies one expression of an item (node: in, the verified node out) under
// the context of its keyword and owner, then checks its domain against the
// expected ones (repeat: the list is a pattern the items repeat).  An
// abandoned object ends the expression's verification with one error.
// Returns the errors.
uint32_t verify_function_call(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner_name,
                              const FILE_READ_ELT& position, uint32_t& node, MESSAGE_NAME keyword_key,
                              const BLOCTAB<uint32_t>& domains, bool repeat, uint8_t numerator_value);
