// The start of a mode and the binding of the study to the simulation (see
// simulation_mode.h).
#include "server/study/simulation_mode.h"

#include <cstring>

#include "level0/parse/tlm0_parser.h"
#include "level0/sim/simulation_session.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/study/tlm0_model.h"
#include "operators/tlm1_operator.h"
#include "server/study/session.h"
#include "server/study/treatments.h"
#include "support/messages/message_catalogue.h"

namespace {

// Both routes to the rules file end in this one name: it is written by start_mode and read back by
// start_simulation, so the two must keep agreeing on it.
const char* const TEXT_FILE = "tmptlm0.tk";
const char* const RULES_FILE = "tmptlm0.rir";

// The shortest macro file name that a treatment takes.
constexpr size_t MACRO_NAME_MINIMUM = 4;

// The edition byte from which a variable is registered with the simulation.
constexpr uint8_t REGISTERED_EDITION = 2;

// Name id 0 means no name, so it gets a fixed placeholder instead of a lookup in the name table.
const char* name_or_error(const TLM0_MODEL& study, uint32_t name)
{
    return name != 0 ? study.names.text(name) : "ERROR_INDEX_NULL";
}

} // namespace

// The inputs are taken by value, so the fields overwritten below do not change the caller's copy.
SESSION_STATUS start_mode(SESSION_STATUS mode, TREATMENT_INPUTS treatment)
{
    level0_catalogue.set_language(main_catalogue.language());
    level0_keyword_catalogue.language = keyword_catalogue.language;
    set_instantiation_done(false);

    const bool simulation = mode == STATUS_SIMU_MODE;
    // The null test must precede strlen. A source macro file named "a.h" has 3 characters, so it
    // goes through the text file instead.
    const bool rules_directly = simulation && treatment.macro_file != nullptr &&
                                std::strlen(treatment.macro_file) >= MACRO_NAME_MINIMUM &&
                                treatment.macro_is_source;
    // At most one output name is set: the text or the rules for SIMU, neither for EVAL, where
    // generate_tlm0 instantiates without writing a file.
    treatment.text_file = simulation && !rules_directly ? TEXT_FILE : nullptr;
    treatment.rules_file = rules_directly ? RULES_FILE : nullptr;
    treatment.resolve_constants = true;
    treatment.resolve_attributes = true;
    // When this is false, as in EVAL, generate_tlm0 clears the group selection even if groups were
    // named; in SIMU an empty list selects every group and the rules without group.
    treatment.instantiate_rules = simulation;
    treatment.evaluation_mode = !simulation;
    // A standalone treatment would end in a reset of the study, losing the instantiated objects
    // that the mode works on.
    treatment.standalone = false;
    bool ok = generate_tlm0(treatment);
    // Raised again whether or not the generation succeeded.
    set_instantiation_done(true);

    if (ok && treatment.text_file != nullptr)
        ok = compile_level0_text(TEXT_FILE, RULES_FILE, 0);
    if (!ok) {
        // Nothing ends a mode that did not start: its working files go now.
        remove_temporary_files();
        main_catalogue.report(msg::XML_cannot_start_mode);
        return STATUS_KB_VERIFIED;
    }
    main_catalogue.report(
        MESSAGE_KEY(simulation ? msg::XML_info_simu_mode_started : msg::XML_info_eval_mode_started));
    return mode;
}

bool start_simulation(const BLOCTAB<ZSTRING>& groups, bool compiled_rules, int32_t rule_turns)
{
    // The chain stops at the first failure, and registration comes last because it asks the
    // started model for its indexes.
    const bool started = simulation_load_model(RULES_FILE) &&
                         simulation_define_groups(groups, compiled_rules) &&
                         simulation_set_option(SIMULATION_OPTION::RULE_TURNS, rule_turns) &&
                         simulation_set_option(SIMULATION_OPTION::SESSION_FLAG, 1) &&
                         simulation_start_interactive() && register_study_variables();
    if (started) {
        main_catalogue.report(msg::XML_tlmseq_mapping_completed);
        return true;
    }
    main_catalogue.report(msg::XML_start_mode_failed);
    // A failed registration also arrives here, with the interactive sequence already started.
    simulation_stop();
    remove_temporary_files();
    return false;
}

bool register_study_variables()
{
    TLM0_MODEL& study = *current_study();
    bool bound = true;
    HTABLE_ITERATOR<TLM1_OBJECT> objects(&study.objects);
    while (bound && objects.next() != 0) {
        const char* object_name = name_or_error(study, objects.current()->name);
        HTABLE_ITERATOR<TLM1_VARIABLE> variables(&objects.current()->variable_table());
        while (bound && variables.next() != 0) {
            TLM1_VARIABLE& variable = *variables.current();
            variable.level0_index = simulation_register_variable(
                object_name, name_or_error(study, variable.name), variable.edition >= REGISTERED_EDITION);
            // Index 0 counts as bound; only a negative one stops both loops.
            bound = variable.level0_index >= 0;
        }
    }
    // A study without variables also gets the flag, as nothing failed to bind.
    if (bound)
        study.simulation_mode = 1;
    return bound;
}
