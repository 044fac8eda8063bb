// The initial value calculation: the start point alone, one equation solved
// by the nonlinear solver, problems that are not well defined, and the range
// check of the start values.
#include <cmath>
#include <string>

#include "block_fixture.h"
#include "simrun/context/input_record.h"
#include "simrun/integration/initial_values.h"

namespace {

class InitialValueTest : public BlockTest {
 protected:
  // The record of the decay model, as the input file would bring it.
  InputRecord& record() {
    registryToRecord(&record_);
    contextToInputRecord(&record_);
    return record_;
  }
  StartValueRow& row(const char* name) {
    for (int32_t i = 0; i < record_.nRows; ++i)
      if (std::string(record_.names[i]) == name) return record_.rows[i];
    ADD_FAILURE() << name;
    return record_.rows[0];
  }
  InputRecord record_;
};

TEST_F(InitialValueTest, StartPointOnly) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  inputRecordToContext(&r);
  EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
  EXPECT_EQ(testModelCalls[mrStart], 1);
  const RuntimeContext& c = *getRuntimeContext();
  EXPECT_DOUBLE_EQ(workDoubles(c.startDerivativesIndex)[0], -0.5);  // -k x1
  EXPECT_DOUBLE_EQ(row("der(x2)").value, -1.0);
  EXPECT_DOUBLE_EQ(row("y").value, 2.0);
  EXPECT_EQ(cap.messages().find("non-linear equation solver"), std::string::npos);
}

TEST_F(InitialValueTest, FreeStateAndFixedOutputSolvedByTheNonlinearSolver) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  row("x1").kind = 1;   // free
  row("y").kind = 0;    // fixed: y = gain x1 + u = 3
  row("y").value = 3;
  inputRecordToContext(&r);
  EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
  EXPECT_NE(cap.messages().find("(1 non-linear equations, tolerance="), std::string::npos);
  EXPECT_NEAR(row("x1").value, 1.5, 1e-6);
  EXPECT_NEAR(workDoubles(getRuntimeContext()->startStatesIndex)[0], 1.5, 1e-6);
}

TEST_F(InitialValueTest, ProblemsThatAreNotWellDefined) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  row("x1").kind = 1;
  row("y").kind = 0;
  row("w").kind = 0;  // two equations, one unknown
  inputRecordToContext(&r);
  EXPECT_EQ(computeInitialValues(&r, 0), 1);
  EXPECT_NE(cap.errors().find("Initial value problem is not well-defined"), std::string::npos);
  EXPECT_EQ(computeInitialValues(nullptr, 0), 1);
}

TEST_F(InitialValueTest, RangeOfTheStartValues) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  StartValueRow& k = row("k");
  k.minimum = 0;
  k.maximum = 0.5 - 1e-6;  // k = 0.5 misses it by less than 1e-4
  EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
  EXPECT_NE(cap.errors().find("Moving into range."), std::string::npos);
  EXPECT_DOUBLE_EQ(k.value, 0.5 - 1e-6);

  k.maximum = 0.25;  // far outside
  k.value = 0.5;
  EXPECT_EQ(computeInitialValues(&r, 0), 1);
  EXPECT_NE(cap.errors().find("Initial value k = 5.000000e-01 is not in the\ndefined range"),
            std::string::npos);
}

}  // namespace

namespace {

TEST_F(InitialValueTest, MoreTunersThanEquationsByOptimisation) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  // Two free states, one fixed output: y = 2 x1 = 3 with x2 kept near 2.
  row("x1").kind = 1;
  row("x2").kind = 2;
  row("x2").weight = 1;
  row("x2").value = 2;
  row("y").kind = 0;
  row("y").value = 3;
  inputRecordToContext(&r);
  EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
  EXPECT_NE(cap.messages().find("2 tuners and 1 equality constraints"), std::string::npos);
  EXPECT_NEAR(row("x1").value, 1.5, 1e-4);
  EXPECT_NEAR(row("x2").value, 2.0, 1e-3);
}

}  // namespace

namespace {

TEST_F(InitialValueTest, DesiredOutputsEnterTheCriterion) {
  ASSERT_EQ(setUpBlock("decay"), 0);
  InputRecord& r = record();
  // Free x1 and x2, fixed der(x1) = -0.75 (x1 = 1.5), desired w = x1 + x2 = 4.
  row("x1").kind = 1;
  row("x2").kind = 1;
  row("der(x1)").kind = 0;
  row("der(x1)").value = -0.75;
  row("w").kind = 2;
  row("w").weight = 1;
  row("w").value = 4;
  inputRecordToContext(&r);
  EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
  EXPECT_NEAR(row("x1").value, 1.5, 1e-4);
  EXPECT_NEAR(row("x2").value, 2.5, 1e-2);
}

}  // namespace
