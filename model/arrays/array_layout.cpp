// Column-major copies, views over blocks and caller memory, Real/Integer
// conversions and the Boolean operations.
#include "model/arrays/array_layout.h"

#include <algorithm>
#include <cmath>

#include "model/arrays/array_family_impl.h"
#include "model/arrays/array_ops.h"

using namespace array_family;

namespace {

template <class F> using ArrayOf = typename F::Array;
template <class F> using ElementOf = typename F::Element;

// At result dimension d (of nd, sizes dims), with result block index p,
// source offset q and source stride t: the source stride of the next result
// dimension grows by this one's size, so that the result's sizes being the
// source's reversed makes the result the source in column-major order.
template <class F>
void columnMajorCopy(ElementOf<F>* res, const int32_t* dims, int32_t nd, const ElementOf<F>* src, int32_t d,
                     int64_t p, int64_t q, int64_t t)
{
    // The sizes come from the result, so n counts result blocks here, not source blocks. For a 2 x
    // 3 source the result's dims are 3, 2. Index i = 1 of the first dimension passes on p = 1, q =
    // 1 and t = 3, and the last dimension then sets res[2] = src[1] and res[3] = src[4]. The whole
    // result is src[0], src[3], src[1], src[4], src[2], src[5].
    const int64_t n = dims[d];
    if (d == nd - 1) {
        for (int64_t i = 0; i < n; ++i)
            res[p * n + i] = src[q + i * t];
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        columnMajorCopy<F>(res, dims, nd, src, d + 1, p * n + i, q + i * t, t * n);
}

// The sizes of a are not read; out alone steers the copy. The two must not share storage, because
// elements are written before all their sources have been read.
template <class F> void toColumnMajorInto(ArrayOf<F> out, ArrayOf<F> a)
{
    // A scalar has no dims[0] for the recursion to start from, so its one element is copied
    // directly.
    if (out.ndims <= 0) {
        out.data[0] = a.data[0];
        return;
    }
    columnMajorCopy<F>(out.data, out.dims, out.ndims, a.data, 0, 0, 0, 1);
}

template <class F> ArrayOf<F> toColumnMajor(ArrayOf<F> a)
{
    if (a.ndims <= 1)
        return a;
    ArrayOf<F> res = temporaryDims<F>(a.ndims, a.dims);
    // The reversal has to come before the copy, which takes its loop bounds from res.dims. The
    // element count stays the same, so the allocated data still fits.
    std::reverse(res.dims, res.dims + res.ndims);
    toColumnMajorInto<F>(res, a);
    return res;
}

// The result points into both the size vector and the data of a, so it is valid only as long as
// they are. Index i counts blocks across all k leading dimensions: for a 2 x 3 x 4 array, k = 2
// and i = 5 give the 4 elements from offset 20.
template <class F> ArrayOf<F> subArray(int32_t k, int32_t i, ArrayOf<F> a)
{
    ArrayOf<F> res{};
    res.ndims = a.ndims - k;
    res.dims = a.dims + k;
    // With k equal to a.ndims the loop does not run, the block is one element and the view is a
    // scalar.
    int64_t block = 1;
    for (int32_t j = k; j < a.ndims; ++j)
        block *= a.dims[j];
    res.data = a.data + i * block;
    return res;
}

template <class F> ArrayOf<F> wrapMemory(ElementOf<F>* memory, int32_t ndims, va_list* sizes)
{
    ArrayOf<F> res{};
    res.ndims = ndims;
    res.dims = SizeAllocate(ndims);
    // Each size is read as int, so callers must pass exactly ndims arguments of that type.
    for (int32_t k = 0; k < ndims; ++k)
        res.dims[k] = va_arg(*sizes, int);
    res.data = memory;
    return res;
}

// A new Integer array of a's sizes: op(a[i], b[i]) after the size check.
template <class Op> IntegerArray boolean(IntegerArray a, IntegerArray b, const char* message, Op op)
{
    const IntegerArray res = temporaryDims<Integer>(a.ndims, a.dims);
    check(IntegerMatchingSizes(a, b) != 0, "IntegerMatchingSizes(a,b)", message);
    for (int32_t i = 0, n = IntegerNrElements(a); i < n; ++i)
        res.data[i] = op(a.data[i] != 0, b.data[i] != 0) ? 1 : 0;
    return res;
}

} // namespace

// va_start must run in the function that has the variable arguments, so WrapMemory opens the list
// here and hands the template a pointer to it.
#define ARRAY_LAYOUT_DEFINITIONS(P, F)                                                                       \
    F::Array P##ToColumnMajor(F::Array a) { return toColumnMajor<F>(a); }                                    \
    void P##ToColumnMajorInto(F::Array out, F::Array a) { toColumnMajorInto<F>(out, a); }                    \
    F::Array P##SubArray(int32_t k, int32_t i, F::Array a) { return subArray<F>(k, i, a); }                  \
    F::Array P##WrapMemory(F::Element* memory, int32_t ndims, ...)                                           \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, ndims);                                                                                 \
        const F::Array res = wrapMemory<F>(memory, ndims, &ap);                                              \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }

extern "C" {

ARRAY_LAYOUT_DEFINITIONS(Real, Real)
ARRAY_LAYOUT_DEFINITIONS(Integer, Integer)
ARRAY_LAYOUT_DEFINITIONS(String, String)

void RealCopyToMemory(double* memory, RealArray a)
{
    // A count below zero is treated as empty and leaves the memory untouched.
    std::copy_n(a.data, std::max(RealNrElements(a), 0), memory);
}

IntegerArray IntegerFromReal(RealArray a)
{
    IntegerArray res{a.ndims, a.dims, nullptr};
    const int32_t n = RealNrElements(a);
    res.data = IntegerAllocate(n);
    // Flooring first makes -2.5 become -3, where IntegerFromRealMemory, which only truncates,
    // gives -2.
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = realToInteger(std::floor(a.data[i]));
    return res;
}

IntegerArray IntegerFromRealMemory(const double* memory, int32_t ndims, ...)
{
    va_list ap;
    va_start(ap, ndims);
    IntegerArray res = IntegerTemporaryList(ndims, &ap);
    va_end(ap);
    // The sizes alone decide how much is read, so the memory must hold at least their product of
    // elements.
    for (int32_t i = 0, n = IntegerNrElements(res); i < n; ++i)
        res.data[i] = realToInteger(memory[i]);
    return res;
}

IntegerArray IntegerAnd(IntegerArray a, IntegerArray b)
{
    return boolean(a, b, "and of arrays require arguments of matching size",
                   [](bool x, bool y) { return x && y; });
}

IntegerArray IntegerOr(IntegerArray a, IntegerArray b)
{
    return boolean(a, b, "or of arrays require arguments of matching size",
                   [](bool x, bool y) { return x || y; });
}

IntegerArray IntegerNot(IntegerArray a)
{
    const IntegerArray res = temporaryDims<Integer>(a.ndims, a.dims);
    // The result is 0 or 1 for whatever operand: both 1 and 5 give 0.
    for (int32_t i = 0, n = IntegerNrElements(a); i < n; ++i)
        res.data[i] = a.data[i] == 0 ? 1 : 0;
    return res;
}

} // extern "C"
