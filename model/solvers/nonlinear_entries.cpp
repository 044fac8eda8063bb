/*
 * Runs the steps of an iterative nonlinear solve on behalf of a model, and keeps the truth values
 * and switching margins of its relations. The solve entries unpack or fill in their arguments and
 * end in solveStep, which reports and counts the evaluation the caller has just made, calls
 * nonlinearSolverSetup, and handles the outcome once ido says finished. Solver state stays in the
 * caller's arrays between calls, except in the shared form, whose integer array is static here.
 * The trackers are independent of the solver: each call compares a value with the state the caller
 * stored, updates that state and raises the caller's changed flag. They never clear that flag, so
 * one flag can collect the changes of many relations.
 */
#include "model/solvers/nonlinear_entries.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "model/solvers/nonlinear_solver.h"
#include "simrun/model_interface.h"

namespace {

// The message routines take the text length as a separate last argument, and numbers by address,
// so these three wrappers measure the text and pass a pointer to their own copy of the value.
void text(int32_t level, const char* t) { msgtxtl_(level, t, static_cast<int32_t>(std::strlen(t))); }
void number(int32_t level, const char* t, double v)
{
    msgdbll_(level, t, &v, static_cast<int32_t>(std::strlen(t)));
}
void count(int32_t level, const char* t, int32_t v)
{
    msgintl_(level, t, &v, static_cast<int32_t>(std::strlen(t)));
}

// The system number is 1-based and indexes both arrays as system - 1, so both arrays must be
// present and the number within nSystems before anything is counted.
bool counted(const NonlinearSystemContext& c)
{
    return c.system >= 1 && c.system <= c.nSystems && c.residualCounts != nullptr &&
           c.jacobianCounts != nullptr;
}

// Adds the absolute values of the n components, so residuals 3 and -4 give 7. A null array gives
// 0, and an overflowing sum becomes infinite, which the failure report detects by comparing with
// DBL_MAX.
double residualSum(int32_t n, const double* residuals)
{
    double s = 0;
    for (int32_t i = 0; i < n && residuals != nullptr; ++i)
        s += std::fabs(residuals[i]);
    return s;
}

// The accumulated counters of a system, with the texts of a report.
void printCounters(int32_t level, int32_t system, const int32_t* residualCounts,
                   const int32_t* jacobianCounts, int32_t nSystems, const char* withJacobian,
                   const char* alone, const char* jacobianText)
{
    // The same condition as in counted, repeated because the reports can be called directly with
    // their own arguments. A counter still at zero prints no line.
    if (system < 1 || system > nSystems || residualCounts == nullptr || jacobianCounts == nullptr)
        return;
    const int32_t residuals = residualCounts[system - 1], jacobians = jacobianCounts[system - 1];
    if (residuals > 0)
        count(level, jacobians > 0 ? withJacobian : alone, residuals);
    if (jacobians > 0)
        count(level, jacobianText, jacobians);
}

// One step of a solve with the entry's diagnostics.  record: the record
// form's extras (restart codes counted, residuals listed, typical
// magnitudes and flags to the solver).
int32_t solveStep(int32_t* ido, int32_t type, int32_t n, double* x, double* fvec, double* fjac, double tol,
                  double tol2, int32_t* info, double* work, int64_t workLength, int32_t* iwork,
                  const double* typx, const NonlinearSystemContext& c, bool record)
{
    // The solver overwrites ido, so the incoming code is kept: everything before the solver call
    // concerns the evaluation the caller has just completed, not the next request.
    const int32_t request = *ido;
    // The record form takes every negative code as a start, including restart codes; the other
    // form takes only -1.
    const bool start = record ? request < 0 : request == -1;
    if (start && (c.flags & neReportSolve) != 0) {
        text(msgPlain, "");
        count(msgPlain, "Solving nonlinear system of equations number = ", c.system);
        number(msgPlain, "        iteratively at Time = ", c.time);
    }
    // Requests for a single Jacobian column are not listed, and the record form also leaves out
    // line search steps. At a start the residual is omitted, since the solver has not yet asked
    // for one.
    if ((c.flags & neListIterates) != 0 && request != nlJacobianColumn &&
        !(record && request == nlLineSearch)) {
        printNamedValues(n, x, c.names);
        if (record && !start) {
            text(msgPlain, "Residual:");
            printNamedValues(n, fvec, nullptr);
            text(msgPlain, "");
        }
    }
    if (counted(c)) {
        int32_t& residuals = c.residualCounts[c.system - 1];
        int32_t& jacobians = c.jacobianCounts[c.system - 1];
        // The tests are separate, so one request may raise both counters. In the record form a
        // code of -15 adds one residual and one Jacobian, while -10 or -20 adds a residual only.
        if (request > 0)
            ++residuals;
        if (request == nlJacobian)
            ++jacobians;
        if (record && request <= -10 && request >= -30)
            ++residuals;
        if (record && request <= -11 && request >= -19)
            ++jacobians;
    }
    nonlinearSolverSetup(ido, type, n, x, fvec, fjac, tol, tol2, info, work, workLength, iwork, typx, c.names,
                         record ? c.flags & (nlTraceFlag | nlDetailsFlag) : 0);
    // Only info 1 counts as success. A failure is reported unless neQuiet is set without
    // neReportSolve, but the failed flag is set either way. That flag is never reset here, so the
    // caller must clear it before a solve.
    if (*ido == nlFinished) {
        if (*info != 1) {
            if ((c.flags & neReportSolve) != 0 || (c.flags & neQuiet) == 0)
                nonlinearFailureReport(c.time, c.system, *info, n, type, tol, x, fvec, c.residualCounts,
                                       c.jacobianCounts, c.nSystems, c.names);
            if (c.failed != nullptr)
                *c.failed = 1;
        } else if ((c.flags & neReportSolve) != 0) {
            nonlinearSolutionReport(c.system, n, x, fvec, c.residualCounts, c.jacobianCounts, c.nSystems,
                                    c.names);
        }
    }
    // The return value is 0 on every path; callers learn the outcome from ido, info and the failed
    // flag.
    return 0;
}

// A null context becomes one with system 0 and no flags: nothing is counted or listed, but a
// failure is still reported because neQuiet is not set.
const NonlinearSystemContext& orDefault(const NonlinearSystemContext* c)
{
    static const NonlinearSystemContext none;
    return c != nullptr ? *c : none;
}

// Only the struct is copied. Its counter and failed pointers still refer to the caller's memory,
// so counts and failures made through the copy reach the caller.
NonlinearSystemContext withoutNames(const NonlinearSystemContext* c)
{
    NonlinearSystemContext copy = orDefault(c);
    copy.names = nullptr;
    return copy;
}

// The line is passed as an argument of a fixed format, so a percent sign inside an expression or
// name is printed as it stands.
void logLine(const std::string& line) { printMessageF(msgPlain, "%s\n", line.c_str()); }

} // namespace

extern "C" {

// Without names the whole vector goes out in one call; with names each value gets its own line. A
// null entry in names leaves just the equals sign, and names over 140 characters are cut and
// marked with dots.
void printNamedValues(int32_t count, const double* values, const char* const* names)
{
    if (count <= 0 || values == nullptr)
        return;
    if (names == nullptr) {
        msgvec_("", values, &count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string name = names[i] != nullptr ? names[i] : "";
        if (name.size() > 140)
            name = name.substr(0, 140) + "...";
        name += " =";
        msgdbl_(name.c_str(), &values[i], static_cast<int32_t>(name.size()));
    }
}

int32_t solveNonlinearSystem(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec,
                             double* fjac, const double* tol, const double* tol2, int32_t* info, double* work,
                             const int32_t* workLength, int32_t* iwork, const NonlinearSystemContext* context)
{
    return solveStep(ido, *type, *n, x, fvec, fjac, *tol, *tol2, info, work, *workLength, iwork, nullptr,
                     orDefault(context), false);
}

int32_t solveNonlinearSystemTol(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec,
                                double* fjac, const double* tol, int32_t* info, double* work,
                                const int32_t* workLength, int32_t* iwork,
                                const NonlinearSystemContext* context)
{
    const NonlinearSystemContext c = withoutNames(context);
    return solveNonlinearSystem(ido, type, n, x, fvec, fjac, tol, tol, info, work, workLength, iwork, &c);
}

int32_t solveNonlinearSystemNoNames(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                    double* fvec, double* fjac, const double* tol, const double* tol2,
                                    int32_t* info, double* work, const int32_t* workLength, int32_t* iwork,
                                    const NonlinearSystemContext* context)
{
    const NonlinearSystemContext c = withoutNames(context);
    return solveNonlinearSystem(ido, type, n, x, fvec, fjac, tol, tol2, info, work, workLength, iwork, &c);
}

// Growing the array may move it, and the solver's state between calls lives in it. Growth keeps
// the old contents and sets only the added elements to zero.
int32_t solveNonlinearSystemShared(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                   double* fvec, double* fjac, const double* tol, int32_t* info, double* work,
                                   const int32_t* workLength, const NonlinearSystemContext* context)
{
    // One integer work array for every system of the process; a solve keeps
    // it from its start to its end, so it only grows at a start.
    static std::vector<int32_t> shared;
    const size_t need = static_cast<size_t>(nonlinearIworkLength(*n > 0 ? *n : 0));
    if (shared.size() < need) {
        // A call in mid-solve that needs more room than the array has cannot have been started
        // with it. It ends at once with info 0, without reaching the solver or the reports, so the
        // caller sees this through ido and info alone.
        if (*ido != -1) {
            *ido = nlFinished;
            *info = 0;
            return 0;
        }
        shared.resize(need, 0);
    }
    const NonlinearSystemContext c = withoutNames(context);
    return solveNonlinearSystem(ido, type, n, x, fvec, fjac, tol, tol, info, work, workLength, shared.data(),
                                &c);
}

int32_t solveNonlinearSystemRecord(NonlinearSystemRecord* r)
{
    return solveStep(r->ido, r->type, r->n, r->x, r->fvec, r->fjac, r->tol, r->tol2, r->info, r->work,
                     r->workLength, r->iwork, r->typx, r->context, true);
}

// The record lives only for this call, yet ido, info and the arrays are pointers to the caller's
// data, so the solve continues correctly when the next call builds a new record.
int32_t solveNonlinearSystemRecordArgs(int32_t* ido, const int32_t* type, const int32_t* n, double* x,
                                       double* fvec, double* fjac, const double* tol, const double* tol2,
                                       int32_t* info, double* work, const int32_t* workLength, int32_t* iwork,
                                       const double* typx, const NonlinearSystemContext* context)
{
    NonlinearSystemRecord r{ido,   *type, *n,   x,           fvec,  fjac, *tol,
                            *tol2, info,  work, *workLength, iwork, typx, orDefault(context)};
    return solveNonlinearSystemRecord(&r);
}

void nonlinearFailureReport(double time, int32_t system, int32_t info, int32_t n, int32_t type, double tol,
                            const double* x, const double* residuals, const int32_t* residualCounts,
                            const int32_t* jacobianCounts, int32_t nSystems, const char* const* names)
{
    const int32_t w = msgWarning;
    text(w, "ERROR: Failed to solve non-linear system using Newton solver.");
    text(w,
         "To get more information: Turn on the detailed nonlinear solver diagnostics in the debug settings");
    number(w, "Solution to systems of equations not found at time =", time);
    count(w, "   Nonlinear system of equations number = ", system);
    const double s = residualSum(n, residuals);
    if (s >= DBL_MAX)
        text(w, "   Failed to evaluate any residual. Try to give better start-values.");
    else
        number(w, "   Infinity-norm of residue = ", s);
    switch (info) {
    case 0:
        text(w, "   Improper input parameters (wrong initialization)");
        break;
    case 2:
        text(w, "   Number of calls to nonlinear solver VrdNL has reached or exceeded");
        // The limit is worked out here rather than obtained from the solver, so it must be kept in
        // step with the solver's own limit. With n = 4 it prints 1000 for type 2 and 500 for other
        // types.
        count(w, "   the maximum allowed number of function calls= ", (n + 1) * (type == 2 ? 200 : 100));
        break;
    case 3:
        number(w, "   The tolerance of ", tol);
        text(w, "   is too small. No further improvement");
        text(w, "   in the approximate solution is possible.");
        break;
    case 4:
        text(w, "   Iteration is not making good progress.");
        break;
    default:
        count(w, "   Argument INFO = ", info);
        text(w, "   of solver VrdNL is wrong.");
        break;
    }
    printCounters(
        w, system, residualCounts, jacobianCounts, nSystems,
        "   Accumulated number of residue       calc.:", "   Accumulated number of residue calculations:",
        "   Accumulated number of symbolic Jacobian calc.:");
    text(w, "   Last values of solution vector:");
    printNamedValues(n, x, names);
    // A sum that reached DBL_MAX means the components tell nothing useful, so they are left out; a
    // NaN sum also fails this test. The names belong to the unknowns, which is why the residuals
    // are listed without them.
    if (s < DBL_MAX) {
        text(w, "   Last values of residual vector:");
        printNamedValues(n, residuals, nullptr);
        text(w, " ");
    }
}

void nonlinearSolutionReport(int32_t system, int32_t n, const double* x, const double* residuals,
                             const int32_t* residualCounts, const int32_t* jacobianCounts, int32_t nSystems,
                             const char* const* names)
{
    number(msgPlain, "  Solution: Infinity-norm of residue = ", residualSum(n, residuals));
    printCounters(
        msgPlain, system, residualCounts, jacobianCounts, nSystems,
        "            Acc. number of residue     calc.:", "            Acc. number of residue calculations:",
        "            Acc. number of symbolic Jacobian calc.:");
    printNamedValues(n, x, names);
    text(msgPlain, "Residual:");
    printNamedValues(n, residuals, nullptr);
}

void clearModelMatrix(double* matrix, const int32_t* maxMat, const int32_t* n, double* vector, int32_t* error)
{
    if (*maxMat < *n) {
        text(msgWarning, "--- Too large matrix. MaxMat in qxmodel needs to be increased.");
        *error = 1;
        return;
    }
    // Columns are maxMat apart, though only n rows of each are cleared. With maxMat 5 and n 3, the
    // second column starts at index 5, and elements 3 and 4 keep their values.
    for (int32_t j = 0; j < *n; ++j)
        for (int32_t i = 0; i < *n; ++i)
            matrix[static_cast<size_t>(j) * static_cast<size_t>(*maxMat) + static_cast<size_t>(i)] = 0.0;
    for (int32_t i = 0; i < *n; ++i)
        vector[i] = 0.0;
    *error = 0;
}

// ---- relation trackers -------------------------------------------------

void logRelation(const char* expression, const char* valueText, int32_t* truth, double* epsilon,
                 double* indicator, double eps0, double v, int32_t initial, int32_t flags, int32_t* changed,
                 int32_t direction, int32_t negate, int32_t relative)
{
    // In relative mode the epsilon stored by the last switch shifts the threshold and gives
    // hysteresis. For v > 0 with eps0 0.01 and epsilon 0.01, v = 0.005 is still false and v = 0.02
    // turns true; epsilon then becomes -0.01, so v = -0.005 stays true.
    const double value = relative != 0 ? v - *epsilon : v;
    // Both comparisons are strict, so a value of exactly zero is false in either direction, and
    // true once negated.
    bool t = direction == 1 ? value < 0 : value > 0;
    if (negate != 0)
        t = !t;
    // Away from the side the value is on: the crossing back needs eps0.
    *indicator = value < 0 ? eps0 : -eps0;
    // With the truth unchanged, a relative relation keeps its epsilon, because replacing it would
    // move the threshold without a switch. Otherwise epsilon is renewed only while v is within
    // eps0 of zero.
    if (initial == 0 && (t ? 1 : 0) == *truth) {
        if (eps0 > std::fabs(v) && relative == 0)
            *epsilon = *indicator;
        return;
    }
    // Initialisation also comes here with an unchanged truth; it stores and logs the state but
    // raises no change. Epsilon gets the full eps0 in relative mode or when v is within 100 eps0
    // of zero, else a millionth of it: with eps0 1e-6, v = 1e-5 gives 1e-6 and v = 1 gives 1e-12.
    if (initial == 0)
        *changed = 1;
    *epsilon = eps0 * 100 > std::fabs(v) || relative != 0 ? *indicator : *indicator * 1e-6;
    if ((flags & neLogEvents) != 0)
        logLine(formatC("Expression %.400s became %s ( %.400s = %g )",
                        expression != nullptr ? expression : "", t ? "true" : "false",
                        valueText != nullptr ? valueText : "", v));
    *truth = t ? 1 : 0;
}

void logRelationEps(const char* expression, const char* valueText, int32_t* truth, double* epsilon,
                    double* indicator, double eps0, double tolerance, double v, int32_t initial,
                    int32_t flags, int32_t* changed, int32_t direction, int32_t negate, int32_t relative,
                    int32_t* evaluated)
{
    logRelation(expression, valueText, truth, epsilon, indicator, eps0, v, initial, flags, changed, direction,
                negate, relative);
    // The first call only marks the relation as evaluated; growth begins with the second. With
    // eps0 1e-10, tolerance 1e-7 and v staying at 5e-8, a non-relative epsilon of 1e-10 goes to
    // 1e-9, 1e-8 and 1e-7, then holds. The tolerance is applied last, so it wins even over a
    // larger eps0.
    if (*evaluated != 0 && tolerance > std::fabs(v)) {
        const double grown = std::fmin(std::fmax(10 * std::fabs(*epsilon), eps0), tolerance);
        const double side = *indicator < 0 ? -1.0 : 1.0;
        // Must be decided before epsilon is overwritten. Growth that only reaches eps0, or has
        // stopped at the tolerance, gives no warning.
        const bool raised = grown > eps0 && grown > std::fabs(*epsilon);
        *epsilon = side * grown;
        if (raised && (flags & neLogEvents) != 0)
            printMessage(msgPlain, formatC("Warning: Event epsilon of %.400s increased to %g.\n",
                                           expression != nullptr ? expression : "", *epsilon)
                                       .c_str());
    }
    *evaluated = 1;
}

int32_t logRelationEpsWord(const char* expression, const char* valueText, int32_t* word, double* epsilon,
                           double* indicators, double eps0, double tolerance, double v, int32_t initial,
                           int32_t flags, int32_t* changed, int32_t direction, int32_t negate,
                           int32_t relative, int32_t* evaluated)
{
    int32_t truth = *word & 1;
    int32_t changedHere = 0;
    double indicator = 0;
    logRelationEps(expression, valueText, &truth, epsilon, &indicator, eps0, tolerance, v, initial, flags,
                   &changedHere, direction, negate, relative, evaluated);
    if (changedHere != 0)
        *changed = 1;
    int32_t w = truth != 0 ? 1 : 0;
    if (std::fabs(v) < 0.1)
        w |= 2;
    // Once set, this bit is carried from word to word; nothing here clears it. It is first set
    // when an initial evaluation yields a truth different from the stored one.
    if ((*word & 4) != 0 || (initial != 0 && truth != (*word & 1)))
        w |= 4;
    *word = w;
    const double e = std::fabs(*epsilon);
    // Near zero both indicators equal |v| plus the size of epsilon, so v = -0.03 and v = 0.03 with
    // epsilon 0.001 both give 0.031. They show distance and not side; the side is in the returned
    // truth. Farther away they are held at 0.1.
    if ((w & 2) != 0) {
        indicators[0] = v < 0 ? e - v : v + e;
        indicators[1] = indicators[0];
    } else {
        indicators[0] = indicators[1] = 0.1;
    }
    return truth;
}

void logRelationSign(const char* name, int32_t* sign, double* epsilon, double* lower, double value,
                     int32_t restarting, int32_t flags, double eps0, int32_t* changed)
{
    // The zero band is far narrower than the bounds: with eps0 1e-5, values up to 1e-10 in size
    // count as zero, while the bounds lie at 1e-5.
    const int32_t s = std::fabs(value) <= eps0 / 1e5 ? 0 : value > 0 ? 1 : -1;
    double upper = eps0, low = -eps0;
    constexpr double kNear = 2.220446049250313e-15;
    // A value lying practically on a bound would make its distance to that bound zero, so both
    // bounds are drawn in by a tenth: eps0 1e-10 gives bounds of 9e-11 on either side.
    if (std::fabs(value - upper) <= kNear || std::fabs(value - low) <= kNear) {
        upper *= 0.9;
        low *= 0.9;
    }
    *epsilon = upper;
    *lower = low;
    // The bounds are already stored at this point, so they are refreshed on every call, even when
    // the sign has not changed.
    if (s == *sign)
        return;
    // A restart raises no change, but the new sign is still logged and stored.
    if (restarting == 0)
        *changed = 1;
    if ((flags & neLogEvents) != 0) {
        const std::string head = std::string("Expression ") + (name != nullptr ? name : "") + " became";
        const char* tail = s == 0 ? " ( == 0)." : s > 0 ? " ( > 0)." : " ( < 0).";
        msgdbltxt_(head.c_str(), &value, tail, static_cast<int32_t>(head.size()),
                   static_cast<int32_t>(std::strlen(tail)));
    }
    *sign = s;
}

void logRelationSignEps(const char* name, int32_t* sign, double* epsilon, double* lower, double value,
                        int32_t restarting, int32_t flags, double eps0, double tolerance, int32_t* changed)
{
    // The old epsilon and the side test must be taken before logRelationSign runs, because it
    // overwrites both epsilon and the sign.
    const double before = *epsilon;
    // Moving towards the bound from the wrong side: above zero while the sign
    // says below, or below while it says above.
    const bool wrongSide = (*sign < 0 && value > 0) || (*sign > 0 && value < 0);
    logRelationSign(name, sign, epsilon, lower, value, restarting, flags, eps0, changed);
    if (wrongSide && before != 0) {
        // With eps0 1e-10, tolerance 1e-8 and a previous epsilon of 1e-10, a wrong-side call gives
        // 1e-9. Further growth needs the very next call to be on the wrong side again, since any
        // other call puts epsilon back to the plain bound.
        const double grown = std::fmin(10 * std::fabs(before), std::fmax(eps0, tolerance));
        if (grown > std::fabs(*epsilon)) {
            *epsilon = grown;
            *lower = -grown;
            if ((flags & neLogEvents) != 0) {
                const std::string head = std::string("Warning: Event epsilon of ") +
                                         (name != nullptr ? name : "") + " increased to";
                msgdbltxt_(head.c_str(), &grown, "", static_cast<int32_t>(head.size()), 0);
            }
        }
    }
}

// Without a rounding function the value is used as it is. The stored and output values are written
// on every call, changed or not.
void logRounded(const char* expression, double (*round)(double), double unrounded, double* stored,
                double* output, int32_t initial, int32_t flags, int32_t* changed)
{
    const double r = round != nullptr ? round(unrounded) : unrounded;
    if (r != *stored) {
        if (initial == 0)
            *changed = 1;
        // Unlike the relation trackers, an initial evaluation is logged only when neLogInitial is
        // set as well as neLogEvents.
        if ((flags & neLogEvents) != 0 && (initial == 0 || (flags & neLogInitial) != 0))
            logLine(formatC("Expression %.400s became %g ( unrounded = %.12g )",
                            expression != nullptr ? expression : "", r, unrounded));
    }
    *stored = r;
    *output = r;
}

void logBooleanChange(const char* name, int32_t oldValue, int32_t newValue, int32_t flags, int32_t* changed)
{
    // Compares truth and not the integers, so going from 1 to 2 is no change. The old value is not
    // updated here; the caller must store the new one, or the same change is reported again.
    if ((oldValue != 0) == (newValue != 0))
        return;
    *changed = 1;
    if ((flags & neLogEvents) != 0)
        logLine(std::string("Variable ") + (name != nullptr ? name : "") + " changed to " +
                (newValue != 0 ? "true." : "false."));
}

} // extern "C"
