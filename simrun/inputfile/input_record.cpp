// The experiment record's copies to and from the run-time context.
#include "simrun/inputfile/input_record.h"

#include "simrun/storage/typed_storage.h"

// Moves values between an InputRecord and the run-time context in both directions, and puts the
// final values of a run back into a record. The functions handle the blocks or times first and
// then walk the start-value rows once, pairing rows with context vectors by category and running
// position. Row order within a category is the only link between a row and its element, as no
// names are compared. The vectors are reached by work-storage index, so indices and counts must be
// set before a call.
int32_t jacobianAboveOne = 0;

namespace {

// One running index per category over a vector of `count` doubles.
struct CategoryVector {
    double* data;
    int32_t count;
    int32_t next = 0;
    // Advances even past the end, where it yields null and the caller skips the copy. With count 2
    // the calls give elements 0 and 1, then null.
    double* take() { return next < count ? &data[next++] : (++next, nullptr); }
};

CategoryVector vectorOf(int64_t index, int32_t count)
{
    // Index 0 means no vector; the count becomes 0 too, so take() never touches the null data.
    return CategoryVector{index != 0 ? workDoubles(index) : nullptr, index != 0 ? count : 0};
}

} // namespace

void contextToInputRecord(InputRecord* record)
{
    if (record == nullptr)
        return;
    RuntimeContext& c = *getRuntimeContext();
    record->experiment = c.experiment;
    record->method = c.method;
    record->settings = c.settings;
    record->nGrid = 0;
    // The pointer is dropped, not freed, so a grid the record owns must be released or held
    // elsewhere before the call.
    record->gridValues = nullptr;
    if (c.services.registryToRecord != nullptr)
        c.services.registryToRecord(record);
    if (record->rows == nullptr)
        return;
    CategoryVector parameters = vectorOf(c.parameterIndex, c.nDoubleParams);
    CategoryVector states = vectorOf(c.startStatesIndex, c.nx);
    CategoryVector scales = vectorOf(c.stateScalesIndex, c.nx);
    CategoryVector derivatives = vectorOf(c.startDerivativesIndex, c.nx);
    for (int32_t i = 0; i < record->nRows; ++i) {
        StartValueRow& row = record->rows[i];
        double* v = nullptr;
        switch (row.category) {
        case svParameter:
            v = parameters.take();
            break;
        case svState:
            v = states.take();
            // Taken once per state row to stay in step with states; the 1.0 goes into the context,
            // not the record.
            if (double* s = scales.take())
                *s = 1.0;
            break;
        case svDerivative:
            v = derivatives.take();
            break;
        default:
            break;
        }
        if (v != nullptr)
            row.value = *v;
    }
}

void inputRecordToContext(const InputRecord* record)
{
    if (record == nullptr)
        return;
    RuntimeContext& c = *getRuntimeContext();
    // Saved before the method block is overwritten, since the old value decides whether the
    // record's jac counts. Context 0 and record 2 give 0; context 1 and record 2 give 2, which
    // also sets jacobianAboveOne.
    const int32_t contextJac = c.method.jac;
    c.currentTime = record->experiment.StartTime;
    c.experiment = record->experiment;
    c.method = record->method;
    c.settings = record->settings;
    c.method.jac = contextJac != 0 ? record->method.jac : 0;
    if (c.method.jac > 1)
        jacobianAboveOne = 1;
    c.gridCount = record->nGrid >= 1 ? record->nGrid : 0;
    if (c.gridCount >= 1)
        c.gridIndex = workIndexOf(record->gridValues, stDouble);
    // Ensures that a positive gridCount comes with a non-zero gridIndex.
    if (c.gridIndex == 0)
        c.gridCount = 0;
    if (record->rows != nullptr) {
        CategoryVector parameters = vectorOf(c.parameterIndex, c.nDoubleParams);
        CategoryVector states = vectorOf(c.startStatesIndex, c.nx);
        CategoryVector scales = vectorOf(c.stateScalesIndex, c.nx);
        CategoryVector derivatives = vectorOf(c.startDerivativesIndex, c.nx);
        for (int32_t i = 0; i < record->nRows; ++i) {
            const StartValueRow& row = record->rows[i];
            switch (row.category) {
            case svParameter:
                if (double* v = parameters.take())
                    *v = row.value;
                break;
            case svState:
                if (double* v = states.take())
                    *v = row.value;
                if (double* s = scales.take())
                    *s = row.nominal > 0 ? row.nominal : 1.0;
                break;
            case svDerivative:
                if (double* v = derivatives.take())
                    *v = row.value;
                break;
            case svString:
                if (c.services.storeStringEntry != nullptr)
                    c.services.storeStringEntry(i, record);
                break;
            default:
                break;
            }
        }
    }
    // Comes after the row loop, so the hook sees the new values; it also runs for a record without
    // rows.
    if (c.services.parametersReplaced != nullptr)
        c.services.parametersReplaced();
}

void finalValuesToInputRecord(InputRecord* record)
{
    if (record == nullptr)
        return;
    RuntimeContext& c = *getRuntimeContext();
    ExperimentBlock& e = record->experiment;
    // StopTime goes first because it needs the old StartTime. A window 0 to 10 with the current
    // time at 4 becomes 4 to 14, keeping its length.
    e.StopTime = e.StopTime - e.StartTime + c.currentTime;
    e.StartTime = c.currentTime;
    if (c.services.registryToRecord != nullptr)
        c.services.registryToRecord(record);
    if (record->rows == nullptr)
        return;
    CategoryVector parameters = vectorOf(c.parameterIndex, c.nDoubleParams);
    // Final values come from the x and xd vectors, not from the start vectors the other two
    // functions use.
    CategoryVector states = vectorOf(c.xIndex, c.nx);
    CategoryVector derivatives = vectorOf(c.xdIndex, c.nx);
    CategoryVector outputs = vectorOf(c.yIndex, c.ny);
    CategoryVector inputs = vectorOf(c.uIndex, c.nu);
    CategoryVector auxiliaries = vectorOf(c.wIndex, c.nw);
    for (int32_t i = 0; i < record->nRows; ++i) {
        StartValueRow& row = record->rows[i];
        double* v = nullptr;
        uint8_t kind = 0;
        switch (row.category) {
        case svParameter:
            v = parameters.take();
            kind = 0;
            break;
        case svState:
            v = states.take();
            kind = 3;
            break;
        case svDerivative:
            v = derivatives.take();
            kind = 3;
            break;
        case svOutput:
            v = outputs.take();
            kind = 3;
            break;
        case svInput:
            v = inputs.take();
            kind = 0;
            break;
        case svAuxiliary:
            v = auxiliaries.take();
            kind = 3;
            break;
        default:
            continue;
        }
        if (v != nullptr)
            row.value = *v;
        // Set even when the vector had no element left and the value stayed as it was.
        row.kind = kind;
    }
}
