// The expression-table tool builds and destroys a table; the statistics are
// printed at destruction exactly when TALMEK_HINFO is set, even to nothing.
// The figures are those of the three-word hash over 5003 buckets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/simrun/program_runner.h"

namespace {

const std::string tool = TLM_BINARY_DIR "/tools/tlm1_expressions";

TEST(ExpressionTool, StatisticsOnlyWithTalmekHinfo)
{
    ProgramRunner runner(tool);
    unsetenv("TALMEK_HINFO");
    ASSERT_EQ(runner.run({"10"}), 0);
    EXPECT_EQ(runner.out(), "28 expressions\n");
    EXPECT_EQ(runner.err(), "");

    setenv("TALMEK_HINFO", "", 1);
    ASSERT_EQ(runner.run({"10"}), 0);
    unsetenv("TALMEK_HINFO");
    const std::string dashes(58, '-');
    EXPECT_EQ(runner.err(), dashes +
                                "\n28 expressions\n"
                                "Nb objects                       = 28\n"
                                "Size of Hash-table               = 5003\n"
                                "Nb chained list not null         = 28\n"
                                "Size of max chained list         = 1\n"
                                "Higher indice for non empty list = 4605\n"
                                "Nb collisions                    = 0\n" +
                                dashes + "\n");
}

TEST(ExpressionTool, RefusesABadCount)
{
    ProgramRunner runner(tool);
    EXPECT_EQ(runner.run({"many"}), 2);
    EXPECT_NE(runner.err().find("usage"), std::string::npos);
}

} // namespace
