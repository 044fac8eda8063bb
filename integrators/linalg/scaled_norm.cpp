// Scaled Euclidean norm: the sum of squares is kept relative to the largest
// magnitude seen so far, and rescaled whenever a larger one appears.
#include "integrators/linalg/scaled_norm.h"

#include <cfloat>
#include <cmath>

extern "C" {

double scaled_norm2_byval(int32_t n, const double* x, int32_t incx)
{
    if (n <= 0 || incx <= 0)
        return 0.0;
    if (n == 1)
        return std::isfinite(x[0]) ? std::fabs(x[0]) : DBL_MAX;
    double scale = 0.0;
    double ssq = 1.0;
    for (int64_t i = 0, k = 0; i < n; ++i, k += incx) {
        const double v = x[k];
        if (!std::isfinite(v))
            return DBL_MAX;
        if (v == 0.0)
            continue;
        const double a = std::fabs(v);
        if (scale < a) {
            const double r = scale / a;
            ssq = 1.0 + ssq * r * r;
            scale = a;
        } else {
            const double r = a / scale;
            ssq += r * r;
        }
    }
    return scale * std::sqrt(ssq);
}

double scaled_norm2(const int32_t* n, const double* x, const int32_t* incx)
{
    return scaled_norm2_byval(*n, x, *incx);
}

double scaled_norm2_unit(int32_t n, const double* x) { return scaled_norm2_byval(n, x, 1); }

} // extern "C"
