// Dense LU decomposition and substitution for TLM_MATRIX.
//
// The decomposition is Crout's method: for each column j the upper part
// (i < j) and then the lower part with the pivot search are reduced by the
// products with the earlier columns; rows are scaled implicitly by the inverse
// of their largest magnitude when the pivot is chosen.  A pivot exactly 0.0
// makes the matrix singular: no tiny value is substituted.
#include "level0/engine/tlm_matrix.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <ios>

// Solves a dense linear system by factoring the matrix in place and substituting a right-hand
// side. The null pointers carry the state: pivots_ is set once a_ holds the factors, and x_ is set
// once a solution exists. Callers fill every coefficient and right-hand value, call solve(), which
// factors on demand, then read solution(). Asking for rhs() drops x_ but keeps the factors, so
// another right-hand side costs only the two substitution passes.
TLM_MATRIX::TLM_MATRIX(uint32_t n) : n_(n)
{
    if (n > 0) {
        a_ = new double[static_cast<size_t>(n) * n];
        b_ = new double[n];
    }
}

TLM_MATRIX::~TLM_MATRIX()
{
    delete[] a_;
    delete[] b_;
    delete[] pivots_;
    delete[] x_;
}

double* TLM_MATRIX::element(uint32_t i, uint32_t j)
{
    assert(i < n_ && j < n_);
    // The index is computed in size_t, since i * n_ could overflow 32 bits for a large order.
    return a_ + static_cast<size_t>(i) * n_ + j;
}

double* TLM_MATRIX::row(uint32_t i) { return element(i, 0); }

double* TLM_MATRIX::rhs(uint32_t i)
{
    assert(i < n_);
    delete[] x_;
    x_ = nullptr;
    return b_ + i;
}

double* TLM_MATRIX::rhs_value(uint32_t i)
{
    assert(i < n_);
    return b_ + i;
}

double TLM_MATRIX::solution(uint32_t i) const
{
    assert(x_ != nullptr && i < n_);
    return x_[i];
}

int TLM_MATRIX::decompose()
{
    if (a_ == nullptr)
        return 1;
    const uint32_t n = n_;
    delete[] pivots_;
    pivots_ = new uint32_t[n];
    double* scale = new double[n];
    // Row-major access to a_, which ends up holding both factors: U on and above the diagonal, L
    // below it with its unit diagonal left out.
    auto A = [this, n](uint32_t i, uint32_t j) -> double& { return a_[static_cast<size_t>(i) * n + j]; };

    bool singular = false;
    for (uint32_t i = 0; i < n && !singular; ++i) {
        double big = 0.0;
        for (uint32_t j = 0; j < n; ++j)
            big = std::fmax(big, std::fabs(A(i, j)));
        // A row of zeros has no inverse scale and already proves the matrix singular.
        if (big == 0.0)
            singular = true;
        else
            scale[i] = 1.0 / big;
    }
    for (uint32_t j = 0; j < n && !singular; ++j) {
        for (uint32_t i = 0; i < j; ++i) {
            double sum = A(i, j);
            for (uint32_t k = 0; k < i; ++k)
                sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
        }
        double big = 0.0;
        uint32_t pivot = j;
        for (uint32_t i = j; i < n; ++i) {
            double sum = A(i, j);
            for (uint32_t k = 0; k < j; ++k)
                sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
            // Scaling compares rows by relative size. For rows (2, 1000) and (1, 1) the merits in
            // column 0 are 0.002 and 1, so the second row becomes the pivot although 2 is larger
            // than 1.
            double merit = scale[i] * std::fabs(sum);
            if (merit >= big) {
                big = merit;
                pivot = i;
            }
        }
        if (pivot != j) {
            // Whole rows are exchanged, including multipliers already stored in earlier columns,
            // so that L stays consistent with the recorded pivots.
            for (uint32_t k = 0; k < n; ++k)
                std::swap(A(pivot, k), A(j, k));
            // Row j is finished and its scale is not read again, so one copy is enough instead of
            // a swap.
            scale[pivot] = scale[j];
        }
        pivots_[j] = pivot;
        if (A(j, j) == 0.0) {
            singular = true;
            break;
        }
        if (j != n - 1) {
            double inv = 1.0 / A(j, j);
            for (uint32_t i = j + 1; i < n; ++i)
                A(i, j) *= inv;
        }
    }
    delete[] scale;
    // A null pivots_ tells decomposed() and solve() that no usable factors exist.
    if (singular) {
        delete[] pivots_;
        pivots_ = nullptr;
        return 1;
    }
    return 0;
}

int TLM_MATRIX::solve()
{
    if (b_ == nullptr || x_ != nullptr)
        return 0;
    if (pivots_ == nullptr && decompose() != 0)
        return 1;
    const uint32_t n = n_;
    x_ = new double[n];
    // The work is done on a copy, so b_ keeps the right-hand side.
    std::memcpy(x_, b_, sizeof(double) * n);
    auto A = [this, n](uint32_t i, uint32_t j) { return a_[static_cast<size_t>(i) * n + j]; };
    // Forward pass; elements before the first non-zero one are skipped.
    bool started = false;
    uint32_t first = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Replays the row exchanges in the order decompose() made them: the value at p is taken
        // for step i and the displaced one moves to p.
        uint32_t p = pivots_[i];
        double sum = x_[p];
        x_[p] = x_[i];
        if (started) {
            for (uint32_t j = first; j < i; ++j)
                sum -= A(i, j) * x_[j];
        } else if (sum != 0.0) {
            started = true;
            first = i;
        }
        x_[i] = sum;
    }
    // Back substitution through U. The divisor cannot be 0.0, because decompose() refuses such a
    // pivot.
    for (uint32_t i = n; i-- > 0;) {
        double sum = x_[i];
        for (uint32_t j = i + 1; j < n; ++j)
            sum -= A(i, j) * x_[j];
        x_[i] = sum / A(i, i);
    }
    return 0;
}

void TLM_MATRIX::print(std::ostream& out) const
{
    // The caller's stream format is saved here and put back at the end. Once decomposed, the
    // matrix printed is the stored factors, not the original coefficients.
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize precision = out.precision();
    const std::streamsize width = out.width();
    out.setf(std::ios_base::scientific, std::ios_base::floatfield);
    out.precision(10);
    out.width(10);
    if (x_ != nullptr) {
        for (uint32_t i = 0; i < n_; ++i)
            out << x_[i] << '\t';
    } else {
        for (uint32_t i = 0; i < n_; ++i) {
            const bool first = i == 0, last = i + 1 == n_;
            out << (first ? "/" : last ? "\\" : "|");
            for (uint32_t j = 0; j < n_; ++j)
                out << a_[static_cast<size_t>(i) * n_ + j] << '\t';
            if (first)
                out << "\\/" << b_[i] << "\\\n";
            else if (last)
                out << "/\\" << b_[i] << "/\n";
            else
                out << "||" << b_[i] << "|\n";
        }
    }
    out.flags(flags);
    out.precision(precision);
    out.width(width);
}
