// The block options that the simulator sets for the model, read by the model
// through BLO3SII (integers 1..4) and BLO3SID (doubles 1..5).  Their defaults
// are set with the run-time context; the input file's settings may replace
// them.
#include "simrun/mev_services.h"

extern "C" {

int32_t BLO3SII(const int32_t* type, int32_t* ival, int32_t* ierr) {
  const int32_t t = *type;
  if (t >= 1 && t <= 4) {
    *ival = getRuntimeContext()->blockIntOptions[t - 1];
    *ierr = 0;
    return 0;
  }
  const int32_t level = msgWarning, number = 1035, one = 1;
  qxerru_(&level, &number, nullptr, &t, " ", &one);
  *ival = 0;
  *ierr = 1;
  return 0;
}

int32_t BLO3SID(const int32_t* type, double* dval, int32_t* ierr) {
  const int32_t t = *type;
  if (t >= 1 && t <= 5) {
    *dval = getRuntimeContext()->blockDoubleOptions[t - 1];
    *ierr = 0;
    return 0;
  }
  const int32_t level = msgWarning, number = 1034, one = 1;
  qxerru_(&level, &number, nullptr, &t, " ", &one);
  *dval = 0;
  *ierr = 1;
  return 0;
}

}  // extern "C"
