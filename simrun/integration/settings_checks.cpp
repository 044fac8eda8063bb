// The settings checks, in the order the driver runs them.
#include "simrun/integration/settings_checks.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "simrun/inputfile/method_settings.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/messages/line_writer.h"
#include "simrun/messages/message_catalogue.h"

namespace {

// Goes through the experiment, method and flag values of the run-time context before a run,
// refusing some and adjusting others. checkSettings is the driver: it calls the numbered checks in
// a fixed order and stops at the first nonzero status. The checks share nothing but the context,
// so each one sees the values that the earlier ones adjusted, and the order is part of the result.
// A refused value is reported through simulatorMessage, while an adjusted one usually leaves a
// plain note. Status 2 of a single check becomes status 1 of the driver.
const char kSettingNames[] =
    "lprec   lx      lxd     lu      ly      lz      lw      la      lperf   levent  lres    "
    "lshare  lform   ";

// Simulator message `number` at a level with its values.
void simulatorMessage(int32_t level, int32_t number, const double* reals, int32_t, const int32_t* integers,
                      int32_t, const char* text = " ")
{
    // The text travels with an explicit length. A null value list is replaced by the address of a
    // local zero, so qxerrs_ gets a readable address in both value arguments.
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const double noReal = 0;
    const int32_t noInteger = 0;
    qxerrs_(&level, &number, reals != nullptr ? reals : &noReal, integers != nullptr ? integers : &noInteger,
            text, &length);
}

void errorReal(int32_t number, double a) { simulatorMessage(msgError, number, &a, 1, nullptr, 0); }
// The values keep the order of the arguments, which has to fit the message; both time checks pass
// the stop time first.
void errorReals(int32_t number, double a, double b)
{
    const double v[2] = {a, b};
    simulatorMessage(msgError, number, v, 2, nullptr, 0);
}
void errorInt(int32_t number, int32_t a) { simulatorMessage(msgError, number, nullptr, 0, &a, 1); }

// One plain note line (trailing blanks dropped), after `blank` empty lines.
void note(const std::string& text, int32_t blank = 0)
{
    int32_t status = 0;
    writeLine(&blank, text.c_str(), &status, static_cast<int32_t>(text.size()));
}

// The string has exactly `width` characters and is built by count, so it does not depend on a
// terminator. `width` must not exceed the 64 characters of the buffer.
std::string realField(double value, int32_t digits, int32_t width)
{
    char buffer[64];
    formatRealField(value, digits, buffer, width);
    return std::string(buffer, static_cast<size_t>(width));
}

// Like realField, but trailing blanks are cut so that the note ends right after the number.
std::string integerField(int64_t value, int32_t width)
{
    char buffer[64];
    formatIntegerField(value, buffer, width);
    std::string s(buffer, static_cast<size_t>(width));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The threshold is absolute, not relative to the value: with a unit roundoff of 2.2e-16,
// differences up to about 2.2e-14 count as rounding and give no note.
bool changed(double before, double after)
{
    return std::fabs(after - before) > 100 * getRuntimeContext()->unitRoundoff;
}

// Reads the new size from the context, so the caller has to store it first and pass the value it
// had saved before.
void noteIncrement(double before)
{
    const ExperimentBlock& e = getRuntimeContext()->experiment;
    if (changed(before, e.Increment))
        note("... communication grid size dT changed to " + realField(e.Increment, 5, 11));
}

void noteIntervals(int32_t before)
{
    const ExperimentBlock& e = getRuntimeContext()->experiment;
    if (before != e.nInterval)
        note("... number of communication intervals nCom changed to " + integerField(e.nInterval, 11));
}

// Nearest integer, halves away from zero, at least 1 and at most what an
// interval count holds.
int32_t intervalsFor(double span, double increment)
{
    // For a span of 1, an increment of 0.3 gives 3.33 and so 3 intervals, while 0.4 gives 2.5 and
    // so 3 as well. Callers pass a positive increment.
    const double q = std::round(span / increment);
    if (q < 1)
        return 1;
    // The comparison is made in double before the cast, because converting a double beyond the
    // int32_t range is undefined.
    return q < static_cast<double>(INT32_MAX) ? static_cast<int32_t>(q) : INT32_MAX;
}

// The name is a field of 8 characters copied by count, so any padding blanks stay in the text.
std::string methodName() { return std::string(getRuntimeContext()->methodName, 8); }

// The fixed-step Runge-Kutta methods of orders 2 to 4 (not Euler).
bool isRungeKuttaFixed()
{
    // The range test relies on imRKFIX2 to imRKFIX4 being consecutive numbers with no other method
    // between them.
    const int32_t m = getRuntimeContext()->experiment.Algorithm;
    return m >= imRKFIX2 && m <= imRKFIX4;
}

// Method versus model; status 2 on failure.
void checkMethodAgainstModel(int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    // Starts as a failure, since a zero or negative method number is not handed to setMethod at
    // all. Both that case and a number setMethod refuses end in the same message.
    int32_t ierr = 2;
    if (c.experiment.Algorithm > 0) {
        char name[8];
        const int32_t mode = 0;
        setMethod(&c.experiment.Algorithm, name, &mode, &ierr, 8);
    }
    if (c.experiment.Algorithm <= 0 || ierr != 0) {
        errorInt(simMsgMethodUndefined, c.experiment.Algorithm);
        *status = 2;
        return;
    }
    const std::string name = methodName();
    const int32_t kind = c.modelKind;
    if (kind == 1 && c.methodForm != 1) {
        simulatorMessage(msgError, simMsgMethodNotForDae, nullptr, 0, nullptr, 0, name.c_str());
        *status = 2;
        return;
    }
    // For this kind, a method of form 0 passes only if none of the three declared counts is
    // positive. imMEXX with another form is refused on the first count alone, so positive second
    // and third counts do not stop it here.
    if (kind == 2) {
        const int32_t nf[3] = {l.nfDeclared[1], l.nfDeclared[2], l.nfDeclared[3]};
        if (c.methodForm == 0) {
            if (nf[0] > 0 || nf[1] > 0 || nf[2] > 0) {
                simulatorMessage(msgError, simMsgOdeMethodForHdae, nullptr, 0, nf, 3, name.c_str());
                *status = 2;
                return;
            }
        } else if (c.experiment.Algorithm == imMEXX && nf[0] > 0) {
            errorInt(simMsgMexxWithAlgebraic, nf[0]);
            *status = 2;
            return;
        }
    }
    // Together with the next test this ties model kind 3 and imIDASSL to each other: neither is
    // accepted without the other.
    if (kind == 3 && c.experiment.Algorithm != imIDASSL) {
        simulatorMessage(msgError, simMsgInlineDaeNeedsIdassl, nullptr, 0, nullptr, 0, name.c_str());
        *status = 2;
        return;
    }
    if (kind != 3 && c.experiment.Algorithm == imIDASSL) {
        simulatorMessage(msgError, simMsgIdasslNeedsInlineDae, nullptr, 0, nullptr, 0);
        *status = 2;
        return;
    }
    int32_t unused = 0;
    methodDescription(&unused, &ierr);
}

// The notes on settings the method ignores; status 2 on failure.
void methodNotes(int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    MethodBlock& m = c.method;
    const std::string name = methodName();
    int32_t blank = 1; // the first note starts with one empty line
    // Captures `blank` by reference and clears it after the first note, so the notes form one
    // block with a single empty line above it, whichever note comes first.
    auto say = [&](const char* text) {
        note(text + name, blank);
        blank = 0;
    };
    // Only positive values count as set and are worth a note. The values themselves stay in the
    // context.
    if (c.methodUsesH0 == 0) {
        if (m.h0 > 0)
            say("... Initial stepsize H0 ignored for used integration method ");
        if (m.hmax > 0)
            say("... Maximum stepsize HMAX ignored for used integration method ");
        if (m.ordmax > 0)
            say("... Maximum integrator order ORDMAX ignored for used integration method ");
    }
    if (c.methodUsesHmin == 0 && m.hmin > 0)
        say("... Minimum stepsize HMIN ignored for used integration method ");
    // The two branches differ in effect: the first clears jac, so later code sees no request for a
    // symbolic Jacobian, while the second only prints a note and leaves jac as it is.
    if (m.jac != 0) {
        if (c.modelKind == 2 || (c.modelKind == 0 && c.methodForm == 2)) {
            simulatorMessage(msgWarning, simMsgSymbolicJacobianUnused, nullptr, 0, nullptr, 0);
            m.jac = 0;
        } else if (c.methodUsesJacobian == 0) {
            say("... Symbolic calculation of Jacobian not used by integration method ");
        }
    }
    // Example for form 1: f3 = 1 with f4 = f5 = 0 passes the second test, f3 = f4 = 1 does not,
    // and f5 = 1 fails whatever the others are. For imMEXX f3 = 1 alone is already refused.
    if (c.modelKind == 2) {
        const int32_t flags[3] = {m.f3, m.f4, m.f5};
        if (c.methodForm == 0 && m.f5 == 1) {
            simulatorMessage(msgError, simMsgOdeMethodWithF5, nullptr, 0, nullptr, 0);
            *status = 2;
            return;
        }
        if (c.methodForm == 1 && (m.f5 == 1 || (m.f3 == 1 && m.f4 == 1))) {
            simulatorMessage(msgError, simMsgDaeMethodWithF3F4F5, nullptr, 0, flags, 3, name.c_str());
            *status = 2;
            return;
        }
        if (c.experiment.Algorithm == imMEXX && m.f3 == 1) {
            simulatorMessage(msgError, simMsgMexxWithF3, nullptr, 0, nullptr, 0);
            *status = 2;
            return;
        }
    }
    // These methods cannot take grid 3, which is also why checkGrid falls back to grid 1 for them.
    if (isRungeKuttaFixed() && m.grid == 3) {
        simulatorMessage(msgError, simMsgRkfixAutomaticGrid, nullptr, 0, nullptr, 0);
        *status = 2;
    }
}

// hmin above a positive hmax is reduced to hmax.
void limitHmin()
{
    MethodBlock& m = getRuntimeContext()->method;
    // Both limits must be positive to be compared, so a zero hmax limits nothing. With hmax = 0.1
    // and hmin = 0.5, hmin becomes 0.1.
    if (m.hmax > 0 && m.hmin > 0 && m.hmax < m.hmin) {
        m.hmin = m.hmax;
        note("... minimum stepsize HMIN bigger than maximum stepsize HMAX.", 1);
        note("    Reduced to HMIN = " + realField(m.hmin, 1, 8) + " (= HMAX)");
    }
}

} // namespace

// Status starts at 0 and an index without a case, such as 6, passes. Cases 2 to 4 reconcile
// Increment and nInterval, which describe the same grid; `span` is used there only when the start
// lies before the stop. A zero in one of the two leaves the other to define the grid alone.
void checkExperiment(int32_t index, int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    ExperimentBlock& e = c.experiment;
    *status = 0;
    const double span = e.StopTime - e.StartTime;
    switch (index) {
    case 0:
        methodNotes(status);
        break;
    case 1:
        // A time that is not finite bounds no interval.
        if (!std::isfinite(e.StartTime) || !std::isfinite(e.StopTime) || e.StartTime > e.StopTime) {
            errorReals(simMsgSimulationEndBeforeStart, e.StopTime, e.StartTime);
            *status = 2;
        }
        break;
    case 2:
        if (e.StartTime > e.StopTime) {
            errorReals(simMsgFinalTimeBeforeStart, e.StopTime, e.StartTime);
            *status = 2;
            break;
        }
        // Increment acts as an upper bound. For a span of 10 with Increment 0.1, 50 intervals
        // would be 0.2 long, so nInterval becomes 100; 200 intervals are only 0.05 long, so they
        // stay and Increment becomes 0.05.
        if (e.StartTime < e.StopTime && e.Increment > 0 && std::isfinite(e.Increment) && e.nInterval > 0) {
            if (span / e.nInterval > e.Increment) {
                const int32_t before = e.nInterval;
                e.nInterval = intervalsFor(span, e.Increment);
                noteIntervals(before);
            } else {
                const double before = e.Increment;
                e.Increment = span / e.nInterval;
                noteIncrement(before);
            }
        }
        break;
    case 3:
        // Written as a negated comparison so that NaN, for which every ordered comparison is
        // false, is refused too.
        if (!(e.Increment >= 0) || !std::isfinite(e.Increment)) {
            errorReal(simMsgIncrementNegative, e.Increment);
            *status = 2;
        } else if (e.Increment == 0 && e.nInterval <= 0) {
            const double r = e.Increment;
            const int32_t i = e.nInterval;
            simulatorMessage(msgError, simMsgNoCommunicationInterval, &r, 1, &i, 1);
            *status = 2;
        } else if (e.Increment > 0 && e.nInterval > 0 && e.StartTime < e.StopTime) {
            const int32_t before = e.nInterval;
            e.nInterval = intervalsFor(span, e.Increment);
            noteIntervals(before);
        }
        break;
    case 4:
        if (e.nInterval < 0) {
            errorInt(simMsgIntervalCountNegative, e.nInterval);
            *status = 2;
        } else if (e.nInterval == 0 && e.Increment <= 0) {
            const double r = e.Increment;
            const int32_t i = e.nInterval;
            simulatorMessage(msgError, simMsgNoCommunicationInterval, &r, 1, &i, 1);
            *status = 2;
        } else if (e.nInterval > 0 && e.Increment > 0 && e.StartTime < e.StopTime) {
            const double before = e.Increment;
            e.Increment = span / e.nInterval;
            noteIncrement(before);
        }
        break;
    case 5:
        // Zero, negative values and NaN fail the first condition, infinity the second.
        if (!(e.Tolerance > 0) || !std::isfinite(e.Tolerance)) {
            errorReal(simMsgToleranceNotPositive, e.Tolerance);
            *status = 2;
        }
        break;
    case 7:
        checkMethodAgainstModel(status);
        break;
    default:
        break;
    }
}

// Driven by the table: the row names the member of MethodBlock through a member pointer, its
// allowed range, the message and what happens outside the range. An index outside the table passes
// with status 0.
void checkMethodParameter(int32_t index, int32_t* status)
{
    *status = 0;
    if (index < 1 || index > kMethodSettingCount)
        return;
    const MethodSetting& row = kMethodSettings[index - 1];
    MethodBlock& m = getRuntimeContext()->method;
    bool inRange = true;
    switch (row.range) {
    case SettingRange::integers: {
        const int32_t v = m.*row.integer;
        inRange = v >= row.low && v <= row.high;
        if (inRange)
            break;
        // A replaced value is only a warning and status stays 0, so the run goes on with the
        // replacement. The message shows the refused value because `v` was copied before the
        // overwrite.
        if (row.outOfRange == OutOfRange::replaced) {
            simulatorMessage(msgWarning, row.message, nullptr, 0, &v, 1);
            m.*row.integer = row.replacement;
        } else {
            errorInt(row.message, v);
            *status = 2;
        }
        break;
    }
    case SettingRange::notNegative:
    case SettingRange::positive: {
        const double v = m.*row.real;
        // The two ranges differ at zero, which notNegative accepts and positive refuses.
        inRange = row.range == SettingRange::positive ? v > 0 : !(v < 0);
        if (!inRange) {
            errorReal(row.message, v);
            *status = 2;
        }
        break;
    }
    case SettingRange::any:
        break;
    }
    // The description is asked for whatever the range test said, but hmin is limited only after an
    // accepted value, so a refused one does not change its partner.
    if (row.followUp == SettingFollowUp::describeMethod) {
        int32_t unused = 0, ierr = 0;
        methodDescription(&unused, &ierr);
    } else if (row.followUp == SettingFollowUp::limitHmin && inRange) {
        limitHmin();
    }
}

void checkGrid()
{
    RuntimeContext& c = *getRuntimeContext();
    // A single grid point passes, since the loop below has no pair to compare.
    bool present = c.gridCount > 0 && c.gridIndex != 0;
    if (present) {
        const double* g = workDoubles(c.gridIndex);
        for (int32_t i = 0; i + 1 < c.gridCount; ++i) {
            // Equal neighbours are refused as well. For 0, 1, 1 the loop stops at i = 1 and
            // reports positions 2 and 3, counted from 1. The vector is then treated as absent,
            // without a status for the caller.
            if (g[i] >= g[i + 1]) {
                const double reals[2] = {g[i], g[i + 1]};
                const int32_t positions[2] = {i + 1, i + 2};
                simulatorMessage(msgError, simMsgGridNotIncreasing, reals, 2, positions, 2);
                present = false;
                break;
            }
        }
    }
    // Only grid 2 needs the vector. checkSettings has run methodNotes before this, so a fixed-step
    // Runge-Kutta method switched to grid 3 here would no longer be refused; it gets grid 1
    // instead.
    if (!present && c.method.grid == 2) {
        if (isRungeKuttaFixed()) {
            c.method.grid = 1;
            simulatorMessage(msgWarning, simMsgGridVectorMissingEquidistant, nullptr, 0, nullptr, 0);
        } else {
            c.method.grid = 3;
            simulatorMessage(msgWarning, simMsgGridVectorMissingAutomatic, nullptr, 0, nullptr, 0);
        }
    }
}

void checkSettingFlag(int32_t index, int32_t* status)
{
    const SettingsBlock& s = getRuntimeContext()->settings;
    // The order must match the names in kSettingNames, because one index selects from both.
    const int32_t values[13] = {s.lprec, s.lx,    s.lxd,    s.lu,   s.ly,     s.lz,   s.lw,
                                s.la,    s.lperf, s.levent, s.lres, s.lshare, s.lform};
    *status = 0;
    if (index < 1 || index > 13)
        return;
    const int32_t v = values[index - 1];
    if (v == 0 || v == 1)
        return;
    // Each name fills 8 characters, so index 4 starts at offset 24 and gives "lu" once the blanks
    // are cut. A new name must be padded to the same width.
    std::string name(kSettingNames + (index - 1) * 8, 8);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    simulatorMessage(msgError, simMsgSettingFlag, nullptr, 0, &v, 1, name.c_str());
    *status = 2;
}

// Status is 1 from the start, so each early return reports a failure without setting it, and only
// the last line turns it into 0.
void checkSettings(int32_t* status)
{
    int32_t s = 0;
    *status = 1;
    for (int32_t i = 1; i <= 5; ++i) {
        checkExperiment(i, &s);
        if (s != 0)
            return;
    }
    checkExperiment(7, &s);
    if (s != 0)
        return;
    for (int32_t i = 1; i <= kMethodSettingCount; ++i) {
        checkMethodParameter(i, &s);
        if (s != 0)
            return;
    }
    // The notes come after the range checks because they read method values that those checks may
    // have replaced.
    checkExperiment(0, &s);
    if (s != 0)
        return;
    checkGrid();
    for (int32_t i = 1; i <= 12; ++i) {
        checkSettingFlag(i, &s);
        if (s != 0)
            return;
    }
    *status = 0;
}
