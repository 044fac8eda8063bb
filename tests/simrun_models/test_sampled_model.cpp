// mevrun linked with the "sampled" test model: its time events come from the
// model library's sampling, time table and discrete delay, and the result
// file shows each signal changing at its own instants.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "simrun/matfile/amatrix.h"
#include "tests/simrun/program_runner.h"

namespace {

// y1 of the model: the sample instants 0, 0.25, ... passed up to t (the
// result file keeps the times as floats).
double instantsPassed(double t) { return std::floor(t / 0.25 + 1e-5) + 1; }
// y2: the linear table.
double tableValue(double t)
{
    if (t <= 0.5)
        return 2 * t;
    if (t <= 1.2)
        return 1;
    return 1 + 2.5 * (t - 1.2);
}

TEST(SampledModelProgram, TimeEventsFromSamplingATimeTableAndADelay)
{
    ProgramRunner run(TLM_BINARY_DIR "/tests/mevrun_testmodel");
    ASSERT_EQ(run.run({"-i"}, "sampled"), 0) << run.err();
    std::string input = run.file("qxin.txt");
    const size_t at = input.find("# StopTime:");
    ASSERT_NE(at, std::string::npos);
    const size_t begin = input.rfind('\n', at) + 1;
    input.replace(begin, at - begin, "2" + std::string(at - begin - 1, ' '));
    run.write("qxin.txt", input);
    ASSERT_EQ(run.run({}, "sampled"), 0) << run.file("qxlog.txt") << run.err();
    const std::string log = run.file("qxlog.txt");
    EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos) << log;

    // The result: time, x, y1, y2, y3 for every row (floats or doubles).
    amatInFile in;
    ASSERT_EQ(amatGetOpen(run.path("qxres.mat").c_str(), "NoClass", nullptr, &in), 0) << amatGetMessage();
    std::vector<double> values;
    int32_t nrow = 0, ncol = 0;
    for (;;) {
        amatrix m;
        amatInit(&m);
        const int32_t rc = amatGetNext(&in, &m);
        if (rc == 0 && m.name != nullptr && std::string(m.name) == "data_2" &&
            (m.type == realMatrix || m.type == doubleMatrix)) {
            nrow = m.nrow;
            ncol = m.ncol;
            for (int64_t k = 0; k < static_cast<int64_t>(nrow) * ncol; ++k)
                values.push_back(m.type == realMatrix ? static_cast<const float*>(m.data)[k]
                                                      : static_cast<const double*>(m.data)[k]);
        }
        amatFree(&m);
        if (rc != 0 || !values.empty())
            break;
    }
    amatGetClose(&in);
    const bool signalsInRows = nrow == 5;
    ASSERT_TRUE(signalsInRows || ncol == 5) << nrow << " x " << ncol;
    const int32_t rows = signalsInRows ? ncol : nrow;
    auto value = [&](int32_t row, int32_t signal) {
        return signalsInRows ? values[signal + 5 * row] : values[row + nrow * signal];
    };
    std::set<double> changes; // times at which one of the sampled signals changed
    double x = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const double t = value(r, 0);
        // A row followed by one at the same time holds the values before the
        // event; the instant at the stop time is not an event of the run.
        const bool before = (r + 1 < rows && value(r + 1, 0) == t) || t == 2;
        const double probe = before ? t - 1e-4 : t;
        EXPECT_EQ(value(r, 2), instantsPassed(probe)) << t;
        EXPECT_NEAR(value(r, 3), tableValue(t), 1e-6) << t;
        EXPECT_EQ(value(r, 4), probe < 0.1 ? 1 : instantsPassed(probe - 0.1)) << t;
        if (r > 0 && (value(r, 2) != value(r - 1, 2) || value(r, 4) != value(r - 1, 4)))
            changes.insert(t);
        x = value(r, 1);
    }
    // x integrates the table: 0.25 + 0.7 + 1.6 at t = 2.
    EXPECT_NEAR(x, 2.55, 1e-4);
    // Every change happens at its instant: the samples and the delayed ones.
    for (double t : changes) {
        const double k = t / 0.25, kd = (t - 0.1) / 0.25;
        EXPECT_TRUE(std::fabs(k - std::round(k)) < 1e-5 || std::fabs(kd - std::round(kd)) < 1e-5) << t;
    }
    EXPECT_EQ(changes.size(), 14u); // 0.25 .. 1.75 and 0.35 .. 1.85 (y1 is 1 from the start)
}

} // namespace
