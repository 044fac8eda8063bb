// Test helper: a fresh run-time context with captured messages and the block
// of a chosen test model set up, released again at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "simrun/block/block_state.h"
#include "simrun/inputfile/input_record.h"
#include "simrun/integration/block_setup.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"
#include "tests/models/test_models.h"
#include "tests/simrun/message_capture.h"

class BlockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        freeBlockVectors();
        registryFreeInitialTables();
        resetTestModelCounters();
    }
    // Sets up the block of the model; the set-up status.
    int32_t setUpBlock(const char* model)
    {
        EXPECT_TRUE(selectTestModel(model));
        resetTestModelCounters();
        int32_t status = -1;
        blockSetup(1, "++++", &status, 4);
        return status;
    }
    // The names of the initial-variable rows, joined by blanks.
    static std::string rowNames()
    {
        InputRecord r;
        registryToRecord(&r);
        std::string s;
        for (int32_t i = 0; i < r.nRows; ++i)
            s += std::string(i ? " " : "") + r.names[i];
        return s;
    }
    MessageCapture cap;
};

// A scripted model with the given counts (SIG, DIM) and no definitions.
inline ScriptedModel& script()
{
    ScriptedModel& s = scriptedModel();
    s = ScriptedModel{};
    return s;
}
// A scripted model with nx states and, when nz > 0, one indicator signal of
// nz elements; the block work vector and its partitions sized to match.
inline ScriptedModel& script(int32_t nx, int32_t nz)
{
    ScriptedModel& s = script();
    s.sig[0] = nx;
    s.dim[0] = nx;
    s.sig[3] = nz > 0 ? 1 : 0;
    s.dim[3] = nz;
    s.dim[8] = nx + nz + 4;
    s.partitions[0] = nx;
    s.partitions[3] = nz;
    return s;
}
