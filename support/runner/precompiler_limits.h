// The limits of one run of the C preprocessor.
//
// A knowledge base comes from outside: an include of a device or of a huge
// file must not hang the processor or fill its disk.  Each run gets a time
// limit and a limit on the size of its output file; a run that passes
// either is ended (its whole process group) and reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PROGRAM_RUNNER;

struct PRECOMPILER_LIMITS {
    static constexpr uint32_t DEFAULT_SECONDS = 300;
    static constexpr uint64_t DEFAULT_OUTPUT_BYTES = uint64_t(1) << 30;

    uint32_t seconds = DEFAULT_SECONDS;           // 0: no time limit
    uint64_t output_bytes = DEFAULT_OUTPUT_BYTES; // 0: no size limit
};

// The process-wide limits (the parameter file may change them).
PRECOMPILER_LIMITS& precompiler_limits();

// Starts the runner's program with the arguments and waits for it within
// the limits, watching the size of the output file.  The program's result
// code (see program_runner.h); -2 when it was ended for a limit, after
// RPG_precompiling_time_limit or RPG_precompiling_output_limit.
int32_t run_precompiler_within_limits(PROGRAM_RUNNER& runner, const std::vector<std::string>& arguments,
                                      const std::string& output);

// The source as the preprocessor's argument: a name that begins with '-'
// gets "./" in front, so that it is never read as an option.
std::string precompiler_source_argument(const char* source);
