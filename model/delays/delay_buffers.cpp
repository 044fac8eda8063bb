// Delay buffers: creation and reset, the stores and searches of the rings,
// the interpolations and the transport profile.
//
// A continuous delay keeps at least two entries (the first one far in the
// past), so that the segment before the search index always exists; a
// discrete delay starts from its single entry.  The backward searches stop at
// the oldest entry (the derivative ring, which keeps no oldest entry, after
// one ring length), so that a time before every stored entry never cycles
// through the ring.
#include "model/delays/delay_buffers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/delays/time_events.h"
#include "model/messages/model_messages.h"
#include "simrun/model_interface.h"

namespace {

const char kSource[] = "verdal/source/qxblock5";

int32_t next(const DelayBuffer& b, int32_t i) { return i + 1 == b.size ? 0 : i + 1; }
int32_t prev(const DelayBuffer& b, int32_t i) { return i == 0 ? b.size - 1 : i - 1; }
// Steps from `from` forward to `to`.
int32_t distance(const DelayBuffer& b, int32_t from, int32_t to) { return (to - from + b.size) % b.size; }

[[noreturn]] void delayError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void delayError(const char* format, ...)
{
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    modelError(text);
}

void freeBuffer(DelayBuffer& b)
{
    std::free(b.times);
    b = DelayBuffer{};
}

// The most entries a delay buffer may hold.
const int32_t kLargestBuffer = 50000000;

// The capacity of a requested buffer size: integer part of size + 0.1, at
// least `least`.
int32_t capacity(double bufferSize, int32_t least)
{
    const double n = std::floor(bufferSize + 0.1);
    if (!(n >= least && n <= kLargestBuffer))
        delayError("The buffer size (= %g) of a delay is not a finite number of at least %d entries\n",
                   bufferSize, least);
    return static_cast<int32_t>(n);
}

// A fresh buffer of `size` entries in record b (an older buffer is freed).
void allocate(DelayBuffer& b, int32_t size)
{
    freeBuffer(b);
    double* memory = static_cast<double*>(std::calloc(2 * static_cast<size_t>(size), sizeof(double)));
    if (memory == nullptr)
        delayError("Failed to allocate memory for delay.\n You might decrease the number of delays\n  or the "
                   "'double Buffersize=%d;' in %s\n",
                   size, kSource);
    b.times = memory;
    b.values = memory + size;
    b.size = size;
}

// Two entries (t0, t1) with one value; oldest 0, search and newest 1.
void startRing(DelayBuffer& b, double t0, double t1, double value, double delayTime)
{
    b.times[0] = t0;
    b.times[1] = t1;
    b.values[0] = b.values[1] = value;
    b.oldest = 0;
    b.search = b.newest = 1;
    b.delayTime = delayTime;
}

// Record of an id given as a double (integer part of id + add) in a table of
// `count` records; it must hold a buffer.
DelayBuffer& recordOf(DelayBuffer* table, int32_t count, double id, double add, const char* kind)
{
    const double r = std::floor(id + add);
    if (!(r >= 0 && r < count))
        delayError("ID (= %g) of a %s is not in the range 0 .. %d\n", id, kind, count - 1);
    DelayBuffer& b = table[static_cast<int32_t>(r)];
    if (b.times == nullptr)
        delayError("The %s with ID %d has no buffer (it was not created or was freed)\n", kind,
                   static_cast<int32_t>(r));
    return b;
}
DelayBuffer& delayRecord(double id)
{
    return recordOf(delayArea().delays, kDelayTableSize, id, 0.1, "delay");
}
DelayBuffer& derivativeRecord(double id)
{
    return recordOf(delayArea().derivatives, kDelayTableSize, id, 0.2, "derivative");
}
DelayBuffer& slotRecord(double slot)
{
    return recordOf(delayArea().delays, kDelaySlotCount, slot, 0.1, "delay slot");
}
DelayBuffer& slotDerivativeRecord(double slot)
{
    return recordOf(delayArea().delays, kDelaySlotCount, slot, 0.2, "delay slot");
}
int32_t recordNumber(const DelayBuffer& b) { return static_cast<int32_t>(&b - delayArea().delays); }

// The next id of a table whose last id is `last`.
int32_t nextId(int32_t& last, const char* what)
{
    if (last > kDelayTableSize - 2)
        delayError("The maximum number of %s (= %d) is reached.\nNo more delay memory is available\n", what,
                   kDelayTableSize);
    return last + 1;
}

void push(DelayBuffer& b, double t, double u)
{
    b.newest = next(b, b.newest);
    if (b.newest == b.oldest)
        b.oldest = next(b, b.oldest);
    b.times[b.newest] = t;
    b.values[b.newest] = u;
}

// Store dropping every entry at or after t; the oldest entry stays.
double storeDropping(DelayBuffer& b, double t, double u)
{
    while (b.times[b.newest] >= t && b.newest != b.oldest)
        b.newest = prev(b, b.newest);
    push(b, t, u);
    if (distance(b, b.oldest, b.search) > distance(b, b.oldest, b.newest))
        b.search = b.newest;
    return u;
}

// Store with a 1e-11 tolerance on a ring that keeps no oldest entry.
double storeTolerant(DelayBuffer& b, double t, double u)
{
    const double T = b.times[b.newest];
    if (t > T + 1e-11) {
        b.newest = next(b, b.newest);
    } else if (t >= T - 1e-11) {
        return u;
    } else {
        for (int32_t steps = 1; steps < b.size && b.times[b.newest] - 1e-11 >= t; ++steps)
            b.newest = prev(b, b.newest);
        b.newest = next(b, b.newest);
    }
    b.times[b.newest] = t;
    b.values[b.newest] = u;
    return u;
}

// Backward difference quotient at t: the search runs forward to the first
// entry at or after t; past the newest entry the quotient of the newest
// segment is taken up to t.
double quotient(DelayBuffer& b, double t)
{
    double d = b.times[b.search];
    for (int32_t steps = 0; d < t; ++steps) {
        if (b.search == b.newest || steps >= b.size) {
            d = t;
            break;
        }
        const double before = b.times[b.search];
        b.search = next(b, b.search);
        if (b.times[b.search] < before) { // the ring ran past its newest entry
            b.search = prev(b, b.search);
            d = t;
        } else {
            d = b.times[b.search];
        }
    }
    const int32_t p = prev(b, b.search);
    return (b.values[b.search] - b.values[p]) / (d - b.times[p]);
}

// Moves the search to the first entry whose time is >= x; requires
// times[oldest] <= x <= times[newest].
void positionSearch(DelayBuffer& b, double x)
{
    if (x > b.times[b.search]) {
        while (x > b.times[b.search] && b.search != b.newest)
            b.search = next(b, b.search);
    } else {
        while (x <= b.times[b.search] && b.search != b.oldest)
            b.search = prev(b, b.search);
        b.search = next(b, b.search);
    }
}

double segmentAt(const DelayBuffer& b, double x)
{
    const int32_t a = prev(b, b.search), c = b.search;
    return b.values[a] + (b.values[c] - b.values[a]) * (x - b.times[a]) / (b.times[c] - b.times[a]);
}

// The discrete delay of the holder, created at its first call.
DelayBuffer& discreteRecord(double* idHolder, double delayTime, int32_t bufferSize, double t, double u)
{
    if (*idHolder == 0) {
        const double id = delayCreate(delayTime, bufferSize, t, u);
        *idHolder = id + 1;
        DelayBuffer& b = delayArea().delays[static_cast<int32_t>(id)];
        b.search = b.newest = 0;
        return b;
    }
    return delayRecord(*idHolder - 1);
}

// Value of the profile at p, linear between the entries before and at the
// search index, their end values outside them.
double profileAt(const DelayBuffer& b, double p)
{
    const int32_t a = prev(b, b.search), c = b.search;
    if (p <= b.times[a])
        return b.values[a];
    if (p >= b.times[c])
        return b.values[c];
    return segmentAt(b, p);
}

bool inWindow(const DelayBuffer& b, int32_t i)
{
    return distance(b, b.oldest, i) <= distance(b, b.oldest, b.newest);
}

// The ring of a transport profile at twice its size, its points from the
// lower end on at the start; false when it may grow no more.
bool growProfile(DelayBuffer& b)
{
    if (b.size > kLargestBuffer / 2)
        return false;
    const int32_t size = 2 * b.size;
    double* memory = static_cast<double*>(std::calloc(2 * static_cast<size_t>(size), sizeof(double)));
    if (memory == nullptr)
        delayError("Failed to allocate memory for delay.\n You might decrease the number of delays\n  or the "
                   "'double Buffersize=%d;' in %s\n",
                   size, kSource);
    const int32_t count = distance(b, b.oldest, b.newest) + 1;
    const int32_t search = inWindow(b, b.search) ? distance(b, b.oldest, b.search) : 1;
    for (int32_t k = 0, i = b.oldest; k < count; ++k, i = next(b, i)) {
        memory[k] = b.times[i];
        memory[size + k] = b.values[i];
    }
    std::free(b.times);
    b.times = memory;
    b.values = memory + size;
    b.size = size;
    b.oldest = 0;
    b.newest = count - 1;
    b.search = search;
    return true;
}

// Stores (position, value) at one end of a transport profile: the lower
// end (dir -1) or the upper end (dir +1).  A position beyond the end and far
// enough from the next point opens a new entry there; otherwise the end
// moves inward over the points it passed and takes the position.  A full
// ring drops the other end only when the point next to it still lies at or
// beyond the window's other bound, position - dir; else it grows.
void storeAtEnd(DelayBuffer& b, double position, double value, int32_t dir)
{
    int32_t& end = dir < 0 ? b.oldest : b.newest;
    int32_t& other = dir < 0 ? b.newest : b.oldest;
    auto outward = [&](int32_t i) { return dir < 0 ? prev(b, i) : next(b, i); };
    auto inward = [&](int32_t i) { return dir < 0 ? next(b, i) : prev(b, i); };
    if (!(b.spacing > 0))
        b.spacing = 0.7 / b.size;
    int32_t e = end;
    if (position != b.times[e]) {
        if (dir * (position - b.times[e]) > 0 && std::fabs(b.times[inward(e)] - position) >= b.spacing) {
            if (outward(e) == other) { // the ring is full
                const double bound = position - dir;
                if (dir * (bound - b.times[outward(other)]) < 0 && growProfile(b)) {
                    e = end;
                } else {
                    if (b.search == other)
                        b.search = outward(other);
                    other = outward(other);
                }
            }
            e = outward(e);
        } else {
            while (inward(e) != other && dir * (b.times[inward(e)] - position) >= 0)
                e = inward(e);
        }
    }
    b.times[e] = position;
    b.values[e] = value;
    end = e;
}

DelayBuffer* profileRecord(int32_t record)
{
    if (record < 0 || record >= kDelayTableSize)
        delayError("ID (= %d) of a delay is not in the range 0 .. %d\n", record, kDelayTableSize - 1);
    DelayBuffer& b = delayArea().delays[record];
    return b.times != nullptr ? &b : nullptr;
}

} // namespace

DelayArea::~DelayArea()
{
    for (DelayBuffer& b : delays)
        std::free(b.times);
    for (DelayBuffer& b : derivatives)
        std::free(b.times);
}

DelayArea& delayArea() { return contextArea<DelayArea>(getRuntimeContext()->delayState); }

extern "C" {

double delayCreate(double delayMax, double bufferSize, double t0, double value)
{
    DelayArea& a = delayArea();
    const int32_t id = nextId(a.lastDelayId, "delays");
    DelayBuffer& b = a.delays[id];
    allocate(b, capacity(bufferSize, 2));
    startRing(b, t0 - std::fabs(delayMax) - 1e6, t0, value, delayMax);
    a.lastDelayId = id;
    return id;
}

double derivativeCreate(double t0, double value)
{
    DelayArea& a = delayArea();
    const int32_t id = nextId(a.lastDerivativeId, "derivatives");
    DelayBuffer& b = a.derivatives[id];
    allocate(b, 5);
    startRing(b, t0 - 1e6, t0, value, 0);
    a.lastDerivativeId = id;
    return id;
}

double spatialCreate(double bufferSize, double x0, double value)
{
    const int32_t size = capacity(bufferSize, 2);
    const int32_t n = size / 10;
    if (size < n + 4)
        delayError("The buffer size (= %g) of a delay is not a finite number of at least %d entries\n",
                   bufferSize, n + 4);
    const double id = delayCreate(1, bufferSize, x0 + 1, value);
    DelayBuffer& b = delayArea().delays[static_cast<int32_t>(id)];
    b.times[0] = x0;
    b.times[1] = x0 + 1e-9;
    for (int32_t k = 0; k < n; ++k)
        b.times[2 + k] = x0 + (k + 0.5) / n;
    b.times[n + 2] = x0 + 1 - 1e-9;
    b.times[n + 3] = x0 + 1;
    for (int32_t k = 0; k < n + 4; ++k)
        b.values[k] = value;
    b.oldest = 0;
    b.search = 1;
    b.newest = n + 3;
    b.spacing = 0.7 / size;
    return id;
}

double delaySlot(double delayTime, double bufferSize, double value)
{
    DelayArea& a = delayArea();
    if (a.creating <= 0) {
        if (a.slotsCreated <= 0)
            modelError("No delay slot has been created: the delays must be created at the first evaluation "
                       "after the delay memory was freed\n");
        const int32_t slot = a.nextSlot;
        a.delays[slot].delayTime = delayTime;
        if (++a.nextSlot >= a.slotsCreated)
            a.nextSlot = 0;
        return slot;
    }
    if (delayTime < -100) {
        modelMessage("Extrapolation limit into future exeeded; DelayTime < -100s");
        delayTime = -100;
    }
    if (a.nextSlot >= kDelaySlotCount)
        modelError("Maximum number of delays (maxid) exeeded");
    const int32_t size = capacity(bufferSize, 2);
    const int32_t slot = a.nextSlot;
    DelayBuffer& b = a.delays[slot];
    allocate(b, size);
    startRing(b, -1, 0, value, delayTime);
    ++a.nextSlot;
    ++a.slotsCreated;
    return slot;
}

int32_t delayFreeAll(void)
{
    DelayArea& a = delayArea();
    for (int32_t k = 0; k <= a.lastDelayId; ++k)
        freeBuffer(a.delays[k]);
    for (int32_t k = 0; k <= a.lastDerivativeId; ++k)
        freeBuffer(a.derivatives[k]);
    a.lastDelayId = a.lastDerivativeId = -1;
    return -1;
}

int32_t delaySlotsFree(void)
{
    DelayArea& a = delayArea();
    for (int32_t k = 0; k < a.slotsCreated && k < kDelaySlotCount; ++k)
        freeBuffer(a.delays[k]);
    a.nextSlot = 0;
    a.slotsCreated = 0;
    a.creating = 1;
    return 0;
}

void delayResetCounters(void)
{
    DelayArea& a = delayArea();
    a.nextSlot = 0;
    a.creating = 0;
}

int32_t delayStoreChange(int32_t record, double u, double t)
{
    DelayBuffer& b = delayRecord(record);
    while (t <= b.times[b.newest] && b.newest != b.oldest)
        b.newest = prev(b, b.newest);
    if (!inWindow(b, b.search))
        b.search = b.newest;
    if (b.values[b.newest] == u)
        return 0;
    push(b, t, u);
    return 0;
}

int32_t delayFindDiscrete(double x, double* nextChange, int32_t record)
{
    DelayBuffer& b = delayRecord(record);
    if (x >= b.times[b.newest]) {
        b.search = b.newest;
        return 0;
    }
    if (x < b.times[b.oldest])
        delayError(
            "Extrapolation to past occured in Delay-Block No. %d: \nBuffersize(=%g) too small or too many "
            "changes for discrete variable\nfor chosen simulation settings\nYou might increase the double "
            "Buffersize=... in %s",
            record, static_cast<double>(b.size), kSource);
    if (x >= b.times[b.search]) {
        while (b.times[next(b, b.search)] <= x)
            b.search = next(b, b.search);
    } else {
        while (b.times[b.search] > x)
            b.search = prev(b, b.search);
    }
    // The next change is the entry after the one in force, in both directions.
    *nextChange = b.times[next(b, b.search)];
    return 1;
}

double delayDiscreteTimeEvent(double u, double delayTime, double* idHolder, int32_t bufferSize, double t,
                              int32_t store, int32_t* ok)
{
    DelayBuffer& b = discreteRecord(idHolder, delayTime, bufferSize, t, u);
    const int32_t record = recordNumber(b);
    *ok = 0;
    if (store != 0) {
        delayStoreChange(record, u, t);
        double change = 0;
        if (delayFindDiscrete(t - delayTime, &change, record) == 1) {
            *ok = 1;
            // The delayed signal changes when the time reaches the change
            // plus the delay.
            const double due = change + delayTime;
            const double magnitude = getTimeEventRecord()[teTimeMagnitude - 1];
            if (t < due - (std::fabs(t) + magnitude) * 4e-14) {
                registerTimeEvent(due);
                *ok = 0;
            } else {
                // The change is due now (t - delayTime fell just short of
                // it): the value after the change is in force.
                b.search = next(b, b.search);
            }
        }
    }
    return b.values[b.search];
}

double delayDiscreteStateEvent(double u, double delayTime, double* idHolder, int32_t bufferSize, double t,
                               int32_t store, double* timeSinceChange, double, double, double,
                               double* indicators, int32_t* changed)
{
    DelayBuffer& b = discreteRecord(idHolder, delayTime, bufferSize, t, u);
    const int32_t record = recordNumber(b);
    const double x = t - delayTime;
    if (store != 0) {
        delayStoreChange(record, u, t);
        const int32_t before = b.search;
        double change = 0;
        delayFindDiscrete(x, &change, record);
        if (b.search != before)
            *changed = 1;
    }
    const double d = x - b.times[b.search];
    *timeSinceChange = d;
    indicators[0] = -d;
    indicators[1] = b.search == b.newest ? 1 : 1e-16 - (x - b.times[next(b, b.search)]);
    return b.values[b.search];
}

double delayStore(double id, double t, double u) { return storeDropping(delayRecord(id), t, u); }
double delaySlotStore(double slot, double t, double u) { return storeDropping(slotRecord(slot), t, u); }
double derivativeStore(double id, double t, double u) { return storeTolerant(derivativeRecord(id), t, u); }
double delaySlotDerivativeStore(double slot, double t, double u)
{
    return storeTolerant(slotDerivativeRecord(slot), t, u);
}
double derivativeQuotient(double id, double t) { return quotient(derivativeRecord(id), t); }
double delaySlotDerivativeQuotient(double slot, double t) { return quotient(slotDerivativeRecord(slot), t); }

double delayInterpolateChecked(double id, double delayTime, double t)
{
    DelayBuffer& b = delayRecord(id);
    b.delayTime = delayTime;
    const double x = t - delayTime;
    if (x > b.times[b.newest]) {
        b.search = b.newest;
    } else if (x < b.times[b.oldest]) {
        delayError(
            "Extrapolation to past occured in Delay-Block No. %d: \nBuffersize(=%g) too small or "
            "DelayTime(=%g sec) too big\nfor chosen simulation settings\nYou might increase the double "
            "Buffersize=... in %s",
            recordNumber(b), static_cast<double>(b.size), delayTime, kSource);
    } else {
        positionSearch(b, x);
    }
    return segmentAt(b, x);
}

double delaySlotInterpolate(double slot, double t)
{
    DelayBuffer& b = slotRecord(slot);
    const double x = t - b.delayTime;
    if (x > b.times[b.newest]) {
        std::printf("Warning: Extrapolation to future %g at time %g \n", x, t);
        b.search = b.newest;
    } else if (x < b.times[b.oldest]) {
        if (x > 0)
            std::printf("Warning: Extrapolation to past %g at %g \n", x, t);
        b.search = next(b, b.oldest);
    } else {
        positionSearch(b, x);
    }
    const double v0 = b.values[prev(b, b.search)], v1 = b.values[b.search];
    const double v = segmentAt(b, x);
    const double lo = std::fmin(v0, v1), hi = std::fmax(v0, v1);
    return v < lo ? lo : (v > hi ? hi : v);
}

double delayContinuous(double id, double delayTime, double t, double u)
{
    delayStore(id, t, u);
    return delayInterpolateChecked(id, delayTime, t);
}

double delaySlotContinuous(double delayTime, double t, double u, double bufferSize)
{
    const double slot = delaySlot(delayTime, bufferSize, u);
    delaySlotStore(slot, t, u);
    return delaySlotInterpolate(slot, t);
}

double derivativeOf(double id, double t, double u)
{
    derivativeStore(id, t, u);
    return derivativeQuotient(id, t);
}

double delaySlotDerivative(double t, double u)
{
    const double slot = delaySlot(0, 5, u);
    delaySlotDerivativeStore(slot, t, u);
    return delaySlotDerivativeQuotient(slot, t);
}

void spatialStore(double in0, double in1, double x, int32_t positive, int32_t record)
{
    DelayBuffer* r = profileRecord(record);
    if (r == nullptr)
        return;
    DelayBuffer& b = *r;
    if (positive != 0)
        storeAtEnd(b, x, in0, -1);
    else
        storeAtEnd(b, x + 1, in1, +1);
    if (!inWindow(b, b.search) || b.search == b.oldest)
        b.search = next(b, b.oldest);
}

void spatialInterpolate(double in0, double in1, double x, int32_t positive, int32_t record, double* out0,
                        double* out1)
{
    DelayBuffer* r = profileRecord(record);
    if (r == nullptr) {
        *out0 = in0;
        *out1 = in1;
        return;
    }
    DelayBuffer& b = *r;
    if (!inWindow(b, b.search) || b.search == b.oldest)
        b.search = next(b, b.oldest);
    const int32_t first = next(b, b.oldest);
    if (positive != 0) {
        const double p = x + 1;
        while (p > b.times[b.search] && b.search != b.newest)
            b.search = next(b, b.search);
        while (b.search != first && b.times[prev(b, b.search)] > p)
            b.search = prev(b, b.search);
        *out0 = in0;
        *out1 = profileAt(b, p);
    } else {
        const double p = x;
        while (b.times[b.search] <= p && b.search != b.newest)
            b.search = next(b, b.search);
        while (b.search != first && b.times[prev(b, b.search)] > p)
            b.search = prev(b, b.search);
        *out0 = profileAt(b, p);
        *out1 = in1;
    }
}

int32_t spatialStep(double in0, double in1, double x, int32_t positive, int32_t record, double* out0,
                    double* out1)
{
    spatialStore(in0, in1, x, positive, record);
    spatialInterpolate(in0, in1, x, positive, record, out0, out1);
    return 0;
}

double delayTimeAt(int32_t record, int32_t index)
{
    DelayBuffer& b = delayRecord(record);
    if (index < 0 || index >= b.size)
        delayError("Index %d is outside the buffer of the delay with ID %d (size %d)\n", index, record,
                   b.size);
    return b.times[index];
}

} // extern "C"
