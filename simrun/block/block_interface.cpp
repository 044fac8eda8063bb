// The QXblock call layer and block 1 behind it: identifier checks, the
// addresses of the block areas, the requests of the model entry with the
// partitions of the block work vector, the start and event protocol and the
// name service.
#include "simrun/block/block_interface.h"

#include <algorithm>
#include <cstring>

#include "simrun/block/block_state.h"
#include "simrun/block/dirac_impulses.h"
#include "simrun/control/interrupts.h"
#include "simrun/control/run_control.h"
#include "simrun/messages/message_numbers.h"
#include "simrun/model_routines.h"
#include "simrun/storage/typed_storage.h"

// Translates the calls of an integrator into requests to the model's one entry routine. An
// evaluation checks the identifier, takes the cached addresses of the block areas, calls the model
// if the state demands it and copies the matching partition of DUSER to the caller. The calls
// share the block state and the information words that follow the four sizes in IUSER. Start and
// event calls first preset the next-event time, then run the model and finally apply the Dirac
// impulses it declared. A model call can change the partitions, so they are either copied before
// it or fetched again after it.
const char kBlockName[kBlockNameLength + 1] = "qxblock ";
// Names of 8 characters lie end to end without separators, so name k, counted from 0, starts at 8
// * k: offset 16 gives qxblockF.
const char kBlockRoutineNames[kRoutineNameCount * 8 + 1] =
    "qxblockBqxblockCqxblockFqxblockGqxblockHqxblockJqxblockKqxblockPqxblockSqxblockTqxblockV";

namespace {

// When set, it replaces the polling of the request file in blockV.
BlockEventCallback eventCallback = nullptr;
BlockOutputCallback outputCallback = nullptr;
// Asked by takeStepEvent only when the model has no step event of its own pending; blockB also
// announces step events when it is set.
BlockStepEventCallback externalStepEvent = nullptr;

// User message `number` at a level with integers and one text.
void userMessage(int32_t level, int32_t number, const int32_t* integers, const char* text, int32_t length)
{
    qxerru_(&level, &number, nullptr, integers, text, &length);
}

// IERR := 0; a wrong identifier reports 1010 and gives IERR = 999.
bool wrongBlock(const int32_t* id, int32_t* ierr)
{
    *ierr = 0;
    if (*id == 1)
        return false;
    const int32_t values[2] = {*id, kBlockCount};
    userMessage(msgError, userMsgBlockIdOutOfRange, values, " ", 1);
    *ierr = 999;
    return true;
}

// The key of the addresses still describes the block: the same areas, the
// same origin and the same partition sizes in IUSER.  Asked at every
// evaluation.
bool addressesCurrent(const BlockState& b)
{
    const BlockAddresses& a = b.addresses;
    if (!a.resolved)
        return false;
    // Differences are gathered with XOR and OR, so a single unequal bit anywhere leaves the sum
    // nonzero and one test covers all areas.
    uint64_t differ =
        reinterpret_cast<uintptr_t>(a.key.origin) ^ reinterpret_cast<uintptr_t>(workOriginAddress());
    for (int32_t k = 0; k < baCount; ++k)
        differ |= static_cast<uint64_t>(a.key.area[k] ^ b.area[k]) |
                  static_cast<uint32_t>(a.key.areaLength[k] ^ b.areaLength[k]);
    // IUSER is read only where it still lies.
    if (differ != 0)
        return false;
    const int32_t* iuser = static_cast<const int32_t*>(a.area[baIUSER]);
    // The sizes are compared as IUSER holds them, not as clamped. A model that rewrites one of
    // them therefore causes a new partition at the next request, while an oversized but unchanged
    // value does not.
    for (int32_t k = 0; k < 4; ++k)
        differ |= static_cast<uint32_t>(a.key.sizes[k] ^ iuser[k]);
    return differ == 0;
}

// The addresses of the areas (the dummy area for an empty one) and the
// partitions of DUSER by the sizes in IUSER(1..4), never beyond the
// allocated work vector.
void resolveAddresses(BlockState& b)
{
    BlockAddresses& a = b.addresses;
    std::memcpy(a.key.area, b.area, sizeof a.key.area);
    std::memcpy(a.key.areaLength, b.areaLength, sizeof a.key.areaLength);
    a.key.origin = workOriginAddress();
    for (int32_t k = 0; k < baCount; ++k)
        a.area[k] = blockAreaAddress(k);
    emptyWorkArea();
    const int32_t* iuser = static_cast<const int32_t*>(a.area[baIUSER]);
    // The raw sizes go into the key, because addressesCurrent compares them with the raw words of
    // IUSER.
    std::memcpy(a.key.sizes, iuser, sizeof a.key.sizes);
    double* duser = static_cast<double*>(a.area[baDUSER]);
    int32_t left = b.areaLength[baDUSER];
    int32_t sizes[4];
    double* starts[5];
    int32_t offset = 0;
    for (int k = 0; k < 4; ++k) {
        // A negative size counts as 0 and an oversized one gets what is left. With 10 doubles in
        // DUSER and sizes 4, 3, 5, 2 the partitions take 4, 3, 3, 0 and the rest starts at offset
        // 10. The inner max keeps the bounds of the clamp in order should the length be negative.
        sizes[k] = std::clamp(iuser[k], 0, std::max(left, 0));
        starts[k] = duser + offset;
        offset += sizes[k];
        left -= sizes[k];
    }
    starts[4] = duser + offset;
    a.nx = sizes[0], a.ny = sizes[1], a.nw = sizes[2], a.ng = sizes[3];
    // The order in DUSER is fixed: derivatives, outputs, auxiliaries, indicators, then the rest,
    // which begins with the time-event record.
    a.f = starts[0], a.y = starts[1], a.w = starts[2], a.z = starts[3], a.rest = starts[4];
    a.resolved = true;
}

} // namespace

const BlockAddresses& blockAddresses()
{
    // The reference leads into the shared state, and a later resolve rewrites it in place. Code
    // that needs a pointer or size across a model call has to copy it first.
    BlockState& b = blockState();
    if (!addressesCurrent(b))
        resolveAddresses(b);
    return b.addresses;
}

BlockPartitions blockPartitions()
{
    const BlockAddresses& a = blockAddresses();
    // Returned by value: this copy keeps its pointers and sizes even when the addresses are
    // resolved again, so it must be fetched anew to see a changed layout.
    return {a.nx, a.ny, a.nw, a.ng, a.f, a.y, a.w, a.z, a.rest};
}

namespace {

// The first four words of IUSER are the partition sizes. Information word n, counted from 1, is
// thus element n - 1 here and element 4 + n - 1 of IUSER.
int32_t* modelInfoWords() { return static_cast<int32_t*>(blockAddresses().area[baIUSER]) + 4; }

// The model's Jacobian request words; a scratch record when the model has
// none, so that the request is then simply not seen.
ModelJacobianRequest& jacobianRequest()
{
    static ModelJacobianRequest unused;
    ModelJacobianRequest* words = modelRoutines().jacobianRequest;
    return words != nullptr ? *words : unused;
}

// One call of the model entry with the block's areas, as resolved just before.
void callModel(const BlockAddresses& a, int32_t request, int32_t* state, const double* t, double* x,
               double* xd, double* u, int32_t* ierr)
{
    // The entry takes the request by address, so it gets a local copy and the caller's value stays
    // out of its reach.
    int32_t code = request;
    *ierr = 0;
    // The model receives IUSER from its fifth word on, so its own first word is information word 1
    // and the sizes stay in front of it.
    modelRoutines().entry(&code, state, t, x, xd, u, static_cast<double*>(a.area[baDP]),
                          static_cast<int32_t*>(a.area[baIP]), static_cast<int32_t*>(a.area[baLP]), a.f, a.y,
                          a.w, a.z, a.rest, static_cast<int32_t*>(a.area[baIUSER]) + 4,
                          static_cast<int32_t*>(a.area[baLUSER]), ierr);
}

void callModel(int32_t request, int32_t* state, const double* t, double* x, double* xd, double* u,
               int32_t* ierr)
{
    callModel(blockAddresses(), request, state, t, x, xd, u, ierr);
}

void copyOut(const double* from, int32_t n, double* to)
{
    // A null destination or a count of zero copies nothing, so callers may pass a result they do
    // not want.
    if (n > 0 && to != nullptr)
        std::memcpy(to, from, sizeof(double) * static_cast<size_t>(n));
}

// The step-event query: 1 when a step event is pending (asking the external
// source when none is); the pending flag is cleared.
int32_t takeStepEvent()
{
    int32_t* info = modelInfoWords();
    int32_t pending = info[miStepEvent - 1] != 0 ? 1 : 0;
    // The external source is left alone while the model's own event is pending; its answer is
    // reduced to 0 or 1.
    if (externalStepEvent != nullptr && pending == 0)
        pending = externalStepEvent() != 0 ? 1 : 0;
    // Clearing the word makes the query consume the event: a second query gives 0 unless a new one
    // has come up.
    info[miStepEvent - 1] = 0;
    return pending;
}

void printLine(const char* text) { printMessageF(msgPlain, "%s\n", text); }

// The Dirac impulses the model declared, after a successful start (start 1)
// or event: the states move in place.
void handleImpulses(int32_t start, const double* t, double* x, double* xd, double* u)
{
    if (diracImpulseCount() == 0)
        return;
    // The handler gets the derivatives at the states it passes through this function. The state
    // words are zero so that the model computes afresh, and the partitions are fetched after the
    // call because the model may have changed them. A model error makes the function return false
    // and is not passed to the integrator.
    diracHandle(start, x, [&](double* out) {
        int32_t fresh[3] = {0, 0, 0}, error = 0;
        callModel(mrDerivatives, fresh, t, x, xd, u, &error);
        const BlockPartitions p = blockPartitions();
        copyOut(p.f, p.nx, out);
        return error == 0;
    });
}

// A pending CTRL-C or end is served after the model's requests, as from a
// model evaluation.
void servePrompt()
{
    static const int32_t fromModel = -1, none = 0;
    interruptPrompt(&fromModel, &none, nullptr, nullptr);
}

} // namespace

// The pointer holds only until the addresses are resolved again.
double* blockTimeEventRecord() { return blockPartitions().rest; }

void setEventCallback(BlockEventCallback callback) { eventCallback = callback; }
void setOutputCallback(BlockOutputCallback callback) { outputCallback = callback; }
void setStepEventCallback(BlockStepEventCallback callback) { externalStepEvent = callback; }
BlockStepEventCallback stepEventCallback() { return externalStepEvent; }

extern "C" {

int32_t blockB(const int32_t* id, const int32_t* iopt, int32_t* info, int32_t* sig, int32_t* dim,
               double* startTime, double* x0, double* xd0, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    RuntimeContext& c = *getRuntimeContext();
    // The flag is set before defineBlock runs, so the model's definition already finds it in info.
    // Either source of step events is enough.
    if (*iopt == 2 && (c.host.stepEvent != nullptr || externalStepEvent != nullptr))
        slot(info, blockInfoStepEvents) = 1;
    // The definition gets DUSER and IUSER whole, whereas the model entry gets the partitions and
    // the information words.
    modelRoutines().defineBlock(iopt, info, sig, dim, startTime, x0, xd0, blockDoubles(baDP),
                                blockIntegers(baIP), blockIntegers(baLP), blockDoubles(baDUSER),
                                blockIntegers(baIUSER), blockIntegers(baLUSER), ierr);
    return 0;
}

int32_t blockClose(const int32_t* id, const int32_t*, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    RuntimeContext& c = *getRuntimeContext();
    // The version is tested first, so the end callback of an older host record is not even looked
    // at. Without a callback the model memory is reset here.
    if (c.host.version >= 2 && c.host.endCallback != nullptr)
        c.host.endCallback(&c);
    else
        callResetModelMemory();
    return 0;
}

int32_t checkStepEvent(IntegratorControl* control)
{
    // The query consumes the event, so the answer in the control record is the only trace of it.
    control->stepEventQuery = takeStepEvent();
    return 0;
}

int32_t blockOutputs(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                     double* result, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    const BlockAddresses& a = blockAddresses();
    if (a.ny > 0) {
        // The partition as it was before the call (the call can resolve again).
        double* const y = a.y;
        const int32_t ny = a.ny;
        // state[0] tells how far the current point has been evaluated. Outputs are computed at 0
        // or below, derivatives below 2 and indicators below 4; otherwise the partition is only
        // copied. With state[0] = 1 the outputs are reused, while derivatives and indicators still
        // call the model.
        if (state[0] <= 0)
            callModel(a, mrOutputs, state, t, x, xd, u, ierr);
        copyOut(y, ny, result);
    }
    servePrompt();
    return 0;
}

int32_t blockDerivatives(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                         double* result, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    // A nonzero third state word turns the call into a step-event query. The answer replaces that
    // word, and neither the model nor the result is touched.
    if (state[2] != 0) {
        state[2] = takeStepEvent();
        return 0;
    }
    const BlockAddresses& a = blockAddresses();
    if (a.nx > 0) {
        double* const f = a.f;
        const int32_t nx = a.nx;
        if (state[0] < 2)
            callModel(a, mrDerivatives, state, t, x, xd, u, ierr);
        copyOut(f, nx, result);
    } else if (a.ng > 0 && result != nullptr) {
        // A block with indicators but no states has no derivatives to copy, so the first element
        // is set rather than left undefined.
        result[0] = 0;
    }
    servePrompt();
    return 0;
}

int32_t blockIndicators(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                        double* result, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    const BlockAddresses& a = blockAddresses();
    // The fixed-step word makes the model run even without indicators; the copy below then has a
    // count of 0 and does nothing.
    if (a.ng > 0 || static_cast<const int32_t*>(a.area[baIUSER])[4 + miFixedStepFlags - 1] != 0) {
        double* const z = a.z;
        const int32_t ng = a.ng;
        if (state[0] < 4)
            callModel(a, mrIndicators, state, t, x, xd, u, ierr);
        copyOut(z, ng, result);
    }
    servePrompt();
    return 0;
}

int32_t blockAuxiliaries(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                         double* result, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    // Auxiliaries are computed at every call, whatever the state words say, and the partitions are
    // fetched afterwards.
    callModel(mrAuxiliaries, state, t, x, xd, u, ierr);
    BlockPartitions p = blockPartitions();
    copyOut(p.w, p.nw, result);
    // Run control is served only after a successful evaluation, and its code then becomes the
    // result of the call.
    if (*ierr == 0)
        *ierr = serveRunControl(*t);
    // The callback runs after a failed evaluation too; it receives ierr by address and can
    // therefore see the code and change it.
    if (outputCallback != nullptr)
        outputCallback(t, x, xd, u, blockDoubles(baDP), p.y, p.w, p.z, ierr);
    servePrompt();
    return 0;
}

bool blockHasStates()
{
    // The states' partition of blockPartitions, without the others: empty
    // when DUSER or IUSER is (an empty IUSER reads as zeros).
    const BlockState& b = blockState();
    // The lengths are tested first, so a block with an empty area is answered without resolving
    // any address.
    return b.areaLength[baDUSER] > 0 && b.areaLength[baIUSER] > 0 &&
           static_cast<const int32_t*>(blockAddresses().area[baIUSER])[0] > 0;
}

int32_t blockStepAccepted(const double* t, double* x, double* xd, double* u, void*)
{
    // Called after every step of a DAE method: a block without states costs
    // no more than the test.
    if (!blockHasStates())
        return 0;
    const BlockAddresses& a = blockAddresses();
    // Word 7 holds the model's pending step event between evaluations; only
    // while its accepted-step routine runs does it carry the step-accepted
    // mark, so an accepted step never reads as a request for a step event.
    int32_t* info = modelInfoWords();
    const int32_t pending = info[miStepEvent - 1];
    info[miStepEvent - 1] = 1;
    if (modelRoutines().stepAccepted != nullptr)
        modelRoutines().stepAccepted(t, x, xd, u, static_cast<double*>(a.area[baDP]),
                                     static_cast<int32_t*>(a.area[baIP]), static_cast<int32_t*>(a.area[baLP]),
                                     a.f, a.y, a.w, a.z, a.rest, info,
                                     static_cast<int32_t*>(a.area[baLUSER]));
    // The saved event overwrites whatever the routine left in the word, so an event pending before
    // the step is still found by the next query.
    info[miStepEvent - 1] = pending;
    return 0;
}

int32_t blockJacobian(const int32_t* id, int32_t*, const double* t, double* x, double* xd, double* u, void*,
                      double* matrix, const int32_t* dimension, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    ModelJacobianRequest& request = jacobianRequest();
    // Starting from a default record keeps fields of the other kind of Jacobian request from
    // reaching the model.
    request = ModelJacobianRequest{};
    request.matrix = matrix;
    request.dimension = *dimension;
    // Zero state words make this a fresh evaluation; the matrix is filled as a side effect of the
    // derivative request.
    int32_t fresh[3] = {0, 0, 0};
    callModel(mrDerivatives, fresh, t, x, xd, u, ierr);
    // Must be cleared before the next ordinary evaluation, which uses the same request code and
    // would otherwise look like a Jacobian request.
    request = ModelJacobianRequest{};
    servePrompt();
    return 0;
}

int32_t blockJacobianSecond(const int32_t* id, int32_t*, const double* t, double* x, double* xd, double* u,
                            void*, double* m1, double* m2, double* m3, int32_t* dimension, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    ModelJacobianRequest& request = jacobianRequest();
    request = ModelJacobianRequest{};
    request.matrices[0] = m1;
    request.matrices[1] = m2;
    request.matrices[2] = m3;
    // The dimension goes both ways: the caller's value goes in, and what the model leaves there is
    // handed back after the call.
    request.dimension2 = *dimension;
    int32_t fresh[3] = {0, 0, 0};
    callModel(mrDerivatives, fresh, t, x, xd, u, ierr);
    *dimension = request.dimension2;
    // Cleared only after the dimension has been read back, since this wipes it.
    request = ModelJacobianRequest{};
    servePrompt();
    return 0;
}

int32_t blockReserved(const int32_t* id, void*, void*, void*, void*, void*, void*, void*, int32_t* ierr)
{
    if (!wrongBlock(id, ierr))
        servePrompt();
    return 0;
}

int32_t blockS(const int32_t* id, const double* t, double* x, double* xd, double* u, double* tnext,
               int32_t* direction, void*, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    BlockState& b = blockState();
    BlockPartitions p = blockPartitions();
    // Preset before the model runs: if the model stores no time of its own, tnext receives 1e37.
    p.rest[teNextEvent - 1] = 1e37;
    b.startTime = *t;
    servePrompt();
    // Stays raised through the model's start and the impulse handling, and is lowered only at the
    // end.
    b.inStartOrEvent = 1;
    // A first word of -1 marks a start; blockV uses the same value when it restarts the model.
    int32_t state[3] = {-1, 0, 0};
    callModel(mrStart, state, t, x, xd, u, ierr);
    // A restart requested while starting counts as success, because the start is already under
    // way.
    if (*ierr == msRestart) {
        *ierr = 0;
    } else if (*ierr == msTerminate) {
        // The information word is read after the call, so the model can set it during its own
        // start. Without it the terminate code stays in ierr for the caller.
        if (modelInfoWords()[miIgnoreStartTerminate - 1] != 0) {
            printLine("Ignoring terminate at starting point and continuing simulating.");
            *ierr = 0;
        } else {
            printLine("Error: Terminate command at starting point.");
        }
    } else if (*ierr != 0) {
        printLine("Error: Failed to start model.");
    }
    // The start may have changed the sizes in IUSER, so the partitions fetched above can be out of
    // date.
    p = blockPartitions();
    tnext[0] = p.rest[teNextEvent - 1];
    // Indicators come in pairs watched in opposite directions: with ng = 4 the directions are 1,
    // -1, 1, -1.
    for (int32_t i = 1; i <= p.ng / 2; ++i) {
        direction[2 * i - 2] = 1;
        direction[2 * i - 1] = -1;
    }
    callDelayResetCounters();
    servePrompt();
    // Also reached after a tolerated restart or terminate, as both have set the code to 0.
    if (*ierr == 0)
        handleImpulses(1, t, x, xd, u);
    b.inStartOrEvent = 0;
    return 0;
}

int32_t blockTerminal(const int32_t* id, const int32_t* flag, const double* t, double* x, double* xd,
                      double* u, double* result, int32_t* ierr)
{
    if (wrongBlock(id, ierr))
        return 0;
    // Any other flag returns with ierr 0 and leaves the result as it was.
    if (*flag != 1)
        return 0;
    int32_t fresh[3] = {0, 0, 0};
    callModel(mrTerminal, fresh, t, x, xd, u, ierr);
    BlockPartitions p = blockPartitions();
    copyOut(p.y, p.ny, result);
    servePrompt();
    return 0;
}

int32_t blockV(const int32_t* id, int32_t* state, void*, const double* t, double* x, double* xd, double* u,
               void*, void*, double* tnext, int32_t*, int32_t*, int32_t*, int32_t* answer)
{
    *answer = 0;
    // This call has no ierr, so the failure goes into the answer instead of through wrongBlock.
    if (*id != 1) {
        const int32_t values[2] = {*id, kBlockCount};
        userMessage(msgError, userMsgBlockIdOutOfRange, values, " ", 1);
        *answer = 999;
        return 0;
    }
    BlockState& b = blockState();
    RuntimeContext& c = *getRuntimeContext();
    state[0] = 0;
    int32_t request = mrEvent;
    int32_t restarts = 0;
    // Runs once, or twice when the model answers the event with a restart: the second pass sends
    // the start request with state -1. A restart asked again in that pass is not followed; it ends
    // the loop with answer 1 like a success.
    for (;;) {
        BlockPartitions p = blockPartitions();
        // Preset in each pass, so a restart does not inherit the next-event time left by the event
        // request before it.
        p.rest[teNextEvent - 1] = 1e37;
        b.inStartOrEvent = 1;
        if (eventCallback != nullptr) {
            // A nonzero return means the run counter has to advance, which the model sees in its
            // information words during the call below.
            if (eventCallback(t, x, xd, u, blockDoubles(baDP)) != 0)
                modelInfoWords()[miRunCounter - 1] += 1;
        } else if (c.runControlFlag > 1) {
            // The flag is down while the file is polled and ends at 1, below the threshold, so one
            // raise leads to one poll.
            c.runControlFlag = 0;
            pollRequestFile(x, blockDoubles(baDP), const_cast<double*>(t), p.w);
            c.runControlFlag = 1;
        }
        int32_t code = 0;
        callModel(request, state, t, x, xd, u, &code);
        // Fetched after the call, because the model may have moved the partitions since the
        // preset.
        tnext[0] = blockPartitions().rest[teNextEvent - 1];
        *answer = 1;
        if (code == msRestart && restarts == 0) {
            ++restarts;
            state[0] = -1;
            request = mrStart;
            continue;
        }
        // The answer is 3 for a terminate and 2 for any other failure. It stays 1 otherwise, and
        // only then are the impulses applied.
        if (code != 0 && code != msRestart)
            *answer = code == msTerminate ? 3 : 2;
        else
            handleImpulses(0, t, x, xd, u);
        break;
    }
    // The event has now been handled, so the step event is dropped lest the next query report it
    // again.
    modelInfoWords()[miStepEvent - 1] = 0;
    b.inStartOrEvent = 0;
    return 0;
}

int32_t blockNameToId(const char* name, int32_t* id, int32_t* ierr, int32_t nameLength)
{
    *ierr = 0;
    const int32_t n = std::max(nameLength, 0);
    bool blank = true, same = true;
    for (int32_t i = 0; i < n; ++i) {
        const char ch = name[i];
        if (ch != ' ')
            blank = false;
        // Past the end of the stored name a blank is expected, so "qxblock" followed by any number
        // of blanks still matches.
        if (ch != (i < kBlockNameLength ? kBlockName[i] : ' '))
            same = false;
    }
    // Tested first because an empty name leaves both flags true; blank names give the number of
    // blocks, not an identifier.
    if (blank) {
        *id = kBlockCount;
    } else if (same) {
        *id = 1;
    } else {
        userMessage(msgError, userMsgBlockUndefined, nullptr, name, n);
        *ierr = 1;
    }
    return 0;
}

int32_t blockIdToName(const int32_t* id, char* name, int32_t* ierr, int32_t nameLength)
{
    *ierr = 0;
    if (*id != 1) {
        const int32_t values[2] = {*id, kBlockCount};
        userMessage(msgError, userMsgBlockIdOutOfRange, values, " ", 1);
        *ierr = 1;
        return 0;
    }
    storeBlankPadded(name, nameLength, kBlockName, kBlockNameLength);
    return 0;
}

int32_t blockRoutineNames(const int32_t* id, char* names, const int32_t* count, int32_t* ierr,
                          int32_t elementLength)
{
    *ierr = 0;
    // The room is checked before the identifier, so a short array is reported first and nothing is
    // written to it.
    if (*count < kRoutineNameCount) {
        const int32_t values[2] = {*count, kRoutineNameCount};
        userMessage(msgError, userMsgSubroutineNamesTooShort, values, " ", 1);
        *ierr = 1;
        return 0;
    }
    if (*id != 1) {
        const int32_t values[2] = {*id, kBlockCount};
        userMessage(msgError, userMsgBlockIdOutOfRange, values, " ", 1);
        *ierr = 1;
        return 0;
    }
    // Names are stored elementLength apart, the caller's own width, and padded to it. The offset
    // is widened before multiplying so that it cannot overflow 32 bits.
    for (int32_t k = 0; k < kRoutineNameCount; ++k)
        storeBlankPadded(names + static_cast<ptrdiff_t>(k) * elementLength, elementLength,
                         kBlockRoutineNames + 8 * k, 8);
    return 0;
}

int32_t blockClearName(char* name, int32_t* first, int32_t* second, int32_t nameLength)
{
    storeBlankPadded(name, nameLength, "", 0);
    *first = 0;
    *second = 0;
    return 0;
}

int32_t blockUtility(const int32_t* type, char* name, int32_t* id, char* names, const int32_t* count,
                     int32_t* ierr, int32_t nameLength, int32_t elementLength)
{
    switch (*type) {
    case 1:
        // Here id and ierr serve as the two integers to clear, so both come back as 0.
        return blockClearName(name, id, ierr, nameLength);
    case 2:
        return blockIdToName(id, name, ierr, nameLength);
    case 3:
        return blockRoutineNames(id, names, count, ierr, elementLength);
    // Every type other than 1, 2 and 3 is treated as a name lookup, which writes id and ierr.
    default:
        return blockNameToId(name, id, ierr, nameLength);
    }
}

} // extern "C"
