// Dense LU with weighted partial and full pivoting, and the selections built
// on it: which variables of an under-determined linear system stay free,
// which equations of a redundant one carry no pivot.
//
// So that the choice does not flip between nearly equal candidates from one
// call to the next, a candidate in a row or column that was not a pivot the
// last time counts only with pivotWeight times its magnitude (once per flag).
// The pivot lists in the caller's integer work are the memory of the last
// choice; zero lists (before the first call) weight nothing.  During a
// numerical Jacobian evaluation the comparing routines report "unchanged".
//
// Conventions: matrices column-major with a leading dimension; pivot lists
// as in LAPACK (at step j, j was exchanged with piv(j) >= j; 0 after the
// last recorded step); arrays 1-based in the documentation.  The three
// factorisations take their arguments by reference; the routines from
// markNonPivots on take counts and arrays by value.  Nothing is allocated.
#pragma once

#include <cstdint>

inline constexpr double pivotWeight = 0.9;

// LU with partial pivoting, unblocked: LAPACK's DGETF2 with the weighted
// search on the optional row flags, which are exchanged with the rows.
// info: 0, the first zero pivot (factorisation completed), or -1 (m), -2
// (n), -4 (lda) for an illegal argument.
void DGETF2(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
            int32_t* rowflags, int32_t* info);
// The same, blocked as LAPACK's DGETRF (block size from ilaenv).
void DGETRF(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
            int32_t* rowflags, int32_t* info);
// k steps of LU with full pivoting: steps 1..r search rows 1..r only and
// accept any non-zero pivot, later steps search every remaining row and need
// a pivot above 1e-8.  info: the first rejected step (nothing exchanged
// there), or -1 (m), -2 (n), -3 (k), -5 (lda).  Flag arrays may be null.
void DGEFF2(const int32_t* m, const int32_t* n, const int32_t* r, const int32_t* k, double* a,
            const int32_t* lda, int32_t* ipiv, int32_t* jpiv, int32_t* rowflags, int32_t* colflags,
            int32_t* info);

// flags(1..n) := 1 for the elements that the leading non-zero steps of
// piv(1..k) leave outside the pivot positions, else 0 (all 0 when piv(1) is 0).
void markNonPivots(int32_t k, int32_t n, const int32_t* piv, int32_t* flags);
// markNonPivots for a row list and a column list.
void markNonPivotRowsColumns(int32_t unused, int32_t k, int32_t columns, int32_t rows, const int32_t* rowpiv,
                             const int32_t* colpiv, int32_t* rowflags, int32_t* colflags);
// W(j, i) := A(i, j) / scale(j) (A: m rows of leading dimension n; W: n x m,
// leading dimension n); with scale factors each row of W is then divided by
// 1 + its absolute sum.  Without scale factors a plain transpose.
void transposeScaled(int32_t n, const double* a, double* w, int32_t m, const double* scale);

// Integer work of the partial-pivoting selection (n variables): iw(1..n)
// the last pivot list, iw(n+1..2n) flags, iw(2n+1..3n) a tested list,
// iw(3n+1) the constraint count m of the augmented matrix, iw(3n+1+i) the
// non-zero flags of compactZeroRows.

// Chooses m pivot variables of the m x n constraints A (leading dimension n)
// and builds N (n x (n - m), leading dimension n) of the free variables.
// When the factorisation fails, N is left as it was.
void selectFreeVariables(const double* a, double* w, int32_t m, int32_t c, int32_t n, int32_t* iw,
                         double* nmat, const double* scale);
void selectFreeVariablesUnscaled(const double* a, double* w, int32_t m, int32_t c, int32_t n, int32_t* iw,
                                 double* nmat);
// 1 when a new selection would differ from the one N describes (or fails);
// the last selection is not changed.  0 during a Jacobian evaluation.
int32_t freeSelectionChanged(const double* a, double* w, int32_t m, int32_t n, int32_t* iw,
                             const double* nmat, const double* scale);
int32_t freeSelectionChangedUnscaled(const double* a, double* w, int32_t m, int32_t n, int32_t* iw,
                                     const double* nmat);
// A new selection; y := N^T x; rows m+1..n of A := columns of N, q(m+1..n) := y.
void augmentSelection(double* a, double* w, double* q, int32_t m0, int32_t unused, int32_t n, int32_t* iw,
                      double* nmat, const double* x, double* y);
// augmentSelection after q has been updated for rows that became non-zero.
void augmentSelectionUpdated(double* a, double* w, double* q, int32_t m0, int32_t m1, int32_t n, int32_t* iw,
                             double* nmat, const double* x, double* y, double* marks);
// The change test (a change sets the seventh word of ModelInfo), the rows
// of N into A when m differs from b, q(m+1..n) := xs.
void augmentSelectionChecked(double* a, double* w, double* q, int32_t unused, int32_t b, int32_t n,
                             int32_t* iw, const double* nmat, const double* xs);

// Integer work of the full-pivoting routines (m equations, n variables, at
// most k pivots): iw(1..k) row pivots, iw(k+1..2k) column pivots,
// iw(2k+1..2k+m) row flags, iw(2k+m+1..2k+m+n) column flags, and the new
// lists of pivotSelectionChangedFull at iw(2k+m+n+1..4k+m+n).

// Full-pivoting analysis of A (m x n, lda): outflags(row) = 1 for redundant
// equations, outflags(m + column) = 1 for free variables, N (may be null)
// their unit columns, y := N^T x.  A failure within the first r steps is a
// model error.
void analyseRedundantSystem(const double* a, double* w, int32_t lda, int32_t m, int32_t n, int32_t r,
                            int32_t k, int32_t* iw, int32_t* outflags, double* nmat, const double* x,
                            double* y);
// 1 when a new analysis would give other non-pivots than expected (m row
// flags then n column flags) or fails within the first r steps; the last
// lists are not changed.  0 during a Jacobian evaluation.
int32_t pivotSelectionChangedFull(const double* a, double* w, int32_t lda, int32_t m, int32_t n, int32_t r,
                                  int32_t k, int32_t* iw, const int32_t* expected);

// B (n x n, ldb): the rows of A (k x n, lda) whose flag (flags(1..k)) is 0,
// then unit rows for the flagged columns (flags(k+1..k+n)) in order.
void buildSelectedMatrix(const double* a, int32_t lda, double* b, int32_t ldb, int32_t k, int32_t n,
                         const int32_t* flags);
void buildSelectedSquare(const double* a, double* b, int32_t lda, int32_t k, int32_t n, const int32_t* flags);
// The same in A itself, with b compacted alike and completed from values;
// without values a loss of rank is a model error.  Returns n.
int32_t buildSelectedSystemInPlace(double* a, double* b, const double* values, int32_t lda, int32_t k,
                                   int32_t n, const int32_t* flags);
// out(1..c-1) := the entries of b(1..k) whose row flag is 0; with S, out(c..n)
// := S^T x - d.
void compactSelectedRhs(int32_t k, int32_t n, double* out, const int32_t* flags, const double* b,
                        const double* s, const double* x, const double* d);
// Moves the non-zero rows among m0+1..n of A (lda columns, leading dimension
// lda) up, in order; with recompute the flags at iw(3 lda + 1 + i) and their
// count at iw(3 lda + 1) are found first.
void compactZeroRows(int32_t recompute, double* a, const void* unused1, const void* unused2, int32_t m0,
                     int32_t n, int32_t lda, int32_t* iw);
// The same moving q(i) with its row; recompute also marks (1.0) the rows
// that became non-zero and clears marks(n-m0+1..2(n-m0)).
void compactZeroRowsRhs(int32_t recompute, double* a, const void* unused1, double* q, int32_t m0, int32_t n,
                        int32_t lda, int32_t* iw, const void* unused2, double* marks);
