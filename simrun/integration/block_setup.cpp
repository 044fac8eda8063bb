// QXUSE, the driver's block set-up and the release of the block's vectors.
#include "simrun/integration/block_setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "simrun/block/block_interface.h"
#include "simrun/block/block_options.h"
#include "simrun/block/block_state.h"
#include "simrun/block/definitions.h"
#include "simrun/control/error_statistics.h"
#include "simrun/control/run_control.h"
#include "simrun/integration/integration_state.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"

namespace {

// Check message of QXUSE with the block name and integers.
void setupError(int32_t number, const char* blockName, std::initializer_list<int32_t> values)
{
    // Room for four values: a longer list would write past the array. The callers in QXUSE pass at
    // most three.
    int32_t integers[4] = {};
    int32_t n = 0;
    for (int32_t v : values)
        integers[n++] = v;
    MessageText name{blockName, 0};
    MessageArgs args;
    args.integers = integers;
    args.nIntegers = n;
    args.texts = &name;
    args.nTexts = 1;
    printCatalogueMessage(msgError, userMessageIndex(number), args);
}

// Returns whether the storage was obtained. The index is cleared first, because `release` takes 0
// to mean that nothing is held.
bool allocate(int64_t* index, int32_t length, int32_t type)
{
    int32_t one = 1, error = 0;
    *index = 0;
    storageAlloc(index, &length, &one, &type, &error);
    return error == 0;
}

// Length and type must be those of the allocation. Since the index ends at 0 in every case,
// releasing the same vector again does nothing, which lets the clean-up run after a partly failed
// set-up.
void release(int64_t* index, int32_t length, int32_t type)
{
    if (*index != 0 && length > 0) {
        int32_t one = 1;
        storageFree(index, &length, &one, &type);
    }
    *index = 0;
}

bool allocateArea(int32_t area, int32_t length, int32_t type)
{
    BlockState& b = blockState();
    if (!allocate(&b.area[area], length, type))
        return false;
    // The length is recorded only after success; freeArea later returns exactly this length to the
    // storage.
    b.areaLength[area] = length;
    return true;
}

void freeArea(int32_t area, int32_t type)
{
    BlockState& b = blockState();
    release(&b.area[area], b.areaLength[area], type);
    b.areaLength[area] = 0;
}

} // namespace

extern "C" {

// The return value is 0 on every path, so the caller must look at *ierr. Failures use the comma
// form, which first sets *ierr to 1 and then returns 0. Nothing allocated here is released on
// failure: that is the caller's task, and blockSetup does it with freeBlockVectors.
int32_t QXUSE(const int32_t* id, const int32_t* mode, int32_t* info, int32_t* dim, double* startTime,
              int64_t* x0Index, int64_t* xd0Index, int64_t* scaleIndex, double* experimentDoubles,
              int32_t* experimentIntegers, int32_t* gxd, int32_t* kxd, int32_t* ierr)
{
    // 1. Areas, options, the block name.
    *ierr = 0;
    BlockState& b = blockState();
    // The areas are forgotten, not freed, so those of an earlier block must have been released
    // before this call.
    for (int k = 0; k < baCount; ++k)
        b.area[k] = b.areaLength[k] = 0;
    blockOptionsInit(ierr);
    char padded[kBlockNameLength];
    blockIdToName(id, padded, ierr, kBlockNameLength);
    if (*ierr != 0)
        return *ierr = 1, 0;
    std::string name(padded, kBlockNameLength);
    // The name comes padded with blanks and without a terminator, hence the explicit length above.
    // For an all-blank name the search gives npos, npos + 1 is 0, and the whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);

    // 2-3. Characteristics, counts and dimensions.
    int32_t sig[8] = {};
    const int32_t one = 1, two = 2, three = 3, four = 4;
    slot(info, blockInfoInstantiation) = 0;
    blockB(id, &one, info, sig, dim, startTime, nullptr, nullptr, ierr);
    if (*ierr != 0)
        return 0;
    // This value is saved because the record is cleared before the second block call; it is needed
    // again for the description in step 13.
    const int32_t instantiationType = slot(info, blockInfoInstantiation);
    std::fill(info, info + kBlockInfoLength, 0);
    std::fill(dim, dim + 20, 0);
    blockB(id, &two, info, sig, dim, startTime, nullptr, nullptr, ierr);
    if (*ierr != 0)
        return 0;

    // 4. Normalisation.  The parts F_3 to F_5 of a higher-index model keep
    // their counts: the constraint methods take them (MEXX its velocity- and
    // position-level constraints from F_4 and F_5, ODASSL its overdetermined
    // part from F_5).
    dim[3] *= sig[3];
    // Whatever the model declared for these lengths is dropped, and the next one is fixed. This
    // comes before the checks, so they see the normalised values.
    dim[6] = dim[7] = dim[10] = 0;
    dim[9] = kIuserLength;

    // 5. Checks.
    const char* n = name.c_str();
    // All checks precede the allocations of step 6. The messages give array positions counted from
    // 1, as in i + 1 below.
    if (slot(info, blockInfoModelType) < 0 || slot(info, blockInfoModelType) > 3)
        return setupError(userMsgInfo1Range, n, {slot(info, blockInfoModelType)}), *ierr = 1, 0;
    if (slot(info, blockInfoStepEvents) < 0 || slot(info, blockInfoStepEvents) > 1)
        return setupError(userMsgInfo2Flag, n, {slot(info, blockInfoStepEvents)}), *ierr = 1, 0;
    if (slot(info, blockInfoJacobian) < 0)
        return setupError(userMsgInfo3Flag, n, {slot(info, blockInfoJacobian)}), *ierr = 1, 0;
    for (int32_t i = 0; i < 8; ++i)
        if (sig[i] < 0)
            return setupError(userMsgSigNegative, n, {i + 1, sig[i]}), *ierr = 1, 0;
    for (int32_t i = 0; i < 20; ++i)
        if (dim[i] < 0)
            return setupError(userMsgDimNegative, n, {i + 1, dim[i]}), *ierr = 1, 0;
    // The states of a higher-index model: the ODE part, the unknowns of F_2
    // and the multipliers of the constraints of F_3 and F_4 (one per
    // constraint, the same for both levels); F_5 adds no unknowns.
    if (slot(info, blockInfoModelType) == 2 && dim[11] + dim[12] + std::max(dim[13], dim[14]) != dim[0])
        return setupError(userMsgDimsIncompatible, n, {dim[0], dim[11], dim[12]}), *ierr = 1, 0;

    // 6. Storage.
    *x0Index = *xd0Index = *scaleIndex = 0;
    // The length is noted before the allocations, so that after a partial failure freeBlockVectors
    // can release those vectors that did get an index.
    b.startVectorLength = dim[0];
    if (dim[0] > 0) {
        if (!allocate(x0Index, dim[0], stDouble) || !allocate(xd0Index, dim[0], stDouble) ||
            !allocate(scaleIndex, dim[0], stDouble))
            return *ierr = 1, 0;
        createErrorStatistics(dim[0]);
    }
    // DUSER keeps room for the time-event record behind its partitions.
    if (!allocateArea(baDUSER, dim[8] + teCount, stDouble))
        return *ierr = 1, 0;
    if (!allocateArea(baIUSER, kIuserLength, stInteger))
        return *ierr = 1, 0;
    // The second record stays null until the model's start call is done; step 11 sets both again.
    setInfoRecords(blockIntegers(baIUSER) + 4, nullptr);
    // No LUSER area: its length DIM(11) is cleared above.

    // 7-8. Parameter and signal definitions (the model defines no
    // string-valued parameters).
    parameterDefinitionsInit(n, *id, sig[5], dim[5], dim[6], dim[7], 0, *mode, ierr);
    // The entry for dim[0] appears twice, at positions 0 and 5, because there are as many state
    // derivatives as states. The last pair takes its count and its length both from sig, not from
    // dim.
    const int32_t signals[7] = {sig[0], sig[1], sig[2], sig[3], sig[4], sig[0], sig[6]};
    const int32_t elements[7] = {dim[0], dim[1], dim[2], dim[3], dim[4], dim[0], sig[7]};
    signalDefinitionsInit(signals, elements, *mode, ierr);
    if (*ierr != 0)
        return *ierr = 1, 0;

    // 9. Start values.
    blockOptionsRegisterStates(dim, *scaleIndex);
    double* x0 = workDoubles(*x0Index);
    double* xd0 = workDoubles(*xd0Index);
    double* scale = workDoubles(*scaleIndex);
    // These defaults hold for whatever the model does not set itself. A scale of 1 makes scaled
    // and model states identical; 0 would not do, as the adapters divide by the scales.
    for (int32_t i = 0; i < dim[0]; ++i) {
        x0[i] = xd0[i] = 0;
        scale[i] = 1;
    }
    *startTime = 0;

    // 10. The dummy state of a model without states, the indicator vector.
    if (dim[11] + dim[12] == 0) {
        // Guarded because dim[0] may be 0, in which case x0 has no element to write.
        if (dim[0] > 0)
            x0[0] = 1;
        BLO3SX("_dummy", "dummy", 0, 0);
        BLO3SD("_derdummy", "derdummy", 0, 0);
    }
    if (dim[3] > 0) {
        const int32_t ndim = 1;
        BLO3TZ("Z", "Indicator signals", &ndim, &dim[3], 0, 0);
    }

    // 11. The model's start values and definitions.
    blockB(id, &three, info, sig, dim, startTime, x0, xd0, ierr);
    // Done before *ierr is tested, so the records are in place whether or not the start call
    // succeeded.
    setInfoRecords(blockIntegers(baIUSER) + 4, blockTimeEventRecord());
    if (*ierr != 0)
        return 0;

    // 12. Unnamed states, then the checks.
    for (int32_t i = 1; i <= dim[12]; ++i) {
        // The numbering starts at 1, so dim[12] = 2 registers _x1 with _derx1 and _x2 with _derx2.
        // They must exist before the definition checks that follow.
        const std::string state = "_x" + std::to_string(i);
        const std::string derivative = "_derx" + std::to_string(i);
        BLO3SX(state.c_str(), "unnamed state", 0, 0);
        BLO3SD(derivative.c_str(), "unnamed state derivative", 0, 0);
    }
    parameterDefinitionsCheck(ierr);
    if (*ierr != 0)
        return *ierr = 1, 0;
    signalDefinitionsCheck(ierr);
    if (*ierr != 0)
        return *ierr = 1, 0;

    // 13. The description.
    storeBlockDescription(padded, instantiationType, slot(info, blockInfoModelType),
                          slot(info, blockInfoStepEvents), slot(info, blockInfoJacobian), sig, dim);

    // 14. Experiment defaults.
    getBlockOptions(experimentDoubles, experimentIntegers, gxd, kxd);
    // These are references into the caller's arrays, so the corrections below reach the caller
    // directly.
    double& stop = experimentDoubles[0];
    double& increment = experimentDoubles[1];
    int32_t& intervals = experimentIntegers[5];
    stop = std::max(stop, *startTime);
    // Without an interval count a positive increment rules alone and the count becomes 0; if
    // neither is given, 100 intervals are taken.
    if (intervals < 1) {
        if (increment > 0) {
            intervals = 0;
        } else {
            intervals = 100;
            increment = 0;
        }
    } else if (increment > 0 && stop > *startTime) {
        // When both are given, the finer spacing wins. From 0 to 10 with 50 intervals and
        // increment 0.5, q = 0.2 and the increment becomes 0.2. With 10 intervals, q = 1 exceeds
        // 0.5, so the count becomes 20. Intervals is at least 1 here, so the division is defined.
        const double q = (stop - *startTime) / intervals;
        if (q <= increment)
            increment = q;
        else
            intervals = static_cast<int32_t>(std::lround((stop - *startTime) / increment));
    } else if (increment <= 0) {
        // A negative increment is treated like a missing one and the interval count is kept.
        increment = 0;
    }

    // 15. Initial-variable tables, the final set-up.
    if (registryBuildInitialTables() != 0)
        return *ierr = 1, 0;
    // The last block call needs the definitions and initial tables finished. Its error code is
    // left in *ierr for the caller.
    blockB(id, &four, info, sig, dim, startTime, x0, xd0, ierr);
    return 0;
}

// Makes only the first block call, with throwaway counts, dimensions and start time, so that
// `info` receives the instantiation result without any storage being allocated. Like QXUSE, it
// forgets the areas without freeing them.
int32_t QXUSE0(const int32_t* id, int32_t* info, int32_t* ierr)
{
    *ierr = 0;
    BlockState& b = blockState();
    for (int k = 0; k < baCount; ++k)
        b.area[k] = b.areaLength[k] = 0;
    blockOptionsInit(ierr);
    int32_t sig[8] = {}, dim[20] = {};
    double t = 0;
    const int32_t one = 1;
    slot(info, blockInfoInstantiation) = 0;
    blockB(id, &one, info, sig, dim, &t, nullptr, nullptr, ierr);
    return 0;
}

} // extern "C"

void blockSetup(int32_t blockNumber, const char* nodeName, int32_t* status, int32_t nameLength)
{
    RuntimeContext& c = *getRuntimeContext();
    *status = 0;
    c.blockNumber = blockNumber;
    storeBlankPadded(c.nodeName, 8, nodeName, nameLength);
    // Must be set before setupBlockVectors, which derives teps from it.
    c.unitRoundoff = 1e-14;
    // Both registry hooks are in place before the block is called for the first time in QXUSE.
    c.services.registryToRecord = registryToRecord;
    setVariableLookup(registryVariableLookup);
    int32_t info[kBlockInfoLength] = {}, dim[20] = {};
    double doubles[8] = {};
    int32_t integers[6] = {};
    int32_t gxd = 0, kxd = 0, ierr = 0;
    const int32_t mode = -1;
    // The indexes of the start vectors go straight into the context, so freeBlockVectors finds
    // them even if QXUSE stops halfway.
    QXUSE(&blockNumber, &mode, info, dim, &c.experiment.StartTime, &c.startStatesIndex,
          &c.startDerivativesIndex, &c.stateScalesIndex, doubles, integers, &gxd, &kxd, &ierr);
    if (ierr != 0) {
        freeBlockVectors();
        *status = 1;
        return;
    }
    setupBlockVectors(info, dim, doubles, integers, status);
    if (*status != 0) {
        // At this point the block has been set up completely, so it is closed first, while its
        // vectors still exist, and only then are they released.
        const int32_t code = 3;
        blockClose(&blockNumber, &code, &ierr);
        freeBlockVectors();
        *status = 1;
    }
}

void setupBlockVectors(const int32_t* info, const int32_t* dim, const double* blockDoubles,
                       const int32_t* blockIntegers, int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    *status = 0;
    c.modelKind = slot(info, blockInfoModelType);
    c.nx = dim[0];
    c.nu = dim[1];
    c.ny = dim[2];
    c.nz = dim[3];
    c.nw = dim[4];
    c.nf2 = dim[12];
    c.nf3 = dim[13];
    c.nf4 = dim[14];
    BlockState& layout = blockState();
    // One leading element, then x, u, y, z, w and the derivative argument: 1 + nx + nu + ny + nz +
    // nw + nx.
    const int32_t m = c.ny + 2 * c.nx + c.nu + c.nw + c.nz + 1;
    // Old vectors go first, because the assignments below overwrite the lengths needed to release
    // them.
    freeResultVectors();
    layout.resultRowLength = m + 5 * c.nx + 1;
    layout.leftLimitLength = m;
    if (!allocate(&layout.resultRow, layout.resultRowLength, stDouble) ||
        !allocate(&layout.leftLimit, layout.leftLimitLength, stDouble)) {
        freeResultVectors();
        *status = 1;
        return;
    }
    c.resultRowIndex = layout.resultRow;
    // With the row at 100 and nx = 2, nu = 1, ny = 1, nz = 0, nw = 3, x starts at 101, u at 103, y
    // at 104 and w at 105. The derivative argument follows at 108 and 109, which fills m = 10
    // elements.
    c.xIndex = layout.resultRow + 1;
    c.uIndex = c.xIndex + c.nx;
    c.yIndex = c.uIndex + c.nu;
    c.wIndex = c.yIndex + c.ny + c.nz;
    // The model's derivative vector lies in leftLimit and not in the result row, at the same
    // offset as the derivative argument there. Evaluating into it therefore leaves the argument
    // untouched.
    c.xdIndex = layout.leftLimit + 1 + c.nx + c.nu + c.ny + c.nz + c.nw;

    ExperimentBlock& e = c.experiment;
    // The stop time, increment and interval count have already been reconciled by QXUSE when the
    // call comes from blockSetup.
    e.StopTime = blockDoubles[0];
    e.Increment = blockDoubles[1];
    e.Tolerance = blockDoubles[5];
    e.MaxFixedStep = blockDoubles[7];
    e.nInterval = blockIntegers[5];
    MethodBlock& k = c.method;
    k.h0 = blockDoubles[2];
    k.hmin = blockDoubles[3];
    k.hmax = blockDoubles[4];
    k.delaym = blockDoubles[6];
    k.fmax = blockIntegers[0];
    k.ordmax = blockIntegers[1];
    k.dense = blockIntegers[3];
    k.grid = k.nt = k.evgrid = k.evu = k.fexcep = k.shared = 1;
    k.evuord = k.error = k.xd0c = k.debug = 0;
    // A Jacobian of the model is used by default only if it declares one and is not of kind 2.
    k.jac = slot(info, blockInfoJacobian) != 0 && slot(info, blockInfoModelType) != 2 ? 1 : 0;
    k.f3 = c.nf3 > 0 ? 1 : 0;
    k.f4 = c.nf4 > 0 ? 1 : 0;
    k.f5 = dim[15] > 0 ? 1 : 0;
    k.pdebug = 100;
    k.eviter = 20;
    // With the roundoff of 1e-14 set in blockSetup this gives 1e-12.
    k.teps = 100 * c.unitRoundoff;
    k.eveps = 1e-10;
    k.tscale = 1.0;
    k.memkey = 2473;
    SettingsBlock& s = c.settings;
    s.lx = s.lu = s.ly = s.lw = s.la = s.lres = s.lform = 1;
    s.lxd = s.lz = s.lperf = s.levent = s.lshare = 0;
    s.lprec = blockIntegers[4] == 2 ? 0 : 1;
    // A failure here leaves the result vectors allocated; blockSetup releases them when it sees
    // the status.
    setupIntegrationVectors(info, dim, blockIntegers[2], status);
}

void freeResultVectors()
{
    BlockState& layout = blockState();
    release(&layout.resultRow, layout.resultRowLength, stDouble);
    release(&layout.leftLimit, layout.leftLimitLength, stDouble);
    RuntimeContext& c = *getRuntimeContext();
    // These indexes point into the released vectors. Clearing them matters to modelVectors, which
    // tests wIndex for 0.
    c.resultRowIndex = c.xIndex = c.uIndex = c.yIndex = c.wIndex = c.xdIndex = 0;
}

void freeBlockVectors()
{
    RuntimeContext& c = *getRuntimeContext();
    BlockState& b = blockState();
    freeResultVectors();
    freeIntegrationVectors();
    // The recorded length is used and not c.nx, because c.nx is set only in setupBlockVectors and
    // may not fit the vectors when QXUSE has failed.
    release(&c.startStatesIndex, b.startVectorLength, stDouble);
    release(&c.startDerivativesIndex, b.startVectorLength, stDouble);
    release(&c.stateScalesIndex, b.startVectorLength, stDouble);
    b.startVectorLength = 0;
    blockOptionsForgetStates();
    signalDefinitionsRelease();
    parameterDefinitionsRelease();
    c.parameterIndex = 0;
    // The first record points into the IUSER area, so the records are withdrawn before the areas
    // are freed.
    setInfoRecords(nullptr, nullptr);
    freeArea(baDUSER, stDouble);
    freeArea(baIUSER, stInteger);
    // QXUSE leaves this area at index 0 and length 0, for which the release does nothing.
    freeArea(baLUSER, stInteger);
}
