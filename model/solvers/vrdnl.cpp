// The by-reference entry of the nonlinear solver.
#include "model/solvers/nonlinear_solver.h"
#include "simrun/model_interface.h"

// Passes a by-reference call on to nonlinearSolverSetup: type, n, both tolerances and workLength
// are read through their pointers, while ido, info and the arrays go through as pointers.
extern "C" int32_t vrdnl_(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec,
                          double* fjac, const double* tol, const double* tol2, int32_t* info, double* work,
                          const int32_t* workLength, int32_t* iwork, void* /*unused*/)
{
    return nonlinearSolverSetup(ido, *type, *n, x, fvec, fjac, *tol, *tol2, info, work, *workLength, iwork,
                                nullptr, nullptr, 0);
}
