// SQP optimiser RPMMOS by reverse communication: minimises one function (or
// the smooth maximum of several) of n variables under equality and
// inequality conditions and simple bounds, with difference-quotient
// gradients, a quadratic subproblem per iteration (RPLLSQ), a merit-function
// line search and a damped quasi-Newton update of LDL' factors.
//
// Layers: RPMMOS (modes, function kinds, gradients) -> RPSLS1 (work space,
// bounds) -> sqpStep (one step of the iteration) -> kernels.  Every argument
// by reference, arrays 1-based and column-major.  Failures are reported
// through the optimizer-error service (error numbers 1 to 11; 12 to 16 come from the subproblem)
// with the trace service on the way out.  One optimisation runs at a time: the
// state between calls lives in the run-time context.
#pragma once

#include <cstdint>

// Function kinds.
enum OptimizerFunctionKind : int32_t {
    ofMinimise = 0,   // the function is minimised
    ofInequality = 1, // f <= 1
    ofEquality = 2    // f = 1
};

// Modes of RPMMOS: 0 start (in); out: 1 new iteration, 2 further trial point,
// 3 displaced point for a difference quotient (evaluate f at x and call
// again), 4 finished (status 0 converged, 1 failed).
enum OptimizerMode : int32_t {
    omStart = 0,
    omNewIteration = 1,
    omTrialPoint = 2,
    omDisplaced = 3,
    omFinished = 4
};

// Work lengths (64-bit): doubles n(5n + 4nf + 29) + 11nf + 24, integers
// 2nf + 2n + 2.
int64_t rpmmosWorkLength(int64_t n, int64_t nf);
int64_t rpmmosIworkLength(int64_t n, int64_t nf);
// Work length RPSLS1 needs for m conditions (me equalities) and n variables.
int64_t rpsls1WorkLength(int64_t m, int64_t me, int64_t n);

// The run's area of the optimiser (IntegratorServices::area).
constexpr int32_t kOptimizerArea = 4;

extern "C" {

// x(n) start point / evaluation point / solution; f(nf) the values at x;
// kind(nf); acc accuracy; iter: limit in, iterations done out; relstep <= 0
// default steps; typ(n) typical magnitudes (all set to 1 when typ(1) <= 0);
// xl, xu bounds; gradmode 1 forward, else central differences; quiet unused.
// Returns 0, or 1 after a reported failure (mode 4).
int32_t RPMMOS(double* x, const int32_t* n, const double* f, const int32_t* nf, const int32_t* kind,
               const double* acc, int32_t* iter, const double* relstep, double* typ, const double* xl,
               const double* xu, const int32_t* gradmode, const int32_t* quiet, int32_t* mode, double* w,
               int32_t* iw);

// Work-space check and bounds for the core; f the objective, c(m) the
// conditions (c >= 0, c = 0 for the first me), g(n+1) its gradient, a(la,
// n+1) the condition Jacobian (column n+1: the augmented subproblem's
// column); modes as sqpStep.  Returns 0 or 1.
int32_t RPSLS1(const int32_t* m, const int32_t* me, const int32_t* la, const int32_t* n, double* x,
               const double* xl, const double* xu, const double* f, const double* c, double* g, double* a,
               const double* acc, int32_t* iter, int32_t* mode, double* w, const int32_t* lw, int32_t* jw);

// L D L' := L D L' + z1 z1' - z2 z2' (L unit lower triangular in the strict
// lower triangle of an array with leading dimension ld); z1, z2 overwritten.
void ldl_rank_two_update(const int32_t* n, const int32_t* ld, double* L, double* d, double* z1, double* z2);

// z := a*x + y with strides.
void axpy_into(const int32_t* n, const double* a, const double* x, const int32_t* incx, const double* y,
               const int32_t* incy, double* z, const int32_t* incz);

// Difference quotients of F and of m conditions (a with leading dimension
// max(m, 1)): state 0 starts (x displaced, state 1); after each evaluated
// point call again with its values; state 0 again when g and a are complete.
void forward_difference_gradient(double* x, const int32_t* n, const double* Fbase, const double* F,
                                 const double* c0, const double* c1, const int32_t* m, const double* typ,
                                 const double* relstep, double* g, double* a, int32_t* state);
void central_difference_gradient(double* x, const int32_t* n, const double* Fminus, const double* Fplus,
                                 const double* cminus, const double* cplus, const int32_t* m,
                                 const double* typ, const double* relstep, double* g, double* a,
                                 int32_t* state);
}

// One step of the SQP iteration (modes: in 0 start, 1 with f and c at x,
// -1 with g and a at x; out 1 wants f and c, -1 wants g and a, 0 converged;
// failures leave 6, 7 or 8 and return 1).  The arrays are RPSLS1's split of w.
struct SqpArrays {
    double* factor; // (n+1) x (n+1): R = D^(1/2) L' above, L strictly below
    double* D;      // n+1
    double* mu;     // m penalties
    double* s;      // n+1 search direction
    double* v;      // n+1 transformed gradient
    double* lo;     // n+1
    double* hi;     // n+1
    double* sub;    // subproblem work (RPLLSQ's w), then y, e, f, g2
    double* y;
    double* e;
    double* fsub;
    double* g2;
    int32_t lde, ldg2;
};
int32_t sqpStep(int32_t m, int32_t me, int32_t la, int32_t n, double* x, const double* xl, const double* xu,
                double f, const double* c, double* g, double* a, double acc, int32_t* iter, int32_t* mode,
                const SqpArrays& arrays, int32_t* jw);
