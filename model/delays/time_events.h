// Time events and sample triggers of translated models.
//
// Time events are announced into the runtime's time-event record
// (getTimeEventRecord): registerTimeEvent lowers its next time event; the
// record's largest time magnitude scales the time tolerances of the
// registration and of the sample triggers.  The sample stores belong to the
// model, which installs them once; the memory reset of a new run clears them
// (resetSampleStores).  Every failure is a model error (it does not return).
#pragma once

#include <cstdint>

// The model's sample stores, indexed by sample number 1..count (element
// number - 1 of each vector): counter K, next sample number N, start flag
// (used by the advancing trigger) and fired flag.
struct SampleStores {
    double* counter;
    double* next;
    int32_t* started;
    int32_t* fired;
    int32_t count;
};

// Installs the model's stores (null: none, every sample number is refused).
void installSampleStores(const SampleStores* stores);
// Clears the installed stores (memory reset between runs).
void resetSampleStores();

extern "C" {

// May lower the runtime's next time event to t.
void registerTimeEvent(double t);
// 1 when a sample instant was passed, else 0; announces the next instant.
int32_t sampleTrigger(double t, double start, double interval, int32_t sample, int32_t mode, int32_t active);
// The same, with the counter advanced in place.
int32_t sampleTriggerAdvancing(double t, double start, double interval, int32_t sample, int32_t mode,
                               int32_t active);

} // extern "C"
