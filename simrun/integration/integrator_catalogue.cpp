// The method catalogue as data, and the entries of integratorCatalogue.
#include "simrun/integration/integrator_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "integrators/dassl/dassl.h"
#include "integrators/deabm/deabm.h"
#include "integrators/grk4t/grk4t.h"
#include "integrators/mexx/mexx.h"
#include "integrators/odassl/inline_dassl.h"
#include "integrators/odassl/odassl.h"
#include "integrators/odepack/lsode.h"
#include "simrun/integration/adapters.h"
#include "simrun/integration/explicit_runs.h"
#include "simrun/integration/integration_state.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/model_interface.h"
#include "simrun/storage/typed_storage.h"

namespace {

// Maximum order given (1..5) or 5.
int64_t orderUpTo5(int32_t m) { return m >= 1 && m <= 5 ? m : 5; }

// The work-size rules of the methods (see WorkSizeArgs).
void deabmSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = 50;
    *lrw = 21 * a.n + 130;
}
// An order limit outside 1 to 12 counts as 12. With n = 3 and m = 5 the real length is (5 + 4) * 3
// + 20 = 47; with m = 0 it is (12 + 4) * 3 + 20 = 68.
void lsode1Sizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    const int64_t q = a.m >= 1 && a.m <= 12 ? a.m : 12;
    *liw = 20;
    *lrw = (q + 4) * a.n + 20;
}
// The n * n share of the real length makes this rule grow quadratically. With n = 3 and no order
// limit the lengths are 23 integers and 3 * (3 + 5 + 4) + 22 = 58 reals.
void lsode2Sizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = a.n + 20;
    *lrw = a.n * (a.n + orderUpTo5(a.m) + 4) + 22;
}
void lsodarSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    // One order limit is capped separately for the two formulas, at 12 and at 5, and the longer
    // result is taken so that either one fits. With n = 2, nz = 1 and m = 8 the formulas give 12 *
    // 2 + 3 + 20 = 47 and 2 * (5 + 4 + 4) + 3 + 22 = 51, so 51 reals are requested.
    const int64_t qn = a.m > 0 ? std::min(a.m, 12) : 12, qs = a.m > 0 ? std::min(a.m, 5) : 5;
    *liw = a.n + 20;
    *lrw = std::max((qn + 4) * a.n + 3 * a.nz + 20, a.n * (qs + 2 * a.n + 4) + 3 * a.nz + 22);
}
void dopriSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = 6;
    *lrw = 12 * a.n + 3;
}
void grk4tSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = grk4tIntegerWorkLength(a.n);
    *lrw = grk4tRealWorkLength(a.n);
}
// Indicator functions raise the fixed share from 40 to 50 and add three reals per function. With n
// = 2 and m = 0 the real length is 22 + 40 = 62 without them and 22 + 53 = 75 with one.
void dasslSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = a.n + 20;
    *lrw = a.n * (a.n + orderUpTo5(a.m) + 4) + (a.nz > 0 ? 3 * a.nz + 50 : 40);
}
// Equations (nT) and unknowns (n) are counted separately, because a model with constraints can
// have more equations than states. With n = 3, nT = 4, m = 0 and nz = 0 the real length is 8 * 3 +
// 4 * 7 + 40 = 92 and the integer length 26.
void odasslSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = a.nT + 22;
    *lrw = (orderUpTo5(a.m) + 3) * a.n + a.nT * (a.nT + 3) + (a.nz > 0 ? 3 * a.nz + 50 : 40);
}
// MEXX's own lengths: a table of KM rows for the maximum order (raised to 2,
// as the control values are).
void mexxSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    // The three counts are the ODE, F4 and F5 equations that setEquationCounts stores in
    // extraCounts, in this order. The other size rules do not read this array.
    const int64_t p = a.mexx[0], v = a.mexx[1], c = a.mexx[2];
    *liw = p + v + c;
    *lrw = mexxRealWorkLength(p, v, c, mexxTableRows(a.m > 0, std::max(a.m, 2)));
}
// Fixed step: `vectors` real vectors of n, no integers.
template <int64_t vectors> void fixedStepSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = 0;
    *lrw = vectors * a.n;
}
void idasslSizes(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw)
{
    *liw = a.n + 20;
    *lrw = a.n * (a.n + orderUpTo5(a.m) + 10) + 41;
}

// DASSL on the scaled states: RPDAB1 when the model has indicator functions,
// else RPDAA1.
int32_t runDassl(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    const IntegratorCall call = loopIntegratorCall(t, tout, idid);
    // The current number of indicator functions decides here, not the declared number the work
    // arrays were sized with.
    if (c.nz > 0)
        return RPDAB1(AAQXFD, call, AAQXJ1DAE, AAQXFH, &c.nz, workIntegers(l.directions),
                      workIntegers(l.eventMarks));
    return RPDAA1(AAQXFD, call, AAQXJ1DAE);
}

// DEABM (method 1, and the loop's branch for any other number) on the
// scaled states.
int32_t runDeabm(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    // DEABM counts its steps from the last start or work-limit return; the
    // run's statistics count them from the start.
    int64_t& earlier = integrationState().catalogue.deabmEarlierSteps;
    // A cleared start flag, as restart() leaves it, means DEABM begins counting anew, so the steps
    // carried over from before must be dropped ahead of the call.
    if (slot(c.INFO, infoStart) == 0)
        earlier = 0;
    const int32_t rc = RPDOA1(AAQXFF, loopIntegratorCall(t, tout, idid));
    // Both codes are treated as the work-limit return. The addition comes before the sum below, so
    // the statistics written on this same return already include those steps.
    if (*idid == -1 || *idid == -4)
        earlier += kDeabmWorkLimit + 1;
    // The sum is formed in 64 bits and capped at the largest 32-bit value, so a very long run
    // shows a stuck count instead of a negative one.
    slot(c.ISTAT, istatSteps) =
        static_cast<int32_t>(std::min<int64_t>(earlier + slot(c.ISTAT, istatSteps), INT32_MAX));
    return rc;
}

// ODASSL on the scaled states: the residual holds the model's equations in
// use (its ODE part, then its constraints), the unknowns are the states.
// odasslrt_ when the model has indicator functions, else RPDAC1.
int32_t runOdassl(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    const int32_t neq = integrationState().catalogue.totalEquations;
    IntegratorCall call = loopIntegratorCall(t, tout, idid);
    // The common call record points at the number of states, but ODASSL needs the number of
    // equations here and takes the states as a separate argument. The record keeps only the
    // address, so the local must outlive the integrator call.
    call.neq = &neq;
    if (c.nz > 0)
        return odasslrt_(AAQXFD, call, &c.nx, AAQXJ1DAE, AAQXFH, &c.nz, workIntegers(l.eventMarks),
                         workIntegers(l.directions));
    return RPDAC1(AAQXFD, call, &c.nx, AAQXJ1DAE);
}

// Inline DASSL with the sizes of the catalogue (states, and those in
// derivative form).
int32_t runIdassl(double* t, const double* tout, int32_t* idid)
{
    // setEquationCounts fills these entries only while IDASSL is the chosen method, so the method
    // must be set and counted before the first call.
    const int32_t* sizes = integrationState().catalogue.extraCounts;
    return idassl_(AAQXFD, AAQXFI, sizes, loopIntegratorCall(t, tout, idid), AAQXJ1DAE);
}

// LSODE (methods 2 and 3, told apart by infoBdf) on the scaled states.
int32_t runLsode(double* t, const double* tout, int32_t* idid)
{
    return RPDOB1(AAQXFF, loopIntegratorCall(t, tout, idid), AAQXJ1);
}

// LSODAR on the scaled states, with the model's indicator functions.
int32_t runLsodar(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    // Without indicator functions both pointers lead to this one zero, so LSODAR still receives
    // valid addresses although no nz-vectors were allocated.
    int32_t none = 0;
    int32_t* directions = c.nz > 0 ? workIntegers(l.directions) : &none;
    int32_t* marks = c.nz > 0 ? workIntegers(l.eventMarks) : &none;
    return RPDOC1(AAQXFF, loopIntegratorCall(t, tout, idid), AAQXJ1, AAQXFH, &c.nz, directions, marks);
}

// GRK4T on the scaled states.
int32_t runGrk4t(double* t, const double* tout, int32_t* idid)
{
    return RPDOR1(AAQXFF, loopIntegratorCall(t, tout, idid), AAQXJ1);
}

// MEXX on the scaled states with the counts of the HDAE parts; it uses no
// model Jacobian (its property row says so, and the settings clear the
// request).
int32_t runMexx(double* t, const double* tout, int32_t* idid)
{
    const int32_t* counts = integrationState().catalogue.extraCounts;
    // The braces fill the dimensions by position with the ODE, F4 and F5 counts, the same three
    // values mexxSizes used for the work lengths.
    const MexxDimensions dims{counts[0], counts[1], counts[2]};
    return mexx_(hdaeRightHandSide, &dims, loopIntegratorCall(t, tout, idid), nullptr);
}

} // namespace

// Builds the argument record that the run functions above share. Nearly all of it is addresses
// inside the context and its work vectors, so what an integrator writes to INFO, ISTAT or the
// scaled states is seen by the loop directly. The initialiser is positional and must follow the
// member order of IntegratorCall. Storage indexes are turned into addresses afresh at each call.
IntegratorCall loopIntegratorCall(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    return {&c.nx,
            t,
            workDoubles(l.yScaled),
            workDoubles(l.ydotScaled),
            tout,
            c.INFO,
            workDoubles(l.relTol),
            workDoubles(l.absTol),
            c.RINFO,
            c.ISTAT,
            idid,
            workDoubles(c.dumIndex),
            &c.LRW,
            workIntegers(c.idumIndex),
            &c.LIW,
            nullptr,
            nullptr};
}

// Row i describes method number i + 1, and lookups index by number - 1 without searching. The
// property columns are read by adoptMethod; the order column is positive for the methods whose
// order performance() takes from the row and negative for those that report the integrator's
// current order. A new row needs its number, a code that fits the field, a size rule and a run
// function.
constexpr MethodEntry kMethods[kMethodCount] = {
    {imDEABM,
     "DEABM",
     "Multi-step solver for non-stiff ODE's (Adams-Bashforth-Moulton predictor-corrector, "
     "after the published routine deabm)",
     {0, 0, 0, 0, 0, 0, -12, 0},
     deabmSizes,
     runDeabm},
    {imLSODE1,
     "LSODE1",
     "Multi-step solver for non-stiff ODE's (lsode of ODEPACK)",
     {0, 0, 1, 1, 0, 0, -5, 0},
     lsode1Sizes,
     runLsode},
    {imLSODE2,
     "LSODE2",
     "Multi-step solver for stiff ODE's (lsode of ODEPACK)",
     {0, 0, 1, 1, 1, 0, -5, 0},
     lsode2Sizes,
     runLsode},
    {imLSODAR,
     "LSODAR",
     "Multi-step solver for stiff and non-stiff ODE's with root finder (lsodar of ODEPACK)",
     {0, 1, 1, 1, 1, 0, -12, 0},
     lsodarSizes,
     runLsodar},
    {imDOPRI5,
     "DOPRI5",
     "One-step solver. Runge-Kutta method with 4/5 order formulae of Prince-Dormand.",
     {0, 0, 0, 0, 0, 0, 5, 0},
     dopriSizes,
     runDopri5},
    {imDOPRI8,
     "DOPRI8",
     "One-step solver. Runge-Kutta method with 7/8 order formulae of Prince-Dormand.",
     {0, 0, 0, 0, 0, 0, 8, 0},
     dopriSizes,
     runDopri8},
    {imGRK4T,
     "GRK4T",
     "One-step solver for stiff and oscillating ODEs. Generalized Runge-Kutta of order 3/4 "
     "(after the published routine grk4t)",
     {0, 0, 1, 0, 1, 0, 4, 0},
     grk4tSizes,
     runGrk4t},
    {imDASSL,
     "DASSL",
     "DAE multi-step solver (the published routines dassl/dasslrt, modified for this runtime)",
     {1, 1, 1, 0, 1, 1, -5, 0},
     dasslSizes,
     runDassl},
    {imODASSL,
     "ODASSL",
     "HDAE multi-step solver (the published routine odassl, based on dassl)",
     {2, 1, 1, 0, 1, 1, -5, 0},
     odasslSizes,
     runOdassl},
    {imMEXX,
     "MEXX",
     "HDAE extrapolation solver (a variant of the published routine mexx)",
     // No root finding: a model with indicator functions is refused.
     {2, 0, 1, 0, 0, 0, -24, 0},
     mexxSizes,
     runMexx},
    {imEULER,
     "EULER",
     "One-step solver with fixed stepsize and order 1",
     {0, 1, 0, 0, 0, 0, 1, 1},
     fixedStepSizes<1>,
     runFixedStep},
    {imRKFIX2,
     "RKFIX2",
     "One-step solver with fixed stepsize and order 2",
     {0, 1, 0, 0, 0, 0, 2, 1},
     fixedStepSizes<3>,
     runFixedStep},
    {imRKFIX3,
     "RKFIX3",
     "One-step solver with fixed stepsize and order 3",
     {0, 1, 0, 0, 0, 0, 3, 1},
     fixedStepSizes<5>,
     runFixedStep},
    {imRKFIX4,
     "RKFIX4",
     "One-step solver with fixed stepsize and order 4",
     {0, 1, 0, 0, 0, 0, 4, 1},
     fixedStepSizes<7>,
     runFixedStep},
    {imIDASSL,
     "IDASSL",
     "DAE multi-step solver with inline integration (inline dassl)",
     {3, 0, 1, 0, 1, 1, -5, 0},
     idasslSizes,
     runIdassl},
};

namespace {

// Every row sits at its number, and its code fits its field.
constexpr bool rowsWellFormed()
{
    for (int32_t i = 0; i < kMethodCount; ++i) {
        int32_t length = 0;
        while (kMethods[i].code[length] != '\0')
            ++length;
        // A row that is moved, or numbered out of sequence, would make every lookup by number - 1
        // pick the wrong method; an overlong code would spill into the next field of the code
        // string.
        if (kMethods[i].number != i + 1 || length < 1 || length > kMethodCodeLength)
            return false;
    }
    return true;
}
// Evaluated while compiling, so a misplaced row stops the build and never reaches a run.
static_assert(rowsWellFormed(), "the catalogue rows follow the method numbers, their codes fit 8 characters");

// The extra character stays zero and ends the whole string; there is no terminator between the
// fields.
struct CodeFields {
    char text[kMethodCount * kMethodCodeLength + 1] = {};
};

// The codes of the rows, each blank-padded to its field.
constexpr CodeFields codeFields()
{
    CodeFields f;
    for (int32_t i = 0; i < kMethodCount; ++i) {
        const char* code = kMethods[i].code;
        int32_t k = 0;
        // The code goes to the start of its field and blanks fill the rest. DEABM takes positions
        // 0 to 4 with blanks at 5 to 7, and LSODE1 begins at position 8.
        for (; code[k] != '\0'; ++k)
            f.text[i * kMethodCodeLength + k] = code[k];
        for (; k < kMethodCodeLength; ++k)
            f.text[i * kMethodCodeLength + k] = ' ';
    }
    return f;
}
constexpr CodeFields kCodeFields = codeFields();

} // namespace

// The field of method k starts at (k - 1) * kMethodCodeLength and has no terminator of its own, so
// readers must pass the field length along.
const char* const kMethodCodes = kCodeFields.text;

// The range is tested first, which keeps the table access within bounds for any number.
bool methodBuilt(int32_t number)
{
    return number >= 1 && number <= kMethodCount && kMethods[number - 1].run != nullptr;
}

const char* methodDescriptionText(int32_t number)
{
    // Numbers outside the catalogue fall back to the text of method 1, so callers get a valid
    // string for any number.
    if (number < 2 || number > kMethodCount)
        number = 1;
    return kMethods[number - 1].description;
}

namespace {

// The lengths of method `method`; a number outside the catalogue gets the
// rule of the first method.
void workSizes(int32_t method, int64_t n, int64_t nz, int32_t m, int64_t nT, const int32_t mexx[3],
               int64_t* liw, int64_t* lrw)
{
    const WorkSizeRule rule =
        method >= 1 && method <= kMethodCount ? kMethods[method - 1].workSizes : deabmSizes;
    rule(WorkSizeArgs{n, nz, m, nT, mexx}, liw, lrw);
}

// The size rules calculate in 64 bits because the quadratic ones soon leave the 32-bit range:
// LSODE2 with n = 50000 needs 50000 * 50009 + 22 = 2500450022 reals, above the limit of
// 2147483647.
bool fitsLength(int64_t length) { return length <= std::numeric_limits<int32_t>::max(); }

// A number outside the catalogue counts as not fixed-step.
bool isFixedStep(int32_t method)
{
    return method >= 1 && method <= kMethodCount && kMethods[method - 1].properties.fixedStep != 0;
}

// Copies the method's code and its property row into the context.
void adoptMethod(int32_t number)
{
    // The number must lie in 1 to kMethodCount; the callers ensure this, as nothing is tested
    // here. Only the choice is recorded: work arrays and INFO stay those of the previous method
    // until ceAllocate and ceInitInfo are requested.
    RuntimeContext& c = *getRuntimeContext();
    const MethodEntry& m = kMethods[number - 1];
    c.experiment.Algorithm = number;
    // Copies exactly one blank-padded field and adds no terminator, which is why the message in
    // allocateWork prints the name with a precision of 8.
    std::memcpy(c.methodName, kMethodCodes + (number - 1) * kMethodCodeLength, kMethodCodeLength);
    const MethodProperties& p = m.properties;
    c.methodForm = p.form;
    c.methodEvents = p.events;
    c.methodUsesH0 = p.usesH0;
    c.methodUsesHmin = p.usesHmin;
    c.methodUsesJacobian = p.jacobian;
    c.methodNeedsXd0 = p.needsXd0;
    c.methodOrder = p.order;
    c.methodFixedStep = p.fixedStep;
}

// A model with fixed-step flags gets EULER whatever its kind; otherwise the model kind decides.
// The declared indicator count must already be in the layout when this runs.
void chooseDefault(int32_t stiffness)
{
    RuntimeContext& c = *getRuntimeContext();
    const int32_t* info = getModelInfoRecord();
    int32_t number = imDEABM;
    if (info[miFixedStepFlags - 1] != 0) {
        number = imEULER;
        const double first = getTimeEventRecord()[teFirst - 1];
        // The first time-event entry becomes the step only when positive; zero or less leaves the
        // configured step as it is.
        if (first > 0)
            c.experiment.MaxFixedStep = first;
    } else {
        switch (c.modelKind) {
        case 0:
            // Indicator functions outweigh stiffness, since of the three methods offered here only
            // LSODAR has root finding. A model with nz = 2 and stiffness 1 gets LSODAR; with nz =
            // 0 it gets LSODE2, and with stiffness 0 as well DEABM.
            number = modelLayout().nzDeclared > 0 ? imLSODAR : stiffness != 0 ? imLSODE2 : imDEABM;
            break;
        case 1:
            number = imDASSL;
            break;
        case 2:
            number = imODASSL;
            break;
        case 3:
            number = imIDASSL;
            break;
        default:
            number = imDEABM;
            break;
        }
    }
    adoptMethod(number);
}

void describeMethod()
{
    RuntimeContext& c = *getRuntimeContext();
    const char* text = methodDescriptionText(c.experiment.Algorithm);
    // A longer text is cut and a shorter one keeps the blanks set below; the field carries no
    // terminator.
    const size_t n = std::min<size_t>(std::strlen(text), kMethodDescriptionLength);
    std::memset(c.methodDescription, ' ', kMethodDescriptionLength);
    std::memcpy(c.methodDescription, text, n);
}

// Equation counts and HDAE part flags from the model form and the settings.
void setEquationCounts()
{
    RuntimeContext& c = *getRuntimeContext();
    ModelLayout& l = modelLayout();
    CatalogueState& s = integrationState().catalogue;
    // Cleared first, because the branch for other model kinds does not set these and would
    // otherwise keep the values of an earlier HDAE count.
    std::fill(std::begin(s.hdaeFlags), std::end(s.hdaeFlags), 0);
    std::fill(std::begin(s.partCounts), std::end(s.partCounts), 0);
    if (c.modelKind == 2) {
        // Only the setting 1 switches a part on; any other value leaves its equations out. F1 and
        // F2 have no switch and always count.
        const int32_t used[3] = {c.method.f3 == 1, c.method.f4 == 1, c.method.f5 == 1};
        s.hdaeFlags[0] = 1;
        s.hdaeFlags[1] = l.nfDeclared[1] > 0 ? 1 : 0;
        s.odeEquations = l.nfDeclared[0];
        s.partCounts[0] = l.nfDeclared[1];
        s.totalEquations = l.nfDeclared[0] + l.nfDeclared[1];
        // With declared sizes 4, 1, 2, 2, 1 and F4 and F5 switched on but not F3, the part counts
        // become 1, 0, 2, 1 and the total 4 + 1 + 0 + 2 + 1 = 8.
        for (int k = 0; k < 3; ++k) {
            s.hdaeFlags[2 + k] = used[k];
            s.partCounts[1 + k] = used[k] != 0 ? l.nfDeclared[2 + k] : 0;
            s.totalEquations += s.partCounts[1 + k];
        }
    } else {
        s.odeEquations = c.nx;
        s.totalEquations = c.nx;
    }
    // partCounts starts at F2, hence the shift by one. The example above gives the used sizes 4,
    // 1, 0, 2, 1.
    for (int k = 0; k < 5; ++k)
        l.nfUsed[k] = k == 0 ? l.nfDeclared[0] : s.partCounts[k - 1];
    // For the same example MEXX receives 4, 2 and 1. Methods other than MEXX and IDASSL leave
    // extraCounts untouched and do not read it.
    if (c.experiment.Algorithm == imMEXX) {
        s.extraCounts[0] = s.odeEquations;
        s.extraCounts[1] = s.partCounts[2];
        s.extraCounts[2] = s.partCounts[3];
    } else if (c.experiment.Algorithm == imIDASSL) {
        s.extraCounts[0] = c.nx;
        // With nx = 5 and NF1 = 2 the second size is 3; for a plain ODE model it equals nx.
        s.extraCounts[1] = c.modelKind != 0 ? c.nx - l.nfDeclared[0] : c.nx;
        s.extraCounts[2] = 0;
    }
}

void freeWork()
{
    RuntimeContext& c = *getRuntimeContext();
    const int32_t one = 1, tInt = stInteger, tDouble = stDouble;
    // The lengths handed to the storage are those recorded at allocation, so they may be cleared
    // only after both arrays are released. The index tests make a repeated call harmless.
    if (c.idumIndex != 0)
        storageFree(&c.idumIndex, &c.LIW, &one, &tInt);
    if (c.dumIndex != 0)
        storageFree(&c.dumIndex, &c.LRW, &one, &tDouble);
    c.idumIndex = c.dumIndex = 0;
    c.LIW = c.LRW = 0;
}

void allocateWork(int32_t* ierr)
{
    RuntimeContext& c = *getRuntimeContext();
    // Must come before the sizes: ODASSL's rule needs the total number of equations and MEXX's
    // rule the part counts.
    setEquationCounts();
    const CatalogueState& s = integrationState().catalogue;
    int64_t liw64 = 0, lrw64 = 0;
    // Sizes follow the declared numbers of states and indicator functions, not the current ones.
    workSizes(c.experiment.Algorithm, modelLayout().nxDeclared, modelLayout().nzDeclared, c.method.ordmax,
              s.totalEquations, s.extraCounts, &liw64, &lrw64);
    // The old arrays go before the length test, so after a refusal there are no work arrays and
    // both lengths are zero.
    freeWork();
    if (!fitsLength(liw64) || !fitsLength(lrw64)) {
        // The storage's code for a request it cannot serve.
        printMessageF(msgError,
                      "The work arrays of integration method %.8s would hold %lld integers and "
                      "%lld reals,\nmore than an integrator can address.\n",
                      c.methodName, static_cast<long long>(liw64), static_cast<long long>(lrw64));
        *ierr = 3;
        return;
    }
    const int32_t liw = static_cast<int32_t>(liw64), lrw = static_cast<int32_t>(lrw64);
    const int32_t one = 1, tInt = stInteger, tDouble = stDouble;
    *ierr = 0;
    // The fixed-step methods need no integers; for them the index stays 0 and LIW stays 0.
    if (liw >= 1) {
        storageAlloc(&c.idumIndex, &liw, &one, &tInt, ierr);
        if (*ierr != 0) {
            c.idumIndex = 0;
            return;
        }
        c.LIW = liw;
    }
    // A method without real work (no states) still gets one element.
    const int32_t lrwAlloc = std::max(lrw, 1);
    storageAlloc(&c.dumIndex, &lrwAlloc, &one, &tDouble, ierr);
    // The integer array obtained above stays recorded with its length, so the next freeWork still
    // releases it.
    if (*ierr != 0) {
        c.dumIndex = 0;
        return;
    }
    c.LRW = lrw;
}

void restart()
{
    RuntimeContext& c = *getRuntimeContext();
    CatalogueState& s = integrationState().catalogue;
    // The zero makes the next integrator call a fresh start; runDeabm also drops its carried step
    // count on it. The other option flags in INFO survive a restart.
    slot(c.INFO, infoStart) = 0;
    c.integratorStep = 0;
    s.statisticsWords[0] = s.statisticsWords[1] = 0;
    c.integratorTime = c.experiment.StartTime;
    c.integratorOrder = 0;
    s.previousEvaluations = 0;
    s.statistics[0] = s.statistics[1] = 0;
}

void initInfo()
{
    RuntimeContext& c = *getRuntimeContext();
    MethodBlock& m = c.method;
    const int32_t method = c.experiment.Algorithm;
    int32_t* info = c.INFO;
    // Clearing everything first means an option that is not set below is off, whatever the
    // previous method had switched on.
    std::fill(info, info + kInfoLength, 0);
    slot(info, infoVectorTolerances) = 1;
    // Has to precede the next test: a fixed-step method then runs with grid 1 and does not get the
    // every-step flag. The change is made in the settings themselves and so remains after this
    // call.
    if (isFixedStep(method) && m.grid == 3)
        m.grid = 1;
    if (m.grid == 3)
        slot(info, infoEveryStep) = 1;
    // The stop-time flag is left off only when grid is at least 4 and dense is above 2 at the same
    // time.
    if (m.grid < 4 || m.dense <= 2)
        slot(info, infoStopTime) = 1;
    // For this and the next three settings zero or less means not given: the flag stays off and
    // the matching context field keeps its old value.
    if (m.hmax > 0) {
        slot(info, infoMaxStep) = 1;
        c.maxStep = m.hmax;
    }
    if (m.hmin > 0) {
        slot(info, infoMinStep) = 1;
        c.minStep = m.hmin;
    }
    if (m.h0 > 0) {
        slot(info, infoInitialStep) = 1;
        c.initialStep = m.h0;
    }
    if (m.ordmax > 0) {
        slot(info, infoMaxOrder) = 1;
        // MEXX is given at least order 2, matching the table mexxSizes reserves: a limit of 1
        // becomes 2 in both places.
        c.maxOrder = method == imMEXX ? std::max(m.ordmax, 2) : m.ordmax;
        if (method == imLSODAR)
            c.maxOrder2 = m.ordmax;
    }
    // Stands after the general limits on purpose, because a fixed-step method replaces hmax and
    // ordmax by its own step and the order of its table row.
    if (isFixedStep(method)) {
        c.maxStep = c.experiment.MaxFixedStep;
        slot(info, infoMaxStep) = 1;
        c.maxOrder = kMethods[method - 1].properties.order;
        slot(info, infoMaxOrder) = 1;
    }
    if (m.jac != 0)
        slot(info, infoJacobian) = 1;
    if (method == imLSODE2)
        slot(info, infoBdf) = 1;
    if (modelLayout().stepEvents == 1)
        slot(info, infoStepEvents) = 1;
    if (c.modelKind == 3)
        slot(info, infoInline) = 1;
    // The residual of a DAE model is its own, not f/scale - y': DASSL's
    // matrix by differences must perturb y' as well.
    if (method == imDASSL && c.modelKind == 1)
        slot(info, infoImplicitResidual) = 1;
    c.blockRequestState[0] = c.blockRequestState[1] = c.blockRequestState[2] = 0;
    // Takes the counts from the current part settings. The work arrays are not resized here, so a
    // change of method or of the F3 to F5 switches needs ceAllocate as well.
    setEquationCounts();
    restart();
}

void performance()
{
    RuntimeContext& c = *getRuntimeContext();
    CatalogueState& s = integrationState().catalogue;
    const int32_t method = c.experiment.Algorithm;
    // These methods report the loop's current time; the multi-step ones report the time kept in
    // integratorTime. MEXX is in this list but not in the next, since its order varies and comes
    // from integratorOrder.
    const bool ownTime = method == imDOPRI5 || method == imDOPRI8 || method == imGRK4T || method == imMEXX ||
                         isFixedStep(method);
    const bool fixedOrder =
        method == imDOPRI5 || method == imDOPRI8 || method == imGRK4T || isFixedStep(method);
    s.performance[0] = ownTime ? c.currentTime : c.integratorTime;
    s.performance[1] = fixedOrder ? c.methodOrder : c.integratorOrder;
    // The difference is taken before the stored count moves on: with 120 evaluations at the last
    // call and 150 now, 30 is reported.
    s.performance[2] = static_cast<double>(c.nFEvaluations - s.previousEvaluations);
    s.previousEvaluations = c.nFEvaluations;
    s.performance[3] = c.integratorStep;
}

// A positive number selects directly and, if a buffer is given, returns the method's code in it.
// Number 0 selects by name, or does nothing without error when nameMode is 0 too. On error code 2
// the current method stays in force.
void selectMethod(CatalogueArgs& a, int32_t* ierr)
{
    *ierr = 0;
    int32_t number = a.number;
    if (number > kMethodCount || number < 0) {
        *ierr = 2;
        return;
    }
    if (number >= 1) {
        if (a.name != nullptr && a.nameLength > 0) {
            // The code is cut or blank-padded to the caller's length and not terminated: method 2
            // gives LSODE1 and four blanks for length 10, and LSOD for length 4.
            const int32_t n = std::min<int32_t>(a.nameLength, kMethodCodeLength);
            std::memcpy(a.name, kMethodCodes + (number - 1) * kMethodCodeLength, n);
            if (a.nameLength > n)
                std::memset(a.name + n, ' ', a.nameLength - n);
        }
        adoptMethod(number);
        return;
    }
    if (a.nameMode == 0)
        return;
    if (a.name == nullptr || a.nameLength < 1) {
        *ierr = 2;
        return;
    }
    int32_t index = 0, status = 0;
    completeName(a.name, a.nameMode, kMethodCount, &index, &status, kMethodCodes, a.nameLength,
                 kMethodCodeLength);
    // Must be tested before adoptMethod, which indexes the table with index - 1 and would reach
    // before its first row with the initial 0.
    if (status != 0) {
        *ierr = 2;
        return;
    }
    adoptMethod(index);
}

} // namespace

// Public form of the size rules with 32-bit results. If either length does not fit, both come back
// as 0 with false, so the caller never sees a truncated length. The mexx array is read only for
// MEXX and must hold three counts then.
bool integratorWorkSizes(int32_t method, int32_t n, int32_t nz, int32_t m, int32_t nT, const int32_t mexx[3],
                         int32_t* liw, int32_t* lrw)
{
    int64_t li = 0, lr = 0;
    workSizes(method, n, nz, m, nT, mexx, &li, &lr);
    const bool fits = fitsLength(li) && fitsLength(lr);
    *liw = fits ? static_cast<int32_t>(li) : 0;
    *lrw = fits ? static_cast<int32_t>(lr) : 0;
    return fits;
}

// Single entry for all catalogue requests; the named functions below only pack their arguments
// into CatalogueArgs. The return value is always 0, and errors are reported through ierr alone.
int32_t integratorCatalogue(int32_t entry, CatalogueArgs* args, int32_t* ierr)
{
    // Stands in when the caller passes no arguments, so the entries can read and write a without
    // testing for null.
    CatalogueArgs none;
    CatalogueArgs& a = args != nullptr ? *args : none;
    int32_t dummy = 0;
    int32_t* err = ierr != nullptr ? ierr : &dummy;
    switch (entry) {
    case ceDefault:
        *err = 0;
        // For this entry the number field carries the stiffness option, not a method number.
        chooseDefault(a.number);
        break;
    case ceDescription:
        *err = 0;
        describeMethod();
        break;
    case ceAllocate:
        allocateWork(err);
        break;
    case ceInitInfo:
        *err = 0;
        initInfo();
        break;
    // This entry, cePerformance and ceFree cannot fail and do not write the error code, so a
    // caller's variable keeps its earlier value.
    case ceRestart:
        restart();
        break;
    case ceDerivatives:
        *err = 0;
        a.index = evaluateOutputDerivatives(err);
        break;
    case cePerformance:
        performance();
        break;
    case ceSetMethod:
        selectMethod(a, err);
        break;
    case ceFree:
        freeWork();
        break;
    default:
        *err = 2;
        break;
    }
    return 0;
}

int32_t selectDefaultMethod(const int32_t* stiffness, int32_t* ierr)
{
    CatalogueArgs a;
    a.number = *stiffness;
    return integratorCatalogue(ceDefault, &a, ierr);
}
// The first argument is ignored; the method described is the one currently chosen in the context.
int32_t methodDescription(const int32_t*, int32_t* ierr)
{
    return integratorCatalogue(ceDescription, nullptr, ierr);
}
int32_t allocateIntegratorWork(int32_t* ierr) { return integratorCatalogue(ceAllocate, nullptr, ierr); }
int32_t initIntegratorInfo(int32_t* ierr) { return integratorCatalogue(ceInitInfo, nullptr, ierr); }
int32_t restartIntegrator() { return integratorCatalogue(ceRestart, nullptr, nullptr); }
// The index travels back in the argument record and is stored even when an error is reported, so
// callers have to look at ierr first.
int32_t outputDerivatives(int64_t* index, int32_t* ierr)
{
    CatalogueArgs a;
    integratorCatalogue(ceDerivatives, &a, ierr);
    *index = a.index;
    return 0;
}
int32_t recordPerformance() { return integratorCatalogue(cePerformance, nullptr, nullptr); }
int32_t setMethod(const int32_t* number, char* name, const int32_t* nameMode, int32_t* ierr,
                  int32_t nameLength)
{
    CatalogueArgs a;
    a.number = *number;
    a.name = name;
    a.nameLength = nameLength;
    a.nameMode = *nameMode;
    return integratorCatalogue(ceSetMethod, &a, ierr);
}
int32_t freeIntegratorWork() { return integratorCatalogue(ceFree, nullptr, nullptr); }

namespace {

// The index is 0 after a failure, whatever the storage left in it, so releaseVector can later be
// called on it without effect.
bool allocateVector(int64_t* index, int32_t length, int32_t type)
{
    const int32_t one = 1;
    int32_t error = 0;
    *index = 0;
    storageAlloc(index, &length, &one, &type, &error);
    if (error != 0)
        *index = 0;
    return error == 0;
}

// The length must be the one used at allocation, which is why the layout records the vector
// lengths apart from the equation counts.
void releaseVector(int64_t* index, int32_t length, int32_t type)
{
    const int32_t one = 1;
    if (*index != 0)
        storageFree(index, &length, &one, &type);
    *index = 0;
}

} // namespace

void setupIntegrationVectors(const int32_t* info, const int32_t* dim, int32_t stiffness, int32_t* status)
{
    RuntimeContext& c = *getRuntimeContext();
    ModelLayout& l = modelLayout();
    *status = 0;
    // Runs before the new counts are stored, since the release needs the recorded lengths of the
    // old vectors. It also leaves all indexes at 0, which the cleanup after a partial failure
    // relies on.
    freeIntegrationVectors();
    l.nxDeclared = dim[0];
    l.nzDeclared = dim[3];
    l.stepEvents = slot(info, blockInfoStepEvents);
    l.analyticJacobian = slot(info, blockInfoJacobian);
    l.nfTotal = 0;
    for (int k = 0; k < 5; ++k) {
        // The part sizes stand in dim[11] to dim[15]. All parts count as used until
        // setEquationCounts applies the settings.
        l.nfDeclared[k] = dim[11 + k];
        l.nfUsed[k] = dim[11 + k];
        l.nfTotal += dim[11 + k];
    }
    l.maxInlineUnknowns = 5 * l.nxDeclared + 1;
    bool ok = true;
    if (l.nxDeclared >= 1) {
        // The lengths are recorded before the allocations, so that a failure halfway can still
        // release what was obtained.
        l.stateVectorLength = l.nxDeclared;
        // An HDAE model can return more values than it has states: with part sizes adding up to 10
        // and nx = 7 the vector holds 10.
        l.modelResultLength = c.modelKind == 2 ? std::max(l.nfTotal, l.nxDeclared) : l.nxDeclared;
        // The chain stops at the first failure; the vectors not reached keep index 0 and are
        // skipped by the release.
        ok = allocateVector(&l.modelResult, l.modelResultLength, stDouble) &&
             allocateVector(&l.yScaled, l.nxDeclared, stDouble) &&
             allocateVector(&l.ydotScaled, l.nxDeclared, stDouble) &&
             allocateVector(&l.relTol, l.nxDeclared, stDouble) &&
             allocateVector(&l.absTol, l.nxDeclared, stDouble);
    }
    if (ok && l.nzDeclared >= 1) {
        l.indicatorVectorLength = l.nzDeclared;
        ok = allocateVector(&l.directions, l.nzDeclared, stInteger) &&
             allocateVector(&l.eventMarks, l.nzDeclared, stInteger);
    }
    if (!ok) {
        freeIntegrationVectors();
        *status = 1;
        return;
    }
    int32_t ierr = 0;
    // Comes last because the choice reads the declared indicator count from the layout.
    selectDefaultMethod(&stiffness, &ierr);
    if (ierr == 0)
        methodDescription(&ierr, &ierr);
    if (ierr != 0)
        *status = 1;
}

void freeIntegrationVectors()
{
    ModelLayout& l = modelLayout();
    // The result vector is released with its own length, as it may be longer than the state
    // vectors.
    releaseVector(&l.modelResult, l.modelResultLength, stDouble);
    releaseVector(&l.yScaled, l.stateVectorLength, stDouble);
    releaseVector(&l.ydotScaled, l.stateVectorLength, stDouble);
    releaseVector(&l.relTol, l.stateVectorLength, stDouble);
    releaseVector(&l.absTol, l.stateVectorLength, stDouble);
    releaseVector(&l.directions, l.indicatorVectorLength, stInteger);
    releaseVector(&l.eventMarks, l.indicatorVectorLength, stInteger);
    // Cleared after the releases, which still need the old values.
    l.modelResultLength = l.stateVectorLength = l.indicatorVectorLength = 0;
}
