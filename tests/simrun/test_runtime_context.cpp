// Run-time context: defaults after reset, current instance, module areas.
#include <gtest/gtest.h>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

TEST(RuntimeContext, ResetSetsDefaultsAndReleasesAreas)
{
    initRuntimeState();
    RuntimeContext* c = getRuntimeContext();
    c->runStarted = 1;
    // Gives the reset an allocated area to release; the null data pointer checked after the second
    // initRuntimeState shows that it is gone.
    contextArea<int>(c->delayState) = 7;
    initRuntimeState();
    EXPECT_EQ(c->runStarted, 0);
    EXPECT_EQ(c->delayState.data, nullptr);
    EXPECT_EQ(c->logFileName, "?????");
    EXPECT_EQ(c->programName, "?????");
    EXPECT_EQ(c->finalStatesFile, "qxfinal.txt");
    EXPECT_NE(c->workOrigin, nullptr);
    // teNextEvent counts from 1, hence the minus 1 for the C array.
    EXPECT_EQ(getTimeEventRecord()[teNextEvent - 1], 1e37);
}

TEST(RuntimeContext, CurrentInstanceAndInstalledRecords)
{
    RuntimeContext other;
    RuntimeContext* def = getRuntimeContext();
    setCurrentContext(&other);
    EXPECT_EQ(getRuntimeContext(), &other);
    // The installed instance lives on this test's stack, so it has to be taken out before the test
    // returns.
    clearCurrentContext();
    EXPECT_EQ(getRuntimeContext(), def);

    initRuntimeState();
    int32_t info[miWordCount] = {};
    double events[teCount] = {};
    setInfoRecords(info, events);
    EXPECT_EQ(getModelInfoRecord(), info);
    EXPECT_EQ(getTimeEventRecord(), events);
    // Null pointers take the two local arrays out again before they go out of scope; the getter
    // then answers with another record, not with null.
    setInfoRecords(nullptr, nullptr);
    EXPECT_NE(getModelInfoRecord(), info);
    EXPECT_NE(getModelInfoRecord(), nullptr);
}
