// The model of this build as the runtime reaches it: block definition answers
// and an evaluation that completes without error.
#include <gtest/gtest.h>

#include "simrun/mev_services.h"

TEST(PlaceholderModel, DefinesOneStateSlotAndEvaluates) {
  int32_t info[3] = {}, sig[8], dim[20], ierr = 0, iuser[15];
  for (int32_t& v : sig) v = -1;
  for (int32_t& v : dim) v = -1;
  for (int32_t& v : iuser) v = -1;
  const int32_t two = 2, three = 3;
  modelDefineBlock(&two, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, iuser, nullptr, &ierr);
  EXPECT_EQ(sig[0], 1);
  EXPECT_EQ(sig[3], -1);  // SIG(4) is not the model's to set
  EXPECT_EQ(dim[0], 1);
  EXPECT_EQ(dim[8], 5);   // DIM(1) + DIM(3) + 4
  EXPECT_EQ(dim[15], 0);
  modelDefineBlock(&three, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, iuser, nullptr, &ierr);
  EXPECT_EQ(iuser[3], 0);

  int32_t request = mrStart, call[3] = {0, 0, 0};
  double time = 0, duser[4] = {};
  modelEntry(&request, call, &time, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, duser, nullptr, nullptr, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(call[0], 4);
  EXPECT_EQ(duser[2], 1e37);
  int32_t d[11];
  modelDimensions(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]);
  for (int32_t v : d) EXPECT_EQ(v, 0);
  EXPECT_EQ(resetModelMemory(), 0);
}
