// The clock that dates the companion document of a knowledge base: the
// system clock unless a caller (a test, a reproducible build) sets another.
#pragma once

#include <ctime>
#include <functional>
#include <string>

using SCHEMA_CLOCK = std::function<std::time_t()>;

// An empty clock restores the system clock.
void set_schema_clock(SCHEMA_CLOCK clock);
// The clock's local date as "year-mm-dd".
std::string schema_date_text();
