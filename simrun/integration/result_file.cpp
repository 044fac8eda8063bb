// The trajectory file of the results over the registry's result selection.
#include "simrun/integration/result_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simrun/block/block_state.h"
#include "simrun/integration/input_signals.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/result_selection.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/trajectory/trajectory.h"

namespace {

// The largest finite float. clampToFloat limits to it because converting a double beyond the float
// range is undefined in C++.
const float kFloatMax = 3.4028235e38f;

// State of the one open result file. resultFileOpen fills it, appendRow writes through out with
// the row buffers, and releaseAll puts every field back to its initial value. The row buffers have
// columns elements, and element 0 is time, so valueIndex[i] belongs to element i + 1.
struct ResultFile {
    Atrajectory* trajectory = nullptr;
    amatOutFile out{};
    std::vector<int32_t> valueIndex; // per column after time: 1-based over the value vector
    std::vector<float> floatRow;
    std::vector<double> doubleRow;
    int32_t columns = 0;
    bool open = false, runMark = false;
};

ResultFile result;

// A null text becomes an empty string, so a null return means only that malloc failed. The caller
// owns the copy.
char* copyText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    char* s = static_cast<char*>(std::malloc(n + 1));
    if (s != nullptr)
        std::memcpy(s, t, n + 1);
    return s;
}

// A char matrix of the texts, its rows allocated with malloc.
bool fillText(amatrix* m, const std::vector<const char*>& rows)
{
    const int32_t n = static_cast<int32_t>(rows.size());
    // At least one element is requested, since calloc of zero elements may return null and would
    // look like a failure.
    char** data = static_cast<char**>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(char*)));
    if (data == nullptr)
        return false;
    int32_t longest = 0;
    for (int32_t i = 0; i < n; ++i) {
        data[i] = copyText(rows[i]);
        if (data[i] == nullptr) {
            // Only the rows before i hold copies here. The matrix m is not touched until all rows
            // exist, so on failure it stays as it was.
            for (int32_t k = 0; k < i; ++k)
                std::free(data[k]);
            std::free(data);
            return false;
        }
        longest = std::max<int32_t>(longest, static_cast<int32_t>(std::strlen(data[i])));
    }
    m->data = data;
    m->nrow = n;
    // The width is the longest text without its terminator: "x" and "speed" give 5.
    m->ncol = longest;
    return true;
}

// The registry's selection options from the run's settings: lx, lxd, lu, ly,
// lz, lw choose the signal categories, la the aliases and lperf the protected
// variables.
ResultSelectionOptions selectionOptions(int32_t indexAbscissa)
{
    const RuntimeContext& c = *getRuntimeContext();
    const SettingsBlock& s = c.settings;
    ResultSelectionOptions o;
    // A setting switches its option on only when it is exactly 1; a 2 counts as off. Options and
    // categories not assigned here keep the defaults of ResultSelectionOptions.
    o.storeAliases = s.la == 1 ? 1 : 0;
    o.storeProtected = s.lperf == 1 ? 1 : 0;
    o.indexAbscissa = indexAbscissa;
    o.startTime = c.experiment.StartTime;
    o.stopTime = c.experiment.StopTime;
    o.storeCategory[rcIndicatorOrTime] = s.lz == 1 ? 1 : 0;
    o.storeCategory[rcState] = s.lx == 1 ? 1 : 0;
    o.storeCategory[rcDerivative] = s.lxd == 1 ? 1 : 0;
    o.storeCategory[rcOutput] = s.ly == 1 ? 1 : 0;
    o.storeCategory[rcInput] = s.lu == 1 ? 1 : 0;
    o.storeCategory[rcAuxiliary] = s.lw == 1 ? 1 : 0;
    return o;
}

// Resets the run mark too, so resultFileMarkRun has an effect only when called after
// resultFileOpen.
void releaseAll()
{
    if (result.trajectory != nullptr)
        atrajDelete(result.trajectory);
    result = ResultFile{};
}

// Prints what globalMessageBuffer holds at this moment, so call it directly after the failed
// trajectory call. The constant 1 lets callers return the result as their own error code.
int32_t failWithLibraryMessage()
{
    printMessage(msgError, globalMessageBuffer);
    return 1;
}

} // namespace

float clampToFloat(double value)
{
    if (value >= static_cast<double>(kFloatMax))
        return kFloatMax;
    if (value < -static_cast<double>(kFloatMax))
        return -kFloatMax;
    return static_cast<float>(value);
}

int32_t resultFileOpen(const char* fileName, int32_t inputSignalFlag)
{
    RuntimeContext& c = *getRuntimeContext();
    const SettingsBlock& s = c.settings;
    releaseAll();
    if (s.lres != 1) {
        // miChangeCounter counts from 1, hence the - 1. Without a file there is no first write to
        // wait for, so the status is allowed at once.
        getModelInfoRecord()[miChangeCounter - 1] = 0;
        c.statusAllowed = 1;
        return 0;
    }
    ResultSelection sel;
    if (registryRecordsUsed() <= 0 || registrySelectResults(selectionOptions(inputSignalFlag), &sel) != 0)
        return 1;
    // The element type is fixed here for the constants, the trajectory and all later rows.
    const bool doubles = s.lprec == 1;
    Atrajectory* t = atrajNew(2, doubles ? 1 : 0);
    if (t == nullptr || t->nData != 2) {
        if (t != nullptr)
            atrajDelete(t);
        printMessage(msgError, "Not enough storage for result data\n");
        return 1;
    }
    // From here on result owns the trajectory, and each error path below must go through
    // releaseAll.
    result.trajectory = t;
    result.columns = sel.timeColumns;
    result.valueIndex = sel.valueIndexes;
    try {
        result.floatRow.assign(static_cast<size_t>(result.columns), 0.0f);
        result.doubleRow.assign(static_cast<size_t>(result.columns), 0.0);
    } catch (...) {
        printMessage(msgError, "Not enough storage for work arrays\n");
        releaseAll();
        return 1;
    }
    getModelInfoRecord()[miChangeCounter - 1] = s.lw;
    // Signals, descriptions, data information (column-major, four columns).
    const int32_t rows = static_cast<int32_t>(sel.names.size());
    int32_t* info = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * static_cast<size_t>(rows)));
    // The && chain stops at the first failure; info still belongs to this function then and is
    // released by the free below.
    bool ok = info != nullptr && fillText(&t->name, sel.names) && fillText(&t->description, sel.descriptions);
    if (ok) {
        // Element (i, k) lies at i + k * rows: with 3 rows, row 1 of column 2 is element 7.
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t k = 0; k < 4; ++k)
                info[i + k * rows] = sel.dataInfo[static_cast<size_t>(i)][k];
        t->info.data = info;
        t->info.nrow = rows;
        t->info.ncol = 4;
        // Ownership has passed to the trajectory; the null pointer turns the later free into a
        // no-op.
        info = nullptr;
        // Constants: the start time (and the stop time) with the constant values.
        amatrix& d1 = t->data[0];
        const size_t elements = sel.constants.size();
        // One element is the minimum, so that a null pointer can only mean lack of memory.
        void* data = std::malloc((doubles ? sizeof(double) : sizeof(float)) * (elements > 0 ? elements : 1));
        ok = data != nullptr;
        if (ok) {
            for (size_t i = 0; i < elements; ++i) {
                if (doubles)
                    static_cast<double*>(data)[i] = sel.constants[i];
                else
                    static_cast<float*>(data)[i] = clampToFloat(sel.constants[i]);
            }
            d1.data = data;
            d1.nrow = sel.constantRows;
            d1.ncol = sel.constantColumns;
            // The time-varying matrix starts with its width but no rows; appendRow adds them one
            // at a time.
            t->data[1].nrow = 0;
            t->data[1].ncol = result.columns;
        }
    }
    std::free(info);
    if (!ok) {
        printMessage(msgError, "Not enough storage for result data\n");
        releaseAll();
        return 1;
    }
    const int format = s.lform != 0 ? 1 : 0;
    // Fills result.out, through which the later row writes and the final atrajWriteEnd reach the
    // file.
    if (atrajWrite(fileName, t, 1, format, &result.out) != 0) {
        failWithLibraryMessage();
        releaseAll();
        return 1;
    }
    result.open = true;
    c.statusAllowed = 1;
    return 0;
}

namespace {

// Writes time from vector[0] and then the selected values. valueIndex is used without subtracting
// 1 because element 0 of the vector is time: a first entry of 5 puts vector[5] into the second
// column.
int32_t appendRow(const double* vector)
{
    ResultFile& r = result;
    // Must give the same answer as in resultFileOpen, which chose the element type of the file, so
    // lprec may not change while the file is open.
    const bool doubles = getRuntimeContext()->settings.lprec == 1;
    int rc = 0;
    if (doubles) {
        r.doubleRow[0] = vector[0];
        for (size_t i = 0; i < r.valueIndex.size(); ++i)
            r.doubleRow[i + 1] = vector[r.valueIndex[i]];
        rc = atrajPutRowD(&r.out, r.doubleRow.data());
    } else {
        r.floatRow[0] = clampToFloat(vector[0]);
        for (size_t i = 0; i < r.valueIndex.size(); ++i)
            r.floatRow[i + 1] = clampToFloat(vector[r.valueIndex[i]]);
        rc = atrajPutRowR(&r.out, r.floatRow.data());
    }
    if (rc != 0)
        return failWithLibraryMessage();
    getRuntimeContext()->statusAllowed = 1;
    return 0;
}

} // namespace

int32_t resultFileWriteRow()
{
    RuntimeContext& c = *getRuntimeContext();
    if (c.settings.lres != 1 || c.resultRowPending == 0 || !result.open)
        return 0;
    // The mark is cleared before writing, so a row that fails is not tried again on the next call.
    const int32_t pending = c.resultRowPending;
    c.resultRowPending = 0;
    // With 2 pending, two rows are written: the left-limit vector, then the current result row. If
    // the first fails, the second is not attempted.
    if (pending == 2 && appendRow(workDoubles(blockState().leftLimit)) != 0)
        return 1;
    return appendRow(resultRowVector());
}

void resultFileClose()
{
    if (result.open) {
        // A failure here is only printed; the function has no result, and the storage is released
        // either way.
        if (atrajWriteEnd(&result.out, result.trajectory, 1) != 0)
            failWithLibraryMessage();
        result.open = false;
    }
    releaseAll();
}

void resultFileMarkRun() { result.runMark = true; }
bool resultFileRunMarked() { return result.runMark; }
bool resultFileOpened() { return result.open; }
// The flag lives in the runtime context and not in result, so the answer outlasts resultFileClose.
bool resultFileWritten() { return getRuntimeContext()->statusAllowed != 0; }
int32_t resultFileColumns() { return result.open ? result.columns : 0; }

// The two modes report differently: with a nonzero mode the outcome of the interface goes to *flag
// and the return value is 0, while mode 0 sets *flag to 0 and returns 2 on failure.
int32_t realTimeOutputRow(int32_t mode, double* nextPoint, int32_t* flag)
{
    const double* row = resultRowVector();
    if (mode != 0) {
        *flag = realTimeOutputWithParameters(row, blockDoubles(baDP), nextPoint);
        return 0;
    }
    *flag = 0;
    return realTimeOutput(row, nextPoint) != 0 ? 2 : 0;
}
