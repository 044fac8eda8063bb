// Reading and assigning parts of arrays through every kind of subscript,
// with source and target overlapping, and the errors of both directions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "model/arrays/array_layout.h"
#include "model/arrays/array_ops.h"
#include "model/arrays/subscripting.h"
#include "tests/model/model_trap_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Selects and stores parts of small arrays whose elements are mostly numbered 1, 2, 3 and so on,
// so that a wrong element shows by its value. A test passes a list of subscript kinds with their
// operands, closed by skEnd, and compares shape and contents of the result in storage order.
// Refused calls are kept as closures in a table and go one by one through expectFailure, which
// looks for the violated condition and the message in the report. The shared array is filled in
// SetUp, after the base fixture's own.
struct SubscriptingTest : ModelTrapTest {
    // 3 x 4 with elements 1 .. 12.
    RealArray a = {};
    void SetUp() override
    {
        ModelTrapTest::SetUp();
        a = counting({3, 4});
    }
    // Fills in storage order with first, first + 1 and so on. The last subscript runs fastest: in
    // the 3 x 4 array element (2, 1) is the fifth stored and holds 5.
    static RealArray counting(std::vector<int32_t> dims, double first = 1)
    {
        RealArray r = RealTemporaryDims(static_cast<int32_t>(dims.size()), dims.data());
        for (int32_t i = 0; i < RealNrElements(r); ++i)
            r.data[i] = first + i;
        return r;
    }
    // An array without dimensions still has one element, so a fully scalar selection comes back
    // here as one value; a dimension of 0 gives an empty vector.
    static std::vector<double> values(RealArray r)
    {
        return std::vector<double>(r.data, r.data + RealNrElements(r));
    }
    static std::vector<int32_t> dims(RealArray r) { return std::vector<int32_t>(r.dims, r.dims + r.ndims); }
    // Both texts are looked for as substrings, so what else the report holds does not matter. The
    // message also labels a mismatch of the condition and thus names the failing table entry.
    void expectFailure(const std::function<void()>& body, const char* condition, const char* message)
    {
        const std::string report = failure(body);
        EXPECT_THAT(report, HasSubstr(condition)) << message;
        EXPECT_THAT(report, HasSubstr(message));
    }
};

// A scalar subscript removes its dimension, the other kinds keep theirs even at length 1 or 0, and
// dimensions left without a subscript are taken whole.
TEST_F(SubscriptingTest, ReadingThroughEveryKindOfSubscript)
{
    const IntegerArray v = IntegerArrayOfScalars(2, 4, 1);
    struct Case {
        RealArray got;
        std::vector<int32_t> dims;
        std::vector<double> values;
    };
    // skStrided takes start, stride, stop: 1, 2, 3 selects rows 1 and 3. Rows 2:3 with columns {4,
    // 1} give (2,4), (2,1), (3,4), (3,1), that is 8, 5, 12, 9. The range 3:1 is empty, yet the
    // result keeps its second dimension of 4.
    const std::vector<Case> cases = {
        {RealGetSubscripted(a, skScalar, 2, skEnd), {4}, {5, 6, 7, 8}},
        {RealGetSubscripted(a, skColon, skScalar, 3, skEnd), {3}, {3, 7, 11}},
        {RealGetSubscripted(a, skRange, 2, 3, skVector, v, skEnd), {2, 2}, {8, 5, 12, 9}},
        {RealGetSubscripted(a, skStrided, 1, 2, 3, skEnd), {2, 4}, {1, 2, 3, 4, 9, 10, 11, 12}},
        {RealGetSubscripted(a, skColon, skColon, skEnd), {3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {RealGetSubscripted(a, skEnd), {3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {RealGetSubscripted(a, skScalar, 3, skScalar, 1, skEnd), {}, {9}},
        {RealGetSubscripted(a, skRange, 3, 1, skEnd), {0, 4}, {}},
        {RealGetSubscripted(a, skStrided, 1, 2, 1, skColon, skEnd), {1, 4}, {1, 2, 3, 4}},
        // No count traps: INT32_MIN / -1 is counted in 64 bits (empty).
        {RealGetSubscripted(a, skStrided, INT_MIN, -1, 0, skEnd), {0, 4}, {}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        EXPECT_EQ(dims(cases[c].got), cases[c].dims) << "case " << c;
        EXPECT_EQ(values(cases[c].got), cases[c].values) << "case " << c;
    }
}

TEST_F(SubscriptingTest, DescendingAndThreeDimensionalSelections)
{
    // Rows 3, 1 and columns 4, 3 give (3,4), (3,3), (1,4), (1,3), that is 12, 11, 4, 3.
    EXPECT_THAT(values(RealGetSubscripted(a, skStrided, 3, -2, 1, skStrided, 4, -1, 3, skEnd)),
                ElementsAre(12, 11, 4, 3));
    const RealArray cube = counting({2, 3, 2});
    // Element (i, j, k) of the 2 x 3 x 2 cube is 6(i-1) + 2(j-1) + k. With j = 2 this gives 3, 4
    // for i = 1 and 9, 10 for i = 2.
    const RealArray part = RealGetSubscripted(cube, skColon, skScalar, 2, skEnd);
    EXPECT_EQ(dims(part), (std::vector<int32_t>{2, 2}));
    EXPECT_THAT(values(part), ElementsAre(3, 4, 9, 10));
    const RealArray inner = RealGetSubscripted(cube, skScalar, 2, skColon, skScalar, 1, skEnd);
    EXPECT_THAT(values(inner), ElementsAre(7, 9, 11));

    // The other families select alike.
    IntegerArray ia = IntegerTemporaryMatrix(2, 2);
    for (int32_t k = 0; k < 4; ++k)
        ia.data[k] = k;
    const IntegerArray icol = IntegerGetSubscripted(ia, skColon, skScalar, 2, skEnd);
    EXPECT_THAT(std::vector<int32_t>(icol.data, icol.data + 2), ElementsAre(1, 3));
    char t0[] = "a", t1[] = "b";
    StringArray sa = StringTemporaryVector(2);
    sa.data[0] = t0, sa.data[1] = t1;
    EXPECT_EQ(StringGetSubscripted(sa, skScalar, 2, skEnd).data[0], t1);
}

// The limit comes from the dimension a subscript stands at: in the 3 x 4 array 4 is refused as a
// row but is a valid column.
TEST_F(SubscriptingTest, ReadingChecksEverySubscriptAgainstItsDimension)
{
    const IntegerArray bad = IntegerArrayOfScalars(2, 1, 5);
    const IntegerArray matrix = IntegerTemporaryMatrix(1, 1);
    struct Case {
        std::function<void()> body;
        const char *condition, *message;
    };
    // Too many subscripts are reported in two ways: three scalars on two dimensions fail at
    // ndims>0, three colons at nargs<=a.ndims. The strided range 4:-2:1 counts (1 - 4) / -2 + 1 =
    // 2 elements, so it is not empty and its start 4 is checked against the 3 rows.
    const std::vector<Case> cases = {
        {[&] { RealGetSubscripted(a, skScalar, 1, skScalar, 1, skScalar, 1, skEnd); }, "ndims>0",
         "Internal error in subscriptring of array"},
        {[&] { RealGetSubscripted(a, skColon, skColon, skColon, skEnd); }, "nargs<=a.ndims",
         "Too many subscripts for array"},
        {[&] { RealGetSubscripted(a, skRange, 0, 2, skEnd); }, "(start>=1)&&(start<=a.dims[a_dim])",
         "Range subscripting: start out of range"},
        {[&] { RealGetSubscripted(a, skRange, 2, 4, skEnd); }, "(stop >=1)&&(stop <=a.dims[a_dim])",
         "Range subscripting: end out of range"},
        // (0 - 1) / 2 + 1 = 1 element by the truncating division: stop 0 is checked.
        {[&] { RealGetSubscripted(a, skStrided, 1, 2, 0, skEnd); }, "(stop >=1)&&(stop <=a.dims[a_dim])",
         "Range subscripting: end out of range"},
        {[&] { RealGetSubscripted(a, skStrided, 4, -2, 1, skEnd); }, "(start>=1)&&(start<=a.dims[a_dim])",
         "Range subscripting: start out of range"},
        {[&] { RealGetSubscripted(a, skStrided, 1, 0, 3, skEnd); }, "stride!=0",
         "range requires non-zero stride"},
        {[&] { RealGetSubscripted(a, skColon, skVector, bad, skEnd); },
         "(v.data[i]>=1)&&(v.data[i]<=a.dims[a_dim])", "Array subscripting: vector index out of range"},
        {[&] { RealGetSubscripted(a, skVector, matrix, skEnd); }, "v.ndims==1",
         "Array subscripting: only vectors (and scalars) allowed as indicies"},
        {[&] { RealGetSubscripted(a, skColon, skScalar, 5, skEnd); }, "(i>=1)&&(i<=a.dims[a_dim])",
         "Array subscripting: scalar index out of range"},
        {[&] { RealGetSubscripted(a, 7, 1, skEnd); }, "(kind>=0)&&(kind<=5)",
         "Internal error in subscriptring of array"},
    };
    for (const Case& c : cases)
        expectFailure(c.body, c.condition, c.message);
}

// The source is consumed in the order in which the subscripts walk the target. The steps work on
// the same m, so an expected list carries the results of the steps before it.
TEST_F(SubscriptingTest, AssigningThroughEveryKindOfSubscript)
{
    RealArray m = counting({2, 3});
    RealPutSubscripted(RealArrayOfScalars(3, -1.0, -2.0, -3.0), m, skScalar, 1, skColon, skEnd);
    EXPECT_THAT(values(m), ElementsAre(-1, -2, -3, 4, 5, 6));
    RealPutSubscripted(RealArrayOfScalars(2, 10.0, 20.0), m, skColon, skScalar, 3, skEnd);
    EXPECT_THAT(values(m), ElementsAre(-1, -2, 10, 4, 5, 20));
    RealPutSubscripted(RealArrayOfScalars(3, 7.0, 8.0, 9.0), m, skScalar, 2, skEnd);
    EXPECT_THAT(values(m), ElementsAre(-1, -2, 10, 7, 8, 9));
    // The range 3:-2:1 visits column 3 and then column 1, so 0.5 lands in column 3 and 0.25 in
    // column 1.
    RealPutSubscripted(RealArrayOfScalars(2, 0.5, 0.25), m, skScalar, 1, skStrided, 3, -2, 1, skEnd);
    EXPECT_THAT(values(m), ElementsAre(0.25, -2, 0.5, 7, 8, 9));
    RealArray b = RealTemporaryMatrix(2, 2);
    b.data[0] = 1, b.data[1] = 2, b.data[2] = 3, b.data[3] = 4;
    RealPutSubscripted(b, m, skColon, skVector, IntegerArrayOfScalars(2, 3, 1), skEnd);
    EXPECT_THAT(values(m), ElementsAre(2, -2, 1, 4, 8, 3));
    RealPutSubscripted(b, m, skRange, 1, 2, skRange, 2, 3, skEnd);
    EXPECT_THAT(values(m), ElementsAre(2, 1, 2, 4, 3, 4));
    RealPutSubscripted(RealPromoteScalar(-9, 0), m, skScalar, 2, skScalar, 2, skEnd);
    EXPECT_THAT(values(m), ElementsAre(2, 1, 2, 4, -9, 4));

    // Ranges counted (stop - start + stride) / stride: 1:2:0 selects nothing,
    // and neither does INT32_MIN:-1:0, without a trap.
    const RealArray empty = RealTemporaryVector(0);
    // For 1:2:0 the count is (0 - 1 + 2) / 2 = 0 after truncation, so the source of length 0 fits.
    // Reading counts the same range as (0 - 1) / 2 + 1 = 1, hence the two directions differ here.
    RealPutSubscripted(empty, m, skScalar, 1, skStrided, 1, 2, 0, skEnd);
    // The difference 0 - INT32_MIN is 2147483648, one more than a signed 32-bit integer can hold.
    // With the stride added and divided by -1 the count is negative, which means empty.
    RealPutSubscripted(empty, m, skScalar, 1, skStrided, INT_MIN, -1, 0, skEnd);
    EXPECT_THAT(values(m), ElementsAre(2, 1, 2, 4, -9, 4));

    // The other families store alike.
    IntegerArray ia = IntegerTemporaryVector(3);
    ia.data[0] = ia.data[1] = ia.data[2] = 0;
    IntegerPutSubscripted(IntegerArrayOfScalars(2, 5, 6), ia, skRange, 2, 3, skEnd);
    EXPECT_THAT(std::vector<int32_t>(ia.data, ia.data + 3), ElementsAre(0, 5, 6));
    char t[] = "z";
    StringArray sa = StringTemporaryVector(2);
    sa.data[0] = sa.data[1] = nullptr;
    StringPutSubscripted(StringPromoteScalar(t, 0), sa, skScalar, 2, skEnd);
    EXPECT_EQ(sa.data[1], t);
}

TEST_F(SubscriptingTest, AnAssignedPartOfTheTargetItselfIsReadBeforeItIsOverwritten)
{
    RealArray v = counting({6});
    // b is v's own elements 1..3 (a view), stored at 2..4.
    const RealArray b = RealWrapMemory(v.data, 1, 3);
    // Storing element by element straight from the view would read what was just written: the 1
    // would spread over places 2 to 4 and give 1, 1, 1, 1, 5, 6.
    RealPutSubscripted(b, v, skRange, 2, 4, skEnd);
    EXPECT_THAT(values(v), ElementsAre(1, 1, 2, 3, 5, 6));
    // The copy of b is released again.
    double* const top = currentMark.place.Realbuffer;
    // b still looks into v, so it now supplies 1, 1, 2, the values left by the first assignment,
    // and not 1, 2, 3.
    RealPutSubscripted(b, v, skRange, 4, 6, skEnd);
    EXPECT_EQ(currentMark.place.Realbuffer, top);
    EXPECT_THAT(values(v), ElementsAre(1, 1, 2, 1, 1, 2));
}

// a_dim and out_dim are the positions reached in the dimensions of source and target. A scalar
// subscript uses up a dimension of the target alone; a colon, range or vector uses one of both.
TEST_F(SubscriptingTest, AssigningChecksBothSides)
{
    RealArray out = counting({2, 3});
    const RealArray v2 = counting({2}), v3 = counting({3}), v4 = counting({4});
    // The 4 in idx lies past the 3 columns of out, while its length suits v2.
    const IntegerArray idx = IntegerArrayOfScalars(2, 1, 4), idxMatrix = IntegerTemporaryMatrix(2, 1);
    struct Case {
        std::function<void()> body;
        const char *condition, *message;
    };
    // Sizes are checked before the indices themselves: three values for the two indices of idx are
    // reported as a size mismatch, although the 4 is out of range too. Dimensions left after the
    // last subscript must agree in number and then in length: out into out[1] compares 2 with 1,
    // v2 into out[1] compares length 2 with 3.
    const std::vector<Case> cases = {
        {[&] { RealPutSubscripted(v4, out, skScalar, 1, skColon, skEnd); },
         "out.dims[out_dim]==a.dims[a_dim]",
         "Assignment array subscripting: A[:]=B must have identical sizes"},
        {[&] { RealPutSubscripted(v3, out, skScalar, 1, skScalar, 1, skColon, skEnd); }, "out_dim<out.ndims",
         "Internal error in subscripting (:)"},
        {[&] { RealPutSubscripted(RealPromoteScalar(1, 0), out, skColon, skEnd); }, "a_dim<a.ndims",
         "Internal error in subscripting (:)"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skScalar, 1, skRange, 1, 2, skEnd); },
         "out_dim<out.ndims", "Internal error in subscripting: range"},
        {[&] { RealPutSubscripted(RealPromoteScalar(1, 0), out, skRange, 1, 2, skEnd); }, "a_dim<a.ndims",
         "Internal error in subscripting: range "},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skRange, 0, 1, skEnd); },
         "(start>=1)&&(start<=out.dims[out_dim])",
         "Assignment array subscripting: start of range out of bounds"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skRange, 3, 4, skEnd); },
         "(stop>=1)&&(stop<=out.dims[out_dim])", "Assignment array subscripting: end of range out of bounds"},
        {[&] { RealPutSubscripted(v3, out, skScalar, 1, skRange, 1, 2, skEnd); }, "a.dims[a_dim]==num",
         "Assignment array subscripting: A[a:b]=B must have identical sizes"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skStrided, 1, 0, 2, skEnd); }, "stride!=0",
         "range requires non-zero stride"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skScalar, 1, skVector, idx, skEnd); },
         "out_dim<out.ndims", "Internal error in vector subscripting"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skVector, idxMatrix, skEnd); }, "v.ndims==1",
         "Assignment array subscripting: array index must be a vector"},
        {[&] { RealPutSubscripted(v3, out, skScalar, 1, skVector, idx, skEnd); }, "a.dims[a_dim]==v.dims[0]",
         "Assignment array subscripting: A[vect]=B must have identical sizes"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skVector, idx, skEnd); },
         "(v.data[i]>=1)&&(v.data[i]<=out.dims[out_dim])",
         "Assignment array subscripting: vector index out of bounds"},
        {[&] { RealPutSubscripted(v3, out, skScalar, 1, skScalar, 1, skScalar, 1, skEnd); },
         "out_dim<out.ndims", "Internal error in scalar subscripting"},
        {[&] { RealPutSubscripted(v3, out, skScalar, 3, skEnd); }, "(i>=1)&&(i<=out.dims[out_dim])",
         "Assignment array subscripting: scalar index out of bounds"},
        {[&] { RealPutSubscripted(out, out, skScalar, 1, skEnd); }, "a.ndims-a_dim==out.ndims-out_dim",
         "Assignment array subscripting: unequal number of dimensions"},
        {[&] { RealPutSubscripted(v2, out, skScalar, 1, skEnd); }, "a.dims[i]==out.dims[(i-a_dim)+out_dim]",
         "Internal error in subscripting"},
        {[&] { RealPutSubscripted(v2, out, 9, skEnd); }, "(kind>=0)&&(kind<=5)",
         "Internal error in subscripting"},
    };
    for (const Case& c : cases)
        expectFailure(c.body, c.condition, c.message);
    EXPECT_THAT(values(out), ElementsAre(1, 2, 3, 4, 5, 6)) << "nothing stored by a refused assignment";
}

} // namespace
