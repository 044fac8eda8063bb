// The modes of the session.  In EVAL mode the study stays instantiated, so
// that expressions can be computed on its objects; in SIMU mode it is also
// compiled into the rules file "tmptlm0.rir", which the simulation session
// loads and runs as an interactive sequence, and the study's variables are
// bound to the attributes of the running model.
//
// Working files, in the current folder: "tmptlm0.tk" (the level-0 text) and
// "tmptlm0.rir"; the end of a mode removes both and resets the study
// (remove_temporary_files, server/study/session.h).
#pragma once

#include <cstdint>

#include "server/study/treatments.h"

enum SESSION_STATUS : uint32_t;

// Instantiates the study for the mode (STATUS_EVAL_MODE or STATUS_SIMU_MODE)
// with the configuration, event tree, macro file and groups of the inputs
// (the mode sets the rest) and, for SIMU, writes "tmptlm0.rir": directly when
// the macro file is a source of 4 or more characters, else through
// "tmptlm0.tk", parsed and compiled.  Returns the mode status reached, or
// STATUS_KB_VERIFIED after XML_cannot_start_mode (the working files removed,
// the study reset).
SESSION_STATUS start_mode(SESSION_STATUS mode, TREATMENT_INPUTS inputs);

// After start_mode reached SIMU: loads "tmptlm0.rir" into the simulation
// session, selects the groups (compiled_rules kept by the model), sets the
// limit of rule turns (0: the model's own), starts the interactive sequence
// and binds the study's variables; XML_tlmseq_mapping_completed when all
// succeeded.  At the first failure XML_start_mode_failed, then the
// simulation stopped, the working files removed and the study reset.
bool start_simulation(const BLOCTAB<ZSTRING>& groups, bool compiled_rules, int32_t rule_turns);

// Gives every variable of the study the index of its attribute in the
// running model (registered when its edition byte is 2 or more), then sets
// the study's SIMU flag.  False, the walk stopped, at the first variable the
// model does not have.
bool register_study_variables();
