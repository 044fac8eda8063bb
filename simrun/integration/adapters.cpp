// The evaluation, indicator, Jacobian and step-accepted adapters.
#include "simrun/integration/adapters.h"

#include <cstdio>
#include <cstring>

#include "simrun/block/block_interface.h"
#include "simrun/integration/input_signals.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integrator_services.h"
#include "simrun/messages/line_writer.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/model_routines.h"

namespace {

// The derivative, indicator and Jacobian calls below take this first argument by address, so it
// has to be an object and not a literal.
const int32_t kBlock = 1;

// The model's vectors that an evaluation hands on, looked up once.
struct ModelVectors {
    RuntimeContext& c;
    double* x;        // states
    double* u;        // inputs
    double* xd;       // the derivative argument
    const double* xs; // state scales
};

inline ModelVectors modelVectors()
{
    RuntimeContext& c = *getRuntimeContext();
    // The derivative argument has no index of its own: it lies directly behind the nw elements
    // that start at wIndex, as setupBlockVectors lays out the row. While wIndex is 0 no row
    // exists, so 0 is passed on instead of the meaningless offset nw.
    return {c, workDoubles(c.xIndex), workDoubles(c.uIndex), workDoubles(c.wIndex != 0 ? c.wIndex + c.nw : 0),
            workDoubles(c.stateScalesIndex)};
}

// Common first steps of the evaluation adapters.
inline void beginEvaluation(RuntimeContext& c, const IntegratorControl* control, double t, double* u)
{
    // The order matters to the model call that follows: the inputs must belong to t, and the
    // request state must be filled, before the block interface reads them. endEvaluation is the
    // counterpart that hands the request state back.
    CatalogueState& s = integrationState().catalogue;
    updateInputSignals(t, u);
    // A step-event query is not an evaluation of the derivatives and stays out of the count; a
    // null control counts as an ordinary evaluation.
    if (control == nullptr || control->stepEventQuery != 1)
        ++c.nFEvaluations;
    // AAQXFH and jacobianTime compare their time with this one to decide whether the level in
    // blockRequestState[0] may be carried on.
    s.lastEvaluationTime = t;
    c.blockRequestState[0] = 0;
    c.blockRequestState[1] = control != nullptr ? control->callerFlag : 0;
    c.blockRequestState[2] = control != nullptr ? control->stepEventQuery : 0;
    // A cleared flag lets the next indicator call at this time reuse the level that this
    // evaluation leaves behind.
    s.requestStateFlag = 0;
}

// For the adapters that do not hold the context and the input vector already; AAQXFF uses the
// longer overload to save the lookups.
void beginEvaluation(const IntegratorControl* control, double t)
{
    beginEvaluation(*getRuntimeContext(), control, t, modelInputs());
}

// Gives the three request slots back to the integrator as the block call left them. Without a
// control they stay in the context only, where a later indicator or Jacobian call at the same time
// still finds the level.
inline void endEvaluation(const RuntimeContext& c, IntegratorControl* control)
{
    if (control == nullptr)
        return;
    control->level = c.blockRequestState[0];
    control->callerFlag = c.blockRequestState[1];
    control->stepEventQuery = c.blockRequestState[2];
}

void endEvaluation(IntegratorControl* control) { endEvaluation(*getRuntimeContext(), control); }

// x := y * xScale for the current states.
void unscaleStates(const double* y)
{
    const int32_t n = getRuntimeContext()->nx;
    double* x = modelStates();
    const double* xs = stateScales();
    for (int32_t i = 0; i < n; ++i)
        x[i] = y[i] * xs[i];
}

// Whether y * xScale are the current states of the model.
bool sameStates(const double* y)
{
    // The comparison is meant to be exact: it forms the same product as unscaleStates, so an
    // unchanged y gives equal values. The negated test makes a NaN count as different. It must run
    // before unscaleStates, which overwrites the states compared here.
    const int32_t n = getRuntimeContext()->nx;
    const double* x = modelStates();
    const double* xs = stateScales();
    for (int32_t i = 0; i < n; ++i)
        if (!(y[i] * xs[i] == x[i]))
            return false;
    return true;
}

// Reports the failure and returns 1, so that an adapter can end with this call as its own return
// value.
int32_t modelFailed(const char* routine)
{
    const int32_t code = 12345;
    communicateError(&code, nullptr);
    traceRoutine(routine, 6);
    return 1;
}

// Only reports; the caller still has to set its *ires and return code.
void reportFormError(const char* text, const char* routine)
{
    printMessageF(msgError, "%s (ftype = %d)\n", text, getRuntimeContext()->modelKind);
    const int32_t code = -99;
    communicateError(&code, nullptr);
    traceRoutine(routine, 6);
}

// The model's derivatives at t (state vector x already set) into `result`.
int32_t callDerivatives(const double* t, double* result)
{
    // Uses the request state as it stands, so the caller prepares it first, normally with
    // beginEvaluation. The model's error code comes back unreported, and `result` must have room
    // for all declared equations, not just the nx current ones.
    RuntimeContext& c = *getRuntimeContext();
    int32_t ierr = 0;
    blockDerivatives(&kBlock, c.blockRequestState, t, modelStates(), modelDerivativeArgument(), modelInputs(),
                     result, &ierr);
    return ierr;
}

// Jacobian scaling: PD(i, j) *= xScale(j) / xScale(i), column-major.
void scaleJacobian(double* pd, int32_t ld, int32_t n)
{
    // With y = x / xScale and the rows divided by xScale too, the chain rule gives the factor
    // xScale(j) / xScale(i). For scales (10, 2), element (1, 2) is multiplied by 2 / 10 = 0.2 and
    // element (2, 1) by 5, while the diagonal keeps its values. The scales must not be zero.
    const double* xs = stateScales();
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            pd[static_cast<size_t>(j) * ld + i] *= xs[j] / xs[i];
}

// The element index that the sparse Jacobian lists as a double: 1..n, or 0
// when it is not one.
int32_t elementIndex(double value, int32_t n)
{
    // The range is tested before the cast because converting a double that does not fit into an
    // int32_t is undefined; written in the negated form, the test rejects a NaN as well.
    if (!(value >= 1 && value <= n))
        return 0;
    const int32_t i = static_cast<int32_t>(value);
    // A fractional value is rejected and not truncated: 2.5 becomes 2, which differs from 2.5, so
    // the result is 0, while 3.0 gives 3.
    return i == value ? i : 0;
}

// New time for a Jacobian: the request state starts afresh (inputs unchanged).
void jacobianTime(double t)
{
    // At the time of the last evaluation the level in slot 0 is kept, so the Jacobian belongs to
    // the same request state as that evaluation. Slots 1 and 2 are left alone in both cases.
    RuntimeContext& c = *getRuntimeContext();
    CatalogueState& s = integrationState().catalogue;
    if (t != s.lastEvaluationTime) {
        c.blockRequestState[0] = 0;
        s.requestStateFlag = 0;
        s.lastEvaluationTime = t;
    }
}

} // namespace

int64_t evaluateOutputDerivatives(int32_t* ierr)
{
    RuntimeContext& c = *getRuntimeContext();
    ModelLayout& l = modelLayout();
    *ierr = 0;
    // Without states there is nothing to evaluate, and the caller gets the index of another
    // vector; it must use the returned index and not assume xdIndex.
    if (c.nx <= 0)
        return l.ydotScaled;
    unscaleStates(workDoubles(l.yScaled));
    // This call bypasses beginEvaluation: it neither counts, nor updates the inputs, nor resets
    // the level, so inputs and level must already suit currentTime. Only the step-event query is
    // switched off, so that the model delivers derivatives.
    c.blockRequestState[2] = 0;
    double* xd = modelDerivatives();
    const int32_t err = callDerivatives(&c.currentTime, xd);
    if (err != 0)
        *ierr = 1;
    const double* xs = stateScales();
    // The scaling is done in place and also after a failed call, so a caller has to look at *ierr
    // before it uses the vector.
    for (int32_t i = 0; i < c.nx; ++i)
        xd[i] /= xs[i];
    return c.xdIndex;
}

extern "C" {

int32_t AAQXFF(IntegratorControl* control, const double* t, const double* y, double* ydot, double*, int32_t*)
{
    // The evaluation of every explicit method: the vectors are looked up once.
    const ModelVectors v = modelVectors();
    RuntimeContext& c = v.c;
    beginEvaluation(c, control, *t, v.u);
    for (int32_t i = 0; i < c.nx; ++i)
        v.x[i] = y[i] * v.xs[i];
    // The model writes all its declared derivatives; the integrator's vector
    // holds only the current states.
    double* target = modelResultVector();
    int32_t err = 0;
    blockDerivatives(&kBlock, c.blockRequestState, t, v.x, v.xd, v.u, target, &err);
    // The request state goes back before the error is looked at, so the integrator gets the level
    // even from a failed call.
    endEvaluation(c, control);
    // After a step-event query ydot keeps its old contents; the answer travels in the control
    // alone.
    if (control == nullptr || control->stepEventQuery != 1)
        for (int32_t i = 0; i < c.nx; ++i)
            ydot[i] = target[i] / v.xs[i];
    return err != 0 ? modelFailed("aaqxff") : 0;
}

int32_t hdaeRightHandSide(IntegratorControl* control, const MexxJob* job, const double* t, const double* y,
                          double* out, double* rpar, int32_t* ipar)
{
    const RuntimeContext& c = *getRuntimeContext();
    // An explicit model has no constraint parts, so the plain evaluation does the whole job and
    // `job` is not looked at.
    if (c.modelKind == 0)
        return AAQXFF(control, t, y, out, rpar, ipar);
    ModelLayout& l = modelLayout();
    CatalogueState& s = integrationState().catalogue;
    beginEvaluation(control, *t);
    unscaleStates(y);
    // The requested parts are noted before the model is called; the copies after the call test the
    // same job fields, so both must stay in step.
    s.hdaeFlags[0] = job->derivatives != 0 ? 1 : 0;
    s.hdaeFlags[3] = job->velocityConstraints;
    s.hdaeFlags[4] = job->positionConstraints;
    double* r = modelResultVector();
    const int32_t err = callDerivatives(t, r);
    endEvaluation(control);
    const int32_t nf1 = l.nfDeclared[0];
    const double* xs = stateScales();
    // Only the ODE part is divided by the state scales; the constraint values below are passed on
    // unscaled.
    if (job->derivatives != 0)
        for (int32_t i = 0; i < nf1; ++i)
            out[i] = r[i] / xs[i];
    // Model result order: ODE part, F2, F3, F4, F5.
    const int32_t f4Start = nf1 + l.nfDeclared[1] + l.nfDeclared[2];
    // Positions in the model's result follow the declared counts, whereas the numbers copied are
    // the current ones in partCounts. With declared counts 4, 2, 1, 1, 1, F4 starts at 4 + 2 + 1 =
    // 7 and F5 at 8.
    const int32_t f5Start = f4Start + l.nfDeclared[3];
    const int32_t nf4 = s.partCounts[2], nf5 = s.partCounts[3];
    if (job->velocityConstraints != 0)
        for (int32_t i = 0; i < nf4; ++i)
            out[nf1 + i] = r[f4Start + i];
    if (job->positionConstraints != 0)
        for (int32_t i = 0; i < nf5; ++i)
            out[nf1 + nf4 + i] = r[f5Start + i];
    return err != 0 ? modelFailed("aaqxff") : 0;
}

int32_t AAQXFD(IntegratorControl* control, const double* t, const double* y, const double* yprime,
               double* delta, int32_t* ires, double*, int32_t*)
{
    const RuntimeContext& c = *getRuntimeContext();
    const int32_t form = c.modelKind;
    // A wrong form is fatal: *ires = -2 with return value 1. A failing model, in contrast, ends
    // below with *ires = -1 and return value 0, which leaves the integrator free to go on.
    if (form < 0 || form > 2) {
        reportFormError("Error should never occur: ftype must be  0, 1 or 2.", "AAQXFD");
        *ires = -2;
        return 1;
    }
    ModelLayout& l = modelLayout();
    beginEvaluation(control, *t);
    unscaleStates(y);
    const double* xs = stateScales();
    const int32_t n = c.nx;
    int32_t err = 0;
    // The model writes all its declared equations into its own vector; the
    // integrator's residual holds only the current states.
    double* r = modelResultVector();
    if (form == 0) {
        err = callDerivatives(t, r);
        // An explicit model yields f, so the residual is built here as f / xScale - y', all in
        // scaled terms.
        for (int32_t i = 0; i < n; ++i)
            delta[i] = r[i] / xs[i] - yprime[i];
    } else if (form == 1) {
        double* xd = modelDerivativeArgument();
        // An implicit model takes the derivatives as an argument and must see them unscaled, so
        // they are set before the call.
        for (int32_t i = 0; i < n; ++i)
            xd[i] = yprime[i] * xs[i];
        err = callDerivatives(t, r);
        for (int32_t i = 0; i < n; ++i)
            delta[i] = r[i] / xs[i];
    } else {
        const CatalogueState& s = integrationState().catalogue;
        err = callDerivatives(t, r);
        const int32_t nf1 = l.nfDeclared[0];
        for (int32_t i = 0; i < nf1; ++i)
            delta[i] = r[i] / xs[i] - yprime[i];
        // The parts F2 to F5 are packed closely: `to` advances by the current count and `from` by
        // the declared one. If nf1 is 3, F2 declares 2 and uses 1, then F2 is read from 3 and
        // written to 3, and F3 is read from 5 but written to 4.
        int32_t to = nf1, from = nf1;
        for (int32_t k = 1; k < 5; ++k) {
            const int32_t used = s.partCounts[k - 1];
            for (int32_t i = 0; i < used; ++i)
                delta[to + i] = r[from + i];
            to += used;
            from += l.nfDeclared[k];
        }
    }
    endEvaluation(control);
    if (err != 0) {
        callModelMessage("Solver will attempt to handle this problem.\n");
        *ires = -1;
        return 0;
    }
    *ires = 0;
    return 0;
}

int32_t AAQXFI(IntegratorControl* control, const double* t, const double* y, double* yprime, double* area,
               const int32_t* larea, int32_t* ires, double*, int32_t*)
{
    const RuntimeContext& c = *getRuntimeContext();
    ModelLayout& l = modelLayout();
    if (c.modelKind != 3) {
        reportFormError("Error should never occur: ftype must be  3.", "AAQXFI");
        *ires = -2;
        return 1;
    }
    const int32_t count = *larea;
    // The copy below would run past the room behind the declared states, so too many unknowns are
    // refused before anything is touched.
    if (count > l.maxInlineUnknowns) {
        const int32_t values[2] = {count, l.maxInlineUnknowns};
        MessageArgs args;
        args.integers = values;
        args.nIntegers = 2;
        printCatalogueMessage(msgError, simulatorMessageIndex(simMsgInlineUnknownsExceeded), args);
        *ires = -2;
        return 0;
    }
    beginEvaluation(control, *t);
    const int32_t n = c.nx;
    double* v = modelDerivativeArgument();
    // The guard keeps a negative count from turning into a huge size_t.
    std::memcpy(v, yprime, sizeof(double) * static_cast<size_t>(n > 0 ? n : 0));
    // The inline unknowns sit behind the declared states, not the current ones. With nx = 3 and
    // nxDeclared = 5, yprime fills v[0] to v[2] and area starts at v[5].
    if (count > 0)
        std::memcpy(v + l.nxDeclared, area, sizeof(double) * static_cast<size_t>(count));
    int32_t ierr = 0;
    // `v` serves as both input and output: it carries the integrator's values in, and what the
    // model leaves there is copied back below, even if the call failed.
    blockDerivatives(&kBlock, getRuntimeContext()->blockRequestState, t, const_cast<double*>(y), v,
                     modelInputs(), modelResultVector(), &ierr);
    endEvaluation(control);
    std::memcpy(yprime, v, sizeof(double) * static_cast<size_t>(n > 0 ? n : 0));
    if (count > 0)
        std::memcpy(area, v + l.nxDeclared, sizeof(double) * static_cast<size_t>(count));
    if (ierr != 0) {
        *ires = -2;
        return modelFailed("AAQXFI");
    }
    *ires = 0;
    return 0;
}

int32_t AAQXFH(IntegratorControl*, const double* t, const double* y, double* gout, double*, int32_t*)
{
    RuntimeContext& c = *getRuntimeContext();
    CatalogueState& s = integrationState().catalogue;
    if (*t == s.lastEvaluationTime) {
        // The first indicator call after an evaluation at this time reuses its
        // level; any further call at the same time starts afresh, and so does
        // a call at other states (a Runge-Kutta method's last stage lies at
        // the step end, with the stage's states).
        if (s.requestStateFlag != 0 || !sameStates(y))
            c.blockRequestState[0] = 0;
        s.requestStateFlag = 1;
    } else {
        // At a new time the inputs have to be brought up to date here, since no evaluation has
        // done it. The call is not counted as an evaluation.
        c.blockRequestState[0] = 0;
        s.requestStateFlag = 1;
        s.lastEvaluationTime = *t;
        updateInputSignals(*t, modelInputs());
    }
    s.lastIndicatorTime = *t;
    unscaleStates(y);
    int32_t ierr = 0;
    blockIndicators(&kBlock, c.blockRequestState, t, modelStates(), modelDerivativeArgument(), modelInputs(),
                    gout, &ierr);
    return ierr != 0 ? modelFailed("AAQXFH") : 0;
}

int32_t AAQXJ1(IntegratorControl*, const double* t, const double* y, double* pd, const int32_t* nrowpd,
               double*, int32_t*)
{
    RuntimeContext& c = *getRuntimeContext();
    jacobianTime(*t);
    unscaleStates(y);
    int32_t ierr = 0;
    // The null pointer stands in the place of cj, which the ODE form does not have.
    blockJacobian(&kBlock, c.blockRequestState, t, modelStates(), modelDerivativeArgument(), modelInputs(),
                  nullptr, pd, nrowpd, &ierr);
    scaleJacobian(pd, *nrowpd, c.nx);
    return ierr != 0 ? modelFailed("AAQXJ1") : 0;
}

int32_t AAQXJ1DAE(IntegratorControl*, const double* t, const double* y, const double* yprime, double* pd,
                  const int32_t* neq, const double* cj, double*, int32_t*)
{
    RuntimeContext& c = *getRuntimeContext();
    jacobianTime(*t);
    unscaleStates(y);
    const double* xs = stateScales();
    double* xd = modelDerivativeArgument();
    // The model's Jacobian may depend on the derivatives, so they are set unscaled, just as for
    // the residual of form 1.
    for (int32_t i = 0; i < c.nx; ++i)
        xd[i] = yprime[i] * xs[i];
    int32_t ierr = 0;
    blockJacobian(&kBlock, c.blockRequestState, t, modelStates(), xd, modelInputs(), const_cast<double*>(cj),
                  pd, neq, &ierr);
    const int32_t ld = *neq;
    // The residual of an explicit model is f - y', and its derivative with respect to y' adds -cj
    // on the diagonal. The model supplies only df/dx, so the term is added here; scaling
    // afterwards does not alter it, because the diagonal factor is 1.
    if (c.modelKind == 0)
        for (int32_t i = 0; i < c.nx; ++i)
            pd[static_cast<size_t>(i) * ld + i] -= *cj;
    scaleJacobian(pd, ld, c.nx);
    return ierr != 0 ? modelFailed("AAQXJ2") : 0;
}

int32_t AAQXJ2(const int32_t* mode, const double* t, const double* y, const double* yprime, double* values,
               double* rows, double* columns, int32_t* count, const double* cj)
{
    RuntimeContext& c = *getRuntimeContext();
    const bool dae = *mode == 1;
    const char* routine = dae ? "AAQXJ2" : "AAQXJ1";
    // The model overwrites *count with the number it lists, so the capacity has to be saved before
    // the call.
    const int32_t room = *count;
    jacobianTime(*t);
    unscaleStates(y);
    const double* xs = stateScales();
    double* xd = modelDerivativeArgument();
    if (dae)
        for (int32_t i = 0; i < c.nx; ++i)
            xd[i] = yprime[i] * xs[i];
    int32_t ierr = 0;
    blockJacobianSecond(&kBlock, c.blockRequestState, t, modelStates(), xd, modelInputs(),
                        dae ? const_cast<double*>(cj) : nullptr, values, rows, columns, count, &ierr);
    if (ierr != 0)
        return modelFailed(routine);
    // The count is checked before the loop, which would otherwise read past the arrays; it is
    // reset to 0 so that no element is taken as valid.
    if (*count < 0 || *count > room) {
        printMessageF(msgError, "Sparse Jacobian of the model lists %ld elements (room for %ld).\n",
                      static_cast<long>(*count), static_cast<long>(room));
        *count = 0;
        return modelFailed(routine);
    }
    for (int32_t k = 0; k < *count; ++k) {
        // Both indexes must pass before they select a scale factor. On a bad element the ones
        // before it have already been changed, so the arrays are not usable after a return of 1.
        const int32_t i = elementIndex(rows[k], c.nx), j = elementIndex(columns[k], c.nx);
        if (i == 0 || j == 0) {
            printMessageF(msgError,
                          "Sparse Jacobian of the model: element %ld at (%g, %g) lies outside the "
                          "%ld x %ld matrix.\n",
                          static_cast<long>(k + 1), rows[k], columns[k], static_cast<long>(c.nx),
                          static_cast<long>(c.nx));
            return modelFailed(routine);
        }
        // The subtraction happens per listed element, so the model has to list each diagonal
        // element exactly once, including those whose value is zero.
        if (dae && c.modelKind == 0 && i == j)
            values[k] -= *cj;
        values[k] *= xs[j - 1] / xs[i - 1];
    }
    return 0;
}

int32_t notifyStepAccepted(const double* t)
{
    // The vectors are looked up only for a block that will be told.
    if (blockHasStates())
        blockStepAccepted(t, modelStates(), modelDerivativeArgument(), modelInputs(), nullptr);
    return 0;
}

// The record position miInJacobian is 1-based, hence the subtraction.
void markJacobianColumn(int32_t column) { getModelInfoRecord()[miInJacobian - 1] = column; }

} // extern "C"

namespace {

// One heading and the values in lines of five; false when the output asks
// to abort (status 3).
bool listVector(const char* heading, const double* values, int32_t n)
{
    int32_t status = 0;
    writeText(heading, &status, static_cast<int32_t>(std::strlen(heading)));
    if (status == 3)
        return false;
    // Five values of 2 + 14 characters make 80. A negative value with a three-digit exponent needs
    // 15 digits and signs, which gives at most 85 plus the terminator, so 96 is enough.
    char line[96];
    // Seven values give one line of five and one of two; with n = 0 only the heading appears.
    for (int32_t first = 0; first < n; first += 5) {
        int32_t used = 0;
        for (int32_t i = first; i < n && i < first + 5; ++i)
            used +=
                std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "  %14.7e", values[i]);
        writeText(line, &status, used);
        if (status == 3)
            return false;
    }
    return true;
}

} // namespace

void printInitialConditions()
{
    const RuntimeContext& c = *getRuntimeContext();
    if (c.nx > 0) {
        // An abort request ends the whole listing, not just the current vector, so each false
        // result leads straight to a return.
        if (!listVector("Initial conditions x0:", workDoubles(c.startStatesIndex), c.nx))
            return;
        // Start derivatives are listed for model kind 1 only.
        if (c.modelKind == 1 &&
            !listVector("Initial conditions xd0:", workDoubles(c.startDerivativesIndex), c.nx))
            return;
        if (!listVector("x-scale vector xScale:", stateScales(), c.nx))
            return;
    }
    if (c.nu > 0) {
        int32_t status = 0;
        const char* heading = "Input vector U:";
        writeText(heading, &status, static_cast<int32_t>(std::strlen(heading)));
        if (status == 3)
            return;
        reportInputSignals(&status);
        if (status == 3)
            return;
    }
    if (c.gridCount > 0 && c.gridIndex != 0)
        listVector("Communication time grid vector TCOM:", workDoubles(c.gridIndex), c.gridCount);
}
