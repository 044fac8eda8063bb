// The result file: the float clamp, no file with lres 0, the row pair of an
// event and the file read back after every row.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "simrun/integration/integration_state.h"
#include "simrun/integration/result_file.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/trajectory/trajectory.h"
#include "tests/common/temp_dir.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

TEST(ResultFile, ClampToFloat)
{
    // The limit is the largest float. 1e39 lies beyond it and comes back as the limit with its
    // sign kept, while 1.5 and -2.25 are exact in both types, so equality can be tested without a
    // tolerance.
    const struct {
        double in;
        float out;
    } cases[] = {{1e39, 3.4028235e38f},
                 {-1e39, -3.4028235e38f},
                 {3.4028235e38, 3.4028235e38f},
                 {1.5, 1.5f},
                 {-2.25, -2.25f}};
    for (const auto& k : cases)
        EXPECT_EQ(clampToFloat(k.in), k.out) << k.in;
    // NaN compares unequal even to itself, so it cannot stand in the table above and needs its own
    // check that the clamp passes it through.
    EXPECT_TRUE(std::isnan(clampToFloat(std::numeric_limits<double>::quiet_NaN())));
}

class ResultFileTest : public BlockTest {
protected:
    // A failed ASSERT leaves the test body early, possibly with the file still open. Closing here,
    // before the base class tears down the block, covers that case, and it also comes before the
    // destructor of dir_.
    void TearDown() override
    {
        resultFileClose();
        BlockTest::TearDown();
    }
    std::string path(const char* name) const { return dir_.file(name); }
    // A result file of the given precision and form over the run 0 .. 1.
    static RuntimeContext& resultSettings(int32_t lprec, int32_t lform)
    {
        RuntimeContext& c = *getRuntimeContext();
        c.settings.lres = 1;
        c.settings.lprec = lprec;
        c.settings.lform = lform;
        c.experiment.StopTime = 1;
        return c;
    }
    test_common::TempDir dir_{"resultfile"};
};

TEST_F(ResultFileTest, NoFileWithoutLres)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = *getRuntimeContext();
    c.settings.lres = 0;
    EXPECT_EQ(resultFileOpen(path("qxres.mat").c_str(), 0), 0);
    // The return value says nothing about a file on disk: it is true here with lres 0, although
    // the last check finds no file.
    EXPECT_TRUE(resultFileWritten());
    c.resultRowPending = 1;
    EXPECT_EQ(resultFileWriteRow(), 0);
    resultFileClose();
    EXPECT_FALSE(std::filesystem::exists(path("qxres.mat")));
}

TEST_F(ResultFileTest, EventRowPairAndReadBackAfterEveryRow)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = resultSettings(1, 1);
    ASSERT_EQ(resultFileOpen(path("qxres.mat").c_str(), 0), 0) << cap.errors();
    ASSERT_EQ(resultFileColumns(), 6); // time, x1, x2, u, y, w
    double* row = resultRowVector();
    // The left limit holds the values before an event, laid out like the row vector: time at index
    // 0, then the first state at index 1.
    double* left = workDoubles(blockState().leftLimit);
    row[0] = 0;
    row[1] = 1;
    c.resultRowPending = 1;
    ASSERT_EQ(resultFileWriteRow(), 0);
    left[0] = 0.5;
    left[1] = 2;
    row[0] = 0.5;
    row[1] = 3;
    // Mark 2 writes two rows from one call, first the left limit and then the row vector. Both
    // carry the time 0.5, with x1 = 2 before the event and 3 after it.
    c.resultRowPending = 2;
    ASSERT_EQ(resultFileWriteRow(), 0);
    EXPECT_EQ(c.resultRowPending, 0);

    // The file is complete while it is still open.
    Atrajectory* t = atrajLoad(path("qxres.mat").c_str(), 1);
    ASSERT_NE(t, nullptr) << globalMessageBuffer;
    // One row from mark 1 plus two from mark 2 make three, so the event pair sits at the indices 1
    // and 2.
    ASSERT_EQ(atrajGetNrow(t), 3);
    double values[9];
    ASSERT_EQ(atrajGetRowD(t, 1, values), 0);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 2.0);
    ASSERT_EQ(atrajGetRowD(t, 2, values), 0);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 3.0);
    atrajDelete(t);
    resultFileClose();
    resultFileClose(); // closing twice does nothing
}

// Single precision in the text form: every value through the float clamp.
TEST_F(ResultFileTest, SinglePrecisionRowsAreClampedFloats)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = resultSettings(0, 0);
    ASSERT_EQ(resultFileOpen(path("qxres.txt").c_str(), 0), 0) << cap.errors();
    double* row = resultRowVector();
    row[0] = 0.25;
    // Both values fit a double but not a float, so they must read back as the largest float with
    // their sign, not as infinity.
    row[1] = 1e39;
    row[2] = -1e39;
    c.resultRowPending = 1;
    ASSERT_EQ(resultFileWriteRow(), 0);
    resultFileClose();
    Atrajectory* t = atrajLoad(path("qxres.txt").c_str(), 1);
    ASSERT_NE(t, nullptr) << globalMessageBuffer;
    ASSERT_EQ(atrajGetNrow(t), 1);
    float values[9];
    ASSERT_EQ(atrajGetRowR(t, 0, values), 0) << globalMessageBuffer;
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], 3.4028235e38f);
    EXPECT_EQ(values[2], -3.4028235e38f);
    atrajDelete(t);
}

// The settings choose what the registry's selection stores: the signal
// categories, the aliases (la) and the protected variables (lperf); an alias
// whose target is left out stores the target in its place.
TEST_F(ResultFileTest, SettingsChooseTheStoredSignals)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = *getRuntimeContext();
    c.settings.lres = 1;
    c.settings.lform = 1;
    c.experiment.StopTime = 1;
    int32_t slot = 0, element = 0, sign = 0;
    const int32_t y = registryFindIgnoringBlanks("y", &slot, &element, &sign);
    ASSERT_GT(y, 0);
    // The flag is set once and holds for all cases below, so y itself appears only where lperf and
    // ly are both 1. Its alias minus_y follows la alone and is stored even when y is not.
    registryMutableRecord(y)->flags = 0x400; // protected
    const struct {
        const char* what;
        int32_t lx, lxd, ly, lz, la, lperf;
        const char* names;
    } cases[] = {
        {"defaults: y protected", 1, 0, 1, 0, 1, 0, "Time x1 x2 u w k gain minus_y"},
        {"derivatives, indicators", 1, 1, 1, 1, 1, 0,
         "Time Z(1) Z(2) x1 der(x1) x2 der(x2) u w k gain minus_y"},
        {"protected stored", 1, 0, 1, 0, 1, 1, "Time x1 x2 u y w k gain minus_y"},
        {"no states, no aliases", 0, 0, 1, 0, 0, 0, "Time u w k gain"},
        {"no aliases, protected stored", 0, 0, 1, 0, 0, 1, "Time u y w k gain"},
        {"outputs off, the alias stores y", 0, 0, 0, 0, 1, 0, "Time u w k gain minus_y"},
    };
    // Every case reuses the same path, so each open has to replace the file of the case before it,
    // and the file is closed before it is loaded.
    for (const auto& k : cases) {
        c.settings.lx = k.lx;
        c.settings.lxd = k.lxd;
        c.settings.ly = k.ly;
        c.settings.lz = k.lz;
        c.settings.la = k.la;
        c.settings.lperf = k.lperf;
        const std::string file = path("qxres.mat");
        ASSERT_EQ(resultFileOpen(file.c_str(), 0), 0) << k.what << cap.errors();
        // Writing a row clears the mark, so it has to be set again for each case.
        c.resultRowPending = 1;
        ASSERT_EQ(resultFileWriteRow(), 0);
        resultFileClose();
        Atrajectory* t = atrajLoad(file.c_str(), 1);
        ASSERT_NE(t, nullptr) << k.what << globalMessageBuffer;
        std::string names;
        // The name matrix is read as an array of C strings, one per stored variable. They are
        // joined with single blanks, which makes one comparison check both the selection and its
        // order, before atrajDelete releases the trajectory.
        char** rows = static_cast<char**>(t->name.data);
        for (int32_t i = 0; i < t->name.nrow; ++i)
            names += std::string(i == 0 ? "" : " ") + rows[i];
        EXPECT_EQ(names, k.names) << k.what;
        atrajDelete(t);
    }
}

} // namespace
