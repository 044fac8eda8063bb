// Nonlinear equation solver for a square system F(x) = 0 by reverse
// communication (messages name it VrdNL): a trust-region dogleg iteration on a
// column-pivoted QR factorisation of the row-scaled Jacobian, with rank-one
// updates between Jacobians, a perturbation search for singular Jacobians,
// bracketing for a scalar equation and a printed exploration of failures.
//
// Protocol: start with ido = -1; while the solver returns ido > 0, evaluate
// what it asks at the current x (into fvec, or the Jacobian into fjac for
// ido = 2) and call again with the same arguments.  A caller that cannot
// evaluate adds 100 to ido.  ido = 0 on return: finished, info holds the result
// (0 bad input, 1 solved, 2 evaluation limit, 3 step bound too small, 4 no
// progress, 5 slow iterations / residuals not computable / stopped by the user).
#pragma once

#include <cstdint>

// Request codes returned in ido.
enum NonlinearRequest : int32_t {
    nlFinished = 0,
    nlResiduals = 1,      // at the start point or a perturbed point
    nlJacobian = 2,       // the Jacobian into fjac
    nlJacobianColumn = 3, // residuals for one column of the numeric Jacobian
    nlTrialPoint = 4,
    nlLineSearch = 5,    // next point of the printed failure exploration
    nlSignSearch = 6,    // next point of the search for a sign change (n = 1)
    nlPerturbBack = 88,  // residuals after a perturbed variable was moved back
    nlFailedOffset = 100 // added by the caller when it cannot evaluate
};

// Diagnostic flag bits.
enum NonlinearFlags : int32_t { nlTraceFlag = 0x80, nlDetailsFlag = 0x100 };

// Lengths of the solver's work arrays for n unknowns (64-bit).
int64_t nonlinearWorkLength(int64_t n);  // doubles: n(n + 15)/2 + 20
int64_t nonlinearIworkLength(int64_t n); // 32-bit integers: n + 40

// Residual evaluations (Jacobian columns included) of the current or last
// solve, read from its integer work array.
int32_t nonlinearEvaluationCount(const int32_t* iwork);

// The set-up: checks type (1 Jacobian supplied, 2 differences, 3 first one
// supplied) and the work length (info 0 when short), derives the tolerances
// and the evaluation limit, and runs one step of the iteration.  typx (n
// typical magnitudes, or null for all 1.0), names (n texts, or null) and flags
// (nlDetailsFlag, nlTraceFlag) must be passed unchanged at every call.
int32_t nonlinearSolverSetup(int32_t* ido, int32_t type, int32_t n, double* x, double* fvec, double* fjac,
                             double tol, double tol2, int32_t* info, double* work, int64_t workLength,
                             int32_t* iwork, const double* typx, const char* const* names, int32_t flags);

// The same with scalars by value and optional typical magnitudes; no names,
// no diagnostics.
int32_t vrdnlValue(int32_t* ido, int32_t type, int32_t n, double* x, double* fvec, double* fjac, double tol,
                   double tol2, int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                   const double* typx);

// The by-reference entry vrdnl_ is declared in simrun/model_interface.h, with the
// other model-side routines that the runtime calls.
