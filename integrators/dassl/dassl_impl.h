// The routines behind the DASSL entries that ODASSL and inline DASSL share:
// error weights, weighted norm, interpolation and the linear solve
// (dassl.cpp); the step, its corrector, the iteration matrix and the
// consistent initial values (dassl_step.cpp); the root check and the root
// locator (dassl_roots.cpp).  Private to the DASSL family and its tests.
//
// Conventions as in dassl.h: every argument by reference, arrays 1-based in
// the comments, the state in the caller's DUM and IDUM.
#pragma once

#include <cstdint>

#include "integrators/dassl/dassl.h"

extern "C" {

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------

// WT(i) := RTOL*|Y(i)| + ATOL, with scalar tolerances when IWT = 0.  Returns 0.
int32_t daErrorWeights(const int32_t* neq, const int32_t* iwt, const double* rtol, const double* atol,
                       const double* y, double* wt, double* rpar, int32_t* ipar);

// Root-mean-square norm of V weighted by WT, scaled by its largest element
// against overflow.  A NaN element gives NaN, an infinite one +infinity.
double daWeightedNorm(const int32_t* neq, const double* v, const double* wt, double* rpar, int32_t* ipar);

// Values YOUT and derivatives YPOUT at XOUT of the interpolation polynomial of
// order KOLD held in PHI (NEQ x KOLD+1) and PSI, the last step ending at X.
// Returns 0.
int32_t daInterpolate(const double* x, const double* xout, double* yout, double* ypout, const int32_t* neq,
                      const int32_t* kold, const double* phi, const double* psi);

// Solves in place with the factored iteration matrix WM and the pivots
// IWM(21..); MTYPE IWM(4) chooses dense (1, 2), none (3) or band (4, 5).
int32_t daSolveLinear(const int32_t* neq, double* delta, const double* wm, const int32_t* iwm);

// ---------------------------------------------------------------------------
// Step, iteration matrix, initial values (dassl_step.cpp)
// ---------------------------------------------------------------------------

// One step of the BDF method from X with step size H (retried with smaller H
// on failures).  IDID 1: accepted (X, Y, YPRIME, PHI, H, K updated, HUSED the
// step size used); -6 to -11: failed, X, Y, YPRIME at the last accepted point.
// Returns 1 when a callback returned 1.
int32_t RPDAZ5(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* hused, double* wt,
               int32_t* info, int32_t* idid, double* rpar, int32_t* ipar, double* phi, double* delta,
               double* e, double* wm, int32_t* iwm, double* alpha, double* beta, double* gamma, double* psi,
               double* sigma, double* cj, double* cjold, double* hold, double* s, const double* hmin,
               const double* uround, int32_t* iphase, int32_t* jcalc, int32_t* k, int32_t* kold, int32_t* ns,
               const int32_t* nonneg, const int32_t* ntemp);

// Builds dG/dY + CJ*dG/dYPRIME at (X, Y, YPRIME) into WM and factors it.
// DELTA holds G there; E is scratch.  IER: 0 or the index of a zero pivot;
// IRES < 0 when a residual call failed.  Returns 1 when a callback returned 1.
int32_t RPDAZ8(const int32_t* neq, const double* x, double* y, double* yprime, const double* delta,
               const double* cj, const double* h, int32_t* ier, const double* wt, double* e, double* wm,
               int32_t* iwm, IntegratorControl* control, ResidualFunction res, int32_t* ires,
               const double* uround, DaeJacobianFunction jac, double* rpar, int32_t* ipar,
               const int32_t* ntemp);

// Consistent YPRIME (and algebraic components of Y) by one implicit Euler
// step of size H, retried with smaller H.  IDID 1: X advanced by H, Y and
// YPRIME consistent there; -12: failed, X, Y, YPRIME restored.  Returns 1 when
// a callback returned 1.
int32_t RPDAZ3(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* wt, int32_t* idid,
               double* rpar, int32_t* ipar, double* phi, double* delta, double* e, double* wm, int32_t* iwm,
               const double* hmin, const double* uround, const int32_t* nonneg, const int32_t* ntemp);

// ---------------------------------------------------------------------------
// Root finding (dassl_roots.cpp)
// ---------------------------------------------------------------------------

// Root check of RPDAB1 and ODASSL.  JOB 1 at the start of a problem, 2 on a
// continuation call, 3 after a step.  IRT: 0 nothing, 1 a root (T0 = DUM(41)
// the root, Y interpolated there, JROOT set), -1 (JOB 1) a zero too close to
// the initial point.  Returns 1 when G returned 1.
int32_t RPDAB2(const int32_t* job, IntegratorControl* control, IndicatorFunction g, const int32_t* ng,
               const int32_t* neq, const double* tn, const double* tout, double* y, double* yp,
               const double* phi, const double* psi, const int32_t* kold, double* g0, double* g1, double* gx,
               const int32_t* jcross, int32_t* jroot, int32_t* irt, const double* uround,
               const int32_t* info3, double* dum, int32_t* idum, double* rpar, int32_t* ipar);

// Illinois secant search for the first zero crossing in (X0, X1] by reverse
// communication: while JFLAG = 1 on return the caller evaluates GX at X and
// calls again.  JFLAG 2: root at X (JROOT set); 3: zero at X1 without a sign
// change; 4: nothing in the interval.  Returns 0.
int32_t daLocateRoot(const int32_t* ng, const double* hmin, int32_t* jflag, double* x0, double* x1,
                     double* g0, double* g1, double* gx, double* x, const int32_t* jcross, int32_t* jroot,
                     int32_t* imax, int32_t* last, double* alpha, double* x2, const double* snaptol,
                     const double* tout);

} // extern "C"

// ---------------------------------------------------------------------------
// Corrector (dassl_step.cpp)
// ---------------------------------------------------------------------------

class DaNewtonSystem;

// What the modified Newton corrector works on: the problem, its callbacks and
// the work arrays of the step.  NEQ is the length of the unknowns (the
// residual may be longer: the system knows).
struct DaCorrectorArgs {
    double* x;
    double* y;
    double* yprime;
    const int32_t* neq;
    IntegratorControl* control;
    ResidualFunction res;
    DaeJacobianFunction jac;
    double* h;
    const double* wt;
    double* rpar;
    int32_t* ipar;
    double* delta; // the residual, then the correction
    double* e;     // scratch of the matrix; with accumulate the sum of the corrections
    double* wm;
    int32_t* iwm;
    const double* uround;
    const int32_t* ntemp;
    const DaNewtonSystem* system = nullptr; // null: DASSL's own (RPDAZ8, daSolveLinear)
};

// How one use of the corrector iterates.
struct DaCorrectorRule {
    int32_t maxIterations;     // divergence after that many corrections
    int32_t newMatrixEvery;    // a new matrix after every that many corrections (0: never)
    double rateAfterMatrix;    // the rate factor S after a new matrix
    double fixedDamping;       // correction factor without CJOLD
    bool accumulate;           // E := the sum of the corrections
    bool anyIresFails = false; // a residual with IRES other than 0 fails (else only IRES < 0)
};

// The linear algebra of a corrector: the iteration matrix, the solve of one
// correction and how the correction moves the unknowns.  The default is
// DASSL's: RPDAZ8, daSolveLinear, Y -= delta, YPRIME -= CJ*delta.
class DaNewtonSystem {
public:
    virtual ~DaNewtonSystem() = default;
    // Builds and factors the matrix at the current point (DELTA the residual
    // there).  IER != 0: singular; IRES < 0: a residual failed.  Returns 1
    // when a callback returned 1.
    virtual int32_t build(const DaCorrectorArgs& a, const double* cj, int32_t* ier, int32_t* ires) const;
    // The factor of the residual before the solve: 2/(1 + CJ/CJOLD), or the
    // fixed damping without CJOLD.
    virtual double damping(double cj, const double* cjold, double fixedDamping) const;
    // The length of the residual (NEQ of the unknowns unless the system has more rows).
    virtual int32_t rows(const DaCorrectorArgs& a) const { return *a.neq; }
    // DELTA := the correction for the damped residual DELTA.
    virtual void solve(const DaCorrectorArgs& a) const;
    // Moves Y, YPRIME (and E with accumulate) by the correction; DELTA keeps
    // the correction of Y whose norm the convergence test takes.
    virtual void apply(const DaCorrectorArgs& a, double cj, bool accumulate) const;
};

enum class DaCorrector { Converged, Failed, Diverged, CallbackFailed };

// Iterates from the predicted Y and YPRIME at X: the residual, a new matrix
// when JCALC is -1 (then JCALC 0, NSF 0, CJOLD := CJ), the damped correction
// (by 2/(1 + CJ/CJOLD), or the fixed damping when CJOLD is null), until the
// correction is small against REFNORM or the rate S*|correction| <= 0.33.
// Failed: a residual with IRES < 0, or a matrix that failed (IER != 0 or
// IRES < 0); Diverged: a rate above 0.9, a correction that is not finite,
// or too many iterations; CallbackFailed: a callback returned 1.
DaCorrector daCorrector(const DaCorrectorArgs& a, const DaCorrectorRule& rule, double* cj, double* cjold,
                        double* s, int32_t* jcalc, double refNorm, int32_t* ier, int32_t* ires, int32_t* nsf);

// ---------------------------------------------------------------------------
// The BDF step shared by DASSL, ODASSL and inline DASSL
// ---------------------------------------------------------------------------

// The state one step works on (the arguments of RPDAZ5 that every variant
// shares).  N is the number of unknowns: the length of Y, YPRIME, WT, E and
// of the columns of PHI.  HUSED may be null.
struct DaStepArgs {
    double* x;
    double* y;
    double* yprime;
    int32_t n;
    double* h;
    double* hused;
    double* wt;
    int32_t* info;
    int32_t* idid;
    double* rpar;
    int32_t* ipar;
    double* phi;
    double* delta;
    double* e;
    int32_t* iwm; // MAXORD, NST, NETF and NCFN at their DASSL places
    double* alpha;
    double* beta;
    double* gamma;
    double* psi;
    double* sigma;
    double* cj;
    double* cjold;
    double* hold;
    double* s;
    const double* hmin;
    int32_t* iphase;
    int32_t* jcalc;
    int32_t* k;
    int32_t* kold;
    int32_t* ns;
};

// How one corrector pass of a step attempt ended.
struct DaAttempt {
    DaCorrector outcome = DaCorrector::Failed;
    int32_t ier = 0;  // != 0: the iteration matrix was singular
    int32_t ires = 0; // the last residual's IRES
};

// What a variant of the step does its own way: the corrector from the
// predicted values, what follows its convergence, and how singular matrices
// and residual failures end the step.
class DaStepVariant {
public:
    virtual ~DaStepVariant() = default;
    // One corrector pass from the predicted Y, YPRIME at X (PNORM their norm).
    virtual void correct(const DaStepArgs& a, double pnorm, DaAttempt* attempt) = 0;
    // After convergence (before the error test); may turn it into a failure.
    virtual void converged(const DaStepArgs&, DaAttempt*) {}
    // Start of a step; the count of singular matrices the variant keeps.
    virtual void beginStep() {}
    // A singular matrix: true when the step gives up (IDID -8) rather than
    // retrying with H/4.
    virtual bool singularEndsStep() = 0;
    // A residual failure that ends the step at once with IDID -11.
    virtual bool residualEndsStep(int32_t ires) const { return ires < -1; }

    bool reciprocalCj = false;    // CJ and CJOLD hold 1/CJ (inline DASSL)
    bool notifiesAccepted = true; // the step-accepted service after an accepted step
};

// One step (attempts until success or failure) with the variant's corrector;
// the order and step-size control of RPDAZ5.  Returns 1 when a callback
// returned 1 (the variant traced it).
int32_t daStep(const DaStepArgs& a, DaStepVariant& variant);

// The Newton system of DASSL for the residual that INFO describes: null (its
// own, for dG/dYPRIME = -I) unless infoImplicitResidual = 1 marks an implicit residual,
// whose matrix by differences perturbs YPRIME with Y.
const DaNewtonSystem* daResidualSystem(const int32_t* info);

// Consistent initial values as RPDAZ3, with the variant's Newton system
// (null: DASSL's).
int32_t daInitialValues(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
                        ResidualFunction res, DaeJacobianFunction jac, double* h, double* wt, int32_t* idid,
                        double* rpar, int32_t* ipar, double* phi, double* delta, double* e, double* wm,
                        int32_t* iwm, const double* hmin, const double* uround, const int32_t* nonneg,
                        const int32_t* ntemp, const DaNewtonSystem* system);

// ---------------------------------------------------------------------------
// The entry driver shared by DASSL, ODASSL and inline DASSL
// ---------------------------------------------------------------------------

// What the entries with indicator functions add to the calling sequence.
struct DaIndicatorArgs {
    IndicatorFunction g;
    const int32_t* ng;
    const int32_t* jcross;
    int32_t* jroot;
};

// What the driver hands a variant's step: the shared step state and the
// callbacks and work arrays around it.
struct DaStepCall {
    DaStepArgs step;
    IntegratorControl* control;
    ResidualFunction res;
    DaeJacobianFunction jac;
    double* wm; // the matrix workspace
    int32_t* iwm;
    const double* uround;
    const int32_t* nonneg;
    const int32_t* ntemp;
};

// An entry that runs the driver with its own step: the overdetermined form
// of ODASSL (NEQ residuals, NY unknowns) or inline DASSL (an inline area
// behind DELTA).  The words of IDUM that differ from DASSL's are given here.
class DaEntryVariant {
public:
    enum class Kind { Odassl, Inline };
    virtual ~DaEntryVariant() = default;
    // One step; returns 1 when a callback returned 1.
    virtual int32_t step(const DaStepCall& call) = 0;
    // Consistent initial values (infoInitialDerivatives = 1); returns 1 when a callback
    // returned 1.  ODASSL has none and never calls it.
    virtual int32_t initialValues(const DaStepCall& call, const double* hmin) = 0;

    Kind kind = Kind::Odassl;
    int32_t ny = 0;         // ODASSL: the unknowns (NEQ the residuals)
    int32_t iphaseWord = 0; // IDUM words of IPHASE and JCALC
    int32_t jcalcWord = 0;
    int32_t lenpdWord = 0;  // 0: LENPD not kept
    int64_t areaLength = 0; // inline: reals of the inline area behind DELTA
    double* area = nullptr; // set by the driver: the inline area in DUM
};

// The calling sequence of an entry, as the driver takes it: the call record
// and the entry's own arguments.
struct DaEntryArgs : IntegratorCall {
    const char* name; // traced on an error exit
    ResidualFunction res;
    DaeJacobianFunction jac;
    const DaIndicatorArgs* roots; // null: no indicator functions
    DaEntryVariant* variant;      // null: DASSL itself
};

// Runs one call of an entry: checks, start or continuation, the steps and
// the output; the result of the entry.
int32_t daRunEntry(const DaEntryArgs& args);
