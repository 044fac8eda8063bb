// Table interpolation: the common checks, the interval searches from the
// cached index, the 1-D spline segment, the 2-D bicubic patch, and the time
// tables with their events.
//
// The searches step four abscissas at a time before their last single steps;
// in an increasing column that ends where single steps would end.
#include "model/tables/table_interpolation.h"

#include <cmath>
#include <cstdlib>

#include "model/delays/time_events.h"
#include "model/external/external_functions.h"
#include "model/tables/table_registry.h"

namespace {

#define TNAME "%.400s"

// Element access to a table's storage, rows and columns from 1.
struct TableView {
    const double* data;
    int32_t nrow, ncol, columnMajor;
    double at(int32_t i, int32_t j) const
    {
        return columnMajor != 0 ? data[static_cast<int64_t>(j - 1) * nrow + (i - 1)]
                                : data[static_cast<int64_t>(i - 1) * ncol + (j - 1)];
    }
};
TableView viewOf(const TableRecord& t) { return {t.data, t.rows, t.columns, t.columnMajor}; }

const char* const kPurpose[] = {"time-interpolation", "1D-interpolation", "2D-interpolation"};

// Checks 1 and 2: the registered table of the id, of the kind asked for.
TableRecord& checkedTable(double idArgument, int32_t kind)
{
    const int32_t id = roundCarried(idArgument);
    const int32_t last = tableLastId();
    if (id < 0 || id > last)
        tableError("ID (= %d) of a table is not in the range 0 .. %d\n", id, last > 0 ? last : 0);
    TableRecord& t = tableRecord(id);
    if (t.kind != kind)
        tableError("Table \"" TNAME
                   "(%d,%d)\" is not defined for %s\n(table defined for %dD-interpolation).\n",
                   tableName(t), t.rows, t.columns, kPurpose[kind], t.kind);
    return t;
}

// Check 3: the column, 2..ncol.
int32_t checkedColumn(const TableRecord& t, double columnArgument, const char* prefix)
{
    const int32_t c = roundCarried(columnArgument);
    if (c < 2 || c > t.columns)
        tableError("%sTable \"" TNAME "(%d,%d)\" is used for %s\nin column %d, which is out of range.\n",
                   prefix, tableName(t), t.rows, t.columns, kPurpose[t.kind], c);
    return c;
}

void notStrictColumn(const TableRecord& t, int32_t i, const char* numberFormat)
{
    const TableView v = viewOf(t);
    const char* name = tableName(t);
    char format[400];
    std::snprintf(format, sizeof format,
                  "The values of the first column of table \"%s(%%d,%%d)\" are\nNOT STRICT monotonically "
                  "increasing because\n   %s(%%d,1) (=%s) >=\n   %s(%%d,1) (=%s).\n",
                  TNAME, TNAME, numberFormat, TNAME, numberFormat);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    tableError(format, name, t.rows, t.columns, name, i, v.at(i, 1), name, i + 1, v.at(i + 1, 1));
#pragma GCC diagnostic pop
}

void notStrictRow(const TableRecord& t, int32_t j)
{
    const TableView v = viewOf(t);
    const char* name = tableName(t);
    tableError("The values of the first row of table \"" TNAME "(%d,%d)\" are\nNOT STRICT monotonically "
               "increasing because\n   " TNAME "(1,%d) (=%e) >=\n   " TNAME "(1,%d) (=%e).\n",
               name, t.rows, t.columns, name, j, v.at(1, j), name, j + 1, v.at(1, j + 1));
}

int32_t clampIndex(int32_t i, int32_t lo, int32_t hi) { return i < lo ? lo : (i > hi ? hi : i); }

// Linear search of an interval index i in lo..hi against the abscissas
// x(lo)..x(hi + 1): forward while x(i+1) < u, backward while u < x(i).
template <typename X> int32_t linearSearch(int32_t i, int32_t lo, int32_t hi, double u, X x)
{
    i = clampIndex(i, lo, hi);
    while (i + 4 <= hi && x(i + 4) < u)
        i += 4;
    while (i < hi && x(i + 1) < u)
        ++i;
    while (i - 4 >= lo && u < x(i - 3))
        i -= 4;
    while (i > lo && u < x(i))
        --i;
    return i;
}

// Spline search of k in lo..hi + 1 against x(lo - 1)..x(hi): forward while
// u > x(k), backward while u < x(k - 1).
template <typename X> int32_t splineSearch(int32_t k, int32_t lo, int32_t hi, double u, X x)
{
    k = clampIndex(k, lo, hi + 1);
    while (k + 3 <= hi && u > x(k + 3))
        k += 4;
    while (k <= hi && u > x(k))
        ++k;
    while (k - 4 >= lo && u < x(k - 4))
        k -= 4;
    while (k > lo && u < x(k - 1))
        --k;
    return k;
}

// Slope estimate between the slopes p and q with outer slopes o and r.
double slopeEstimate(double o, double p, double q, double r)
{
    const double wq = std::fabs(r - q), wp = std::fabs(p - o);
    return wq + wp == 0 ? (p + q) / 2 : (wq * p + wp * q) / (wq + wp);
}

// The cubic at v and its first three derivatives.
struct Cubic {
    double value, d1, d2, d3;
};
Cubic evaluateSegment(const SplineCoefficients& s, double v)
{
    return {s.a + v * (s.b + v * (s.cc + v * s.d)), s.b + v * (2 * s.cc + 3 * s.d * v),
            2 * s.cc + 6 * s.d * v, 6 * s.d};
}

// The 1-D lookup of a table: value and derivatives with respect to u.
Cubic lookup1D(TableRecord& t, int32_t c, double u)
{
    const TableView v = viewOf(t);
    auto x = [&](int32_t i) { return v.at(i, 1); };
    if (t.interpolation == tiSpline) {
        t.rowIndex = splineSearch(t.rowIndex, 1, t.rows, u, x);
        SplineCoefficients s;
        const double start = splineSegment(&s, t.data, t.rowIndex, c, t.columnMajor, t.rows, t.columns);
        return evaluateSegment(s, u - start);
    }
    const int32_t i = t.rowIndex = linearSearch(t.rowIndex, 1, t.rows - 1, u, x);
    if (!(x(i + 1) > x(i)))
        notStrictColumn(t, i, "%e");
    const double slope = (v.at(i + 1, c) - v.at(i, c)) / (x(i + 1) - x(i));
    return {v.at(i, c) + slope * (u - x(i)), slope, 0, 0};
}

// The checked 1-D table of a lookup and its column.
TableRecord* table1D(double id, double column, const char* prefix, int32_t* c)
{
    TableRecord& t = checkedTable(id, tk1D);
    *c = checkedColumn(t, column, prefix);
    return &t;
}

// The 2-D cell search and the linear cell.
struct Cell {
    double x1, x2, y1, y2, a11, a21, a12, a22;
};
Cell linearCell(TableRecord& t, double u1, double u2)
{
    const TableView v = viewOf(t);
    if (t.rows < 3)
        tableError("Number of x values <= 1");
    if (t.columns < 3)
        tableError("Number of y values <= 1");
    const int32_t i = t.rowIndex =
        linearSearch(t.rowIndex, 2, t.rows - 1, u1, [&](int32_t k) { return v.at(k, 1); });
    const int32_t j = t.columnIndex =
        linearSearch(t.columnIndex, 2, t.columns - 1, u2, [&](int32_t k) { return v.at(1, k); });
    if (!(v.at(i + 1, 1) > v.at(i, 1)))
        notStrictColumn(t, i, "%e");
    if (!(v.at(1, j + 1) > v.at(1, j)))
        notStrictRow(t, j);
    return {v.at(i, 1), v.at(i + 1, 1), v.at(1, j),     v.at(1, j + 1),
            v.at(i, j), v.at(i + 1, j), v.at(i, j + 1), v.at(i + 1, j + 1)};
}

// Value and partial derivatives of the bilinear cell.
SurfacePoint bilinear(const Cell& c, double u1, double u2)
{
    const double hx = c.x2 - c.x1, hy = c.y2 - c.y1;
    const double g1 = c.a11 + (c.a21 - c.a11) * (u1 - c.x1) / hx;
    const double g2 = c.a12 + (c.a22 - c.a12) * (u1 - c.x1) / hx;
    const double zu1 = (c.a21 - c.a11) / hx + (u2 - c.y1) / hy * ((c.a22 - c.a12) - (c.a21 - c.a11)) / hx;
    const double zu1u2 = ((c.a22 - c.a12) - (c.a21 - c.a11)) / (hx * hy);
    return {g1 + (u2 - c.y1) * (g2 - g1) / hy, zu1, (g2 - g1) / hy, 0, zu1u2, 0};
}

// A 2-D lookup: the value and partial derivatives at (u1, u2); a table of
// one value gives that value and zero derivatives.
SurfacePoint lookup2D(double id, double u1, double u2)
{
    TableRecord& t = checkedTable(id, tk2D);
    const TableView v = viewOf(t);
    if (t.rows < 3 && t.columns < 3)
        return {v.at(2, 2), 0, 0, 0, 0, 0};
    if (t.interpolation == tiLinear)
        return bilinear(linearCell(t, u1, u2), u1, u2);
    t.rowIndex = splineSearch(t.rowIndex, 2, t.rows, u1, [&](int32_t k) { return v.at(k, 1); });
    t.columnIndex = splineSearch(t.columnIndex, 2, t.columns, u2, [&](int32_t k) { return v.at(1, k); });
    return splineSurfaceAt(t.rowIndex, u1, t.columnIndex, u2, t.data, t.rows, t.columns, t.columnMajor);
}

// A quotient sequence q(1..L) extended beyond its ends linearly (2 x the
// nearest quotient - the next one); a single quotient stands for all.
template <typename Q> double extended(int32_t p, int32_t L, const Q& q)
{
    if (p >= 1 && p <= L)
        return q(p);
    if (L == 1)
        return q(1);
    return p < 1 ? 2 * extended(p + 1, L, q) - extended(p + 2, L, q)
                 : 2 * extended(p - 1, L, q) - extended(p - 2, L, q);
}

// Weights of the slope estimate at a point from the four quotients around
// it: slope = w2 q2 + w3 q3.
struct Weights {
    double w2, w3;
};
Weights weightsOf(double q1, double q2, double q3, double q4)
{
    const double a = std::fabs(q4 - q3), b = std::fabs(q2 - q1);
    return a + b == 0 ? Weights{0.5, 0.5} : Weights{a / (a + b), b / (a + b)};
}

// Hermite basis on the unit interval with the derivative functions scaled by
// the width h, and their first and second derivatives in s.
void hermite(double s, double h, double b[4], double d[4], double dd[4])
{
    const double s2 = s * s, s3 = s2 * s;
    b[0] = 2 * s3 - 3 * s2 + 1;
    b[1] = -2 * s3 + 3 * s2;
    b[2] = h * (s3 - 2 * s2 + s);
    b[3] = h * (s3 - s2);
    d[0] = 6 * s2 - 6 * s;
    d[1] = -6 * s2 + 6 * s;
    d[2] = h * (3 * s2 - 4 * s + 1);
    d[3] = h * (3 * s2 - 2 * s);
    dd[0] = 12 * s - 6;
    dd[1] = -12 * s + 6;
    dd[2] = h * (6 * s - 4);
    dd[3] = h * (6 * s - 2);
}

} // namespace

SurfacePoint splineSurfaceAt(int32_t i, double u1, int32_t j, double u2, const double* data, int32_t nrow,
                             int32_t ncol, int32_t columnMajor)
{
    const int32_t nx = nrow - 1, ny = ncol - 1;
    if (nx < 2)
        tableError("Number of x values <= 1");
    if (ny < 2)
        tableError("Number of y values <= 1");
    const TableView v{data, nrow, ncol, columnMajor};
    auto X = [&](int32_t p) { return v.at(p + 1, 1); };
    auto Y = [&](int32_t m) { return v.at(1, m + 1); };
    auto Z = [&](int32_t p, int32_t m) { return v.at(p + 1, m + 1); };
    const int32_t cx = clampIndex(i - 2, 1, nx - 1), cy = clampIndex(j - 2, 1, ny - 1);

    // Quotients along x on row m, along y on column p, and the cross
    // quotients of the cells, each extended beyond the grid.
    auto qx = [&](int32_t p, int32_t m) {
        return extended(p, nx - 1, [&](int32_t k) { return (Z(k + 1, m) - Z(k, m)) / (X(k + 1) - X(k)); });
    };
    auto qy = [&](int32_t m, int32_t p) {
        return extended(m, ny - 1, [&](int32_t k) { return (Z(p, k + 1) - Z(p, k)) / (Y(k + 1) - Y(k)); });
    };
    auto qxy = [&](int32_t p, int32_t m) {
        return extended(m, ny - 1, [&](int32_t l) {
            return extended(p, nx - 1, [&](int32_t k) {
                return (Z(k + 1, l + 1) - Z(k + 1, l) - Z(k, l + 1) + Z(k, l)) /
                       ((X(k + 1) - X(k)) * (Y(l + 1) - Y(l)));
            });
        });
    };

    // The quotients around the cell, each computed once: along x on its two
    // rows (intervals cx-2 .. cx+2), along y on its two columns (cy-2 ..
    // cy+2), and the cross quotients of the 3 x 3 cells around it.
    double QX[2][5], QY[2][5], QXY[3][3];
    for (int32_t b = 0; b < 2; ++b)
        for (int32_t k = 0; k < 5; ++k) {
            QX[b][k] = qx(cx - 2 + k, cy + b);
            QY[b][k] = qy(cy - 2 + k, cx + b);
        }
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 3; ++b)
            QXY[a][b] = qxy(cx - 1 + a, cy - 1 + b);

    // Corner values and derivatives: C[a][b], a and b = 0, 1 the value at the
    // lower and upper line, 2, 3 the derivative there.
    double C[4][4];
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t b = 0; b < 2; ++b) {
            const double* x4 = &QX[b][a]; // the x-quotients around the corner
            const double* y4 = &QY[a][b];
            const Weights wx = weightsOf(x4[0], x4[1], x4[2], x4[3]);
            const Weights wy = weightsOf(y4[0], y4[1], y4[2], y4[3]);
            C[a][b] = Z(cx + a, cy + b);
            C[a + 2][b] = wx.w2 * x4[1] + wx.w3 * x4[2];
            C[a][b + 2] = wy.w2 * y4[1] + wy.w3 * y4[2];
            C[a + 2][b + 2] = wy.w2 * (wx.w2 * QXY[a][b] + wx.w3 * QXY[a + 1][b]) +
                              wy.w3 * (wx.w2 * QXY[a][b + 1] + wx.w3 * QXY[a + 1][b + 1]);
        }
    const double hx = X(cx + 1) - X(cx), hy = Y(cy + 1) - Y(cy);
    double bs[4], ds[4], dds[4], br[4], dr[4], ddr[4];
    hermite((u1 - X(cx)) / hx, hx, bs, ds, dds);
    hermite((u2 - Y(cy)) / hy, hy, br, dr, ddr);
    SurfacePoint r{0, 0, 0, 0, 0, 0};
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
            const double c = C[a][b];
            r.z += c * bs[a] * br[b];
            r.zu1 += c * ds[a] * br[b] / hx;
            r.zu2 += c * bs[a] * dr[b] / hy;
            r.zu1u1 += c * dds[a] * br[b] / (hx * hx);
            r.zu1u2 += c * ds[a] * dr[b] / (hx * hy);
            r.zu2u2 += c * bs[a] * ddr[b] / (hy * hy);
        }
    return r;
}

extern "C" {

double splineSegment(SplineCoefficients* out, const double* data, int32_t k, int32_t c, int32_t columnMajor,
                     int32_t nrow, int32_t ncol)
{
    const TableView v{data, nrow, ncol, columnMajor};
    if (nrow < 2) { // one point: a constant
        *out = {v.at(1, c), 0, 0, 0};
        return v.at(1, 1);
    }
    const int32_t s0 = k < 2 ? 2 : (k < nrow ? k : nrow);
    // The piece of the table around the interval that no jump (two equal
    // abscissas) divides: a jump is a table end for the spline.  Its rows
    // lo..hi reach three rows below and two above the interval, all that the
    // segment reads.
    int32_t lo = s0 - 1, hi = s0;
    const bool atJump = !(v.at(hi, 1) > v.at(lo, 1));
    if (atJump) // the interval of the jump itself: before the piece after it
        lo = hi;
    while (lo > 1 && lo > s0 - 4 && v.at(lo - 1, 1) < v.at(lo, 1))
        --lo;
    while (hi < nrow && hi < s0 + 2 && v.at(hi, 1) < v.at(hi + 1, 1))
        ++hi;
    const int32_t n = hi - lo + 1, base = lo - 1;
    auto x = [&](int32_t p) { return v.at(base + p, 1); };
    auto y = [&](int32_t p) { return v.at(base + p, c); };
    if (n < 2) { // a single point between two jumps
        *out = {y(1), 0, 0, 0};
        return x(1);
    }
    const int32_t kk = atJump ? 1 : k - base;
    const int32_t s = kk < 2 ? 2 : (kk < n ? kk : n);
    auto q = [&](int32_t p) { return (y(p + 1) - y(p)) / (x(p + 1) - x(p)); };

    const double h = x(s) - x(s - 1);
    const double m3 = q(s - 1);
    double wp = 1, wn = 1, m2, m4;
    if (n == 2) {
        m2 = m4 = m3;
    } else if (s == 2) {
        wn = x(3) - x(2);
        m4 = q(2);
        m2 = 2 * m3 - m4;
    } else {
        wp = x(s - 1) - x(s - 2);
        m2 = q(s - 2);
        if (s == n) {
            m4 = 2 * m3 - m2;
        } else {
            wn = x(s + 1) - x(s);
            m4 = q(s);
        }
    }
    const double m1 = s > 3 ? q(s - 3) : 2 * m2 - m3;
    const double m5 = s < n - 1 ? q(s + 1) : 2 * m4 - m3;

    double S, W, M, A, D0, D1;
    if (kk < 2) {
        S = x(1) - wn;
        W = wn;
        M = m2;
        A = y(1) - wn * m2;
        D1 = slopeEstimate(m1, m2, m3, m4);
        D0 = ((m1 + m2) - (h - wn) * wn * (m3 - m4) / ((h + wn) * (h + wn))) / 2;
    } else if (kk > n) {
        S = x(n);
        W = wp;
        M = m4;
        A = y(n);
        D0 = slopeEstimate(m2, m3, m4, m5);
        D1 = ((m5 + m4) - (wp - h) * wp * (m2 - m3) / ((wp + h) * (wp + h))) / 2;
    } else {
        S = x(s - 1);
        W = h;
        M = m3;
        A = y(s - 1);
        D0 = slopeEstimate(m1, m2, m3, m4);
        D1 = slopeEstimate(m2, m3, m4, m5);
    }
    *out = {A, D0, (3 * M - 2 * D0 - D1) / W, (D0 + D1 - 2 * M) / (W * W)};
    return S;
}

int32_t splineSurfacePatch(int32_t i, double u1, int32_t j, double u2, const double* data, int32_t nrow,
                           int32_t ncol, int32_t columnMajor, double* out, int32_t mode, double du1,
                           double du2)
{
    const SurfacePoint p = splineSurfaceAt(i, u1, j, u2, data, nrow, ncol, columnMajor);
    *out = mode == 0 ? p.z : du1 * p.zu1 + du2 * p.zu2;
    return 0;
}

double tableIpo1(double id, double column, double u)
{
    int32_t c = 0;
    TableRecord& t = *table1D(id, column, "", &c);
    if (t.rows == 1)
        return viewOf(t).at(1, c);
    return lookup1D(t, c, u).value;
}

double tableIpo1Der(double id, double column, double u, double du)
{
    int32_t c = 0;
    TableRecord& t = *table1D(id, column, "", &c);
    return t.rows == 1 ? 0 : lookup1D(t, c, u).d1 * du;
}

double DerDer(double id, double column, double u, double du, double d2u)
{
    int32_t c = 0;
    TableRecord& t = *table1D(id, column, "DerDer: ", &c);
    if (t.rows == 1)
        return 0;
    const Cubic y = lookup1D(t, c, u);
    // A linear table answers 0 (after the monotonic check of the lookup).
    return t.interpolation == tiLinear ? 0 : y.d2 * du * du + y.d1 * d2u;
}

double DerDerDer(double id, double column, double u, double du, double d2u, double d3u)
{
    int32_t c = 0;
    TableRecord& t = *table1D(id, column, "DerDerDer: ", &c);
    if (t.rows == 1)
        return 0;
    const Cubic y = lookup1D(t, c, u);
    return t.interpolation == tiLinear ? 0 : y.d3 * du * du * du + 3 * y.d2 * du * d2u + y.d1 * d3u;
}

double tableTimeIpo(double id, double column, double t, int32_t event)
{
    TableRecord& r = checkedTable(id, tkTime);
    const int32_t c = checkedColumn(r, column, "");
    const TableView v = viewOf(r);
    if (r.rows == 1)
        return v.at(1, c);
    auto x = [&](int32_t i) { return v.at(i, 1); };
    const int32_t n1 = r.rows - 1;
    int32_t i = clampIndex(r.rowIndex, 1, n1);
    if (event != 0 && i < n1) {
        const double w = x(i + 1);
        if (t >= w - std::fabs(w) * 1e-6) {
            ++i;
            while (i < n1 && t >= x(i + 1) - std::fabs(x(i + 1)) * 1e-6)
                ++i;
            if (i < n1)
                registerTimeEvent(x(i + 1));
        } else {
            registerTimeEvent(w);
        }
    }
    r.rowIndex = i;
    if (r.interpolation == tiSpline) {
        SplineCoefficients s;
        const double start = splineSegment(&s, r.data, i + 1, c, r.columnMajor, r.rows, r.columns);
        return evaluateSegment(s, t - start).value;
    }
    if (!(x(i + 1) > x(i)))
        notStrictColumn(r, i, "%23.15e");
    return v.at(i, c) + (v.at(i + 1, c) - v.at(i, c)) * (t - x(i)) / (x(i + 1) - x(i));
}

double tableTimeIpoExtrapolation(int32_t id, int32_t column, double t)
{
    TableRecord& r = checkedTable(id, tkTime);
    const int32_t c = checkedColumn(r, column, "");
    const TableView v = viewOf(r);
    auto x = [&](int32_t i) { return v.at(i, 1); };
    const int32_t nrow = r.rows;
    const double x1 = x(1), xn = x(nrow);
    const int32_t e = r.extrapolation;
    if (modelEventFlag() != 0) {
        const double ts = r.startTime;
        if (t < ts - std::fabs(ts) * 1e-6) {
            registerTimeEvent(ts);
            return 0;
        }
        if (nrow == 1)
            return v.at(1, c);
        r.state = tsInterpolate;
        const double xnLow = xn - std::fabs(xn) * 1e-6;
        double D = r.shift;
        double o = t - D;
        if (e == tePeriodic && x1 < xn && o >= xnLow) { // a period ended
            const double period = xn - x1;
            D = (std::floor((t - ts - x1) / period) - 1) * period + ts;
            o = t - D;
            // A period below the resolution of t stops after a few steps.
            for (int32_t k = 0; k < 4 && o >= xnLow; ++k) {
                D += period;
                o = t - D;
            }
            r.shift = D;
            r.rowIndex = 1;
        }
        positionExtrapolated(r, o);
    }
    if (r.state == tsBeforeStart)
        return 0;
    if (r.state == tsHoldFirst || nrow == 1)
        return v.at(1, c);
    if (r.state == tsHoldLast)
        return v.at(nrow, c);
    const double o = t - r.shift;
    const int32_t i = clampIndex(r.rowIndex, 1, nrow - 1);
    if (r.interpolation == tiSpline) {
        SplineCoefficients s;
        const double start = splineSegment(&s, r.data, i + 1, c, r.columnMajor, r.rows, r.columns);
        return evaluateSegment(s, o - start).value;
    }
    if (x(i) >= x(i + 1) - std::fabs(x(i + 1)) * 1e-6) // two equal times: a jump
        return v.at(i + 1, c);
    return v.at(i, c) + (o - x(i)) * (v.at(i + 1, c) - v.at(i, c)) / (x(i + 1) - x(i));
}

double tableIpo2(double id, double u1, double u2) { return lookup2D(id, u1, u2).z; }

double tableIpo2Der(double id, double u1, double u2, double du1, double du2)
{
    const SurfacePoint p = lookup2D(id, u1, u2);
    return p.zu1 * du1 + p.zu2 * du2;
}

double tableIpo2DerDer(double id, double u1, double u2, double du1, double du2, double d2u1, double d2u2)
{
    const SurfacePoint p = lookup2D(id, u1, u2);
    return p.zu1u1 * du1 * du1 + 2 * p.zu1u2 * du1 * du2 + p.zu2u2 * du2 * du2 + p.zu1 * d2u1 + p.zu2 * d2u2;
}

} // extern "C"
