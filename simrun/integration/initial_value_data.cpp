// The working data of the initial value calculation: its allocation, and its
// two printed forms, the table of tuners and residues and the dump.
#include "simrun/integration/initial_value_data.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/messages/message_output.h"

// The vectors are cut from one block in a fixed order. For 2 tuners, 1 residue, 1 desired value
// and 1 indicator it has 28 doubles: tuner vectors at 0 to 17, required values and scales at 18
// and 19, residue and criterion at 20 and 21, desired values at 22 to 24, the spare at 25,
// indicators at 26 and 27.
int32_t initInitialValueData(InitialValueData* data, int32_t nTuner, int32_t nResidue, int32_t nDesired,
                             int32_t nIndicator)
{
    // Negative counts would turn into huge sizes in the casts below. The record is overwritten
    // without a release, so a record that still owns vectors has to be freed before it comes here.
    assert(data != nullptr && nTuner >= 0 && nResidue >= 0 && nDesired >= 0 && nIndicator >= 0);
    *data = InitialValueData{};
    const size_t n = static_cast<size_t>(nTuner), m = static_cast<size_t>(nResidue),
                 d = static_cast<size_t>(nDesired), z = static_cast<size_t>(nIndicator);
    data->values = static_cast<double*>(std::calloc(9 * n + 3 * m + 3 * d + 2 + 2 * z, sizeof(double)));
    // The extra element keeps the request above zero bytes when all counts are 0. calloc may
    // answer a zero-sized request with null, which the test below would take for a shortage of
    // memory.
    data->addresses = static_cast<double**>(std::calloc(n + m + d + 1, sizeof(double*)));
    data->tunerName = static_cast<const char**>(std::calloc(n + 1, sizeof(const char*)));
    data->residueName = static_cast<const char**>(std::calloc(m + 1, sizeof(const char*)));
    data->marks = static_cast<int32_t*>(std::calloc(z + 1, sizeof(int32_t)));
    // One test covers all five requests, because free accepts null and so a partly filled record
    // can be released as it is.
    if (data->values == nullptr || data->addresses == nullptr || data->tunerName == nullptr ||
        data->residueName == nullptr || data->marks == nullptr) {
        freeInitialValueData(data);
        return 1;
    }
    data->nTuner = nTuner;
    data->nResidue = nResidue;
    data->nDesired = nDesired;
    data->nIndicator = nIndicator;
    double* v = data->values;
    // The order of this list is the order in memory. A tenth tuner vector needs an entry here and
    // a larger factor in the calloc above, or the vectors behind it run past the block.
    for (double** field :
         {&data->tuner, &data->desiredTuner, &data->tunerWeight, &data->tunerMin, &data->tunerMax,
          &data->tunerScale, &data->optimizerScale, &data->optimizerLower, &data->optimizerUpper}) {
        *field = v;
        v += n;
    }
    for (double** field : {&data->fixedOutput, &data->residueScale}) {
        *field = v;
        v += m;
    }
    data->residue = v; // the residues, then the criterion
    v += m + 1;
    for (double** field : {&data->desiredOutput, &data->outputWeight, &data->outputScale}) {
        *field = v;
        v += d;
    }
    ++v; // one spare value: the 2 beyond the vectors are the criterion and this one
    data->previousIndicator = v;
    data->indicator = v + z;
    // The address list is shared in the same way: tuners first, then residues, then desired
    // values. These entries stay null until the rows are filled in.
    data->tunerPointer = data->addresses;
    data->fixedOutputPointer = data->addresses + n;
    data->desiredOutputPointer = data->addresses + n + m;
    data->eventMark = data->marks;
    return 0;
}

// Releases the five allocations and not the vectors, which merely point into them. The name
// strings themselves belong to the caller. Resetting the record makes the pointers null, so a
// second call does nothing harmful.
void freeInitialValueData(InitialValueData* data)
{
    if (data == nullptr)
        return;
    std::free(data->values);
    std::free(data->addresses);
    std::free(data->tunerName);
    std::free(data->residueName);
    std::free(data->marks);
    *data = InitialValueData{};
}

void setInitialValueNameWidths(InitialValueData* data)
{
    // Null names are skipped and the result is held between 1 and 500, so one very long name can't
    // blow up the table. The names "a", null and "speed" give 5.
    auto longest = [](const char* const* names, int32_t n) {
        size_t width = 1;
        for (int32_t i = 0; i < n; ++i)
            if (names[i] != nullptr)
                width = std::max(width, std::strlen(names[i]));
        return static_cast<int32_t>(std::min<size_t>(width, 500));
    };
    data->tunerNameWidth = longest(data->tunerName, data->nTuner);
    data->residueNameWidth = longest(data->residueName, data->nResidue);
}

namespace {

// Passing null to a %s conversion is undefined, so a nameless row prints as blank.
const char* nameOrBlank(const char* name) { return name != nullptr ? name : ""; }

// One vector under its heading, written by the matrix-file library's text
// writer as the n x 1 matrix `name` and printed as a plain message.
void printVector(const char* heading, const char* name, const double* values, int32_t n)
{
    printMessage(msgPlain, heading);
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    if (stream == nullptr)
        return;
    amatOutFile out;
    amatPutOpenStream(stream, name, &out);
    // The matrix record borrows the caller's values and name; the casts are there because its
    // fields are not const.
    amatrix m{};
    m.name = const_cast<char*>(name);
    m.nrow = n;
    m.ncol = 1;
    m.type = doubleMatrix;
    m.data = const_cast<double*>(values);
    const int code = amatPut(&out, m);
    std::free(out.name);
    // The memory stream sets text and length reliably only when it is flushed or closed, so the
    // close must come before text is read. The buffer is then ours to free, also when the write
    // failed.
    std::fclose(stream);
    if (code == 0 && text != nullptr)
        printMessage(msgPlain, text);
    std::free(text);
}

// The current values of the variables the addresses stand for.
void printVariables(const char* heading, const char* name, double* const* addresses, int32_t n,
                    double* scratch)
{
    // The variables lie scattered over the model's storage, while the matrix writer wants them
    // side by side. scratch must hold n values.
    for (int32_t i = 0; i < n; ++i)
        scratch[i] = *addresses[i];
    printVector(heading, name, scratch, n);
}

} // namespace

void printInitialValueData(const InitialValueData* data)
{
    const InitialValueData& d = *data;
    printMessage(msgPlain, "\nInitial value data structure:\n\n");
    printMessageF(msgPlain,
                  "  number of tuners           : %d\n  number of residue equations: %d\n  number "
                  "of desired values   : %d\n\n",
                  d.nTuner, d.nResidue, d.nDesired);
    const int32_t n = d.nTuner, m = d.nResidue, k = d.nDesired;
    printVector("\n... Initial tuner values:\n", "tuner", d.tuner, n);
    printVector("\n... Magnitude of Tuners for optimization:\n", "tunerScale", d.tunerScale, n);
    printVector("\n... Tuner weights for optimization:\n", "tunerWeight", d.tunerWeight, n);
    printVector("\n... Desired tuner values for optimization:\n", "desiredTuner", d.desiredTuner, n);
    printVector("\n... Minimum tuner values for optimization:\n", "tunerMin", d.tunerMin, n);
    printVector("\n... Maximum tuner values for optimization:\n", "tunerMax", d.tunerMax, n);
    // One scratch vector serves both address lists, hence the larger of the two counts. When it
    // can't be had, the two sections that need it are left out and the rest still prints.
    double* scratch =
        static_cast<double*>(std::calloc(static_cast<size_t>(std::max(m, k)) + 1, sizeof(double)));
    if (scratch != nullptr)
        printVariables("\n... Initial values of FIXED explicit solvable variables (der(x), y):\n",
                       "fixedOutputPointer", d.fixedOutputPointer, m, scratch);
    printVector("\n... Magnitude of FIXED explicit solvable variables:\n", "residueScale", d.residueScale, m);
    printVector("\n... Required values of FIXED explicit solvable variables:\n", "fixedOutput", d.fixedOutput,
                m);
    printVector("\n... Initial residue values:\n", "residue", d.residue, m);
    if (scratch != nullptr)
        printVariables("\n... Initial values of DESIRED explicit solvable variables (der(x), y):\n",
                       "desiredOutputPointer", d.desiredOutputPointer, k, scratch);
    printVector("\n... Pre-defined values of DESIRED explicit solvable variables:\n", "desiredOutput",
                d.desiredOutput, k);
    printVector("\n... Magnitude of DESIRED explicit solvable variables for optimization:\n", "outputScale",
                d.outputScale, k);
    printVector("\n... Weights of DESIRED explicit solvable variables:\n", "outputWeight", d.outputWeight, k);
    std::free(scratch);
}

void printInitialValueTable(const InitialValueData* data, bool withCriterion)
{
    const InitialValueData& d = *data;
    // 6 and 13 are the lengths of the column titles "tuners" and "residues from", so short names
    // don't shift the columns.
    const int w = std::max(d.tunerNameWidth, 6), v = std::max(d.residueNameWidth, 13);
    const char* const header = "    %-*s    values      |tuner-initial| | %-*s  residue values\n";
    // With a null buffer of size 0, snprintf just returns the length. At the smallest widths the
    // header has 74 characters with its line feed, which gives 71 dashes.
    const int length = std::snprintf(nullptr, 0, header, w, "tuners", v, "residues from");
    printMessageF(msgPlain, header, w, "tuners", v, "residues from");
    // Four blanks, then as many dashes as the header line is long (its line
    // feed included) less 3.
    const std::string rule = "    " + std::string(static_cast<size_t>(std::max(length - 3, 0)), '-');
    printMessage(msgPlain, (rule + "\n").c_str());
    // Tuner j and residue j share a line by position alone; they are not otherwise related. With 3
    // tuners and 1 residue this loop prints one full line and the next loop the two remaining
    // tuners.
    for (int32_t j = 0; j < d.nResidue; ++j) {
        const double t = j < d.nTuner ? d.tuner[j] : 0;
        const double off = j < d.nTuner ? std::fabs(d.tuner[j] - d.desiredTuner[j]) : 0;
        printMessageF(msgPlain, "    %-*s %14.6e %14.6e  |  %-*s %14.6e\n", w,
                      j < d.nTuner ? nameOrBlank(d.tunerName[j]) : "", t, off, v,
                      nameOrBlank(d.residueName[j]), d.residue[j]);
    }
    for (int32_t i = d.nResidue; i < d.nTuner; ++i)
        printMessageF(msgPlain, "    %-*s %14.6e %14.6e  |\n", w, nameOrBlank(d.tunerName[i]), d.tuner[i],
                      std::fabs(d.tuner[i] - d.desiredTuner[i]));
    if (withCriterion)
        printMessageF(msgPlain, "    scaled criteria = %e\n", d.residue[d.nResidue]);
}
