// Subscripting of the model's arrays: reading a part of an array and
// assigning to a part, through one list of subscripts per call.
//
// The list is a sequence of kinds (SubscriptKind of array_buffers.h), each
// followed by its arguments, ended by skEnd: skColon; skRange start, stop;
// skStrided start, stride, stop; skVector an IntegerArray of indices (by
// value); skScalar an index.  Indices are 1-based; subscript k applies to
// dimension k and the dimensions after the last subscript are taken whole.
// A scalar subscript drops its dimension.  Every failed check is a model
// error; a stride of 0 is one ("range requires non-zero stride").
#pragma once

#include "model/arrays/array_buffers.h"

#define ARRAY_SUBSCRIPT_DECLARATIONS(F, ArrayType)                                                           \
    /* new array of the selected elements: per non-scalar subscript the */                                   \
    /* number of selected indices, then the sizes without a subscript */                                     \
    ArrayType F##GetSubscripted(ArrayType a, ...);                                                           \
    /* stores b into the part of out that the list selects; b must have the */                               \
    /* sizes of that part and may share storage with out */                                                  \
    void F##PutSubscripted(ArrayType b, ArrayType out, ...);

extern "C" {

ARRAY_SUBSCRIPT_DECLARATIONS(Real, RealArray)
ARRAY_SUBSCRIPT_DECLARATIONS(Integer, IntegerArray)
ARRAY_SUBSCRIPT_DECLARATIONS(String, StringArray)

} // extern "C"
