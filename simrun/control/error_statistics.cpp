// Per-state error statistics: the table in the run-time context and the
// recording of one error test (stepErrorStatistics, called by the
// integrators with their weights and local error estimates).
#include "simrun/control/error_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/integrator_services.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "simrun/registry/variable_registry.h"

namespace {

struct ErrorStatisticsArea {
    // Set by createErrorStatistics alone; recording and printing both return early while it is
    // false.
    bool created = false;
    std::vector<ErrorCounters> counters;
};

ErrorStatisticsArea& area() { return contextArea<ErrorStatisticsArea>(getRuntimeContext()->errorStatistics); }

} // namespace

void createErrorStatistics(int32_t count)
{
    ErrorStatisticsArea& a = area();
    // A count of zero or below still gives one entry, and assign discards the old counts together
    // with the old size.
    a.counters.assign(count > 0 ? static_cast<size_t>(count) : 1u, ErrorCounters{});
    a.created = true;
}

void resetErrorStatistics()
{
    for (ErrorCounters& c : area().counters)
        c = ErrorCounters{};
}

void freeErrorStatistics() { releaseContextArea(getRuntimeContext()->errorStatistics); }

void printErrorStatistics()
{
    const int32_t* info = getModelInfoRecord();
    // The mi positions are 1-based, hence the -1 when indexing the record.
    if (info == nullptr || (info[miDiagnosticFlags - 1] & mdErrorStatistics) == 0)
        return;
    const ErrorStatisticsArea& a = area();
    if (!a.created)
        return;
    // Each column as wide as the decimal digits of its largest counter.
    int32_t largest[3] = {0, 0, 0};
    for (const ErrorCounters& k : a.counters) {
        largest[0] = std::max(largest[0], k.limitStepSize);
        largest[1] = std::max(largest[1], k.dominateError);
        largest[2] = std::max(largest[2], k.exceedsTenthOfError);
    }
    int32_t width[3];
    // With largest counters 120, 7 and 0 the widths are 3, 1 and 1, so the columns line up without
    // fixed padding.
    for (int32_t j = 0; j < 3; ++j)
        width[j] = static_cast<int32_t>(std::to_string(largest[j]).size());
    bool header = false;
    for (size_t i = 0; i < a.counters.size(); ++i) {
        const ErrorCounters& k = a.counters[i];
        // States that never reached a counter are left out, and the header waits for the first
        // printed line, so an all-zero table prints nothing.
        if (k.limitStepSize <= 0 && k.dominateError <= 0 && k.exceedsTenthOfError <= 0)
            continue;
        if (!header) {
            printMessage(msgPlain,
                         "  Limit stepsize, Dominate error, Exceeds 10% of error Component (#number)\n");
            header = true;
        }
        // The registry is asked with the 0-based index, while the printed number is i + 1.
        const char* name = registrySlotName(rsState, static_cast<int32_t>(i));
        printMessageF(msgPlain, "  %*d %*d %*d %.100s (#%3d) \n", width[0], k.limitStepSize, width[1],
                      k.dominateError, width[2], k.exceedsTenthOfError, name != nullptr ? name : "",
                      static_cast<int32_t>(i + 1));
    }
}

const std::vector<ErrorCounters>& errorStatistics() { return area().counters; }

extern "C" int32_t stepErrorStatistics(const int32_t* count, const double* wt, const double* e,
                                       const double* err, const double* scale, const int32_t* flag)
{
    const int32_t* info = getModelInfoRecord();
    if (info == nullptr || (info[miDiagnosticFlags - 1] & mdErrorStatistics) == 0)
        return 0;
    ErrorStatisticsArea& a = area();
    const int32_t n = *count;
    // A count above the table size is refused whole, since the loop would index past the counters;
    // a smaller count records just the leading states.
    if (!a.created || n <= 0 || static_cast<size_t>(n) > a.counters.size())
        return 0;

    int32_t dominating = 0;
    // Below every absolute value, so the first comparable state replaces it. If every g is NaN,
    // all comparisons fail and state 0 is counted as dominating.
    double largest = -1.0;
    for (int32_t i = 0; i < n; ++i) {
        // The flag tells whether the weights divide or multiply the error. With flag 1, scale 0.5,
        // e 0.004 and wt 0.001, g is 2: above 1.0, so it counts as limiting the step, and with a
        // norm of 3 also as above a tenth (0.3).
        const double g = std::fabs(*scale * (*flag != 0 ? e[i] / wt[i] : e[i] * wt[i]));
        if (g > 0.1 * *err)
            ++a.counters[i].exceedsTenthOfError;
        if (g > 1.0)
            ++a.counters[i].limitStepSize;
        if (g > largest) { // the first state wins ties
            largest = g;
            dominating = i;
        }
    }
    // Exactly one state is credited per recorded test, so after a reset the dominateError counters
    // add up to the number of tests recorded.
    ++a.counters[dominating].dominateError;
    return 0;
}
