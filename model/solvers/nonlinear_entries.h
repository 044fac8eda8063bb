// The model's entries to the nonlinear solver, their reports, the listing of
// named values, the clearing of the model's matrices, and the trackers with
// which the model's relations and discrete variables log their changes at
// events.
//
// A translated model solves each of its nonlinear systems through a system
// entry: it starts with ido = -1 and calls again, after evaluating what the
// solver asks, while ido > 0 (the solver's protocol, nonlinear_solver.h).
// The entries count the residual and Jacobian evaluations of each system in
// the caller's arrays (only for a system number within them), report the
// start, the iterates, the solution or the failure by the diagnostic flags,
// and set the caller's failure flag when a solve does not succeed.
#pragma once

#include <cstdint>

// Bits of the diagnostic flags the entries read.
enum NonlinearEntryFlags : int32_t {
    neReportSolve = 0x40,  // report every solve
    neListIterates = 0x80, // list the iterate at every request
    neDetails = 0x100,     // details (passed to the solver by the record form)
    neQuiet = 0x400,       // no failure report unless neReportSolve
    neLogEvents = 2,       // relation trackers: log changes
    neLogInitial = 4       // relation trackers: also during initialisation
};

// What one system entry is told besides the solver's own arguments.
struct NonlinearSystemContext {
    double time = 0;
    int32_t system = 0;                 // 1-based
    int32_t* residualCounts = nullptr;  // per system
    int32_t* jacobianCounts = nullptr;  // per system
    int32_t nSystems = 0;               // size of the counter arrays
    int32_t flags = 0;                  // diagnostic flags
    int32_t* failed = nullptr;          // set to 1 when a solve fails
    const char* const* names = nullptr; // n names of the unknowns, or null
};

// The record form: every argument in one record.
struct NonlinearSystemRecord {
    int32_t* ido;
    int32_t type;
    int32_t n;
    double* x;
    double* fvec;
    double* fjac;
    double tol, tol2;
    int32_t* info;
    double* work;
    int64_t workLength;
    int32_t* iwork;
    const double* typx; // n typical magnitudes, or null
    NonlinearSystemContext context;
};

extern "C" {

// The main form: tolerances tol and tol2, the caller's names.
int32_t solveNonlinearSystem(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec,
                             double* fjac, const double* tol, const double* tol2, int32_t* info, double* work,
                             const int32_t* workLength, int32_t* iwork,
                             const NonlinearSystemContext* context);
// tol used twice, no names.
int32_t solveNonlinearSystemTol(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec,
                                double* fjac, const double* tol, int32_t* info, double* work,
                                const int32_t* workLength, int32_t* iwork,
                                const NonlinearSystemContext* context);
// No names.
int32_t solveNonlinearSystemNoNames(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                    double* fvec, double* fjac, const double* tol, const double* tol2,
                                    int32_t* info, double* work, const int32_t* workLength, int32_t* iwork,
                                    const NonlinearSystemContext* context);
// tol used twice, no names, one process-wide integer work array.
int32_t solveNonlinearSystemShared(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                   double* fvec, double* fjac, const double* tol, int32_t* info, double* work,
                                   const int32_t* workLength, const NonlinearSystemContext* context);
// The record form: typical magnitudes and the detail and trace flags go to
// the solver; restart codes are counted and the residuals listed.
int32_t solveNonlinearSystemRecord(NonlinearSystemRecord* record);
// The record built from separate arguments.
int32_t solveNonlinearSystemRecordArgs(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                       double* fvec, double* fjac, const double* tol, const double* tol2,
                                       int32_t* info, double* work, const int32_t* workLength, int32_t* iwork,
                                       const double* typx, const NonlinearSystemContext* context);

// Warnings of a failed solve.
void nonlinearFailureReport(double time, int32_t system, int32_t info, int32_t n, int32_t type, double tol,
                            const double* x, const double* residuals, const int32_t* residualCounts,
                            const int32_t* jacobianCounts, int32_t nSystems, const char* const* names);
// Plain messages of a solution.
void nonlinearSolutionReport(int32_t system, int32_t n, const double* x, const double* residuals,
                             const int32_t* residualCounts, const int32_t* jacobianCounts, int32_t nSystems,
                             const char* const* names);

// Clears the n x n matrix (leading dimension maxMat) and the vector of n,
// error 0; with maxMat < n warns "--- Too large matrix. MaxMat in qxmodel
// needs to be increased.", clears nothing and sets error 1.
void clearModelMatrix(double* matrix, const int32_t* maxMat, const int32_t* n, double* vector,
                      int32_t* error);

// ---- relation trackers -------------------------------------------------

// A relation v < 0 (direction 1) or v > 0 (direction 0), negated when asked,
// compared as v - epsilon when relative.  The truth state and epsilon are the
// relation's; the indicator points away from the current side.
void logRelation(const char* expression, const char* valueText, int32_t* truth, double* epsilon,
                 double* indicator, double eps0, double v, int32_t initial, int32_t flags, int32_t* changed,
                 int32_t direction, int32_t negate, int32_t relative);
// logRelation whose epsilon grows (ten times, between eps0 and tolerance)
// once the relation was evaluated before and the tolerance exceeds |v|.
void logRelationEps(const char* expression, const char* valueText, int32_t* truth, double* epsilon,
                    double* indicator, double eps0, double tolerance, double v, int32_t initial,
                    int32_t flags, int32_t* changed, int32_t direction, int32_t negate, int32_t relative,
                    int32_t* evaluated);
// logRelationEps with the word state (1 truth, 2 near zero, 4 changed during
// initialisation) and both indicator values; the truth value.
int32_t logRelationEpsWord(const char* expression, const char* valueText, int32_t* word, double* epsilon,
                           double* indicators, double eps0, double tolerance, double v, int32_t initial,
                           int32_t flags, int32_t* changed, int32_t direction, int32_t negate,
                           int32_t relative, int32_t* evaluated);
// The sign of a value (0 within eps0 / 1e5 of zero) with its two indicators.
void logRelationSign(const char* name, int32_t* sign, double* epsilon, double* lower, double value,
                     int32_t restarting, int32_t flags, double eps0, int32_t* changed);
// logRelationSign whose epsilon grows when the value approaches its bound
// from the wrong side (ten times, at most max(eps0, tolerance)).
void logRelationSignEps(const char* name, int32_t* sign, double* epsilon, double* lower, double value,
                        int32_t restarting, int32_t flags, double eps0, double tolerance, int32_t* changed);
// A rounded value: the changed flag and the log when the rounding differs
// from the stored value, which it replaces.
void logRounded(const char* expression, double (*round)(double), double unrounded, double* stored,
                double* output, int32_t initial, int32_t flags, int32_t* changed);
// A Boolean variable that changed.
void logBooleanChange(const char* name, int32_t oldValue, int32_t newValue, int32_t flags, int32_t* changed);

} // extern "C"
