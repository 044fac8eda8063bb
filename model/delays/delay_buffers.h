// Ring buffers of (time, value) pairs behind the delay operators of a
// translated model: delays of discrete signals with time events or with
// indicator functions, delays of continuous signals with linear interpolation
// (a table of ids and a second scheme of slots assigned in call order),
// derivatives by backward difference quotients, and a transport profile on a
// moving unit interval.
//
// The buffers live in the run-time context's delay area: a delay table and a
// derivative table of 2000 records each; the slots of the second scheme are
// the first 1000 records of the delay table.  Every index wraps around the
// ring.  Entries later than the time being stored are dropped, so repeated
// evaluations at one time leave no stale history.  Ids come as doubles (see
// each routine); an id outside its table, a record without a buffer, a bad
// buffer size and a full table are model errors (they do not return).
#pragma once

#include <cstdint>

// One ring buffer.  times and values are the two halves of one allocation of
// 2 x size doubles.
struct DelayBuffer {
    double* times; // positions for a transport profile
    double* values;
    double delayTime; // the maximum delay at creation, or the current delay
    double spacing;   // transport profile: the least distance of stored points
    int32_t size;
    int32_t oldest; // lower end of a transport profile
    int32_t search; // where the last search ended
    int32_t newest; // upper end of a transport profile
};

enum : int32_t { kDelayTableSize = 2000, kDelaySlotCount = 1000 };

// The delay area of the run-time context.
struct DelayArea {
    DelayBuffer delays[kDelayTableSize] = {};
    DelayBuffer derivatives[kDelayTableSize] = {};
    int32_t lastDelayId = -1;
    int32_t lastDerivativeId = -1;
    int32_t nextSlot = 0;
    int32_t slotsCreated = 0;
    int32_t creating = 0; // 1 while the second scheme creates its slots
    DelayArea() = default;
    ~DelayArea();
    DelayArea(const DelayArea&) = delete;
    DelayArea& operator=(const DelayArea&) = delete;
};
// The area of the current context, made on first use.
DelayArea& delayArea();

extern "C" {

// Creation and reset.
// Next id of the delay table: times (t0 - |delayMax| - 1e6, t0), both values
// `value`, capacity (integer part of bufferSize + 0.1), at least 2.
double delayCreate(double delayMax, double bufferSize, double t0, double value);
// Next id of the derivative table: a ring of 5 with times (t0 - 1e6, t0).
double derivativeCreate(double t0, double value);
// A delay-table record refilled as a transport profile on [x0, x0 + 1] with
// n = size / 10 inner points (the size must hold n + 4 points).  Stored
// points lie at least 0.7 / size apart; a ring that is full while its
// points still cover the window doubles, so the profile always spans the
// whole unit window.
double spatialCreate(double bufferSize, double x0, double value);
// The next slot of the second scheme (created while the scheme creates).
double delaySlot(double delayTime, double bufferSize, double value);
// Frees the buffers of both tables; both last ids -1; returns -1.
int32_t delayFreeAll(void);
// Frees the slots created and puts the scheme into creation; returns 0.
int32_t delaySlotsFree(void);
// Rewinds the slot counter and ends creation.
void delayResetCounters(void);

// Delays of discrete signals.  *idHolder is the model's variable that starts
// at 0 and keeps id + 1.  The time-event form announces the next change of
// the delayed signal (ok 0) or reports that it is due now (ok 1).
double delayDiscreteTimeEvent(double u, double delayTime, double* idHolder, int32_t bufferSize, double t,
                              int32_t store, int32_t* ok);
// The state-event form: the time since the last change of the delayed
// signal, indicators (-d, and 1 or 1e-16 minus the time to the next change),
// changed set to 1 when the delayed signal moved.
double delayDiscreteStateEvent(double u, double delayTime, double* idHolder, int32_t bufferSize, double t,
                               int32_t store, double* timeSinceChange, double, double, double,
                               double* indicators, int32_t* changed);

// Continuous delays and derivatives.
double delayContinuous(double id, double delayTime, double t, double u);
double delaySlotContinuous(double delayTime, double t, double u, double bufferSize);
double derivativeOf(double id, double t, double u);
double delaySlotDerivative(double t, double u);
// Transport profile: stores, then interpolates (see spatialStore and
// spatialInterpolate); returns 0.
int32_t spatialStep(double in0, double in1, double x, int32_t positive, int32_t record, double* out0,
                    double* out1);

// Building blocks.  Ids of the continuous stores and interpolations:
// record (integer part of id + 0.1); derivative routines: id + 0.2.
double delayStore(double id, double t, double u);
double delaySlotStore(double slot, double t, double u);
double derivativeStore(double id, double t, double u);
double delaySlotDerivativeStore(double slot, double t, double u);
double derivativeQuotient(double id, double t);
double delaySlotDerivativeQuotient(double slot, double t);
// Stores (t, u) unless u equals the value in force at t; returns 0.
int32_t delayStoreChange(int32_t record, double u, double t);
// Positions the search at the entry in force at x: 0 when that is the newest,
// else 1 with *next the time of the next change after x.
int32_t delayFindDiscrete(double x, double* next, int32_t record);
// Linear interpolation at t - delayTime; beyond the newest entry the last
// two are extrapolated; before the oldest a model error.
double delayInterpolateChecked(double id, double delayTime, double t);
// Interpolation limited to the two values around t - delayTime, with
// warnings on standard output outside the history.
double delaySlotInterpolate(double slot, double t);
// Transport profile: with `positive` in0 enters at position x (the lower
// end), else in1 at x + 1 (the upper end).
void spatialStore(double in0, double in1, double x, int32_t positive, int32_t record);
// out0/out1: the input at its end and the profile's value at the other end.
void spatialInterpolate(double in0, double in1, double x, int32_t positive, int32_t record, double* out0,
                        double* out1);
// The times element `index` of a delay-table record.
double delayTimeAt(int32_t record, int32_t index);

} // extern "C"
