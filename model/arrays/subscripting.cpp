// Reading and assigning parts of arrays through subscript lists.
//
// Both directions first walk the list with its checks (reading also finds
// the sizes of the result), then read it into VA_handler and run a
// recursion over the table that descends once per subscript and moves the
// B contiguous elements of the dimensions without a subscript at each leaf.
// Positions count blocks of B elements.
#include "model/arrays/subscripting.h"

#include <algorithm>

#include "model/arrays/array_family_impl.h"
#include "model/arrays/array_ops.h"

using namespace array_family;

namespace {

// Reads and writes selected parts of Real, Integer and String arrays through one pair of
// templates, which the macro at the end turns into extern C entry points for the three families.
// The subscripts arrive as a variadic list that is walked more than once, so each checking pass
// works on its own ArgumentsCopy before ReadSubscripts builds the table. The checks must be
// complete before the recursion starts, because SubscriptCopy and SubscriptStore compute positions
// without testing them. Reading returns a newly allocated array; assigning writes straight into
// the storage of out, from a temporary copy of the assigned array.
template <class F> using ArrayOf = typename F::Array;
template <class F> using ElementOf = typename F::Element;

// The arguments of a range entry of the list (stride 1 for a plain range).
struct RangeArguments {
    // Both ends are 1-based and stop is inclusive; a negative stride counts downwards, so 5, -2, 1
    // selects 5, 3, 1.
    int32_t start, stride, stop;
};

// The list comes by reference so that the caller's walk goes on behind the arguments consumed
// here.
RangeArguments readRange(int32_t kind, va_list& list)
{
    RangeArguments r{};
    r.start = va_arg(list, int);
    // Only a strided entry carries this argument. Taking it for a plain range would swallow the
    // stop and shift everything read after it; the separate statements also fix the order of the
    // va_arg calls.
    r.stride = kind == skStrided ? va_arg(list, int) : 1;
    r.stop = va_arg(list, int);
    return r;
}

// A stride of 0 would divide by zero.
void checkStride(const RangeArguments& r)
{
    check(r.stride != 0, "stride!=0", "range requires non-zero stride");
}

// The number of indices of a range: (stop - start + extra) / stride,
// truncated towards zero, in 64 bits so that no value traps.
int64_t rangeQuotient(const RangeArguments& r, int64_t extra)
{
    // Widening start's partner first makes the whole sum 64-bit. Reading passes extra 0 and adds 1
    // afterwards: 2, 3, 9 gives 7 / 3 + 1 = 3 indices (2, 5, 8). Assigning passes the stride as
    // extra: 2, 3, 8 gives 9 / 3 = 3.
    return (static_cast<int64_t>(r.stop) - r.start + extra) / r.stride;
}

// The recursive copy of reading: result position p and dimension r, source
// position q and dimension s, table entry e.
template <class F> struct SubscriptCopy {
    ArrayOf<F> a, res;
    int64_t block;
    const SubscriptEntry* table;

    // Positions are built row-major, one dimension per level: the position so far times the size
    // of the dimension plus the 0-based index in it. For a 3 x 4 array read with scalar 2 and a
    // colon, q becomes 0 * 3 + 1 = 1 and then 1 * 4 + i, so source elements 4 to 7 land in result
    // positions 0 to 3.
    void run(int64_t p, int32_t r, int64_t q, int32_t s, int32_t e) const
    {
        const SubscriptEntry& entry = table[e];
        switch (entry.kind) {
        case skColon: {
            // One size serves both positions, since a colon gives the result dimension exactly the
            // size of the source dimension.
            const int64_t n = a.dims[s];
            for (int64_t i = 0; i < n; ++i)
                run(p * n + i, r + 1, q * n + i, s + 1, e + 1);
            break;
        }
        case skRange:
        case skStrided: {
            // The count comes from the sizes already stored in the result, so an empty range has m
            // = 0 and nothing below it is visited. Both range kinds step by words[1], so the table
            // has to hold 1 there for a plain range.
            const int64_t m = res.dims[r];
            for (int64_t i = 0; i < m; ++i)
                run(p * m + i, r + 1, q * a.dims[s] + entry.words[0] - 1 + i * entry.words[1], s + 1, e + 1);
            break;
        }
        case skVector: {
            // Indices are taken in the order of the vector, and a repeated index copies its
            // elements again: {3, 3, 1} yields three entries.
            const int64_t m = res.dims[r];
            for (int64_t i = 0; i < m; ++i)
                run(p * m + i, r + 1, q * a.dims[s] + entry.vector.data[i] - 1, s + 1, e + 1);
            break;
        }
        case skScalar:
            // The source moves on by one dimension while p and r stay, which is how the dimension
            // disappears from the result.
            run(p, r, q * a.dims[s] + entry.words[0] - 1, s + 1, e + 1);
            break;
        default:
            // Reached at the entry that ends the table. With scalar 2 as the only subscript of a 3
            // x 4 array, block is 4 and q is 1, so the second row is copied in one piece from
            // element 4.
            std::copy_n(a.data + q * block, block, res.data + p * block);
            break;
        }
    }
};

// The mirror for assigning: out position p and dimension o, position q and
// dimension s of the copy a of the assigned array.
template <class F> struct SubscriptStore {
    ArrayOf<F> a, out;
    int64_t block;
    const SubscriptEntry* table;

    void run(int64_t p, int32_t o, int64_t q, int32_t s, int32_t e) const
    {
        const SubscriptEntry& entry = table[e];
        switch (entry.kind) {
        case skColon: {
            const int64_t n = a.dims[s];
            for (int64_t i = 0; i < n; ++i)
                run(p * n + i, o + 1, q * n + i, s + 1, e + 1);
            break;
        }
        case skRange:
        case skStrided: {
            // The checking pass has made this size equal to the number of indices in the range, so
            // the loop needs no count of its own.
            const int64_t n = a.dims[s];
            for (int64_t i = 0; i < n; ++i)
                run(p * out.dims[o] + entry.words[0] - 1 + i * entry.words[1], o + 1, q * n + i, s + 1,
                    e + 1);
            break;
        }
        case skVector: {
            const int64_t n = entry.vector.dims[0];
            // Runs in ascending order, so when an index occurs twice the later element of the
            // assigned array overwrites the earlier one.
            for (int64_t i = 0; i < n; ++i)
                run(p * out.dims[o] + entry.vector.data[i] - 1, o + 1, q * a.dims[s] + i, s + 1, e + 1);
            break;
        }
        case skScalar:
            // Here only the out side advances: the assigned array has no dimension for a scalar
            // subscript, so q and s are handed on unchanged.
            run(p * out.dims[o] + entry.words[0] - 1, o + 1, q, s, e + 1);
            break;
        default:
            std::copy_n(a.data + q * block, block, out.data + p * block);
            break;
        }
    }
};

// A kind outside the list's vocabulary: the list cannot be read further.
void unknownKind(const char* message) { check(false, "(kind>=0)&&(kind<=5)", message); }

// Takes no mark on the work buffers, unlike putSubscripted, because the result has to outlive the
// call. An empty list skips straight to the leaf and copies the whole array as one block.
template <class F> ArrayOf<F> getSubscripted(ArrayOf<F> a, va_list* list)
{
    const char* const internal = "Internal error in subscriptring of array";
    // First pass: the number of subscripts and of result dimensions.
    int32_t nargs = 0, ndims = a.ndims;
    {
        // The result's size array cannot be allocated before the scalars are counted, hence a pass
        // that only counts. It must still consume every argument with its exact type, or the next
        // kind would be read from the wrong place.
        ArgumentsCopy pass(list);
        for (int32_t kind = va_arg(pass.list, int); kind != skEnd; kind = va_arg(pass.list, int)) {
            switch (kind) {
            case skColon:
                break;
            case skRange:
            case skStrided:
                readRange(kind, pass.list);
                break;
            case skVector:
                static_cast<void>(va_arg(pass.list, IntegerArray));
                break;
            case skScalar:
                check(ndims > 0, "ndims>0", internal);
                --ndims;
                static_cast<void>(va_arg(pass.list, int));
                break;
            default:
                unknownKind(internal);
            }
            ++nargs;
        }
        // The next pass reads a.dims[a_dim] for each subscript without a test and depends on this
        // limit.
        check(nargs <= a.ndims, "nargs<=a.ndims", "Too many subscripts for array");
    }
    ArrayOf<F> res{};
    res.ndims = ndims;
    res.dims = SizeAllocate(ndims);
    // Second pass: the sizes, with the bounds checks.
    int32_t a_dim = 0, r = 0;
    {
        ArgumentsCopy pass(list);
        for (int32_t kind = va_arg(pass.list, int); kind != skEnd; kind = va_arg(pass.list, int), ++a_dim) {
            const int32_t size = a.dims[a_dim];
            switch (kind) {
            case skColon:
                res.dims[r++] = size;
                break;
            case skRange:
            case skStrided: {
                const RangeArguments range = readRange(kind, pass.list);
                checkStride(range);
                const int64_t m = rangeQuotient(range, 0) + 1;
                // An empty range may have ends outside the dimension, such as 1 to 0. Otherwise
                // stop itself must be in range even if the stride never lands on it: 1, 2, 6 fails
                // for size 5 although its last index is 5.
                if (m > 0) {
                    const int32_t start = range.start, stop = range.stop;
                    check(start >= 1 && start <= size, "(start>=1)&&(start<=a.dims[a_dim])",
                          "Range subscripting: start out of range");
                    check(stop >= 1 && stop <= size, "(stop >=1)&&(stop <=a.dims[a_dim])",
                          "Range subscripting: end out of range");
                }
                // The narrowing loses nothing: with both ends within 1 to size, m is at most size.
                res.dims[r++] = m > 0 ? static_cast<int32_t>(m) : 0;
                break;
            }
            case skVector: {
                const IntegerArray v = va_arg(pass.list, IntegerArray);
                check(v.ndims == 1, "v.ndims==1",
                      "Array subscripting: only vectors (and scalars) allowed as indicies");
                // An empty vector passes and gives a result dimension of size 0.
                for (int32_t i = 0; i < v.dims[0]; ++i)
                    check(v.data[i] >= 1 && v.data[i] <= size, "(v.data[i]>=1)&&(v.data[i]<=a.dims[a_dim])",
                          "Array subscripting: vector index out of range");
                res.dims[r++] = v.dims[0];
                break;
            }
            // Can only be a scalar, as the first pass has rejected the kinds outside the list's
            // vocabulary. Nothing is stored in res.dims, so r stays behind a_dim from here on.
            default: {
                const int32_t i = va_arg(pass.list, int);
                check(i >= 1 && i <= size, "(i>=1)&&(i<=a.dims[a_dim])",
                      "Array subscripting: scalar index out of range");
                break;
            }
            }
        }
    }
    int64_t block = 1;
    // Fills the remaining sizes, so that r ends at ndims. For a 2 x 3 x 4 array with one scalar
    // subscript, the result is 3 x 4 and block is 12.
    for (int32_t d = a_dim; d < a.ndims; ++d) {
        res.dims[r++] = a.dims[d];
        block *= a.dims[d];
    }
    // Has to follow the loops above, since the element count is taken from the finished sizes.
    res.data = F::allocate(F::count(res));
    const SubscriptCopy<F> copy{a, res, block, ReadSubscripts(list)};
    copy.run(0, 0, 0, 0, 0);
    return res;
}

template <class F> void putSubscripted(ArrayOf<F> b, ArrayOf<F> out, va_list* list)
{
    const ArrayMark mark = PushMark();
    // b may overlap out, and the store would then overwrite elements it has yet to read. The mark
    // is taken first so that PopMark also covers this copy.
    const ArrayOf<F> a = temporaryCopy<F>(b);
    int32_t out_dim = 0, a_dim = 0;
    int64_t block = 1;
    {
        ArgumentsCopy pass(list);
        // Two dimension counters run side by side: out_dim advances with each subscript, a_dim
        // only with those that keep a dimension. Each is tested before it indexes its sizes,
        // because no earlier pass has counted the subscripts.
        for (int32_t kind = va_arg(pass.list, int); kind != skEnd; kind = va_arg(pass.list, int)) {
            switch (kind) {
            case skColon: {
                const char* const internal = "Internal error in subscripting (:)";
                check(out_dim < out.ndims, "out_dim<out.ndims", internal);
                check(a_dim < a.ndims, "a_dim<a.ndims", internal);
                check(out.dims[out_dim] == a.dims[a_dim], "out.dims[out_dim]==a.dims[a_dim]",
                      "Assignment array subscripting: A[:]=B must have identical sizes");
                ++a_dim;
                break;
            }
            case skRange:
            case skStrided: {
                check(out_dim < out.ndims, "out_dim<out.ndims", "Internal error in subscripting: range");
                check(a_dim < a.ndims, "a_dim<a.ndims", "Internal error in subscripting: range ");
                const RangeArguments range = readRange(kind, pass.list);
                checkStride(range);
                int64_t num = rangeQuotient(range, range.stride);
                const int32_t size = out.dims[out_dim], start = range.start, stop = range.stop;
                if (num > 0) {
                    check(start >= 1 && start <= size, "(start>=1)&&(start<=out.dims[out_dim])",
                          "Assignment array subscripting: start of range out of bounds");
                    check(stop >= 1 && stop <= size, "(stop>=1)&&(stop<=out.dims[out_dim])",
                          "Assignment array subscripting: end of range out of bounds");
                } else {
                    // A range running the wrong way gives a negative quotient, for example 5 to 1
                    // with stride 1: (1 - 5 + 1) / 1 = -3. As 0 it matches an assigned dimension
                    // of size 0, and the ends are not checked.
                    num = 0;
                }
                check(a.dims[a_dim] == num, "a.dims[a_dim]==num",
                      "Assignment array subscripting: A[a:b]=B must have identical sizes");
                ++a_dim;
                break;
            }
            case skVector: {
                const char* const internal = "Internal error in vector subscripting";
                check(out_dim < out.ndims, "out_dim<out.ndims", internal);
                check(a_dim < a.ndims, "a_dim<a.ndims", internal);
                const IntegerArray v = va_arg(pass.list, IntegerArray);
                check(v.ndims == 1, "v.ndims==1",
                      "Assignment array subscripting: array index must be a vector");
                check(a.dims[a_dim] == v.dims[0], "a.dims[a_dim]==v.dims[0]",
                      "Assignment array subscripting: A[vect]=B must have identical sizes");
                for (int32_t i = 0; i < v.dims[0]; ++i)
                    check(v.data[i] >= 1 && v.data[i] <= out.dims[out_dim],
                          "(v.data[i]>=1)&&(v.data[i]<=out.dims[out_dim])",
                          "Assignment array subscripting: vector index out of bounds");
                ++a_dim;
                break;
            }
            case skScalar: {
                check(out_dim < out.ndims, "out_dim<out.ndims", "Internal error in scalar subscripting");
                const int32_t i = va_arg(pass.list, int);
                check(i >= 1 && i <= out.dims[out_dim], "(i>=1)&&(i<=out.dims[out_dim])",
                      "Assignment array subscripting: scalar index out of bounds");
                break;
            }
            default:
                unknownKind("Internal error in subscripting");
            }
            ++out_dim;
        }
        // Both arrays must have equally many dimensions left. Assigning a vector of 4 to row 2 of
        // a 3 x 4 array leaves 1 - 0 on one side and 2 - 1 on the other.
        check(a.ndims - a_dim == out.ndims - out_dim, "a.ndims-a_dim==out.ndims-out_dim",
              "Assignment array subscripting: unequal number of dimensions");
        // Compares the trailing sizes pairwise, shifted by the dimensions that scalars dropped;
        // only when they agree can each leaf be moved as one contiguous block.
        for (int32_t i = a_dim; i < a.ndims; ++i) {
            check(a.dims[i] == out.dims[(i - a_dim) + out_dim], "a.dims[i]==out.dims[(i-a_dim)+out_dim]",
                  "Internal error in subscripting");
            block *= a.dims[i];
        }
    }
    const SubscriptStore<F> store{a, out, block, ReadSubscripts(list)};
    store.run(0, 0, 0, 0, 0);
    PopMark(mark);
}

} // namespace

// P is the prefix of the function names and F the family that supplies the array type. The
// variadic functions start and end the list themselves and pass its address, so the templates can
// walk it repeatedly; va_start must name the last fixed parameter, a in one and out in the other.
#define ARRAY_SUBSCRIPT_DEFINITIONS(P, F)                                                                    \
    F::Array P##GetSubscripted(F::Array a, ...)                                                              \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, a);                                                                                     \
        const F::Array res = getSubscripted<F>(a, &ap);                                                      \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }                                                                                                        \
    void P##PutSubscripted(F::Array b, F::Array out, ...)                                                    \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, out);                                                                                   \
        putSubscripted<F>(b, out, &ap);                                                                      \
        va_end(ap);                                                                                          \
    }

extern "C" {

ARRAY_SUBSCRIPT_DEFINITIONS(Real, Real)
ARRAY_SUBSCRIPT_DEFINITIONS(Integer, Integer)
ARRAY_SUBSCRIPT_DEFINITIONS(String, String)

} // extern "C"
