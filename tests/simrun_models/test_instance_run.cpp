// The instance interface running a test model: start, simulation to given
// times, linearisation at the reached point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "simrun/driver/instance.h"
#include "tests/models/test_models.h"
#include "tests/simrun/message_capture.h"
#include "tests/simrun/program_runner.h"

TEST(InstanceRun, SimulatesToTargetsAndLinearizesThere)
{
    ASSERT_TRUE(selectTestModel("decay"));
    // The end of the run writes its status files into the working folder.
    ProgramRunner folder;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(folder.dir());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    RuntimeInstance* i = createInstance(nullptr, "nolog", nullptr, nullptr, out, err, nullptr, 0);
    ASSERT_NE(i, nullptr);
    ExperimentBlock e;
    getExperiment(i, &e);
    e.StopTime = 2;
    setExperiment(i, &e);

    EXPECT_EQ(simulateUntil(i, 0.5), 2) << MessageCapture::readAll(err);
    EXPECT_NEAR(i->context.currentTime, 0.5, 1e-6);
    EXPECT_EQ(i->started, 1);
    EXPECT_NE(MessageCapture::readAll(out).find("results will NOT be written since no file given.\n"),
              std::string::npos);
    EXPECT_EQ(simulateFor(i, 0.5), 2);
    EXPECT_NEAR(i->context.currentTime, 1.0, 1e-6);
    EXPECT_EQ(i->context.experiment.StopTime, 2.0) << "the stop time is restored";

    // At the reached point the linearisation is the model's: x' = -k x.
    EXPECT_EQ(linearizeInstance(i), 1) << MessageCapture::readAll(err);
    ASSERT_EQ(i->linear.nx, 2);
    ASSERT_EQ(i->linear.matrix.size(), 9u);
    EXPECT_NEAR(i->linear.matrix[0], -0.5, 1e-6);

    // To the stop time and beyond: the run ends.
    EXPECT_EQ(simulateUntil(i, 5), 1);
    freeInstance(i, "", 0);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(folder.file("success"), "Finished\n\n");
    std::filesystem::current_path(home);
}
