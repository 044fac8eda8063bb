// One configuration of a study: a named set of values given to variables of
// objects, of reliability data given to failures and of manual rules, applied
// to the study before it is instantiated.
//
// A configuration is read from a configuration text (or its XML form) into a
// record held by the reader, then copied into the study's configuration table
// (TLM0_MODEL::add_configuration).  It keeps its source position, its
// description and its name as name ids, its kind, the names of the manual
// rules it switches on, the values it assigns and the reliability data it
// gives; the names in an assignment are resolved only when the configuration
// is worked on in an environment of the study.
#pragma once

#include <cstdint>

#include "level1/kb/fiab_data.h"
#include "level1/kb/file_read_elt.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM1_ENVIRONNEMENT;
class TLM0_INST_ENVIRONNEMENT;
class TLM1_EXPRESSION_TAB;
class TLM1_VERIF_ENVIRONNEMENT;
class TLM1_OBJECT;
class TLM1_VARIABLE;
class XML_NODE;

// Kinds of configuration (0 until the configuration is added to a study).
enum TLM0_CONFIGURATION_KIND : uint8_t {
    CONFIG_KIND_NONE = 0,
    CONFIG_KIND_PROFILE = 1,  // verified and written, never applied
    CONFIG_KIND_BASE = 2,     // applied first
    CONFIG_KIND_OVERLOAD = 3, // applied after the base, in table order
    CONFIG_KIND_VARIANT = 4,  // verified and written, never applied
    CONFIG_KIND_FLAG = 5,     // applied under the condition of its flag variable
};

// The variable of one object: object name id (0: the system object of the
// GLOBAL type) and variable name id.
struct TLM0_CONFIG_ASSOCIATION {
    uint32_t object = 0;
    uint32_t variable = 0;

    void set(uint32_t object_name, uint32_t variable_name)
    {
        object = object_name;
        variable = variable_name;
    }

    // The object's name id; 0 becomes, once and for good, the name of the
    // GLOBAL system object in the current keyword language.
    uint32_t designated_object(SYMBOL_TAB& names);

    // Finds the object and its variable in the environment's tables; object
    // name 0 becomes the GLOBAL system object's name first.  An object of the
    // algorithms whose name carries a deduced-object prefix is refused
    // (CONFIG_OD_modif_loosed, always reported; *variable_found null).  A
    // missing object or variable is reported (CONFIG_object_not_defined,
    // CONFIG_variable_not_defined) only with report.  True when both were found.
    bool resolve(TLM1_ENVIRONNEMENT& env, TLM1_OBJECT** object_found, TLM1_VARIABLE** variable_found,
                 bool report);
};

// A value given to a variable: where it was written, the value expression as
// read (node index) and the two results of its later resolution (0 until then).
struct TLM0_CONFIG_AFFECTATION {
    TLM0_CONFIG_ASSOCIATION target;
    uint32_t file = 0;
    uint32_t line = 0;
    uint32_t source_value = 0;
    uint32_t resolution = 0;
    uint32_t resolved_value = 0;

    // The value used: the first non-zero of resolved, resolution, source.
    uint32_t value() const
    {
        return resolved_value != 0 ? resolved_value : resolution != 0 ? resolution : source_value;
    }

    // Verifies the value as a value of the variable, the object being the
    // current one, under the context of the assignment; a target that cannot
    // be resolved is reported and counts one error.  The verified value is
    // kept in the resolution word.  Returns the error count.
    uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env);
    // Resolves the verified value in the environment, the object being the
    // current one, unless the target cannot be resolved (silently) or
    // check_only is set and the variable is no design variable (role 2).
    // Returns the error count.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, bool check_only);
    // Stores the value in the variable as its configured value, unless the
    // variable cannot be resolved, check_only is set and the variable is no
    // design variable (role 2), or base_pass is set and the variable holds a
    // study value.  With a flag condition (node, 0 for none) the value becomes
    // "if flag then value else the variable's present value".  Returns 0.
    uint32_t set_value(TLM1_ENVIRONNEMENT& env, bool check_only, bool base_pass, uint32_t flag);
    // An AFFECTATION child with OBJECT, VARIABLE and VALUE (the value as read).
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
};

// Reliability data given to a failure of an object.
class TLM0_CONFIG_FIAB : public TLM_FIAB_DATA {
public:
    TLM0_CONFIG_FIAB() = default;
    explicit TLM0_CONFIG_FIAB(const FILE_READ_ELT& position) : TLM_FIAB_DATA(position) {}

    // Verifies the data as an overload of the failure's data in the knowledge
    // base, under the context of the assignment.  A target that cannot be
    // resolved counts one error; a variable that is no failure
    // (CONFIG_variable_is_not_a_failure) or a failure without reliability
    // data (CONFIG_overload_non_fiabilistic_failure) is reported.  Returns
    // the error count.
    uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env);
    // Instantiates the data in the environment, the object being the current
    // one, unless the target cannot be resolved (silently).  Returns the
    // error count.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env);
    // Into the failure's instantiated data, unless it cannot be resolved.
    // Without flag (0): merged in, and the data marked configured.  With a
    // flag condition and a replaced failure given here, the replaced failure
    // becomes (old and not flag) or (new and flag), old being the data's
    // replaced failure, else the failure itself.
    void apply(TLM1_ENVIRONNEMENT& env, uint32_t flag);
    // An AFFECT_FIAB child with OBJECT, FAILURE and the reliability models.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;

    TLM0_CONFIG_ASSOCIATION target; // {object, failure}
};

class TLM0_CONFIGURATION : public FILE_READ_ELT {
public:
    static constexpr uint32_t RULE_BLOCK = 4;
    static constexpr uint32_t LIST_BLOCK = 10;

    TLM0_CONFIGURATION() = default;
    TLM0_CONFIGURATION(uint32_t file_name, uint32_t line_number, uint32_t name_id)
        : FILE_READ_ELT(file_name, line_number), name(name_id)
    {
    }

    // Takes the description when there is none yet; a second one is
    // reported (CONFIG_description_defined_twice) and the first kept.
    // Returns the error count.
    uint32_t set_description(uint32_t label_id, const SYMBOL_TAB& names);
    // Appends one assignment of value (node index) to variable of object.
    void add_assignment(uint32_t object, uint32_t variable, const FILE_READ_ELT& position, uint32_t value);
    // Appends the rule name; one already held is reported
    // (CONFIG_manual_rule_defined_twice) and not added.  Returns the error count.
    uint32_t add_manual_rule(uint32_t rule_name, const SYMBOL_TAB& names);
    bool has_manual_rule(uint32_t rule_name) const;
    // Appends a copy; each earlier one on the same failure of the same object
    // is warned of (CONFIG_config_fiab_defined_twice_on_same_object_failure).
    // Returns the error count (0: warnings do not count).
    uint32_t add_config_fiab(const TLM0_CONFIG_FIAB& data, const SYMBOL_TAB& names);

    // Verifies every assignment, then every reliability assignment, under the
    // context of the configuration.  A flag configuration may not change a
    // design constant (VER_flag_modif_concept_const).  Returns the error count.
    uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env);
    // Instantiates every assignment (with check_only, those of design
    // variables alone), then, unless check_only, every reliability
    // assignment, under the context of the configuration; the reliability data
    // of a flag configuration are instantiated with constants folded, those of
    // the others without.  Returns the error count.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, bool check_only);
    // Applies the configuration to the study of the environment.  A flag
    // configuration is applied only when check_only is clear and its flag
    // object is set: with a stage (name id) its assignments become one
    // interaction rule of the flag object on that stage, named after the
    // configuration and conditioned by its flag variable; without one, each
    // value is made conditional on the flag variable.  Returns the error count.
    uint32_t apply(TLM1_ENVIRONNEMENT& env, bool check_only, uint32_t stage);

    // A CONFIGURATION child of the parent; in tree form (low three bits of
    // selection 1) only a flag configuration is written, as a FLAG child
    // without its kind and assignments.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                   uint32_t selection) const;

    uint32_t label = 0;       // description, 0 = none
    uint32_t name = 0;        // 0 = unnamed
    uint32_t flag_object = 0; // object carrying the configuration's variable, 0 until verified
    uint8_t kind = CONFIG_KIND_NONE;
    BLOCTAB<uint32_t> manual_rules{RULE_BLOCK};
    BLOCTAB<TLM0_CONFIG_AFFECTATION> assignments{LIST_BLOCK};
    BLOCTAB<TLM0_CONFIG_FIAB> fiab_assignments{LIST_BLOCK};

private:
    // The flag configuration's assignments as one interaction rule on the stage.
    uint32_t apply_as_rule(TLM1_ENVIRONNEMENT& env, TLM1_OBJECT& flag_holder, uint32_t flag, uint32_t stage);
};

// The fixed name of a kind ("PROFIL", "BASE", ...), "UNKNOWN" for any other code.
const char* configuration_kind_name(uint32_t kind);
