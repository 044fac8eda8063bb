// DEABM's step (the Adams PECE step in modified divided differences with its
// error test, order and step-size choice), the starting step, the
// interpolation inside the last step and the maximum norm.
//
// PHI(l, i) is column i of the differences; after a step the columns 1..K
// hold the modified divided differences of the derivative, column K+1 the
// last correction and K+2 its change (the estimate of the next order's
// error); column 15 carries the rounding-error compensation, 16 its share of
// the prediction.
#include <cmath>

#include "integrators/deabm/deabm_impl.h"

namespace deabm {
namespace {

// 2^(k) for k = 1..13, and the error constants of the orders 1..13.
constexpr double kTwo[13] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
constexpr double kGstr[13] = {0.5,     0.0833,  0.0417,  0.0264,  0.0188,  0.0143, 0.0114,
                              0.00936, 0.00789, 0.00679, 0.00592, 0.00524, 0.00468};

bool finite(double v) { return std::isfinite(v); }

// Sum of (a(l)/wt(l))^2.
double weightedSquares(const double* a, const double* wt, int32_t n)
{
    double sum = 0;
    for (int32_t l = 0; l < n; ++l) {
        const double q = a[l] / wt[l];
        sum += q * q;
    }
    return sum;
}

int32_t evaluate(RhsFunction f, IntegratorControl* control, double t, const double* y, double* yp,
                 double* rpar, int32_t* ipar, int32_t* nfe)
{
    ++*nfe;
    return f(control, &t, y, yp, rpar, ipar) == 1 ? 1 : 0;
}

int32_t failed(const char* name)
{
    integratorServices().trace(name, 6);
    return 1;
}

// The coefficients of the step for order K with step size H (block 1): only
// those that change while the step size stays.
void stepCoefficients(State& s)
{
    const int32_t k = s.kord, kp1 = k + 1, kp2 = k + 2;
    double* const alpha = s.alpha - 1; // 1-based views
    double* const beta = s.beta - 1;
    double* const psi = s.psi - 1;
    double* const v = s.v - 1;
    double* const w = s.w - 1;
    double* const sig = s.sig - 1;
    double* const g = s.g - 1;
    double* const gi = s.gi - 1;
    int32_t* const iv = s.iv - 1;
    if (s.h != s.hold)
        s.ns = 0;
    if (s.ns <= s.kold)
        s.ns = s.ns + 1;
    const int32_t ns = s.ns, nsp1 = ns + 1;
    if (k < ns)
        return;
    beta[ns] = 1;
    alpha[ns] = 1.0 / ns;
    double temp1 = s.h * ns;
    sig[nsp1] = 1;
    for (int32_t i = nsp1; i <= k; ++i) {
        const double temp2 = psi[i - 1];
        psi[i - 1] = temp1;
        beta[i] = beta[i - 1] * psi[i - 1] / temp2;
        temp1 = temp2 + s.h;
        alpha[i] = s.h / temp1;
        sig[i + 1] = i * alpha[i] * sig[i];
    }
    psi[k] = temp1;

    if (ns <= 1) {
        // v and w anew.
        for (int32_t iq = 1; iq <= k; ++iq) {
            v[iq] = 1.0 / (iq * (iq + 1));
            w[iq] = v[iq];
        }
        s.ivc = 0;
        s.kgi = 0;
        if (k != 1) {
            s.kgi = 1;
            gi[1] = w[2];
        }
    } else {
        if (k > s.kprev) {
            // The order was raised: the diagonal part of v.
            int32_t jv;
            if (s.ivc != 0) {
                jv = kp1 - iv[s.ivc];
                s.ivc = s.ivc - 1;
            } else {
                jv = 1;
                v[k] = 1.0 / (k * kp1);
                w[k] = v[k];
                if (k == 2) {
                    s.kgi = 1;
                    gi[1] = w[2];
                }
            }
            const int32_t nsm2 = ns - 2;
            int32_t i = 0;
            for (int32_t j = jv; j <= nsm2; ++j) {
                i = k - j;
                v[i] = v[i] - alpha[j + 1] * v[i + 1];
                w[i] = v[i];
            }
            if (nsm2 >= jv && i == 2) {
                s.kgi = ns - 1;
                gi[s.kgi] = w[2];
            }
        }
        const int32_t limit1 = kp1 - ns;
        const double temp5 = alpha[ns];
        for (int32_t iq = 1; iq <= limit1; ++iq) {
            v[iq] = v[iq] - temp5 * v[iq + 1];
            w[iq] = v[iq];
        }
        g[nsp1] = w[1];
        if (limit1 != 1) {
            s.kgi = ns;
            gi[s.kgi] = w[2];
        }
        w[limit1 + 1] = v[limit1 + 1];
        if (k < s.kold) {
            s.ivc = s.ivc + 1;
            iv[s.ivc] = limit1 + 2;
        }
    }
    // The g of the orders above NS+1 in w.
    s.kprev = k;
    for (int32_t i = ns + 2; i <= kp1; ++i) {
        const int32_t limit2 = kp2 - i;
        const double temp6 = alpha[i - 1];
        for (int32_t iq = 1; iq <= limit2; ++iq)
            w[iq] = w[iq] - temp6 * w[iq + 1];
        g[i] = w[1];
    }
}

} // namespace

State::State(int32_t neq, double* dum, int32_t* idum)
    : n(neq), ypout(dum + 20), yp(dum + 21 + static_cast<int64_t>(neq)), yy(yp + neq), wt(yy + neq),
      p(wt + neq), phi(p + neq), alpha(dum + 21 + 21 * static_cast<int64_t>(neq)), beta(alpha + 12),
      psi(beta + 12), v(psi + 12), w(v + 12), sig(w + 12), g(sig + 13), gi(g + 13), tstop(dum[0]), h(dum[10]),
      eps(dum[11]), x(dum[12]), xold(gi[11]), hold(gi[12]), told(gi[13]), delsgn(gi[14]), twou(gi[15]),
      fouru(gi[16]), nfe(idum[0]), queryPending(idum[2]), ns(idum[25]), kord(idum[26]), kold(idum[27]),
      init(idum[28]), ksteps(idum[29]), kle4(idum[30]), iquit(idum[31]), kprev(idum[32]), ivc(idum[33]),
      kgi(idum[44]), iv(idum + 34)
{
}

int32_t RPDOA4(RhsFunction f, IntegratorControl* control, State& s, StepOutcome* outcome, double* rpar,
               int32_t* ipar)
{
    const int32_t n = s.n;
    double* const y = s.yy;
    double* const p = s.p;
    double* const yp = s.yp;
    const double* const wt = s.wt;
    double* const beta = s.beta - 1;
    double* const psi = s.psi - 1;
    double* const sig = s.sig - 1;
    double* const g = s.g - 1;
    auto phi = [&s](int32_t i) { return s.column(i); };

    // Block 0: a step or a tolerance too small for the precision; the first
    // step's differences and size.
    *outcome = soToleranceTooSmall;
    if (!(std::fabs(s.h) >= s.fouru * std::fabs(s.x))) {
        s.h = std::copysign(s.fouru * std::fabs(s.x), s.h);
        return 0;
    }
    const double p5eps = 0.5 * s.eps;
    const double round = s.twou * std::sqrt(weightedSquares(y, wt, n));
    if (!finite(round)) {
        *outcome = soNotFinite;
        return 0;
    }
    if (!(p5eps >= round)) {
        s.eps = 2 * round * (1 + s.fouru);
        return 0;
    }
    *outcome = soStep;
    g[1] = 1;
    g[2] = 0.5;
    sig[1] = 1;
    if (s.start) {
        for (int32_t l = 0; l < n; ++l) {
            phi(1)[l] = yp[l];
            phi(2)[l] = 0;
        }
        if (RPDOA5(f, control, n, s.x, s.x + s.h, y, yp, wt, 1, kRoundoff, 1e30, phi(3), phi(4), phi(5),
                   phi(6), rpar, ipar, &s.h, &s.nfe) == 1)
            return failed("RPDOA4");
        s.hold = 0;
        s.kord = 1;
        s.kold = 0;
        s.kprev = 0;
        s.start = false;
        s.phase1 = true;
        s.nornd = true;
        if (p5eps <= 100 * round) {
            s.nornd = false;
            for (int32_t l = 0; l < n; ++l)
                phi(15)[l] = 0;
        }
    }
    int32_t ifail = 0;
    double firstFailedStep = 0; // |H| of the first failed attempt of this step

    for (;;) {
        // Block 1: the coefficients.
        stepCoefficients(s);
        const int32_t k = s.kord, kp1 = k + 1, kp2 = k + 2, km1 = k - 1, km2 = k - 2;
        const int32_t nsp1 = s.ns + 1;

        // Block 2: predict, evaluate, estimate the errors at the orders K,
        // K-1 and K-2 as if the step size had been constant.
        s.ksteps = s.ksteps + 1;
        for (int32_t i = nsp1; i <= k; ++i) {
            const double temp1 = beta[i];
            double* const c = phi(i);
            for (int32_t l = 0; l < n; ++l)
                c[l] = temp1 * c[l];
        }
        for (int32_t l = 0; l < n; ++l) {
            phi(kp2)[l] = phi(kp1)[l];
            phi(kp1)[l] = 0;
            p[l] = 0;
        }
        for (int32_t j = 1; j <= k; ++j) {
            const int32_t i = kp1 - j;
            const double temp2 = g[i];
            double* const ci = phi(i);
            const double* const cn = phi(i + 1);
            for (int32_t l = 0; l < n; ++l) {
                p[l] = p[l] + temp2 * ci[l];
                ci[l] = ci[l] + cn[l];
            }
        }
        if (!s.nornd) {
            double* const c15 = phi(15);
            double* const c16 = phi(16);
            for (int32_t l = 0; l < n; ++l) {
                const double tau = s.h * p[l] - c15[l];
                p[l] = y[l] + tau;
                c16[l] = (p[l] - y[l]) - tau;
            }
        } else {
            for (int32_t l = 0; l < n; ++l)
                p[l] = y[l] + s.h * p[l];
        }
        s.xold = s.x;
        s.x = s.x + s.h;
        const double absh = std::fabs(s.h);
        if (evaluate(f, control, s.x, p, yp, rpar, ipar, &s.nfe) == 1)
            return failed("RPDOA4");

        double erkm2 = 0, erkm1 = 0, erk = 0;
        {
            const double* const c1 = phi(1);
            const double* const ck = phi(k);
            const double* const ckm1 = km2 > 0 ? phi(km1) : nullptr;
            for (int32_t l = 0; l < n; ++l) {
                const double temp3 = 1.0 / wt[l];
                const double temp4 = yp[l] - c1[l];
                if (km2 > 0) {
                    const double e = (ckm1[l] + temp4) * temp3;
                    erkm2 += e * e;
                }
                if (km2 >= 0) {
                    const double e = (ck[l] + temp4) * temp3;
                    erkm1 += e * e;
                }
                const double e = temp4 * temp3;
                erk += e * e;
            }
        }
        if (km2 > 0)
            erkm2 = absh * sig[km1] * kGstr[km2 - 1] * std::sqrt(erkm2);
        if (km2 >= 0)
            erkm1 = absh * sig[k] * kGstr[km1 - 1] * std::sqrt(erkm1);
        const double temp5 = absh * std::sqrt(erk);
        const double err = temp5 * (g[k] - g[kp1]);
        erk = temp5 * sig[kp1] * kGstr[k - 1];
        int32_t knew = k;
        // Lower the order?
        if (km2 > 0) {
            if (std::fmax(erkm1, erkm2) <= erk)
                knew = km1;
        } else if (km2 == 0) {
            if (erkm1 <= 0.5 * erk)
                knew = km1;
        }

        if (err <= s.eps) {
            // Block 4: the step is accepted.  Correct, evaluate, update the
            // differences, then choose the order and step size of the next
            // step.
            s.kold = k;
            s.hold = s.h;
            const double temp1 = s.h * g[kp1];
            const double* const c1 = phi(1);
            if (!s.nornd) {
                double* const c15 = phi(15);
                const double* const c16 = phi(16);
                for (int32_t l = 0; l < n; ++l) {
                    const double temp3 = y[l];
                    const double rho = temp1 * (yp[l] - c1[l]) - c16[l];
                    y[l] = p[l] + rho;
                    c15[l] = (y[l] - p[l]) - rho;
                    p[l] = temp3;
                }
            } else {
                for (int32_t l = 0; l < n; ++l) {
                    const double temp3 = y[l];
                    y[l] = p[l] + temp1 * (yp[l] - c1[l]);
                    p[l] = temp3;
                }
            }
            if (evaluate(f, control, s.x, y, yp, rpar, ipar, &s.nfe) == 1)
                return failed("RPDOA4");
            {
                double* const ckp1 = phi(kp1);
                double* const ckp2 = phi(kp2);
                const double* const d1 = phi(1);
                for (int32_t l = 0; l < n; ++l) {
                    ckp1[l] = yp[l] - d1[l];
                    ckp2[l] = ckp1[l] - ckp2[l];
                }
                for (int32_t i = 1; i <= k; ++i) {
                    double* const ci = phi(i);
                    for (int32_t l = 0; l < n; ++l)
                        ci[l] = ci[l] + ckp1[l];
                }
            }
            // The error at order K+1, unless the start phase raises the order
            // anyway, the order is to be lowered, or the step size changed
            // too recently for the estimate to hold.  An estimate that is not
            // a number never raises the order.
            double erkp1 = 0;
            if (knew == km1 || k == kMaxOrder)
                s.phase1 = false;
            enum { raise, lower, keep } choice = keep;
            if (s.phase1) {
                choice = raise;
            } else if (knew == km1) {
                choice = lower;
            } else if (kp1 <= s.ns) {
                erkp1 = absh * kGstr[kp1 - 1] * std::sqrt(weightedSquares(phi(kp2), wt, n));
                if (k == 1) {
                    if (erkp1 < 0.5 * erk)
                        choice = raise;
                } else if (erkm1 <= erk && erkm1 <= erkp1) {
                    choice = lower;
                } else if (erkp1 < erk && k != kMaxOrder) {
                    choice = raise;
                }
            }
            if (choice == raise) {
                s.kord = kp1;
                erk = erkp1;
            } else if (choice == lower) {
                s.kord = km1;
                erk = erkm1;
            }
            // The step size for the new order.
            double hnew = s.h + s.h;
            if (!s.phase1 && !(p5eps >= erk * kTwo[s.kord])) {
                hnew = s.h;
                if (!(p5eps >= erk)) {
                    const double r = std::pow(p5eps / erk, 1.0 / (s.kord + 1));
                    const double factor = r > 0.9 ? 0.9 : r >= 0.5 ? r : 0.5;
                    hnew = std::copysign(std::fmax(absh * factor, s.fouru * std::fabs(s.x)), s.h);
                }
            }
            s.h = hnew;
            return 0;
        }

        // Block 3: the step is rejected.  Restore X, PHI and PSI; the third
        // failure in a row sets the order to 1, later ones try the optimal
        // step size.  An error that is not a number halves the step; once the
        // step is negligible (or 0) beside X or the first failed step, no
        // step is possible.
        s.phase1 = false;
        s.x = s.xold;
        for (int32_t i = 1; i <= k; ++i) {
            const double temp1 = 1.0 / beta[i];
            double* const ci = phi(i);
            const double* const cn = phi(i + 1);
            for (int32_t l = 0; l < n; ++l)
                ci[l] = temp1 * (ci[l] - cn[l]);
        }
        for (int32_t i = 2; i <= k; ++i)
            psi[i - 1] = psi[i] - s.h;
        ifail = ifail + 1;
        if (ifail == 1)
            firstFailedStep = std::fabs(s.h);
        const bool finiteError = finite(err) && finite(erk);
        double temp2 = 0.5;
        if (ifail > 3 && finiteError && p5eps < 0.25 * erk)
            temp2 = std::sqrt(p5eps / erk);
        if (ifail >= 3)
            knew = 1;
        s.h = temp2 * s.h;
        s.kord = knew;
        s.ns = 0;
        const double floor = s.fouru * std::fabs(s.x);
        if (!finiteError &&
            (s.h == 0 || std::fabs(s.h) < s.fouru * std::fmax(std::fabs(s.x), firstFailedStep))) {
            s.h = std::copysign(floor, s.h);
            *outcome = soNotFinite;
            return 0;
        }
        if (std::fabs(s.h) < floor) {
            s.h = std::copysign(floor, s.h);
            s.eps = s.eps + s.eps;
            *outcome = soToleranceTooSmall;
            return 0;
        }
    }
}

int32_t RPDOA5(RhsFunction f, IntegratorControl* control, int32_t neq, double a, double b, const double* y,
               const double* yprime, const double* etol, int32_t morder, double small, double big,
               double* spy, double* pv, double* yp, double* sf, double* rpar, int32_t* ipar, double* h,
               int32_t* nfe)
{
    const double dx = b - a, absdx = std::fabs(dx);
    const double relper = std::pow(small, 0.375);

    // A bound on the derivative of f with respect to t, and on f itself,
    // from one evaluation at a perturbed time.
    double da =
        std::copysign(std::fmax(std::fmin(relper * std::fabs(a), absdx), 100 * small * std::fabs(a)), dx);
    if (da == 0)
        da = relper * dx;
    if (evaluate(f, control, a + da, y, sf, rpar, ipar, nfe) == 1)
        return failed("RPDOA5");
    for (int32_t j = 0; j < neq; ++j)
        yp[j] = sf[j] - yprime[j];
    double delf = RPDOA6(yp, neq);
    double dfdxb = big;
    if (delf < big * std::fabs(da))
        dfdxb = delf / std::fabs(da);
    double fbnd = RPDOA6(sf, neq);

    // A local Lipschitz constant from up to three perturbed evaluations
    // (two when NEQ = 1); a difference that reaches BIG times the
    // perturbation, or is not a number, stops with the estimate BIG.
    double dely = relper * RPDOA6(y, neq);
    if (dely == 0)
        dely = relper;
    dely = std::copysign(dely, dx);
    delf = RPDOA6(yprime, neq);
    fbnd = std::fmax(fbnd, delf);
    if (delf == 0) {
        for (int32_t j = 0; j < neq; ++j) {
            spy[j] = 0;
            yp[j] = 1;
        }
        delf = RPDOA6(yp, neq);
    } else {
        for (int32_t j = 0; j < neq; ++j) {
            spy[j] = yprime[j];
            yp[j] = yprime[j];
        }
    }
    double dfdub = 0;
    const int32_t lk = neq + 1 < 3 ? neq + 1 : 3;
    for (int32_t k = 1; k <= lk; ++k) {
        for (int32_t j = 0; j < neq; ++j)
            pv[j] = y[j] + dely * (yp[j] / delf);
        if (k == 2) {
            if (evaluate(f, control, a + da, pv, yp, rpar, ipar, nfe) == 1)
                return failed("RPDOA5");
            for (int32_t j = 0; j < neq; ++j)
                pv[j] = yp[j] - sf[j];
        } else {
            if (evaluate(f, control, a, pv, yp, rpar, ipar, nfe) == 1)
                return failed("RPDOA5");
            for (int32_t j = 0; j < neq; ++j)
                pv[j] = yp[j] - yprime[j];
        }
        fbnd = std::fmax(fbnd, RPDOA6(yp, neq));
        delf = RPDOA6(pv, neq);
        if (!(delf < big * std::fabs(dely))) {
            dfdub = big;
            break;
        }
        dfdub = std::fmax(dfdub, delf / std::fabs(dely));
        if (k == lk)
            break;
        // The next perturbation vector.
        if (delf == 0)
            delf = 1;
        for (int32_t j = 0; j < neq; ++j) {
            double dy;
            if (k == 2) {
                dy = y[j];
                if (dy == 0)
                    dy = dely / relper;
            } else {
                dy = std::fabs(pv[j]);
                if (dy == 0)
                    dy = delf;
            }
            if (spy[j] == 0)
                spy[j] = yp[j];
            if (spy[j] != 0)
                dy = std::copysign(dy, spy[j]);
            yp[j] = dy;
        }
        delf = RPDOA6(yp, neq);
    }

    // A bound on the second derivative, and the tolerance level in the
    // middle of the weights' range.
    const double ydpb = dfdxb + dfdub * fbnd;
    double tolmin = big, tolsum = 0;
    for (int32_t k = 0; k < neq; ++k) {
        const double tolexp = std::log10(etol[k]);
        tolmin = std::fmin(tolmin, tolexp);
        tolsum += tolexp;
    }
    const double tolp = std::pow(10.0, 0.5 * (tolsum / neq + tolmin) / (morder + 1));

    double step = absdx;
    if (ydpb == 0 && fbnd == 0) {
        if (tolp < 1)
            step = absdx * tolp;
    } else if (ydpb == 0) {
        if (tolp < fbnd * absdx)
            step = tolp / fbnd;
    } else {
        const double srydpb = std::sqrt(0.5 * ydpb);
        if (tolp < srydpb * absdx)
            step = tolp / srydpb;
    }
    if (step * dfdub > 1)
        step = 1 / dfdub;
    step = std::fmax(step, 100 * small * std::fabs(a));
    if (step == 0)
        step = small * std::fabs(b);
    *h = std::copysign(step, dx);
    return 0;
}

int32_t RPDOA3(double x, const double* y, double xout, double* yout, double* ypout, int32_t neqn,
               int32_t kold, const double* phi, int32_t ivc, const int32_t* iv, int32_t kgi, const double* gi,
               const double* alpha, const double* og, const double* ow, double ox, const double* oy)
{
    // 1-based views of the coefficient vectors.
    alpha -= 1;
    og -= 1;
    ow -= 1;
    gi -= 1;
    iv -= 1;
    auto column = [phi, neqn](int32_t i) { return phi + static_cast<int64_t>(i - 1) * neqn; };
    const int32_t kp1 = kold + 1, kp2 = kold + 2;
    const double hi = xout - ox, h = x - ox;
    const double xi = hi / h, xim1 = xi - 1;

    double w[14] = {}, g[14] = {}, c[14] = {};
    double xiq = xi, temp1 = 1;
    for (int32_t iq = 1; iq <= kp1; ++iq) {
        xiq = xi * xiq;
        temp1 = iq * (iq + 1);
        w[iq] = xiq / temp1;
    }
    // The double integral term.
    double gdi;
    if (kold <= kgi) {
        gdi = gi[kold];
    } else {
        int32_t m;
        if (ivc > 0) {
            const int32_t iw = iv[ivc];
            gdi = ow[iw];
            m = kold - iw + 3;
        } else {
            gdi = 1.0 / temp1;
            m = 2;
        }
        for (int32_t i = m; i <= kold; ++i)
            gdi = ow[kp2 - i] - alpha[i] * gdi;
    }
    g[1] = xi;
    g[2] = 0.5 * xi * xi;
    c[1] = 1;
    c[2] = xi;
    for (int32_t i = 2; i <= kold; ++i) {
        const double alp = alpha[i];
        const double gamma = 1 + xim1 * alp;
        const int32_t limit1 = kp2 - i;
        for (int32_t iq = 1; iq <= limit1; ++iq)
            w[iq] = gamma * w[iq] - alp * w[iq + 1];
        g[i + 1] = w[1];
        c[i + 1] = gamma * c[i];
    }
    const double sigma = (w[2] - xim1 * w[1]) / gdi;
    const double rmu = xim1 * c[kp1] / gdi;
    const double hmu = rmu / h;
    for (int32_t l = 0; l < neqn; ++l) {
        yout[l] = 0;
        ypout[l] = 0;
    }
    for (int32_t j = 1; j <= kold; ++j) {
        const int32_t i = kp2 - j;
        const double gdif = og[i] - og[i - 1];
        const double temp2 = (g[i] - g[i - 1]) - sigma * gdif;
        const double temp3 = (c[i] - c[i - 1]) + rmu * gdif;
        const double* const ci = column(i);
        for (int32_t l = 0; l < neqn; ++l) {
            yout[l] = yout[l] + temp2 * ci[l];
            ypout[l] = ypout[l] + temp3 * ci[l];
        }
    }
    const double* const c1 = column(1);
    for (int32_t l = 0; l < neqn; ++l) {
        yout[l] = ((1 - sigma) * oy[l] + sigma * y[l]) + h * (yout[l] + (g[1] - sigma * og[1]) * c1[l]);
        ypout[l] = hmu * (oy[l] - y[l]) + (ypout[l] + (c[1] + rmu * og[1]) * c1[l]);
    }
    return 0;
}

double RPDOA6(const double* v, int32_t n)
{
    double norm = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double a = std::fabs(v[k]);
        if (std::isnan(a))
            return a;
        if (a > norm)
            norm = a;
    }
    return norm;
}

} // namespace deabm
