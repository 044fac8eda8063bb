// The communication-grid check before a run: the communication step from
// Increment and nInterval, the start state and the integrator's work.
#include <string>

#include "simrun/integration/integration_loop.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

class GridTest : public BlockTest {
protected:
    void TearDown() override
    {
        freeIntegratorWork();
        BlockTest::TearDown();
    }
};

TEST_F(GridTest, IncrementAboveTheIntervalIsReduced)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = *getRuntimeContext();
    c.experiment.StartTime = 0;
    c.experiment.StopTime = 1;
    c.experiment.nInterval = 10;
    c.experiment.Increment = 0.5;
    int32_t status = -1;
    prepareIntegration(&status);
    ASSERT_EQ(status, 0) << cap.errors();
    EXPECT_DOUBLE_EQ(c.experiment.Increment, 0.1);
    EXPECT_NE(cap.messages().find("... communication stepsize DT changed to  1.0000e-01\n"),
              std::string::npos)
        << cap.messages();
    EXPECT_NE(c.dumIndex, 0);
    EXPECT_EQ(c.LRW, (12 + 4) * 2 + 3 * 2 + 20); // LSODAR with two indicator functions
    // The start state, scaled.
    EXPECT_EQ(modelStates()[0], 1.0);
    EXPECT_EQ(workDoubles(modelLayout().yScaled)[1], 2.0 / stateScales()[1]);
    EXPECT_EQ(workDoubles(modelLayout().relTol)[0], c.experiment.Tolerance);

    c.experiment.Increment = 0.05;
    prepareIntegration(&status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(c.experiment.Increment, 0.05);
    EXPECT_EQ(c.experiment.nInterval, 10);
}

TEST_F(GridTest, FailuresOfTheGridCheck)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = *getRuntimeContext();
    c.experiment.StopTime = 1;
    c.experiment.nInterval = 0;
    c.experiment.Increment = 0.1;
    int32_t status = -1;
    prepareIntegration(&status);
    ASSERT_EQ(status, 0) << cap.errors();
    ASSERT_NE(c.dumIndex, 0);
    // A failing check frees the work of the previous run.
    c.experiment.Increment = 0;
    prepareIntegration(&status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(cap.errors().find("are both zero"), std::string::npos) << cap.errors();
    EXPECT_EQ(c.dumIndex, 0);

    // A method without root finding for a model with indicator functions.
    c.experiment.Increment = 0.1;
    c.experiment.Algorithm = 5;
    prepareIntegration(&status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(cap.errors().find("integration method DOPRI5 cannot handle state events"), std::string::npos)
        << cap.errors();
    EXPECT_EQ(c.dumIndex, 0);
}

// A higher-index model with two ODE states, one velocity-level constraint
// (F_4, its multiplier the third state) and one position-level constraint
// (F_5): the DAE methods leave the multiplier out of their error test (its
// relative tolerance 1e8 times Tolerance) while F_3 is not used; MEXX, which
// determines the multiplier itself, keeps it.
TEST_F(GridTest, MultiplierOfVelocityConstraintsLeftOutOfTheErrorTest)
{
    ScriptedModel& s = script(3, 0);
    s.info[0] = 2;
    s.dim[11] = 2;
    s.dim[14] = 1;
    s.dim[15] = 1;
    s.partitions[0] = 4;
    s.definitions = [](double*, double*) {
        for (const char* name : {"q", "v", "lambda"}) {
            BLO3SX(name, "state", 0, 0);
            BLO3SD((std::string("der(") + name + ")").c_str(), "derivative", 0, 0);
        }
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    RuntimeContext& c = *getRuntimeContext();
    EXPECT_EQ(c.method.f3, 0);
    EXPECT_EQ(c.method.f4, 1);
    EXPECT_EQ(c.method.f5, 1);
    c.experiment.StopTime = 1;
    c.experiment.nInterval = 10;
    c.experiment.Tolerance = 1e-6;
    struct Case {
        int32_t algorithm, f3;
        double multiplierTolerance;
    } cases[] = {{9, 0, 1e2}, {8, 0, 1e2}, {10, 0, 1e-6}, {9, 1, 1e-6}};
    for (const Case& k : cases) {
        c.experiment.Algorithm = k.algorithm;
        c.method.f3 = k.f3;
        int32_t status = -1;
        prepareIntegration(&status);
        ASSERT_EQ(status, 0) << cap.errors();
        const double* rtol = workDoubles(modelLayout().relTol);
        EXPECT_EQ(rtol[0], 1e-6) << k.algorithm;
        EXPECT_EQ(rtol[1], 1e-6) << k.algorithm;
        EXPECT_DOUBLE_EQ(rtol[2], k.multiplierTolerance) << k.algorithm << " f3 " << k.f3;
        EXPECT_EQ(workDoubles(modelLayout().absTol)[2], 1e-6);
    }
}

} // namespace
