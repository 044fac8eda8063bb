// The installed table of model routines and the calls that cope with an
// absent optional routine.
#include "simrun/model_routines.h"

#include <cstdlib>
#include <cstring>

namespace {
ModelRoutines installed;
} // namespace

// Copies the whole table, so the caller's own may go out of scope. References handed out earlier
// by modelRoutines() stay valid and see the new entries.
void installModelRoutines(const ModelRoutines& routines) { installed = routines; }

const ModelRoutines& modelRoutines() { return installed; }

void callModelMessage(const char* text)
{
    if (installed.message != nullptr) {
        installed.message(text);
        return;
    }
    // The fallback takes a null text as empty and hands printTextN an explicit count: of 1200
    // characters 998 are printed.
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    printTextN(t, static_cast<int32_t>(n < 998 ? n : 998));
}

void callModelAssert(int condition, const char* conditionText, const char* message)
{
    // The installed routine is called whether or not the condition holds and gets the condition as
    // an argument; the fallback below acts on condition 0 alone.
    if (installed.assertion != nullptr) {
        installed.assertion(condition, conditionText, message);
        return;
    }
    if (condition == 0) {
        printMessageF(msgError, "%s\n%s", conditionText != nullptr ? conditionText : "",
                      message != nullptr ? message : "");
        std::abort();
    }
}

void callPrintNamedValues(int32_t count, const double* values, const char* const* names)
{
    if (installed.printValues != nullptr)
        installed.printValues(count, values, names);
}

void callDelayResetCounters()
{
    if (installed.resetDelays != nullptr)
        installed.resetDelays();
}

void callTableReset()
{
    if (installed.resetTables != nullptr)
        installed.resetTables();
}

void callTableFreeAll()
{
    if (installed.freeTables != nullptr)
        installed.freeTables();
}

// An absent routine and one that returns 0 look the same to the caller.
int32_t callResetModelMemory() { return installed.resetMemory != nullptr ? installed.resetMemory() : 0; }
