// ODASSL: the DASSL integrator for overdetermined DAE systems of NEQ
// residuals in NY unknowns (NEQ >= NY): the first NY equations
// f(t, y) - y' = 0, the other NC = NEQ - NY constraints on y alone.  The
// corrector meets the constraints exactly and the first NY equations up to a
// term in the range of the transposed constraint Jacobian (a projection by
// Lagrange multipliers, solved through a Schur complement).
//
// Entries: RPDAC1 (no indicator functions) and odasslrt_ (with them).  They
// run the DASSL driver and step with the overdetermined corrector and
// iteration matrix of odassl_impl.h.  Conventions as in dassl.h.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The run's area of ODASSL (IntegratorServices::area).
constexpr int32_t kOdasslArea = 2;

extern "C" {

// Elements of IDUM that differ from DASSL's (counted from 1).
enum OdasslIntegerWork : int32_t {
    odRowFirst = 1,
    odRowLast = 2,      // rows to equilibrate (infoEquilibrate = 1)
    odIPHASE = 16,      // RPDAC1
    odJCALC = 17,       // RPDAC1
    odIPHASERoots = 17, // odasslrt_ (16 is NGE there)
    odJCALCRoots = 21,
    odLENPDRoots = 22,
    odPivots = 23 // pivots of F (NY), then of the Schur complement (NC)
};

// Integrates the overdetermined system from T towards TOUT; INFO, RINFO,
// ISTAT, IDID as for RPDAA1 (infoEquilibrate = 1: equilibrate the rows istatEquilibrateFirst to
// istatEquilibrateLast).  RTOL, ATOL, Y and YPRIME have NY entries.  JAC is never
// called.  Returns 0 on a normal return, 1 after an error exit.
int32_t RPDAC1(ResidualFunction res, const int32_t* neq, const int32_t* ny, double* t, double* y,
               double* yprime, const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo,
               int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
               const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac);

// RPDAC1 that also watches NG indicator functions g(t, y) (IDID 4 at the
// first zero crossing that JCROSS allows; JROOT marks the functions).
int32_t odasslrt_(ResidualFunction res, const int32_t* neq, const int32_t* ny, double* t, double* y,
                  double* yprime, const double* tout, int32_t* info, double* rtol, double* atol,
                  double* rinfo, int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum,
                  int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac,
                  IndicatorFunction g, const int32_t* ng, int32_t* jroot, const int32_t* jcross);

} // extern "C"

// The entries on a call record whose NEQ is the number of equations.
int32_t RPDAC1(ResidualFunction res, const IntegratorCall& call, const int32_t* ny, DaeJacobianFunction jac);
int32_t odasslrt_(ResidualFunction res, const IntegratorCall& call, const int32_t* ny,
                  DaeJacobianFunction jac, IndicatorFunction g, const int32_t* ng, int32_t* jroot,
                  const int32_t* jcross);
