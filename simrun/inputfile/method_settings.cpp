// The table of the method settings.
#include "simrun/inputfile/method_settings.h"

#include "simrun/messages/message_numbers.h"

namespace {

// Builds the constant table of method settings that the input file and the settings checks work
// through. Three helpers each fill one kind of row and fix the members that do not vary within it,
// so a table row states little more than its field, text, limits and message. kAny is the upper
// limit for integers bounded only from below, as no int32_t lies above it.
constexpr int32_t kAny = INT32_MAX;

using M = MethodBlock;
using R = SettingRange;

// An integer row that fails outside [low, high].
constexpr MethodSetting integer(const char* name, int32_t M::*field, const char* meaning, int32_t low,
                                int32_t high, int32_t message, SettingFollowUp then = SettingFollowUp::none)
{
    // Both limits belong to the range: dense with 1 and 3 accepts 1, 2 and 3 and fails on 0 or 4.
    // The real pointer stays null, which marks the row as an integer one, and the replacement 0
    // has no effect because the outcome is fails.
    return {name, field, nullptr, meaning, R::integers, low, high, message, OutOfRange::fails, 0, then};
}

// An integer row that warns and takes `replacement` outside [low, high].
constexpr MethodSetting replaced(const char* name, int32_t M::*field, const char* meaning, int32_t low,
                                 int32_t high, int32_t message, int32_t replacement)
{
    // The replacement must itself lie within the limits, or the new value would be outside the
    // range again. With limits 0 and 1 and replacement 1, an fexcep of 5 becomes 1. Such a row
    // cannot carry a follow-up.
    return {name,
            field,
            nullptr,
            meaning,
            R::integers,
            low,
            high,
            message,
            OutOfRange::replaced,
            replacement,
            SettingFollowUp::none};
}

// A real row that fails outside `range`.
constexpr MethodSetting real(const char* name, double M::*field, const char* meaning, SettingRange range,
                             int32_t message, SettingFollowUp then = SettingFollowUp::none)
{
    // The zeros for low and high set no limit here, since range alone decides: an hmax of 0 passes
    // as notNegative, while a tscale of 0 fails as positive.
    return {name, nullptr, field, meaning, range, 0, 0, message, OutOfRange::fails, 0, then};
}

} // namespace

// The row count must match kMethodSettingCount: a missing row would leave a zeroed entry at the
// end, with no name and no field. hmax and hmin both carry limitHmin, so the pair is compared
// after either one passes; hmax 0.01 with hmin 0.1 brings hmin down to 0.01. The memkey row is
// written out because neither helper for integer fields can give the range any.
const MethodSetting kMethodSettings[kMethodSettingCount] = {
    integer(
        "grid", &M::grid,
        "type of communication time grid, defined by\n#     = 1: equidistant points "
        "(\"Increment/nInterval\")\n"
        "#     = 2: vector of grid points (\"tgrid\")\n#     = 3: variable step integrator (automatically)\n"
        "#     = 4: model (call of increment in Modelica model)\n#     = 5: hardware clock (real-time)",
        1, 5, simMsgGridType),
    integer("nt", &M::nt, "use every NT time instant, if grid = 3", 1, kAny, simMsgNtNotPositive),
    integer("dense", &M::dense, "1/2/3 restart/step/interpolate at grid points", 1, 3, simMsgDenseMode),
    integer("evgrid", &M::evgrid, "0/1 do not/save event points in comm. time grid", 0, 1, simMsgEvGridFlag),
    integer("evu", &M::evu, "0/1 U-discontinuity does not/trigger events", 0, 1, simMsgEvUFlag),
    integer("evuord", &M::evuord, "U-discontinuity order to consider (0,1,...)", 0, kAny,
            simMsgEvUordNegative),
    integer("error", &M::error, "0/1/2 One message/warning/error messages", 0, 2, simMsgErrorMode),
    integer("jac", &M::jac, "0/1 compute jacobian numerically/by BLOJAC", 0, 2, simMsgJacFlag),
    integer("xd0c", &M::xd0c, "0/1 compute/set XD0", 0, 1, simMsgXd0CompFlag),
    integer("f3", &M::f3, "0/1 ignore/use F3 of HDAE (= index 1)", 0, 1, simMsgF3Flag),
    integer("f4", &M::f4, "0/1 ignore/use F4 of HDAE (= index 2)", 0, 1, simMsgF4Flag),
    integer("f5", &M::f5, "0/1 ignore/use F5 of HDAE (= invar.)", 0, 1, simMsgF5Flag),
    integer("debug", &M::debug, "flags for debug information (1<<0 uses pdebug)", 0, kAny, simMsgDebugFlag),
    integer("pdebug", &M::pdebug, "priority of debug information (1...100)", 1, kAny,
            simMsgPriDebugNotPositive),
    integer("fmax", &M::fmax, "maximum number of evaluations of BLOFUN, if > 0", 0, kAny, simMsgFmaxNegative),
    integer("ordmax", &M::ordmax, "maximum allowed integration order, if > 0", 0, kAny, simMsgOrdMaxNegative,
            SettingFollowUp::describeMethod),
    real("hmax", &M::hmax, "maximum absolute step size, if > 0", R::notNegative, simMsgHmaxNegative,
         SettingFollowUp::limitHmin),
    real("hmin", &M::hmin, "minimum absolute step size, if > 0", R::notNegative, simMsgHminNegative,
         SettingFollowUp::limitHmin),
    real("h0", &M::h0, "stepsize to be attempted on first step, if > 0", R::notNegative, simMsgH0Negative),
    real("teps", &M::teps, "Bound to check, if 2 equal time instants", R::notNegative, simMsgTEpsNegative),
    real("eveps", &M::eveps, "Hysteresis epsilon at event points", R::positive, simMsgEvEpsNotPositive),
    integer("eviter", &M::eviter, "Maximum number of event iterations", 1, kAny, simMsgEvIterNotPositive),
    real("delaym", &M::delaym, "Minimum time increment in delay buffers", R::notNegative,
         simMsgDelayMinNegative),
    replaced("fexcep", &M::fexcep, "0/1 floating exception crashes/stops mevrun", 0, 1, simMsgFexcepFlag, 1),
    real("tscale", &M::tscale, "clock-time = tscale*simulation-time, if grid = 5", R::positive,
         simMsgTscaleNotPositive),
    replaced("shared", &M::shared, "(not used)", 0, 2, simMsgSharedMode, 1),
    {"memkey", &M::memkey, nullptr, "(not used)", R::any, 0, 0, 0, OutOfRange::fails, 0,
     SettingFollowUp::none},
};
