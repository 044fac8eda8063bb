// Interpolation of the registered tables (table_registry.h): one-dimensional
// tables with the first, second and third time derivative of the value, time
// tables with time events at their abscissas, and two-dimensional tables with
// the first and second time derivative.  Each table interpolates linearly or
// by a spline: a piecewise cubic whose slopes at the table points are
// weighted means of the neighbouring difference quotients, so that an
// outlying quotient has little influence (the 2-D spline is the bicubic patch
// with such slopes and cross slopes at the corners of its cell).
//
// Every lookup starts from the interval that the previous lookup of the same
// table found (kept in its record).  Ids and columns given as doubles are
// rounded, halves away from zero.  Failures are model errors with their text
// in globalMessageBuffer (they do not return; the 0 the routines return then
// is never seen).
#pragma once

#include <cstdint>

// The cubic a + v (b + v (cc + v d)) of one spline segment, v = u - start.
struct SplineCoefficients {
    double a, b, cc, d;
};

// Value and partial derivatives of the bicubic patch at a point.
struct SurfacePoint {
    double z, zu1, zu2, zu1u1, zu1u2, zu2u2;
};
// The patch of the cell around (u1, u2) for the search indices i (rows
// 2..nrow+1) and j (columns 2..ncol+1), with its derivatives.
SurfacePoint splineSurfaceAt(int32_t i, double u1, int32_t j, double u2, const double* data, int32_t nrow,
                             int32_t ncol, int32_t columnMajor);

extern "C" {

// 1-D tables: y(u) in column c, y'(u) du, and the second and third time
// derivatives.
double tableIpo1(double id, double c, double u);
double tableIpo1Der(double id, double c, double u, double du);
double DerDer(double id, double c, double u, double du, double d2u);
double DerDerDer(double id, double c, double u, double du, double d2u, double d3u);
// Time tables: y(t); event calls move the interval and announce the next
// abscissa.
double tableTimeIpo(double id, double c, double t, int32_t event);
// Time tables with start time and extrapolation (hold, linear, periodic);
// the event calls are those of the running model evaluation.
double tableTimeIpoExtrapolation(int32_t id, int32_t c, double t);
// 2-D tables: z(u1, u2) and its first and second time derivatives.
double tableIpo2(double id, double u1, double u2);
double tableIpo2Der(double id, double u1, double u2, double du1, double du2);
double tableIpo2DerDer(double id, double u1, double u2, double du1, double du2, double d2u1, double d2u2);

// The spline segment of interval k (1 before the table, nrow + 1 after it,
// otherwise x(k-1)..x(k)) of column c; returns its start abscissa.
double splineSegment(SplineCoefficients* out, const double* data, int32_t k, int32_t c, int32_t columnMajor,
                     int32_t nrow, int32_t ncol);
// The bicubic patch: mode 0 its value, mode 1 du1 dz/du1 + du2 dz/du2, into
// *out; returns 0.
int32_t splineSurfacePatch(int32_t i, double u1, int32_t j, double u2, const double* data, int32_t nrow,
                           int32_t ncol, int32_t columnMajor, double* out, int32_t mode, double du1,
                           double du2);

} // extern "C"
