// The instance interface: creation with the block of the linked model,
// start-value marks, printing with an instance current.
#include <gtest/gtest.h>

#include "simrun/driver/instance.h"
#include "simrun/integration/block_setup.h"
#include "tests/simrun/message_capture.h"

// Runs instances inside the test process and checks that creating one or printing through one
// leaves the earlier context current. The first test goes through the factory and then releases
// the instance by hand; the second uses an instance on the stack with rows of its own and goes
// through marks, experiment data, host words and printing. Functions that are given an instance
// need no preparation, but the release functions take no argument and work on the current context.
TEST(Instance, CreationSetsUpTheBlockOfTheLinkedModel)
{
    MessageCapture cap;
    RuntimeContext* def = getRuntimeContext();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    RuntimeInstance* i = createInstance(nullptr, "nolog", nullptr, nullptr, out, err, nullptr, 0);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(getRuntimeContext(), def); // no instance current afterwards
    // The model of this build has no states: the block holds the dummy state.
    ASSERT_EQ(i->context.input.nRows, 2);
    EXPECT_STREQ(i->context.input.names[0], "_dummy");
    EXPECT_EQ(MessageCapture::readAll(err), "");
    // Without this switch the two calls below would release the resources of the default context.
    setCurrentContext(&i->context);
    freeBlockVectors();
    freeRuntimeResources();
    // Has to precede the delete, or the current context would point into freed memory.
    clearCurrentContext();
    delete i;
    std::fclose(out);
    std::fclose(err);
}

TEST(Instance, MarksPrintsAndCopies)
{
    RuntimeInstance instance;
    StartValueRow rows[5];
    const uint8_t categories[5] = {svParameter, svState, svInput, svOutput, svString};
    for (int k = 0; k < 5; ++k)
        rows[k].category = categories[k];
    instance.context.input.rows = rows;
    instance.context.input.nRows = 5;
    // The two flags set the kinds by category: with 1, 1 states and outputs get 3 and inputs 1.
    // With 1, 0 below, states drop to 0 and outputs to 1.
    markStartValues(&instance, 1, 1);
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].kind, 3);
    EXPECT_EQ(rows[2].kind, 1);
    EXPECT_EQ(rows[3].kind, 3);
    EXPECT_EQ(rows[4].kind, 0);
    markStartValues(&instance, 1, 0);
    EXPECT_EQ(rows[1].kind, 0);
    EXPECT_EQ(rows[3].kind, 1);

    ExperimentBlock e;
    e.StartTime = 2.5;
    setExperiment(&instance, &e);
    EXPECT_EQ(getInstanceTime(&instance), 2.5);
    setHostWord(&instance, 2, 9);
    EXPECT_EQ(getHostWord(&instance, 2), 9);
    // The words are independent: writing word 2 leaves word 3 at zero.
    EXPECT_EQ(getHostWord(&instance, 3), 0);

    FILE* out = std::tmpfile();
    instance.context.messageStream = out;
    instance.context.programName = "host";
    RuntimeContext* def = getRuntimeContext();
    printForInstance(&instance, msgPlain, "through the instance\n");
    EXPECT_EQ(getRuntimeContext(), def); // no instance current afterwards
    EXPECT_EQ(MessageCapture::readAll(out), "through the instance\n");
    std::fclose(out);
}
