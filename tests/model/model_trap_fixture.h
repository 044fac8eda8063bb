// The fixture of the model tests that raise model errors: a fresh trap state
// and fresh buffer marks for each test, the messages captured, and the report
// of an error that a body raises under the trap.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"
#include "tests/model/model_test_support.h"

struct ModelTrapTest : ::testing::Test {
    MessageCapture capture;
    void SetUp() override
    {
        modelTrapState() = ModelTrapState{};
        ResetMarks();
    }
    void TearDown() override { ResetMarks(); }
    // Runs body in a trap: the captured report of the model error it raised,
    // or "" when none was raised.
    template <typename Body> std::string failure(Body&& body)
    {
        std::string before = capture.messages();
        if (runInModelTrap(body) == 0)
            return "";
        return capture.messages().substr(before.size());
    }
};
