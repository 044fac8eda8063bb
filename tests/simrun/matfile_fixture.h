// Helpers of the matrix-file tests: a fresh folder per test, whole-file read
// and write, and building and comparing amatrix records.
#pragma once

#include "simrun/matfile/amatrix.h"
#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The fixture gives file access and the free functions below build matrices and compare them, so a
// test can make a matrix, pass it through a file and check the result with sameMatrix. Values are
// always given row by row, whatever the storage: the row types hold an array of row pointers, the
// other numeric types one block stored column by column. makeNumeric and elementAt must agree on
// these layouts. Names and data are allocated with malloc or calloc and handed to amatSet.
class MatfileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }

    static std::string slurp(const std::string& file) { return test_common::slurp(file); }
    static void spit(const std::string& file, const std::string& bytes) { test_common::spit(file, bytes); }
    static std::string message() { return amatGetMessage(); }

private:
    test_common::TempDir dir_{"matfile_"};
};

inline char* dupText(const char* t)
{
    // Null stays null, which lets callers make a matrix without a name or a char matrix with
    // absent rows.
    if (!t)
        return nullptr;
    char* c = static_cast<char*>(std::malloc(std::strlen(t) + 1));
    std::strcpy(c, t);
    return c;
}

// Fills m with a nrow x ncol matrix of `type` from values given row by row.
inline void makeNumeric(amatrix* m, const char* name, int32_t type, int32_t nrow, int32_t ncol,
                        const std::vector<double>& rowWise)
{
    void* data = nullptr;
    // Widened before the product, so that large dimensions do not overflow 32 bits.
    const size_t n = static_cast<size_t>(nrow) * ncol;
    if (type == realRowMatrix || type == doubleRowMatrix) {
        // At least one pointer is requested, since calloc of zero elements may return null.
        auto** rows = static_cast<void**>(std::calloc(nrow > 0 ? nrow : 1, sizeof(void*)));
        for (int32_t i = 0; i < nrow; ++i) {
            // The extra byte keeps the request above zero when there are no columns.
            rows[i] = std::malloc(ncol * (type == realRowMatrix ? sizeof(float) : sizeof(double)) + 1);
            for (int32_t j = 0; j < ncol; ++j) {
                if (type == realRowMatrix)
                    static_cast<float*>(rows[i])[j] = static_cast<float>(rowWise[i * ncol + j]);
                else
                    static_cast<double*>(rows[i])[j] = rowWise[i * ncol + j];
            }
        }
        data = rows;
    } else {
        const size_t w = type == doubleMatrix ? 8 : 4;
        data = std::malloc(n * w + 1);
        for (int32_t i = 0; i < nrow; ++i)
            for (int32_t j = 0; j < ncol; ++j) {
                const double v = rowWise[i * ncol + j];
                // Column order: in a 2 x 3 matrix the element (0,1) is read from rowWise[1] and
                // stored at k = 0 + 1 * 2 = 2.
                const size_t k = i + static_cast<size_t>(j) * nrow;
                if (type == integerMatrix)
                    static_cast<int32_t*>(data)[k] = static_cast<int32_t>(v);
                else if (type == realMatrix)
                    static_cast<float*>(data)[k] = static_cast<float>(v);
                else
                    static_cast<double*>(data)[k] = v;
            }
    }
    amatSet(dupText(name), nrow, ncol, type, data, m);
    // The pointer array was filled for nrow rows, and that is the capacity recorded; the
    // column-stored types have no such array.
    if (type == realRowMatrix || type == doubleRowMatrix)
        m->rowCapacity = nrow;
}

inline void makeChar(amatrix* m, const char* name, const std::vector<const char*>& rows)
{
    // One pointer more than the rows, left null by calloc, so the array is never of size zero.
    auto** data = static_cast<char**>(std::calloc(rows.size() + 1, sizeof(char*)));
    // The longest row gives the column count, without its terminator: "ab", null and "abcd" make a
    // 3 x 4 matrix.
    int32_t longest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        data[i] = dupText(rows[i]);
        if (rows[i] && static_cast<int32_t>(std::strlen(rows[i])) > longest)
            longest = static_cast<int32_t>(std::strlen(rows[i]));
    }
    amatSet(dupText(name), static_cast<int32_t>(rows.size()), longest, charMatrix, data, m);
}

inline double elementAt(const amatrix& m, int32_t i, int32_t j)
{
    // For numeric types only; the default case reads rows of double, so a char matrix must go
    // through rowText.
    switch (m.type) {
    case integerMatrix:
        return static_cast<const int32_t*>(m.data)[i + j * m.nrow];
    case realMatrix:
        return static_cast<const float*>(m.data)[i + j * m.nrow];
    case doubleMatrix:
        return static_cast<const double*>(m.data)[i + j * m.nrow];
    case realRowMatrix:
        return static_cast<float* const*>(m.data)[i][j];
    default:
        return static_cast<double* const*>(m.data)[i][j];
    }
}

inline std::string rowText(const amatrix& m, int32_t i)
{
    const char* r = static_cast<char* const*>(m.data)[i];
    return r ? r : "";
}

// Element-wise equality of name, dimensions and values (null and empty rows
// of a char matrix count as equal).
inline ::testing::AssertionResult sameMatrix(const amatrix& a, const amatrix& b)
{
    // A null name counts as an empty one.
    if (std::string(a.name ? a.name : "") != (b.name ? b.name : ""))
        return ::testing::AssertionFailure() << "names differ: " << a.name << " / " << b.name;
    if (a.nrow != b.nrow || a.ncol != b.ncol)
        return ::testing::AssertionFailure()
               << "dimensions " << a.nrow << "x" << a.ncol << " / " << b.nrow << "x" << b.ncol;
    // Types are not compared: each numeric side is read by its own type, so a row matrix can equal
    // a column-stored one. A char matrix must be paired with another char matrix.
    for (int32_t i = 0; i < a.nrow; ++i) {
        if (a.type == charMatrix) {
            if (rowText(a, i) != rowText(b, i))
                return ::testing::AssertionFailure()
                       << "row " << i << ": '" << rowText(a, i) << "' / '" << rowText(b, i) << "'";
            continue;
        }
        for (int32_t j = 0; j < a.ncol; ++j) {
            const double x = elementAt(a, i, j), y = elementAt(b, i, j);
            // Values must match exactly, without tolerance; two NaNs, each unequal to itself,
            // count as equal.
            if (!(x == y || (x != x && y != y)))
                return ::testing::AssertionFailure()
                       << "element (" << i << "," << j << "): " << x << " / " << y;
        }
    }
    return ::testing::AssertionSuccess();
}
