// Inline DASSL driven directly: the integrator's corrector in derivative form
// (NA = NEQ) and in state form (NA = 0), the model-side corrector through
// daInlineCorrector on states and on derivatives, each against DASSL on the
// same problem, and the refusals of the entry and of the corrector service.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "integrators/odassl/inline_dassl.h"
#include "tests/integrators/dassl_problems.h"
#include "tests/integrators/idassl_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dassl_test;
using namespace idassl_test;
using namespace integrator_test;

namespace {

class Idassl : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

struct AgreementCase {
    const char* what;
    Problem (*make)();
    int32_t na; // -1: NEQ
    bool modelCorrects;
    bool derivativesAgree;
    bool band = false;          // banded differences (infoBanded = 1)
    bool initialValues = false; // YPRIME(0) = 0 and computed (infoInitialDerivatives = 1)
};

Problem oscillator10() { return oscillatorProblem(10); }
Problem robertsonUnknownSlope()
{
    Problem p = robertsonOdeProblem();
    p.yp0.assign(3, 0.0);
    return p;
}

const AgreementCase kAgreementCases[] = {
    {"derivative form, integrator's corrector", oscillator10, -1, false, true},
    {"derivative form, integrator's corrector, stiff", hiresProblem, -1, false, true},
    {"derivative form, model's corrector", oscillator10, -1, true, true},
    {"derivative form, model's corrector, stiff", hiresProblem, -1, true, true},
    {"state form, model's corrector", oscillator10, 0, true, true},
    {"state form, model's corrector, stiff", hiresProblem, 0, true, true},
    {"derivative form, band matrix", heatProblem, -1, false, true, true},
    {"derivative form, initial derivatives computed", robertsonUnknownSlope, -1, false, true, false, true},
};

// Inline DASSL reaches DASSL's solution within the tolerance.
TEST_F(Idassl, AgreesWithDassl)
{
    for (const AgreementCase& c : kAgreementCases) {
        const Problem p = c.make();
        const double tol = 1e-7;
        Runner d(p, tol, tol * 1e-2);
        InlineRunner r(p, c.na < 0 ? p.neq : c.na, tol, tol * 1e-2, c.modelCorrects);
        if (c.band) {
            d.useMatrix(p, false, true);
            slot(r.info, infoBanded) = 1;
            slot(r.istat, istatLowerBand) = p.ml;
            slot(r.istat, istatUpperBand) = p.mu;
        }
        d.jac = nullptr; // both by differences
        slot(d.info, infoInitialDerivatives) = slot(r.info, infoInitialDerivatives) = c.initialValues ? 1 : 0;
        ASSERT_EQ(d.integrateAcross(p.tend), 3);
        ASSERT_EQ(r.integrateTo(p.tend), 3) << c.what << " " << messageNumbers();
        EXPECT_LT(scaledError(r.y, d.y, 1e-4, 1e-6), 1) << c.what;
        if (!p.yend.empty()) {
            EXPECT_LT(scaledError(r.y, p.yend, 1e-4, 1e-6), 1) << c.what;
        }
        if (c.derivativesAgree) {
            EXPECT_LT(scaledError(r.yp, d.yp, 1e-3, 1e-4), 1) << c.what;
        }
        EXPECT_GT(r.steps(), 10) << c.what;
        if (c.modelCorrects) {
            EXPECT_GE(inlineModel().passes, r.steps()) << c.what;
        }
    }
}

// In state form the integrator's corrector leaves YPRIME alone during the
// Newton iteration: every residual of one step attempt sees the predicted
// derivative.  In derivative form the corrections move YPRIME.
struct SeenDerivative {
    double t;
    double yp0;
};
std::vector<SeenDerivative>& seen()
{
    static std::vector<SeenDerivative> s;
    return s;
}
int32_t recordingRobertson(IntegratorControl* c, const double* t, const double* y, const double* yp,
                           double* delta, int32_t* ires, double* rpar, int32_t* ipar)
{
    seen().push_back({*t, yp[0]});
    return robertsonOde(c, t, y, yp, delta, ires, rpar, ipar);
}

TEST_F(Idassl, NewtonCorrectionsMoveYprimeOnlyInDerivativeForm)
{
    for (const int32_t na : {0, 3}) {
        Problem p = robertsonOdeProblem();
        p.res = recordingRobertson;
        InlineRunner r(p, na, 1e-6, 1e-8, false);
        seen().clear();
        slot(r.info, infoEveryStep) = 1; // a few single steps
        for (int32_t k = 0; k < 40; ++k) {
            ASSERT_EQ(r.call(1), 0) << messageNumbers();
            slot(r.info, infoStart) = 1;
        }
        bool changedWithinAttempt = false;
        for (size_t i = 1; i < seen().size(); ++i)
            if (seen()[i].t == seen()[i - 1].t && seen()[i].yp0 != seen()[i - 1].yp0)
                changedWithinAttempt = true;
        EXPECT_EQ(changedWithinAttempt, na == 3) << "NA = " << na;
    }
}

// y1 = sin t, y2 = cos t, both unknowns in state form (NA = 0) and
// corrected by the model: after every step YPRIME is the derivative that
// the corrected states imply, (cos t, -sin t), within a few times the
// tolerance (a derivative moved the other way by the correction misses it
// by ten times as much).
TEST_F(Idassl, StateUnknownDerivativesFollowTheirCorrection)
{
    const Problem p = oscillatorProblem(3);
    const struct {
        double tol, stateLimit, derivativeLimit;
    } cases[] = {{1e-6, 1e-5, 1e-4}, {1e-8, 1e-7, 4e-6}};
    for (const auto& [tol, stateLimit, derivativeLimit] : cases) {
        InlineRunner r(p, 0, tol, tol, true);
        slot(r.info, infoEveryStep) = 1; // return after every step
        double worstState = 0, worstDerivative = 0;
        int32_t steps = 0;
        while (r.t < p.tend && steps < 5000) {
            ASSERT_EQ(r.call(p.tend), 0) << messageNumbers();
            ASSERT_GT(r.idid, 0);
            slot(r.info, infoStart) = 1;
            ++steps;
            worstState = std::max(worstState, std::fabs(r.y[0] - std::sin(r.t)));
            worstDerivative = std::max(worstDerivative, std::fabs(r.yp[0] - std::cos(r.t)));
            worstDerivative = std::max(worstDerivative, std::fabs(r.yp[1] + std::sin(r.t)));
        }
        EXPECT_GT(steps, 10);
        EXPECT_LT(worstState, stateLimit) << tol;
        EXPECT_LT(worstDerivative, derivativeLimit) << tol;
    }
}

// A model whose corrector does nothing leaves the status at -1: every pass
// counts as converged.
int32_t idleInline(IntegratorControl*, const double*, const double*, double*, double*, const int32_t*,
                   int32_t* ires, double*, int32_t*)
{
    *ires = 0;
    return 0;
}

TEST_F(Idassl, StatusLeftUnsetCountsAsConverged)
{
    InlineRunner r(oscillatorProblem(1), 2, 1e-6, 1e-8, true);
    r.resi = idleInline;
    ASSERT_EQ(r.integrateTo(1), 3) << messageNumbers();
    EXPECT_EQ(slot(r.istat, istatCorrectorFailures), 0); // no corrector failures
    EXPECT_EQ(inlineRecord().status, -1);
}

// The residual of an inline model cannot answer a step-event query, so the
// block is asked directly; a pending event ends the call with IDID 5 before
// the next step.
int32_t noQueries(IntegratorControl* c, const double* t, const double* y, const double* yp, double* delta,
                  int32_t* ires, double* rpar, int32_t* ipar)
{
    EXPECT_EQ(c->stepEventQuery, 0);
    return oscillator(c, t, y, yp, delta, ires, rpar, ipar);
}

TEST_F(Idassl, StepEventsAskedOfTheBlock)
{
    Problem p = oscillatorProblem(1);
    p.res = noQueries;
    InlineRunner r(p, 2, 1e-6, 1e-8, false);
    slot(r.info, infoStepEvents) = 1;
    ASSERT_EQ(r.call(1), 0) << messageNumbers();
    EXPECT_EQ(r.idid, ididToutReached);
    const int32_t checks = stepEventChecks();
    EXPECT_GT(checks, r.steps() - 1); // before every further step and the return
    slot(r.info, infoStart) = 1;
    setStepEventPending(true);
    ASSERT_EQ(r.call(2), 0);
    EXPECT_EQ(r.idid, ididStepEvent);
    EXPECT_EQ(r.t, r.dum[3]); // at TN, after one step
    EXPECT_EQ(stepEventChecks(), checks + 1);
}

TEST_F(Idassl, RefusedArguments)
{
    struct Case {
        const char* what;
        void (*arrange)(InlineRunner&);
        int32_t number;
        int32_t firstInteger;
    };
    const Case cases[] = {
        {"infoInline = 2", [](InlineRunner& r) { slot(r.info, infoInline) = 2; }, 1, 0},
        {"LDUM short by one", [](InlineRunner& r) { r.ldum = r.requiredLdum() - 1; }, 4, 40 + 9 * 2 + 4 + 11},
        {"NEQ = 0", [](InlineRunner& r) { r.sizes[0] = 0; }, 2, 0},
        {"infoStart = -1", [](InlineRunner& r) { slot(r.info, infoStart) = -1; }, 21, 0},
    };
    for (const Case& c : cases) {
        clearServices();
        InlineRunner r(oscillatorProblem(1), 2, 1e-6, 1e-8, false);
        c.arrange(r);
        EXPECT_EQ(r.call(1), 1) << c.what;
        ASSERT_EQ(messages().size(), 1u) << c.what << ": " << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.number) << c.what;
        if (c.firstInteger != 0) {
            EXPECT_EQ(messages()[0].integers[0], c.firstInteger) << c.what;
        }
    }
}

// The corrector service refuses a map outside the states and more unknowns
// than the record's blocks hold, without reading past the area.
TEST_F(Idassl, CorrectorServiceRefusesBadMaps)
{
    InlineRecord& rec = inlineRecord();
    rec = InlineRecord{};
    rec.neq = 2;
    rec.na = 0;
    rec.uround = 1e-14;
    rec.cjrElement = 1;
    rec.weightBlock = 2;
    rec.correctionBlock = 4;
    rec.block5 = 6;
    rec.block6 = 8;
    rec.maxIterations = 4;
    std::vector<double> area(11, 1.0);
    double x[3] = {1, 1, 1}, f[3] = {}, pd[9] = {};
    int32_t ipvt[3] = {};
    struct Case {
        int32_t n;
        int32_t map[3];
    };
    for (const Case c : {Case{2, {1, 3, 0}}, Case{2, {0, 1, 0}}, Case{2, {-3, 1, 0}}, Case{3, {1, 2, 1}}}) {
        int32_t ido = -1, result[3] = {7, 7, 7};
        rec.status = -1;
        daInlineCorrector(&ido, &c.n, c.map, x, f, pd, ipvt, area.data(), result);
        EXPECT_EQ(result[0], -1);
        EXPECT_EQ(ido, 0);
        EXPECT_GE(rec.status, 1); // not converged for the step
    }
}

} // namespace
