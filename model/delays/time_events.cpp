// Time events and the sample triggers.
//
// The time-event record of the runtime holds the next time event (lowered by
// registerTimeEvent) and the largest time magnitude, which scales the time
// tolerances of the registration and of the sample triggers.
#include "model/delays/time_events.h"

#include <cmath>
#include <cstdio>

#include "simrun/model_interface.h"

namespace {

// The earliest time registered since the next time event was last at or
// above 1e30.
double lowestRegisteredEvent = 0.0;
SampleStores sampleStores = {nullptr, nullptr, nullptr, nullptr, 0};

double& nextTimeEvent() { return getTimeEventRecord()[teNextEvent - 1]; }
double& timeMagnitude() { return getTimeEventRecord()[teTimeMagnitude - 1]; }

// Index of sample i into the stores; a sample number without a store is a
// model error.
int32_t sampleIndex(int32_t i)
{
    if (sampleStores.counter == nullptr || i < 1 || i > sampleStores.count) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Sample number %d is not in the range 1 .. %d of the model's samples", i,
                      sampleStores.counter == nullptr ? 0 : sampleStores.count);
        modelError(text);
    }
    return i - 1;
}

// The instant start + k x interval; the next step must move it forward (an
// interval below the resolution of the time would loop for ever).
double advancedInstant(double start, double k, double interval, double previous)
{
    const double g = start + k * interval;
    if (!(g > previous)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Sample interval (= %g) does not advance the sample instant beyond %.17g", interval,
                      previous);
        modelError(text);
    }
    return g;
}

// Initialisation of a trigger: the largest time magnitude raised to |start|
// and the number of the first instant at or after max(t, start).
double firstSampleNumber(double t, double start, double interval)
{
    if (std::fabs(start) > timeMagnitude())
        timeMagnitude() = std::fabs(start);
    return std::ceil((std::fmax(t, start) - start) / interval);
}

bool instantPassed(double t, double g) { return t + (std::fabs(t) + timeMagnitude()) * 5e-14 >= g; }

// Advances the sample number n over every instant passed at t, marks the
// sample fired and announces the next instant; 1 when an instant was passed.
int32_t passInstants(double t, double start, double interval, double& n, int32_t i)
{
    int32_t result = 0;
    double g = start + n * interval;
    while (instantPassed(t, g)) {
        n += 1;
        g = advancedInstant(start, n, interval, g);
        result = 1;
    }
    sampleStores.fired[i] = 1;
    registerTimeEvent(g);
    return result;
}

} // namespace

void installSampleStores(const SampleStores* stores)
{
    sampleStores = stores != nullptr ? *stores : SampleStores{nullptr, nullptr, nullptr, nullptr, 0};
}

void resetSampleStores()
{
    for (int32_t k = 0; sampleStores.counter != nullptr && k < sampleStores.count; ++k) {
        sampleStores.counter[k] = 0;
        sampleStores.next[k] = 0;
        sampleStores.started[k] = 0;
        sampleStores.fired[k] = 0;
    }
}

extern "C" {

void registerTimeEvent(double t)
{
    double& next = nextTimeEvent();
    const double tolerance = (std::fabs(t) + timeMagnitude()) * 1.3322676295501878e-15;
    if (next >= 1e30)
        lowestRegisteredEvent = next;
    if (t >= next + tolerance)
        return;
    if (lowestRegisteredEvent > t) {
        lowestRegisteredEvent = t;
        if (t + tolerance < next)
            next = t;
    } else if (t <= lowestRegisteredEvent + tolerance && t > next) {
        next = t;
    }
}

int32_t sampleTrigger(double t, double start, double interval, int32_t sample, int32_t mode, int32_t active)
{
    if (!(interval > 0))
        modelError("Sample did not have positive sample interval");
    const int32_t i = sampleIndex(sample);
    double& K = sampleStores.counter[i];
    double& N = sampleStores.next[i];
    if (mode != 0 || (active != 0 && K == 0)) {
        if (mode == 2)
            return 0;
        const double k = firstSampleNumber(t, start, interval);
        if (mode != 0 || K < k)
            K = k;
    }
    if (active == 0)
        return 0;
    N = K;
    return passInstants(t, start, interval, N, i);
}

int32_t sampleTriggerAdvancing(double t, double start, double interval, int32_t sample, int32_t mode,
                               int32_t active)
{
    const int32_t i = sampleIndex(sample);
    double& K = sampleStores.counter[i];
    if (mode != 0 || (active != 0 && sampleStores.started[i] == 0)) {
        sampleStores.started[i] = 1;
        const double k = firstSampleNumber(t, start, interval);
        if (mode != 0 || K < k)
            K = k;
    }
    if (active == 0)
        return 0;
    const int32_t result = passInstants(t, start, interval, K, i);
    sampleStores.next[i] = K;
    return result;
}

} // extern "C"
