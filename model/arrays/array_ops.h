// Array operations of the translated model, in three families over the
// array records: Real (complete), Integer (the structural and integer
// arithmetic operations) and String (the structural ones).  One
// implementation serves all families; the names carry the family
// (RealAdd, IntegerAdd) and so do the condition texts of their checks
// ("RealMatchingSizes(a,b)", "IntegerMatchingSizes(a,b)").
//
// A result called new lives on the work buffers (array_buffers.h) until the
// caller releases its mark; a view shares its argument's elements (and at
// most allocates a size vector).  Operations with a res argument write into
// storage the caller owns and check its sizes; their allocating forms end in
// Temporary.  Elements run in row-major order; sums start from 0, products
// from 1, in that order.  Integer arithmetic wraps in 32 bits.  Every failed
// check is a model error (modelAssert): it does not return.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "model/arrays/array_buffers.h"

// The integer part (towards zero) of a double as a signed 32-bit integer;
// a value that is not finite or outside that range is a model error.
int32_t realToInteger(double value);
// The largest integer not greater than x; a value outside the 32-bit range
// (or not finite) is a model error.
extern "C" int32_t floorToInteger(double x);

// The members that every family has.  Element values are passed as
// `Value`; elements are returned as stored (`Element`).
#define ARRAY_FAMILY_STRUCTURAL_DECLARATIONS(F, ArrayType, ValueType, ElementType)                           \
    /* new array with the ndims sizes that follow (not initialised) */                                       \
    ArrayType F##Temporary(int32_t ndims, ...);                                                              \
    /* the same with the sizes taken from an argument list already started */                                \
    ArrayType F##TemporaryList(int32_t ndims, va_list* sizes);                                               \
    ArrayType F##TemporaryDims(int32_t ndims, const int32_t* dims);                                          \
    ArrayType F##TemporaryMatrix(int32_t n, int32_t m);                                                      \
    ArrayType F##TemporaryVector(int32_t n);                                                                 \
    ArrayType F##TemporaryCopy(ArrayType a);                                                                 \
    /* b's elements into a's storage; the sizes must match */                                                \
    void F##Assign(ArrayType a, ArrayType b);                                                                \
    /* the element at a.ndims 1-based indices */                                                             \
    ElementType F##Element(ArrayType a, ...);                                                                \
    /* stores the value there; returns its flat offset */                                                    \
    int32_t F##PutElement(ValueType value, ArrayType a, ...);                                                \
    /* size of dimension i (1-based) */                                                                      \
    int32_t F##Size(ArrayType a, int32_t i);                                                                 \
    /* new Integer vector of the sizes */                                                                    \
    IntegerArray F##Sizes(ArrayType a);                                                                      \
    /* prints a as plain model messages; returns the element count */                                        \
    int32_t F##Print(ArrayType a);                                                                           \
    /* new array of n arrays of equal sizes: sizes (n, sizes of the first) */                                \
    ArrayType F##ArrayOfArrays(int32_t n, ...);                                                              \
    /* new vector of the n values */                                                                         \
    ArrayType F##ArrayOfScalars(int32_t n, ...);                                                             \
    /* new concatenation of n arrays along dimension k (1-based) */                                          \
    ArrayType F##Cat(int32_t k, int32_t n, ...);                                                             \
    /* view of n >= a.ndims dimensions: a's sizes then sizes 1 */                                            \
    ArrayType F##Promote(ArrayType a, int32_t n);                                                            \
    /* new array of n dimensions of size 1 holding the value */                                              \
    ArrayType F##PromoteScalar(ValueType value, int32_t n);                                                  \
    /* every element of a := value; returns a */                                                             \
    ArrayType F##Fill(ArrayType a, ValueType value);                                                         \
    ArrayType F##FillTemporary(ValueType value, int32_t ndims, ...);                                         \
    /* new array of sizes (d1..dk, sizes of a): d1*...*dk copies of a */                                     \
    ArrayType F##FillArray(ArrayType a, int32_t k, ...);                                                     \
    /* the first element; with ndims > 0 a must have exactly one */                                          \
    ElementType F##Scalar(ArrayType a);                                                                      \
    /* view of one dimension over all elements */                                                            \
    ArrayType F##Vector(ArrayType a);                                                                        \
    /* view of two dimensions (first size, second size or 1); ndims 0: 1 x 1 */                              \
    ArrayType F##Matrix(ArrayType a);                                                                        \
    /* new array with the first two dimensions exchanged */                                                  \
    ArrayType F##Transpose(ArrayType a);                                                                     \
    /* new square matrix: the upper triangle with the diagonal, mirrored */                                  \
    ArrayType F##Symmetric(ArrayType a);

// The members of the Real and Integer families.
#define ARRAY_FAMILY_ARITHMETIC_DECLARATIONS(F, ArrayType, ValueType)                                        \
    ArrayType F##OuterProduct(ArrayType a, ArrayType b);                                                     \
    void F##Add(ArrayType res, ArrayType a, ArrayType b);                                                    \
    ArrayType F##AddTemporary(ArrayType a, ArrayType b);                                                     \
    void F##Subtract(ArrayType res, ArrayType a, ArrayType b);                                               \
    ArrayType F##SubtractTemporary(ArrayType a, ArrayType b);                                                \
    void F##Scale(ArrayType res, ArrayType a, ValueType x);                                                  \
    ArrayType F##ScaleTemporary(ArrayType a, ValueType x);                                                   \
    void F##Negate(ArrayType res, ArrayType a);                                                              \
    ArrayType F##NegateTemporary(ArrayType a);                                                               \
    ValueType F##Sum(ArrayType a);                                                                           \
    /* positive elements added, any other subtracted */                                                      \
    ValueType F##AbsSum(ArrayType a);                                                                        \
    ValueType F##Product(ArrayType a);                                                                       \
    /* a NaN never replaces the running value; empty: the identity of the */                                 \
    /* reduction (minus or plus infinity, or the extreme 32-bit integers) */                                 \
    ValueType F##Max(ArrayType a);                                                                           \
    ValueType F##Min(ArrayType a);                                                                           \
    void F##MatMul(ArrayType res, ArrayType a, ArrayType b);                                                 \
    ArrayType F##MatMulTemporary(ArrayType a, ArrayType b);                                                  \
    void F##MatVec(ArrayType res, ArrayType a, ArrayType b);                                                 \
    ArrayType F##MatVecTemporary(ArrayType a, ArrayType b);                                                  \
    void F##VecMat(ArrayType res, ArrayType a, ArrayType b);                                                 \
    ArrayType F##VecMatTemporary(ArrayType a, ArrayType b);                                                  \
    ValueType F##ScalarProduct(ArrayType a, ArrayType b);                                                    \
    ArrayType F##Diagonal(ArrayType v);                                                                      \
    /* the result is allocated before the checks */                                                          \
    ArrayType F##Cross(ArrayType x, ArrayType y);                                                            \
    ArrayType F##Skew(ArrayType x);                                                                          \
    ArrayType F##Identity(int32_t n);                                                                        \
    /* a^n, n >= 0 (n = 1: a itself) */                                                                      \
    ArrayType F##MatrixPower(ArrayType a, int32_t n);                                                        \
    /* new vector start, start + stride, ... up to stop */                                                   \
    ArrayType F##Range(ValueType start, ValueType stop, ValueType stride);

extern "C" {

ARRAY_FAMILY_STRUCTURAL_DECLARATIONS(Real, RealArray, double, double)
ARRAY_FAMILY_STRUCTURAL_DECLARATIONS(Integer, IntegerArray, int32_t, int32_t)
ARRAY_FAMILY_STRUCTURAL_DECLARATIONS(String, StringArray, const char*, char*)
ARRAY_FAMILY_ARITHMETIC_DECLARATIONS(Real, RealArray, double)
ARRAY_FAMILY_ARITHMETIC_DECLARATIONS(Integer, IntegerArray, int32_t)

// Sum over i of |(a[i] - b[i]) / (|a[i]| + 1)|; equal element counts.
double RealRelativeDiff(RealArray a, RealArray b);
// New vector of n >= 2 equally spaced values, the last exactly x2 (the
// vector is allocated before the check).
RealArray RealLinspace(double x1, double x2, int32_t n);
// Real array sharing a's size vector, with new converted elements.
RealArray RealFromInteger(IntegerArray a);
// New inverse of the square matrix A (a singular 1 x 1 matrix gives 0).
RealArray RealInverse(RealArray A);
// New a * (1/t); t != 0 is checked before anything is allocated.
RealArray RealScaleDiv(RealArray a, double t);

// Edge detection of an array condition: state[i] := 1 where cond[i] is 0;
// where cond[i] and enable[i] are non-zero and flag is set, state[i] := 0
// and *fired := 1.  Returns 1 when any element fired.
int32_t IntegerArrayWhen(IntegerArray cond, IntegerArray enable, IntegerArray state, int32_t flag,
                         int32_t* fired);

} // extern "C"
