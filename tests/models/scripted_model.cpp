// "scripted": the block definition and the evaluation a test sets up.
#include <algorithm>

#include "tests/models/test_models.h"

namespace {

// Each IOPT fills only its own arrays from the script, read afresh at every call, so a test can
// change its answers between calls.
void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double*, double* dp,
            int32_t* iuser, int32_t* ierr)
{
    ScriptedModel& s = scriptedModel();
    if (iopt == 1)
        info[0] = s.instantiationType;
    if (iopt == 2) {
        std::copy(s.info, s.info + 3, info);
        std::copy(s.sig, s.sig + 8, sig);
        std::copy(s.dim, s.dim + 20, dim);
    }
    if (iopt == 3) {
        if (s.definitions)
            s.definitions(x0, dp);
        setPartitions(iuser, s.partitions[0], s.partitions[1], s.partitions[2], s.partitions[3]);
    }
    // Comes last, so the arrays of that IOPT are already filled when the error is reported;
    // otherwise ierr stays untouched.
    if (iopt == s.errorAt)
        *ierr = s.errorCode;
}

int32_t evaluate(const ModelCall& c)
{
    ScriptedModel& s = scriptedModel();
    // Calling an empty std::function would throw; without a script the outputs stay unwritten.
    return s.evaluate ? s.evaluate(c) : 0;
}

void stepAccepted(const ModelCall& c)
{
    ScriptedModel& s = scriptedModel();
    if (s.stepAccepted)
        s.stepAccepted(c);
}

} // namespace

ScriptedModel& scriptedModel()
{
    // One instance per process: settings carry over between tests until overwritten.
    static ScriptedModel model;
    return model;
}

extern const TestModel kScriptedModel = {"scripted", define, evaluate, stepAccepted};
