// The model-side symbols of the runtime, handed to the selected test model.
#include <cstdlib>
#include <cstring>

#include "tests/models/test_models.h"

// A const object at namespace scope has internal linkage unless declared extern, which is why the
// models' definitions repeat the keyword. A new model needs a declaration here and an entry in
// kModels.
extern const TestModel kDecayModel;
extern const TestModel kNoStatesModel;
extern const TestModel kScriptedModel;
extern const TestModel kSteppingModel;
extern const TestModel kSlowModel;
extern const TestModel kTimedModel;
extern const TestModel kImpulseModel;
extern const TestModel kTimedHdaeModel;
extern const TestModel kConstrainedModel;
extern const TestModel kInlineModel;
extern const TestModel kSampledModel;
extern const TestModel kJacobianModel;
extern const TestModel kProblemModel;

namespace {

const TestModel* const kModels[] = {&kDecayModel,       &kNoStatesModel, &kScriptedModel, &kSteppingModel,
                                    &kSlowModel,        &kTimedModel,    &kImpulseModel,  &kTimedHdaeModel,
                                    &kConstrainedModel, &kInlineModel,   &kSampledModel,  &kJacobianModel,
                                    &kProblemModel};
const TestModel* selected = nullptr;

// Picks the model on first use. A selection already made by selectTestModel wins and the
// environment is then not read; an unset or unknown name falls back to "decay" without an error.
const TestModel& model()
{
    if (selected == nullptr) {
        const char* name = std::getenv("MEV_TEST_MODEL");
        if (name == nullptr || !selectTestModel(name))
            selected = &kDecayModel;
    }
    return *selected;
}

} // namespace

int32_t testModelCalls[8] = {};
int32_t testModelStepAccepted = 0;
int32_t testModelResets = 0;

// Clears the counts only; the selected model stays selected.
void resetTestModelCounters()
{
    for (int32_t& n : testModelCalls)
        n = 0;
    testModelStepAccepted = 0;
    testModelResets = 0;
}

// An unknown name returns false and keeps the earlier selection. The name goes straight to strcmp,
// so it must not be null; model() checks that before calling.
bool selectTestModel(const char* name)
{
    for (const TestModel* m : kModels)
        if (std::strcmp(m->name, name) == 0) {
            selected = m;
            return true;
        }
    return false;
}

const TestModel& currentTestModel() { return model(); }

void setPartitions(int32_t* iuser, int32_t nx, int32_t ny, int32_t nw, int32_t ng)
{
    iuser[0] = nx;
    iuser[1] = ny;
    iuser[2] = nw;
    iuser[3] = ng;
}

extern "C" {

// Starts zeroed, so matrix is null, which the "jacobian" model takes as no Jacobian being asked
// for.
ModelJacobianRequest modelJacobianRequest = {};

int32_t modelEntry(int32_t* request, int32_t* callRecord, const double* time, double* x, double* xd,
                   double* u, double* dp, int32_t* ip, int32_t* lp, double* f, double* y, double* w,
                   double* z, double* duser, int32_t* modelInfo, int32_t* luser, int32_t* ierr)
{
    // Requests outside 0 to 7 are not counted, to stay within the array, but still reach the
    // model.
    if (*request >= 0 && *request < 8)
        ++testModelCalls[*request];
    ModelCall call{*request, callRecord, *time, x, xd, u, dp, ip, lp, f, y, w, z, duser, modelInfo, luser};
    *ierr = model().evaluate(call);
    // The call record is marked only on success. A failure leaves it as it was and is reported
    // through ierr, as the return value is 0 either way.
    if (*ierr == 0)
        callRecord[0] = 4;
    return 0;
}

int32_t modelDefineBlock(const int32_t* iopt, int32_t* info, int32_t* sig, int32_t* dim, double* startTime,
                         double* x0, double* xd0, double* dp, int32_t*, int32_t*, double*, int32_t* iuser,
                         int32_t*, int32_t* ierr)
{
    *ierr = 0;
    model().define(*iopt, info, sig, dim, startTime, x0, xd0, dp, iuser, ierr);
    return 0;
}

int32_t modelStepAccepted(const double* time, double* x, double* xd, double* u, double* dp, int32_t* ip,
                          int32_t* lp, double* f, double* y, double* w, double* z, double* duser,
                          int32_t* info, int32_t* luser)
{
    ++testModelStepAccepted;
    // The hook is optional, but the step was counted above in either case. The hook gets request
    // -1 and a null call record, so it must not read the record.
    if (model().stepAccepted != nullptr)
        model().stepAccepted(
            ModelCall{-1, nullptr, *time, x, xd, u, dp, ip, lp, f, y, w, z, duser, info, luser});
    return 0;
}

int32_t modelDimensions(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                        int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10, int32_t* d11)
{
    *d1 = *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d8 = *d9 = *d10 = *d11 = 0;
    *d1 = model().states;
    return 0;
}

int32_t resetModelMemory(void)
{
    // Only counts the call; state kept inside a model is not touched here.
    ++testModelResets;
    return 0;
}

} // extern "C"
