// Work buffers, marks, allocators, index functions and the subscript table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"
#include "tests/model/model_test_support.h"
#include "tests/model/model_trap_fixture.h"

namespace {

// Exercises the work buffers as stacks: an allocation advances a top in currentMark.place, and
// releasing or popping a mark sets the tops back. These tops are global, so the tests rely on the
// fixture's reset of the marks before and after each one. Refused calls run inside failure(),
// which returns the captured report for comparison. The index and subscript functions take a
// pointer to a va_list and are therefore called through small variadic wrappers.
struct ArrayBuffersTest : ModelTrapTest {};

TEST_F(ArrayBuffersTest, AllocationStopsStrictlyBeforeTheEnd)
{
    // An empty request is valid: it returns the current top, here the start of the buffer, and
    // leaves it where it was.
    double* top = currentMark.place.Realbuffer;
    EXPECT_EQ(failure([] { EXPECT_EQ(RealAllocate(0), Realbuffer); }), "");
    EXPECT_EQ(currentMark.place.Realbuffer, top);

    const int32_t k = 10;
    // Moving the top by hand leaves k = 10 elements without filling the buffer. Nine more put the
    // top one before the end; ten would put it on the end, which the strict comparison refuses,
    // and the top then stays unmoved.
    currentMark.place.Realbuffer = EndRealbuffer - k;
    EXPECT_EQ(failure([&] { RealAllocate(k - 1); }), "");
    EXPECT_EQ(currentMark.place.Realbuffer, EndRealbuffer - 1);
    currentMark.place.Realbuffer = EndRealbuffer - k;
    std::string report = failure([&] { RealAllocate(k); });
    EXPECT_NE(report.find("currentMark.place.Realbuffer<EndRealbuffer\n"), std::string::npos);
    EXPECT_NE(report.find("Out of memory for reals\nIt could due to"), std::string::npos);
    EXPECT_EQ(currentMark.place.Realbuffer, EndRealbuffer - k);

    struct Case {
        const char* condition;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*fill)();
    } cases[] = {
        {"currentMark.place.Integerbuffer<EndIntegerbuffer", [] { IntegerAllocate(kIntegerbufferSize); }},
        {"currentMark.place.Sizebuffer<EndSizebuffer", [] { SizeAllocate(kSizebufferSize); }},
        {"currentMark.place.Stringbuffer<EndStringbuffer", [] { StringAllocate(kStringbufferSize); }},
    };
    for (const Case& c : cases)
        EXPECT_NE(failure(c.fill).find(c.condition), std::string::npos);
}

TEST_F(ArrayBuffersTest, NegativeSizesNeverMoveTheTopBack)
{
    // With five elements taken, going back by three would still land inside the buffer, so a check
    // against the end alone would not catch it.
    RealAllocate(5);
    double* top = currentMark.place.Realbuffer;
    EXPECT_NE(failure([] { RealAllocate(-3); }), "");
    EXPECT_NE(failure([] { SizeAllocate(-1); }), "");
    EXPECT_EQ(currentMark.place.Realbuffer, top);
}

TEST_F(ArrayBuffersTest, MarksNestAndRelease)
{
    double* start = currentMark.place.Realbuffer;
    // The returned value holds the enclosing level's mark and is needed to pop this one, so marks
    // are popped in reverse order.
    ArrayMark outer = PushMark();
    RealAllocate(3);
    IntegerAllocate(2);
    double* level1 = currentMark.place.Realbuffer;
    int32_t* level1i = currentMark.place.Integerbuffer;
    ArrayMark inner = PushMark();
    RealAllocate(4);
    SizeAllocate(1);
    ReleaseToMark(); // only the second level's allocations go
    EXPECT_EQ(currentMark.place.Realbuffer, level1);
    EXPECT_EQ(currentMark.place.Integerbuffer, level1i);
    // Allocations made after a release belong to the same level, and the pop drops these seven
    // too.
    RealAllocate(7);
    PopMark(inner);
    EXPECT_EQ(currentMark.place.Realbuffer, level1);
    EXPECT_EQ(currentMark.markedPlace.Realbuffer, start); // the enclosing level's mark is back
    PopMark(outer);
    EXPECT_EQ(currentMark.place.Realbuffer, start);
    EXPECT_EQ(currentMark.place.Integerbuffer, Integerbuffer);

    ArrayPlace saved{};
    RealAllocate(2);
    // The place is stored both in the caller's record and as the current mark. ResetMarks below
    // ignores that mark and goes back to the start of the buffer.
    EXPECT_EQ(MarkPlace(&saved), &saved);
    EXPECT_EQ(saved.Realbuffer, start + 2);
    EXPECT_EQ(currentMark.markedPlace.Realbuffer, start + 2);
    ResetMarks();
    EXPECT_EQ(currentMark.place.Realbuffer, Realbuffer);
}

TEST_F(ArrayBuffersTest, SizesAndElementCounts)
{
    int32_t d23[] = {2, 3}, d32[] = {3, 2}, d30[] = {3, 0};
    double e1[6] = {}, e2[6] = {1, 2, 3, 4, 5, 6};
    // Both shapes hold six elements, but matching compares the dimensions one by one. Two lines
    // below, the number of dimensions differs.
    EXPECT_EQ(RealMatchingSizes(RealArray{2, d23, e1}, RealArray{2, d32, e1}), 0);
    EXPECT_EQ(RealMatchingSizes(RealArray{2, d23, e1}, RealArray{2, d23, e2}), 1);
    EXPECT_EQ(RealMatchingSizes(RealArray{1, d23, e1}, RealArray{2, d23, e1}), 0);
    // No dimensions means a scalar, which counts as one element; a dimension of 0 makes the count
    // 0.
    EXPECT_EQ(RealNrElements(RealArray{0, nullptr, e1}), 1);
    EXPECT_EQ(IntegerNrElements(IntegerArray{2, d30, nullptr}), 0);
    EXPECT_EQ(StringNrElements(StringArray{2, d23, nullptr}), 6);
    // Sizes of a damaged record: the count wraps in 32 bits, never overflows.
    int32_t big[] = {1 << 21, 1 << 21, 1 << 21}, wide[] = {65536, 65537};
    // (2^21)^3 = 2^63 has only zeros in its low 32 bits; 65536 * 65537 = 2^32 + 65536 leaves
    // 65536.
    EXPECT_EQ(RealNrElements(RealArray{3, big, nullptr}), 0);
    EXPECT_EQ(IntegerNrElements(IntegerArray{2, wide, nullptr}), 65536);

    // The dimensions are copied into the size buffer, so the change to d23 on the next line
    // doesn't reach the copy.
    RealArray copy = RealCopyDims(2, d23);
    d23[0] = 9;
    EXPECT_EQ(copy.ndims, 2);
    EXPECT_EQ(copy.dims[0], 2);
    EXPECT_EQ(copy.dims[1], 3);
    EXPECT_GE(copy.dims, Sizebuffer);
    EXPECT_LT(copy.dims, EndSizebuffer);
}

int32_t flatIndex(int32_t ndims, const int32_t* dims, ...)
{
    va_list list;
    va_start(list, dims);
    int32_t r = FlatIndex(ndims, dims, &list);
    va_end(list);
    return r;
}

TEST_F(ArrayBuffersTest, FlatIndexIsRowMajorAndBoundsChecked)
{
    const int32_t dims[] = {2, 3};
    // Subscripts count from 1 and the result from 0: (2 - 1) * 3 + (3 - 1) = 5.
    EXPECT_EQ(flatIndex(2, dims, 2, 3), 5);
    EXPECT_EQ(flatIndex(2, dims, 1, 2), 1);
    EXPECT_EQ(flatIndex(2, dims, 2, 1), 3);
    const int32_t idx[] = {2, 2};
    EXPECT_EQ(FlatIndexOf(2, dims, idx), 4);
    const int32_t wide[] = {65536, 65537}, last[] = {65536, 65537};
    EXPECT_EQ(FlatIndexOf(2, wide, last), 65535); // 65536 * 65537 - 1, wrapped
    // One subscript below 1 and one above each dimension. The pair (1, 4) would give flat index 3,
    // which lies inside the six elements, so each subscript has to be checked on its own.
    for (auto bad : {std::pair{0, 1}, std::pair{3, 1}, std::pair{1, 4}}) {
        std::string report = failure([&] { flatIndex(2, dims, bad.first, bad.second); });
        EXPECT_NE(report.find("(j>=1)&&(j<=dim)\n"), std::string::npos);
        EXPECT_NE(report.find("Index out of bounds"), std::string::npos);
    }
}

// va_start needs a named parameter, which is all that dummy is for.
SubscriptEntry* readSubscripts(int dummy, ...)
{
    va_list list;
    va_start(list, dummy);
    SubscriptEntry* r = ReadSubscripts(&list);
    va_end(list);
    return r;
}

TEST_F(ArrayBuffersTest, SubscriptListIntoTable)
{
    int32_t dims[] = {2}, data[] = {4, 1};
    IntegerArray vec{1, dims, data};
    // A range is given as start and stop but stored as start, step, stop with step 1, the same
    // layout as a strided entry. The vector entry keeps the pointer to data instead of copying the
    // elements.
    SubscriptEntry* t =
        readSubscripts(0, skColon, skRange, 2, 5, skStrided, 1, 2, 9, skVector, vec, skScalar, 7, skEnd);
    EXPECT_EQ(t, VA_handler);
    EXPECT_EQ(t[0].kind, skColon);
    EXPECT_EQ(t[1].words[0], 2);
    EXPECT_EQ(t[1].words[1], 1);
    EXPECT_EQ(t[1].words[2], 5);
    EXPECT_EQ(t[2].words[1], 2);
    EXPECT_EQ(t[2].words[2], 9);
    EXPECT_EQ(t[3].vector.data, data);
    EXPECT_EQ(t[4].words[0], 7);
    EXPECT_EQ(t[5].kind, skEnd);
}

// A list of n scalar subscripts and the end entry, passed as 201 variable
// arguments (those behind the end entry are not read).
std::string longList(ArrayBuffersTest& test, int n)
{
    std::vector<int> w;
    // Two words for each subscript, its kind and its value: 95 subscripts fill 190 words and 96
    // fill 192, so end entries always follow within the 201.
    for (int i = 0; i < n; ++i)
        w.insert(w.end(), {skScalar, 1});
    w.resize(201, skEnd);
    // C++ can't build a variadic argument list from a vector at run time, so the 201 words are
    // spelled out by the macro.
    return test.failure([&w] {
#define W10(b) w[b], w[b + 1], w[b + 2], w[b + 3], w[b + 4], w[b + 5], w[b + 6], w[b + 7], w[b + 8], w[b + 9]
        readSubscripts(0, W10(0), W10(10), W10(20), W10(30), W10(40), W10(50), W10(60), W10(70), W10(80),
                       W10(90), W10(100), W10(110), W10(120), W10(130), W10(140), W10(150), W10(160),
                       W10(170), W10(180), W10(190), w[200]);
#undef W10
    });
}

TEST_F(ArrayBuffersTest, SubscriptListOf95EntriesFitsOneMoreDoesNot)
{
    EXPECT_EQ(longList(*this, 95), "");
    std::string report = longList(*this, 96);
    EXPECT_NE(report.find("i+4<sizeof(VA_handler)/sizeof(*VA_handler)"), std::string::npos);
    EXPECT_NE(report.find("Out of memory for va_list"), std::string::npos);
}

} // namespace
