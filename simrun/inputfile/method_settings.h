// The method settings: the rows of the input file's matrix "method", in the
// order of the file, each with its field of MethodBlock, the comment the
// writers put beside it, the range its value must lie in and the message that
// reports a value outside it.  The input file reads and writes the rows by
// this table, and the settings checks run it in its order.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"

// What a value must be: an integer in [low, high], a real that is not
// negative (NaN passes), a real that is positive (NaN fails), or anything.
enum class SettingRange : uint8_t { integers, notNegative, positive, any };

// What a value outside its range does: stop the checks with an error, or
// draw a warning and take the row's replacement value.
enum class OutOfRange : uint8_t { fails, replaced };

// What the check does next, whatever its outcome: nothing, describe the
// method again (the order limit enters its description), or, when the value
// passed, reduce hmin to a smaller positive hmax with a note.
enum class SettingFollowUp : uint8_t { none, describeMethod, limitHmin };

struct MethodSetting {
    const char* name;
    // The field: exactly one of the two is set.
    int32_t MethodBlock::*integer;
    double MethodBlock::*real;
    const char* meaning;
    SettingRange range;
    int32_t low, high; // of an integer range
    int32_t message;   // simulator message number, 0 for none
    OutOfRange outOfRange;
    int32_t replacement; // the value a replaced setting takes
    SettingFollowUp followUp;
};

enum { kMethodSettingCount = 27 };
extern const MethodSetting kMethodSettings[kMethodSettingCount];
