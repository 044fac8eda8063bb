// Timing counters: the millisecond clock of the trace, the timer record
// CHRONO and the text form of a measured time.
//
// The request loop times each requests document and each request and prints
// the times in the trace.  The measurement is switched on and off by the debug
// settings (timing_enabled); while it is off every clock reading is 1, so every
// lap is 0.
#pragma once

#include <cstdint>
#include <iosfwd>

// The timing flag: on when the process starts.
extern bool timing_enabled;

// 1 when timing is off; otherwise the process clock in milliseconds, cut to
// an unsigned 32-bit count (it wraps after about 49 days).
uint32_t chrono_now();

class CHRONO {
public:
    explicit CHRONO(const char* label = nullptr) : label_(label) {}

    // Start, total and longest lap become 0; returns 0.
    uint32_t clear();
    // The start becomes chrono_now().
    void start();
    // Adds the lap since the start (modulo 2^32, so a clock that passed its
    // 32-bit limit meanwhile still gives the true lap) to the total and keeps
    // the longest lap; the start stays.  Returns the clock value read.
    uint32_t stop();
    double seconds() const { return total_ / 1000.0; }
    // "%H:%M:%S" of the total's whole seconds (as a UTC time of day, so a day
    // or more wraps in the hours), then "s:%dms" with the remaining
    // milliseconds: 00:01:01s:7ms.  The text lives in one process-wide buffer
    // that the next call overwrites.
    const char* text() const;

    // "label :\n\t HH:MM:SS,<ms> (<longest lap> ms)"; "Inconnu" without a label.
    void write_report(std::ostream& os) const;
    // "<longest lap>/<start>/<total>".
    void write_figures(std::ostream& os) const;

    uint32_t total() const { return total_; }
    uint32_t longest_lap() const { return longest_lap_; }

private:
    const char* label_;
    uint32_t start_ = 0;
    uint32_t total_ = 0;
    uint32_t longest_lap_ = 0;
};
