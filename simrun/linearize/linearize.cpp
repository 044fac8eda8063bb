/*
 * Computes the matrix [A B; C D] of a model linearized at its start values, and writes or reads
 * the files for linear systems and UqxShare data. linearize copies the states and inputs of the
 * record into a work vector, shifts one component at a time by the step linearStep chose, and lets
 * evaluateLinearPoint run the model in the current context; analyticJacobian replaces the
 * differences in one narrow case. writeLinearSystem takes such a matrix with its names. The share
 * routines stand apart: shareFileRead fills a UqxShare with its own copies, which shareFree
 * releases.
 */
#include "simrun/linearize/linearize.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "simrun/block/block_interface.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/registry/variable_registry.h"

namespace {

// A named object, because the block routines take the block number by address.
const int32_t kBlock = 1;
constexpr double kRelativeStep = 1e-6;

// Returns 1 so that a caller can report the failure and leave in one statement.
int32_t modelFailed()
{
    printMessage(msgError, "error when evaluating model.\n");
    return 1;
}

// miInJacobian counts the words of the record from 1, hence the shift by one.
void setInJacobian(int32_t value) { getModelInfoRecord()[miInJacobian - 1] = value; }

// Clears the in-Jacobian word on every way out of the difference loop.
struct InJacobianGuard {
    InJacobianGuard() { setInJacobian(1); }
    ~InJacobianGuard() { setInJacobian(0); }
    // A copy would clear the word when it is destroyed, while the loop is still running.
    InJacobianGuard(const InJacobianGuard&) = delete;
    InJacobianGuard& operator=(const InJacobianGuard&) = delete;
};

// One component of the operating point: where its value lives and its step.
struct Component {
    // Points into the work vector of linearize, which therefore must not be resized while
    // components exist.
    double* value;
    LinearStep step;
};

// Owned text rows for a character matrix.
std::vector<char*> textRows(const char* const* texts, int32_t n)
{
    // The rows point at the caller's texts and do not copy them, so the texts must outlive the
    // matrix view. A null text, or a null array, becomes empty strings, which keeps the row count
    // at n.
    std::vector<char*> rows;
    for (int32_t i = 0; i < n; ++i)
        rows.push_back(const_cast<char*>(texts != nullptr && texts[i] != nullptr ? texts[i] : ""));
    return rows;
}

// One comment per entry of `dim` in shareFileWrite, in the same order.
const char* const kShareDimComments[] = {"number of double  parameters", "number of integer parameters",
                                         "number of logical parameters", "number of result  variables",
                                         "key of shared memory"};

// The rows of a character matrix as owned texts (trailing blanks of the
// padded form removed).
char** takeTexts(const amatrix& m)
{
    // At least one entry is allocated, so a null result means lack of memory and not an empty
    // matrix. The zero fill keeps the entries not yet copied null when the array is released
    // half-filled.
    char** out =
        static_cast<char**>(std::calloc(static_cast<size_t>(m.nrow > 0 ? m.nrow : 1), sizeof(char*)));
    if (out == nullptr)
        return nullptr;
    char** rows = static_cast<char**>(m.data);
    for (int32_t i = 0; i < m.nrow; ++i) {
        std::string text = rows != nullptr && rows[i] != nullptr ? rows[i] : "";
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out[i] = strdup(text.c_str());
        if (out[i] == nullptr) {
            amatTextFree(out, m.nrow);
            return nullptr;
        }
    }
    return out;
}

} // namespace

void linearResultInit(LinearResult* result) { *result = LinearResult{}; }

// Assigning an empty result drops the stored matrix and names, and the object can be used again.
void linearResultFree(LinearResult* result) { *result = LinearResult{}; }

// The offset of 0.001 times the nominal value keeps the step nonzero at value 0: with nominal 1
// and a relative step of 1e-6 the step is 1e-9. A minimum that is not below the maximum, a value
// outside the limits, or a range narrower than the step leaves the step central and the limits
// unused.
LinearStep linearStep(double minimum, double maximum, double nominal, double value, double relativeStep)
{
    const double scale = nominal > 0 ? nominal : 1.0;
    const double f = std::fabs(value) + 0.001 * scale;
    const double step = relativeStep * f;
    LinearStep s{true, step};
    // Near a limit the step becomes one-sided and points inward. With limits 0 and 10 and nominal
    // 1, value 0 gets +1e-10, and value 10 gets about -1e-6 because a central step would leave the
    // range.
    if (minimum < maximum && value >= minimum && value <= maximum && maximum - minimum >= step) {
        if (value - minimum < step / 2)
            s = {false, 1e-7 * f};
        else if (maximum - value < step / 2)
            s = {false, -1e-7 * f};
    }
    return s;
}

// The derivatives come first because the output call receives the `xdot` they filled. A model
// without states or without outputs skips the matching call. On failure the message is already
// printed and the result arrays must not be used.
int32_t evaluateLinearPoint(double* x, double* u, double* xdot, double* y)
{
    RuntimeContext& c = *getRuntimeContext();
    int32_t ierr = 0;
    c.blockRequestState[0] = c.blockRequestState[1] = c.blockRequestState[2] = 0;
    if (c.nx > 0) {
        blockDerivatives(&kBlock, c.blockRequestState, &c.currentTime, x, xdot, u, xdot, &ierr);
        if (ierr != 0)
            return modelFailed();
    }
    if (c.ny > 0) {
        // The second request starts from 0 again, whatever the first call left in this word.
        c.blockRequestState[0] = 0;
        blockOutputs(&kBlock, c.blockRequestState, &c.currentTime, x, xdot, u, y, &ierr);
        if (ierr != 0)
            return modelFailed();
    }
    return 0;
}

// A nonzero return is no error for linearize, which then falls back to differences; that is why
// nothing is printed here. `ld` is the distance between the starts of two columns in `matrix`.
int32_t analyticJacobian(double* x, double* u, double* matrix, int32_t ld)
{
    RuntimeContext& c = *getRuntimeContext();
    if (c.nx <= 0)
        return 1;
    std::vector<double> xdot(static_cast<size_t>(c.nx), 0.0);
    int32_t ierr = 0;
    c.blockRequestState[0] = 0;
    blockJacobian(&kBlock, c.blockRequestState, &c.currentTime, x, xdot.data(), u, nullptr, matrix, &ld,
                  &ierr);
    return ierr != 0 ? 1 : 0;
}

// Returns 0 with a filled result, or 1 after a failure. The result is emptied near the start and
// filled only at the very end, so a failure leaves it empty.
int32_t linearize(const InputRecord* record, LinearResult* result)
{
    const RuntimeContext& c = *getRuntimeContext();
    const int32_t nx = record->rowsByKind[rkStates];
    const int32_t nu = record->rowsByKind[rkInputs];
    const int32_t ny = c.ny;
    const char* firstState = registrySlotName(rsState, 0);
    // A single state named "_dummy" is evaluated with the model but left out of the result. With
    // nx = 1, nu = 2 and ny = 1 the model has 2 rows and 3 columns, and the stored matrix is 1 by
    // 2.
    const int32_t dummy = nx == 1 && firstState != nullptr && std::strcmp(firstState, "_dummy") == 0 ? 1 : 0;
    printMessageF(msgPlain, "... linearize\n    (relative precision = %8.2e, relative stepsize=%8.2e)\n",
                  record->experiment.Tolerance, kRelativeStep);
    linearResultInit(result);
    // The arrays are sized from the record, but the block routines work with the counts of the
    // context, so the two must agree before any call.
    if (nx != c.nx || nu != c.nu) {
        printMessageF(
            msgError,
            "internal error due to incompatible dimensions\n(number of states = %d and %d\n number of "
            "inputs = %d and %d\n",
            nx, c.nx, nu, c.nu);
        return 1;
    }
    const int32_t rows = nx + ny, columns = nx + nu;
    if (rows < 1 || columns < 1) {
        printMessageF(
            msgError,
            "Not possible to linearize due to dimension error\n(number of inputs  = %d,\n number of "
            "outputs = %d,\n number of states  = %d)\n",
            nu, ny, nx);
        return 1;
    }
    const int32_t outRows = rows - dummy, outColumns = columns - dummy;
    std::vector<double> matrix, work;
    std::vector<Component> z;
    try {
        matrix.assign(static_cast<size_t>(outRows) * static_cast<size_t>(outColumns), 0.0);
        work.assign(3 * static_cast<size_t>(columns) + 3 * static_cast<size_t>(rows), 0.0);
        z.reserve(static_cast<size_t>(columns));
    } catch (const std::bad_alloc&) {
        printMessageF(msgError,
                      "Not enough memory for linearization\n(number of inputs  = %d,\n number of outputs = "
                      "%d,\n number of states  = %d)\n",
                      nu, ny, nx);
        return 1;
    }
    // The work: the point (x then u), then F at the point, F forward and F
    // backward (derivatives then outputs).
    double* x = work.data();
    double* u = x + nx;
    // Each F area holds nx derivatives followed by ny outputs, which is the row order of the
    // matrix.
    double* f0 = work.data() + columns;
    double* fPlus = f0 + rows;
    double* fMinus = fPlus + rows;
    // Inputs are collected apart and appended after the loop, so the states come first even if the
    // record mixes the rows. The position in `z` is the column number of the matrix.
    std::vector<Component> inputs;
    int32_t states = 0, ins = 0;
    for (int32_t i = 0; i < record->nRows; ++i) {
        const StartValueRow& r = record->rows[i];
        // Rows of other categories, and rows beyond the expected counts, get no slot and are
        // skipped, so nothing is written past the point vector.
        double* slot = r.category == svState && states < nx ? x + states++
                       : r.category == svInput && ins < nu  ? u + ins++
                                                            : nullptr;
        if (slot == nullptr)
            continue;
        *slot = r.value;
        Component comp{slot, linearStep(r.minimum, r.maximum, r.nominal, r.value, kRelativeStep)};
        (r.category == svState ? z : inputs).push_back(comp);
    }
    z.insert(z.end(), inputs.begin(), inputs.end());
    // Evaluated before the guard exists, so the in-Jacobian word is not yet set by it. The values
    // also serve as the second point of the one-sided differences.
    if (evaluateLinearPoint(x, u, f0, f0 + nx) != 0)
        return 1;
    {
        InJacobianGuard inJacobian;
        // Without inputs and outputs the wanted matrix is just the nx by nx block A, which the
        // model can deliver itself if jac asks for it. When the call fails, the differences below
        // write the matrix instead.
        if (nu == 0 && ny == 0 && record->method.jac != 0 && dummy == 0 &&
            analyticJacobian(x, u, matrix.data(), nx) == 0) {
            printMessage(msgPlain, "... used analytic Jacobian\n");
        } else {
            for (int32_t k = dummy; k < static_cast<int32_t>(z.size()); ++k) {
                Component& comp = z[static_cast<size_t>(k)];
                const double saved = *comp.value;
                const double h = comp.step.step;
                int32_t failed = 0;
                // A central step evaluates at saved + h/2 and saved - h/2, a one-sided one at
                // saved + h only. In both cases the two points lie h apart, so one quotient serves
                // both.
                if (comp.step.central) {
                    *comp.value = saved + h / 2;
                    failed = evaluateLinearPoint(x, u, fPlus, fPlus + nx);
                    *comp.value = saved - h / 2;
                    if (failed == 0)
                        failed = evaluateLinearPoint(x, u, fMinus, fMinus + nx);
                } else {
                    *comp.value = saved + h;
                    failed = evaluateLinearPoint(x, u, fPlus, fPlus + nx);
                    // With F at the point as the second value, the quotient also holds for a
                    // negative h, because numerator and denominator change sign together.
                    std::copy(f0, f0 + rows, fMinus);
                }
                *comp.value = saved;
                // Tested only after the component has its old value back, since the next column
                // needs the unshifted point.
                if (failed != 0)
                    return 1;
                // The matrix is stored by columns: with 3 stored rows and no dummy state, column k
                // = 2 starts at element 6. Row and column numbers are both shifted by `dummy`.
                double* column =
                    matrix.data() + static_cast<size_t>(k - dummy) * static_cast<size_t>(outRows);
                for (int32_t r = dummy; r < rows; ++r)
                    column[r - dummy] = (fPlus[r] - fMinus[r]) / h;
            }
        }
    }
    int32_t count = 0;
    const char** names = registrySignalNames(&count);
    // Starting at `dummy` drops the name of the dummy state, so the names fit the reduced matrix.
    for (int32_t i = dummy; i < count; ++i)
        result->names.push_back(names[i]);
    // Only the array of pointers is released here, not the texts it points to.
    delete[] names;
    result->nx = nx - dummy;
    result->nu = nu;
    result->ny = ny;
    result->matrix = std::move(matrix);
    return 0;
}

// `names` needs nx + nu + ny entries and `matrix` (nx + ny) by (nx + nu) values stored by columns;
// nx = 2, nu = 1 and ny = 1 mean 4 names and 9 values. Texts and matrix are viewed, not copied, so
// they must stay valid until the call returns.
int32_t writeLinearSystem(const char* fileName, int32_t binary, int32_t nx, int32_t nu, int32_t ny,
                          const char* const* names, const double* matrix, const char* text)
{
    int32_t states = nx;
    std::vector<char*> nameRows = textRows(names, nx + nu + ny);
    amatrix mnx = amatView("nx", 1, 1, integerMatrix, &states);
    amatrix mnames = amatTextView("xuyName", nameRows);
    amatrix mabcd = amatView("ABCD", nx + ny, nx + nu, doubleMatrix, const_cast<double*>(matrix));
    amatWriteEntry entries[] = {
        {&mnx, 0, nullptr, "\n#  Number of states"},
        {&mnames, 0, nullptr, "\n#  Names of states, inputs and outputs"},
        {&mabcd, 0, nullptr, "\n#  Linear system matrix [A B;C D]"},
    };
    return amatWriteAll(fileName, binary != 0 ? 1 : 0, "AlinearSystem", "1.0", text != nullptr ? text : "",
                        entries, 3) == 0
               ? 0
               : 1;
}

void shareInit(UqxShare* share) { *share = UqxShare{}; }

// The counts in the object give the lengths of the text arrays, so they must not change between
// filling and freeing, and are reset only after the arrays are gone. The object itself stays
// allocated.
void shareFree(UqxShare* share)
{
    if (share == nullptr)
        return;
    amatTextFree(share->parameterNames, share->ndp + share->nip + share->nlp);
    amatTextFree(share->resultNames, share->nres);
    std::free(share->parameterValues);
    shareInit(share);
}

UqxShare* shareNew()
{
    UqxShare* share = new (std::nothrow) UqxShare;
    // A failed allocation need not set errno, so ENOMEM stands in for 0 to keep the message from
    // reporting success.
    if (share == nullptr)
        printMessageF(msgError, "Not possible to allocate enough storage for UqxShare object:\n%s\n",
                      std::strerror(errno != 0 ? errno : ENOMEM));
    return share;
}

int32_t shareFileWrite(const char* fileName, int32_t ndp, int32_t nip, int32_t nlp, int32_t nres,
                       int32_t memkey, const char* const* parameterNames, const char* const* resultNames,
                       const double* parameterValues, const char* text)
{
    // The order is fixed by the reader, which takes the three parameter counts from entries 0 to 2
    // and the key from entry 4.
    int32_t dim[5] = {ndp, nip, nlp, nres, memkey};
    const int32_t np = ndp + nip + nlp;
    std::vector<char*> pnames = textRows(parameterNames, np);
    std::vector<char*> rnames = textRows(resultNames, nres);
    std::vector<char*> comments;
    for (const char* comment : kShareDimComments)
        comments.push_back(const_cast<char*>(comment));
    amatrix mdim = amatView("dim", 5, 1, integerMatrix, dim);
    amatrix mpnames = amatTextView("param_names", pnames);
    // Without parameters the matrix is written as 0 by 0, so parameterValues is not needed then.
    amatrix mparam =
        amatView("param", np, np > 0 ? 1 : 0, doubleMatrix, const_cast<double*>(parameterValues));
    amatrix mrnames = amatTextView("res_names", rnames);
    amatWriteEntry entries[] = {
        {&mdim, 3, comments.data(), "\n#    Dimensions of vectors"},
        {&mpnames, 0, nullptr, "\n#    Names of model parameters"},
        {&mparam, 0, nullptr, "\n#    dp/ip/lp  actual values of model parameters"},
        {&mrnames, 0, nullptr, "\n#    Names of result variables"},
    };
    if (amatWriteAll(fileName, 0, "UqxShare", "1.0", text != nullptr ? text : "", entries, 4) != 0) {
        printMessage(msgError, globalMessageBuffer);
        return 1;
    }
    return 0;
}

// Reads the file into four local matrices, checks their types and sizes, and only then copies into
// `share`. The object is reset without freeing, so one that still holds data must go through
// shareFree first. Returns 0, or 1 with an empty share.
int32_t shareFileRead(const char* fileName, UqxShare* share)
{
    amatrix dim, pnames, param, rnames;
    amatInit(&dim);
    amatInit(&pnames);
    amatInit(&param);
    amatInit(&rnames);
    amatItem items[] = {
        {&dim, 1, 0, 0, 0, 0, 0},
        {&pnames, 0, 0, 0, 0, 0, 0},
        {&param, 0, 0, 0, 0, 0, 0},
        {&rnames, 0, 0, 0, 0, 0, 0},
    };
    const auto release = [&] {
        amatFree(&dim);
        amatFree(&pnames);
        amatFree(&param);
        amatFree(&rnames);
    };
    // The one way out for failures: it drops the matrices and whatever `share` already holds, then
    // prints the global buffer. The text must therefore be in the buffer before the call.
    const auto fail = [&] {
        release();
        shareFree(share);
        printMessage(msgError, globalMessageBuffer);
        return 1;
    };
    shareInit(share);
    dim.name = strdup("dim");
    pnames.name = strdup("param_names");
    param.name = strdup("param");
    rnames.name = strdup("res_names");
    if (dim.name == nullptr || pnames.name == nullptr || param.name == nullptr || rnames.name == nullptr) {
        snprintf(globalMessageBuffer, sizeof globalMessageBuffer, "Not enough memory to read file \"%s\"\n",
                 fileName);
        return fail();
    }
    if (amatReadFile(fileName, "UqxShare", "1.0", items, 4) != 0)
        return fail();
    // The types must be settled before the data pointers are cast below. `dim` may have any shape
    // with 5 elements, such as 5 by 1 or 1 by 5, and empty matrices are exempt from the type test.
    if (dim.type != integerMatrix || static_cast<int64_t>(dim.nrow) * dim.ncol != 5 ||
        (pnames.nrow > 0 && pnames.type != charMatrix) || (rnames.nrow > 0 && rnames.type != charMatrix) ||
        (param.nrow > 0 && param.type != doubleMatrix)) {
        snprintf(globalMessageBuffer, sizeof globalMessageBuffer,
                 "Matrices on file \"%s\" do not have the types of a UqxShare file\n", fileName);
        return fail();
    }
    const int32_t* d = static_cast<const int32_t*>(dim.data);
    // Summed in 64 bits so that large counts from the file cannot overflow. Counts of 2, 1 and 0
    // require exactly 3 names and 3 values.
    const int64_t np = static_cast<int64_t>(d[0]) + d[1] + d[2];
    if (d[0] < 0 || d[1] < 0 || d[2] < 0 || np != pnames.nrow ||
        np != static_cast<int64_t>(param.nrow) * param.ncol) {
        // If both lengths differ, the message speaks of the names only.
        const bool namesWrong = np != pnames.nrow;
        snprintf(
            globalMessageBuffer, sizeof globalMessageBuffer,
            "Length of array \"%s\" (= %ld) on file \"%s\"\ndoes not correspond to the required dimension = "
            "%ld\n",
            namesWrong ? "param_names" : "param",
            static_cast<long>(namesWrong ? pnames.nrow : static_cast<int64_t>(param.nrow) * param.ncol),
            fileName, static_cast<long>(np));
        return fail();
    }
    // The counts are stored before the arrays are allocated, because fail hands the object to
    // shareFree, which takes the array lengths from them.
    share->ndp = d[0];
    share->nip = d[1];
    share->nlp = d[2];
    share->memkey = d[4];
    // Taken from the names actually read, so the count matches the length of resultNames.
    share->nres = rnames.nrow;
    share->parameterNames = takeTexts(pnames);
    share->resultNames = takeTexts(rnames);
    share->parameterValues =
        static_cast<double*>(std::calloc(static_cast<size_t>(np > 0 ? np : 1), sizeof(double)));
    if (share->parameterNames == nullptr || share->resultNames == nullptr ||
        share->parameterValues == nullptr) {
        snprintf(globalMessageBuffer, sizeof globalMessageBuffer, "Not enough memory to read file \"%s\"\n",
                 fileName);
        return fail();
    }
    // Skipped for an empty parameter list, since memcpy needs valid pointers even for a size of
    // zero.
    if (np > 0)
        std::memcpy(share->parameterValues, param.data, static_cast<size_t>(np) * sizeof(double));
    // The share holds its own copies by now, so the matrices can go.
    release();
    return 0;
}
