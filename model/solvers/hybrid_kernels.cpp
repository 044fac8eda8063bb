// Dense kernels of the hybrid nonlinear solver (Householder QR with column
// pivoting, Q, dogleg, rank-one update and its rotations).  Written with
// 1-based indices through small accessors; offsets in 64 bits.
#include "model/solvers/hybrid_kernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "integrators/linalg/scaled_norm.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// Non-owning, column-major view. The operator is const yet hands out a writable reference, because
// only the pointer is held constant.
struct Matrix {
    double* a;
    int32_t ld;
    // With ld = 10, element (2, 3) is a[21]. The cast comes before the product, so a large ld
    // times j cannot overflow 32 bits.
    double& operator()(int32_t i, int32_t j) const { return a[(static_cast<int64_t>(j) - 1) * ld + (i - 1)]; }
};

double columnNorm(int32_t count, const double* start) { return scaled_norm2_unit(count, start); }

} // namespace

// Factors A P = Q R in place. Below and on the diagonal a keeps the Householder vectors that formQ
// expands, above it the strict upper part of R; the diagonal of R goes to rdiag. ipvt[j - 1] is
// the original number of the column now at j, while acnorm stays in the original column order.
void qrPivotFactor(int32_t m, int32_t n, double* a, int32_t lda, int32_t* ipvt, double* rdiag, double* acnorm,
                   double* wa)
{
    Matrix A{a, lda};
    for (int32_t j = 1; j <= n; ++j) {
        acnorm[j - 1] = columnNorm(m, &A(1, j));
        rdiag[j - 1] = acnorm[j - 1];
        wa[j - 1] = rdiag[j - 1];
        ipvt[j - 1] = j;
    }
    const int32_t minmn = std::min(m, n);
    for (int32_t j = 1; j <= minmn; ++j) {
        int32_t kmax = j;
        // Only a strictly larger norm wins, so the leftmost of equal columns is taken and no
        // needless swap happens.
        for (int32_t k = j; k <= n; ++k)
            if (rdiag[k - 1] > rdiag[kmax - 1])
                kmax = k;
        if (kmax != j) {
            for (int32_t i = 1; i <= m; ++i)
                std::swap(A(i, j), A(i, kmax));
            // A one-way copy is enough: rdiag[j - 1] is overwritten at the end of this step and
            // wa[j - 1] is not read again.
            rdiag[kmax - 1] = rdiag[j - 1];
            wa[kmax - 1] = wa[j - 1];
            std::swap(ipvt[j - 1], ipvt[kmax - 1]);
        }
        double ajnorm = columnNorm(m - j + 1, &A(j, j));
        if (ajnorm != 0.0) {
            // ajnorm takes the sign of the diagonal, so the scaled diagonal is not negative and
            // adding 1 cannot cancel. Column (3, 4) has norm 5 and becomes (0.6, 0.8), then the
            // vector (1.6, 0.8); the diagonal of R is -5.
            if (A(j, j) < 0.0)
                ajnorm = -ajnorm;
            for (int32_t i = j; i <= m; ++i)
                A(i, j) /= ajnorm;
            A(j, j) += 1.0;
            for (int32_t k = j + 1; k <= n; ++k) {
                double sum = 0.0;
                for (int32_t i = j; i <= m; ++i)
                    sum += A(i, j) * A(i, k);
                const double temp = sum / A(j, j);
                for (int32_t i = j; i <= m; ++i)
                    A(i, k) -= temp * A(i, j);
                // Takes the row just finished out of the remaining norm without a new pass: norm 5
                // with A(j, k) = 3 gives t = 0.6 and leaves 4.
                if (rdiag[k - 1] != 0.0) {
                    const double t = A(j, k) / rdiag[k - 1];
                    rdiag[k - 1] *= std::sqrt(std::max(0.0, 1.0 - t * t));
                    const double q = rdiag[k - 1] / wa[k - 1];
                    // wa holds the norm last computed in full. Once the updated one has shrunk to
                    // roughly 1e-7 of it, cancellation has used up its digits, so it is computed
                    // afresh.
                    if (0.05 * q * q <= kEpsilon) {
                        rdiag[k - 1] = columnNorm(m - j, &A(j + 1, k));
                        wa[k - 1] = rdiag[k - 1];
                    }
                }
            }
        }
        rdiag[j - 1] = -ajnorm;
    }
}

// Expands the vectors left by qrPivotFactor into the full m by m matrix Q, in the same storage. wa
// needs m elements.
void formQ(int32_t m, int32_t n, double* q, int32_t ldq, double* wa)
{
    Matrix Q{q, ldq};
    const int32_t minmn = std::min(m, n);
    for (int32_t j = 2; j <= minmn; ++j)
        for (int32_t i = 1; i < j; ++i)
            Q(i, j) = 0.0;
    for (int32_t j = n + 1; j <= m; ++j) {
        for (int32_t i = 1; i <= m; ++i)
            Q(i, j) = 0.0;
        Q(j, j) = 1.0;
    }
    // Going backwards, columns and rows before k are still those of the identity, so each
    // reflection has to touch only the block from k to m.
    for (int32_t k = minmn; k >= 1; --k) {
        for (int32_t i = k; i <= m; ++i) {
            // The vector is moved to wa first, since its column of Q is about to be overwritten.
            wa[i - 1] = Q(i, k);
            Q(i, k) = 0.0;
        }
        Q(k, k) = 1.0;
        // A zero head marks a column that was already zero when factored: its reflection is the
        // identity, and dividing by it below would fail.
        if (wa[k - 1] == 0.0)
            continue;
        for (int32_t j = k; j <= m; ++j) {
            double sum = 0.0;
            for (int32_t i = k; i <= m; ++i)
                sum += Q(i, j) * wa[i - 1];
            const double temp = sum / wa[k - 1];
            for (int32_t i = k; i <= m; ++i)
                Q(i, j) -= temp * wa[i - 1];
        }
    }
}

// Chooses x within the length delta, measured as the norm of diag * x: the Gauss-Newton point if
// it fits, otherwise a mix of it and the gradient step. r holds the upper triangle by rows; diag
// must have no zeros.
void doglegStep(int32_t n, const double* r, const double* diag, const double* qtb, double delta, double* x,
                double* wa1, double* wa2)
{
    // Gauss-Newton direction by back substitution on R x = qtb; `scale` keeps
    // a direction that would overflow finite (applied to qtb as well, so x
    // stays a scaled solution).
    double scale = 1.0;
    for (int32_t j = n; j >= 1; --j) {
        double sum = 0.0;
        for (int32_t i = j + 1; i <= n; ++i)
            sum += r[packedIndex(n, j, i)] * x[i - 1];
        double temp = r[packedIndex(n, j, j)];
        // A zero pivot is replaced by a tiny value relative to the largest element of its column,
        // or by kEpsilon itself for a zero column, so the substitution can go on.
        if (temp == 0.0) {
            for (int32_t i = 1; i <= j; ++i)
                temp = std::max(temp, std::fabs(r[packedIndex(n, i, j)]));
            temp = kEpsilon * temp;
            if (temp == 0.0)
                temp = kEpsilon;
        }
        x[j - 1] = (scale * qtb[j - 1] - sum) / temp;
        if (std::fabs(x[j - 1]) > 1e200) {
            scale *= 1e-50;
            for (int32_t i = j; i <= n; ++i)
                x[i - 1] *= 1e-50;
        }
    }
    for (int32_t j = 1; j <= n; ++j) {
        wa1[j - 1] = 0.0;
        wa2[j - 1] = diag[j - 1] * x[j - 1];
    }
    const double qnorm = scaled_norm2_unit(n, wa2);
    if (qnorm <= delta && scale == 1.0)
        return;

    // Scaled gradient direction R'qtb / diag.
    for (int32_t j = 1; j <= n; ++j) {
        const double temp = qtb[j - 1];
        for (int32_t i = j; i <= n; ++i)
            wa1[i - 1] += r[packedIndex(n, j, i)] * temp;
        wa1[j - 1] /= diag[j - 1];
    }
    const double gnorm = scaled_norm2_unit(n, wa1);
    double sgnorm = 0.0;
    double alpha = delta / qnorm;
    if (gnorm != 0.0) {
        // wa1 becomes a direction whose diag-scaled length is 1, so the factor put on it later is
        // directly a step length.
        for (int32_t j = 1; j <= n; ++j)
            wa1[j - 1] = (wa1[j - 1] / gnorm) / diag[j - 1];
        for (int32_t j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int32_t i = j; i <= n; ++i)
                sum += r[packedIndex(n, j, i)] * wa1[i - 1];
            wa2[j - 1] = sum;
        }
        const double temp = scaled_norm2_unit(n, wa2);
        // Length that minimizes the linear model along the gradient. Two divisions avoid squaring
        // temp, which could overflow or underflow.
        sgnorm = (gnorm / temp) / temp;
        alpha = 0.0;
        if (sgnorm < delta) {
            const double bnorm = scaled_norm2_unit(n, qtb);
            const double dq = delta / qnorm;
            const double sd = sgnorm / delta;
            double t = (bnorm / gnorm) * (bnorm / qnorm) * sd;
            // Solves for the point where the line between both steps meets the bound. With delta =
            // 1, qnorm = 2, sgnorm = 0.5 and a first t of 0.5, t becomes 1.125 and alpha 1/3; for
            // parallel steps the length is 2/3 * 0.5 + 1/3 * 2 = 1.
            t = t - dq * sd * sd + std::sqrt((t - dq) * (t - dq) + (1.0 - dq * dq) * (1.0 - sd * sd));
            alpha = (dq * (1.0 - sd * sd)) / t;
        }
    }
    // A scaled-down Gauss-Newton point lies far outside the bound: the step is
    // the (clipped) gradient step.
    if (scale != 1.0 || !std::isfinite(alpha))
        alpha = 0.0;
    const double temp = (1.0 - alpha) * std::min(sgnorm, delta);
    for (int32_t j = 1; j <= n; ++j)
        x[j - 1] = temp * wa1[j - 1] + alpha * x[j - 1];
}

// Restores the triangle after adding u v' to s, by rotations from the right. v and w return those
// rotations encoded for applyRotations, so both must reach it unchanged. Returns true when a
// diagonal element of the new s is exactly zero.
bool rankOneUpdate(int32_t n, double* s, const double* u, double* v, double* w)
{
    const double giant = DBL_MAX;
    // s is R' lower triangular by columns = R by rows; column j of s starts at
    // the diagonal position of row j of R.
    int64_t jj = packedIndex(n, n, n);
    w[n - 1] = s[jj];
    // Rotate v into a multiple of the n-th unit vector, building a spike in w.
    for (int32_t j = n - 1; j >= 1; --j) {
        // Column j holds n - j + 1 elements: for n = 3, jj goes back by 2 and then by 3.
        jj -= (n - j + 1);
        w[j - 1] = 0.0;
        if (v[j - 1] == 0.0)
            continue;
        double sn, cs, tau;
        if (std::fabs(v[n - 1]) < std::fabs(v[j - 1])) {
            const double cotan = v[n - 1] / v[j - 1];
            sn = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
            cs = sn * cotan;
            // One number stores the rotation: 1 / cs here, sn in the other branch. With v[j - 1] =
            // 4 and v[n - 1] = 3, sn = 0.8, cs = 0.6 and tau = 1.667. If 1 / cs would overflow,
            // tau stays 1, which decodes as sn = 1, cs = 0.
            tau = 1.0;
            if (std::fabs(cs) * giant > 1.0)
                tau = 1.0 / cs;
        } else {
            const double tn = v[j - 1] / v[n - 1];
            cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
            sn = cs * tn;
            tau = sn;
        }
        v[n - 1] = sn * v[j - 1] + cs * v[n - 1];
        v[j - 1] = tau;
        int64_t l = jj;
        for (int32_t i = j; i <= n; ++i, ++l) {
            const double temp = cs * s[l] - sn * w[i - 1];
            w[i - 1] = sn * s[l] + cs * w[i - 1];
            s[l] = temp;
        }
    }
    // v now has weight only in its last element, so the whole rank-one term falls into the last
    // column, which w holds.
    for (int32_t i = 1; i <= n; ++i)
        w[i - 1] += v[n - 1] * u[i - 1];
    // Eliminate the spike.
    bool sing = false;
    for (int32_t j = 1; j <= n - 1; ++j) {
        if (w[j - 1] != 0.0) {
            double sn, cs, tau;
            if (std::fabs(s[jj]) < std::fabs(w[j - 1])) {
                const double cotan = s[jj] / w[j - 1];
                sn = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                cs = sn * cotan;
                tau = 1.0;
                if (std::fabs(cs) * giant > 1.0)
                    tau = 1.0 / cs;
            } else {
                const double tn = w[j - 1] / s[jj];
                cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
                sn = cs * tn;
                tau = sn;
            }
            int64_t l = jj;
            for (int32_t i = j; i <= n; ++i, ++l) {
                const double temp = cs * s[l] + sn * w[i - 1];
                w[i - 1] = -sn * s[l] + cs * w[i - 1];
                s[l] = temp;
            }
            w[j - 1] = tau;
        }
        // Tested for skipped columns too, since an unrotated diagonal may already be zero.
        if (s[jj] == 0.0)
            sing = true;
        jj += (n - j + 1);
    }
    s[jj] = w[n - 1];
    if (s[jj] == 0.0)
        sing = true;
    return sing;
}

// Multiplies a from the right by the rotations of rankOneUpdate, each mixing columns j and n. The
// loops must keep its order: v from n - 1 down, then w from 1 up.
void applyRotations(int32_t m, int32_t n, double* a, int32_t lda, const double* v, const double* w)
{
    Matrix A{a, lda};
    for (int32_t j = n - 1; j >= 1; --j) {
        double cs, sn;
        // Above 1 in magnitude the value is 1 / cs, otherwise sn; a stored 0 gives the identity,
        // matching the columns rankOneUpdate skipped.
        if (std::fabs(v[j - 1]) > 1.0) {
            cs = 1.0 / v[j - 1];
            sn = std::sqrt(1.0 - cs * cs);
        } else {
            sn = v[j - 1];
            cs = std::sqrt(1.0 - sn * sn);
        }
        for (int32_t i = 1; i <= m; ++i) {
            const double temp = cs * A(i, j) - sn * A(i, n);
            A(i, n) = sn * A(i, j) + cs * A(i, n);
            A(i, j) = temp;
        }
    }
    for (int32_t j = 1; j <= n - 1; ++j) {
        double cs, sn;
        if (std::fabs(w[j - 1]) > 1.0) {
            cs = 1.0 / w[j - 1];
            sn = std::sqrt(1.0 - cs * cs);
        } else {
            sn = w[j - 1];
            cs = std::sqrt(1.0 - sn * sn);
        }
        for (int32_t i = 1; i <= m; ++i) {
            // The sign of sn is opposite to the first loop, as in the elimination of the spike.
            const double temp = cs * A(i, j) + sn * A(i, n);
            A(i, n) = -sn * A(i, j) + cs * A(i, n);
            A(i, j) = temp;
        }
    }
}
