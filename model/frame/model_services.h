// Small run-time services of translated models: the homotopy operator, the
// start time of the run, memory vectors, the timer that a host program may
// replace through the program's exported setTimerCounterCB, the codes of
// animation shapes and colours, slices of arrays of records and the text of
// one element of a name vector.  Time events and sampling are in
// model/delays/time_events.h.  Every failure is a model error (it does not
// return).
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

// True once homotopy() has been called.
bool homotopyUsed();

// The built-in clock of the timer (replaceable through setTimerCounterCB).
using TimerCounterCallback = double (*)(double* start, int32_t mode);

namespace model_services {
// The first call stores the start and returns the current millisecond count;
// later calls return the seconds since that first call.  (Not the runtime's
// elapsedSeconds(flag) of its messages.)
double elapsedSeconds();
// Forgets the start value of elapsedSeconds (for tests of the first call).
void resetElapsedSeconds();
} // namespace model_services

extern "C" {

// lambda x actual + (1 - lambda) x simplified; marks the homotopy as used.
double homotopy(double actual, double simplified);
// The time of the last initial call of the model.
double modelStartTime(void);
// The double at the address; both shape words 1 (a scalar) is a model error.
double getMemory(const double* element, int32_t shape1, int32_t shape2);
// Writes the value when write is non-zero; returns 0.
int32_t putMemory(int32_t write, double* element, int32_t shape1, int32_t shape2, double value);
// Mode 0: the clock in milliseconds (also stored at start when given); any
// other mode: seconds since *start.  An installed callback answers instead.
double timerCounter(double* start, int32_t mode);
// Installs the callback that replaces the built-in clock (null restores it).
// Exported by the program under this name.
__attribute__((visibility("default"))) void setTimerCounterCB(TimerCounterCallback callback);
// Shape number of an animation shape name (200 + leading number otherwise).
double animationShapeCode(const char* shape);
// Packed colour code r*100000 + g*1000 + b*10 + s of four fractions.
double animationColorCode(double a, double b, double c, double d);
// Address of the 8-byte slot of the record element with 1-based subscripts.
void* recordElementAddress(int32_t n, const int32_t* sizes, void* base, const int32_t* subscripts);
// The scalar field at byte offset `offset` of every record of the block.
RealArray RealRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
IntegerArray IntegerRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
StringArray StringRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
// The array field at byte offset `offset` of every record, stacked.
RealArray RealArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
IntegerArray IntegerArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
StringArray StringArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset);
// Text x (1-based) of the one-dimensional name vector, padded to minwidth
// (below 40), left-justified when leftJustify is set; on the character buffer.
const char* StringOfName(int32_t x, int32_t leftJustify, int32_t minwidth, StringArray names);

} // extern "C"
