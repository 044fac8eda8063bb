// The expression-table tool builds and destroys a table; the statistics are
// printed at destruction exactly when TALMEK_HINFO is set, even to nothing.
// The figures are those of the three-word hash over 5003 buckets.  The trace
// tool prints the node that an expression text builds in a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/simrun/program_runner.h"

namespace {

const std::string tool = TLM_BINARY_DIR "/tools/tlm1_expressions";
const std::string trace_tool = TLM_BINARY_DIR "/tools/tlm1_trace";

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

TEST(TraceTool, PrintsTheNodeOfAnExpressionText)
{
    ProgramRunner runner(trace_tool);
    ASSERT_EQ(runner.run({"-f", "-x", "1", "EXP ( a ) + v DE o * 2"}), 0);
    EXPECT_EQ(runner.out(), "gen_plus(real_exp(name(a)), gen_mul(name(v, object(o)), 2))\n");
    ASSERT_EQ(runner.run({"-e", "-x", "4", "BUILD c A T DO x"}), 0);
    EXPECT_EQ(runner.out(), "create(alias_creation(c, of_type(object(T))), assignation(name(x), true))\n");
    EXPECT_EQ(runner.run({"-f", "-x", "1", "a +"}), 1);
    EXPECT_EQ(runner.out(), "-\n");
    EXPECT_NE(runner.err().find("parse error"), std::string::npos);
}

} // namespace
