// Layout copies, views, conversions and Boolean operations of the arrays;
// the column-major copies read back through the matrix-file library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/arrays/array_layout.h"
#include "model/arrays/array_ops.h"
#include "model/arrays/matrix_functions.h"
#include "simrun/matfile/amatrix.h"
#include "tests/model/model_trap_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Fills arrays with 1, 2, 3 and so on in storage order, so that a value in a result tells which
// element it came from. Results are copied into vectors for the matchers or compared by pointer,
// the latter to tell a shared view from a copy. The arrays lie in the global work buffers, which
// the fixture resets around each test. Calls that must be refused run inside failure(), and their
// report is searched for the expected text.
struct ArrayLayoutTest : ModelTrapTest {
    TempFolder folder;
    static RealArray counting(std::vector<int32_t> dims)
    {
        RealArray a = RealTemporaryDims(static_cast<int32_t>(dims.size()), dims.data());
        for (int32_t i = 0; i < RealNrElements(a); ++i)
            a.data[i] = i + 1;
        return a;
    }
    template <class A> static auto values(A a)
    {
        // Starts at 1 so that an array without dimensions yields its single element.
        int64_t n = 1;
        for (int32_t k = 0; k < a.ndims; ++k)
            n *= a.dims[k];
        // The element type is deduced from the pointers; round brackets select the constructor
        // that takes a range.
        return std::vector(a.data, a.data + n);
    }
    template <class A> static std::vector<int32_t> dims(A a)
    {
        return std::vector<int32_t>(a.dims, a.dims + a.ndims);
    }
};

TEST_F(ArrayLayoutTest, ColumnMajorCopiesReverseTheDimensions)
{
    const RealArray m = counting({2, 3});
    const RealArray c = RealToColumnMajor(m);
    // The rows 1 2 3 and 4 5 6 are read column by column as 1 4, 2 5, 3 6, which in row-major
    // terms is a 3 by 2 array.
    EXPECT_EQ(dims(c), (std::vector<int32_t>{3, 2}));
    EXPECT_THAT(values(c), ElementsAre(1, 4, 2, 5, 3, 6));
    // The first subscript now runs fastest: 1 and 5 are four apart in the source, then the second
    // subscript moves on to 3 and 7.
    EXPECT_THAT(values(RealToColumnMajor(counting({2, 2, 2}))), ElementsAre(1, 5, 3, 7, 2, 6, 4, 8));
    EXPECT_THAT(
        values(RealToColumnMajor(counting({2, 3, 4}))),
        ElementsAre(1, 13, 5, 17, 9, 21, 2, 14, 6, 18, 10, 22, 3, 15, 7, 19, 11, 23, 4, 16, 8, 20, 12, 24));
    // Vectors and scalars are their own column-major form.
    const RealArray v = counting({4});
    // Equal pointers show that no copy was made.
    EXPECT_EQ(RealToColumnMajor(v).data, v.data);
    const RealArray s = RealPromoteScalar(5, 0);
    EXPECT_EQ(RealToColumnMajor(s).data, s.data);

    // The target must already have the reversed dimensions, 3 by 2 for a 2 by 3 source.
    RealArray into = RealTemporaryMatrix(3, 2);
    RealToColumnMajorInto(into, m);
    EXPECT_THAT(values(into), ElementsAre(1, 4, 2, 5, 3, 6));

    // The other families move their elements alike.
    IntegerArray i = IntegerTemporaryMatrix(2, 2);
    for (int32_t k = 0; k < 4; ++k)
        i.data[k] = 10 * (k + 1);
    EXPECT_THAT(values(IntegerToColumnMajor(i)), ElementsAre(10, 30, 20, 40));
    char texts[][3] = {"a", "b", "c", "d", "e", "f"};
    // The rows are a b, c d and e f, so reading by columns gives a c e b d f.
    StringArray t = StringTemporaryMatrix(3, 2);
    for (int32_t k = 0; k < 6; ++k)
        t.data[k] = texts[k];
    const StringArray tc = StringToColumnMajor(t);
    EXPECT_EQ(dims(tc), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(std::string(tc.data[0]) + tc.data[1] + tc.data[2] + tc.data[3] + tc.data[4] + tc.data[5],
              "acebdf");
}

TEST_F(ArrayLayoutTest, AColumnMajorCopyIsWhatAMatrixFileHolds)
{
    // Written as the file's column-major elements, read back by the model's
    // matrix reader into row-major order: the original array.
    const RealArray m = counting({3, 4});
    const RealArray c = RealToColumnMajor(m);
    const std::string path = folder.path("layout.mat");
    for (int format : {0, 1}) {
        // The elements and the name come from malloc and aren't freed here: amatFree is the one
        // release after the write.
        auto* data = static_cast<double*>(std::malloc(sizeof(double) * 12));
        std::memcpy(data, c.data, sizeof(double) * 12);
        char* name = static_cast<char*>(std::malloc(2));
        std::strcpy(name, "M");
        amatrix out;
        amatInit(&out);
        // The sizes are those of m, 3 rows and 4 columns, although c itself has dimensions {4, 3}:
        // the file names rows first and stores column by column.
        amatSet(name, 3, 4, doubleMatrix, data, &out);
        ASSERT_EQ(amatWriteMatrix(path.c_str(), format, out), 0);
        amatFree(&out);
        const RealArray back = readRealMatrix(path.c_str(), "M", 3, 4);
        EXPECT_EQ(values(back), values(m)) << "format " << format;
    }
}

TEST_F(ArrayLayoutTest, ViewsShareStorage)
{
    const RealArray a = counting({3, 4});
    // The first argument tells how many leading subscripts are fixed, the second is their flat
    // index from 0. Row 2 of four columns starts at element 8, whose value is 9. The view points
    // into the dimensions of a as well as its data.
    const RealArray row = RealSubArray(1, 2, a);
    EXPECT_EQ(dims(row), std::vector<int32_t>{4});
    EXPECT_EQ(row.dims, a.dims + 1);
    EXPECT_THAT(values(row), ElementsAre(9, 10, 11, 12));
    // With both subscripts fixed no dimension is left, and index 5 addresses the element directly.
    const RealArray element = RealSubArray(2, 5, a);
    EXPECT_EQ(element.ndims, 0);
    EXPECT_EQ(element.data, a.data + 5);
    const IntegerArray ia = IntegerTemporaryMatrix(2, 2);
    EXPECT_EQ(IntegerSubArray(1, 1, ia).data, ia.data + 2);

    double memory[6] = {1, 2, 3, 4, 5, 6};
    // Wrapping copies no elements, so the memory must outlive the array. Element (3, 1) is at (3 -
    // 1) * 2 + 0 = 4 and holds 5.
    const RealArray w = RealWrapMemory(memory, 2, 3, 2);
    EXPECT_EQ(w.data, memory);
    EXPECT_EQ(dims(w), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(RealElement(w, 3, 1), 5);
    int32_t ints[2] = {7, 8};
    EXPECT_EQ(IntegerElement(IntegerWrapMemory(ints, 1, 2), 2), 8);
    char text[] = "x";
    char* texts[1] = {text};
    EXPECT_EQ(StringScalar(StringWrapMemory(texts, 0)), text);

    double copy[4] = {};
    RealCopyToMemory(copy, counting({2, 2}));
    EXPECT_THAT(copy, ElementsAre(1, 2, 3, 4));
}

TEST_F(ArrayLayoutTest, ConversionsFloorOrTruncateAndRefuseValuesOutsideTheIntegerRange)
{
    const RealArray r = RealArrayOfScalars(2, -1.5, 2.7);
    // This conversion rounds down, so -1.5 becomes -2; the result shares the dimensions of its
    // argument.
    const IntegerArray floored = IntegerFromReal(r);
    EXPECT_EQ(floored.dims, r.dims);
    EXPECT_THAT(values(floored), ElementsAre(-2, 2));
    const double memory[] = {-1.5, 2.7, -0.5, 2147483647.5};
    // The conversion from memory cuts the fraction off instead: -1.5 gives -1 and -0.5 gives 0.
    // 2147483647.5 is accepted because it is cut to the largest Integer.
    EXPECT_THAT(values(IntegerFromRealMemory(memory, 2, 2, 2)), ElementsAre(-1, 2, 0, 2147483647));
    EXPECT_THAT(values(IntegerFromReal(RealArrayOfScalars(1, -2147483648.0))), ElementsAre(INT32_MIN));

    // The first values outside the range on both sides, then NaN, for which every ordered
    // comparison is false, and minus infinity.
    for (double bad : {2147483648.0, -2147483649.0, std::nan(""), -HUGE_VAL}) {
        EXPECT_THAT(failure([&] { IntegerFromReal(RealArrayOfScalars(1, bad)); }),
                    HasSubstr("Real value out of the range of Integer"));
        EXPECT_THAT(failure([&] { IntegerFromRealMemory(&bad, 1, 1); }),
                    HasSubstr("Real value out of the range of Integer"));
    }
    // Rounding down gives -2147483649, which is out of range. Cutting off would give -2147483648,
    // so this value is tried on the rounding conversion only.
    EXPECT_THAT(failure([] { IntegerFromReal(RealArrayOfScalars(1, -2147483648.5)); }),
                HasSubstr("Real value out of the range of Integer"));
}

TEST_F(ArrayLayoutTest, BooleanOperations)
{
    // Any nonzero element counts as true, negative ones too, and results are exactly 0 or 1.
    EXPECT_THAT(values(IntegerNot(IntegerArrayOfScalars(3, 0, 5, -1))), ElementsAre(1, 0, 0));
    const IntegerArray a = IntegerArrayOfScalars(3, 1, 2, 0), b = IntegerArrayOfScalars(3, 0, 3, 0);
    // The operation is logical, not bitwise: 2 and 3 give 1, where the bits would give 2.
    EXPECT_THAT(values(IntegerAnd(a, b)), ElementsAre(0, 1, 0));
    EXPECT_THAT(values(IntegerOr(a, b)), ElementsAre(1, 1, 0));

    const IntegerArray two = IntegerArrayOfScalars(2, 1, 1), three = IntegerArrayOfScalars(3, 1, 1, 1);
    // Taken after both operands are built, so the difference below is the result alone: two
    // elements, the size of the first operand. The refused call leaves them allocated until the
    // fixture resets the marks.
    int32_t* const top = currentMark.place.Integerbuffer;
    const std::string report = failure([&] { IntegerAnd(two, three); });
    EXPECT_THAT(report, HasSubstr("IntegerMatchingSizes(a,b)"));
    EXPECT_THAT(report, HasSubstr("and of arrays require arguments of matching size"));
    EXPECT_EQ(currentMark.place.Integerbuffer, top + 2) << "the result is allocated before the check";
    EXPECT_THAT(failure([&] { IntegerOr(two, three); }),
                HasSubstr("or of arrays require arguments of matching size"));
}

} // namespace
