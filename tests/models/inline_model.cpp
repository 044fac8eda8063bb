// "inline": the "timed" model translated for inline integration: two states
// x' = -k x (k = 0.5, doubled at the time event at t = 1; x0 = 1, 2), both
// named, so both in state form.  When the integrator asks for a corrector
// pass (the inline record's status -1) the evaluation of the derivatives
// solves the step's equations itself with daInlineCorrector, on the states
// (the derivative of state j is YPRIME(j) + (X(j) - Y(j))/CJR from the
// prediction), and returns the states it found (the integrator completes
// their derivatives from the change of the states).  Step
// events declared, one asked for at t >= 1.5; output y = x1 + x2; auxiliary
// w = the event iterations after the start.
#include "integrators/odassl/inline_dassl.h"
#include "tests/models/timed_parts.h"

namespace {

TimedDynamics dynamics;
// The corrector's matrix, kept between the passes as the step reuses it.
double matrix[4] = {};
int32_t pivots[2] = {};

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double* xd0,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        dynamics.reset(*start);
        defineTimedCounts(3, info, sig, dim); // both states named: state form
    } else if (iopt == 3) {
        defineTimedSignals(x0, xd0, dp);
        setPartitions(iuser, 2, 1, 1, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 2, 1, 1, 0);
    }
}

// One corrector pass on the states, from the prediction in X and XD.
void correct(const ModelCall& c, double k)
{
    const InlineRecord& rec = inlineRecord();
    double* area = c.xd + 2;
    const int32_t n = 2, map[2] = {1, 2};
    const double cjr = area[rec.cjrElement - 1];
    const double ypred[2] = {c.x[0], c.x[1]}, yppred[2] = {c.xd[0], c.xd[1]};
    double x[2] = {c.x[0], c.x[1]}, f[2] = {};
    auto rate = [&](int32_t j) { return yppred[j] + (x[j] - ypred[j]) / cjr; };
    int32_t ido = -1, result[3] = {};
    for (int32_t calls = 0; calls < 100; ++calls) {
        daInlineCorrector(&ido, &n, map, x, f, matrix, pivots, area, result);
        if (result[0] != 0)
            break;
        for (int32_t j = 0; j < n; ++j)
            f[j] = -k * x[j] - rate(j);
    }
    if (result[0] == 1)
        for (int32_t j = 0; j < n; ++j)
            c.x[j] = x[j];
}

int32_t evaluate(const ModelCall& c)
{
    const double k = dynamics.rate(c);
    if (c.request == mrDerivatives && inlineRecord().status == -1 && inlineRecord().neq == 2)
        correct(c, k);
    dynamics.outputs(c, k);
    return 0;
}

} // namespace

extern const TestModel kInlineModel = {"inline", define, evaluate, nullptr};
