// Test helper: runs the built mevrun (or another program of the build) in a
// fresh temporary folder, through the common runner; the model a test-model
// build of the program runs is named by MEV_TEST_MODEL.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/common/program_runner.h"

class ProgramRunner : public test_common::ProgramRunner {
public:
    static std::string defaultProgram() { return TLM_BINARY_DIR "/simrun/mevrun"; }
    explicit ProgramRunner(std::string program = defaultProgram())
        : test_common::ProgramRunner(std::move(program), "mevrun")
    {
    }

    // Runs the program with the arguments, the test model named when given;
    // returns the exit code (-1 when it did not exit normally).
    int run(const std::vector<std::string>& args, const char* modelName = nullptr)
    {
        return wait(start(args, modelName));
    }
    // Starts the program as run() does without waiting for it; wait() collects it.
    pid_t start(const std::vector<std::string>& args, const char* modelName = nullptr)
    {
        if (modelName == nullptr)
            return test_common::ProgramRunner::start(args);
        return test_common::ProgramRunner::start(args, {{"MEV_TEST_MODEL", std::string(modelName)}});
    }
};
