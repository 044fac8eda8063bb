// The model of this build, as far as the runtime reaches it: a model with no
// states, signals or parameters whose evaluations compute nothing.  The
// model entry, the block definition and the small routines that the runtime
// calls besides the entry live here.
#include "simrun/mev_services.h"

extern "C" {

ModelJacobianRequest modelJacobianRequest = {};

int32_t modelEntry(int32_t* request, int32_t* callRecord, const double*, double*, double*,
                   double*, double*, int32_t*, int32_t*, double*, double*, double*, double*,
                   double* duser, int32_t*, int32_t*, int32_t* ierr) {
  *ierr = 0;
  if (*request == mrStart || *request == mrEvent) {
    if (duser != nullptr) duser[2] = 1e37;  // no time event
  }
  callRecord[0] = 4;
  return 0;
}

int32_t modelDefineBlock(const int32_t* iopt, int32_t* info, int32_t* sig, int32_t* dim, double*,
                         double*, double*, double*, int32_t*, int32_t*, double*, int32_t* iuser,
                         int32_t*, int32_t*) {
  (void)info;
  if (*iopt == 2) {
    sig[0] = 1;
    sig[1] = sig[2] = 0;
    for (int k = 4; k < 8; ++k) sig[k] = 0;
    dim[0] = 1;
    dim[1] = dim[2] = 0;
    for (int k = 3; k < 8; ++k) dim[k] = 0;
    for (int k = 9; k < 16; ++k) dim[k] = 0;
    dim[8] = dim[0] + dim[2] + 4;
  } else if (*iopt == 3 || *iopt == 4) {
    for (int k = 0; k < 4; ++k) iuser[k] = 0;
  }
  return 0;
}

int32_t modelStepAccepted(const double*, double*, double*, double*, double*, int32_t*, int32_t*,
                          double*, double*, double*, double*, double*, int32_t*, int32_t*) {
  return 0;
}

int32_t modelDimensions(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5,
                        int32_t* d6, int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10,
                        int32_t* d11) {
  *d1 = *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d8 = *d9 = *d10 = *d11 = 0;
  return 0;
}

int32_t resetModelMemory(void) { return 0; }

}  // extern "C"
