// The routines behind mexx_: the driver (mexx.cpp) and the table row, the
// half-explicit step, the projection, the difference Jacobian and the norm
// (mexx_kernels.cpp).  Private to MEXX and its tests.
//
// Arrays are 1-based in the comments.  The table TAB has KM rows of
// 2*NX + NL entries (states, multipliers, derivatives), column-major with
// leading dimension KM; row k of column c is tab[(k - 1) + (c - 1)*KM].
#pragma once

#include <cmath>
#include <cstdint>

#include "integrators/mexx/mexx.h"

constexpr int32_t kMexxMaxRows = 12;
constexpr double kMexxUround = 1e-14;

// Substeps of the rows: row k uses kMexxSubsteps[k] (1-based).
constexpr int32_t kMexxSubsteps[kMexxMaxRows + 1] = {0, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48};

// The scalars of the order and step control, kept between calls.
struct MexxState {
    bool setUp = false;     // the first call finished its set-up
    bool projected = false; // the initial values of the problem are projected
    bool firstStep = true;  // no step accepted yet
    bool rejected = false;  // the last attempt was rejected
    int32_t km = kMexxMaxRows, k = 0, kopt = 0;
    double h = 0, hmax = 0, err = 0, errold = 0, theta = 0;
    double a[kMexxMaxRows + 1] = {};  // work numbers A(k)
    double hh[kMexxMaxRows + 1] = {}; // step size proposed by row k (k >= 2)
    double w[kMexxMaxRows + 1] = {};  // work per unit step of row k
    int32_t evaluations = 0, jacobians = 0, steps = 0, rejections = 0, multiplierFailures = 0;
    int32_t consecutive = 0; // consecutive rejected attempts
};

MexxState& mexxState();

// How a kernel ended.
enum class MexxOutcome {
    Done,
    Reject,       // the attempt is rejected (H is reduced by the caller)
    NotConverged, // the projection iteration failed
    Singular,     // the projection or multiplier matrix is singular
    Failed        // a callback failed
};

// One problem: the callbacks, the counts, the entry's arguments and the
// blocks of DUM and IDUM.
struct MexxProblem {
    MexxRhsFunction f;
    MexxJacobianFunction jac;
    int32_t nx, nl, npc, nd;
    IntegratorCall call;
    double* tab;     // KM x (2*NX + NL)
    double* pd;      // ND x ND: Jacobian, then the projection matrix
    double* columns; // NX x (NL + NPC): the columns (Fl | Gp^T)
    double* m;       // NL x NL: the multiplier matrix Gv*Fl
    double* scal;    // NX scaling values
    double* v[4];    // four vectors of ND
    int32_t* pivots; // ND
    MexxState* s;

    double rtolAt(int32_t i) const
    {
        return slot(call.info, infoVectorTolerances) == 1 ? call.rtol[i] : call.rtol[0];
    }
    double atolAt(int32_t i) const
    {
        return slot(call.info, infoVectorTolerances) == 1 ? call.atol[i] : call.atol[0];
    }
    double& tabAt(int32_t row, int32_t column) const
    {
        return tab[(row - 1) + static_cast<int64_t>(column - 1) * s->km];
    }
};

// Weighted root-mean-square of value(i) over the NX states:
// sqrt(sum q_i^2 / NX), q_i = min(|value(i)|/(RTOL_i*SCAL_i + ATOL_i), 1e20).
// A NaN value gives NaN.
template <typename Value> double mexxWeightedRms(const MexxProblem& p, Value value)
{
    double sum = 0;
    for (int32_t i = 0; i < p.nx; ++i) {
        const double q = std::fabs(value(i)) / (p.rtolAt(i) * p.scal[i] + p.atolAt(i));
        const double bounded = q > 1e20 ? 1e20 : q; // NaN stays NaN
        sum += bounded * bounded;
    }
    return std::sqrt(sum / p.nx);
}

// The norm of v(1..NX).
double mexxNorm(const MexxProblem& p, const double* v);

// One model evaluation with the parts the job asks for; counts it in the
// statistics when `counted`.  False when the callback failed.
bool mexxEvaluate(const MexxProblem& p, MexxJob job, double t, const double* y, double* out, bool counted);

// Row k of the table from (T, Y) with step size H, extrapolated; for k >= 2
// the error ERR, HH(k) and W(k).  Reject: the multiplier iteration failed or
// the step is unstable or diverging.
MexxOutcome mexxTableRow(const MexxProblem& p, int32_t k, double t, const double* y, double h);

// One half-explicit step of size s from base point ya (states, multipliers)
// with evaluation point yb at tb (the multipliers of yb solved so that yc
// meets the velocity constraints at tc); f(tb, yb) is left in out(1..NX).
// ya and yb may be the same vector.
MexxOutcome mexxHalfStep(const MexxProblem& p, const double* ya, double* yb, double tb, double s, double tc,
                         double* yc, double* out);

// Projects the states of y (states, multipliers) at t onto the constraints
// and factors the multiplier matrix for the half-explicit steps.
MexxOutcome mexxProject(const MexxProblem& p, double t, double* y);

// The difference Jacobian at (t, y) into PD (see MexxJacobianFunction).
bool mexxJacobian(const MexxProblem& p, double t, double* y);

// The rate test of a simplified Newton iteration: a failure when the rate
// reaches 1 or the predicted remaining error exceeds the tolerance;
// converged when rate * DN is within it.  A NaN DN never converges.
struct MexxRateTest {
    double rate;
    double tolerance;
    double dnold = 0;
    int32_t iteration = 0;
    enum Result { Converged, Continue, Diverged };
    Result next(double dn);
};
