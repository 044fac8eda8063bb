// Timing counters (see chrono.h).
#include "server/dialog/chrono.h"

#include "server/dialog/dialog_system.h"

#include <cstdio>
#include <ctime>
#include <ostream>

// Measures laps on the process clock and formats their sum. A lap is taken by start() and then
// stop(), which both read chrono_now(); the text functions then split the total into whole seconds
// and milliseconds.
bool timing_enabled = true;

uint32_t chrono_now() { return timing_enabled ? static_cast<uint32_t>(dialog_system().clock_ms()) : 1u; }

namespace {

// The last formatted time.
char time_text[25];

// The whole seconds as a UTC time of day, "%H:%M:%S".
void format_time_of_day(char* out, size_t size, uint32_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    std::strftime(out, size, "%H:%M:%S", &parts);
}

} // namespace

uint32_t CHRONO::clear()
{
    start_ = total_ = longest_lap_ = 0;
    return 0;
}

void CHRONO::start() { start_ = chrono_now(); }

// A second stop() without a new start() counts from the same start again: start at 1000, stops at
// 1300 and 1500 add 300 and 500, a total of 800.
uint32_t CHRONO::stop()
{
    const uint32_t now = chrono_now();
    const uint32_t lap = now - start_; // unsigned: modulo 2^32
    total_ += lap;
    if (lap > longest_lap_)
        longest_lap_ = lap;
    return now;
}

const char* CHRONO::text() const
{
    format_time_of_day(time_text, sizeof time_text, total_ / 1000);
    // Offset 8 is the terminator of "HH:MM:SS", which the suffix overwrites.
    std::snprintf(time_text + 8, sizeof time_text - 8, "s:%ums", total_ % 1000);
    return time_text;
}

void CHRONO::write_report(std::ostream& os) const
{
    char clock[16];
    format_time_of_day(clock, sizeof clock, total_ / 1000);
    os << (label_ != nullptr ? label_ : "Inconnu") << " :\n\t " << clock << ","
       << static_cast<double>(total_ % 1000) << " (" << longest_lap_ << " ms)";
}

void CHRONO::write_figures(std::ostream& os) const { os << longest_lap_ << "/" << start_ << "/" << total_; }
