// Internals of DOPRI5 and DOPRI8 shared by the entry, the driver, the step
// routines and the tests: the parameters that tell the two pairs apart, the
// coefficient tables, and the layout of the work arrays.
#pragma once

#include <cstdint>

#include "integrators/dopri/dopri.h"

namespace dopri {

// Elements of IDUM (counted from 1).
enum DopriIntegerWork : int32_t {
    dwEvaluations = 1, // right-hand side evaluations since the start (or the last work-limit return)
    dwCrowding = 2,    // calls whose step was at least twice the distance to TOUT
    dwInitialised = 3, // 1 once the first step size has been chosen
    dwResumeFlag = 4,  // driver flag to resume with
    dwOutcome = 5,     // last special outcome of the driver (0, 3, 4, 5, 6)
    dwFlag = 6         // driver flag returned by the last call
};

// Driver flag (IFLAG) values exchanged between the entry and the driver; the
// sign of 1 and 2 is the mode (negative: one-step mode).
enum DriverFlag : int32_t {
    dfStart = 1,
    dfContinue = 2,
    dfToleranceRaised = 3,
    dfWorkLimit = 4,
    dfAbsoluteToleranceNeeded = 5,
    dfAccuracyUnreachable = 6,
    dfCrowded = 7
};

// Butcher tableau of an embedded pair: a is `stages` rows of `stages`
// (row-major, strictly lower triangular), b the weights of the propagated
// solution, bhat those of the embedded one.
struct Tableau {
    int32_t stages;
    const double* c;
    const double* a;
    const double* b;
    const double* bhat;
    double at(int32_t i, int32_t j) const { return a[i * stages + j]; } // 0-based
};
const Tableau& dopri5Tableau();
const Tableau& dopri8Tableau();

// One step of a pair from (T, Y) with step H and the derivative YP at T:
// the new solution and the error vector (the difference of the two weighted
// sums, without the factor H) in the pair's work vectors of `work` (vector k
// at work + (k - 1) N).  Leaves Y, T, H and YP alone.  Returns 1 when a call
// of F failed, else 0.
typedef int32_t (*PairStep)(IntegratorControl* control, RhsFunction f, const int32_t* neq, const double* y,
                            const double* t, const double* h, const double* yp, double* work, double* rpar,
                            int32_t* ipar);

// The step-size driver of a pair (RPDOL2, RPDOM2): from T towards TOUT
// under the driver flag *IFLAG (in and out), on the entry's call record and
// work arrays (it reads no RINFO).  Returns 1 after a refusal (reported) or
// a failed call of F, else 0.
typedef int32_t (*PairDriver)(RhsFunction f, const IntegratorCall& call, int32_t* iflag);

// What the entry and the driver need to know of a pair.
struct PairParameters {
    const char* entryName;    // trace names
    const char* driverName;   //
    int32_t order;            // p: error exponent 1/p
    int32_t evaluations;      // calls of F per attempted step
    int32_t workVectors;      // N-vectors behind DUM(N+2)
    int32_t solutionVector;   // work vector of the new solution after a step
    int32_t errorVector;      // ... of the error vector
    int32_t derivativeVector; // ... of the derivative at the new point (0: one more evaluation)
    double rejectionLimit;    // 9^p: below it the rejection factor is 0.9 / E^(1/p), else 0.1
    double errorFloor;        // first-step threshold and floor of E on later steps
    double firstFactor;       // growth on a first accepted step with E at or below the floor
    PairStep step;
    PairDriver driver;
};
extern const PairParameters kDopri5;
extern const PairParameters kDopri8;

// Double-precision work needed for NEQ = n: the derivative, two step sizes,
// the work vectors and the two saved tolerances.
inline int64_t realWorkLength(const PairParameters& p, int64_t n) { return (p.workVectors + 1) * n + 4; }
constexpr int32_t kIntegerWorkLength = 6;

// The driver of both pairs, run with the parameters of one.
int32_t driveSteps(const PairParameters& p, RhsFunction f, const IntegratorCall& call, int32_t* iflag);

// The entry of both pairs (RPDOL1 and RPDOM1).
int32_t runPair(const PairParameters& p, RhsFunction f, const IntegratorCall& call);

// The values of the driver that persist between calls of one integration
// outside the work arrays (in the run's DOPRI area).
struct DriverState {
    bool firstStep = true; // no step accepted since the start
    double lastError = 0;  // error ratio of the last accepted step (at least the floor)
};
DriverState& driverState();

} // namespace dopri
