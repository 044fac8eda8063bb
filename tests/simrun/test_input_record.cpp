// Copies between the run-time context and the experiment record.
#include <gtest/gtest.h>

#include "simrun/inputfile/input_record.h"
#include "simrun/storage/typed_storage.h"

namespace {

// A context with two parameters, two states and their vectors in typed
// storage.
class InputRecordCopies : public testing::Test {
protected:
    // Starts from a fresh context and allocates six vectors of doubles. The first five are
    // attached to the context; the sixth, with three elements, is kept aside as grid values for
    // the tests.
    void SetUp() override
    {
        initRuntimeState();
        RuntimeContext& c = *getRuntimeContext();
        c.nDoubleParams = 2;
        c.nx = 2;
        const int32_t lengths[6] = {2, 2, 2, 2, 2, 3}, n = 6, type = stDouble;
        int32_t error = 0;
        storageAlloc(idx_, lengths, &n, &type, &error);
        // A fatal failure here keeps the test body from running with invalid indices.
        ASSERT_EQ(error, 0);
        c.parameterIndex = idx_[0];
        c.startStatesIndex = idx_[1];
        c.stateScalesIndex = idx_[2];
        c.startDerivativesIndex = idx_[3];
        c.xIndex = idx_[4];
        // Points straight into typed storage, so it is valid only until TearDown frees the
        // vectors.
        grid_ = workDoubles(idx_[5]);
    }
    void TearDown() override
    {
        const int32_t lengths[6] = {2, 2, 2, 2, 2, 3}, n = 6, type = stDouble;
        // Gets the same lengths, count and type as the allocation. It comes before the context is
        // initialised again.
        storageFree(idx_, lengths, &n, &type);
        initRuntimeState();
    }
    int64_t idx_[6] = {};
    double* grid_ = nullptr;
};

} // namespace

TEST_F(InputRecordCopies, RowsGoToTheirVectorsAndBack)
{
    // A row's place in its vector is its rank within its category, not its row number: rows 0 and
    // 4 are the parameters and fill elements 0 and 1, rows 1 and 2 are the states.
    StartValueRow rows[5];
    rows[0].category = svParameter;
    rows[0].value = 1.5;
    rows[1].category = svState;
    rows[1].value = 2.0;
    rows[1].nominal = 0.0; // no nominal value: scale 1
    rows[2].category = svState;
    rows[2].value = 3.0;
    rows[2].nominal = 4.0;
    rows[3].category = svDerivative;
    rows[3].value = -1.0;
    rows[4].category = svParameter;
    rows[4].value = 7.0;
    InputRecord record;
    record.rows = rows;
    record.nRows = 5;
    record.experiment.StartTime = 0.25;
    record.method.jac = 1;
    inputRecordToContext(&record);
    RuntimeContext& c = *getRuntimeContext();
    EXPECT_EQ(c.currentTime, 0.25);
    EXPECT_EQ(c.method.jac, 0); // the model offers no Jacobian
    EXPECT_EQ(workDoubles(c.parameterIndex)[0], 1.5);
    EXPECT_EQ(workDoubles(c.parameterIndex)[1], 7.0);
    EXPECT_EQ(workDoubles(c.startStatesIndex)[1], 3.0);
    EXPECT_EQ(workDoubles(c.stateScalesIndex)[0], 1.0);
    EXPECT_EQ(workDoubles(c.stateScalesIndex)[1], 4.0);
    EXPECT_EQ(workDoubles(c.startDerivativesIndex)[0], -1.0);

    // And back: the values from the context, the state scales reset to 1.
    workDoubles(c.parameterIndex)[0] = 9.0;
    // Clears the rows so that the values checked below can only come from the copy back.
    for (StartValueRow& r : rows)
        r.value = 0;
    contextToInputRecord(&record);
    EXPECT_EQ(rows[0].value, 9.0);
    EXPECT_EQ(rows[2].value, 3.0);
    EXPECT_EQ(rows[3].value, -1.0);
    // The copy back also changes the context: the scale was 4 before it.
    EXPECT_EQ(workDoubles(c.stateScalesIndex)[1], 1.0);
    EXPECT_EQ(record.experiment.StartTime, 0.25);
    EXPECT_EQ(record.nGrid, 0);
}

TEST_F(InputRecordCopies, JacobianAndGridRules)
{
    RuntimeContext& c = *getRuntimeContext();
    InputRecord record;
    record.method.jac = 2;
    record.nGrid = 0;
    // A pointer is given although the count is still 0, to show that the count decides.
    record.gridValues = grid_;
    // Before the copy this field tells whether the model has a Jacobian. Non-zero lets the
    // record's 2 through; zero, as in the test above, turns the request into 0.
    c.method.jac = 1; // the model offers a Jacobian
    inputRecordToContext(&record);
    EXPECT_EQ(c.method.jac, 2);
    EXPECT_EQ(jacobianAboveOne, 1);
    EXPECT_EQ(c.gridCount, 0); // no points: the grid values are ignored
    record.nGrid = 3;
    inputRecordToContext(&record);
    EXPECT_EQ(c.gridCount, 3);
    // The values are not copied: the pointer is turned into an index into typed storage, which
    // leads back to the same address.
    EXPECT_EQ(workDoubles(c.gridIndex), grid_);
    // Null records must be accepted by all three functions; returning without a crash is the whole
    // check.
    inputRecordToContext(nullptr);
    contextToInputRecord(nullptr);
    finalValuesToInputRecord(nullptr);
}

TEST_F(InputRecordCopies, FinalValuesMoveTheWindowAndSetKinds)
{
    RuntimeContext& c = *getRuntimeContext();
    c.currentTime = 5.0;
    workDoubles(c.xIndex)[0] = 42.0;
    StartValueRow rows[3];
    rows[0].category = svState;
    rows[1].category = svParameter;
    rows[1].kind = 3;
    rows[2].category = svOutput; // no output vector in this context
    rows[2].value = 8.0;
    InputRecord record;
    record.rows = rows;
    record.nRows = 3;
    record.experiment.StartTime = 1.0;
    record.experiment.StopTime = 4.0;
    finalValuesToInputRecord(&record);
    EXPECT_EQ(record.experiment.StartTime, 5.0);
    // The window moves with its length kept: 1 to 4 lasts 3, so a start at 5 gives a stop at 8.
    EXPECT_EQ(record.experiment.StopTime, 8.0);
    EXPECT_EQ(rows[0].value, 42.0);
    EXPECT_EQ(rows[0].kind, 3);
    // The parameter loses its kind 3, while the state and the output receive it.
    EXPECT_EQ(rows[1].kind, 0);
    // Without an output vector the value stays as it was, but the kind is still set.
    EXPECT_EQ(rows[2].value, 8.0);
    EXPECT_EQ(rows[2].kind, 3);
}

TEST(ExternalLibraries, LoadAndUnloadAreQuietAndIdempotent)
{
    const char* paths[] = {"/no/such/library.so", "libm.so.6", nullptr};
    void** handles = nullptr;
    // The last argument chooses loading (1) or unloading (0). The list of paths ends with a null
    // pointer, and since handles is null on entry, the call allocates the array that the test
    // deletes below.
    loadExternalLibraries(paths, &handles, 1);
    ASSERT_NE(handles, nullptr);
    EXPECT_EQ(handles[0], nullptr); // a failed load leaves its handle empty
    EXPECT_NE(handles[1], nullptr);
    loadExternalLibraries(paths, &handles, 0);
    EXPECT_EQ(handles[1], nullptr);
    // A second unload finds empty handles and must do nothing.
    loadExternalLibraries(paths, &handles, 0);
    delete[] handles;
    void** none = nullptr;
    loadExternalLibraries(paths, &none, 0);
    // Unloading does not allocate an array when there was none.
    EXPECT_EQ(none, nullptr);
}
