// Typed storage: placement from the work origin, errors, release, and the
// blank-padded scans.
#include <gtest/gtest.h>

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "simrun/storage/typed_storage.h"

// An index counts whole elements from the work origin, starting at 1, so the element size must
// divide the distance in bytes. For 8-byte elements, index 3 lies 16 bytes after the origin.
TEST(TypedStorage, VectorsLieWholeElementsFromTheOriginInsideTheirBlock)
{
    initRuntimeState();
    for (int32_t type : {1, 3, 6}) {
        int64_t idx[3] = {};
        const int32_t lengths[3] = {3, 1, 17}, n = 3;
        int32_t error = -1;
        EXPECT_EQ(storageAlloc(idx, lengths, &n, &type, &error), 0);
        ASSERT_EQ(error, 0);
        const int32_t s = storageElementSize(type);
        for (int k = 0; k < 3; ++k) {
            auto* first = static_cast<unsigned char*>(workAddress(idx[k], type));
            // Signed, since a block below the origin gives a negative distance.
            const intptr_t fromOrigin =
                first - reinterpret_cast<unsigned char*>(getRuntimeContext()->workOrigin);
            EXPECT_EQ(fromOrigin % s, 0);
            EXPECT_EQ(fromOrigin / s, idx[k] - 1);
            // The byte before the first element holds a number from 1 to the element size, so the
            // vector never starts at the very beginning of its block.
            const int e = first[-1];
            EXPECT_GE(e, 1);
            EXPECT_LE(e, s);
            for (int i = 0; i < lengths[k] * s; ++i)
                EXPECT_EQ(first[i], 0) << "zero-filled";
            first[lengths[k] * s - 1] = 0xAB; // last byte is inside the block (ASan checks)
        }
        // Release sets the indexes to 0, which is what makes the repeated call harmless.
        storageFree(idx, lengths, &n, &type);
        EXPECT_EQ(idx[0], 0);
        storageFree(idx, lengths, &n, &type); // a second release does nothing
    }
}

TEST(TypedStorage, ErrorsStopTheCallAndLeaveLaterIndexes)
{
    initRuntimeState();
    // 77 is a marker: the zero length of the second vector ends the call before the third index is
    // written.
    int64_t idx[3] = {0, 0, 77};
    const int32_t lengths[3] = {5, 0, 4}, n = 3, type = 3;
    int32_t error = 0;
    testing::internal::CaptureStderr();
    storageAlloc(idx, lengths, &n, &type, &error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Storage to be allocated is zero or negativ (len=0).\n");
    EXPECT_EQ(error, 1);
    EXPECT_NE(idx[0], 0);
    EXPECT_EQ(idx[2], 77);
    // Only the first vector was allocated, so the count is cut to one; 77 must not reach
    // storageFree as an index.
    const int32_t one = 1;
    storageFree(idx, lengths, &one, &type);

    const int32_t bad = 7;
    testing::internal::CaptureStderr();
    storageAlloc(idx, lengths, &one, &bad, &error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Storage type (= 7) to be allocated must be 1, 2, 3, 4.\n");
    EXPECT_EQ(error, 2);
    // A text sized by the hook asks for 0 elements.
    const int32_t words = storageTextWords("abc", 3);
    const int32_t intType = 1;
    testing::internal::CaptureStderr();
    storageAlloc(idx, &words, &one, &intType, &error);
    // Ends the capture and drops the text; only the error code matters here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, 1);
}

TEST(TypedStorage, IndexZeroIsAZeroedDummyArea)
{
    initRuntimeState();
    double* d = workDoubles(0);
    ASSERT_NE(d, nullptr);
    d[0] = 5.0;
    // Each request for index 0 clears the area again, so the 5.0 written through the earlier
    // pointer is gone.
    EXPECT_EQ(workDoubles(0)[0], 0.0);
    EXPECT_EQ(workIntegers(0)[3], 0);
}

// Positions count from 1, which leaves 0 free to mean that no non-blank character was found or
// that the length is 0.
TEST(BlankPadded, FirstAndLastNonBlank)
{
    EXPECT_EQ(lastNonBlank("ab  ", 4), 2);
    EXPECT_EQ(firstNonBlank("  ab", 4), 3);
    EXPECT_EQ(lastNonBlank("    ", 4), 0);
    EXPECT_EQ(firstNonBlank("    ", 4), 0);
    EXPECT_EQ(firstNonBlank("ab", 0), 0);
    EXPECT_EQ(firstNonBlank("\tb", 2), 1); // only ' ' counts as blank
}
