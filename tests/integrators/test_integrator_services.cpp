// The integrators' table of services: the defaults that answer while no
// program has installed its own (an integrator run alone), and a partial
// table, whose empty entries fall back on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "integrators/dopri/dopri.h"
#include "integrators/integrator_interface.h"
#include "integrators/mexx/mexx.h"
#include "integrators/odepack/lsode.h"
#include "tests/integrators/lsode_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace lsode_test;
using namespace integrator_test;

namespace {

class IntegratorServicesTable : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); } // the recorded services again
};

// What one LSODE run leaves: its outcome, the final state (bits) and counts.
struct Outcome {
    int32_t idid;
    std::vector<double> y;
    int32_t steps, evaluations, jacobians;
};

Outcome runLsode(OdeProblem (*make)(), int32_t mf, int32_t neq)
{
    const OdeProblem p = make();
    OdeRunner r(p, 1e-6, 1e-10);
    r.method(mf, p);
    r.neq = neq;
    const int32_t idid = r.integrateTo(p.tend);
    return {idid, r.y, r.steps(), r.evaluations(), r.jacobians()};
}

// LSODE with the library's defaults gives what it gives on the recorded
// services, step for step; a bad argument still ends in an error exit.
TEST_F(IntegratorServicesTable, AnIntegratorRunsAloneOnTheDefaults)
{
    struct Case {
        const char* what;
        OdeProblem (*make)();
        int32_t mf, neq, idid;
        bool reports;
    };
    const Case cases[] = {
        {"Robertson, BDF, difference Jacobian", robertsonProblem, 22, 3, 3, false},
        {"oscillator, Adams", oscillatorProblem, 10, 2, 3, false},
        {"NEQ = 0", robertsonProblem, 22, 0, -100, true},
    };
    for (const Case& c : cases) {
        clearServices();
        const Outcome recorded = runLsode(c.make, c.mf, c.neq);
        EXPECT_EQ(recorded.idid, c.idid) << c.what;
        EXPECT_EQ(!messages().empty(), c.reports) << c.what << ": " << messageNumbers();

        clearServices();
        setIntegratorServices(IntegratorServices{});
        const Outcome alone = runLsode(c.make, c.mf, c.neq);
        EXPECT_TRUE(messages().empty()) << c.what << ": the recorded services were called";
        EXPECT_EQ(alone.idid, recorded.idid) << c.what;
        ASSERT_EQ(alone.y.size(), recorded.y.size()) << c.what;
        EXPECT_EQ(std::memcmp(alone.y.data(), recorded.y.data(), alone.y.size() * sizeof(double)), 0)
            << c.what;
        EXPECT_EQ(alone.steps, recorded.steps) << c.what;
        EXPECT_EQ(alone.evaluations, recorded.evaluations) << c.what;
        EXPECT_EQ(alone.jacobians, recorded.jacobians) << c.what;
    }
}

std::string gTraced;
int32_t traceInto(const char* name, int32_t length)
{
    gTraced.assign(name, static_cast<size_t>(length));
    return 7;
}

// The entries given are called; the others are the defaults, which answer
// as an empty run would: no step event, no time event, zero model words.
TEST_F(IntegratorServicesTable, EmptyEntriesTakeTheDefaults)
{
    IntegratorServices only{};
    only.trace = traceInto;
    setIntegratorServices(only);
    const IntegratorServices& s = integratorServices();

    gTraced.clear();
    EXPECT_EQ(s.trace("RPDOB1", 6), 7);
    EXPECT_EQ(gTraced, "RPDOB1");

    const double reals[4] = {};
    const int32_t integers[4] = {};
    EXPECT_EQ(s.message(integMsgMaxordOutOfRange, reals, integers), 1);
    EXPECT_TRUE(messages().empty()) << "the recorded services were replaced";
    IntegratorControl control{0, 0, 1};
    EXPECT_EQ(s.stepEvent(&control), 0);
    EXPECT_EQ(control.stepEventQuery, 0);
    for (int32_t word = 0; word < 11; ++word)
        EXPECT_EQ(s.modelInfoRecord()[word], 0) << "word " << word + 1;
    EXPECT_EQ(s.timeEventRecord()[2], 1e37);
    EXPECT_NE(&s.area(kLsodeArea), &s.area(kMexxArea));
    EXPECT_EQ(&s.area(kDopriArea), &s.area(kDopriArea));

    // An empty table puts the default back in the one entry given.
    setIntegratorServices(IntegratorServices{});
    gTraced.clear();
    EXPECT_EQ(integratorServices().trace("RPDOB1", 6), 0);
    EXPECT_TRUE(gTraced.empty());
}

} // namespace
