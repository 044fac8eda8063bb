// An illegal LAPACK argument comes back through INFO: nothing printed, the
// program goes on.
#include <gtest/gtest.h>

#include <cstdint>

extern "C" void dgetrf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
                        int32_t* info);

TEST(Xerbla, IllegalArgumentIsSilentAndReportedThroughInfo)
{
    const int32_t m = 2, n = -1, lda = 2;
    double a[4] = {1, 2, 3, 4};
    int32_t ipiv[2], info = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    dgetrf_(&m, &n, a, &lda, ipiv, &info);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(info, -2);
}
