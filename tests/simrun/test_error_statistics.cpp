// Error statistics of the integrators' error tests.
#include <gtest/gtest.h>

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/control/error_statistics.h"
#include "simrun/integrator_services.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

namespace {

// Passes small error vectors with results worked out by hand to the recording function and checks
// the counters kept for each state. Recording needs a table with room for all the states passed
// and the statistics bit in the model's flags; when either is missing, the call leaves the
// counters alone. The tests therefore initialise the runtime, create the table and set the bit
// before they record, and free the table at the end. The flags are changed through a reference,
// with the other bits kept.
void setStatisticsBit(bool on)
{
    int32_t& flags = getModelInfoRecord()[miDiagnosticFlags - 1];
    flags = on ? (flags | mdErrorStatistics) : (flags & ~mdErrorStatistics);
}

int32_t record(int32_t n, const double* wt, const double* e, double err, double scale, int32_t divide)
{
    return stepErrorStatistics(&n, wt, e, &err, &scale, &divide);
}

} // namespace

TEST(ErrorStatistics, CountsLimitDominatingAndTenthPerState)
{
    initRuntimeState();
    createErrorStatistics(3);
    setStatisticsBit(true);
    const double wt[3] = {1.0, 2.0, 4.0};
    const double e[3] = {0.5, 4.0, 4.0};
    // Divided by the weights: 0.5, 2, 1 against norm 1.5.
    record(3, wt, e, 1.5, 1.0, 1);
    // Multiplied by the weights and scaled by 0.25: 0.125, 2, 4.
    record(3, wt, e, 10.0, 0.25, 0);

    const auto& s = errorStatistics();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].exceedsTenthOfError, 1); // 0.5 > 0.15; 0.125 < 1
    EXPECT_EQ(s[0].limitStepSize, 0);
    // Above 1 in both calls: 4 / 2 = 2, then 4 * 2 * 0.25 = 2.
    EXPECT_EQ(s[1].limitStepSize, 2);
    // Largest in the first call with 2 against 0.5 and 1; in the second the third state leads with
    // 4.
    EXPECT_EQ(s[1].dominateError, 1);
    EXPECT_EQ(s[2].limitStepSize, 1); // 1 is not above 1; 4 is
    EXPECT_EQ(s[2].dominateError, 1);
    EXPECT_EQ(s[2].exceedsTenthOfError, 2); // 1 > 0.15, then 4 > 1
    freeErrorStatistics();
}

TEST(ErrorStatistics, FirstStateWinsTiesAndNothingIsRecordedWithoutTheBitOrTable)
{
    initRuntimeState();
    const double wt[2] = {1.0, 1.0};
    const double e[2] = {3.0, 3.0};
    setStatisticsBit(true);
    EXPECT_EQ(record(2, wt, e, 1.0, 1.0, 1), 0); // no table yet: ignored
    createErrorStatistics(2);
    setStatisticsBit(false);
    record(2, wt, e, 1.0, 1.0, 1);
    EXPECT_EQ(errorStatistics()[0].dominateError, 0);
    setStatisticsBit(true);
    // wt and e have two elements, so the call must be refused before a third is read.
    record(3, wt, e, 1.0, 1.0, 1); // more states than the table holds
    record(0, wt, e, 1.0, 1.0, 1);
    EXPECT_EQ(errorStatistics()[0].dominateError, 0);
    record(2, wt, e, 1.0, 1.0, 1);
    EXPECT_EQ(errorStatistics()[0].dominateError, 1);
    EXPECT_EQ(errorStatistics()[1].dominateError, 0);
    resetErrorStatistics();
    EXPECT_EQ(errorStatistics()[0].dominateError, 0);
    createErrorStatistics(0);
    // A table for zero states still gets one entry.
    EXPECT_EQ(errorStatistics().size(), 1u);
    freeErrorStatistics();
}
