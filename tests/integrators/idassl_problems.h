// A runner for inline DASSL (idassl_) and a model-side corrector for it: the
// inline residual solves the step's equations with daInlineCorrector, on
// states (NA = 0) or derivatives (NA = NEQ) of a problem in the runtime's
// residual form G = f(t, y) - y'.  Shared by the integrator tests and the
// benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "integrators/odassl/inline_dassl.h"
#include "tests/integrators/dassl_problems.h"

namespace idassl_test {

// The residual the model-side corrector solves with, and its matrix storage
// (kept between the passes of the step, as a model keeps it).
struct InlineModel {
    ResidualFunction res = nullptr;
    std::vector<double> pd;
    std::vector<int32_t> ipvt;
    int32_t passes = 0;
    int32_t residuals = 0, matrices = 0; // of the corrector, over all passes
};
inline InlineModel& inlineModel()
{
    static InlineModel m;
    return m;
}

// The inline residual: Y and YPRIME hold the prediction; the unknowns are the
// states when NA = 0, else the derivatives; the solution goes back into Y,
// and into YPRIME for derivative unknowns (the integrator completes the
// derivatives of state unknowns from the change of the states).
inline int32_t inlineResidual(IntegratorControl* control, const double* t, const double* y, double* yprime,
                              double* area, const int32_t*, int32_t* ires, double* rpar, int32_t* ipar)
{
    InlineModel& m = inlineModel();
    ++m.passes;
    const InlineRecord& rec = inlineRecord();
    const int32_t n = rec.neq;
    const bool derivatives = rec.na == n;
    double* ymut = const_cast<double*>(y); // the model updates the states in place
    const std::vector<double> ypred(y, y + n), yppred(yprime, yprime + n);
    std::vector<double> x(derivatives ? yppred : ypred), f(n), ys(n), yps(n);
    std::vector<int32_t> map(n);
    for (int32_t j = 0; j < n; ++j)
        map[j] = derivatives ? -(j + 1) : j + 1;
    m.pd.resize(static_cast<size_t>(n) * n);
    m.ipvt.resize(n);
    const double cjr = area[rec.cjrElement - 1];
    auto values = [&]() {
        for (int32_t j = 0; j < n; ++j) {
            if (derivatives) {
                yps[j] = x[j];
                ys[j] = area[j] + cjr * x[j];
            } else {
                ys[j] = x[j];
                yps[j] = yppred[j] + (x[j] - ypred[j]) / cjr;
            }
        }
    };
    int32_t ido = -1, result[3] = {0, 0, 0};
    for (int32_t calls = 0; calls < 1000; ++calls) {
        daInlineCorrector(&ido, &n, map.data(), x.data(), f.data(), m.pd.data(), m.ipvt.data(), area, result);
        if (result[0] != 0)
            break;
        values();
        *ires = 0;
        if (m.res(control, t, ys.data(), yps.data(), f.data(), ires, rpar, ipar) == 1)
            return 1;
        if (*ires < 0)
            return 0;
    }
    m.residuals += result[icResiduals - 1];
    m.matrices += result[icMatrices - 1];
    if (result[0] == 1) {
        values();
        for (int32_t j = 0; j < n; ++j) {
            ymut[j] = ys[j];
            if (derivatives)
                yprime[j] = yps[j];
        }
    }
    *ires = 0;
    return 0;
}

// Owns the calling sequence of idassl_ for one problem.
struct InlineRunner : dassl_test::CallingSequence {
    int32_t sizes[2];
    ResidualFunction res;
    InlineResidualFunction resi = inlineResidual;

    InlineRunner(const dassl_test::Problem& p, int32_t na, double rtolValue, double atolValue,
                 bool modelCorrects)
        : sizes{p.neq, na}, res(p.res)
    {
        start(p.t0, p.y0, p.yp0, p.neq, rtolValue, atolValue);
        ldum = requiredLdum();
        lidum = p.neq + 20;
        dassl_test::poisonedWork(dum, ldum, idum, lidum);
        slot(info, infoInline) = modelCorrects ? 1 : 0;
        inlineModel() = InlineModel{};
        inlineModel().res = p.res;
    }

    int32_t requiredLdum() const
    {
        const int32_t n = sizes[0];
        return 40 + 9 * n + n * n + 5 * n + 1;
    }

    int32_t call(double tout) { return idassl_(res, resi, sizes, record(&sizes[0], &tout), nullptr); }

    // Integrates to tout across intermediate returns and step budgets;
    // returns the last IDID (3 on success) or -100 after an error exit.
    int32_t integrateTo(double tout) { return dassl_test::integrateOverCalls(*this, tout); }

    int32_t steps() const { return slot(istat, istatSteps); }
};

} // namespace idassl_test
