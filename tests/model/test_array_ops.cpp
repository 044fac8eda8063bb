// Array operations of the three families: the structural members of every
// family, the arithmetic of the Real and Integer families, and the members
// of the Real family alone, with their errors and condition texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "model/arrays/array_ops.h"
#include "tests/model/model_trap_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// v(i) of the String family is the text at index i, so a test number must lie in 0..12. The
// largest in use is 12, the last element of counting({2, 3, 2}). A bigger array needs more texts
// here first.
const char* const kTexts[] = {"t0", "t1", "t2", "t3",  "t4",  "t5", "t6",
                              "t7", "t8", "t9", "t10", "t11", "t12"};

// What the tests need of a family: its record, an element made from a small
// number, and its members.
struct RealFamily {
    using Array = RealArray;
    using E = double;
    // Takes the place of each '#' in the condition texts given to expectFailure, so
    // "#MatchingSizes(a,b)" is looked for as "RealMatchingSizes(a,b)". It must match the prefix of
    // the functions below.
    static constexpr const char* name = "Real";
    // The conversion to double matters where the value goes to a member with a varying number of
    // arguments, such as ArrayOfScalars. Nothing there would turn an int into the double that the
    // function reads.
    static E v(int i) { return i; }
    // Each member from here on is a constant function pointer, so a test written once against T::
    // calls the real function of the family. Default arguments do not pass through such a pointer,
    // so every call spells out all its arguments.
    static constexpr auto Temporary = RealTemporary;
    static constexpr auto TemporaryDims = RealTemporaryDims;
    static constexpr auto TemporaryMatrix = RealTemporaryMatrix;
    static constexpr auto TemporaryVector = RealTemporaryVector;
    static constexpr auto TemporaryCopy = RealTemporaryCopy;
    static constexpr auto Assign = RealAssign;
    static constexpr auto Element = RealElement;
    static constexpr auto PutElement = RealPutElement;
    static constexpr auto Size = RealSize;
    static constexpr auto Sizes = RealSizes;
    static constexpr auto Print = RealPrint;
    static constexpr auto ArrayOfArrays = RealArrayOfArrays;
    static constexpr auto ArrayOfScalars = RealArrayOfScalars;
    static constexpr auto Cat = RealCat;
    static constexpr auto Promote = RealPromote;
    static constexpr auto PromoteScalar = RealPromoteScalar;
    static constexpr auto Fill = RealFill;
    static constexpr auto FillTemporary = RealFillTemporary;
    static constexpr auto FillArray = RealFillArray;
    static constexpr auto Scalar = RealScalar;
    static constexpr auto Vector = RealVector;
    static constexpr auto Matrix = RealMatrix;
    static constexpr auto Transpose = RealTranspose;
    static constexpr auto Symmetric = RealSymmetric;
};

// The same member names as in RealFamily bound to the Integer functions. The names must stay alike
// in the three records, since the typed tests are compiled against each of them.
struct IntegerFamily {
    using Array = IntegerArray;
    using E = int32_t;
    static constexpr const char* name = "Integer";
    static E v(int i) { return i; }
    static constexpr auto Temporary = IntegerTemporary;
    static constexpr auto TemporaryDims = IntegerTemporaryDims;
    static constexpr auto TemporaryMatrix = IntegerTemporaryMatrix;
    static constexpr auto TemporaryVector = IntegerTemporaryVector;
    static constexpr auto TemporaryCopy = IntegerTemporaryCopy;
    static constexpr auto Assign = IntegerAssign;
    static constexpr auto Element = IntegerElement;
    static constexpr auto PutElement = IntegerPutElement;
    static constexpr auto Size = IntegerSize;
    static constexpr auto Sizes = IntegerSizes;
    static constexpr auto Print = IntegerPrint;
    static constexpr auto ArrayOfArrays = IntegerArrayOfArrays;
    static constexpr auto ArrayOfScalars = IntegerArrayOfScalars;
    static constexpr auto Cat = IntegerCat;
    static constexpr auto Promote = IntegerPromote;
    static constexpr auto PromoteScalar = IntegerPromoteScalar;
    static constexpr auto Fill = IntegerFill;
    static constexpr auto FillTemporary = IntegerFillTemporary;
    static constexpr auto FillArray = IntegerFillArray;
    static constexpr auto Scalar = IntegerScalar;
    static constexpr auto Vector = IntegerVector;
    static constexpr auto Matrix = IntegerMatrix;
    static constexpr auto Transpose = IntegerTranspose;
    static constexpr auto Symmetric = IntegerSymmetric;
};

// Elements are pointers into kTexts. Tests compare them by address and not by their characters, so
// they also demand that the operations carry the pointer over unchanged.
struct StringFamily {
    using Array = StringArray;
    using E = const char*;
    static constexpr const char* name = "String";
    // There is no range check: i indexes kTexts directly, so negative numbers can be used only in
    // the tests of the numeric families.
    static E v(int i) { return kTexts[i]; }
    static constexpr auto Temporary = StringTemporary;
    static constexpr auto TemporaryDims = StringTemporaryDims;
    static constexpr auto TemporaryMatrix = StringTemporaryMatrix;
    static constexpr auto TemporaryVector = StringTemporaryVector;
    static constexpr auto TemporaryCopy = StringTemporaryCopy;
    static constexpr auto Assign = StringAssign;
    static constexpr auto Element = StringElement;
    static constexpr auto PutElement = StringPutElement;
    static constexpr auto Size = StringSize;
    static constexpr auto Sizes = StringSizes;
    static constexpr auto Print = StringPrint;
    static constexpr auto ArrayOfArrays = StringArrayOfArrays;
    static constexpr auto ArrayOfScalars = StringArrayOfScalars;
    static constexpr auto Cat = StringCat;
    static constexpr auto Promote = StringPromote;
    static constexpr auto PromoteScalar = StringPromoteScalar;
    static constexpr auto Fill = StringFill;
    static constexpr auto FillTemporary = StringFillTemporary;
    static constexpr auto FillArray = StringFillArray;
    static constexpr auto Scalar = StringScalar;
    static constexpr auto Vector = StringVector;
    static constexpr auto Matrix = StringMatrix;
    static constexpr auto Transpose = StringTranspose;
    static constexpr auto Symmetric = StringSymmetric;
};

// Copies the sizes out so that they can be compared as a whole, the number of dimensions included:
// {4} and {4, 1} differ although both hold four elements. It is a template because Sizes gives an
// IntegerArray in every family.
template <class A> std::vector<int32_t> dimsOf(A a) { return std::vector<int32_t>(a.dims, a.dims + a.ndims); }

// Fixture of the tests that run once per family. counting builds the input, the operation under
// test runs, and values and expected bring result and wanted numbers into the same vector type.
// expectFailure handles the calls that must be refused. Tests reach these members through this->,
// as the base class depends on the type parameter.
template <class T> struct FamilyTest : ModelTrapTest {
    using Array = typename T::Array;
    using E = typename T::E;
    // A new array of the sizes with elements v(1), v(2), ...
    Array counting(std::vector<int32_t> dims)
    {
        // The number of dimensions is taken from the list, so counting({4}) is a vector and
        // counting({4, 1}) a matrix with the same elements.
        Array a = T::TemporaryDims(static_cast<int32_t>(dims.size()), dims.data());
        // Starting at 1 gives the product of the sizes, and one element for an empty list of
        // sizes.
        int32_t n = 1;
        for (int32_t d : dims)
            n *= d;
        // The numbers follow storage order, last index fastest: sizes {2, 3} give the rows (1 2 3)
        // and (4 5 6). The choice below is made at compile time because the const_cast, needed for
        // the non-const char* elements of a StringArray, would not compile for numbers.
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (std::is_pointer_v<E>)
                a.data[i] = const_cast<char*>(T::v(i + 1));
            else
                a.data[i] = T::v(i + 1);
        }
        return a;
    }
    // Flattens the array in storage order and drops its shape, which is why many tests check
    // dimsOf separately.
    std::vector<E> values(Array a)
    {
        // The count is worked out here from the sizes and not by the library, so it also holds for
        // an array without dimensions, which has one element.
        int32_t n = 1;
        for (int32_t k = 0; k < a.ndims; ++k)
            n *= a.dims[k];
        return std::vector<E>(a.data, a.data + n);
    }
    // Turns plain numbers into elements of the family, so one list serves all: {1, 4} stands for
    // 1.0 and 4.0, for 1 and 4, or for "t1" and "t4".
    std::vector<E> expected(std::vector<int> numbers)
    {
        std::vector<E> e;
        for (int i : numbers)
            e.push_back(T::v(i));
        return e;
    }
    // The report of a failed check: its condition text (with the family's
    // name for '#') and message.
    void expectFailure(const std::function<void()>& body, const std::string& condition,
                       const std::string& message)
    {
        // A copy, because the placeholder is replaced in place.
        std::string text = condition;
        // Every '#' is replaced, as one text may hold several: "#NrElements(a)==#NrElements(res)"
        // becomes "IntegerNrElements(a)==IntegerNrElements(res)". The search starts over from the
        // front each time and ends because no family name contains '#'.
        for (size_t p = text.find('#'); p != std::string::npos; p = text.find('#'))
            text.replace(p, 1, T::name);
        // The body runs inside the base fixture's failure, which hands back the report as text.
        // Both parts are then sought as substrings, so whatever else the report holds does not
        // matter.
        const std::string report = this->failure(body);
        // The message is added to the output so that a missing condition text can be traced to its
        // row when a whole table of cases runs through here.
        EXPECT_THAT(report, HasSubstr(text)) << message;
        EXPECT_THAT(report, HasSubstr(message));
    }
};

using AllFamilies = ::testing::Types<RealFamily, IntegerFamily, StringFamily>;
// Each TYPED_TEST of this suite is instantiated once per record in the list, so a test body has to
// compile for texts as well as for numbers.
TYPED_TEST_SUITE(FamilyTest, AllFamilies);

TYPED_TEST(FamilyTest, CreationElementsAndSizes)
{
    using T = TypeParam;
    // The first argument is the number of dimensions and the sizes follow it, so this is a 2 x 3
    // array and not one of three dimensions.
    auto t = T::Temporary(2, 2, 3);
    EXPECT_EQ(dimsOf(t), (std::vector<int32_t>{2, 3}));
    // The value comes first, then the array, then the indexes counted from 1. The result is
    // compared with a number even for texts: 5 equals the storage position of [2, 3] counted from
    // 0, (2-1)*3 + (3-1).
    EXPECT_EQ(T::PutElement(T::v(5), t, 2, 3), 5);
    EXPECT_EQ(T::Element(t, 2, 3), T::v(5));
    EXPECT_EQ(T::Size(t, 2), 3);
    // The sizes come back as an Integer vector in all families, with one entry per dimension.
    const IntegerArray sizes = T::Sizes(t);
    EXPECT_EQ(dimsOf(sizes), std::vector<int32_t>{2});
    EXPECT_THAT(std::vector<int32_t>(sizes.data, sizes.data + 2), ElementsAre(2, 3));
    EXPECT_EQ(dimsOf(T::TemporaryMatrix(4, 1)), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(dimsOf(T::TemporaryVector(7)), std::vector<int32_t>{7});

    auto a = this->counting({2, 2});
    auto copy = T::TemporaryCopy(a);
    // A copy must share neither elements nor sizes with its source, otherwise a later change of
    // one would show in the other.
    EXPECT_NE(copy.data, a.data);
    EXPECT_NE(copy.dims, a.dims);
    EXPECT_EQ(this->values(copy), this->values(a));
    // Assign copies into an array that already exists, so the target first gets the sizes of the
    // source.
    auto target = T::TemporaryDims(2, a.dims);
    T::Assign(target, a);
    EXPECT_EQ(this->values(target), this->expected({1, 2, 3, 4}));

    // Dimensions are counted from 1. The array has two of them, so 0 and 3 are the nearest values
    // outside on either side.
    this->expectFailure([&] { T::Size(t, 0); }, "(i>=1)&&(i<=a.ndims)",
                        "Size must be between 1 and ndims of array");
    this->expectFailure([&] { T::Size(t, 3); }, "(i>=1)&&(i<=a.ndims)",
                        "Size must be between 1 and ndims of array");
    // Here t is 2 x 3 and a is 2 x 2: the same number of dimensions but a different second size.
    this->expectFailure([&] { T::Assign(t, a); }, "#MatchingSizes(a,b)", "Array dimensions did not match");
    // The first index is one too large here and the second one in the next check, so the bounds
    // are tested for each dimension and not just for the total position.
    this->expectFailure([&] { T::Element(t, 3, 1); }, "(j>=1)&&(j<=dim)", "Index out of bounds");
    this->expectFailure([&] { T::PutElement(T::v(1), t, 1, 4); }, "(j>=1)&&(j<=dim)", "Index out of bounds");
}

TYPED_TEST(FamilyTest, ArraysOfArraysAndOfScalars)
{
    using T = TypeParam;
    auto a = this->counting({2});
    auto b = T::ArrayOfScalars(2, T::v(7), T::v(8));
    EXPECT_EQ(this->values(b), this->expected({7, 8}));
    // Joining arrays adds a new first dimension: two vectors of size 2 give a 2 x 2 matrix with
    // one argument per row.
    auto both = T::ArrayOfArrays(2, a, b);
    EXPECT_EQ(dimsOf(both), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(this->values(both), this->expected({1, 2, 7, 8}));
    // A vector of three cannot be a row next to a vector of two, even though both have one
    // dimension.
    auto three = this->counting({3});
    this->expectFailure([&] { T::ArrayOfArrays(2, a, three); }, "#MatchingSizes(first,next)",
                        "Arrays in array must be of equal sizes");
}

TYPED_TEST(FamilyTest, ConcatenationAlongADimension)
{
    using T = TypeParam;
    auto a = this->counting({2, 3});
    // Two vectors of one element joined into a 2 x 1 matrix, the column (8 9). This is the shape
    // that can be put to the right of the 2 x 3 matrix.
    auto b = T::ArrayOfArrays(2, T::ArrayOfScalars(1, T::v(8)), T::ArrayOfScalars(1, T::v(9)));
    // The arguments are the dimension to grow, the number of arrays, and the arrays. Along
    // dimension 2 the elements interleave in storage: the first row becomes 1 2 3 8 and the second
    // 4 5 6 9.
    auto rows = T::Cat(2, 2, a, b);
    EXPECT_EQ(dimsOf(rows), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(this->values(rows), this->expected({1, 2, 3, 8, 4, 5, 6, 9}));
    // Along dimension 1 the sizes add up to 2 + 1 + 2 = 5 rows, and with this layout the arrays
    // simply follow one another in storage.
    auto below = T::Cat(1, 3, a, this->counting({1, 3}), a);
    EXPECT_EQ(dimsOf(below), (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(this->values(below), this->expected({1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(this->values(T::Cat(1, 1, a)), this->values(a));

    // Only the dimension being joined may differ. Along dimension 2 the row counts have to agree,
    // and here they are 2 and 3.
    this->expectFailure(
        [&] {
            T::Cat(2, 2, a, this->counting({3, 1}));
        },
        "first.dims[j]==a.dims[j]", "Sizes must match for cat");
    // Six elements on both sides are not enough: a 2 x 3 matrix and a vector of six differ in
    // their number of dimensions.
    this->expectFailure([&] { T::Cat(1, 2, a, this->counting({6})); }, "a.ndims==first.ndims",
                        "Number of dimensions must match for cat");
    this->expectFailure([&] { T::Cat(1, 0); }, "n>=1", "cat requires at least one array");
    // Dimensions are counted from 1, so for matrices 0 and 3 lie just outside the permitted 1 and
    // 2.
    for (int32_t k : {0, 3})
        this->expectFailure([&] { T::Cat(k, 2, a, a); }, "(k>=1)&&(k<=first.ndims)",
                            "Dimension for cat out of range");
}

TYPED_TEST(FamilyTest, PromotionAndFilling)
{
    using T = TypeParam;
    auto v = this->counting({3});
    // Promotion appends dimensions of size 1 at the end until there are three: {3} becomes {3, 1,
    // 1}.
    auto p = T::Promote(v, 3);
    EXPECT_EQ(dimsOf(p), (std::vector<int32_t>{3, 1, 1}));
    // The elements are shared and not copied, so a write through either array is seen through the
    // other. Only the sizes are new.
    EXPECT_EQ(p.data, v.data);
    // Going from three dimensions back to two is refused even though the dropped size would be 1.
    this->expectFailure([&] { T::Promote(p, 2); }, "n>=a.ndims",
                        "Promote cannot decrease number of dimensions");
    auto s = T::PromoteScalar(T::v(4), 2);
    EXPECT_EQ(dimsOf(s), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(s.data[0], T::v(4));

    EXPECT_EQ(this->values(T::Fill(v, T::v(9))), this->expected({9, 9, 9}));
    // The value comes first, then the number of dimensions and the sizes: four elements of v(2) in
    // a 2 x 2 array.
    auto f = T::FillTemporary(T::v(2), 2, 2, 2);
    EXPECT_EQ(dimsOf(f), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(this->values(f), this->expected({2, 2, 2, 2}));
    auto pair = this->counting({2});
    // The new sizes go in front of those of the repeated array: {3} before {2} gives {3, 2}, with
    // the pair as each of the three rows.
    auto repeated = T::FillArray(pair, 1, 3);
    EXPECT_EQ(dimsOf(repeated), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(this->values(repeated), this->expected({1, 2, 1, 2, 1, 2}));
    // With two new sizes the same rule gives {2, 1} before {2}. Swapped sizes would show here,
    // because the three numbers are not all alike.
    EXPECT_EQ(dimsOf(T::FillArray(pair, 2, 2, 1)), (std::vector<int32_t>{2, 1, 2}));
    this->expectFailure([&] { T::FillArray(pair, -1); }, "k>=0",
                        "fill requires a non-negative number of sizes");
}

TYPED_TEST(FamilyTest, ScalarsVectorsAndMatrices)
{
    using T = TypeParam;
    EXPECT_EQ(T::Scalar(this->counting({1, 1})), T::v(1));
    // Zero dimensions are allowed and mean exactly one element, since the product of no sizes is
    // 1. Scalar and Matrix both have to accept such an array.
    auto none = T::PromoteScalar(T::v(6), 0);
    EXPECT_EQ(T::Scalar(none), T::v(6));
    this->expectFailure([&] { T::Scalar(this->counting({2})); }, "#NrElements(a)==1",
                        "scalar requires exactly one element");

    auto cube = this->counting({2, 2, 2});
    // Flattening keeps the elements where they are: 2*2*2 = 8 elements under a single size,
    // sharing storage with the cube.
    auto flat = T::Vector(cube);
    EXPECT_EQ(dimsOf(flat), std::vector<int32_t>{8});
    EXPECT_EQ(flat.data, cube.data);
    // A vector becomes one column, {4} to {4, 1}, and not one row. In the next check the third
    // size of {2, 3, 1} can be dropped because it is 1.
    EXPECT_EQ(dimsOf(T::Matrix(this->counting({4}))), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(dimsOf(T::Matrix(this->counting({2, 3, 1}))), (std::vector<int32_t>{2, 3}));
    auto single = T::Matrix(none);
    EXPECT_EQ(dimsOf(single), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(single.data[0], T::v(6));
    // The matrix keeps the first two sizes, so it would hold 2*2 = 4 of the 8 elements. The
    // differing counts are what the condition catches.
    this->expectFailure([&] { T::Matrix(cube); }, "#NrElements(a)==#NrElements(res)",
                        "matrix requires size(x,i)=1 for i>2");
}

TYPED_TEST(FamilyTest, TransposeAndSymmetric)
{
    using T = TypeParam;
    auto t = T::Transpose(this->counting({2, 3}));
    EXPECT_EQ(dimsOf(t), (std::vector<int32_t>{3, 2}));
    // The result is read column by column from the source: (1 2 3) and (4 5 6) give the rows (1
    // 4), (2 5) and (3 6).
    EXPECT_EQ(this->values(t), this->expected({1, 4, 2, 5, 3, 6}));
    // [j, i, r] = a[i, j, r]
    auto t3 = T::Transpose(this->counting({2, 3, 2}));
    EXPECT_EQ(dimsOf(t3), (std::vector<int32_t>{3, 2, 2}));
    // The pairs along the third index stay together. Counted from 0, [0, 1] of the result is [1,
    // 0] of the source, 7 and 8, and [1, 0] is [0, 1], 3 and 4.
    EXPECT_EQ(this->values(t3), this->expected({1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12}));
    this->expectFailure([&] { T::Transpose(this->counting({3})); }, "a.ndims>=2",
                        "transpose requires ndims>=2");

    // The upper triangle is mirrored. From the rows (1 2 3), (4 5 6) and (7 8 9), the elements 4,
    // 7 and 8 are replaced by 2, 3 and 6.
    auto s = T::Symmetric(this->counting({3, 3}));
    EXPECT_EQ(this->values(s), this->expected({1, 2, 3, 2, 5, 6, 3, 6, 9}));
    this->expectFailure(
        [&] {
            T::Symmetric(this->counting({2, 3}));
        },
        "a.dims[0]==a.dims[1]", "symmetric requires square matrix");
    this->expectFailure([&] { T::Symmetric(this->counting({4})); }, "a.ndims==2",
                        "symmetric requires ndims==2");
}

TYPED_TEST(FamilyTest, PrintingListsTheSizesAndTheElements)
{
    using T = TypeParam;
    // The captured text may already hold earlier output, so its length is noted first and only
    // what Print adds is looked at.
    const std::string before = this->capture.messages();
    EXPECT_EQ(T::Print(this->counting({1, 2})), 2);
    const std::string printed = this->capture.messages().substr(before.size());
    const std::vector<std::string> lines = splitLines(printed);
    ASSERT_EQ(lines.size(), 5u) << printed;
    EXPECT_EQ(lines[0], "Dims:  2");
    EXPECT_EQ(lines[1], "  1");
    EXPECT_EQ(lines[2], "  2");
    // The families differ only in the element lines: a text is printed bare, while a number
    // follows a bracket whose first figure counts the elements from 0.
    if constexpr (std::is_same_v<T, StringFamily>) {
        EXPECT_EQ(lines[3], "t1");
        EXPECT_EQ(lines[4], "t2");
    } else {
        EXPECT_EQ(lines[3], "  [0, 1] = 1");
        EXPECT_EQ(lines[4], "  [1, 1] = 2");
    }
}

// ---- the arithmetic of the Real and Integer families ----------------------

#define ARITHMETIC_MEMBERS(P)                                                                                \
    static constexpr auto OuterProduct = P##OuterProduct;                                                    \
    static constexpr auto Add = P##Add;                                                                      \
    static constexpr auto AddTemporary = P##AddTemporary;                                                    \
    static constexpr auto Subtract = P##Subtract;                                                            \
    static constexpr auto SubtractTemporary = P##SubtractTemporary;                                          \
    static constexpr auto Scale = P##Scale;                                                                  \
    static constexpr auto ScaleTemporary = P##ScaleTemporary;                                                \
    static constexpr auto Negate = P##Negate;                                                                \
    static constexpr auto NegateTemporary = P##NegateTemporary;                                              \
    static constexpr auto Sum = P##Sum;                                                                      \
    static constexpr auto AbsSum = P##AbsSum;                                                                \
    static constexpr auto Product = P##Product;                                                              \
    static constexpr auto Max = P##Max;                                                                      \
    static constexpr auto Min = P##Min;                                                                      \
    static constexpr auto MatMul = P##MatMul;                                                                \
    static constexpr auto MatMulTemporary = P##MatMulTemporary;                                              \
    static constexpr auto MatVec = P##MatVec;                                                                \
    static constexpr auto MatVecTemporary = P##MatVecTemporary;                                              \
    static constexpr auto VecMat = P##VecMat;                                                                \
    static constexpr auto VecMatTemporary = P##VecMatTemporary;                                              \
    static constexpr auto ScalarProduct = P##ScalarProduct;                                                  \
    static constexpr auto Diagonal = P##Diagonal;                                                            \
    static constexpr auto Cross = P##Cross;                                                                  \
    static constexpr auto Skew = P##Skew;                                                                    \
    static constexpr auto Identity = P##Identity;                                                            \
    static constexpr auto MatrixPower = P##MatrixPower;

// Extends the structural record, so the arithmetic tests can use the helpers of FamilyTest as well
// as the members added here.
struct RealArithmetic : RealFamily {
    // The macro pastes the prefix in front of each name, so Add becomes RealAdd. Its last
    // declaration brings its own semicolon, hence none follows here.
    ARITHMETIC_MEMBERS(Real)
};
struct IntegerArithmetic : IntegerFamily {
    ARITHMETIC_MEMBERS(Integer)
};

// Adds nothing of its own. A separate name is needed because a typed suite is bound to one list of
// types, and the arithmetic runs for the two numeric families only.
template <class T> struct ArithmeticTest : FamilyTest<T> {
};
using NumericFamilies = ::testing::Types<RealArithmetic, IntegerArithmetic>;
TYPED_TEST_SUITE(ArithmeticTest, NumericFamilies);

TYPED_TEST(ArithmeticTest, ElementWiseOperationsAndTheirSizeChecks)
{
    using T = TypeParam;
    auto a = this->counting({2, 2});
    // The plain 10 converts to the element type, as the factor is an ordinary parameter here and
    // not one of a varying list.
    auto b = T::ScaleTemporary(a, 10);
    EXPECT_EQ(this->values(b), this->expected({10, 20, 30, 40}));
    EXPECT_EQ(this->values(T::AddTemporary(a, b)), this->expected({11, 22, 33, 44}));
    EXPECT_EQ(this->values(T::SubtractTemporary(b, a)), this->expected({9, 18, 27, 36}));
    EXPECT_EQ(this->values(T::NegateTemporary(a)), this->expected({-1, -2, -3, -4}));
    // The members without Temporary write into a result that the caller provides, which must
    // already have the right sizes. The same array may be passed for both operands.
    auto res = T::TemporaryDims(2, a.dims);
    T::Add(res, a, a);
    EXPECT_EQ(this->values(res), this->expected({2, 4, 6, 8}));
    // Element [i, j] is the product of x[i] and y[j]: (1 2) with (1 2 3) gives the rows (1 2 3)
    // and (2 4 6).
    auto outer = T::OuterProduct(this->counting({2}), this->counting({3}));
    EXPECT_EQ(dimsOf(outer), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(this->values(outer), this->expected({1, 2, 3, 2, 4, 6}));

    // Four elements like the 2 x 2 matrix but only one dimension, so these cases fail on the shape
    // and not on the count.
    auto v = this->counting({4});
    struct Case {
        std::function<void()> body;
        const char *condition, *message;
    };
    // The Temporary forms exercise the check of the operands. Where a result is passed explicitly,
    // the operands agree and only the wrong shape of v can raise the report. The bodies refer to
    // the local arrays and so must run within this test.
    const std::vector<Case> cases = {
        {[&] { T::AddTemporary(a, v); }, "#MatchingSizes(a,b)",
         "Add of arrays require arguments of matching size"},
        {[&] { T::Add(v, a, a); }, "#MatchingSizes(res,a)", "Add of arrays require result of matching size"},
        {[&] { T::SubtractTemporary(a, v); }, "#MatchingSizes(a,b)",
         "Subtract of arrays require arguments of matching size"},
        {[&] { T::Subtract(v, a, a); }, "#MatchingSizes(res,a)",
         "Subtract of arrays require result of matching size"},
        {[&] { T::Scale(v, a, 2); }, "#MatchingSizes(res,a)",
         "Array times scalar require result of matching size"},
        {[&] { T::Negate(v, a); }, "#MatchingSizes(res,a)",
         "Negating a matrix require result of matching size"},
        {[&] { T::OuterProduct(a, v); }, "a.ndims==1", "Outerproduct require a vector as first argument"},
        {[&] { T::OuterProduct(v, a); }, "b.ndims==1", "Outerproduct require a vector as second argument"},
    };
    for (const Case& c : cases)
        this->expectFailure(c.body, c.condition, c.message);
}

TYPED_TEST(ArithmeticTest, ReductionsInElementOrder)
{
    using T = TypeParam;
    // Each number goes through expected so that it arrives as the element type, because the list
    // of scalars converts nothing. The mix of signs separates the reductions: the sum is 3-2+5+1 =
    // 7, the sum of magnitudes 11 and the product -30.
    auto a = T::ArrayOfScalars(4, this->expected({3})[0], this->expected({-2})[0], this->expected({5})[0],
                               this->expected({1})[0]);
    EXPECT_EQ(T::Sum(a), 7);
    EXPECT_EQ(T::AbsSum(a), 11);
    EXPECT_EQ(T::Product(a), -30);
    EXPECT_EQ(T::Max(a), 5);
    EXPECT_EQ(T::Min(a), -2);
    auto empty = T::TemporaryVector(0);
    EXPECT_EQ(T::Sum(empty), 0);
    EXPECT_EQ(T::AbsSum(empty), 0);
    EXPECT_EQ(T::Product(empty), 1);
    // An empty array gives the identity of the reduction.
    using Limits = std::numeric_limits<typename T::E>;
    // The types need different limits: an integer type has no infinity, and min() of a floating
    // type is its smallest positive normal value, not its lowest one.
    if constexpr (std::is_integral_v<typename T::E>) {
        EXPECT_EQ(T::Max(empty), Limits::min());
        EXPECT_EQ(T::Min(empty), Limits::max());
    } else {
        EXPECT_EQ(T::Max(empty), -Limits::infinity());
        EXPECT_EQ(T::Min(empty), Limits::infinity());
    }
}

TYPED_TEST(ArithmeticTest, ProductsAndTheirChecks)
{
    using T = TypeParam;
    auto a = this->counting({2, 3}); // ((1 2 3) (4 5 6))
    auto b = this->counting({3, 2}); // ((1 2) (3 4) (5 6))
    auto ab = T::MatMulTemporary(a, b);
    EXPECT_EQ(dimsOf(ab), (std::vector<int32_t>{2, 2}));
    // The first element is 1*1 + 2*3 + 3*5 = 22 and the last is 4*2 + 5*4 + 6*6 = 64.
    EXPECT_EQ(this->values(ab), this->expected({22, 28, 49, 64}));
    auto v3 = this->counting({3});
    auto v2 = this->counting({2});
    // Row times vector: 1*1 + 2*2 + 3*3 = 14 and 4*1 + 5*2 + 6*3 = 32.
    EXPECT_EQ(this->values(T::MatVecTemporary(a, v3)), this->expected({14, 32}));
    // Vector times column: 1*1 + 2*4 = 9, 1*2 + 2*5 = 12 and 1*3 + 2*6 = 15. The result has one
    // element per column of the matrix.
    EXPECT_EQ(this->values(T::VecMatTemporary(v2, a)), this->expected({9, 12, 15}));
    EXPECT_EQ(T::ScalarProduct(v3, v3), 14);

    // Results for the product of a and b, which is 2 x 2. The first fits, the second has a column
    // too many and the third a row too many, so each of the two size checks can be reached alone.
    auto r22 = T::TemporaryMatrix(2, 2);
    auto r23 = T::TemporaryMatrix(2, 3);
    auto r32 = T::TemporaryMatrix(3, 2);
    struct Case {
        std::function<void()> body;
        const char *condition, *message;
    };
    // The number of dimensions is to be reported before the sizes: in ScalarProduct(a, v3) the
    // leading sizes 2 and 3 differ too, yet the expected text is the one about ndims. Reordering
    // the checks in the library would change which report appears.
    const std::vector<Case> cases = {
        {[&] { T::MatMul(v2, a, b); }, "res.ndims==2", "Matrix multiply gives a matrix as result"},
        {[&] { T::MatMul(r22, v3, b); }, "a.ndims==2",
         "Matrix multiply requires that first operand is a matrix"},
        {[&] { T::MatMul(r22, a, v3); }, "b.ndims==2",
         "Matrix multiply requires that second operand is a matrix"},
        {[&] { T::MatMul(r32, a, b); }, "res.dims[0]==a.dims[0]",
         "Matrix multiply requires that first dimension of result and first argument match"},
        {[&] { T::MatMul(r23, a, b); }, "res.dims[1]==b.dims[1]",
         "Matrix multiply requires that second dimension of result and second argument match"},
        {[&] { T::MatMulTemporary(a, a); }, "a.dims[1]==b.dims[0]",
         "Matrix multiply requires that inner dimensions of operands match"},
        {[&] { T::MatMulTemporary(v3, b); }, "a.ndims==2",
         "Matrix multiply requires that first operand is a matrix"},
        {[&] { T::MatMulTemporary(a, v3); }, "b.ndims==2",
         "Matrix multiply requires that second operand is a matrix"},
        {[&] { T::MatVec(v2, v3, v3); }, "a.ndims==2",
         "Matrix times vector requires a matrix as first operand"},
        {[&] { T::MatVec(v2, a, a); }, "b.ndims==1",
         "Matrix times vector requires a vector as second operand"},
        {[&] { T::MatVec(r22, a, v3); }, "res.ndims==1", "Matrix times vector gives a vector result"},
        {[&] { T::MatVec(v3, a, v3); }, "res.dims[0]==a.dims[0]",
         "Matrix times vector: requires size(M*v,1)=size(M,1)"},
        {[&] { T::MatVecTemporary(a, v2); }, "a.dims[1]==b.dims[0]",
         "Matrix times vector: requires size(M,2)==size(v,1)"},
        {[&] { T::MatVecTemporary(v3, v3); }, "a.ndims==2",
         "Matrix times vector requires a matrix as first operand"},
        {[&] { T::VecMat(v3, a, a); }, "a.ndims==1",
         "Vector times matrix requires a vector as first operand"},
        {[&] { T::VecMat(v3, v2, v2); }, "b.ndims==2",
         "Vector times matrix requires a matrix as second operand"},
        {[&] { T::VecMat(r22, v2, a); }, "res.ndims==1", "Vector times matrix gives a vector result"},
        {[&] { T::VecMat(v2, v2, a); }, "res.dims[0]==b.dims[1]",
         "Vector times matrix: requires size(v*M,1)=size(M,2)"},
        {[&] { T::VecMatTemporary(v3, a); }, "a.dims[0]==b.dims[0]",
         "Vector times matrix: requires size(v,1)=size(M,1)"},
        {[&] { T::VecMatTemporary(v2, v2); }, "b.ndims==2",
         "Vector times matrix requires a matrix as second operand"},
        {[&] { T::ScalarProduct(a, v3); }, "a.ndims==1", "Scalar product requires vector as first operand"},
        {[&] { T::ScalarProduct(v3, a); }, "b.ndims==1", "Scalar product requires vector as second operand"},
        {[&] { T::ScalarProduct(v3, v2); }, "a.dims[0]==b.dims[0]",
         "Scalar product requires vectors of matching size"},
    };
    for (const Case& c : cases)
        this->expectFailure(c.body, c.condition, c.message);
}

TYPED_TEST(ArithmeticTest, SpecialMatricesAndPowers)
{
    using T = TypeParam;
    // The vector goes on the diagonal of a square matrix of its own length, with zeros elsewhere.
    auto d = T::Diagonal(this->counting({2}));
    EXPECT_EQ(this->values(d), this->expected({1, 0, 0, 2}));
    EXPECT_EQ(this->values(T::Identity(3)), this->expected({1, 0, 0, 0, 1, 0, 0, 0, 1}));
    auto x = this->counting({3});
    auto y = T::ArrayOfScalars(3, this->expected({4})[0], this->expected({0})[0], this->expected({-1})[0]);
    // With x = (1 2 3) and y = (4 0 -1): 2*(-1) - 3*0 = -2, 3*4 - 1*(-1) = 13 and 1*0 - 2*4 = -8.
    EXPECT_EQ(this->values(T::Cross(x, y)), this->expected({-2, 13, -8}));
    // The skew matrix of x times a vector equals the cross product of x with it. Its first row (0
    // -3 2) times (4 0 -1) gives -2, as above.
    EXPECT_EQ(this->values(T::Skew(x)), this->expected({0, -3, 2, 3, 0, -1, -2, 1, 0}));

    auto a = this->counting({2, 2}); // ((1 2) (3 4))
    // The first power hands back the storage of the argument and no copy, so writing to the result
    // would change a.
    EXPECT_EQ(T::MatrixPower(a, 1).data, a.data);
    EXPECT_EQ(this->values(T::MatrixPower(a, 0)), this->expected({1, 0, 0, 1}));
    EXPECT_EQ(this->values(T::MatrixPower(a, 2)), this->expected({7, 10, 15, 22}));
    // The exponent 5 is odd and above 2, so squaring alone does not reach it. The fourth power is
    // ((199 290) (435 634)), and times a its first element is 199*1 + 290*3 = 1069.
    EXPECT_EQ(this->values(T::MatrixPower(a, 5)), this->expected({1069, 1558, 2337, 3406}));

    // The results of cross and skew are allocated before their checks.
    auto* const realTop = currentMark.place.Realbuffer;
    // Both tops are noted because the family under test decides which of the two buffers its
    // result comes from.
    auto* const integerTop = currentMark.place.Integerbuffer;
    this->expectFailure([&] { T::Cross(a, x); }, "(x.ndims==1)&&(y.ndims==1)", "cross requires vector input");
    // One moved buffer is enough. The space taken by the refused call is still in use once the
    // report is back.
    EXPECT_TRUE(currentMark.place.Realbuffer != realTop || currentMark.place.Integerbuffer != integerTop);

    auto v2 = this->counting({2});
    struct Case {
        std::function<void()> body;
        const char *condition, *message;
    };
    // Cross has one length check per argument, so the short vector is tried on either side, each
    // time with a proper vector of three as the other argument.
    const std::vector<Case> cases = {
        {[&] { T::Diagonal(a); }, "a.ndims==1", "diagonal requires vector input"},
        {[&] { T::Cross(v2, x); }, "x.dims[0]==3", "cross requires 3-vector input for first argument"},
        {[&] { T::Cross(x, v2); }, "y.dims[0]==3", "cross requires 3-vector input for second argument"},
        {[&] { T::Skew(a); }, "x.ndims==1", "skew requires vector input"},
        {[&] { T::Skew(v2); }, "x.dims[0]==3", "skew requires 3-vector input"},
        {[&] { T::MatrixPower(a, -1); }, "n>=0", "Matrices can only be raised to positive integer"},
        {[&] { T::MatrixPower(v2, 2); }, "a.ndims==2",
         "Matrix raised to a positive integer requires a matrix as first operand"},
        {[&] {
             // Built when the body runs and not when the table is set up, so its storage is taken
             // during the case itself.
             T::MatrixPower(this->counting({2, 3}), 2);
         },
         "a.dims[0]==a.dims[1]",
         "Matrix raised to a positive integer requires a square matrix as first operand"},
    };
    for (const Case& c : cases)
        this->expectFailure(c.body, c.condition, c.message);
}

// ---- what only one family has ------------------------------------------------

struct ArrayOpsTest : ModelTrapTest {
    // Uses the library's own element count, unlike the helper of the typed tests, and copies the
    // elements so that they compare as a vector. The overload below does the same for Integer
    // arrays.
    static std::vector<double> values(RealArray a)
    {
        return std::vector<double>(a.data, a.data + RealNrElements(a));
    }
    static std::vector<int32_t> values(IntegerArray a)
    {
        return std::vector<int32_t>(a.data, a.data + IntegerNrElements(a));
    }
};

TEST_F(ArrayOpsTest, IntegerArithmeticWrapsIn32Bits)
{
    const int32_t max = INT32_MAX, min = INT32_MIN;
    IntegerArray a = IntegerArrayOfScalars(2, max, 1);
    // INT32_MAX + 1 wraps round to INT32_MIN. The tests below pin the same rule for the other
    // operations, so a change to wider or saturating arithmetic would show.
    EXPECT_EQ(IntegerSum(a), min);
    // 65536 * 65536 is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(IntegerProduct(IntegerArrayOfScalars(2, 65536, 65536)), 0);
    // INT32_MIN has no positive counterpart in 32 bits, so its negation gives the same value, and
    // so does its magnitude in the next check. A sum of magnitudes can therefore be negative.
    EXPECT_EQ(values(IntegerNegateTemporary(IntegerArrayOfScalars(1, min))), std::vector<int32_t>{min});
    EXPECT_EQ(IntegerAbsSum(IntegerArrayOfScalars(1, min)), min);
    // Twice INT32_MAX is 2^32 - 2, which wraps to -2.
    EXPECT_EQ(values(IntegerScaleTemporary(a, 2)), (std::vector<int32_t>{-2, 2}));
    EXPECT_EQ(IntegerScalarProduct(a, a), 2); // max^2 + 1 wraps to 2
    // The range ends at the largest value. A loop that compared each element with the stop would
    // not end here, since the step after INT32_MAX would wrap to INT32_MIN.
    EXPECT_EQ(values(IntegerRange(max - 1, max, 1)), (std::vector<int32_t>{max - 1, max}));
}

TEST_F(ArrayOpsTest, RangesCountWithTheirTolerance)
{
    struct Case {
        double start, stop, stride;
        std::vector<double> values;
    };
    // In floating point 0.3 / 0.1 comes out just below 3, so cutting it off would lose the last
    // element and the tolerance has to bring it back. That element is 3 * 0.1, which lies slightly
    // above the stop. In 0.5:1:2 the quotient is 1.5, well away from a whole number, and two
    // elements remain.
    for (const Case& c :
         {Case{0, 0.3, 0.1, {0, 0.1, 0.2, 0.30000000000000004}}, Case{1, 0, 1, {}}, Case{3, 1, -1, {3, 2, 1}},
          Case{1, 2, 0.5, {1, 1.5, 2}}, Case{0.5, 2, 1, {0.5, 1.5}}}) {
        const RealArray r = RealRange(c.start, c.stop, c.stride);
        EXPECT_EQ(r.ndims, 1);
        EXPECT_EQ(values(r), c.values) << c.start << ":" << c.stride << ":" << c.stop;
    }
    // Another quotient that falls just short, here of 7. Counting both ends gives 8 elements.
    EXPECT_EQ(RealNrElements(RealRange(0, 0.7, 0.1)), 8);
    EXPECT_THAT(failure([] { RealRange(0, 1, 0); }), HasSubstr("range requires non-zero stride"));
    // The quotient overflows to infinity, which is no possible count. A NaN as the stop, tried
    // next, has to be caught by the same range check, although comparisons with NaN are false.
    EXPECT_THAT(failure([] { RealRange(0, 1e300, 1e-300); }),
                HasSubstr("Real value out of the range of Integer"));
    EXPECT_THAT(failure([] { RealRange(0, std::nan(""), 1); }),
                HasSubstr("Real value out of the range of Integer"));

    struct IntegerCase {
        int32_t start, stop, stride;
        std::vector<int32_t> values;
    };
    // The count is the whole part of (stop - start) / stride plus one: for 1:3:7 that is 6/3 + 1 =
    // 3. A stop on the wrong side of the start gives an empty range, and equal ends give one
    // element whatever the stride.
    for (const IntegerCase& c : {IntegerCase{1, 0, 2, {}}, IntegerCase{1, 7, 3, {1, 4, 7}},
                                 IntegerCase{5, 1, -2, {5, 3, 1}}, IntegerCase{2, 2, 5, {2}}})
        EXPECT_EQ(values(IntegerRange(c.start, c.stop, c.stride)), c.values);
    EXPECT_THAT(failure([] { IntegerRange(0, 1, 0); }), HasSubstr("range requires non-zero stride"));
    // This range would have 2^32 elements. The distance between the ends does not fit in 32 bits
    // itself, so it must not be formed there, or it would wrap to -1 and the range would look
    // empty.
    EXPECT_THAT(failure([] { IntegerRange(INT32_MIN, INT32_MAX, 1); }),
                HasSubstr("Real value out of the range of Integer"));
}

TEST_F(ArrayOpsTest, RealOnlyOperations)
{
    const RealArray l = RealLinspace(0, 1, 3);
    EXPECT_EQ(values(l), (std::vector<double>{0, 0.5, 1}));
    // Compared exactly and not within a tolerance: the last point has to be the stop itself, free
    // of the rounding that the steps gather.
    EXPECT_EQ(RealLinspace(0.1, 0.7, 7).data[6], 0.7);
    double* const top = currentMark.place.Realbuffer;
    EXPECT_THAT(failure([] { RealLinspace(0, 1, 1); }), HasSubstr("Linspace number of point>=2"));
    // The one requested element remains taken after the refusal, so the order of allocation and
    // check is part of what is tested. RealScaleDiv further down is held to the opposite order.
    EXPECT_EQ(currentMark.place.Realbuffer, top + 1) << "allocated before the check";

    const RealArray a = RealArrayOfScalars(3, 2.0, -4.0, 1.0);
    EXPECT_EQ(values(RealScaleDiv(a, 4)), (std::vector<double>{0.5, -1, 0.25}));
    double* const before = currentMark.place.Realbuffer;
    EXPECT_THAT(failure([&] { RealScaleDiv(a, 0); }), HasSubstr("Division by zero in function RealScaleDiv"));
    EXPECT_EQ(currentMark.place.Realbuffer, before) << "checked before allocating";

    const RealArray b = RealArrayOfScalars(3, 1.0, -4.0, 3.0);
    // The terms fit the difference divided by one plus the magnitude of the first operand:
    // 1/(1+2), 0/(1+4) and 2/(1+1). The measure is therefore not symmetric in its arguments.
    EXPECT_DOUBLE_EQ(RealRelativeDiff(a, b), 1.0 / 3 + 0 + 1.0);
    EXPECT_THAT(failure([&] { RealRelativeDiff(a, RealTemporaryVector(2)); }),
                HasSubstr("max_elem==RealNrElements(b)"));

    const IntegerArray i = IntegerArrayOfScalars(2, -3, 7);
    const RealArray r = RealFromInteger(i);
    // The sizes are shared with the Integer array and only the elements are converted into new
    // storage, so the result depends on the sizes of its source staying in place.
    EXPECT_EQ(r.dims, i.dims);
    EXPECT_EQ(values(r), (std::vector<double>{-3, 7}));

    const double nan = std::nan("");
    // The result depends on where the NaN stands. Comparisons with NaN are false, so a later one
    // never replaces the value found so far, while one in first place is never replaced itself.
    EXPECT_EQ(RealMax(RealArrayOfScalars(3, 3.0, nan, 5.0)), 5);
    EXPECT_TRUE(std::isnan(RealMax(RealArrayOfScalars(2, nan, 5.0))));
    EXPECT_TRUE(std::isnan(RealMin(RealArrayOfScalars(2, nan, -5.0))));
}

TEST_F(ArrayOpsTest, TheInverseSolvesWithTheTransposeAndOneFactorisation)
{
    // ((4 7) (2 6)): inverse ((0.6 -0.7) (-0.2 0.4)).
    RealArray a = RealTemporaryMatrix(2, 2);
    // Filled row by row. The determinant is 4*6 - 7*2 = 10, which gives the inverse named above.
    a.data[0] = 4, a.data[1] = 7, a.data[2] = 2, a.data[3] = 6;
    const RealArray inv = RealInverse(a);
    const std::vector<double> want{0.6, -0.7, -0.2, 0.4};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(inv.data[k], want[k], 1e-15);
    // The top of the buffer must lie directly behind the four elements of the result. Work space
    // still held, or a result placed above it, would move the top further.
    EXPECT_EQ(currentMark.place.Realbuffer, inv.data + 4) << "the work space is released";

    // A badly scaled, non-symmetric 4 x 4 matrix times its inverse.
    RealArray m = RealTemporaryMatrix(4, 4);
    // The entries run from 0.03 to 1000, and the diagonal itself is uneven, so the elimination has
    // to cope with rows of very different size. A mixed-up transpose would also show, as the
    // matrix is not symmetric.
    const double entries[] = {1e3, 2, 0, 1, 0.5, 3e-2, 1, 0, 0, 4, 7e2, 2, 1, 0, 3, 1e-1};
    std::copy(entries, entries + 16, m.data);
    const RealArray product = RealMatMulTemporary(m, RealInverse(m));
    // Checked through the product with the identity, so no inverse has to be written out. The
    // tolerance is wider than above because of the spread of the entries.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.data[i * 4 + j], i == j ? 1.0 : 0.0, 1e-12);

    // A 1 x 1 zero matrix gives 0 and raises no report, unlike the 3 x 3 zero matrix below.
    // Callers cannot take a returned value as proof that a single element was invertible.
    RealArray zero = RealFillTemporary(0.0, 2, 1, 1);
    EXPECT_EQ(RealInverse(zero).data[0], 0.0);
    // Two equal rows: elimination leaves a zero where the second pivot should be.
    RealArray singular = RealFillTemporary(1.0, 2, 2, 2);
    EXPECT_THAT(failure([&] { RealInverse(singular); }), HasSubstr("Inverse failed"));
    RealArray zeros = RealFillTemporary(0.0, 2, 3, 3);
    EXPECT_THAT(failure([&] { RealInverse(zeros); }), HasSubstr("Inverse failed"));
    EXPECT_THAT(failure([] { RealInverse(RealTemporaryVector(2)); }), HasSubstr("Can only invert matrices"));
    EXPECT_THAT(failure([] { RealInverse(RealTemporaryMatrix(2, 3)); }),
                HasSubstr("Can only invert square matrices"));
}

TEST_F(ArrayOpsTest, TheArrayWhenFiresOnEnabledRisingElements)
{
    IntegerArray cond = IntegerArrayOfScalars(2, 0, 1), enable = IntegerArrayOfScalars(2, 1, 1);
    IntegerArray state = IntegerArrayOfScalars(2, 5, 5);
    int32_t fired = 0;
    // A non-zero state means that the element was false before. The first condition is false, so
    // its state is set to 1. The second is true on a non-zero state, so it fires and its state
    // falls to 0.
    EXPECT_EQ(IntegerArrayWhen(cond, enable, state, 1, &fired), 1);
    EXPECT_EQ(values(state), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(fired, 1);

    // The state is set up anew because the call above changed it, while fired deliberately keeps
    // its 1.
    state = IntegerArrayOfScalars(2, 5, 5);
    // With 0 as the fourth argument nothing may fire. The false element is still made ready, 5 to
    // 1, but the true one keeps its 5, so its rise is not used up and can fire in a later call.
    EXPECT_EQ(IntegerArrayWhen(cond, enable, state, 0, &fired), 0);
    EXPECT_EQ(values(state), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(fired, 1) << "never cleared";
    // Condition and enable must have the same number of elements, and here they have two and
    // three.
    EXPECT_THAT(failure([&] { IntegerArrayWhen(cond, IntegerTemporaryVector(3), state, 1, &fired); }),
                HasSubstr("Internal error in array when."));
}

} // namespace
