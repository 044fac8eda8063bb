// The study model: a knowledge base together with what a treatment adds to
// it before it is turned into level 0 (its configurations, the selected rule
// groups, the options of the instantiation and of the output).
//
// TLM0_MODEL keeps both virtual operations of TLM1_MODEL and adds tables and
// words of its own.  Study and configuration texts are read into it by the
// study and configuration parsers.  Its session status condenses the state of
// its knowledge base and of the mode that holds it into one number.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "level1/check/interface_content_control.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_model.h"
#include "level1/study/tlm0_configuration.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class BINFILE;
class XML_NODE;

// Session statuses, in the order in which TLM0_MODEL::status tests them.
enum SESSION_STATUS : uint32_t {
    STATUS_NO_STUDY = 0,    // no study model exists
    STATUS_KB_FATAL = 1,    // the load or the verification of the knowledge base failed
    STATUS_NO_KB = 2,       // nothing loaded
    STATUS_KB_LOADED = 3,   // loaded, not verified
    STATUS_STUDY_FATAL = 4, // a study load left an object that its control did not accept
    STATUS_KB_VERIFIED = 5, // verified, no mode or treatment holds the study
    STATUS_EVAL_MODE = 6,   // a mode or treatment holds the study
    STATUS_SIMU_MODE = 7,   // the SIMU mode has bound the study to its simulation
};

// Bits of the instantiation options word, set by the treatments.
enum : uint32_t {
    INST_OPTION_HELD = 1,                // a mode or treatment holds the study
    INST_OPTION_RULES = 2,               // rules are instantiated
    INST_OPTION_EVALUATION = 4,          // evaluation mode
    INST_OPTION_RESOLVE_CONSTANTS = 8,   // cleared when a flag configuration exists
    INST_OPTION_RESOLVE_ATTRIBUTES = 16, // attribute values resolved
    INST_OPTION_KEPT = 32,               // the instantiated study stays after the treatment
};

// Bits of the output form word.
enum : uint32_t {
    OUTPUT_SECTIONED = 1,  // level-0 form with its sections; else only the objects
    OUTPUT_MACRO = 2,      // a macro file of reliability models is in use
    OUTPUT_STUDY_FILE = 4, // no stage and group sections, no reliability models
};

class TLM0_MODEL : public TLM1_MODEL {
public:
    static constexpr uint32_t CONFIGURATION_BLOCK = 10;

    // The knowledge-base part as TLM1_MODEL builds it (with the GLOBAL type
    // and its system object when create_global_items is set), no
    // configuration, no selected group, option words 0, flags false.
    explicit TLM0_MODEL(bool create_global_items = false);
    // A study on a copy of the knowledge base: nothing is shared with the
    // source; the study's own tables and words start as in the other constructor.
    explicit TLM0_MODEL(const TLM1_MODEL& knowledge_base);
    TLM0_MODEL(const TLM0_MODEL&) = delete;
    TLM0_MODEL& operator=(const TLM0_MODEL&) = delete;

    // Appends a copy of the configuration; one of a name already held is
    // reported (SCAN_configuration_defined_twice) and added all the same.  A
    // configuration without kind becomes the base when it is the only one,
    // else an overload.  Returns the error count.
    uint32_t add_configuration(const TLM0_CONFIGURATION& configuration);
    // The first configuration of that name, null when none.
    TLM0_CONFIGURATION* find_configuration(uint32_t name_id) const;
    // True when a configuration of that kind is held.
    bool has_configuration_of_kind(uint8_t kind) const;

    // Verification of the study (level1/study/study_verify.cpp).  Each runs
    // in a verification environment of its own on the study; the item in
    // question is the environment's current item for the time of its check.
    //
    // The knowledge base (verified once; afterwards its objects are built
    // from their types and its reliability-model sets verified again), then
    // the control of every object.  True when all passed.
    bool verify_study();
    // The interface contents of the object (every object when null): the one
    // content given, else all of them; with empty_deduced, a deduced
    // (temporary) content is emptied, its modified mark cleared, once it is
    // verified.  Returns the error count.
    uint32_t control_interfaces(TLM1_OBJECT* object, TLM0_INTERFACE* content, bool empty_deduced,
                                CONTENT_CHECK mode);
    // The configuration given, else every configuration in table order.
    // Returns the error count.
    uint32_t verify_configurations(TLM0_CONFIGURATION* configuration);
    // The variable, or the reliability data against the base's data (null:
    // data of the knowledge base itself), in the scope of the object.
    // Return the error count.
    uint32_t verify_variable(TLM1_OBJECT* object, TLM1_VARIABLE* variable);
    uint32_t verify_fiab_data(TLM1_OBJECT* object, TLM_FIAB_DATA* data, const TLM_FIAB_DATA* base);
    // The expression (node index) in the scope of the type when one is given,
    // else of the object: as a value of the variable when one is given, else
    // against the domain (0: any).  True when it verified without error.
    bool verify_expression(uint32_t expression, TLM1_OBJECT* object, TLM1_TYPE* type, TLM1_VARIABLE* variable,
                           uint32_t domain);
    // Declares on the object (the tree object of an event tree, which it
    // becomes) one boolean constant per configuration, named after it, and
    // makes the object each configuration's flag object.  Returns the error
    // count of the declarations.
    uint32_t declare_configuration_variables(uint32_t object_name);
    // The condition of a manual rule of an event tree: false when no
    // configuration lists the rule, else (rule) and (c1 or c2 ...) over the
    // configurations that list it.  Returns the error count of the setting.
    uint32_t set_manual_rule_condition(TLM1_INTER_RULE& rule);

    // Instantiation of the study (level1/study/study_instantiation.cpp).
    //
    // The instantiation proper, after the algorithms and the group
    // selection: initial values and constants, configurations, then the
    // stages and the objects (those of kind 4 after all others).  With an
    // option word of 0 it stops after the configurations.  True without error.
    bool instantiate();
    // The initial values of the variables it collects (conception constants,
    // temporaries with a value, then constants and attributes as asked):
    // instantiated once, then, when resolve is set, computed in passes until
    // a pass makes no progress; what stays pending is reported as a loop
    // unless a flag variable of that kind exists.  True without error.
    bool compute_initial_values(bool resolve, bool constants, bool attributes);
    // The first base configuration, the overloads and (unless check_only)
    // the flag configurations, each instantiated and then applied.  True
    // without error.
    bool instantiate_configurations(bool check_only);
    // The OD algorithms in table order, with loop-backs (at most 30) and the
    // matching of the objects set aside before them.  Returns the error count.
    uint32_t run_od_algorithms();
    // Adds a group (> 0, when declared; 0: the rules without group), all of
    // them with 0 (-1), or empties the selection (any other negative value).
    // False only for an undeclared group, the selection then unchanged.
    bool select_group(int32_t group);
    // Expression nodes added from now on are temporaries of the instantiation.
    void mark_expressions();
    // Back to the verified study: objects of kind 4 removed, the others'
    // instantiation dropped, stages not instantiated, temporaries dropped,
    // generated rule names counted from 0, configurations, group selection,
    // option word, tree object, simulation flag and current reliability-model
    // set cleared.
    void reset();
    // The value of the expression computed on the object, as its source
    // text; none when the verification or the instantiation failed.
    std::optional<std::string> evaluate_expression(uint32_t expression, TLM1_OBJECT* object);

    // Level-0 output of the instantiated study (level1/study/study_output.cpp).
    //
    // The study as level-0 text: with output form bit 0 the stage order
    // (unless bit 2), systems, selected groups (unless bit 2) and objects;
    // without, only the objects as the study file holds them.
    void write_text(std::ostream& out);
    // The compiled tables of the instantiated study written as a compiled
    // rules file into the open file.  False when an emission or the writing
    // failed.
    bool compile(BINFILE& file);

    // Calls f on every held object, those added for the instantiation
    // (kind 4) after all others, each group in table order.
    template <class F> void for_each_object_added_last(F f)
    {
        for (const bool added : {false, true})
            for_each_held(objects, [&](TLM1_OBJECT& object) {
                if ((object.kind() == OBJECT_ADDED_FOR_INSTANTIATION) == added)
                    f(object);
            });
    }

    // The session status of this study, 1 to 7 (never 0).
    uint32_t status() const;
    // Sets the study-fatal flag when an object held by the study was not
    // accepted by its control (state below 4); never clears it.
    void compute_fatal_flag();

    // The study into the element, renamed BDF, or TREE when the low three
    // bits of a are 1: every held object (the object writer of
    // level1/io/kb_xml_writer.h with a, b, c), then every configuration
    // (TLM0_CONFIGURATION::write_xml with a).
    void write_xml(XML_NODE* element, uint32_t a, uint32_t b, uint32_t c);

    BLOCTAB<TLM0_CONFIGURATION> configurations{CONFIGURATION_BLOCK};
    TLM_HNAME_TAB selected_groups;      // name id 0: the rules without group
    uint32_t instantiation_options = 0; // 0: no mode or treatment holds the study
    uint32_t output_form = 0;
    uint8_t study_fatal = 0;
    uint8_t simulation_mode = 0;
    uint32_t tree_object = 0; // name id, 0 = none
};
