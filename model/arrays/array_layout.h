// Layout copies, views and conversions of the model's arrays.
//
// Arrays of the model are row-major; matrix files store matrices column by
// column.  The column-major copies reverse the order of the dimensions, so
// that the row-major order of the copy is the column-major order of the
// source.  Views share storage with their source; new results live on the
// work buffers.  Booleans are Integer arrays of 0 and 1.
#pragma once

#include <cstdint>

#include "model/arrays/array_buffers.h"

#define ARRAY_LAYOUT_DECLARATIONS(F, ArrayType, ElementType)                                                 \
    /* ndims <= 1: a itself; otherwise a new array of the reversed sizes, */                                 \
    /* element [j1, ..., jn] = a[jn, ..., j1] */                                                             \
    ArrayType F##ToColumnMajor(ArrayType a);                                                                 \
    /* the same copy into out, whose sizes must be a's reversed (not checked) */                             \
    void F##ToColumnMajorInto(ArrayType out, ArrayType a);                                                   \
    /* view of block i (0-based) of a's last a.ndims - k dimensions; nothing */                              \
    /* is checked or allocated */                                                                            \
    ArrayType F##SubArray(int32_t k, int32_t i, ArrayType a);                                                \
    /* record over the caller's memory with the ndims sizes that follow */                                   \
    ArrayType F##WrapMemory(ElementType* memory, int32_t ndims, ...);

extern "C" {

ARRAY_LAYOUT_DECLARATIONS(Real, RealArray, double)
ARRAY_LAYOUT_DECLARATIONS(Integer, IntegerArray, int32_t)
ARRAY_LAYOUT_DECLARATIONS(String, StringArray, char*)

// All elements of a, in order, into the caller's memory.
void RealCopyToMemory(double* memory, RealArray a);
// Integer array sharing a's size vector with new elements: the floor of each
// element (a value outside the 32-bit range is a model error).
IntegerArray IntegerFromReal(RealArray a);
// New Integer array of the sizes that follow; element i is the Real at
// position i of the memory truncated towards zero (range checked alike).
IntegerArray IntegerFromRealMemory(const double* memory, int32_t ndims, ...);
// Element-wise Boolean operations (the result is allocated before the size
// check of And and Or).
IntegerArray IntegerAnd(IntegerArray a, IntegerArray b);
IntegerArray IntegerOr(IntegerArray a, IntegerArray b);
IntegerArray IntegerNot(IntegerArray a);

} // extern "C"
