// The runtime's vectors of the block: what freeing them leaves behind, so
// that nothing points into released storage and nothing is freed twice.
#include <string>

#include "simrun/integration/integration_state.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

TEST_F(BlockTest, FreeingTheBlockVectorsClearsWhatPointsIntoThem)
{
    ASSERT_EQ(setUpBlock("decay"), 0) << cap.errors();
    RuntimeContext& c = *getRuntimeContext();
    ASSERT_NE(c.stateScalesIndex, 0);
    const double scales[2] = {2.0, 4.0};
    const int32_t one = 1, two = 2;
    BLO3DE(&one, scales, &two); // while the block lives, it sets the state scales
    EXPECT_EQ(stateScales()[1], 4.0);
    EXPECT_EQ(cap.errors(), "");

    freeBlockVectors();
    EXPECT_EQ(c.startStatesIndex, 0);
    EXPECT_EQ(c.stateScalesIndex, 0);
    EXPECT_EQ(c.xIndex, 0);
    EXPECT_EQ(c.parameterIndex, 0);
    EXPECT_EQ(modelLayout().yScaled, 0);
    EXPECT_EQ(modelLayout().directions, 0);
    EXPECT_EQ(getModelInfoRecord(), c.ownModelInfo);
    EXPECT_EQ(getTimeEventRecord(), c.ownTimeEvent);
    // The scale vector is gone: a late call is refused instead of writing
    // into released storage.
    BLO3DE(&one, scales, &two);
    EXPECT_NE(cap.errors().find("BLO3DE has to be called in blockB subroutine"), std::string::npos)
        << cap.errors();
    freeBlockVectors(); // nothing is freed twice
}

} // namespace
