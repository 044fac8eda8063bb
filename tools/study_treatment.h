// The study treatment as the developer programs, the tests and the
// benchmarks drive it, in the order of the processor's treatments: the
// study verified and controlled, its expressions marked, the OD algorithms,
// every group selected, the instantiation (with or without the resolution
// of constants), then the compiled rules file or the level-0 text.
#pragma once

#include <cstdint>
#include <ostream>

#include "level1/parse/tlm1_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/binfile/binfile.h"
#include "support/system/temporary_output.h"

// Reads the level-1 base and the study (both already preprocessed files)
// into the empty study.  True when both were read without error.
inline bool read_study_files(TLM0_MODEL& study, const char* base_file, const char* study_file)
{
    return TLM1_PARSER(&study).scan_file(base_file) && TLM0_PARSER(&study).scan_file(study_file);
}

// Verifies the study read and instantiates it for the treatment: rules of
// every group, constants resolved when asked.  True without error.
inline bool instantiate_study(TLM0_MODEL& study, bool resolve_constants)
{
    if (!study.verify_study() ||
        study.control_interfaces(nullptr, nullptr, true, CONTENT_OF_RUNNING_STUDY) != 0 ||
        study.verify_configurations(nullptr) != 0)
        return false;
    study.mark_expressions();
    study.instantiation_options =
        INST_OPTION_HELD | INST_OPTION_RULES | (resolve_constants ? INST_OPTION_RESOLVE_CONSTANTS : 0u);
    if (study.run_od_algorithms() != 0)
        return false;
    study.select_group(-1);
    return study.instantiate();
}

// The instantiated study as a compiled rules file; true when it was written
// whole.  One that was not leaves the file as it was.
inline bool write_study_rules(TLM0_MODEL& study, const char* rules_file)
{
    TEMPORARY_OUTPUT output(rules_file);
    BINFILE file;
    if (!output.ready() || !file.open_write(output.path()))
        return false;
    const bool compiled = study.compile(file);
    const bool closed = file.close_written();
    return compiled && closed && output.commit();
}

// The instantiated study as sectioned level-0 text.
inline void write_study_text(TLM0_MODEL& study, std::ostream& out)
{
    study.output_form = OUTPUT_SECTIONED;
    study.write_text(out);
}
