// Constrained linear least squares behind the SQP optimiser: the least-
// distance problems RPLDPC (equalities and inequalities) and RPLDPI
// (inequalities, through the dual), the non-negative least-squares solver
// RPNNLS, the quadratic subproblem RPLLSQ, and the Householder and Givens
// kernels they share.
//
// Fortran conventions: every argument by reference, 1-based column-major
// arrays with explicit leading dimensions, no allocation (the caller passes
// the work arrays).  Status 0 success, 1 failure; a failure is reported once
// through the optimizer-error service (error numbers 12 to 16) by the routine that detects it, and
// every routine on the way back calls the trace service with its name.
#pragma once

#include <cstdint>

extern "C" {

// Householder transformation: mode 1 constructs it from u(lpivot), u(l1..m)
// (elements iue apart; up and u(lpivot) receive its definition) and applies
// it, mode 2 applies one built earlier; applied to the ncv vectors of c that
// start icv apart with elements ice apart.  Nothing unless 0 < lpivot < l1 <= m.
// Returns 0.
int32_t householder_step(const int32_t* mode, const int32_t* lpivot, const int32_t* l1, const int32_t* m,
                         double* u, const int32_t* iue, double* up, double* c, const int32_t* ice,
                         const int32_t* icv, const int32_t* ncv);
// Plane rotation (c, s) with (c s; -s c)(a b)' = (sig 0)'; sig may alias a.
void givens_construct(const double* a, const double* b, double* c, double* s, double* sig);
// (x, y) := (c*x + s*y, c*y - s*x).
void givens_apply(const double* c, const double* s, double* x, double* y);

// min ||A x - b|| subject to x >= 0.  a(mda, n) and b(m) are overwritten by
// Q*A and Q*b; w(n) returns the dual vector, z(m) is work, index(n) the
// passive set in 1..nsetp and the active set behind.  Errors 12, 13.
int32_t RPNNLS(double* a, const int32_t* mda, const int32_t* m, const int32_t* n, double* b, double* x,
               double* rnorm, double* w, double* z, int32_t* index);

// min ||x|| subject to G x >= h (g(ldg, n), m rows).  w: at least
// (m + 2)(n + 1) + 2m doubles, w(1..m) the multipliers on return; jw(m).
// g and h unchanged.  Errors 15, 16.
int32_t RPLDPI(const double* g, const int32_t* ldg, const int32_t* m, const int32_t* n, const double* h,
               double* x, double* xnorm, double* w, int32_t* jw);

// min ||x|| subject to AE x = be (me rows) and G x >= h (mi rows).  w: at
// least me + (mi + 2)(n - me + 1) + 2mi doubles; w(1..me) the multipliers of
// the equalities, w(me+1..me+mi) those of the inequalities.  ae, be, g, h
// overwritten.  Error 14 (and those of RPLDPI).
int32_t RPLDPC(double* ae, const int32_t* ldae, const int32_t* me, const int32_t* n, double* be, double* g,
               const int32_t* ldg, const int32_t* mi, double* h, double* x, double* xnorm, double* w,
               int32_t* jw);

// min 1/2 ||r d + v||^2 (r(ldr, n) upper triangular) subject to
// a(i,.) d + c(i) = 0 (i <= me), >= 0 (me < i <= m), xl <= d <= xu.
// e(lde >= m + 2n, n), f(m + 2n), g2(ldg2 >= max(me, 1), n), y(n), w and jw
// are work; on return w(1..m) holds the multipliers of the conditions,
// w(m+1..m+n) those of the lower and w(m+n+1..m+2n) of the upper bounds.
int32_t RPLLSQ(const int32_t* m, const int32_t* me, const int32_t* lda, const int32_t* n, const int32_t* ldr,
               const double* r, const double* v, const double* a, const double* c, const double* xl,
               const double* xu, double* d, double* e, const int32_t* lde, double* f, double* g2,
               const int32_t* ldg2, double* y, double* w, int32_t* jw);
}

// Work lengths (64-bit) of RPLDPI, RPLDPC and RPLLSQ (w only).
int64_t ldpiWorkLength(int64_t m, int64_t n);
int64_t ldpcWorkLength(int64_t me, int64_t mi, int64_t n);
int64_t llsqWorkLength(int64_t m, int64_t me, int64_t n);
