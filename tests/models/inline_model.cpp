// "inline": the "timed" model translated for inline integration: two states
// x' = -k x (k = 0.5, doubled at the time event at t = 1; x0 = 1, 2), both
// named, so both in state form.  When the integrator asks for a corrector
// pass (the inline record's status -1) the evaluation of the derivatives
// solves the step's equations itself with daInlineCorrector, on the states
// (the derivative of state j is YPRIME(j) + (X(j) - Y(j))/CJR from the
// prediction), and returns the states and derivatives it found.  Step
// events declared, one asked for at t >= 1.5; output y = x1 + x2; auxiliary
// w = the event iterations after the start.
#include "integrators/odassl/inline_dassl.h"
#include "tests/models/test_models.h"

namespace {

double factor = 1;
int32_t events = 0;
bool asked = false;
double startTime = 0;
// The corrector's matrix, kept between the passes as the step reuses it.
double matrix[4] = {};
int32_t pivots[2] = {};

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double* xd0,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        factor = 1;
        events = 0;
        asked = false;
        startTime = *start;
        const int32_t s[8] = {2, 0, 1, 0, 1, 1, 0, 0};
        for (int k = 0; k < 8; ++k)
            sig[k] = s[k];
        dim[0] = 2; // states
        dim[2] = 1; // outputs
        dim[4] = 1; // auxiliaries
        dim[5] = 1; // double parameters
        dim[8] = 2 + 1 + 1 + 4;
        dim[11] = 2; // named states: both in state form
        info[0] = 3; // inline DAE
        info[1] = 1; // step events
    } else if (iopt == 3) {
        BLO3SX("x1", "first state", 0, 0);
        BLO3SD("der(x1)", "derivative of x1", 0, 0);
        BLO3SX("x2", "second state", 0, 0);
        BLO3SD("der(x2)", "derivative of x2", 0, 0);
        BLO3SY("y", "x1 + x2", 0, 0);
        BLO3SW("w", "event iterations after the start", 0, 0);
        BLO3PD("k", "decay rate before t = 1", 0, 0);
        x0[0] = 1;
        x0[1] = 2;
        if (xd0 != nullptr) {
            xd0[0] = -0.5;
            xd0[1] = -1;
        }
        dp[0] = 0.5;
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
    if (result[0] == 1) {
        for (int32_t j = 0; j < n; ++j) {
            c.xd[j] = rate(j);
            c.x[j] = x[j];
        }
    }
}

int32_t evaluate(const ModelCall& c)
{
    if (c.request == mrEvent && c.t > startTime) {
        ++events;
        if (c.t >= 1.0)
            factor = 2;
    }
    if (!asked && c.request == mrDerivatives && c.t >= 1.5) {
        asked = true;
        c.info[miStepEvent - 1] = 1;
    }
    const double k = factor * c.dp[0];
    if (c.request == mrDerivatives && inlineRecord().status == -1 && inlineRecord().neq == 2)
        correct(c, k);
    c.f[0] = -k * c.x[0];
    c.f[1] = -k * c.x[1];
    c.y[0] = c.x[0] + c.x[1];
    c.w[0] = events;
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
    return 0;
}

} // namespace

extern const TestModel kInlineModel = {"inline", define, evaluate, nullptr};
