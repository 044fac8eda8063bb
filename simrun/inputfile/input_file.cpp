// Reader and writers of the input file, and the InputRecord operations.
#include "simrun/inputfile/input_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "simrun/inputfile/input_record.h"
#include "simrun/inputfile/method_settings.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/storage/typed_storage.h"

namespace {

// ---- the rows of experiment, method and settings ----------------------------

struct ExperimentRow {
    const char* name;
    // Exactly one of real and integer is set in each row and the other is null. Reader and writers
    // test real to decide which member of the block to use.
    double ExperimentBlock::*real;
    int32_t ExperimentBlock::*integer;
    // Goes into the written file as a comment, so a line break inside it must be followed by a #
    // to keep the next line a comment.
    const char* meaning;
};

// Rows of the current layout (versions 1.3 and 1.4).
const ExperimentRow kExperiment[7] = {
    {"StartTime", &ExperimentBlock::StartTime, nullptr,
     "Time at which integration starts\n#            (and linearization and trimming time)"},
    {"StopTime", &ExperimentBlock::StopTime, nullptr, "Time at which integration stops"},
    {"Increment", &ExperimentBlock::Increment, nullptr, "Communication step size, if > 0"},
    {"nInterval", nullptr, &ExperimentBlock::nInterval, "Number of communication intervals, if > 0"},
    {"Tolerance", &ExperimentBlock::Tolerance, nullptr,
     "Relative precision of signals for\n#            simulation, linearization and trimming"},
    {"MaxFixedStep", &ExperimentBlock::MaxFixedStep, nullptr,
     "Maximum step size of fixed step size\n#            integrators, if > 0.0"},
    {"Algorithm", nullptr, &ExperimentBlock::Algorithm, "Integration algorithm as integer (1...15)"},
};
// The old layout: MaxFixedStep left out.
const int kOldExperiment[6] = {0, 1, 2, 3, 4, 6};

// All settings are 32-bit integers, so one member pointer is enough here, unlike in ExperimentRow.
struct SettingsRow {
    const char* name;
    int32_t SettingsBlock::*field;
    const char* meaning;
};

// The order is the row order of version 1.4 files, and the index tables below point into it.
// Moving a row would change the meaning of files already written.
const SettingsRow kSettings[13] = {
    {"lprec", &SettingsBlock::lprec, "0/1 do not/store result data in double"},
    {"lx", &SettingsBlock::lx, "0/1 do not/store x  (state variables)"},
    {"lxd", &SettingsBlock::lxd, "0/1 do not/store xd (derivative of states)"},
    {"lu", &SettingsBlock::lu, "0/1 do not/store u  (input     signals)"},
    {"ly", &SettingsBlock::ly, "0/1 do not/store y  (output    signals)"},
    {"lz", &SettingsBlock::lz, "0/1 do not/store z  (indicator signals)"},
    {"lw", &SettingsBlock::lw, "0/1 do not/store w  (auxiliary signals)"},
    {"la", &SettingsBlock::la, "0/1 do not/store a  (alias     signals)"},
    {"lperf", &SettingsBlock::lperf, "0/1 do not/store performance indicators"},
    {"levent", &SettingsBlock::levent, "0/1 do not/store event point"},
    {"lres", &SettingsBlock::lres, "0/1 do not/store results on result file"},
    {"lshare", &SettingsBlock::lshare, "0/1 do not/store info data for shared memory on dsshare.txt"},
    {"lform", &SettingsBlock::lform,
     "0/1 ASCII/Matlab-binary storage format of results\n#            (for simulation/linearization; not for "
     "trimming)"},
};
// Settings rows stored by each version (indexes into kSettings).
const int kSettings14[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Versions 1.1 to 1.3 have no la row (index 7), so everything after lw sits one row earlier in the
// file than in version 1.4.
const int kSettings11[12] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
// Version 1.0 also lacks lres and lshare (indexes 10 and 11), so lform follows levent directly.
const int kSettings10[10] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 12};

// The reader uses the index of a version here as its number: 1.0 is 0 and 1.4 is 4. Its
// comparisons, such as v < 3 for files before 1.3, depend on this order.
const char* const kVersions[5] = {"1.0", "1.1", "1.2", "1.3", "1.4"};

// ---- helpers -----------------------------------------------------------------

void setMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into the shared message buffer without printing. The caller that sees the failure prints
// it, as loadInputFile does; a later message replaces an earlier one, and text beyond the buffer
// is cut off.
void setMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(globalMessageBuffer, sizeof globalMessageBuffer, format, args);
    va_end(args);
}

// A double truncated to a 32-bit integer (NaN gives 0, the range is clamped).
int32_t truncated(double v)
{
    if (std::isnan(v))
        return 0;
    // The limits are tested before the cast because converting a double outside the integer range
    // is undefined. Inside the range the fraction is dropped, so -3.9 gives -3.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The nearest integer, halves away from zero, in the same safe range.
int32_t rounded(double v)
{
    if (std::isnan(v))
        return 0;
    // Adding or subtracting a half before rounding toward zero gives 3 for 2.5 and -3 for -2.5.
    // truncated then applies the range limits.
    return truncated(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// A null text is copied as an empty string, so a null result can only mean that memory ran out.
// The copy comes from malloc and must be released with std::free.
char* copyText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    char* s = static_cast<char*>(std::malloc(n + 1));
    if (s != nullptr)
        std::memcpy(s, t, n + 1);
    return s;
}

// A string-valued copy whose failure ends the program.
char* copyOrExit(const char* text)
{
    char* s = copyText(text);
    if (s == nullptr) {
        printMessage(msgError, "Not enough memory to copy a string value of the input file\n");
        // The caller has no failure path for this case, so the program ends with code 2 instead of
        // returning null.
        std::exit(2);
    }
    return s;
}

void freeTexts(char** texts, int32_t n)
{
    if (texts == nullptr)
        return;
    // Null entries do no harm, so a table whose filling stopped half way can be released with its
    // full row count.
    for (int32_t i = 0; i < n; ++i)
        std::free(texts[i]);
    std::free(texts);
}

void allocationMessage()
{
    // Falls back to the text for ENOMEM when errno is 0, so that the message does not report
    // success as the reason.
    setMessage("Not possible to allocate enough storage for mevrun input:\n%.400s\n",
               std::strerror(errno != 0 ? errno : ENOMEM));
}

// The matrices the reader knows, in one table.
enum MatrixSlot {
    // These values index kMatrices as well as the arrays m and items in Matrices, so the
    // enumerators and the rows of kMatrices must stay in the same order.
    mExperiment,
    mMethod,
    mSettings,
    mDim,
    mParamNames,
    mParam,
    mXNames,
    mX0,
    mXd0,
    mXscale,
    mTgrid,
    mInitialName,
    mInitialValue,
    mInitialDescription,
    mCount
};

struct MatrixSpec {
    const char* name;
    int32_t type;
    int32_t nrow; // > 0 exactly, < 0 at most, 0 any
    int32_t ncol;
    // Slot of the matrix whose row count this one has to share; x0, for instance, goes with
    // x_names.
    int32_t sameRowsAs; // -1 none
};

// The negative limits let shorter matrices through: an experiment matrix may have 6 rows, as in
// the old layout, or 7. The limits must not exceed the member arrays of Matrices that receive the
// data.
const MatrixSpec kMatrices[mCount] = {
    {"experiment", doubleMatrix, -7, 1, -1},
    {"method", doubleMatrix, -kMethodSettingCount, 1, -1},
    {"settings", integerMatrix, -13, 1, -1},
    {"dim", integerMatrix, 4, 1, -1},
    {"param_names", charMatrix, 0, 0, -1},
    {"param", doubleMatrix, 0, 1, mParamNames},
    {"x_names", charMatrix, 0, 0, -1},
    {"x0", doubleMatrix, 0, 1, mXNames},
    {"xd0", doubleMatrix, 0, 1, mXNames},
    {"xscale", doubleMatrix, 0, 1, mXNames},
    {"tgrid", doubleMatrix, 0, 1, -1},
    {"initialName", charMatrix, 0, 0, -1},
    {"initialValue", doubleMatrix, 0, 6, mInitialName},
    {"initialDescription", charMatrix, 0, 0, mInitialName},
};

struct Matrices {
    amatrix m[mCount];
    // Each item points to its matrix in m, so an object has to stay where it was built; a copied
    // one would still refer to the matrices of the original.
    amatItem items[mCount];
    // Storage of the matrices read with a row limit (the library fills it).
    double experiment[7] = {}, method[kMethodSettingCount] = {};
    int32_t settings[13] = {}, dim[4] = {};
    Matrices()
    {
        for (int k = 0; k < mCount; ++k) {
            amatInit(&m[k]);
            m[k].name = copyText(kMatrices[k].name);
            m[k].type = kMatrices[k].type;
            // A matrix tied to another starts with an open row count of 0, and the tie itself goes
            // into its item below.
            m[k].nrow = kMatrices[k].sameRowsAs >= 0 ? 0 : kMatrices[k].nrow;
            m[k].ncol = kMatrices[k].ncol;
            items[k] = amatItem{&m[k],
                                0,
                                kMatrices[k].sameRowsAs >= 0 ? 1 : 0,
                                0,
                                kMatrices[k].sameRowsAs >= 0 ? kMatrices[k].sameRowsAs : 0,
                                0,
                                0};
        }
        // These four have a known largest size and are read into the member arrays, so the reader
        // needs no heap storage for them.
        m[mExperiment].data = experiment;
        m[mMethod].data = method;
        m[mSettings].data = settings;
        m[mDim].data = dim;
    }
    ~Matrices()
    {
        // The data of these four lies inside this object and not on the heap, so the pointers are
        // cleared before amatFree gets to see them.
        for (int k : {mExperiment, mMethod, mSettings, mDim})
            m[k].data = nullptr;
        for (amatrix& x : m)
            amatFree(&x);
    }
    // A matrix that is in the file but has no rows counts as absent, so code behind this test can
    // rely on at least one row.
    bool has(int k) const { return items[k].found != 0 && m[k].nrow > 0; }
    int32_t rows(int k) const { return has(k) ? m[k].nrow : 0; }
    double real(int k, int32_t i, int32_t j = 0) const
    {
        // Values are stored column by column with indexes from 0: in a matrix of 10 rows, row 2 of
        // column 4 is element 2 + 4 * 10 = 42. The 64-bit product keeps large matrices from
        // overflowing.
        return static_cast<const double*>(m[k].data)[i + static_cast<int64_t>(j) * m[k].nrow];
    }
    int32_t integer(int k, int32_t i) const { return static_cast<const int32_t*>(m[k].data)[i]; }
    const char* text(int k, int32_t i) const
    {
        // An absent matrix and a null row both read as an empty string, so callers need no test of
        // their own.
        if (!has(k))
            return "";
        const char* t = static_cast<char**>(m[k].data)[i];
        return t != nullptr ? t : "";
    }
};

// The row of `names` equal to `name`, searching from after the previous
// match round to it; -1 when there is none.
int32_t findRow(char** names, int32_t n, const char* name, int32_t* cursor)
{
    for (int32_t k = 0; k < n; ++k) {
        // With 5 rows and the cursor at 3 the order is 4, 0, 1, 2, 3. A file in the model's order
        // thus matches at the first comparison, and a repeated name goes on to the next row of
        // that name. A cursor of -1 starts at row 0.
        const int32_t i = (*cursor + 1 + k) % n;
        if (names[i] != nullptr && std::strcmp(names[i], name) == 0) {
            *cursor = i;
            return i;
        }
    }
    return -1;
}

// initialValue column 1 into kind and weight.
void decodeType(double v, StartValueRow& row)
{
    // About 2.2e-14; type values closer to zero than this count as zero, which means free.
    const double eps = 25.0 * std::ldexp(1.0, -50);
    if (v > eps) {
        row.kind = 2;
        row.weight = v;
    } else if (v < -eps) {
        // The file writes -1 for fixed and -2 for continue, and the limit half way between them
        // tolerates inexact numbers.
        row.kind = v < -1.5 ? 3 : 0;
        row.weight = 0;
    } else {
        row.kind = 1;
        row.weight = 0;
    }
}

double encodeType(const StartValueRow& row)
{
    // The reverse of decodeType. Kinds 1 and 2 both write the weight, so a free row comes out as
    // type 0 because decodeType gave it the weight 0.
    return row.kind == 0 ? -1.0 : row.kind == 3 ? -2.0 : row.weight;
}

bool allocateTables(InputRecord* r, int32_t n)
{
    // At least one element is requested, so that null always means failure and not an empty table.
    // The zeroed entries let a partly filled table be freed.
    r->names = static_cast<char**>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(char*)));
    r->descriptions = static_cast<char**>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(char*)));
    r->rows =
        static_cast<StartValueRow*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(StartValueRow)));
    // Ownership and row count are set before the check, so that freeInputRecord can clean up when
    // only some of the three allocations worked. Tables the record already had are not released
    // here.
    r->ownsTables = 1;
    r->nRows = n;
    if (r->names == nullptr || r->descriptions == nullptr || r->rows == nullptr) {
        allocationMessage();
        return false;
    }
    return true;
}

void freeTables(InputRecord* r)
{
    // Tables that belong to someone else are only forgotten. nRows must still be the count they
    // were allocated with, since it tells how many texts to free.
    if (r->ownsTables != 0) {
        freeTexts(r->names, r->nRows);
        freeTexts(r->descriptions, r->nRows);
        std::free(r->rows);
    }
    r->names = r->descriptions = nullptr;
    r->rows = nullptr;
    r->ownsTables = 0;
}

void freeGrid(InputRecord* r)
{
    if (r->nGrid > 0 && r->gridValues != nullptr) {
        // The grid lives in the typed work storage, which is freed by index, so the pointer is
        // turned back into its index first. An index of 0 skips the release, and the record just
        // drops the pointer.
        int64_t index = workIndexOf(r->gridValues, stDouble);
        int32_t length = r->nGrid, one = 1, type = stDouble;
        if (index != 0)
            storageFree(&index, &length, &one, &type);
    }
    r->nGrid = 0;
    r->gridValues = nullptr;
}

// Start values of versions below 1.2 (param and x0).
bool readOldStartValues(const Matrices& f, InputRecord* r, bool fresh, const char* file)
{
    const int32_t np = f.rows(mParam), nx = f.rows(mX0);
    if (fresh) {
        // A file without parameters and states is not an error; the new record then stays without
        // tables.
        if (np == 0 && nx == 0)
            return true;
        // Old files hold no derivatives, so rows for them are added after the states. With 3
        // parameters and 2 states there are 7 rows: 0 to 2 parameters, 3 and 4 states, 5 and 6
        // derivatives.
        if (!allocateTables(r, np + 2 * nx))
            return false;
        for (int32_t i = 0; i < np + 2 * nx; ++i) {
            StartValueRow& row = r->rows[i];
            const bool parameter = i < np, state = !parameter && i < np + nx;
            const char* name = parameter ? f.text(mParamNames, i) : state ? f.text(mXNames, i - np) : "";
            r->names[i] = copyText(name);
            r->descriptions[i] = copyText("");
            if (r->names[i] == nullptr || r->descriptions[i] == nullptr)
                return allocationMessage(), false;
            row.value = parameter ? f.real(mParam, i) : state ? f.real(mX0, i - np) : 0;
            // Parameters and states start as fixed, while the added derivatives are free and have
            // an empty name and the value 0.
            row.kind = parameter || state ? 0 : 1;
            row.category = parameter ? svParameter : state ? svState : svDerivative;
        }
        r->rowsByKind[rkParameters] = np;
        r->rowsByKind[rkStates] = nx;
        r->nDoubleParams = np;
        return true;
    }
    struct Part {
        int names, values;
        uint8_t category;
        const char* word;
    } parts[2] = {{mParamNames, mParam, svParameter, "parameter"}, {mXNames, mX0, svState, "state"}};
    for (const Part& p : parts) {
        // Each part starts its search at row 0 again; within a part the cursor follows the order
        // of the file.
        int32_t cursor = -1;
        for (int32_t i = 0; i < f.rows(p.values); ++i) {
            const char* name = f.text(p.names, i);
            const int32_t k = r->names != nullptr ? findRow(r->names, r->nRows, name, &cursor) : -1;
            if (k < 0) {
                // A name the model does not have is reported and skipped, so a file made for a
                // slightly different model can still be read.
                printMessageF(msgPlain, "... %s \"%.400s\" in file \"%.400s\" ignored (not in model).\n",
                              p.word, name, file);
                continue;
            }
            StartValueRow& row = r->rows[k];
            // The whole row is reset first, because old files carry only a value: limits, weight
            // and the other fields fall back to their defaults.
            row = StartValueRow{};
            row.value = f.real(p.values, i);
            row.kind = 0;
            row.category = p.category;
        }
    }
    return true;
}

// Start values of version 1.2 and later (initialName, initialValue).
bool readStartValues(const Matrices& f, InputRecord* r, bool fresh, const char* file)
{
    const int32_t n = f.rows(mInitialName);
    const bool values = f.has(mInitialValue), texts = f.has(mInitialDescription);
    if (fresh) {
        if (!allocateTables(r, n))
            return false;
        // Indexed directly by category, 1 to 8. The range check further down has to come before
        // the increment, or a bad number in the file would write outside the array.
        int32_t counts[9] = {};
        for (int32_t i = 0; i < n; ++i) {
            r->names[i] = copyText(f.text(mInitialName, i));
            r->descriptions[i] = copyText(f.text(mInitialDescription, i));
            if (r->names[i] == nullptr || r->descriptions[i] == nullptr)
                return allocationMessage(), false;
            StartValueRow& row = r->rows[i];
            const double c1 = values ? f.real(mInitialValue, i, 0) : 0;
            decodeType(c1, row);
            row.value = values ? f.real(mInitialValue, i, 1) : 0;
            row.minimum = values ? f.real(mInitialValue, i, 2) : 0;
            row.maximum = values ? f.real(mInitialValue, i, 3) : 0;
            // Without an initialValue matrix the category becomes 0 and fails the check below, so
            // a fresh read that finds names needs their values as well.
            const int32_t category = values ? rounded(f.real(mInitialValue, i, 4)) : 0;
            const int32_t type = values ? rounded(f.real(mInitialValue, i, 5)) : 0;
            // Category 7 is not assigned, which leaves 1 to 6 and 8.
            if (category < 1 || category > 8 || category == 7) {
                setMessage(
                    "Matrix \"initial\" on file \"%.400s\"\nhas wrong variable type (= %d) in row %d.\n",
                    file, category, i + 1);
                return false;
            }
            if (type < 0) {
                setMessage(
                    "Matrix \"initial\" on file \"%.400s\"\nhas wrong variable base type (= %d) in row "
                    "%d (must be >=0).\n",
                    file, type, i + 1);
                return false;
            }
            row.category = static_cast<uint8_t>(category);
            // Larger type numbers are held at the 16-bit maximum, so that the cast cannot turn
            // them into something else.
            row.dataType = static_cast<int16_t>(type > INT16_MAX ? INT16_MAX : type);
            row.nominal = 0;
            ++counts[category];
        }
        // Each state needs its derivative row, so unequal counts make the file unusable for
        // building the tables.
        if (counts[svState] != counts[svDerivative]) {
            setMessage("Matrix \"initial\" on file \"%.400s\" is wrong.\nnumber of states (=%d) is not "
                       "equal to number of state derivatives (=%d).\n",
                       file, counts[svState], counts[svDerivative]);
            return false;
        }
        // The doubled state count stands for states and derivatives together, which the check
        // above found equal. 4 parameters, 2 states, 2 derivatives and 1 output give 4 + 2 * 2 + 1
        // = 9 rows.
        const int32_t sum = counts[svString] + 2 * counts[svState] + counts[svAuxiliary] + counts[svInput] +
                            counts[svOutput] + counts[svParameter];
        if (sum != n) {
            setMessage("Matrix \"initial\" on file \"%.400s\" is wrong.\n(unexpected error; ni=%d, "
                       "ni_varType=%d).\n",
                       file, n, sum);
            return false;
        }
        r->rowsByKind[rkParameters] = counts[svParameter];
        r->rowsByKind[rkStates] = counts[svState];
        r->rowsByKind[rkInputs] = counts[svInput];
        r->rowsByKind[rkOutputs] = counts[svOutput];
        r->rowsByKind[rkAuxiliaries] = counts[svAuxiliary];
        r->nStrings = counts[svString];
        // All parameters are counted as double here, whatever data type their rows carry, and the
        // integer and logical counts are set to 0.
        r->nDoubleParams = counts[svParameter];
        r->nIntParams = r->nLogicalParams = 0;
        return true;
    }
    // Merging into an existing record: rows are found by name, and only type, value and limits
    // come from the file. Category, data type and nominal value stay those of the model.
    int32_t cursor = -1;
    for (int32_t i = 0; i < n; ++i) {
        const char* name = f.text(mInitialName, i);
        const int32_t k = r->names != nullptr ? findRow(r->names, r->nRows, name, &cursor) : -1;
        if (k < 0) {
            printMessageF(msgPlain,
                          "... initial variable \"%.400s\" in file \"%.400s\" ignored (not in model).\n",
                          name, file);
            continue;
        }
        StartValueRow& row = r->rows[k];
        if (values) {
            decodeType(f.real(mInitialValue, i, 0), row);
            row.value = f.real(mInitialValue, i, 1);
            row.minimum = f.real(mInitialValue, i, 2);
            row.maximum = f.real(mInitialValue, i, 3);
        }
        // A string parameter keeps its text in the description column, so only such rows take the
        // description from the file; the others keep the model's own.
        if (row.category == svString && texts && r->descriptions != nullptr) {
            char* copy = copyOrExit(f.text(mInitialDescription, i));
            std::free(r->descriptions[k]);
            r->descriptions[k] = copy;
        }
    }
    return true;
}

} // namespace

// ---- the record ----------------------------------------------------------------

void inputRecordDefaults(InputRecord* record)
{
    if (record == nullptr)
        return;
    *record = InputRecord{};
    ExperimentBlock& e = record->experiment;
    // Fields not set in this function keep the initial values of their declarations. The
    // assignment above also drops grid and table pointers without freeing them, so a record that
    // owns any must go through freeInputRecord first.
    e.nInterval = 100;
    e.Tolerance = 1e-4;
    e.Algorithm = 8;
    MethodBlock& m = record->method;
    m.grid = m.nt = m.evgrid = m.evu = m.fexcep = m.shared = 1;
    m.dense = 3;
    m.pdebug = 100;
    m.teps = 2e-14;
    m.eveps = 1e-10;
    m.eviter = 20;
    m.delaym = 1e-6;
    m.tscale = 1.0;
    m.memkey = 2473;
    SettingsBlock& s = record->settings;
    s.lx = s.ly = s.lw = s.la = s.lres = s.lform = 1;
}

InputRecord* newInputRecord()
{
    // The record comes from malloc, so its owner releases it with freeInputRecord for the contents
    // and then std::free for the record itself. The placement new below starts its lifetime with
    // the member defaults.
    auto* record = static_cast<InputRecord*>(std::malloc(sizeof(InputRecord)));
    if (record == nullptr) {
        allocationMessage();
        return nullptr;
    }
    new (record) InputRecord{};
    inputRecordDefaults(record);
    return record;
}

void freeInputRecord(InputRecord* record)
{
    if (record == nullptr)
        return;
    freeGrid(record);
    // Has to run before nRows is set to 0 below, because freeTables needs the old count. The
    // record itself stays allocated, and a second call finds nothing left to release.
    freeTables(record);
    for (int32_t& n : record->rowsByKind)
        n = 0;
    record->nRows = 0;
    record->nStrings = 0;
}

InputRecord* copyInputRecord(const InputRecord* record)
{
    if (record == nullptr)
        return nullptr;
    InputRecord* copy = newInputRecord();
    if (copy == nullptr)
        return nullptr;
    *copy = *record;
    // The assignment above copied the source's pointers. They are cleared before anything is
    // allocated, so that the failure path can free only what belongs to the copy.
    copy->gridValues = nullptr;
    copy->nGrid = 0;
    copy->names = copy->descriptions = nullptr;
    copy->rows = nullptr;
    copy->ownsTables = 0;
    bool ok = true;
    if (record->nGrid > 0 && record->gridValues != nullptr) {
        int64_t index = 0;
        int32_t length = record->nGrid, one = 1, type = stDouble, error = 0;
        // The copy gets a block of its own in the work storage, so freeing one record leaves the
        // grid of the other intact.
        storageAlloc(&index, &length, &one, &type, &error);
        ok = error == 0;
        if (ok) {
            std::memcpy(workDoubles(index), record->gridValues, sizeof(double) * static_cast<size_t>(length));
            copy->gridValues = workDoubles(index);
            copy->nGrid = length;
        }
    }
    if (ok && record->rows != nullptr) {
        ok = allocateTables(copy, record->nRows);
        for (int32_t i = 0; ok && i < record->nRows; ++i) {
            // A row can be assigned as a whole, but names and descriptions need new strings
            // because each record frees its own.
            copy->rows[i] = record->rows[i];
            copy->names[i] = copyText(record->names != nullptr ? record->names[i] : "");
            copy->descriptions[i] = copyText(record->descriptions != nullptr ? record->descriptions[i] : "");
            ok = copy->names[i] != nullptr && copy->descriptions[i] != nullptr;
        }
    }
    if (!ok) {
        allocationMessage();
        // Entries not reached after a failure are still null from calloc, so the half-built copy
        // can be released in the usual way.
        freeInputRecord(copy);
        std::free(copy);
        return nullptr;
    }
    return copy;
}

void inputRecordStateScales(const InputRecord* record, double* scales)
{
    if (record == nullptr || record->rows == nullptr || scales == nullptr)
        return;
    int32_t k = 0;
    // Scales are written in the order of the state rows, and scales needs room for all of them. A
    // nominal value that is not positive gives 1, so nominals of 0 and 5 become 1 and 5.
    for (int32_t i = 0; i < record->nRows; ++i)
        if (record->rows[i].category == svState)
            scales[k++] = record->rows[i].nominal > 0 ? record->rows[i].nominal : 1.0;
}

// ---- the reader -------------------------------------------------------------------

InputRecord* amevrunRead(const char* fileName, InputRecord* given)
{
    const char* file = fileName != nullptr ? fileName : "";
    // Only a record from the caller can hold bad counts; a new one is set up further down.
    // Negative counts are refused before the file is opened.
    if (given != nullptr) {
        const struct {
            int32_t value;
            const char* name;
        } counts[] = {{given->rowsByKind[rkParameters], "np"},
                      {given->rowsByKind[rkStates], "nx"},
                      {given->rowsByKind[rkOutputs], "ny"},
                      {given->rowsByKind[rkInputs], "nu"},
                      {given->rowsByKind[rkAuxiliaries], "nw"},
                      {given->nRows, "ni"},
                      {given->nGrid, "ntgrid"}};
        for (const auto& c : counts) {
            if (c.value < 0) {
                setMessage("Programming error detected when reading mevrun input file \"%.400s\":\nFunction "
                           "amevrunRead is called with wrong value of variable\n\"%.400s\" (must be >= 0).\n",
                           file, c.name);
                return nullptr;
            }
        }
    }
    // With a given record the file's values are merged into it and the same pointer is returned;
    // without one, a new record is returned that the caller must release.
    InputRecord* record = given != nullptr ? given : newInputRecord();
    if (record == nullptr)
        return nullptr;
    auto fail = [&]() -> InputRecord* {
        // Only a record made here is released. One given by the caller stays valid but keeps
        // whatever was read before the failure.
        if (given == nullptr) {
            freeInputRecord(record);
            std::free(record);
        }
        return nullptr;
    };

    amatInFile in;
    if (amatGetOpen(file, "Amevrun", nullptr, &in) != 0)
        return fail();
    char* versionText = amatTakeVersion(&in);
    // Copied into a string so that the text can be freed at once and no later exit has to care for
    // it; a missing version becomes the empty string.
    const std::string version = versionText != nullptr ? versionText : "";
    std::free(versionText);
    int v = -1;
    // The text must match exactly; v stays -1 when no entry is equal.
    for (int k = 0; k < 5; ++k)
        if (version == kVersions[k])
            v = k;
    if (v < 0) {
        setMessage("Wrong version number \"%.400s\" on mevrun input file \"%.400s\"\n(must be 1.0, 1.1, "
                   "or 1.2).\n",
                   version.c_str(), file);
        // This exit lies before amatReadAll, so it closes the file itself.
        amatGetClose(&in);
        return fail();
    }
    Matrices f;
    if (amatReadAll(&in, f.items, mCount) != 0)
        return fail();

    // Experiment: the rows present, in the layout of the version.
    if (f.has(mExperiment)) {
        const int32_t n = f.rows(mExperiment);
        // The old layout table has exactly 6 indexes, so any other row count is refused for old
        // files. From version 1.3 on fewer rows are accepted, and the missing ones leave the
        // record's values unchanged.
        if (v < 3 && n != 6) {
            setMessage("Matrix \"experiment\" on file \"%.400s\"\nhas %d instead of 6 rows (file version "
                       "number < 1.3).\n",
                       file, n);
            return fail();
        }
        for (int32_t i = 0; i < n; ++i) {
            // The sixth row is Algorithm in an old file and MaxFixedStep in a new one, so the row
            // number alone does not tell which member it belongs to.
            const ExperimentRow& row = kExperiment[v < 3 ? kOldExperiment[i] : i];
            const double value = f.real(mExperiment, i);
            if (row.real != nullptr)
                record->experiment.*row.real = value;
            else
                record->experiment.*row.integer = truncated(value);
        }
    }
    if (f.has(mMethod)) {
        // Version 1.0 files are read only up to method row 23. Rows the file does not have keep
        // the record's values, that is the defaults in a new record.
        const int32_t n = std::min<int32_t>(f.rows(mMethod), v >= 1 ? kMethodSettingCount : 23);
        for (int32_t i = 0; i < n; ++i) {
            // The matrix holds doubles throughout, so members of integer type get the truncated
            // value.
            const double value = f.real(mMethod, i);
            if (kMethodSettings[i].real != nullptr)
                record->method.*kMethodSettings[i].real = value;
            else
                record->method.*kMethodSettings[i].integer = truncated(value);
        }
    }
    if (f.has(mSettings)) {
        // The row number goes through the layout of the version: the eighth row is la in a 1.4
        // file but lperf in files of versions 1.1 to 1.3.
        const int* layout = v == 4 ? kSettings14 : v >= 1 ? kSettings11 : kSettings10;
        const int32_t size = v == 4 ? 13 : v >= 1 ? 12 : 10;
        const int32_t n = std::min(f.rows(mSettings), size);
        for (int32_t i = 0; i < n; ++i)
            record->settings.*kSettings[layout[i]].field = f.integer(mSettings, i);
    }
    // Must follow the reading of both matrices: it depends on the method values and overrides the
    // lshare that the settings may have set.
    if (v >= 1 && record->method.grid == 5 && record->method.shared == 2)
        record->settings.lshare = 1;

    const bool fresh = given == nullptr;
    // Version numbers below 2 stand for 1.0 and 1.1, which keep start values in param and x0; the
    // later versions use the initial matrices read further down.
    if (v < 2 && !readOldStartValues(f, record, fresh, file))
        return fail();
    if (f.has(mTgrid)) {
        // The old grid is released first, so when the allocation below fails a given record is
        // left without a grid.
        freeGrid(record);
        int64_t index = 0;
        int32_t length = f.rows(mTgrid), one = 1, type = stDouble, error = 0;
        storageAlloc(&index, &length, &one, &type, &error);
        if (error != 0) {
            allocationMessage();
            return fail();
        }
        double* grid = workDoubles(index);
        for (int32_t i = 0; i < length; ++i)
            grid[i] = f.real(mTgrid, i);
        record->gridValues = grid;
        record->nGrid = length;
    }
    // A file without initialName still counts as read; the record then keeps the rows it had, or
    // has none when it is new.
    if (v >= 2 && f.has(mInitialName) && !readStartValues(f, record, fresh, file))
        return fail();
    return record;
}

// ---- the writers -----------------------------------------------------------------

namespace {

// Text rows that the writers own while they write.
struct Comments {
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    void add(const char* name, const char* meaning) { texts.push_back(std::string(name) + ": " + meaning); }
    char** finish()
    {
        pointers.clear();
        // The pointers are collected only now because adding a string can move the earlier ones,
        // and a short string moves its characters too. Nothing may be added afterwards, and the
        // object must outlive the write that uses the array.
        for (std::string& t : texts)
            pointers.push_back(t.data());
        return pointers.data();
    }
};

amatrix column(const char* name, int32_t type, int32_t n, void* data)
{
    // With no rows the column count is 0 as well, so an empty matrix is written as 0 by 0. The
    // data stays with the caller and has to live until the file is written.
    return amatView(name, n, n > 0 ? 1 : 0, type, data);
}

amatrix textColumn(const char* name, std::vector<char*>& rows) { return amatTextView(name, rows); }

// This text tells users the codes that encodeType writes and decodeType reads, and the categories
// that readStartValues accepts; a change to any of them needs a change here.
const char kInitialValueHeading[] =
    "\n#    Matrix with 6 columns defining the initial value calculation\n"
    "#    (columns 5 and 6 are not utilized for the calculation but are\n"
    "#     reported by mevrun in the input file for information):\n"
    "#\n"
    "#    | 1: type: -2 continue, -1 fixed, 0 free, > 0 desired (= weight)\n"
    "#    | 2: fixed, free start or desired value of the variable\n"
    "#    | 3: minimum value (ignored, if Minimum >= Maximum)\n"
    "#    | 4: maximum value (ignored, if Minimum >= Maximum)\n"
    "#    | 5: category of variable:\n"
    "#    |    = 1: parameter\n"
    "#    |    = 2: state\n"
    "#    |    = 3: state derivative\n"
    "#    |    = 4: output\n"
    "#    |    = 5: input\n"
    "#    |    = 6: auxiliary variable\n"
    "#    |    = 8: string-valued parameter\n"
    "#    | 6: data type of variable:\n"
    "#    |    = 0: real\n"
    "#    |    = 1: boolean\n"
    "#    |    = 2: integer\n"
    "#\n"
    "#    Initial values are calculated according to the following procedure:\n"
    "#\n"
    "#    - If parameters, states and inputs are FIXED, and other variables\n"
    "#      are FREE, no special action takes place (default setting).\n"
    "#\n"
    "#    - If there are only FIXED and FREE variables and the number of\n"
    "#      FREE parameters, states and inputs is IDENTICAL to the number of\n"
    "#      FIXED state derivatives, outputs and auxiliary variables, a non-linear\n"
    "#      equation is solved to determine a consistent set of initial conditions.\n"
    "#\n"
    "#    - In all other cases the following optimization problem is solved:\n"
    "#        min( sum( weight(i)*( (value(i) - DESIRED(i))/scale(i) )^2 ) )\n"
    "#      under the constraint that the differential equation is fulfilled\n"
    "#      at the initial time.";

bool writeFile(const char* fileName, int32_t binary, const char* version, const char* text,
               std::vector<amatWriteEntry>& entries)
{
    return amatWriteAll(fileName, binary != 0 ? 1 : 0, "Amevrun", version, text != nullptr ? text : "",
                        entries.data(), static_cast<int>(entries.size())) == 0;
}

} // namespace

int32_t inputFileWrite(const char* fileName, int32_t binary, const InputRecord* record, const char* text)
{
    if (record == nullptr)
        return 1;
    // The vectors and strings below may throw when memory runs out. That is caught here, so
    // callers see only the return value, 0 for success and 1 for failure.
    try {
        double experiment[7], method[kMethodSettingCount];
        int32_t settings[13];
        Comments ec, mc, sc;
        for (int i = 0; i < 7; ++i) {
            const ExperimentRow& r = kExperiment[i];
            // An integer member becomes a double in this expression, which is exact for 32-bit
            // values, so the reader's truncation gives back the same number.
            experiment[i] = r.real != nullptr ? record->experiment.*r.real : record->experiment.*r.integer;
            ec.add(r.name, r.meaning);
        }
        for (int i = 0; i < kMethodSettingCount; ++i) {
            const MethodSetting& r = kMethodSettings[i];
            method[i] = r.real != nullptr ? record->method.*r.real : record->method.*r.integer;
            mc.add(r.name, r.meaning);
        }
        for (int i = 0; i < 13; ++i) {
            settings[i] = record->settings.*kSettings[i].field;
            sc.add(kSettings[i].name, kSettings[i].meaning);
        }
        // A record without rows is still written, with empty initial matrices.
        const int32_t n = record->rows != nullptr ? record->nRows : 0;
        std::vector<char*> names, descriptions;
        std::vector<double> values(static_cast<size_t>(n) * 6);
        for (int32_t i = 0; i < n; ++i) {
            const StartValueRow& row = record->rows[i];
            // Only the pointer is stored, so the record must not change until the file is written.
            names.push_back(record->names != nullptr ? record->names[i] : nullptr);
            descriptions.push_back(record->descriptions != nullptr ? record->descriptions[i] : nullptr);
            const double columns[6] = {encodeType(row),
                                       row.value,
                                       row.minimum,
                                       row.maximum,
                                       static_cast<double>(row.category),
                                       static_cast<double>(row.dataType)};
            // Column by column, as Matrices::real reads it back: with 10 rows, column 4 of row 2
            // goes to element 42.
            for (int j = 0; j < 6; ++j)
                values[static_cast<size_t>(i + j * n)] = columns[j];
        }
        amatrix me = column("experiment", doubleMatrix, 7, experiment);
        amatrix mm = column("method", doubleMatrix, kMethodSettingCount, method);
        amatrix ms = column("settings", integerMatrix, 13, settings);
        amatrix mn = textColumn("initialName", names);
        amatrix mv = column("initialValue", doubleMatrix, n, n > 0 ? values.data() : nullptr);
        // column describes a single column, so the real width is set afterwards, also when there
        // are no rows.
        mv.ncol = 6;
        amatrix md = textColumn("initialDescription", descriptions);
        // The entries refer to the matrices and comment rows above by pointer, so all of these
        // stay in scope until writeFile returns.
        std::vector<amatWriteEntry> entries = {
            {&me, 3, ec.finish(), "\n#    Experiment parameters"},
            {&mm, 3, mc.finish(), "\n#    Method tuning parameters"},
            {&ms, 3, sc.finish(), "\n#    Output parameters"},
            {&mn, 0, nullptr, "\n#    Names of initial variables"},
            {&mv, 0, nullptr, kInitialValueHeading},
        };
        // Without descriptions the matrix is left out. A merging reader then keeps the model's
        // string texts, and a fresh one uses empty texts.
        if (record->descriptions != nullptr)
            entries.push_back({&md, 0, nullptr, nullptr});
        // The version must fit the layout written here, 7 experiment rows and 13 settings, because
        // the reader picks its tables by it.
        return writeFile(fileName, binary, "1.4", text, entries) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        printMessage(msgError, "Not enough memory to write data on file\n");
        return 1;
    }
}

int32_t inputFileWriteOld(const char* fileName, int32_t binary, const InputRecord* record, const char* text)
{
    if (record == nullptr)
        return 1;
    try {
        double experiment[6], method[kMethodSettingCount];
        int32_t settings[12];
        Comments ec, mc, sc;
        for (int i = 0; i < 6; ++i) {
            // MaxFixedStep has no row in the old layout, so its value is lost in such a file.
            const ExperimentRow& r = kExperiment[kOldExperiment[i]];
            experiment[i] = r.real != nullptr ? record->experiment.*r.real : record->experiment.*r.integer;
            // Row 5 of the old layout is Algorithm, whose comment gives the smaller range of this
            // format.
            ec.add(r.name, i == 5 ? "Integration algorithm as integer (1...14)" : r.meaning);
        }
        for (int i = 0; i < kMethodSettingCount; ++i) {
            const MethodSetting& r = kMethodSettings[i];
            method[i] = r.real != nullptr ? record->method.*r.real : record->method.*r.integer;
            mc.add(r.name, r.meaning);
        }
        for (int i = 0; i < 12; ++i) {
            const SettingsRow& r = kSettings[kSettings11[i]];
            settings[i] = record->settings.*r.field;
            // Index 8 is lperf; the old format keeps the name and the value but describes the row
            // differently.
            sc.add(r.name, kSettings11[i] == 8 ? "0/1 do not/store protected signals" : r.meaning);
        }
        // Parameter and state rows by their category.
        std::vector<char*> paramNames, stateNames;
        std::vector<double> params, states;
        const int32_t n = record->rows != nullptr ? record->nRows : 0;
        for (int32_t i = 0; i < n; ++i) {
            const StartValueRow& row = record->rows[i];
            char* name = record->names != nullptr ? record->names[i] : nullptr;
            // Only names and values of parameters and states fit the old format. Limits, weights
            // and types are dropped, and so are the other categories, string parameters among
            // them; when the file is read back, its parameters and states become fixed.
            if (row.category == svParameter) {
                paramNames.push_back(name);
                params.push_back(row.value);
            } else if (row.category == svState) {
                stateNames.push_back(name);
                states.push_back(row.value);
            }
        }
        // The first three sizes come from the record's counters, while the last is the number of
        // state rows actually collected.
        int32_t dims[4] = {record->nDoubleParams, record->nIntParams, record->nLogicalParams,
                           static_cast<int32_t>(states.size())};
        amatrix me = column("experiment", doubleMatrix, 6, experiment);
        amatrix mm = column("method", doubleMatrix, kMethodSettingCount, method);
        amatrix ms = column("settings", integerMatrix, 12, settings);
        amatrix mdim = column("dim", integerMatrix, 4, dims);
        amatrix mpn = textColumn("param_names", paramNames);
        amatrix mp = column("param", doubleMatrix, static_cast<int32_t>(params.size()),
                            params.empty() ? nullptr : params.data());
        amatrix mxn = textColumn("x_names", stateNames);
        amatrix mx = column("x0", doubleMatrix, static_cast<int32_t>(states.size()),
                            states.empty() ? nullptr : states.data());
        std::vector<amatWriteEntry> entries = {
            {&me, 3, ec.finish(), "\n#    Experiment parameters"},
            {&mm, 3, mc.finish(), "\n#    Method tuning parameters"},
            {&ms, 3, sc.finish(), "\n#    Output parameters"},
            {&mdim, 0, nullptr, "\n#    Dimension parameters"},
            {&mpn, 0, nullptr, "\n#    Names of model parameters"},
            {&mp, 0, nullptr, "\n#    dp/ip/lp  actual values of model parameters"},
            {&mxn, 0, nullptr, "\n#    Names of state variables"},
            {&mx, 0, nullptr, "\n#    x0  initial state variables"},
        };
        // Marked as 1.1, so amevrunRead expects 6 experiment rows and 12 settings and takes the
        // start values from param and x0.
        return writeFile(fileName, binary, "1.1", text, entries) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        printMessage(msgError, "Not enough memory to write data on file\n");
        return 1;
    }
}
