// "sampled": a model that takes its time events from the model library's
// services: a sample every 0.25 from 0 counts its instants (y1 = the number
// passed), a linear time table through (0, 0), (0.5, 1), (1.2, 1), (2, 3)
// gives y2, y1 delayed by 0.1 through a discrete delay gives y3, and one
// state integrates the table (x' = y2, x0 = 0).  The model evaluates under
// the model error trap: a model error ends its evaluation with code 1.
#include "model/delays/delay_buffers.h"
#include "model/delays/time_events.h"
#include "model/messages/model_messages.h"
#include "model/tables/table_interpolation.h"
#include "model/tables/table_registry.h"
#include "tests/models/test_models.h"

namespace {

const double kTable[] = {0, 0.5, 1.2, 2, 0, 1, 1, 3}; // column-major 4 x 2
double counter[1], nextSample[1];
int32_t started[1], fired[1];
double table = -1;
double delayHolder = 0;
double count = 0;

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double*, double*,
            int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        sig[0] = 1;
        sig[2] = 3;
        dim[0] = 1;
        dim[2] = 3;
        dim[8] = 1 + 3 + 4;
        dim[11] = 1;
        info[0] = 0;
    } else if (iopt == 3) {
        BLO3SX("x", "integral of the table", 0, 0);
        BLO3SD("der(x)", "the table", 0, 0);
        BLO3SY("y1", "sample instants passed", 0, 0);
        BLO3SY("y2", "time table", 0, 0);
        BLO3SY("y3", "y1 delayed by 0.1", 0, 0);
        x0[0] = 0;
        setPartitions(iuser, 1, 3, 0, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 1, 3, 0, 0);
    }
}

void equations(const ModelCall& c)
{
    const bool start = c.request == mrStart;
    const bool event = start || c.request == mrEvent;
    if (start) {
        const SampleStores stores = {counter, nextSample, started, fired, 1};
        installSampleStores(&stores);
        resetSampleStores();
        tableReset();
        delayFreeAll();
        delayHolder = 0;
        table = tableTimeInit(c.t, 0, nullptr, nullptr, kTable, 4, 2, 1);
    }
    if (event) {
        sampleTrigger(c.t, 0, 0.25, 1, start ? 1 : 0, 1);
        count = nextSample[0];
    }
    int32_t ok = 0;
    const double delayed = delayDiscreteTimeEvent(count, 0.1, &delayHolder, 50, c.t, event ? 1 : 0, &ok);
    const double value = tableTimeIpo(table, 2, c.t, event ? 1 : 0);
    c.f[0] = value;
    c.y[0] = count;
    c.y[1] = value;
    c.y[2] = delayed;
}

int32_t evaluate(const ModelCall& c)
{
    return runInModelTrap([&] { equations(c); });
}

} // namespace

extern const TestModel kSampledModel = {"sampled", define, evaluate, nullptr};
