// The integrators' work arrays: sizes that no 32-bit length can hold are
// refused, never wrapped round into a short array.
#include <string>

#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

TEST(WorkArraySizes, LengthsBeyondThirtyTwoBitsAreRefused)
{
    struct Case {
        int32_t method, n, nz, m, nT;
        bool fits;
    } cases[] = {
        {imDASSL, 46000, 0, 0, 46000, true},  // 46000 * 46009 + 40 still fits
        {imDASSL, 92682, 0, 0, 92682, false}, // the product would wrap to 852710
        {imLSODE2, 92682, 0, 0, 92682, false},
        {imLSODAR, 40000, 5, 0, 40000, false}, // 2n² alone passes 2^31
        {imGRK4T, 40000, 0, 0, 40000, false},
        {imODASSL, 10, 0, 0, 50000, false}, // the DAE equations, not the states
        {imIDASSL, 46000, 0, 0, 46000, true},
    };
    const int32_t mexx[3] = {};
    for (const Case& k : cases) {
        int32_t liw = -1, lrw = -1;
        EXPECT_EQ(integratorWorkSizes(k.method, k.n, k.nz, k.m, k.nT, mexx, &liw, &lrw), k.fits)
            << k.method << " " << k.n;
        if (k.fits) {
            EXPECT_GT(lrw, 0) << k.method;
            EXPECT_GT(liw, 0) << k.method;
        }
    }
}

TEST(WorkArraySizes, AllocationOfAnOversizedArrayFails)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    modelLayout().nxDeclared = 92682;
    modelLayout().nzDeclared = 0;
    c.nx = 92682;
    c.modelKind = 1;
    char name[8];
    const int32_t dassl = imDASSL, byNumber = 0;
    int32_t ierr = 0;
    setMethod(&dassl, name, &byNumber, &ierr, 8);
    allocateIntegratorWork(&ierr);
    EXPECT_NE(ierr, 0);
    EXPECT_EQ(c.dumIndex, 0);
    EXPECT_EQ(c.idumIndex, 0);
    EXPECT_EQ(c.LRW, 0);
    EXPECT_NE(capture.errors().find("integration method DASSL"), std::string::npos) << capture.errors();
    freeIntegratorWork();
    modelLayout().nxDeclared = 0;
    c.nx = 0;
    c.modelKind = 0;
}

} // namespace
