// TLM_MATRIX: a dense square linear system a.x = b solved by Crout's LU
// decomposition with implicit row scaling and partial pivoting.  Used by the
// level-0 equation systems and by the level-1 equation-system solver.
#pragma once

#include <cstdint>
#include <ostream>

class TLM_MATRIX {
public:
    // Allocates a and b (not initialised); n = 0 gives an empty matrix.
    explicit TLM_MATRIX(uint32_t n);
    ~TLM_MATRIX();
    TLM_MATRIX(const TLM_MATRIX&) = delete;
    TLM_MATRIX& operator=(const TLM_MATRIX&) = delete;

    uint32_t order() const { return n_; }
    // Address of a[i][j] (0-based).
    double* element(uint32_t i, uint32_t j);
    // Address of the first element of row i.
    double* row(uint32_t i);
    // Address of b[i]; discards a computed solution (the decomposition stays).
    double* rhs(uint32_t i);
    // Address of b[i], keeping the solution.
    double* rhs_value(uint32_t i);
    // x[i]; only meaningful once solved.
    double solution(uint32_t i) const;
    bool solved() const { return x_ != nullptr; }
    bool decomposed() const { return pivots_ != nullptr; }

    // LU decomposition in place: 1 when singular (or storage is missing), 0 on success.
    int decompose();
    // Solves: 1 when singular, 0 otherwise; decomposes first when needed; with
    // no right-hand side, or when a solution is already there, returns 0 at once.
    int solve();
    // Prints the system (before solution) or the solution values.
    void print(std::ostream& out) const;

private:
    uint32_t n_;
    double* a_ = nullptr;
    uint32_t* pivots_ = nullptr;
    double* b_ = nullptr;
    double* x_ = nullptr;
};
