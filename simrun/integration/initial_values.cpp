// The initial value calculation: range check and classification of the
// start-value rows, the model's start, the evaluation at the start point,
// the nonlinear solution and the optimisation of the tuners in rounds that
// an event at the start point may repeat, and the write-back into the model
// and the record.
#include "simrun/integration/initial_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "integrators/optim/sqp_optimizer.h"
#include "simrun/block/block_interface.h"
#include "simrun/block/block_options.h"
#include "simrun/block/block_state.h"
#include "simrun/integration/initial_value_data.h"
#include "simrun/integration/integration_state.h"
#include "simrun/messages/message_numbers.h"
#include "simrun/model_routines.h"

namespace {

// The block calls take the block number by address, so it needs an object of its own.
const int32_t kBlock = 1;

// What a kind means depends on the category of the row. A free state is an unknown and a fixed
// output is an equation, while a fixed state or a free output takes no part in the solution.
enum RowKind : uint8_t { rowFixed = 0, rowFree = 1, rowDesired = 2, rowContinue = 3 };

// Bits of the debug flag word (block simulator integer option 2).
enum InitialDebugBits : int32_t {
    // Either bit is enough, since the mask is tested against nonzero. Bit 64 therefore switches on
    // progress and report together, and bit 128 progress alone.
    dbProgress = 64 | 128, // progress output per model evaluation
    dbReport = 64,         // detailed report of a success
    dbDump = 256           // the data dump at the first evaluation
};

// Rounds of the solvers; a further round follows only an event.
enum { kNonlinearRounds = 10, kOptimisationRounds = 11, kIterationLimit = 200 };

// A nominal value of zero, a negative one or a NaN fails the comparison and gives 1. The scale is
// therefore positive, which the divisions in scaledDeviation rely on.
double rowScale(const StartValueRow& r) { return r.nominal > 0 ? r.nominal : 1.0; }

// Tells whether the solvers may change the row's variable. A continued parameter or input counts
// as a tuner, a continued state does not.
bool isTunerRow(const StartValueRow& r)
{
    if (r.category == svParameter || r.category == svInput)
        return r.kind != rowFixed;
    if (r.category == svState)
        return r.kind != rowFixed && r.kind != rowContinue;
    return false;
}
// These are the quantities the model computes from states, inputs and parameters. A fixed one
// becomes an equation and a desired one a term of the criterion. As the categories don't overlap
// with those of the tuners, a row has at most one role.
bool isEquationCategory(uint8_t category)
{
    return category == svDerivative || category == svOutput || category == svAuxiliary;
}
bool isResidueRow(const StartValueRow& r) { return isEquationCategory(r.category) && r.kind == rowFixed; }
bool isDesiredRow(const StartValueRow& r) { return isEquationCategory(r.category) && r.kind == rowDesired; }

// The model variable a row stands for (one running index per category).
struct RowBinding {
    // Counters per category; slot 0 also takes categories outside the table. Each pass over the
    // rows needs a fresh RowBinding, because the counters start from 0 only at construction.
    int32_t next[9] = {};
    // Rows have to be bound in record order, and a caller must bind a row even if it then ignores
    // it, or later rows of that category get the wrong variable. The sequence parameter, state,
    // parameter, state yields parameter 0, state 0, parameter 1, state 1.
    double* bind(const StartValueRow& row)
    {
        const RuntimeContext& c = *getRuntimeContext();
        int32_t& k = next[row.category < 9 ? row.category : 0];
        double* base = nullptr;
        int32_t count = 0;
        switch (row.category) {
        case svParameter:
            base = blockDoubles(baDP);
            count = c.nDoubleParams;
            break;
        case svState:
            base = workDoubles(c.startStatesIndex);
            count = c.nx;
            break;
        case svDerivative:
            base = workDoubles(c.startDerivativesIndex);
            count = c.nx;
            break;
        case svOutput:
            base = workDoubles(c.yIndex);
            count = c.ny;
            break;
        case svInput:
            base = workDoubles(c.uIndex);
            count = c.nu;
            break;
        case svAuxiliary:
            base = workDoubles(c.wIndex);
            count = c.nw;
            break;
        default:
            return nullptr;
        }
        // A record may hold more rows of a category than the model now has variables. The surplus
        // rows get null, and callers must test for it.
        if (k >= count)
            return nullptr;
        return base + k++;
    }
};

// The mi constants count from 1, hence the subtraction. computeInitialValues sets this word when
// it meets a continued row.
bool continueFlag() { return getModelInfoRecord()[miIgnoreStartTerminate - 1] != 0; }
int32_t debugFlags() { return getRuntimeContext()->blockIntOptions[1]; }

// The scaled deviation of a value v from r: relative when r is large against
// the scale s, else absolute in units of s.
double scaledDeviation(double v, double r, double s)
{
    // For v = 102, r = 100 and s = 1 the result is 0.02; for v = 0.5, r = 0 and s = 10 it is 0.05.
    // As s is positive, r = 0 fails the test, so the quotient never divides by zero.
    return s * 1e-4 < std::fabs(r) ? v / r - 1 : (v - r) / s;
}

// Residues and criterion at the current values of the variables.
void computeResidues(InitialValueData* d)
{
    // The required outputs are read through their pointers, so the model must have been evaluated
    // at the present tuners first.
    for (int32_t j = 0; j < d->nResidue; ++j)
        d->residue[j] = scaledDeviation(*d->fixedOutputPointer[j], d->fixedOutput[j], d->residueScale[j]);
    // A tuner at 3 with desired value 2, weight 1 and scale 1 deviates by 0.5 and adds 0.25. A
    // desired output at 11 instead of 10 with weight 4 deviates by 0.1 and adds 0.04, so the
    // criterion is 0.29.
    double criterion = 0;
    for (int32_t i = 0; i < d->nTuner; ++i) {
        const double e = scaledDeviation(d->tuner[i], d->desiredTuner[i], d->tunerScale[i]);
        criterion += d->tunerWeight[i] * e * e;
    }
    for (int32_t k = 0; k < d->nDesired; ++k) {
        const double e = scaledDeviation(*d->desiredOutputPointer[k], d->desiredOutput[k], d->outputScale[k]);
        criterion += d->outputWeight[k] * e * e;
    }
    // The criterion sits right behind the residues because the optimiser takes both as one
    // function vector.
    d->residue[d->nResidue] = criterion;
}

// The event request of the block at the start point with the declared
// counts (and the marked indicators); its answer.
int32_t eventRequest(int32_t* marks, int32_t* newNx, int32_t* newNz)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    *newNx = l.nxDeclared;
    *newNz = l.nzDeclared;
    // The proposed time of the next event goes into a local and is dropped here; startModel is
    // what records the first time event.
    double tnext = 1e37;
    int32_t priority = 50, answer = 0;
    c.blockRequestState[0] = 0;
    // newNx and newNz go in as the declared counts and come back with what the model asks for, so
    // the caller has to compare them with the declared sizes.
    blockV(&kBlock, c.blockRequestState, marks, &c.currentTime, workDoubles(c.startStatesIndex),
           workDoubles(c.startDerivativesIndex), modelInputs(), workDoubles(c.wIndex), nullptr, &tnext, newNx,
           newNz, &priority, &answer);
    return answer;
}

// The answer of one model call at the start point: 0 to go on, 1 after a
// failure (reported).  With the start flag a terminate is ignored when the
// simulation continues from known values.
int32_t startPointAnswer(int32_t ierr, bool start)
{
    // Without the start flag a terminate is handled like any other nonzero answer. During the
    // iterations it is thus just a failed evaluation, which the solvers are told about.
    if (ierr == msTerminate && start) {
        if (continueFlag()) {
            callModelMessage("Ignoring terminate at starting point and continuing simulating.");
            return 0;
        }
        // Control falls through from here, so the general error message follows this one and the
        // caller gets 1.
        callModelMessage("Error: Terminate command at starting point.");
    }
    if (ierr == 0)
        return 0;
    printMessage(msgError, "error when evaluating model.\n");
    return 1;
}

// The model at the start point: derivatives, outputs, auxiliaries.  0 or 1
// (reported).
int32_t evaluateAtStart(bool start)
{
    RuntimeContext& c = *getRuntimeContext();
    int32_t ierr = 0;
    double* x = workDoubles(c.startStatesIndex);
    double* xd = workDoubles(c.startDerivativesIndex);
    // The request words live in the context and may still be set from an earlier call, so they are
    // cleared before the first model call.
    c.blockRequestState[0] = c.blockRequestState[1] = c.blockRequestState[2] = 0;
    if (c.nx > 0) {
        // For model kind 0 the model's result is the derivative vector itself. For the other kinds
        // it goes to a separate vector, so that the start derivatives passed in as argument are
        // not overwritten.
        double* target = c.modelKind == 0 ? xd : modelResultVector();
        blockDerivatives(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(), target, &ierr);
        if (startPointAnswer(ierr, start) != 0)
            return 1;
    }
    // Outputs and auxiliaries are asked for after the derivatives because both calls receive xd,
    // which for model kind 0 has just been computed.
    if (c.ny > 0) {
        c.blockRequestState[0] = 0;
        blockOutputs(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(),
                     workDoubles(c.yIndex), &ierr);
        if (startPointAnswer(ierr, start) != 0)
            return 1;
    }
    if (c.nw > 0) {
        c.blockRequestState[1] = 1;
        blockAuxiliaries(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(),
                         workDoubles(c.wIndex), &ierr);
        // Reset before the answer is examined, so the request word is clear on the failure path
        // too.
        c.blockRequestState[1] = 0;
        if (startPointAnswer(ierr, start) != 0)
            return 1;
    }
    // When continuing from known values, the evaluation and indicator times are set to the start
    // point and the block gets one event request without marked indicators. Its answer and counts
    // are not used.
    if (start && continueFlag()) {
        CatalogueState& s = integrationState().catalogue;
        s.lastEvaluationTime = s.lastIndicatorTime = c.currentTime;
        int32_t nx = 0, nz = 0;
        eventRequest(nullptr, &nx, &nz);
    }
    return 0;
}

// The tuners into their variables, then the model at the start point; the
// run counter (model information word 9) counts it unless start is set.
// After a success the residues and the criterion are up to date.
int32_t evaluateWithTuners(InitialValueData* d, bool start)
{
    // d->tuner is the master copy while solving. Whatever the model variables held before is
    // overwritten here, so the solvers change the vector and not the variables.
    for (int32_t i = 0; i < d->nTuner; ++i)
        *d->tunerPointer[i] = d->tuner[i];
    if (!start)
        ++getModelInfoRecord()[miRunCounter - 1];
    const int32_t status = evaluateAtStart(start);
    // After a failure the residues and the criterion keep their former values; a caller that goes
    // on must replace them or pass the failure on.
    if (status == 0)
        computeResidues(d);
    return status;
}

// The indicator values at the current point become the previous ones.
void initialIndicators(InitialValueData* d)
{
    RuntimeContext& c = *getRuntimeContext();
    if (c.nz <= 0)
        return;
    // A local request state leaves the context's words untouched. The values serve as the
    // reference for the sign comparison in initialEvent, so the solvers take them anew before each
    // round.
    int32_t state[3] = {0, 0, 0}, ierr = 0;
    blockIndicators(&kBlock, state, &c.currentTime, workDoubles(c.startStatesIndex),
                    workDoubles(c.startDerivativesIndex), modelInputs(), d->previousIndicator, &ierr);
}

// Zero is a sign of its own, so going from 2 to 0 counts as a change, and so does going from 0 to
// -1.
int32_t signOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Evaluates the model and its indicators; an indicator whose sign changed in
// its crossing direction marks an event, which the block's event request
// handles.  *event tells whether there was one.  0, the error of a failed
// evaluation, 1 when the model asks for more states or indicators than
// declared, else the failure answer of the event request.
int32_t initialEvent(InitialValueData* d, int32_t* event)
{
    RuntimeContext& c = *getRuntimeContext();
    *event = 0;
    // The solvers may stop at a point other than the one last evaluated, so the model is run again
    // at the final tuners. This also brings the residues up to date for the reports. If it fails,
    // *event is still 0 and the caller's rounds end.
    const int32_t status = evaluateWithTuners(d, false);
    if (status != 0)
        return status;
    const ModelLayout& l = modelLayout();
    // The smallest count keeps the loop inside all the arrays: values and marks hold nIndicator
    // entries, the directions nzDeclared.
    const int32_t nz = std::min({c.nz, d->nIndicator, l.nzDeclared});
    // An index of 0 means that there is no direction vector.
    if (nz <= 0 || l.directions == 0)
        return 0;
    int32_t ierr = 0;
    blockIndicators(&kBlock, c.blockRequestState, &c.currentTime, workDoubles(c.startStatesIndex),
                    workDoubles(c.startDerivativesIndex), modelInputs(), d->indicator, &ierr);
    if (ierr != 0)
        return ierr;
    const int32_t* direction = workIntegers(l.directions);
    for (int32_t i = 0; i < nz; ++i) {
        const double now = d->indicator[i];
        // Marks from an earlier round would otherwise reach the event request again.
        d->eventMark[i] = 0;
        // With direction 1 the new value must be negative, with -1 positive, and 0 accepts both.
        // Going from 2 to -1 is an event for directions 0 and 1 but not for -1; going from 2 to 0
        // is one only for direction 0.
        if (signOf(now) != signOf(d->previousIndicator[i]) &&
            (direction[i] == 0 || (direction[i] == 1 && now < 0) || (direction[i] == -1 && now > 0))) {
            d->eventMark[i] = 1;
            *event = 1;
        }
        // The point just checked becomes the new reference whether or not it was an event.
        d->previousIndicator[i] = now;
    }
    if (*event == 0)
        return 0;
    printMessage(msgPlain, "Handling event during initialization\n");
    int32_t nx = 0, nzNew = 0;
    const int32_t answer = eventRequest(d->eventMark, &nx, &nzNew);
    // The vectors are laid out for the declared counts, so there is no room for more.
    if (nx > l.nxDeclared || nzNew > l.nzDeclared)
        return 1;
    return answer == 0 || answer == 1 ? 0 : answer; // 1 asks for a restart: no failure
}

// Sum of the absolute residues without the criterion: 0.01 and -0.02 give 0.03.
double residueNorm(const InitialValueData* d)
{
    double norm = 0;
    for (int32_t j = 0; j < d->nResidue; ++j)
        norm += std::fabs(d->residue[j]);
    return norm;
}

void printFoundSoFar(const InitialValueData* d)
{
    printMessage(msgPlain, "\n... Solution to initial value problem found so far (before error occured):\n");
    printInitialValueTable(d, false);
}

// n = nTuner = nResidue equations by the model library's nonlinear solver.
// 0 solved, -1 solved approximately, 1 failure (reported).
int32_t solveInitialNonlinear(InitialValueData* d)
{
    const int32_t n = d->nTuner;
    // Of n and n + 15 one is even, so the halving leaves no remainder; n = 3 gives 47. The product
    // is formed in 64 bits because it could overflow before the check against the solver's 32-bit
    // length.
    const int64_t workLength = static_cast<int64_t>(n) * (n + 15) / 2 + 20;
    const int64_t jacobianLength = static_cast<int64_t>(n) * n;
    double* work = nullptr;
    double* jacobian = nullptr;
    int32_t* iwork = nullptr;
    if (workLength <= INT32_MAX) {
        work = static_cast<double*>(std::calloc(static_cast<size_t>(workLength), sizeof(double)));
        jacobian = static_cast<double*>(
            std::calloc(static_cast<size_t>(std::max<int64_t>(jacobianLength, 1)), sizeof(double)));
        iwork = static_cast<int32_t*>(std::calloc(static_cast<size_t>(n) + 40, sizeof(int32_t)));
    }
    // All three pointers start as null, so this can be called after a partial or skipped
    // allocation. Every way out below has to call it.
    auto release = [&] {
        std::free(work);
        std::free(jacobian);
        std::free(iwork);
    };
    if (work == nullptr || jacobian == nullptr || iwork == nullptr) {
        release();
        printMessageF(msgError, "Not enough memory to solve %d non-linear equations.\n", n);
        return 1;
    }
    const int32_t flags = debugFlags();
    const bool progress = (flags & dbProgress) != 0;
    setInitialValueNameWidths(d);
    const int32_t length = static_cast<int32_t>(workLength), mode = 2;
    int32_t info = 0, evaluations = 0;
    // An event can change the model, which makes the solution just found outdated. The next round
    // starts from those tuners and not from the original ones.
    for (int32_t round = 1; round <= kNonlinearRounds; ++round) {
        initialIndicators(d);
        // The solver doesn't call the model itself. It returns with a positive request when it
        // wants the residues at the point it has put into d->tuner, and this loop evaluates them
        // and calls it again. -1 starts a new solution.
        int32_t request = -1;
        bool first = true;
        do {
            if (evaluateWithTuners(d, false) != 0) {
                // A round whose first point can't be evaluated has nothing to start from, so it
                // ends the calculation. Later failures are passed to the solver, which can choose
                // another point.
                if (first) {
                    release();
                    return 1;
                }
                if (progress)
                    printMessageF(msgPlain, "\n... Communicating error to non-linear solver: %d\n", request);
                // Adding 100 tells the solver that the evaluation it asked for failed: request 2
                // goes back as 102. The residues are then the old ones.
                request += 100;
            }
            first = false;
            ++evaluations;
            // evaluations runs on through the rounds, so the dump appears once per calculation. It
            // follows the evaluation, so the residues in it are filled.
            if (evaluations == 1 && (flags & dbDump) != 0)
                printInitialValueData(d);
            // Evaluations for request 3 are counted but not printed.
            if (progress && request != 3) {
                printMessageF(msgPlain, "\n... model evaluation %d of initial value calculation:\n",
                              evaluations);
                printInitialValueTable(d, false);
            }
            // The tolerance is passed for both of the solver's limits. On return d->tuner holds
            // the next point to evaluate, or the final one when request is no longer positive.
            modelRoutines().nonlinearSolver(&request, &mode, &n, d->tuner, d->residue, jacobian,
                                            &d->tolerance, &d->tolerance, &info, work, &length, iwork,
                                            nullptr);
        } while (request > 0);
        // If the loop runs out of rounds with an event still occurring, the result of the last
        // round is taken as it stands.
        int32_t event = 0;
        initialEvent(d, &event);
        if (event == 0)
            break;
    }
    release();
    const double norm = residueNorm(d);
    if (info == 1) {
        if ((flags & dbReport) != 0) {
            printMessage(msgPlain, "\nINITIAL VALUE PROBLEM SUCCESSFULLY SOLVED\n  Solution:\n");
            printInitialValueTable(d, false);
            printMessageF(msgPlain,
                          "  Number of model evaluations                      = %d\n  Norm of residue "
                          "vector (should be close to zero) = %e\n",
                          evaluations, norm);
        } else {
            printMessageF(msgPlain,
                          "... initial value problem successfully solved with %d model evaluations\n",
                          evaluations);
        }
        return 0;
    }
    printFoundSoFar(d);
    // -1 stands for the cases where the solver stopped early but left a usable point, that is info
    // 2, 3 and 4. For info 0 and unknown values the result becomes 1. The caller tries the
    // optimiser after both.
    int32_t result = -1;
    char* reason = d->message;
    const size_t size = sizeof d->message;
    switch (info) {
    case 0:
        snprintfC(reason, size, "Improper input parameters (wrong initialization).\n");
        result = 1;
        break;
    case 2:
        snprintfC(reason, size,
                  "Number of calls to nonlinear equation solver has reached or exceeded\nthe "
                  "maximum allowed number of function calls = %d\n",
                  evaluations);
        break;
    case 3:
        snprintfC(reason, size,
                  "The tolerance of %e is too small. No further improvement\nin the approximate "
                  "solution is possible.\n",
                  d->tolerance);
        break;
    case 4:
        snprintfC(reason, size, "Iteration is not making good progress.\n");
        break;
    default:
        snprintfC(reason, size, "Internal error (argument info=%d of solver is wrong)\n", info);
        result = 1;
        break;
    }
    printMessageF(msgError,
                  "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n   Number of model evaluations        "
                  "              = %d\n   Norm of residue vector (should be close to zero) = %e\n%s",
                  evaluations, norm, reason);
    return result;
}

// A tuner with finite bounds is optimised in the scaled form
// t' = (2t - min - max)/(max - min) within -1 .. 1.
bool scaledTuner(const InitialValueData* d, int32_t i)
{
    // For bounds 0 and 10 the tuner 7.5 becomes 0.5. The strict comparison keeps the divisor of
    // the scaling above zero. A tuner with just one finite bound counts as unscaled and is
    // optimised with the wide bounds of 1e20.
    return d->tunerMin[i] < d->tunerMax[i] && d->tunerMax[i] < 1e30 && d->tunerMin[i] > -1e30;
}

// nTuner tuners under nResidue equality constraints by the SQP optimiser,
// minimising the criterion.  0 solved, -1 iteration limit, 1 failure
// (reported).
int32_t solveInitialOptimisation(InitialValueData* d)
{
    RuntimeContext& c = *getRuntimeContext();
    // The function vector is the m constraints followed by the criterion, just as d->residue is
    // laid out.
    const int32_t n = d->nTuner, m = d->nResidue, nf = m + 1;
    const int64_t nDoubles = rpmmosWorkLength(n, nf);
    // One integer allocation serves two purposes: the first nWork entries are the optimiser's work
    // area and the last nf the type of each function.
    const int64_t nWork = rpmmosIworkLength(n, nf), nInts = nWork + nf;
    double* work = nullptr;
    int32_t* ints = nullptr;
    if (nDoubles <= INT32_MAX && nInts <= INT32_MAX) {
        work = static_cast<double*>(std::calloc(static_cast<size_t>(nDoubles), sizeof(double)));
        ints = static_cast<int32_t*>(std::calloc(static_cast<size_t>(nInts), sizeof(int32_t)));
    }
    if (work == nullptr || ints == nullptr) {
        std::free(work);
        std::free(ints);
        printMessageF(msgError,
                      "Not enough memory for %lld double and %lld int values\nfor initial value "
                      "problem (optimization with %d tuners)\n",
                      static_cast<long long>(nDoubles), static_cast<long long>(nInts), n);
        return 1;
    }
    int32_t* iwork = ints;
    int32_t* types = ints + nWork;
    // The entries must match the order in d->residue: equalities first, the function to minimise
    // last.
    for (int32_t j = 0; j < m; ++j)
        types[j] = ofEquality;
    types[m] = ofMinimise;
    for (int32_t i = 0; i < n; ++i) {
        const bool scaled = scaledTuner(d, i);
        // The bounds refer to the scaled form where there is one, hence -1 and 1 and not the row's
        // minimum and maximum.
        d->optimizerLower[i] = scaled ? -1 : -1e20;
        d->optimizerUpper[i] = scaled ? 1 : 1e20;
        d->optimizerScale[i] = 1;
    }
    // d->tuner is in scaled form only during the optimiser call. The model evaluation, the
    // criterion and the tables all expect model units, so the two conversions must stay directly
    // around that call.
    auto scaleTuners = [d, n] {
        for (int32_t i = 0; i < n; ++i)
            if (scaledTuner(d, i))
                d->tuner[i] =
                    (2 * d->tuner[i] - d->tunerMin[i] - d->tunerMax[i]) / (d->tunerMax[i] - d->tunerMin[i]);
    };
    // The inverse of scaleTuners: with bounds 0 and 10, 0.5 becomes (10 + 0 + 10 * 0.5) / 2 = 7.5.
    auto unscaleTuners = [d, n] {
        for (int32_t i = 0; i < n; ++i)
            if (scaledTuner(d, i))
                d->tuner[i] =
                    (d->tunerMax[i] + d->tunerMin[i] + (d->tunerMax[i] - d->tunerMin[i]) * d->tuner[i]) / 2;
    };
    setInitialValueNameWidths(d);
    const double relstep = 0;
    const int32_t gradmode = 1, quiet = 1;
    int32_t iterations = 0, evaluations = 0, code = 0;
    bool limitReached = false;
    for (int32_t round = 1; round <= kOptimisationRounds; ++round) {
        initialIndicators(d);
        const int32_t flags = debugFlags();
        const bool progress = (flags & dbProgress) != 0;
        // The variable passes the limit of 200 to the optimiser and is later printed as the number
        // of iterations, so each round has to set it again.
        iterations = kIterationLimit;
        int32_t mode = omStart;
        evaluations = 0;
        // The optimiser's code is read from the context after the call. A value left from an
        // earlier round or calculation would be taken for a new failure.
        c.optimizerError = 0;
        code = 0;
        limitReached = false;
        bool shifted = false; // the residues hold +1 for the optimiser
        // One pass evaluates the model, tests for the end, hands the values to the optimiser and
        // gets new tuners. The test stands after the evaluation so that the residues belong to the
        // final tuners when the loop ends.
        for (;;) {
            if (evaluateWithTuners(d, false) != 0) {
                if (progress)
                    printMessageF(msgPlain, "\n... Communicating error to optimizer: %d\n", evaluations);
                // A point that can't be evaluated is presented with all constraints met but a huge
                // criterion, which drives the optimiser away from it.
                for (int32_t j = 0; j < m; ++j)
                    d->residue[j] = 0;
                d->residue[m] = 1e100;
            }
            shifted = false;
            // A mode above 3 means that the optimiser is done. limitReached ends the loop here
            // too, after the extra evaluation of its last point.
            if (mode > 3 || limitReached)
                break;
            if (evaluations == 0 && (flags & dbDump) != 0)
                printInitialValueData(d);
            // evaluations counts the optimiser calls of this round, so this prints on the second
            // pass, after the first call has returned.
            if (evaluations == 1 && progress) {
                printMessage(msgPlain, "\n... initial call of optimizer for initial value calculation\n");
                printInitialValueTable(d, true);
            }
            if (mode == omNewIteration && progress) {
                printMessageF(msgPlain, "\n... iteration %d of initial value calculation\n", iterations);
                printInitialValueTable(d, false);
            }
            // A residue of 0.02 is handed over as 1.02. The criterion at index m is not shifted.
            for (int32_t j = 0; j < m; ++j)
                d->residue[j] += 1; // the constraints read f = 1
            shifted = true;
            scaleTuners();
            RPMMOS(d->tuner, &n, d->residue, &nf, types, &d->tolerance, &iterations, &relstep,
                   d->optimizerScale, d->optimizerLower, d->optimizerUpper, &gradmode, &quiet, &mode, work,
                   iwork);
            unscaleTuners();
            ++evaluations;
            code = c.optimizerError;
            // These codes mean that the iteration limit was reached. The tuners are still usable,
            // so the loop makes one more pass to evaluate them, while other positive codes leave
            // at once.
            if (code == 5 || code == 8 || code == 13)
                limitReached = true; // once more, to evaluate the last point
            else if (code > 0)
                break;
        }
        // Leaving right after the optimiser call skips the evaluation that would have replaced the
        // shifted values. Without this step the norm would be too large by 1 per residue if the
        // evaluation in initialEvent fails as well.
        if (shifted)
            for (int32_t j = 0; j < m; ++j)
                d->residue[j] -= 1;
        int32_t event = 0;
        initialEvent(d, &event);
        if (event == 0)
            break;
    }
    std::free(work);
    std::free(ints);
    const double norm = residueNorm(d), criterion = d->residue[m];
    const char* const statistics =
        "  Number of iterations for optimization            = %d\n  Number of model evaluations  "
        "                    = %d\n  Value of scaled criteria                         = %e\n  "
        "Norm of scaled residue vector (should be near 0) = %e\n";
    // At the iteration limit the code is still the one from the last call, so that case is
    // reported here too and not as a success.
    if (code != 0) {
        printFoundSoFar(d);
        char* reason = d->message;
        const size_t size = sizeof d->message;
        // One branch below prints the global message buffer directly and leaves the reason empty,
        // and the final message still reads it as a string.
        reason[0] = '\0';
        if (code == 6 || code == 16)
            snprintfC(reason, size,
                      "  Initial value problem not well-defined\n  (equality constraints are "
                      "incompatible)\n");
        else if (code == 7 || code == 9 || code == 14)
            snprintfC(reason, size,
                      "  Initial value problem not well-defined (residue equations singular)\n");
        else if (code == 10)
            snprintfC(reason, size, "  Positive directional derivative\n");
        else if (code == 11)
            snprintfC(reason, size, "  Division by zero in LDL update\n");
        else if (limitReached)
            snprintfC(reason, size, "  Number of iterations (=%d) exceeded maximum number of iterations.\n",
                      iterations);
        else
            printMessage(msgError, globalMessageBuffer);
        char head[1000];
        snprintfC(head, sizeof head, statistics, iterations, evaluations, criterion, norm);
        printMessageF(msgError, "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n%s%s", head, reason);
        // -1 lets the caller go on with the tuners of the last iteration; 1 makes it give up.
        return limitReached ? -1 : 1;
    }
    if ((debugFlags() & dbReport) != 0) {
        printMessage(msgPlain, "\nINITIAL VALUE PROBLEM SUCCESSFULLY SOLVED\n  Solution:\n");
        printInitialValueTable(d, false);
        printMessageF(msgPlain, statistics, iterations, evaluations, criterion, norm);
        printMessage(msgPlain, "\n");
    } else {
        printMessageF(msgPlain,
                      "... initial value problem successfully solved\n    (%d iterations, %d model "
                      "evaluations)\n",
                      iterations, evaluations);
    }
    return 0;
}

// The model's own output and auxiliary vectors: partitions 2 and 3 of the
// block work vector.
void copyToModelPartitions(const double* y, int32_t ny, const double* w, int32_t nw)
{
    // The clamp copies no more than the partition holds and treats a negative count as 0: with ny
    // = 5 and a partition of 3, three values are copied.
    const BlockPartitions p = blockPartitions();
    std::copy(y, y + std::clamp(ny, 0, p.ny), p.y);
    std::copy(w, w + std::clamp(nw, 0, p.nw), p.w);
}

// Error message of an inconsistent fill count.
int32_t internalCountError(const char* format, int32_t index, int32_t count)
{
    printMessageF(msgError, format, index, count);
    return 1;
}

// The record's rows into the data (step by step as the rows come).  0, or 1
// after an internal error (reported).
int32_t fillInitialValueData(InputRecord* record, int32_t rows, InitialValueData* d)
{
    // These run from 1 and are tested before anything is stored, because the vectors were sized by
    // the separate count in computeInitialValues.
    int32_t iTuner = 0, iResidue = 0, iDesired = 0;
    RowBinding binding;
    for (int32_t i = 0; i < rows; ++i) {
        const StartValueRow& r = record->rows[i];
        double* v = binding.bind(r);
        // A row without a variable is not counted here, although the classification has counted
        // it. If it was a tuner, residue or desired row, the comparison at the end reports the
        // difference.
        if (v == nullptr)
            continue;
        // For a continued run the row's value replaces what the model's start has left in the
        // variable. Parameters and inputs are not written.
        if (r.kind == rowContinue && r.category != svParameter && r.category != svInput)
            *v = r.value;
        if (isTunerRow(r)) {
            if (++iTuner > d->nTuner)
                return internalCountError("internal error: iTuner (=%d) > nTuner (=%d)\n", iTuner, d->nTuner);
            const int32_t k = iTuner - 1;
            // The name is borrowed from the record, so the record must outlive the data.
            d->tunerName[k] = record->names[i];
            d->tunerPointer[k] = v;
            d->desiredTuner[k] = r.value;
            d->tunerWeight[k] = r.weight;
            d->tunerMin[k] = r.minimum;
            d->tunerMax[k] = r.maximum;
            d->tunerScale[k] = rowScale(r);
        } else if (isResidueRow(r)) {
            if (++iResidue > d->nResidue)
                return internalCountError("internal error: iResidue (=%d) > nResidue (=%d)\n", iResidue,
                                          d->nResidue);
            const int32_t k = iResidue - 1;
            d->residueName[k] = record->names[i];
            d->fixedOutputPointer[k] = v;
            d->fixedOutput[k] = r.value;
            d->residueScale[k] = rowScale(r);
        } else if (isDesiredRow(r)) {
            if (++iDesired > d->nDesired)
                return internalCountError("internal error: iDesired (=%d) > nDesired (=%d)\n", iDesired,
                                          d->nDesired);
            const int32_t k = iDesired - 1;
            d->desiredOutputPointer[k] = v;
            d->desiredOutput[k] = r.value;
            d->outputWeight[k] = r.weight;
            d->outputScale[k] = rowScale(r);
        }
    }
    // The tests in the loop catch too many rows; this one catches too few, which would leave null
    // pointers in the address lists.
    if (iTuner != d->nTuner || iResidue != d->nResidue || iDesired != d->nDesired) {
        printMessageF(msgError,
                      "internal error: one of iTuner (=%d), nTuner (=%d),\niResidue (=%d), nResidue "
                      "(=%d),\niDesired (=%d), nDesired (=%d) is wrong.\n",
                      iTuner, d->nTuner, iResidue, d->nResidue, iDesired, d->nDesired);
        return 1;
    }
    return 0;
}

// Simulator message `number` at error level with two integers.
void simulatorError(int32_t number, int32_t first, int32_t second)
{
    // The message routine takes its arguments by address. The single real and the one-blank text
    // are there because it expects them.
    const int32_t level = msgError, integers[2] = {first, second}, length = 1;
    const double reals[1] = {0};
    qxerrs_(&level, &number, reals, integers, " ", &length);
}

// The range check of step 1: 0, or 1 when a row lies too far outside.
int32_t checkRanges(InputRecord* record, int32_t rows)
{
    RowBinding binding;
    for (int32_t i = 0; i < rows; ++i) {
        StartValueRow& r = record->rows[i];
        // Binding comes before any row is skipped, so that the counters stay in step with the
        // rows.
        double* variable = binding.bind(r);
        // A range counts only when the minimum is below the maximum; equal or reversed limits mean
        // that there is no range.
        if (!(r.minimum < r.maximum) || (r.value >= r.minimum && r.value <= r.maximum))
            continue;
        printMessageF(msgError, "Initial value %s = %e is not in the\ndefined range %e ... %e\n",
                      record->names[i], r.value, r.minimum, r.maximum);
        if (r.kind == rowContinue) {
            printMessage(msgError, "Ignoring the range for continue simulation.\n");
            continue;
        }
        // With range 0 to 1 and scale 1, the value 1.00005 is moved to 1, while 1.01 ends the
        // calculation. The negated comparison also rejects a NaN.
        const double bound = r.value < r.minimum ? r.minimum : r.maximum;
        if (!(std::fabs(r.value - bound) < 1e-4 * rowScale(r)))
            return 1;
        // Row and variable are both corrected, since later steps read one or the other.
        r.value = bound;
        if (variable != nullptr)
            *variable = bound;
        printMessage(msgError, "Moving into range.\n");
    }
    return 0;
}

// Owns the data of one calculation.
struct DataHolder {
    // computeInitialValues has many early returns; the destructor frees the vectors on all of
    // them.
    InitialValueData data;
    ~DataHolder() { freeInitialValueData(&data); }
};

} // namespace

// Passes options and start values to the model, runs its start section through blockS and takes
// over the number of states and indicators it settles on. status is 1 from the beginning and
// becomes 0 only at the very end, so every early return reports a failure.
void startModel(int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    const MethodBlock& m = c.method;
    *status = 1;
    // Bit 0 just says that pdebug is to be turned into further bits and is not passed on itself.
    // debug = 3 with pdebug = 10 gives 2, then 6, then 70.
    int32_t debug = m.debug & ~1;
    if ((m.debug & 1) != 0) {
        if (m.pdebug > 4)
            debug |= 2 | 4;
        if (m.pdebug > 9)
            debug |= 64;
        if (m.pdebug > 10)
            debug |= 128;
        if (m.pdebug >= 80)
            debug |= 4096;
    }
    const double doubles[5] = {m.teps, m.delaym, c.experiment.StopTime, m.eveps, c.experiment.Tolerance};
    const int32_t integers[4] = {c.settings.lprec != 0 ? 3 : 2, debug, m.eviter, 0};
    setSimulatorOptions(doubles, integers);
    int32_t* info = getModelInfoRecord();
    // 2 marks a fixed-step method of order 1. A model with fixed-step flags set can run with
    // nothing else, which the next test enforces.
    info[miPredictionMode - 1] = c.methodFixedStep != 0 && c.methodOrder == 1 ? 2 : 0;
    if (info[miFixedStepFlags - 1] != 0 && info[miPredictionMode - 1] == 0) {
        simulatorError(simMsgInlineNeedsEuler, 0, 0);
        return;
    }
    // The rate is the reciprocal of the step; 0 stands for no fixed step and avoids a division by
    // zero.
    c.fixedStepRate =
        c.methodFixedStep != 0 && c.experiment.MaxFixedStep != 0 ? 1 / c.experiment.MaxFixedStep : 0;
    ModelLayout& l = modelLayout();
    int32_t* directions = workIntegers(l.directions);
    for (int32_t i = 0; i < l.nzDeclared && l.directions != 0; ++i)
        directions[i] = 0;
    // blockS works on the model's argument vector and not on the start derivatives, so they are
    // copied in here and back after the call.
    double* xdArg = modelDerivativeArgument();
    double* xd0 = workDoubles(c.startDerivativesIndex);
    for (int32_t i = 0; i < l.nxDeclared; ++i)
        xdArg[i] = xd0[i];
    // For model kind 3 the argument vector has three parts: derivatives, states and one zero. Two
    // states give d0, d1, x0, x1, 0, so it needs 2 * nxDeclared + 1 places.
    if (c.modelKind == 3) {
        for (int32_t i = 0; i < l.nxDeclared; ++i)
            xdArg[l.nxDeclared + i] = workDoubles(c.startStatesIndex)[i];
        xdArg[2 * l.nxDeclared] = 0;
    }
    integrationState().catalogue.lastEvaluationTime = c.currentTime;
    integrationState().catalogue.lastIndicatorTime = c.currentTime;
    // 1e37 stands for no time event; it stays unless the model sets an earlier one.
    double tnext = 1e37;
    int32_t counts[2] = {l.nxDeclared, l.nzDeclared};
    int32_t ierr = 0;
    blockS(&kBlock, &c.currentTime, workDoubles(c.startStatesIndex), xdArg, modelInputs(), &tnext, directions,
           counts, &ierr);
    if (ierr != 0)
        return;
    for (int32_t i = 0; i < l.nxDeclared; ++i)
        xd0[i] = xdArg[i];
    getTimeEventRecord()[teNextEvent - 1] = tnext;
    // The model may use fewer states than it declared but not more, because the vectors were laid
    // out for the declared number. Only a checked count gets into the context, where other loops
    // use it as their limit.
    if (counts[0] < 0 || counts[0] > l.nxDeclared) {
        simulatorError(simMsgBlockSStatesExceeded, counts[0], l.nxDeclared);
        return;
    }
    c.nx = counts[0];
    if (counts[1] < 0 || counts[1] > l.nzDeclared) {
        simulatorError(simMsgBlockSIndicatorsExceeded, counts[1], l.nzDeclared);
        return;
    }
    c.nz = counts[1];
    // initialEvent compares the directions with -1, 0 and 1, so other values are refused here. The
    // message counts the indicators from 1.
    for (int32_t i = 0; i < l.nzDeclared && l.directions != 0; ++i)
        if (directions[i] < -1 || directions[i] > 1) {
            simulatorError(simMsgBlockSCrossingDirection, i + 1, directions[i]);
            return;
        }
    *status = 0;
}

// Returns 0 when the values were found, -1 when they are approximate and 1 on failure. After 0 and
// -1 the rows hold the calculated values; after 1 they are as given, except for values already
// moved to a range limit.
int32_t computeInitialValues(InputRecord* record, int32_t defaultWeights)
{
    if (record == nullptr)
        return 1;
    RuntimeContext& c = *getRuntimeContext();
    c.currentTime = c.experiment.StartTime;
    // The factor 2 covers the states and their derivatives. The bound keeps a record with a larger
    // row count from being read beyond what the model needs.
    const int32_t rows =
        std::min(record->nRows, c.nDoubleParams + 2 * c.nx + c.nu + c.ny + c.nw + record->nStrings);
    // 1. Range check.
    if (checkRanges(record, rows) != 0)
        return 1;
    // 2. Classification.
    int32_t nTuner = 0, nResidue = 0, nDesired = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const StartValueRow& r = record->rows[i];
        if (r.kind == rowContinue)
            getModelInfoRecord()[miIgnoreStartTerminate - 1] = 1;
        // The predicates are bool and add 0 or 1. These counts size the vectors, so
        // fillInitialValueData must use the same predicates.
        nTuner += isTunerRow(r);
        nResidue += isResidueRow(r);
        nDesired += isDesiredRow(r);
    }
    // 3. The action.
    int32_t action = 0;
    const double tol = c.experiment.Tolerance;
    // Tested first, so that one continued row is enough to skip the solvers, however many tuners
    // and residues there are.
    if (continueFlag()) {
        printMessage(msgPlain, "... starting from known values.\n");
    } else if (nTuner == 0 && nResidue == 0) {
        action = 0;
    } else if (c.modelKind != 0) {
        printMessage(msgError,
                     "Presently, initial value calculation via optimization or solution\nof a "
                     "non-linear equation is only possible for ODEs. Since the \nmodel is no ODE, the "
                     "initial value calculation is stopped\n");
        return 1;
    } else if (nTuner == nResidue) {
        // As many unknowns as equations leave nothing to optimise, so desired values have no
        // influence here unless the solver fails and the optimiser takes over.
        action = 1;
        if (nDesired > 0)
            printMessageF(msgPlain,
                          "... solving initial value problem with non-linear equation solver\n    (%d "
                          "non-linear equations, tolerance=%e,\n     %d desired values are ignored).\n",
                          nTuner, tol, nDesired);
        else
            printMessageF(msgPlain,
                          "... solving initial value problem with non-linear equation solver\n    (%d "
                          "non-linear equations, tolerance=%e).\n",
                          nTuner, tol);
    } else if (nTuner > nResidue) {
        action = 2;
        printMessageF(msgPlain,
                      "... solving initial value problem via optimization with\n    %d tuners and %d "
                      "equality constraints (tolerance=%e).\n",
                      nTuner, nResidue, tol);
    } else {
        printMessageF(msgError,
                      "Initial value problem is not well-defined:\n   Number of free or desired\n     "
                      "  states, parameters and inputs     = %d (nTuner)\n   Number of fixed state "
                      "derivatives,\n       outputs and auxiliary variables   = %d (nResidue)\n\nOne "
                      "of the following relations must hold:\n   - nTuner=0 and nResidue=0 (is "
                      "directly solved)\n   - nTuner=nResidue (is solved by non-linear equation "
                      "solver)\n   - nTuner>nResidue (is solved by optimization)\n\nIf e.g., nTuner < "
                      "nResidue, the problem is overconstrained.\n",
                      nTuner, nResidue);
        return 1;
    }
    // 4. The data.
    DataHolder holder;
    InitialValueData* d = &holder.data;
    const ModelLayout& layout = modelLayout();
    // The indicator vectors are filled by the model, so they are sized for the largest of the
    // counts known at this point.
    const int32_t nIndicator = std::max({layout.nzDeclared, c.nz, blockIntegers(baIUSER)[3], 0});
    if (initInitialValueData(d, nTuner, nResidue, nDesired, nIndicator) != 0) {
        printMessage(msgError, "Not enough memory for initial value calculation.\n");
        return 1;
    }
    // 5. Outputs and auxiliaries from their rows, into the runtime's vectors
    // and the model's.
    {
        // Done before the model's start so that its start section can already read these outputs
        // and auxiliaries.
        RowBinding binding;
        for (int32_t i = 0; i < rows; ++i) {
            const StartValueRow& r = record->rows[i];
            double* v = binding.bind(r);
            if (v != nullptr && (r.category == svOutput || r.category == svAuxiliary))
                *v = r.value;
        }
        copyToModelPartitions(workDoubles(c.yIndex), c.ny, workDoubles(c.wIndex), c.nw);
    }
    // 6. The model's start.
    int32_t status = 0;
    // Must come before the rows are bound into the data: it can lower c.nx, which limits how many
    // state and derivative rows get a variable.
    startModel(&status);
    if (status != 0)
        return 1;
    // 7. The rows into the data; 8. the tuners' current values.
    if (fillInitialValueData(record, rows, d) != 0)
        return 1;
    // The first guess is the variable's present value, which the model's start may have changed,
    // whereas desiredTuner keeps the row's value.
    for (int32_t i = 0; i < d->nTuner; ++i)
        d->tuner[i] = *d->tunerPointer[i];
    d->tolerance = tol;
    // 9. Solve.
    int32_t result = 0;
    switch (action) {
    case 0:
        // With the start flag the run is not counted and a terminate from the model gets its
        // special treatment.
        if (evaluateWithTuners(d, true) != 0)
            return 1;
        break;
    case 1:
        result = solveInitialNonlinear(d);
        // An approximate result of -1 also leads to the optimiser, which continues from the tuners
        // the solver has left and whose answer replaces the first one.
        if (result != 0) {
            printMessage(msgError, "NON LINEAR SOLVER FAILED TRYING OPTIMIZATION ROUTINE\n");
            result = solveInitialOptimisation(d);
        }
        if (result > 0)
            return 1;
        break;
    case 2:
        result = solveInitialOptimisation(d);
        if (result > 0)
            return 1;
        break;
    default:
        printMessageF(msgError, "internal error: wrong action (=%d)\n", action);
        return 1;
    }
    // 10. The tuners into the model.
    for (int32_t i = 0; i < d->nTuner; ++i)
        *d->tunerPointer[i] = d->tuner[i];
    // 11. Refresh the rows from the model.
    RowBinding binding;
    // The scale of each state becomes the positive nominal value of its row or 1, in the order of
    // the state rows.
    double* scales = stateScales();
    int32_t state = 0;
    for (int32_t i = 0; i < rows; ++i) {
        StartValueRow& r = record->rows[i];
        double* v = binding.bind(r);
        if (v == nullptr)
            continue;
        r.value = *v;
        if (r.category == svState && state < c.nx)
            scales[state++] = rowScale(r);
        // Parameters, states and inputs become fixed and the computed quantities free. A record
        // like this has no tuners and no residues, so a later calculation from it evaluates the
        // model directly. The weight is cleared only where the kind changes.
        if (defaultWeights != 0) {
            const uint8_t kind = r.category == svParameter || r.category == svState || r.category == svInput
                                     ? rowFixed
                                     : rowFree;
            if (r.kind != kind) {
                r.kind = kind;
                r.weight = 0;
            }
        }
    }
    // 12. Calculated values outside their range.
    if (action != 0) {
        // This only warns and leaves the result as it is. Without a solver the rows have already
        // passed the range check at the beginning.
        for (int32_t i = 0; i < rows; ++i) {
            const StartValueRow& r = record->rows[i];
            if (r.minimum < r.maximum && (r.value < r.minimum || r.value > r.maximum))
                printMessageF(msgWarning,
                              "Calculated value %s = %e is not in the\nrequired range %e ... %e\n",
                              record->names[i], r.value, r.minimum, r.maximum);
        }
    }
    return result;
}
