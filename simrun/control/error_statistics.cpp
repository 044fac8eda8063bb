// Per-state error statistics: the table in the run-time context and the
// recording of one error test (stepErrorStatistics, called by the
// integrators with their weights and local error estimates).
#include "simrun/control/error_statistics.h"

#include <cmath>

#include "simrun/mev_services.h"

namespace {

struct ErrorStatisticsArea {
  bool created = false;
  std::vector<ErrorCounters> counters;
};

ErrorStatisticsArea& area() {
  return contextArea<ErrorStatisticsArea>(getRuntimeContext()->errorStatistics);
}

}  // namespace

void createErrorStatistics(int32_t count) {
  ErrorStatisticsArea& a = area();
  a.counters.assign(count > 0 ? static_cast<size_t>(count) : 1u, ErrorCounters{});
  a.created = true;
}

void resetErrorStatistics() {
  for (ErrorCounters& c : area().counters) c = ErrorCounters{};
}

void freeErrorStatistics() { releaseContextArea(getRuntimeContext()->errorStatistics); }

const std::vector<ErrorCounters>& errorStatistics() { return area().counters; }

extern "C" int32_t stepErrorStatistics(const int32_t* count, const double* wt, const double* e,
                                       const double* err, const double* scale,
                                       const int32_t* flag) {
  const int32_t* info = getModelInfoRecord();
  if (info == nullptr || (info[miDiagnosticFlags - 1] & mdErrorStatistics) == 0) return 0;
  ErrorStatisticsArea& a = area();
  const int32_t n = *count;
  if (!a.created || n <= 0 || static_cast<size_t>(n) > a.counters.size()) return 0;

  int32_t dominating = 0;
  double largest = -1.0;
  for (int32_t i = 0; i < n; ++i) {
    const double g = std::fabs(*scale * (*flag != 0 ? e[i] / wt[i] : e[i] * wt[i]));
    if (g > 0.1 * *err) ++a.counters[i].exceedsTenthOfError;
    if (g > 1.0) ++a.counters[i].limitStepSize;
    if (g > largest) {  // the first state wins ties
      largest = g;
      dominating = i;
    }
  }
  ++a.counters[dominating].dominateError;
  return 0;
}
