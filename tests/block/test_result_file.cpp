// The result file: the float clamp, no file with lres 0, the row pair of an
// event and the file read back after every row.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "block_fixture.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/result_file.h"
#include "simrun/trajectory.h"

namespace {

// Checks the clamp of doubles to the float range and the writing of the result file for the decay
// model. The file tests work in a temporary folder of their own and set the context before opening
// the file. resultRowPending tells each write how many rows are due, and the trajectory reader
// then checks what reached the disk.
TEST(ResultFile, ClampToFloat) {
  const struct {
    double in;
    float out;
  } cases[] = {{1e39, 3.4028235e38f}, {-1e39, -3.4028235e38f}, {3.4028235e38, 3.4028235e38f},
               {1.5, 1.5f}, {-2.25, -2.25f}};
  for (const auto& k : cases) EXPECT_EQ(clampToFloat(k.in), k.out) << k.in;
  // NaN equals nothing, itself included, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(clampToFloat(std::numeric_limits<double>::quiet_NaN())));
}

class ResultFileTest : public BlockTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/resultfileXXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // A failed ASSERT can leave the file open, so it is closed before its folder is removed.
    resultFileClose();
    BlockTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(ResultFileTest, NoFileWithoutLres) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  RuntimeContext& c = *getRuntimeContext();
  c.settings.lres = 0;
  EXPECT_EQ(resultFileOpen(path("qxres.mat").c_str(), 0), 0);
  // Counts as written although lres 0 creates no file.
  EXPECT_TRUE(resultFileWritten());
  c.resultRowPending = 1;
  EXPECT_EQ(resultFileWriteRow(), 0);
  resultFileClose();
  EXPECT_FALSE(std::filesystem::exists(path("qxres.mat")));
}

TEST_F(ResultFileTest, EventRowPairAndReadBackAfterEveryRow) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  RuntimeContext& c = *getRuntimeContext();
  c.settings.lres = 1;
  c.settings.lprec = 1;
  c.settings.lform = 1;
  c.experiment.StopTime = 1;
  ASSERT_EQ(resultFileOpen(path("qxres.mat").c_str(), 0), 0) << cap.errors();
  ASSERT_EQ(resultFileColumns(), 6);  // time, x1, x2, u, y, w
  double* row = resultRowVector();
  double* left = workDoubles(blockState().leftLimit);
  row[0] = 0;
  row[1] = 1;
  c.resultRowPending = 1;
  ASSERT_EQ(resultFileWriteRow(), 0);
  // The event at time 0.5: left holds x1 = 2 from before it, row holds x1 = 3 from after it.
  left[0] = 0.5;
  left[1] = 2;
  row[0] = 0.5;
  row[1] = 3;
  // Two rows are due, the left limit first; with the row at time 0 the file then has three.
  c.resultRowPending = 2;
  ASSERT_EQ(resultFileWriteRow(), 0);
  EXPECT_EQ(c.resultRowPending, 0);

  // The file is complete while it is still open.
  Atrajectory* t = atrajLoad(path("qxres.mat").c_str(), 1);
  ASSERT_NE(t, nullptr) << globalMessageBuffer;
  ASSERT_EQ(atrajGetNrow(t), 3);
  double values[9];
  // Rows count from 0, so row 1 is the left limit and row 2 the state after the event.
  ASSERT_EQ(atrajGetRowD(t, 1, values), 0);
  EXPECT_EQ(values[0], 0.5);
  EXPECT_EQ(values[1], 2.0);
  ASSERT_EQ(atrajGetRowD(t, 2, values), 0);
  EXPECT_EQ(values[0], 0.5);
  EXPECT_EQ(values[1], 3.0);
  atrajDelete(t);
  resultFileClose();
  resultFileClose();  // closing twice does nothing
}

}  // namespace
