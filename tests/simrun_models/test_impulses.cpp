// Dirac impulses of a test model, handled by mevrun after the start and
// after a time event: a positive impulse pushing a state up to its bound, a
// symmetric one moving a state onto its condition, an entering edge jumping
// a state at the event.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "simrun/block/block_state.h"
#include "simrun/block/dirac_impulses.h"
#include "tests/models/test_models.h"
#include "tests/simrun/program_runner.h"
#include "tests/simrun_models/model_files.h"

namespace {

// The rows of the text result file's data_2 matrix.
std::vector<std::vector<double>> resultRows(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    const size_t at = text.find("data_2(");
    if (at == std::string::npos)
        return rows;
    int32_t n = 0, columns = 0;
    std::sscanf(text.c_str() + at, "data_2(%d,%d)", &n, &columns);
    std::istringstream in(text.substr(text.find('\n', at) + 1));
    for (int32_t i = 0; i < n; ++i) {
        std::vector<double> row(static_cast<size_t>(columns));
        for (double& v : row)
            in >> v;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(DiracImpulses, StatesMoveAtTheStartAndAtTheEvent)
{
    ProgramRunner run(TLM_BINARY_DIR "/tests/mevrun_testmodel");
    ASSERT_EQ(run.run({"-i"}, "impulse"), 0);
    setValue(run, "StopTime", "2");
    setValue(run, "lform", "0");
    ASSERT_EQ(run.run({}, "impulse"), 0) << run.file("qxlog.txt");
    const auto rows = resultRows(run.file("qxres.txt"));
    ASSERT_GT(rows.size(), 3u);
    // time, x1, x2, x3, y
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 5u);
        EXPECT_NEAR(row[1], 1.0, 1e-9) << "t = " << row[0];
        EXPECT_NEAR(row[2], 3.0, 1e-9) << "t = " << row[0];
        EXPECT_NEAR(row[3], row[0] < 1.0 ? 0.0 : row[0] > 1.0 ? 5.0 : row[3], 1e-9) << "t = " << row[0];
    }
    EXPECT_NEAR(rows.back()[3], 5.0, 1e-9);
    EXPECT_NEAR(rows.back()[4], 9.0, 1e-9);
}

TEST(DiracImpulses, InterfaceOutsideHandlingAndWithoutStore)
{
    // No store: the integral is the value of the side asked for, the edge
    // value nothing; outside start or event handling nothing is recorded.
    ASSERT_EQ(blockState().inStartOrEvent, 0);
    EXPECT_EQ(diracImpulseCount(), 0);
    EXPECT_EQ(diracIntegral(1, 2.0, 7.0, 0), 2.0);
    EXPECT_EQ(diracIntegral(0, 2.0, 7.0, 0), 7.0);
    EXPECT_EQ(diracEdgeValue(1, 2.0, 7.0, 5), 0.0);
    EXPECT_EQ(diracPositive(1, 1.0, 2.0, 0), 0.0);
    EXPECT_EQ(diracEdge(1, 1.0, 2.0, 0), 0.0);
    std::vector<double> d(static_cast<size_t>(diracDoubleCount(2, 0)));
    std::vector<int32_t> i(static_cast<size_t>(diracIntegerCount(2)));
    diracInit(2, 0, d.data(), i.data());
    EXPECT_EQ(diracImpulseCount(), 2);
    EXPECT_EQ(diracPositive(1, 1.0, 2.0, 1), 0.0);
    EXPECT_EQ(i[1], 0) << "outside handling the kind stays inactive";
    // A new edge outside handling: its value with the whole fraction left.
    EXPECT_EQ(diracEdgeValue(1, 2.0, 7.0, 0), 2.0);
    EXPECT_EQ(diracIntegral(1, 2.0, 7.0, 0), 7.0);
    initRuntimeState();
}

namespace {

// Runs the handling once on a model given as its derivative function, the
// way the block runs it after a start: one evaluation reports the impulses,
// then the handling moves the states.
std::vector<double> handled(std::vector<double> x, const std::function<void(const double*, double*)>& model)
{
    initRuntimeState();
    EXPECT_TRUE(selectTestModel("impulse")); // three states
    blockState().inStartOrEvent = 1;
    std::vector<double> d(static_cast<size_t>(diracDoubleCount(2, 3)));
    std::vector<int32_t> i(static_cast<size_t>(diracIntegerCount(2)));
    const DiracDerivatives derivatives = [&](double* xd) {
        diracInit(2, 0, d.data(), i.data());
        model(x.data(), xd);
        return true;
    };
    std::vector<double> xd(3);
    derivatives(xd.data());
    diracHandle(1, x.data(), derivatives);
    initRuntimeState();
    return x;
}

} // namespace

TEST(DiracImpulses, HandlingCases)
{
    // Symmetric impulses only: the coupled conditions x1 + 2 x2 = 4 and
    // x2 = 1 are met exactly.
    const auto symmetric = handled({0, 0, 0}, [](const double* x, double* xd) {
        xd[0] = diracSymmetric(1, x[0] + 2 * x[1] - 4, 0);
        xd[1] = diracSymmetric(1, x[1] - 1, 1);
        xd[2] = 0;
    });
    EXPECT_NEAR(symmetric[0], 2.0, 1e-9);
    EXPECT_NEAR(symmetric[1], 1.0, 1e-9);
    EXPECT_EQ(symmetric[2], 0.0);

    // A positive impulse only pushes: a state above its bound stays.
    const auto above = handled({2, 0, 0}, [](const double* x, double* xd) {
        xd[0] = diracPositive(1, x[0], 1.0, 0);
        xd[1] = xd[2] = 0;
    });
    EXPECT_EQ(above[0], 2.0);

    // A condition that no state changes (zero diagonal) gives no multiplier
    // instead of an infinite state.
    const auto stuck = handled({0, 0, 0}, [](const double*, double* xd) {
        xd[0] = diracPositive(1, 0.0, 1.0, 0);
        xd[1] = xd[2] = 0;
    });
    EXPECT_EQ(stuck[0], 0.0);

    // An inactive impulse (flag 0) moves nothing.
    const auto inactive = handled({0, 0, 0}, [](const double* x, double* xd) {
        xd[0] = diracPositive(0, x[0], 1.0, 0);
        xd[1] = xd[2] = 0;
    });
    EXPECT_EQ(inactive[0], 0.0);
}
