// The runner of GRK4T (RPDOR1) on the ODE test problems of LSODE; shared by
// the integrator tests and the integrator benchmark.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "integrators/grk4t/grk4t.h"
#include "tests/integrators/lsode_problems.h"

namespace grk4t_test {

using lsode_test::OdeProblem;

// Owns the calling sequence of one problem; the work arrays start as NaN and
// -999 so that a read of an element never written shows.
struct Grk4tRunner {
    int32_t neq;
    double t = 0;
    std::vector<double> y, rtol, atol, dum;
    std::vector<int32_t> idum;
    int32_t info[kInfoLength] = {};
    double rinfo[kRinfoLength] = {};
    int32_t istat[kIstatLength] = {};
    int32_t idid = 0, ldum = 0, lidum = 0;
    RhsFunction f;
    OdeJacobianFunction jac;
    double rpar[4] = {};
    int32_t ipar[4] = {};

    // analytic: the problem's JAC (infoJacobian = 1), else differences.
    Grk4tRunner(const OdeProblem& p, double rtolValue, double atolValue, bool analytic)
        : neq(p.neq), t(p.t0), y(p.y0), rtol(p.neq, rtolValue), atol(p.neq, atolValue), f(p.f), jac(p.jac)
    {
        ldum = static_cast<int32_t>(grk4tRealWorkLength(neq));
        lidum = static_cast<int32_t>(grk4tIntegerWorkLength(neq));
        dum.assign(static_cast<size_t>(ldum), std::numeric_limits<double>::quiet_NaN());
        idum.assign(static_cast<size_t>(lidum), -999);
        slot(info, infoVectorTolerances) = 1;
        slot(info, infoJacobian) = analytic ? 1 : 0;
    }

    int32_t call(double tout)
    {
        return RPDOR1(f,
                      {&neq, &t, y.data(), nullptr, &tout, info, rtol.data(), atol.data(), rinfo, istat,
                       &idid, dum.data(), &ldum, idum.data(), &lidum, rpar, ipar},
                      jac);
    }

    // Integrates to tout, continuing over intermediate returns, the 500-step
    // limit and raised tolerances (as the integration loop does); returns
    // the last IDID (2 or 3 at tout), -100 after an error exit.
    int32_t integrateTo(double tout)
    {
        for (int32_t calls = 0; calls < 10000; ++calls) {
            if (call(tout) != 0)
                return -100;
            if (idid == -1 || idid == -2) {
                slot(info, infoStart) = 1;
                continue;
            }
            if (idid < 0 || idid == 2 || idid == 3 || idid == 5)
                return idid;
        }
        return -101;
    }

    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }
    int32_t jacobians() const { return slot(istat, istatJacobians); }
    int32_t factorisations() const { return slot(istat, istatFactorisations); }
    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t rejected() const { return slot(istat, istatErrorTestFailures); }
};

} // namespace grk4t_test
