// One step of LSODE and LSODAR on the Nordsieck history: prediction, the
// corrector (functional or Newton iteration), the local error test and the
// choice of the next order and step size; LSODAR adds the stability limit of
// the Adams methods, the estimates of the Jacobian norm and the switch test
// between Adams and BDF.
//
// The published step routine is one block of labelled jumps; here the same
// blocks are the cases of a small state machine (Stage), entered in the same
// order, so that the rules of each can be read off one case.
//
// NaN and infinity never reach H or the history: a non-finite correction
// counts as a convergence failure, a non-finite error estimate as a failed
// error test that cuts the step by the smallest factor, and a step ratio that
// is not finite is replaced by that factor.
#include <algorithm>
#include <cmath>

#include "integrators/odepack/odepack_impl.h"

namespace {

enum class Variant { Lsode, Lsodar };

// Stability limits of the Adams methods, orders 1..12.
constexpr double kSm1[12] = {0.5, 0.575, 0.55, 0.45, 0.35, 0.25, 0.2, 0.15, 0.1, 0.075, 0.05, 0.025};
// The smallest factor by which the step routine cuts the step.
constexpr double kSmallestFactor = 0.1;

enum class Stage {
    Coefficients, // EL of order NQ from ELCO, then `afterCoefficients`
    NewH,         // H changed from outside: rescale by H/HOLD
    Rescale,      // rescale by RH, limited by HMIN
    RescaleNoMin, // rescale by RH without the HMIN limit
    Predict,
    Corrector,
    Iterate,
    ConvergenceFailure, // the corrector failed; new matrix first when it is old
    StepFailure,        // the step is retried smaller (or fails)
    ErrorTest,
    ErrorTestFailed,
    SelectOrder, // after an accepted step: order and step for the next one
    SelectAfterFailure,
    Done,    // accepted step: ACOR scaled for the error estimate
    DoneRaw, // failure: leave ACOR
};

class StepRoutine {
public:
    StepRoutine(const LsProblem& p, Variant v) : p_(p), v_(v), s_(lsodeState()), n_(s_.n) {}
    int32_t run();

private:
    double norm(const double* v) const
    {
        return v_ == Variant::Lsodar ? lsMaxNorm(n_, v, p_.ewt) : lsRmsNorm(n_, v, p_.ewt);
    }
    double* yh(int32_t j) const { return p_.yh + static_cast<int64_t>(j - 1) * p_.nyh; }
    int32_t prepareJacobian()
    {
        return v_ == Variant::Lsodar ? lsodarPrepareJacobian(p_, p_.acor) : lsPrepareJacobian(p_, p_.acor);
    }
    int32_t rhs(double* out) { return p_.f(p_.control, &s_.tn, p_.y, out, p_.rpar, p_.ipar); }
    void loadCoefficients();
    void predict(double sign);
    void rescale(bool limitByHmin);
    void errorStatistics(double dsm);
    bool switchTest(double dsm);
    Stage selectOrder(double rhup);

    const LsProblem& p_;
    const Variant v_;
    LsodeState& s_;
    const int32_t n_;

    Stage afterCoefficients_ = Stage::Predict;
    int32_t iredo_ = 0; // 0: a rescale after an accepted step ends it
    int32_t m_ = 0, ncf_ = 0, newq_ = 0;
    double rh_ = 1, del_ = 0, delp_ = 0, dsm_ = 0, told_ = 0, pnorm_ = 0, rate_ = 0, pdh_ = 0;
};

void StepRoutine::loadCoefficients()
{
    for (int32_t i = 0; i < s_.l; ++i)
        s_.el[i] = s_.elco[s_.nq - 1][i];
    s_.nqnyh = s_.nq * s_.nyh;
    s_.rc = s_.rc * s_.el[0] / s_.el0;
    s_.el0 = s_.el[0];
    s_.conit = 0.5 / (s_.nq + 2);
}

// The prediction (sign 1) or its undoing (sign -1): the Pascal triangle on
// the history columns.
void StepRoutine::predict(double sign)
{
    for (int32_t k = s_.nq; k >= 1; --k) {
        for (int32_t j = k; j <= s_.nq; ++j) {
            double* a = yh(j);
            const double* b = yh(j + 1);
            for (int32_t i = 0; i < n_; ++i)
                a[i] += sign * b[i];
        }
    }
}

void StepRoutine::rescale(bool limitByHmin)
{
    if (!std::isfinite(rh_) || !(rh_ > 0))
        rh_ = kSmallestFactor;
    if (limitByHmin)
        rh_ = std::max(rh_, s_.hmin / std::fabs(s_.h));
    rh_ = std::min(rh_, s_.rmax);
    rh_ = rh_ / std::max(1.0, std::fabs(s_.h) * s_.hmxi * rh_);
    if (v_ == Variant::Lsodar && s_.meth == 1) {
        // The stability region of the Adams method of order NQ.
        s_.irflag = 0;
        const double pdh = std::max(std::fabs(s_.h) * s_.pdlast, 0.000001);
        if (rh_ * pdh * 1.00001 >= kSm1[s_.nq - 1]) {
            rh_ = kSm1[s_.nq - 1] / pdh;
            s_.irflag = 1;
        }
    }
    double r = 1;
    for (int32_t j = 2; j <= s_.l; ++j) {
        r *= rh_;
        double* col = yh(j);
        for (int32_t i = 0; i < n_; ++i)
            col[i] *= r;
    }
    s_.h *= rh_;
    s_.rc *= rh_;
    s_.ialth = s_.l;
}

void StepRoutine::errorStatistics(double dsm)
{
    if (v_ != Variant::Lsodar)
        return;
    const double scale = 1 / s_.tesco[s_.nq - 1][1];
    const int32_t flag = 0;
    integratorServices().errorStatistics(&n_, p_.ewt, p_.acor, &dsm, &scale, &flag);
}

// LSODAR's switch test after an accepted step; true when the method changed
// (NQ, L, METH, MITER and RH set for the rescale).
bool StepRoutine::switchTest(double dsm)
{
    if (v_ != Variant::Lsodar)
        return false;
    --s_.icount;
    if (s_.icount >= 0)
        return false;
    const double exsm = 1.0 / s_.l;
    if (s_.meth == 1) {
        // Adams now: would BDF take a step at least RATIO times larger?
        if (s_.nq > 5)
            return false;
        double rh2 = 0;
        int32_t nqm2 = 0;
        if (dsm > 100 * pnorm_ * s_.uround && s_.pdest != 0) {
            double rh1 = 1 / (1.2 * std::pow(dsm, exsm) + 0.0000012);
            double rh1it = 2 * rh1;
            const double pdh = s_.pdlast * std::fabs(s_.h);
            if (pdh * rh1 > 0.00001)
                rh1it = kSm1[s_.nq - 1] / pdh;
            rh1 = std::min(rh1, rh1it);
            if (s_.nq <= s_.mxords) {
                const double dm2 = dsm * (s_.cm1[s_.nq - 1] / s_.cm2[s_.nq - 1]);
                rh2 = 1 / (1.2 * std::pow(dm2, exsm) + 0.0000012);
                nqm2 = s_.nq;
            } else {
                const int32_t lm2 = s_.mxords + 1;
                const double dm2 = norm(yh(lm2 + 1)) / s_.cm2[s_.mxords - 1];
                rh2 = 1 / (1.2 * std::pow(dm2, 1.0 / lm2) + 0.0000012);
                nqm2 = s_.mxords;
            }
            if (!(rh2 >= s_.ratio * rh1))
                return false;
        } else {
            // The error estimate is spoilt by roundoff: switch only when the
            // step was limited for stability.
            if (s_.irflag == 0)
                return false;
            rh2 = 2;
            nqm2 = std::min(s_.nq, s_.mxords);
        }
        rh_ = rh2;
        s_.icount = 20;
        s_.meth = 2;
        s_.miter = s_.jtyp;
        s_.pdlast = 0;
        s_.nq = nqm2;
        s_.l = s_.nq + 1;
        return true;
    }
    // BDF now: would Adams do as well without the matrix?
    double dm1 = 0, rh1 = 0, exm1 = exsm;
    int32_t nqm1 = 0;
    if (s_.mxordn >= s_.nq) {
        dm1 = dsm * (s_.cm2[s_.nq - 1] / s_.cm1[s_.nq - 1]);
        rh1 = 1 / (1.2 * std::pow(dm1, exsm) + 0.0000012);
        nqm1 = s_.nq;
    } else {
        const int32_t lm1 = s_.mxordn + 1;
        exm1 = 1.0 / lm1;
        dm1 = norm(yh(lm1 + 1)) / s_.cm1[s_.mxordn - 1];
        rh1 = 1 / (1.2 * std::pow(dm1, exm1) + 0.0000012);
        nqm1 = s_.mxordn;
    }
    double rh1it = 2 * rh1;
    const double pdh = s_.pdnorm * std::fabs(s_.h);
    if (pdh * rh1 > 0.00001)
        rh1it = kSm1[nqm1 - 1] / pdh;
    rh1 = std::min(rh1, rh1it);
    const double rh2 = 1 / (1.2 * std::pow(dsm, exsm) + 0.0000012);
    if (!(rh1 * s_.ratio >= 5 * rh2))
        return false;
    const double alpha = std::max(0.001, rh1);
    dm1 = std::pow(alpha, exm1) * dm1;
    if (!(dm1 > 1000 * s_.uround * pnorm_))
        return false;
    rh_ = rh1;
    s_.icount = 20;
    s_.meth = 1;
    s_.miter = 0;
    s_.pdlast = 0;
    s_.nq = nqm1;
    s_.l = s_.nq + 1;
    return true;
}

// The ratios for the orders NQ - 1, NQ and NQ + 1 (RHUP given) and the
// choice among them.
Stage StepRoutine::selectOrder(double rhup)
{
    const double exsm = 1.0 / s_.l;
    double rhsm = 1 / (1.2 * std::pow(dsm_, exsm) + 0.0000012);
    double rhdn = 0;
    if (s_.nq != 1) {
        const double ddn = norm(yh(s_.l)) / s_.tesco[s_.nq - 1][0];
        rhdn = 1 / (1.3 * std::pow(ddn, 1.0 / s_.nq) + 0.0000013);
    }
    if (v_ == Variant::Lsodar && s_.meth == 1) {
        pdh_ = std::max(std::fabs(s_.h) * s_.pdlast, 0.000001);
        if (s_.l < s_.lmax)
            rhup = std::min(rhup, kSm1[s_.l - 1] / pdh_);
        rhsm = std::min(rhsm, kSm1[s_.nq - 1] / pdh_);
        if (s_.nq > 1)
            rhdn = std::min(rhdn, kSm1[s_.nq - 2] / pdh_);
        s_.pdest = 0;
    }
    // A ratio that is not a number never wins.
    if (std::isnan(rhup))
        rhup = 0;
    if (std::isnan(rhdn))
        rhdn = 0;
    bool raise = false;
    if (rhsm >= rhup) {
        if (rhsm < rhdn) {
            newq_ = s_.nq - 1;
            rh_ = rhdn;
            if (s_.kflag < 0 && rh_ > 1)
                rh_ = 1;
        } else {
            newq_ = s_.nq;
            rh_ = rhsm;
        }
    } else if (rhup > rhdn) {
        raise = true;
    } else {
        newq_ = s_.nq - 1;
        rh_ = rhdn;
        if (s_.kflag < 0 && rh_ > 1)
            rh_ = 1;
    }
    if (raise) {
        newq_ = s_.l;
        rh_ = rhup;
        if (rh_ < 1.1) {
            s_.ialth = 3;
            return Stage::Done;
        }
        const double r = s_.el[s_.l - 1] / s_.l;
        double* col = yh(newq_ + 1);
        for (int32_t i = 0; i < n_; ++i)
            col[i] = p_.acor[i] * r;
    } else {
        const bool stabilityBound =
            v_ == Variant::Lsodar && s_.meth == 1 && rh_ * pdh_ * 1.00001 >= kSm1[newq_ - 1];
        if (!stabilityBound && s_.kflag == 0 && rh_ < 1.1) {
            s_.ialth = 3;
            return Stage::Done;
        }
        if (s_.kflag <= -2)
            rh_ = std::min(rh_, 0.2);
        if (newq_ == s_.nq)
            return Stage::Rescale;
    }
    s_.nq = newq_;
    s_.l = s_.nq + 1;
    afterCoefficients_ = Stage::Rescale;
    return Stage::Coefficients;
}

int32_t StepRoutine::run()
{
    s_.kflag = 0;
    told_ = s_.tn;
    s_.ierpj = s_.iersl = s_.jcur = s_.icf = 0;
    delp_ = 0;
    Stage stage = Stage::Predict;
    if (s_.jstart == 0) {
        s_.lmax = s_.maxord + 1;
        s_.nq = 1;
        s_.l = 2;
        s_.ialth = 2;
        s_.rmax = 10000;
        s_.rc = 0;
        s_.el0 = 1;
        s_.crate = 0.7;
        s_.hold = s_.h;
        s_.meo = s_.meth;
        s_.nslp = 0;
        s_.ipup = s_.miter;
        if (v_ == Variant::Lsodar) {
            s_.icount = 20;
            s_.irflag = 0;
            s_.pdest = s_.pdlast = 0;
            s_.ratio = 5;
            lsCoefficients(2, s_.elco, s_.tesco);
            for (int32_t q = 1; q <= 5; ++q)
                s_.cm2[q - 1] = s_.tesco[q - 1][1] * s_.elco[q - 1][q];
            lsCoefficients(1, s_.elco, s_.tesco);
            for (int32_t q = 1; q <= 12; ++q)
                s_.cm1[q - 1] = s_.tesco[q - 1][1] * s_.elco[q - 1][q];
        } else {
            lsCoefficients(s_.meth, s_.elco, s_.tesco);
        }
        afterCoefficients_ = Stage::Predict;
        stage = Stage::Coefficients;
    } else if (s_.jstart == -1) {
        // New method or maximum order (LSODAR after a switch).
        s_.ipup = s_.miter;
        s_.lmax = s_.maxord + 1;
        if (s_.ialth == 1)
            s_.ialth = 2;
        const int32_t previous = v_ == Variant::Lsodar ? s_.mused : s_.meo;
        if (s_.meth != previous || s_.nq > s_.maxord) {
            lsCoefficients(s_.meth, s_.elco, s_.tesco);
            s_.meo = s_.meth;
            if (s_.nq > s_.maxord) {
                s_.nq = s_.maxord;
                s_.l = s_.lmax;
            }
            s_.ialth = s_.l;
            afterCoefficients_ = Stage::NewH;
            stage = Stage::Coefficients;
        } else {
            stage = Stage::NewH;
        }
    } else if (s_.jstart == -2) {
        stage = Stage::NewH;
    } else if (s_.h != s_.hold) {
        stage = Stage::NewH;
    }

    for (;;) {
        switch (stage) {
        case Stage::Coefficients:
            loadCoefficients();
            stage = afterCoefficients_;
            break;
        case Stage::NewH:
            if (s_.h == s_.hold) {
                stage = Stage::Predict;
                break;
            }
            rh_ = s_.h / s_.hold;
            s_.h = s_.hold;
            iredo_ = 3;
            stage = Stage::RescaleNoMin;
            break;
        case Stage::Rescale:
        case Stage::RescaleNoMin:
            rescale(stage == Stage::Rescale);
            if (iredo_ == 0) {
                s_.rmax = 10;
                stage = Stage::Done;
            } else {
                stage = Stage::Predict;
            }
            break;
        case Stage::Predict:
            if (std::fabs(s_.rc - 1) > s_.ccmax || s_.nst >= s_.nslp + s_.msbp)
                s_.ipup = s_.miter;
            s_.tn += s_.h;
            predict(1);
            if (v_ == Variant::Lsodar)
                pnorm_ = norm(p_.yh);
            stage = Stage::Corrector;
            break;
        case Stage::Corrector:
            m_ = 0;
            rate_ = 0;
            del_ = 0;
            std::copy_n(p_.yh, n_, p_.y);
            if (rhs(p_.savf) == 1)
                return 1;
            ++s_.nfe;
            if (s_.ipup > 0) {
                if (prepareJacobian() == 1)
                    return 1;
                s_.ipup = 0;
                s_.rc = 1;
                s_.nslp = s_.nst;
                s_.crate = 0.7;
                if (s_.ierpj != 0) {
                    stage = Stage::StepFailure;
                    break;
                }
            }
            std::fill(p_.acor, p_.acor + n_, 0.0);
            stage = Stage::Iterate;
            break;
        case Stage::Iterate: {
            const double* yh2 = yh(2);
            if (s_.miter == 0) {
                for (int32_t i = 0; i < n_; ++i) {
                    p_.savf[i] = s_.h * p_.savf[i] - yh2[i];
                    p_.y[i] = p_.savf[i] - p_.acor[i];
                }
                del_ = norm(p_.y);
                for (int32_t i = 0; i < n_; ++i) {
                    p_.y[i] = p_.yh[i] + s_.el[0] * p_.savf[i];
                    p_.acor[i] = p_.savf[i];
                }
            } else {
                for (int32_t i = 0; i < n_; ++i)
                    p_.y[i] = s_.h * p_.savf[i] - (yh2[i] + p_.acor[i]);
                lsSolve(p_.wm, p_.iwm, p_.y);
                del_ = norm(p_.y);
                for (int32_t i = 0; i < n_; ++i) {
                    p_.acor[i] += p_.y[i];
                    p_.y[i] = p_.yh[i] + s_.el[0] * p_.acor[i];
                }
            }
            if (!std::isfinite(del_)) {
                stage = Stage::ConvergenceFailure;
                break;
            }
            bool converged = false;
            if (v_ == Variant::Lsodar) {
                // A change of the size of roundoff has converged; otherwise
                // Adams iterates at least twice for its Lipschitz estimate.
                if (del_ <= 100 * pnorm_ * s_.uround) {
                    converged = true;
                } else if (m_ != 0 || s_.meth != 1) {
                    if (m_ != 0) {
                        const double rm = del_ <= 1024 * delp_ ? del_ / delp_ : 1024;
                        rate_ = std::max(rate_, rm);
                        s_.crate = std::max(0.2 * s_.crate, rm);
                    }
                    const double dcon =
                        del_ * std::min(1.0, 1.5 * s_.crate) / (s_.tesco[s_.nq - 1][1] * s_.conit);
                    if (dcon <= 1) {
                        s_.pdest = std::max(s_.pdest, rate_ / std::fabs(s_.h * s_.el[0]));
                        if (s_.pdest != 0)
                            s_.pdlast = s_.pdest;
                        converged = true;
                    }
                }
            } else {
                if (m_ != 0)
                    s_.crate = std::max(0.2 * s_.crate, del_ / delp_);
                const double dcon =
                    del_ * std::min(1.0, 1.5 * s_.crate) / (s_.tesco[s_.nq - 1][1] * s_.conit);
                converged = dcon <= 1;
            }
            if (converged) {
                stage = Stage::ErrorTest;
                break;
            }
            ++m_;
            if (m_ == s_.maxcor || (m_ >= 2 && del_ > 2 * delp_)) {
                stage = Stage::ConvergenceFailure;
                break;
            }
            delp_ = del_;
            if (rhs(p_.savf) == 1) {
                integratorServices().modelMessage("Solver will attempt to handle this problem.\n");
                stage = Stage::ConvergenceFailure;
                break;
            }
            ++s_.nfe;
            break;
        }
        case Stage::ConvergenceFailure:
            if (s_.miter != 0 && s_.jcur == 0) {
                s_.icf = 1;
                s_.ipup = s_.miter;
                stage = Stage::Corrector;
            } else {
                stage = Stage::StepFailure;
            }
            break;
        case Stage::StepFailure:
            s_.icf = 2;
            ++ncf_;
            s_.rmax = 2;
            s_.tn = told_;
            predict(-1);
            if (std::fabs(s_.h) <= s_.hmin * 1.00001 || ncf_ == s_.mxncf) {
                s_.kflag = -2;
                stage = Stage::DoneRaw;
                break;
            }
            rh_ = 0.25;
            s_.ipup = s_.miter;
            iredo_ = 1;
            stage = Stage::Rescale;
            break;
        case Stage::ErrorTest: {
            s_.jcur = 0;
            dsm_ = m_ == 0 ? del_ / s_.tesco[s_.nq - 1][1] : norm(p_.acor) / s_.tesco[s_.nq - 1][1];
            errorStatistics(dsm_);
            if (!(dsm_ <= 1)) {
                stage = Stage::ErrorTestFailed;
                break;
            }
            s_.kflag = 0;
            iredo_ = 0;
            ++s_.nst;
            s_.hu = s_.h;
            s_.nqu = s_.nq;
            if (v_ == Variant::Lsodar)
                s_.mused = s_.meth;
            for (int32_t j = 1; j <= s_.l; ++j) {
                double* col = yh(j);
                const double e = s_.el[j - 1];
                for (int32_t i = 0; i < n_; ++i)
                    col[i] += e * p_.acor[i];
            }
            if (switchTest(dsm_)) {
                stage = Stage::Rescale;
                break;
            }
            --s_.ialth;
            if (s_.ialth == 0) {
                stage = Stage::SelectOrder;
            } else {
                if (s_.ialth == 1 && s_.l != s_.lmax)
                    std::copy_n(p_.acor, n_, yh(s_.lmax));
                stage = Stage::Done;
            }
            break;
        }
        case Stage::ErrorTestFailed:
            --s_.kflag;
            s_.tn = told_;
            predict(-1);
            s_.rmax = 2;
            if (std::fabs(s_.h) <= s_.hmin * 1.00001) {
                s_.kflag = -1;
                stage = Stage::DoneRaw;
                break;
            }
            if (s_.kflag <= -3) {
                // Repeated failures: restart at order 1 from a fresh derivative.
                if (s_.kflag == -10) {
                    s_.kflag = -1;
                    stage = Stage::DoneRaw;
                    break;
                }
                rh_ = std::max(s_.hmin / std::fabs(s_.h), 0.1);
                s_.h *= rh_;
                std::copy_n(p_.yh, n_, p_.y);
                if (rhs(p_.savf) == 1)
                    return 1;
                ++s_.nfe;
                double* yh2 = yh(2);
                for (int32_t i = 0; i < n_; ++i)
                    yh2[i] = s_.h * p_.savf[i];
                s_.ipup = s_.miter;
                s_.ialth = 5;
                if (s_.nq == 1) {
                    stage = Stage::Predict;
                } else {
                    s_.nq = 1;
                    s_.l = 2;
                    afterCoefficients_ = Stage::Predict;
                    stage = Stage::Coefficients;
                }
                break;
            }
            iredo_ = 2;
            if (!std::isfinite(dsm_)) {
                // Nothing to learn from the estimate: the smallest cut.
                rh_ = kSmallestFactor;
                stage = Stage::Rescale;
            } else {
                stage = Stage::SelectAfterFailure;
            }
            break;
        case Stage::SelectOrder: {
            double rhup = 0;
            if (s_.l != s_.lmax) {
                const double* last = yh(s_.lmax);
                for (int32_t i = 0; i < n_; ++i)
                    p_.savf[i] = p_.acor[i] - last[i];
                const double dup = norm(p_.savf) / s_.tesco[s_.nq - 1][2];
                rhup = 1 / (1.4 * std::pow(dup, 1.0 / (s_.l + 1)) + 0.0000014);
            }
            stage = selectOrder(rhup);
            break;
        }
        case Stage::SelectAfterFailure:
            stage = selectOrder(0);
            break;
        case Stage::Done: {
            const double r = 1 / s_.tesco[s_.nqu - 1][1];
            for (int32_t i = 0; i < n_; ++i)
                p_.acor[i] *= r;
            [[fallthrough]];
        }
        case Stage::DoneRaw:
            s_.hold = s_.h;
            s_.jstart = 1;
            return 0;
        }
    }
}

} // namespace

int32_t lsStep(const LsProblem& p) { return StepRoutine(p, Variant::Lsode).run(); }

int32_t lsodarStep(const LsProblem& p) { return StepRoutine(p, Variant::Lsodar).run(); }
