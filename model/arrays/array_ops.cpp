// Array operations: one template per operation over the family traits of
// array_family_impl.h, and the family members generated from them at the
// end of the file.
#include "model/arrays/array_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "model/arrays/array_family_impl.h"
#include "model/messages/model_messages.h"
#include "model/solvers/linear_systems.h"

using namespace array_family;

// Fractions are dropped towards zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t realToInteger(double value)
{
    // The bounds lie a whole unit outside the integer range because truncation follows:
    // 2147483647.9 and -2147483648.5 are accepted and end on the two limits. NaN fails both
    // comparisons. The check must precede the cast, which is undefined for a value that does not
    // fit.
    check(value > -2147483649.0 && value < 2147483648.0, "(x>-2147483649.0)&&(x<2147483648.0)",
          "Real value out of the range of Integer");
    return static_cast<int32_t>(value);
}

// The floor comes before the range check, so -2147483648.5 is refused here, as it becomes
// -2147483649, although realToInteger alone would accept it.
int32_t floorToInteger(double x) { return realToInteger(std::floor(x)); }

namespace {

// Row-major offset of element (i, j) of a matrix with `columns` columns.
inline int64_t at(int64_t i, int64_t j, int64_t columns) { return i * columns + j; }

template <class F> using ArrayOf = typename F::Array;
template <class F> using ElementOf = typename F::Element;

// memmove allows source and target to overlap. The elements of a String array are pointers, so
// after a copy both arrays refer to the same text.
template <class F> void copyElements(ElementOf<F>* to, const ElementOf<F>* from, int64_t n)
{
    // A negative count would turn into a huge one in the conversion to size_t, so it has to be
    // stopped here along with zero.
    if (n > 0)
        std::memmove(to, from, sizeof(ElementOf<F>) * static_cast<size_t>(n));
}

// ---- creation, elements, sizes ------------------------------------------

template <class F> ArrayOf<F> temporaryList(int32_t ndims, va_list* sizes)
{
    ArrayOf<F> a{};
    a.ndims = ndims;
    a.dims = SizeAllocate(ndims);
    for (int32_t k = 0; k < ndims; ++k)
        a.dims[k] = va_arg(*sizes, int);
    // The count is a product over the dims, so every size must have been read from the list before
    // this line.
    a.data = F::allocate(F::count(a));
    return a;
}

template <class F> void assign(ArrayOf<F> a, ArrayOf<F> b)
{
    // The storage of a is overwritten and never resized, so its sizes have to equal those of b
    // before anything is copied.
    checkNamed<F>(F::matching(a, b), "#MatchingSizes(a,b)", "Array dimensions did not match");
    copyElements<F>(a.data, b.data, F::count(b));
}

template <class F> int32_t size(ArrayOf<F> a, int32_t i)
{
    // Dimensions are numbered from 1, as in the model, while dims starts at 0. A scalar has no
    // valid i and fails for every value.
    check(i >= 1 && i <= a.ndims, "(i>=1)&&(i<=a.ndims)", "Size must be between 1 and ndims of array");
    return a.dims[i - 1];
}

template <class F> IntegerArray sizes(ArrayOf<F> a)
{
    // The result is a vector with one entry per dimension, so a scalar gives an empty one.
    IntegerArray res = temporaryOf<Integer>(1, {a.ndims});
    std::copy_n(a.dims, a.ndims, res.data);
    return res;
}

template <class F> int32_t print(ArrayOf<F> a)
{
    modelMessageInteger("Dims: ", a.ndims);
    for (int32_t k = 0; k < a.ndims; ++k)
        modelMessageInteger(" ", a.dims[k]);
    const int32_t n = F::count(a);
    for (int32_t p = 0; p < n; ++p)
        F::printElement(p, a.data[p]);
    return n;
}

// ---- construction --------------------------------------------------------

template <class F> ArrayOf<F> arrayOfArrays(int32_t n, va_list* arrays)
{
    // Without arguments there is no first array to take sizes from, and va_arg must not be called
    // on an empty list. The result is then a vector of size n.
    if (n <= 0)
        return temporaryOf<F>(1, {n});
    // The first array is needed before the loop, for the sizes of the result. A value taken from
    // the list cannot be taken again, so the loop reuses first at i = 0.
    const ArrayOf<F> first = va_arg(*arrays, ArrayOf<F>);
    ArrayOf<F> res{};
    res.ndims = first.ndims + 1;
    res.dims = SizeAllocate(res.ndims);
    // The number of arrays becomes the new leading dimension: three 2 x 4 arrays give 3 x 2 x 4,
    // filled as blocks of 8 elements at offsets 0, 8 and 16.
    res.dims[0] = n;
    std::copy_n(first.dims, first.ndims, res.dims + 1);
    res.data = F::allocate(F::count(res));
    const int32_t block = F::count(first);
    for (int32_t i = 0; i < n; ++i) {
        const ArrayOf<F> next = i == 0 ? first : va_arg(*arrays, ArrayOf<F>);
        // Equal sizes are what make the blocks line up, because block is taken from the first
        // array alone. The result is already allocated when a mismatch is found.
        checkNamed<F>(F::matching(first, next), "#MatchingSizes(first,next)",
                      "Arrays in array must be of equal sizes");
        copyElements<F>(res.data + static_cast<int64_t>(i) * block, next.data, block);
    }
    return res;
}

template <class F> ArrayOf<F> arrayOfScalars(int32_t n, va_list* values)
{
    ArrayOf<F> res = temporaryOf<F>(1, {n});
    // va_arg must name the type that the argument was really passed with, which is VaValue. The
    // value is converted to Value only afterwards and then stored as an element.
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = F::store(static_cast<typename F::Value>(va_arg(*values, typename F::VaValue)));
    return res;
}

// Two passes over the arrays: the sizes with their checks, then the copy.
template <class F> ArrayOf<F> cat(int32_t k, int32_t n, va_list* arrays)
{
    check(n >= 1, "n>=1", "cat requires at least one array");
    // The copy must be taken before the first va_arg. The first pass uses up the caller's list,
    // and the second starts again from this copy at the first array.
    ArgumentsCopy again(arrays);
    const ArrayOf<F> first = va_arg(*arrays, ArrayOf<F>);
    check(k >= 1 && k <= first.ndims, "(k>=1)&&(k<=first.ndims)", "Dimension for cat out of range");
    // The result begins with the sizes of the first array and no data. Its size in the joined
    // dimension grows in the loop below, and the elements can be allocated only when that total is
    // known.
    ArrayOf<F> res = F::copyDims(first.ndims, first.dims);
    const int32_t dim = k - 1;
    for (int32_t i = 1; i < n; ++i) {
        const ArrayOf<F> a = va_arg(*arrays, ArrayOf<F>);
        check(a.ndims == first.ndims, "a.ndims==first.ndims", "Number of dimensions must match for cat");
        // Arrays may differ only in the joined dimension; a difference elsewhere would misplace
        // the blocks copied in the second pass.
        for (int32_t j = 0; j < a.ndims; ++j)
            check(j == dim || first.dims[j] == a.dims[j], "first.dims[j]==a.dims[j]",
                  "Sizes must match for cat");
        res.dims[dim] += a.dims[dim];
    }
    res.data = F::allocate(F::count(res));
    // The result consists of `before` outer blocks, and one step in the joined dimension covers
    // `after` elements. Joining a 2 x 3 and a 2 x 1 matrix with k = 2 gives a 2 x 4 result with
    // before = 2 and after = 1.
    int64_t before = 1, after = 1;
    for (int32_t j = 0; j < dim; ++j)
        before *= res.dims[j];
    for (int32_t j = dim + 1; j < res.ndims; ++j)
        after *= res.dims[j];
    int64_t offset = 0;
    for (int32_t i = 0; i < n; ++i) {
        const ArrayOf<F> a = va_arg(again.list, ArrayOf<F>);
        const int64_t part = a.dims[dim];
        // Every outer block receives one run from each array. In the 2 x 3 and 2 x 1 case the
        // first array writes 3 elements at offsets 0 and 4, then offset becomes 3 and the second
        // writes 1 element at offsets 3 and 7.
        for (int64_t f = 0; f < before; ++f)
            copyElements<F>(res.data + after * (offset + f * res.dims[dim]), a.data + after * f * part,
                            after * part);
        offset += part;
    }
    return res;
}

template <class F> ArrayOf<F> promote(ArrayOf<F> a, int32_t n)
{
    // Only trailing dimensions can be added. A smaller n would cut off sizes and leave the record
    // describing fewer elements than a has.
    check(n >= a.ndims, "n>=a.ndims", "Promote cannot decrease number of dimensions");
    // The result keeps the data pointer of a, so writing to one changes the other; only the size
    // vector is new. The added sizes are 1, so the element count holds: 2 x 3 promoted to 4
    // dimensions is 2 x 3 x 1 x 1.
    ArrayOf<F> res = a;
    res.ndims = n;
    res.dims = SizeAllocate(n);
    for (int32_t k = 0; k < n; ++k)
        res.dims[k] = k < a.ndims ? a.dims[k] : 1;
    return res;
}

template <class F> ArrayOf<F> promoteScalar(typename F::Value value, int32_t n)
{
    ArrayOf<F> res{};
    res.ndims = n;
    res.dims = SizeAllocate(n);
    std::fill_n(res.dims, n, 1);
    // All sizes are 1, so one element is enough for any n. With n = 0 the result is a scalar.
    res.data = F::allocate(1);
    res.data[0] = F::store(value);
    return res;
}

template <class F> ArrayOf<F> fill(ArrayOf<F> a, typename F::Value value)
{
    // The value is converted by F::store once, before the filling starts, and every element
    // receives that same result. The elements of a itself are changed, and the return value is a,
    // not a copy.
    std::fill_n(a.data, std::max(F::count(a), 0), F::store(value));
    return a;
}

template <class F> ArrayOf<F> fillArray(ArrayOf<F> a, int32_t k, va_list* sizes)
{
    check(k >= 0, "k>=0", "fill requires a non-negative number of sizes");
    ArrayOf<F> res{};
    res.ndims = k + a.ndims;
    res.dims = SizeAllocate(res.ndims);
    // The k sizes from the list become the leading dimensions and the sizes of a follow them, so
    // each copy of a is one contiguous block of the result.
    for (int32_t j = 0; j < k; ++j)
        res.dims[j] = va_arg(*sizes, int);
    std::copy_n(a.dims, a.ndims, res.dims + k);
    res.data = F::allocate(F::count(res));
    const int64_t block = F::count(a);
    // Repeating a 3-vector with the single size 2 gives a 2 x 3 result, and 6 / 3 = 2 copies. An
    // empty a would make this a division by zero, and there is nothing to copy then.
    const int64_t copies = block > 0 ? F::count(res) / block : 0;
    for (int64_t i = 0; i < copies; ++i)
        copyElements<F>(res.data + i * block, a.data, block);
    return res;
}

// ---- reshaping and rearranging -------------------------------------------

template <class F> ElementOf<F> scalar(ArrayOf<F> a)
{
    // A record without dimensions already stands for one element. Otherwise any number of
    // dimensions will do as long as the total is 1, such as 1 x 1 x 1.
    if (a.ndims > 0)
        checkNamed<F>(F::count(a) == 1, "#NrElements(a)==1", "scalar requires exactly one element");
    return a.data[0];
}

template <class F> ArrayOf<F> vector(ArrayOf<F> a)
{
    // The elements are not moved: the result reads the same storage in row-major order, so a 2 x 3
    // matrix appears as its first row followed by its second. Writes through the result reach a.
    ArrayOf<F> res = a;
    res.ndims = 1;
    res.dims = SizeAllocate(1);
    res.dims[0] = F::count(a);
    return res;
}

template <class F> ArrayOf<F> matrix(ArrayOf<F> a)
{
    ArrayOf<F> res = a;
    res.ndims = 2;
    res.dims = SizeAllocate(2);
    // Missing dimensions count as 1, so a vector of 4 becomes a 4 x 1 column and a scalar becomes
    // 1 x 1. The data stays shared with a.
    res.dims[0] = a.ndims >= 1 ? a.dims[0] : 1;
    res.dims[1] = a.ndims >= 2 ? a.dims[1] : 1;
    // Equal counts show that the dimensions dropped after the second held nothing more: 2 x 3 x 1
    // passes with 6 and 6, while 2 x 3 x 2 fails with 12 and 6.
    checkNamed<F>(F::count(a) == F::count(res), "#NrElements(a)==#NrElements(res)",
                  "matrix requires size(x,i)=1 for i>2");
    return res;
}

template <class F> ArrayOf<F> transpose(ArrayOf<F> a)
{
    check(a.ndims >= 2, "a.ndims>=2", "transpose requires ndims>=2");
    ArrayOf<F> res = temporaryDims<F>(a.ndims, a.dims);
    // Swapping two sizes leaves the element count alone, so the storage allocated for the sizes of
    // a still fits.
    std::swap(res.dims[0], res.dims[1]);
    const int64_t rows = a.dims[0], columns = a.dims[1];
    // Dimensions after the second are carried along as whole blocks of `rest` elements. For a 2 x
    // 3 x 4 array rest is 24 / 6 = 4, and the block of a[0, 1] moves from offset 4 to offset 8. If
    // there are no rows or columns, the division is skipped.
    const int64_t rest = rows * columns > 0 ? F::count(a) / (rows * columns) : 0;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < columns; ++j)
            copyElements<F>(res.data + at(j, i, rows) * rest, a.data + at(i, j, columns) * rest, rest);
    return res;
}

template <class F> ArrayOf<F> symmetric(ArrayOf<F> a)
{
    check(a.ndims == 2, "a.ndims==2", "symmetric requires ndims==2");
    check(a.dims[0] == a.dims[1], "a.dims[0]==a.dims[1]", "symmetric requires square matrix");
    const int32_t n = a.dims[0];
    ArrayOf<F> res = temporaryOf<F>(2, {n, n});
    // Ordering the two indices makes each read fall on or above the diagonal: element (2, 0) takes
    // a[0, 2]. The values below the diagonal of a are never looked at.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            res.data[at(i, j, n)] = a.data[at(std::min(i, j), std::max(i, j), n)];
    return res;
}

// ---- element-wise arithmetic ---------------------------------------------

template <class F> ArrayOf<F> outerProduct(ArrayOf<F> a, ArrayOf<F> b)
{
    check(a.ndims == 1, "a.ndims==1", "Outerproduct require a vector as first argument");
    check(b.ndims == 1, "b.ndims==1", "Outerproduct require a vector as second argument");
    // The length of a gives the rows and that of b the columns, so the two vectors need not be
    // equally long; an empty one gives an empty matrix.
    ArrayOf<F> res = temporaryOf<F>(2, {a.dims[0], b.dims[0]});
    for (int32_t i = 0; i < a.dims[0]; ++i)
        for (int32_t j = 0; j < b.dims[0]; ++j)
            res.data[at(i, j, b.dims[0])] = F::multiply(a.data[i], b.data[j]);
    return res;
}

// res[i] := op(a[i], b[i]) after the two size checks of an operation.
template <class F, class Op>
void elementwise(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b, const char* argumentMessage,
                 const char* resultMessage, Op op)
{
    checkNamed<F>(F::matching(a, b), "#MatchingSizes(a,b)", argumentMessage);
    checkNamed<F>(F::matching(res, a), "#MatchingSizes(res,a)", resultMessage);
    // Both checks have passed here, so one count is valid for all three arrays. An element depends
    // only on the operands at its own position, which allows res to be a or b itself.
    const int32_t n = F::count(a);
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = op(a.data[i], b.data[i]);
}

template <class F> void add(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b)
{
    elementwise<F>(res, a, b, "Add of arrays require arguments of matching size",
                   "Add of arrays require result of matching size", F::add);
}

template <class F> void subtract(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b)
{
    elementwise<F>(res, a, b, "Subtract of arrays require arguments of matching size",
                   "Subtract of arrays require result of matching size", F::subtract);
}

// res[i] := op(a[i]) after the result check.
template <class F, class Op> void unary(ArrayOf<F> res, ArrayOf<F> a, const char* resultMessage, Op op)
{
    checkNamed<F>(F::matching(res, a), "#MatchingSizes(res,a)", resultMessage);
    // As in elementwise, only position i is read for position i, so res may be the same array as
    // a.
    const int32_t n = F::count(a);
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = op(a.data[i]);
}

template <class F> void scale(ArrayOf<F> res, ArrayOf<F> a, ElementOf<F> x)
{
    unary<F>(res, a, "Array times scalar require result of matching size",
             [x](ElementOf<F> v) { return F::multiply(x, v); });
}

template <class F> void negate(ArrayOf<F> res, ArrayOf<F> a)
{
    unary<F>(res, a, "Negating a matrix require result of matching size", F::negate);
}

// ---- reductions -----------------------------------------------------------

template <class F> ElementOf<F> sum(ArrayOf<F> a)
{
    // An empty array gives zero. The elements are added strictly from first to last, and for Real
    // another order could round to a different sum.
    ElementOf<F> s = F::zero();
    for (int32_t i = 0, n = F::count(a); i < n; ++i)
        s = F::add(s, a.data[i]);
    return s;
}

template <class F> ElementOf<F> absSum(ArrayOf<F> a)
{
    ElementOf<F> s = F::zero();
    // Elements that are not positive are subtracted, so no separate absolute value is formed: 3,
    // -4, 0 gives 3, then 3 - (-4) = 7, then 7. An empty array gives zero.
    for (int32_t i = 0, n = F::count(a); i < n; ++i)
        s = a.data[i] > F::zero() ? F::add(s, a.data[i]) : F::subtract(s, a.data[i]);
    return s;
}

template <class F> ElementOf<F> product(ArrayOf<F> a)
{
    // Starting from one gives an empty array the product 1 and leaves the first factor unchanged.
    ElementOf<F> p = F::one();
    for (int32_t i = 0, n = F::count(a); i < n; ++i)
        p = F::multiply(p, a.data[i]);
    return p;
}

// The first element, replaced only by one that `better` strictly prefers;
// an empty array gives `empty`.
template <class F, class Better> ElementOf<F> extreme(ArrayOf<F> a, ElementOf<F> empty, Better better)
{
    const int32_t n = F::count(a);
    if (n <= 0)
        return empty;
    ElementOf<F> m = a.data[0];
    // Because the replacement must be strictly better, the earliest of several equal elements is
    // kept. For Real, a NaN in first place stays, since comparisons with it are false, and a NaN
    // further on is passed over for the same reason.
    for (int32_t i = 1; i < n; ++i)
        if (better(a.data[i], m))
            m = a.data[i];
    return m;
}

template <class F> ElementOf<F> maximum(ArrayOf<F> a)
{
    return extreme<F>(a, F::lowest(), [](ElementOf<F> v, ElementOf<F> m) { return v > m; });
}

template <class F> ElementOf<F> minimum(ArrayOf<F> a)
{
    return extreme<F>(a, F::highest(), [](ElementOf<F> v, ElementOf<F> m) { return v < m; });
}

// ---- products -------------------------------------------------------------

// c[i, j] := sum over k of a[i, k] * b[k, j] (a: rows x inner, b: inner x
// columns); each sum runs over k upwards from 0.
template <class F>
void multiply(ElementOf<F>* c, const ElementOf<F>* a, const ElementOf<F>* b, int64_t rows, int64_t inner,
              int64_t columns)
{
    // The order i, k, j walks along rows of b, which are contiguous. With a = (1, 2) as one row
    // and b with rows (3, 4) and (5, 6), the result row is (3, 4) after k = 0 and (3 + 10, 4 + 12)
    // = (13, 16) after k = 1.
    for (int64_t i = 0; i < rows; ++i) {
        ElementOf<F>* ci = c + i * columns;
        // The row is cleared because the products are added onto it, and an inner size of 0
        // therefore leaves zeros. Since c is written while a and b are still being read, c must
        // not share storage with either operand.
        std::fill_n(ci, columns, F::zero());
        for (int64_t k = 0; k < inner; ++k) {
            const ElementOf<F> aik = a[i * inner + k];
            const ElementOf<F>* bk = b + k * columns;
            for (int64_t j = 0; j < columns; ++j)
                ci[j] = F::add(ci[j], F::multiply(aik, bk[j]));
        }
    }
}

// These checks are kept apart from those of matMul so that matMulTemporary can run them before it
// reads dims of its operands to size the result.
void checkMatMulOperands(int32_t andims, int32_t bndims)
{
    check(andims == 2, "a.ndims==2", "Matrix multiply requires that first operand is a matrix");
    check(bndims == 2, "b.ndims==2", "Matrix multiply requires that second operand is a matrix");
}

template <class F> void matMul(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b)
{
    // The number of dimensions is confirmed for all three arrays before dims[0] and dims[1] are
    // read below, as a vector or scalar lacks some of them.
    check(res.ndims == 2, "res.ndims==2", "Matrix multiply gives a matrix as result");
    checkMatMulOperands(a.ndims, b.ndims);
    check(res.dims[0] == a.dims[0], "res.dims[0]==a.dims[0]",
          "Matrix multiply requires that first dimension of result and first argument match");
    check(res.dims[1] == b.dims[1], "res.dims[1]==b.dims[1]",
          "Matrix multiply requires that second dimension of result and second argument match");
    check(a.dims[1] == b.dims[0], "a.dims[1]==b.dims[0]",
          "Matrix multiply requires that inner dimensions of operands match");
    // The sizes passed on come from the operands; the checks above tie those of res to them, which
    // keeps the writes inside res.
    multiply<F>(res.data, a.data, b.data, a.dims[0], a.dims[1], b.dims[1]);
}

template <class F> ArrayOf<F> matMulTemporary(ArrayOf<F> a, ArrayOf<F> b)
{
    // a.dims[0] and b.dims[1] in the next line exist only for matrices, hence this early check.
    // Whether the inner sizes agree is tested later by matMul, when the result is already
    // allocated.
    checkMatMulOperands(a.ndims, b.ndims);
    ArrayOf<F> res = temporaryOf<F>(2, {a.dims[0], b.dims[1]});
    matMul<F>(res, a, b);
    return res;
}

void checkMatVecOperands(int32_t andims, int32_t bndims)
{
    check(andims == 2, "a.ndims==2", "Matrix times vector requires a matrix as first operand");
    check(bndims == 1, "b.ndims==1", "Matrix times vector requires a vector as second operand");
}

template <class F> void matVec(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b)
{
    checkMatVecOperands(a.ndims, b.ndims);
    check(res.ndims == 1, "res.ndims==1", "Matrix times vector gives a vector result");
    check(res.dims[0] == a.dims[0], "res.dims[0]==a.dims[0]",
          "Matrix times vector: requires size(M*v,1)=size(M,1)");
    check(a.dims[1] == b.dims[0], "a.dims[1]==b.dims[0]",
          "Matrix times vector: requires size(M,2)==size(v,1)");
    // The vector is treated as a matrix with one column. Its elements are contiguous either way,
    // so the general product needs no special case.
    multiply<F>(res.data, a.data, b.data, a.dims[0], a.dims[1], 1);
}

template <class F> ArrayOf<F> matVecTemporary(ArrayOf<F> a, ArrayOf<F> b)
{
    // As in matMulTemporary, the operands must be known to be matrix and vector before the result
    // can be sized from a.dims[0].
    checkMatVecOperands(a.ndims, b.ndims);
    ArrayOf<F> res = temporaryOf<F>(1, {a.dims[0]});
    matVec<F>(res, a, b);
    return res;
}

void checkVecMatOperands(int32_t andims, int32_t bndims)
{
    check(andims == 1, "a.ndims==1", "Vector times matrix requires a vector as first operand");
    check(bndims == 2, "b.ndims==2", "Vector times matrix requires a matrix as second operand");
}

template <class F> void vecMat(ArrayOf<F> res, ArrayOf<F> a, ArrayOf<F> b)
{
    checkVecMatOperands(a.ndims, b.ndims);
    check(res.ndims == 1, "res.ndims==1", "Vector times matrix gives a vector result");
    check(res.dims[0] == b.dims[1], "res.dims[0]==b.dims[1]",
          "Vector times matrix: requires size(v*M,1)=size(M,2)");
    check(a.dims[0] == b.dims[0], "a.dims[0]==b.dims[0]",
          "Vector times matrix: requires size(v,1)=size(M,1)");
    // Here the vector is a matrix with one row, so its length is the inner size and the result is
    // a single row as long as the columns of b.
    multiply<F>(res.data, a.data, b.data, 1, a.dims[0], b.dims[1]);
}

template <class F> ArrayOf<F> vecMatTemporary(ArrayOf<F> a, ArrayOf<F> b)
{
    // b.dims[1] below needs b to be a matrix, so this runs first, although vecMat repeats it.
    checkVecMatOperands(a.ndims, b.ndims);
    ArrayOf<F> res = temporaryOf<F>(1, {b.dims[1]});
    vecMat<F>(res, a, b);
    return res;
}

template <class F> ElementOf<F> scalarProduct(ArrayOf<F> a, ArrayOf<F> b)
{
    check(a.ndims == 1, "a.ndims==1", "Scalar product requires vector as first operand");
    check(b.ndims == 1, "b.ndims==1", "Scalar product requires vector as second operand");
    check(a.dims[0] == b.dims[0], "a.dims[0]==b.dims[0]", "Scalar product requires vectors of matching size");
    ElementOf<F> s = F::zero();
    // One row times one column leaves one element, written straight into s. Vectors of length 0
    // give zero, because multiply clears its target before adding.
    multiply<F>(&s, a.data, b.data, 1, a.dims[0], 1);
    return s;
}

// ---- special matrices -----------------------------------------------------

template <class F> ArrayOf<F> identityScaled(int32_t n, const ElementOf<F>* diagonal)
{
    // A null diagonal means ones, which gives the identity. Otherwise the pointer must supply n
    // elements.
    ArrayOf<F> res = temporaryOf<F>(2, {n, n});
    // The whole matrix is set to zero first, so the loop only has to touch the n diagonal
    // positions, which lie n + 1 apart: 0, 4 and 8 for n = 3.
    std::fill_n(res.data, std::max(F::count(res), 0), F::zero());
    for (int32_t i = 0; i < n; ++i)
        res.data[at(i, i, n)] = diagonal != nullptr ? diagonal[i] : F::one();
    return res;
}

template <class F> ArrayOf<F> diagonal(ArrayOf<F> v)
{
    // The vector check also protects the next line, which takes n from v.dims[0].
    check(v.ndims == 1, "a.ndims==1", "diagonal requires vector input");
    return identityScaled<F>(v.dims[0], v.data);
}

template <class F> ArrayOf<F> cross(ArrayOf<F> x, ArrayOf<F> y)
{
    // The result is allocated before the operands are checked, so a failing check leaves it on the
    // work buffers.
    ArrayOf<F> res = temporaryOf<F>(1, {3});
    check(x.ndims == 1 && y.ndims == 1, "(x.ndims==1)&&(y.ndims==1)", "cross requires vector input");
    check(x.dims[0] == 3, "x.dims[0]==3", "cross requires 3-vector input for first argument");
    check(y.dims[0] == 3, "y.dims[0]==3", "cross requires 3-vector input for second argument");
    const ElementOf<F>*u = x.data, *v = y.data;
    // The indices rotate through 0, 1, 2 from one component to the next. For x = (1, 0, 0) and y =
    // (0, 1, 0) the first two components are 0 and the third is 1 * 1 - 0 * 0 = 1.
    res.data[0] = F::subtract(F::multiply(u[1], v[2]), F::multiply(u[2], v[1]));
    res.data[1] = F::subtract(F::multiply(u[2], v[0]), F::multiply(u[0], v[2]));
    res.data[2] = F::subtract(F::multiply(u[0], v[1]), F::multiply(u[1], v[0]));
    return res;
}

template <class F> ArrayOf<F> skew(ArrayOf<F> x)
{
    ArrayOf<F> res = temporaryOf<F>(2, {3, 3});
    check(x.ndims == 1, "x.ndims==1", "skew requires vector input");
    check(x.dims[0] == 3, "x.dims[0]==3", "skew requires 3-vector input");
    const ElementOf<F>* v = x.data;
    const ElementOf<F> z = F::zero();
    // The nine values are the rows one after another, arranged so that skew(x) times y equals
    // cross(x, y). For x = (1, 2, 3) the rows are (0, -3, 2), (3, 0, -1) and (-2, 1, 0).
    const ElementOf<F> rows[9] = {z, F::negate(v[2]), v[1], v[2], z, F::negate(v[0]), F::negate(v[1]), v[0],
                                  z};
    std::copy_n(rows, 9, res.data);
    return res;
}

template <class F> ArrayOf<F> matrixPower(ArrayOf<F> a, int32_t n)
{
    check(n >= 0, "n>=0", "Matrices can only be raised to positive integer");
    check(a.ndims == 2, "a.ndims==2",
          "Matrix raised to a positive integer requires a matrix as first operand");
    // A product of the matrix with itself needs the inner sizes to agree, and the case n = 0 takes
    // the size of the identity from one dimension only.
    check(a.dims[0] == a.dims[1], "a.dims[0]==a.dims[1]",
          "Matrix raised to a positive integer requires a square matrix as first operand");
    // The argument itself is returned here, not a copy, so the result shares storage with a. For
    // larger n this is also where the recursion ends.
    if (n == 1)
        return a;
    // Only a direct call with n = 0 arrives here: even powers from 2 halve to at least 1, and odd
    // ones from 3 go down to at least 2.
    if (n == 0)
        return identityScaled<F>(a.dims[0], nullptr);
    // Squaring the half power saves products: n = 6 goes to 3, 2 and 1 and needs three products,
    // for a^2, a^3 and a^6. Each intermediate power is a temporary of its own, and none is
    // released here.
    if (n % 2 == 0) {
        const ArrayOf<F> p = matrixPower<F>(a, n / 2);
        return matMulTemporary<F>(p, p);
    }
    return matMulTemporary<F>(matrixPower<F>(a, n - 1), a);
}

// ---- ranges ---------------------------------------------------------------

RealArray realRange(double start, double stop, double stride)
{
    check(stride != 0, "stride!=0", "range requires non-zero stride");
    // After the sign change below, d is the distance in the direction of the stride. It is
    // negative when stop lies on the wrong side of start.
    double d = stop - start;
    const double s = std::fabs(stride);
    if (stride < 0)
        d = -d;
    double t = 0;
    // t scales an allowance for rounding. It stays 0 when both stride and distance are whole
    // numbers, so such ranges are counted without any allowance. A fractional stride contributes
    // the distance, and a fractional distance contributes the magnitudes of both ends.
    if (s != std::floor(s))
        t = std::fabs(d);
    if (d != std::floor(d))
        t += std::fabs(start) + std::fabs(stop);
    // From 0 to 0.3 by 0.1 the plain quotient is 2.9999999999999996, whose floor would lose the
    // last point. Here t = 0.6 lifts the distance just enough for the floor to be 3, and the count
    // is 4.
    const double count = std::floor((d + t * 1.11022302462516e-16) / s) + 1;
    // From 5 to 1 by 1 the distance is -4 and the count -3, which becomes an empty range. A count
    // too large for Integer, or a NaN from the arguments, is refused by the check in
    // realToInteger.
    const int32_t n = count < 0 ? 0 : realToInteger(count);
    RealArray res = temporaryOf<Real>(1, {n});
    // Every element is computed from start rather than from its neighbour, so rounding errors do
    // not build up along the range.
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = start + i * stride;
    return res;
}

IntegerArray integerRange(int32_t start, int32_t stop, int32_t stride)
{
    check(stride != 0, "stride!=0", "range requires non-zero stride");
    // The difference is formed in double because stop - start can exceed 32 bits. A negative
    // stride needs no special case, as the signs cancel: from 10 to 1 by -3 gives -9 / -3 + 1 = 4
    // elements, 10, 7, 4 and 1.
    const double count =
        std::floor((static_cast<double>(stop) - static_cast<double>(start)) / static_cast<double>(stride)) +
        1;
    // A stop behind start gives a count of 0 or less and so an empty result. More elements than an
    // int32_t can count are refused by realToInteger.
    const int32_t n = count < 0 ? 0 : realToInteger(count);
    IntegerArray res = temporaryOf<Integer>(1, {n});
    int32_t v = start;
    // The stride is also added after the last element, so v ends one step beyond the values stored
    // in the result.
    for (int32_t i = 0; i < n; ++i, v = Integer::add(v, stride))
        res.data[i] = v;
    return res;
}

} // namespace

// ---- the family members ---------------------------------------------------

#define ARRAY_FAMILY_STRUCTURAL_DEFINITIONS(P, F)                                                            \
    F::Array P##Temporary(int32_t ndims, ...)                                                                \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, ndims);                                                                                 \
        const F::Array a = temporaryList<F>(ndims, &ap);                                                     \
        va_end(ap);                                                                                          \
        return a;                                                                                            \
    }                                                                                                        \
    F::Array P##TemporaryList(int32_t ndims, va_list* sizes) { return temporaryList<F>(ndims, sizes); }      \
    F::Array P##TemporaryDims(int32_t ndims, const int32_t* dims) { return temporaryDims<F>(ndims, dims); }  \
    F::Array P##TemporaryMatrix(int32_t n, int32_t m) { return temporaryOf<F>(2, {n, m}); }                  \
    F::Array P##TemporaryVector(int32_t n) { return temporaryOf<F>(1, {n}); }                                \
    F::Array P##TemporaryCopy(F::Array a) { return temporaryCopy<F>(a); }                                    \
    void P##Assign(F::Array a, F::Array b) { assign<F>(a, b); }                                              \
    F::Element P##Element(F::Array a, ...)                                                                   \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, a);                                                                                     \
        const int32_t p = FlatIndex(a.ndims, a.dims, &ap);                                                   \
        va_end(ap);                                                                                          \
        return a.data[p];                                                                                    \
    }                                                                                                        \
    int32_t P##PutElement(F::Value value, F::Array a, ...)                                                   \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, a);                                                                                     \
        const int32_t p = FlatIndex(a.ndims, a.dims, &ap);                                                   \
        va_end(ap);                                                                                          \
        a.data[p] = F::store(value);                                                                         \
        return p;                                                                                            \
    }                                                                                                        \
    int32_t P##Size(F::Array a, int32_t i) { return size<F>(a, i); }                                         \
    IntegerArray P##Sizes(F::Array a) { return sizes<F>(a); }                                                \
    int32_t P##Print(F::Array a) { return print<F>(a); }                                                     \
    F::Array P##ArrayOfArrays(int32_t n, ...)                                                                \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, n);                                                                                     \
        const F::Array res = arrayOfArrays<F>(n, &ap);                                                       \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }                                                                                                        \
    F::Array P##ArrayOfScalars(int32_t n, ...)                                                               \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, n);                                                                                     \
        const F::Array res = arrayOfScalars<F>(n, &ap);                                                      \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }                                                                                                        \
    F::Array P##Cat(int32_t k, int32_t n, ...)                                                               \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, n);                                                                                     \
        const F::Array res = cat<F>(k, n, &ap);                                                              \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }                                                                                                        \
    F::Array P##Promote(F::Array a, int32_t n) { return promote<F>(a, n); }                                  \
    F::Array P##PromoteScalar(F::Value value, int32_t n) { return promoteScalar<F>(value, n); }              \
    F::Array P##Fill(F::Array a, F::Value value) { return fill<F>(a, value); }                               \
    F::Array P##FillTemporary(F::Value value, int32_t ndims, ...)                                            \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, ndims);                                                                                 \
        const F::Array res = temporaryList<F>(ndims, &ap);                                                   \
        va_end(ap);                                                                                          \
        return fill<F>(res, value);                                                                          \
    }                                                                                                        \
    F::Array P##FillArray(F::Array a, int32_t k, ...)                                                        \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, k);                                                                                     \
        const F::Array res = fillArray<F>(a, k, &ap);                                                        \
        va_end(ap);                                                                                          \
        return res;                                                                                          \
    }                                                                                                        \
    F::Element P##Scalar(F::Array a) { return scalar<F>(a); }                                                \
    F::Array P##Vector(F::Array a) { return vector<F>(a); }                                                  \
    F::Array P##Matrix(F::Array a) { return matrix<F>(a); }                                                  \
    F::Array P##Transpose(F::Array a) { return transpose<F>(a); }                                            \
    F::Array P##Symmetric(F::Array a) { return symmetric<F>(a); }

// The Temporary forms allocate a result with the sizes of a and then call the form that writes
// into a given result. The size checks therefore live in one place, and a mismatch with b shows up
// only after the allocation.
#define ARRAY_FAMILY_ARITHMETIC_DEFINITIONS(P, F)                                                            \
    F::Array P##OuterProduct(F::Array a, F::Array b) { return outerProduct<F>(a, b); }                       \
    void P##Add(F::Array res, F::Array a, F::Array b) { add<F>(res, a, b); }                                 \
    F::Array P##AddTemporary(F::Array a, F::Array b)                                                         \
    {                                                                                                        \
        const F::Array res = temporaryDims<F>(a.ndims, a.dims);                                              \
        add<F>(res, a, b);                                                                                   \
        return res;                                                                                          \
    }                                                                                                        \
    void P##Subtract(F::Array res, F::Array a, F::Array b) { subtract<F>(res, a, b); }                       \
    F::Array P##SubtractTemporary(F::Array a, F::Array b)                                                    \
    {                                                                                                        \
        const F::Array res = temporaryDims<F>(a.ndims, a.dims);                                              \
        subtract<F>(res, a, b);                                                                              \
        return res;                                                                                          \
    }                                                                                                        \
    void P##Scale(F::Array res, F::Array a, F::Value x) { scale<F>(res, a, x); }                             \
    F::Array P##ScaleTemporary(F::Array a, F::Value x)                                                       \
    {                                                                                                        \
        const F::Array res = temporaryDims<F>(a.ndims, a.dims);                                              \
        scale<F>(res, a, x);                                                                                 \
        return res;                                                                                          \
    }                                                                                                        \
    void P##Negate(F::Array res, F::Array a) { negate<F>(res, a); }                                          \
    F::Array P##NegateTemporary(F::Array a)                                                                  \
    {                                                                                                        \
        const F::Array res = temporaryDims<F>(a.ndims, a.dims);                                              \
        negate<F>(res, a);                                                                                   \
        return res;                                                                                          \
    }                                                                                                        \
    F::Value P##Sum(F::Array a) { return sum<F>(a); }                                                        \
    F::Value P##AbsSum(F::Array a) { return absSum<F>(a); }                                                  \
    F::Value P##Product(F::Array a) { return product<F>(a); }                                                \
    F::Value P##Max(F::Array a) { return maximum<F>(a); }                                                    \
    F::Value P##Min(F::Array a) { return minimum<F>(a); }                                                    \
    void P##MatMul(F::Array res, F::Array a, F::Array b) { matMul<F>(res, a, b); }                           \
    F::Array P##MatMulTemporary(F::Array a, F::Array b) { return matMulTemporary<F>(a, b); }                 \
    void P##MatVec(F::Array res, F::Array a, F::Array b) { matVec<F>(res, a, b); }                           \
    F::Array P##MatVecTemporary(F::Array a, F::Array b) { return matVecTemporary<F>(a, b); }                 \
    void P##VecMat(F::Array res, F::Array a, F::Array b) { vecMat<F>(res, a, b); }                           \
    F::Array P##VecMatTemporary(F::Array a, F::Array b) { return vecMatTemporary<F>(a, b); }                 \
    F::Value P##ScalarProduct(F::Array a, F::Array b) { return scalarProduct<F>(a, b); }                     \
    F::Array P##Diagonal(F::Array v) { return diagonal<F>(v); }                                              \
    F::Array P##Cross(F::Array x, F::Array y) { return cross<F>(x, y); }                                     \
    F::Array P##Skew(F::Array x) { return skew<F>(x); }                                                      \
    F::Array P##Identity(int32_t n) { return identityScaled<F>(n, nullptr); }                                \
    F::Array P##MatrixPower(F::Array a, int32_t n) { return matrixPower<F>(a, n); }

extern "C" {

// String receives the structural members only, while Real and Integer also get the arithmetic
// ones. The first macro argument is pasted into the function names, and the second names the
// traits type that the templates work with.
ARRAY_FAMILY_STRUCTURAL_DEFINITIONS(Real, Real)
ARRAY_FAMILY_STRUCTURAL_DEFINITIONS(Integer, Integer)
ARRAY_FAMILY_STRUCTURAL_DEFINITIONS(String, String)
ARRAY_FAMILY_ARITHMETIC_DEFINITIONS(Real, Real)
ARRAY_FAMILY_ARITHMETIC_DEFINITIONS(Integer, Integer)

RealArray RealRange(double start, double stop, double stride) { return realRange(start, stop, stride); }
IntegerArray IntegerRange(int32_t start, int32_t stop, int32_t stride)
{
    return integerRange(start, stop, stride);
}

double RealRelativeDiff(RealArray a, RealArray b)
{
    const int32_t max_elem = RealNrElements(a);
    // Only the number of elements is compared, so a 2 x 3 matrix and a vector of 6 are accepted
    // and paired in storage order.
    check(max_elem == RealNrElements(b), "max_elem==RealNrElements(b)", "Diff");
    double s = 0;
    // Adding 1 to the divisor rules out a division by zero and makes the measure nearly absolute
    // for small elements. It is taken relative to a, so the order of the arguments matters: 9
    // against 4 adds 5 / 10 = 0.5, but 4 against 9 adds 5 / 5 = 1.
    for (int32_t i = 0; i < max_elem; ++i)
        s += std::fabs((a.data[i] - b.data[i]) / (std::fabs(a.data[i]) + 1));
    return s;
}

RealArray RealLinspace(double x1, double x2, int32_t n)
{
    RealArray res = temporaryOf<Real>(1, {n});
    // Two points are the minimum because the next line divides by n - 1, and the last element is
    // stored separately from the loop.
    check(n >= 2, "n>=2", "Linspace number of point>=2");
    const double d = (x2 - x1) / (n - 1);
    for (int32_t i = 0; i < n - 1; ++i)
        res.data[i] = x1 + i * d;
    // The end point is stored as given instead of being computed, so rounding in d cannot move it.
    // For 0 to 1 with n = 5, the loop sets 0, 0.25, 0.5 and 0.75.
    res.data[n - 1] = x2;
    return res;
}

RealArray RealFromInteger(IntegerArray a)
{
    // The result uses the size vector of a itself, so a later change to those sizes affects both
    // arrays. Only the elements are new.
    RealArray res{a.ndims, a.dims, nullptr};
    const int32_t n = IntegerNrElements(a);
    res.data = RealAllocate(n);
    // Every 32-bit integer has an exact double, so this conversion needs no check, unlike the one
    // in the other direction.
    for (int32_t i = 0; i < n; ++i)
        res.data[i] = a.data[i];
    return res;
}

RealArray RealScaleDiv(RealArray a, double t)
{
    check(t != 0, "t!=0", "Division by zero in function RealScaleDiv");
    const RealArray res = temporaryDims<Real>(a.ndims, a.dims);
    // One division serves all elements. Multiplying by the rounded reciprocal can differ in the
    // last digit from dividing each element by t.
    const double r = 1 / t;
    for (int32_t i = 0, n = RealNrElements(a); i < n; ++i)
        res.data[i] = a.data[i] * r;
    return res;
}

// Row i of the inverse solves x^T A = e_i^T: the solver reads the row-major
// elements of A column by column, that is A^T, and one factorisation
// serves all rows.
RealArray RealInverse(RealArray A)
{
    check(A.ndims == 2, "A.ndims==2", "Can only invert matrices");
    check(A.dims[0] == A.dims[1], "A.dims[0]==A.dims[1]", "Can only invert square matrices");
    const int32_t n = A.dims[0];
    // The result is allocated before the mark is set, so that the PopMark at the end gives back
    // the work arrays but not the inverse.
    const RealArray res = temporaryDims<Real>(2, A.dims);
    const ArrayMark mark = PushMark();
    // Sizes past the 32-bit range are refused by the allocators as too large.
    const auto room = [](int64_t count) { return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)); };
    // The product is formed in 64 bits before it is limited. For n = 50000 it is 2500300004, which
    // would overflow an int32_t.
    double* work = RealAllocate(room(static_cast<int64_t>(n) * (n + 6) + 4));
    int32_t* iw = IntegerAllocate(room(2 * static_cast<int64_t>(n) + 1));
    const int32_t systemNumber = 0, mode = lsNoLU | lsEquilibrate, off = 0;
    const double time = 0;
    // state, work and iw are set up once outside the loop and go back to the solver unchanged with
    // each row. That lets later calls reuse the factorisation; resetting them per row would lose
    // it.
    int32_t state = 0, IError = 0;
    for (int32_t i = 0; i < n; ++i) {
        double* row = res.data + static_cast<int64_t>(i) * n;
        std::fill_n(row, n, 0.0);
        row[i] = 1.0;
        // The row of the result doubles as the right-hand side. It holds the unit vector e_i on
        // entry and the solution, which is row i of the inverse, on return.
        solveLinearSystem(&systemNumber, &mode, A.data, &n, &n, row, &time, &off, &off, work, iw, &state,
                          &IError);
        // The zero matrix has rank 0: every variable flagged, a minimum-norm
        // solution 0 without error.  It has no inverse either.
        const int32_t* flags = iw + n + 1;
        // The flags fill iw[n + 1] to iw[2n], the end of the 2n + 1 integers allocated. A matrix
        // counts as zero only if all n flags are set. Size 1 is left out here, because the next
        // branch treats it differently.
        if (n > 1 && std::all_of(flags, flags + n, [](int32_t f) { return f != 0; }))
            IError = 1;
        // For a 1 x 1 matrix an error from the solver is not passed on: the inverse becomes 0 and
        // the check below succeeds.
        if (IError != 0 && n == 1) {
            row[0] = 0;
            IError = 0;
        }
        check(IError == 0, "IError==0", "Inverse failed");
    }
    // Both work arrays were taken after the mark and are needed until the last row is solved, so
    // they can be released only here.
    PopMark(mark);
    return res;
}

int32_t IntegerArrayWhen(IntegerArray cond, IntegerArray enable, IntegerArray state, int32_t flag,
                         int32_t* fired)
{
    // The loop runs over the count of cond and uses it for enable and state as well. Only enable
    // is compared, so the caller must provide a state array of at least that many elements.
    check(IntegerMatchingSizes(cond, enable) != 0, "IntegerMatchingSizes(cond,eval)",
          "Internal error in array when.");
    int32_t any = 0;
    for (int32_t i = 0, n = IntegerNrElements(cond); i < n; ++i) {
        // With flag = 1, cond = (0, 1, 1) and enable = (1, 1, 0), the first state becomes 1, the
        // second becomes 0 and fires, and the third keeps its old value. The function returns 1.
        if (cond.data[i] == 0) {
            state.data[i] = 1;
        } else if (flag != 0 && enable.data[i] != 0) {
            // A true condition changes the state only if both flag and enable allow it; otherwise
            // the element stays as an earlier call left it.
            state.data[i] = 0;
            *fired = 1;
            // any reports on this call alone. *fired is set but never cleared here, so a caller
            // can collect the outcome of several calls in it and has to reset it itself.
            any = 1;
        }
    }
    return any;
}

} // extern "C"
