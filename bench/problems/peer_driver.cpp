// The compiled peers of the integrator comparison, each timed inside this
// process on the test problems, whose equations it shares with the "problem"
// test model (tests/models/problem_equations.h):
//
//   cvode, ida     SUNDIALS: CVODE (BDF, Newton with the dense solver) on the
//                  ODE forms, IDA on the residual forms       (PEER_SUNDIALS)
//   ddassl         DDASSL of liboctave (Octave's compiled DASSL) (PEER_OCTAVE)
//   dlsode10, dlsode22  DLSODE of liboctave, MF 10 (Adams, no Jacobian) and
//                  MF 22 (BDF, difference Jacobian)              (PEER_OCTAVE)
//   dlsodar        DLSODAR of deSolve's compiled library         (PEER_DESOLVE)
//   euler, rk4     a compiled fixed-step loop over the same equations
//
//   peer_driver PROBLEM SOLVER TOL T_END INTERVALS CAP REPEAT [STEPS]
//
// The solve runs REPEAT times; the line "time S" gives the median CPU
// seconds of one solve (nothing of the start-up).  The last solve prints a
// line "row y1 ... yn" at each point of the output grid, "event t" at each
// bounce of the ball, "count NAME VALUE" for the solver's counts and "fail
// WHY" when the solver stopped early.  CAP bounds the steps (the variable-step
// solvers) or the evaluations (DDASSL, which has no step bound of its own).
// The fixed-step loops take STEPS steps per output interval.  IDA and DDASSL
// take the ODE problems as y' - f(t, y) = 0 and the mechanical systems in
// their index-1 form.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#ifdef PEER_SUNDIALS
#include <cvode/cvode.h>
#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>
#endif

#include "tests/models/problem_equations.h"

namespace {

struct Job {
    const TestProblem* problem;
    ProblemForm form;
    int32_t n;
    bool ball;
    long cap;
    int steps;            // fixed-step loops: steps per output interval
    long evaluations = 0; // of the model, counted by the callbacks
};

// What one solve gives: the rows on the grid, the bounce times, the counts
// and the failure.
struct Output {
    std::vector<std::vector<double>> rows;
    std::vector<double> events;
    std::vector<std::pair<std::string, long>> counts;
    std::string failure;
    void row(const Job& job, const double* v) { rows.emplace_back(v, v + job.n); }
    void count(const char* name, long value) { counts.emplace_back(name, value); }
};

void equations(Job& job, double t, const double* y, const double* yd, double* f)
{
    ++job.evaluations;
    problemEquations(*job.problem, job.form, t, y, yd, f);
}

// The residual y' - f(t, y) of an ODE problem, F(t, y, y') of a DAE form.
[[maybe_unused]] void residualOf(Job& job, double t, const double* y, const double* yd, double* out)
{
    equations(job, t, y, yd, out);
    if (job.problem->kind == 0 && job.problem->mechanism == nullptr)
        for (int32_t i = 0; i < job.n; ++i)
            out[i] = yd[i] - out[i];
}

// Consistent start values of the residual forms: y' = f(t0, y0) for an ODE.
[[maybe_unused]] void residualStart(Job& job, double t0, double* y, double* yd)
{
    std::fill(yd, yd + job.n, 0.0);
    problemStart(*job.problem, job.form, y, yd);
    if (job.problem->kind == 0 && job.problem->mechanism == nullptr)
        problemEquations(*job.problem, job.form, t0, y, nullptr, yd);
}

// The ball's floor: h while it falls, 1 while it rises.
[[maybe_unused]] double ballFloor(const double* y) { return y[1] < 0 ? y[0] : 1; }

#ifdef PEER_SUNDIALS
Job* current = nullptr;

int rhs(sunrealtype t, N_Vector y, N_Vector ydot, void*)
{
    equations(*current, t, N_VGetArrayPointer(y), nullptr, N_VGetArrayPointer(ydot));
    return 0;
}

int residual(sunrealtype t, N_Vector y, N_Vector yp, N_Vector r, void*)
{
    residualOf(*current, t, N_VGetArrayPointer(y), N_VGetArrayPointer(yp), N_VGetArrayPointer(r));
    return 0;
}

// The ball's floor: h = 0, found falling only.
int floorRoot(sunrealtype, N_Vector y, sunrealtype* g, void*)
{
    g[0] = N_VGetArrayPointer(y)[0];
    return 0;
}

// The counters of a solver, read by its getters.
using Getter = int (*)(void* mem, long* value);
struct Counters {
    Getter steps, calls, jacobianCalls, errorTestFails, convergenceFails, setups, jacobians;
};
const Counters kCvodeCounts = {CVodeGetNumSteps,
                               CVodeGetNumRhsEvals,
                               CVodeGetNumLinRhsEvals,
                               CVodeGetNumErrTestFails,
                               CVodeGetNumNonlinSolvConvFails,
                               CVodeGetNumLinSolvSetups,
                               CVodeGetNumJacEvals};
const Counters kIdaCounts = {IDAGetNumSteps,
                             IDAGetNumResEvals,
                             IDAGetNumLinResEvals,
                             IDAGetNumErrTestFails,
                             IDAGetNumNonlinSolvConvFails,
                             IDAGetNumLinSolvSetups,
                             IDAGetNumJacEvals};

// The counts of a run: rejected steps are those of failed error tests and
// of failed corrector iterations; the evaluations include those of the
// difference Jacobians; with the dense solver each setup is one LU
// factorisation.
void counts(void* mem, const Counters& c, Output& out)
{
    long v[7] = {};
    const Getter getters[7] = {c.steps,  c.calls,    c.jacobianCalls, c.errorTestFails, c.convergenceFails,
                               c.setups, c.jacobians};
    for (int k = 0; k < 7; ++k)
        getters[k](mem, &v[k]);
    out.count("steps", v[0]);
    out.count("rejected", v[3] + v[4]);
    out.count("evaluations", v[1] + v[2]);
    out.count("jacobians", v[6]);
    out.count("lu", v[5]);
}

void runCvode(Job& job, double tol, const std::vector<double>& grid, Output& out)
{
    SUNContext context = nullptr;
    SUNContext_Create(nullptr, &context);
    N_Vector y = N_VNew_Serial(job.n, context);
    problemStart(*job.problem, job.form, N_VGetArrayPointer(y), nullptr);
    void* mem = CVodeCreate(CV_BDF, context);
    SUNMatrix a = SUNDenseMatrix(job.n, job.n, context);
    SUNLinearSolver solver = SUNLinSol_Dense(y, a, context);
    CVodeInit(mem, rhs, grid[0], y);
    CVodeSStolerances(mem, tol, tol);
    CVodeSetLinearSolver(mem, solver, a);
    CVodeSetMaxNumSteps(mem, job.cap);
    long events = 0;
    if (job.ball) {
        int falling = -1;
        CVodeRootInit(mem, 1, floorRoot);
        CVodeSetRootDirection(mem, &falling);
    }
    out.row(job, N_VGetArrayPointer(y));
    int flag = 0;
    for (size_t k = 1; k < grid.size() && flag >= 0; ++k) {
        double t = grid[k - 1];
        while (t < grid[k] && flag >= 0) {
            flag = CVode(mem, grid[k], y, &t, CV_NORMAL);
            if (flag == CV_ROOT_RETURN) {
                // The bounce; CVODE leaves a root at the new start alone
                // until the function moves away from zero.
                double* v = N_VGetArrayPointer(y);
                v[1] = -kBallRestitution * v[1];
                out.events.push_back(t);
                ++events;
                CVodeReInit(mem, t, y);
            }
        }
        if (flag >= 0)
            out.row(job, N_VGetArrayPointer(y));
    }
    if (flag < 0)
        out.failure = CVodeGetReturnFlagName(flag);
    counts(mem, kCvodeCounts, out);
    if (job.ball)
        out.count("events", events);
    CVodeFree(&mem);
    SUNLinSolFree(solver);
    SUNMatDestroy(a);
    N_VDestroy(y);
    SUNContext_Free(&context);
}

void runIda(Job& job, double tol, const std::vector<double>& grid, Output& out)
{
    SUNContext context = nullptr;
    SUNContext_Create(nullptr, &context);
    N_Vector y = N_VNew_Serial(job.n, context);
    N_Vector yp = N_VNew_Serial(job.n, context);
    residualStart(job, grid[0], N_VGetArrayPointer(y), N_VGetArrayPointer(yp));
    void* mem = IDACreate(context);
    SUNMatrix a = SUNDenseMatrix(job.n, job.n, context);
    SUNLinearSolver solver = SUNLinSol_Dense(y, a, context);
    IDAInit(mem, residual, grid[0], y, yp);
    IDASStolerances(mem, tol, tol);
    IDASetLinearSolver(mem, solver, a);
    IDASetMaxNumSteps(mem, job.cap);
    out.row(job, N_VGetArrayPointer(y));
    int flag = 0;
    for (size_t k = 1; k < grid.size() && flag >= 0; ++k) {
        double t = 0;
        flag = IDASolve(mem, grid[k], &t, y, yp, IDA_NORMAL);
        if (flag >= 0)
            out.row(job, N_VGetArrayPointer(y));
    }
    if (flag < 0)
        out.failure = IDAGetReturnFlagName(flag);
    counts(mem, kIdaCounts, out);
    IDAFree(&mem);
    SUNLinSolFree(solver);
    SUNMatDestroy(a);
    N_VDestroy(yp);
    N_VDestroy(y);
    SUNContext_Free(&context);
}
#endif

#if defined(PEER_OCTAVE) || defined(PEER_DESOLVE)
Job* fortranJob = nullptr;
#endif

#ifdef PEER_OCTAVE
using DasslResidual = void (*)(const double* t, const double* y, const double* yp, double* delta, int* ires,
                               double* rpar, int* ipar);
using LsodeRhs = void (*)(const int* neq, const double* t, const double* y, double* ydot);
extern "C" void ddassl_(DasslResidual res, const int* neq, double* t, double* y, double* yp,
                        const double* tout, int* info, const double* rtol, const double* atol, int* idid,
                        double* rwork, const int* lrw, int* iwork, const int* liw, double* rpar, int* ipar,
                        void* jac);
// SLATEC's error control: 0 leaves a recoverable error (IDID -1 after 500
// steps) to the caller instead of ending the program.
extern "C" void xsetf_(const int* control);
extern "C" void dlsode_(LsodeRhs f, const int* neq, double* y, double* t, const double* tout, const int* itol,
                        const double* rtol, const double* atol, const int* itask, int* istate,
                        const int* iopt, double* rwork, const int* lrw, int* iwork, const int* liw, void* jac,
                        const int* mf);

void dasslResidual(const double* t, const double* y, const double* yp, double* delta, int* ires, double*,
                   int*)
{
    Job& job = *fortranJob;
    if (job.evaluations >= job.cap) {
        *ires = -2;
        return;
    }
    residualOf(job, *t, y, yp, delta);
}

void lsodeRhs(const int*, const double* t, const double* y, double* ydot)
{
    equations(*fortranJob, *t, y, nullptr, ydot);
}

void runDdassl(Job& job, double tol, const std::vector<double>& grid, Output& out)
{
    fortranJob = &job;
    const int quiet = 0;
    xsetf_(&quiet);
    const int n = job.n, lrw = 40 + 9 * n + n * n, liw = 21 + n;
    std::vector<double> y(n), yp(n), rwork(lrw);
    std::vector<int> iwork(liw);
    int info[15] = {}, idid = 0;
    residualStart(job, grid[0], y.data(), yp.data());
    double t = grid[0];
    out.row(job, y.data());
    for (size_t k = 1; k < grid.size(); ++k) {
        // IDID -1: 500 steps more; the run goes on until the evaluation cap.
        do {
            ddassl_(dasslResidual, &n, &t, y.data(), yp.data(), &grid[k], info, &tol, &tol, &idid,
                    rwork.data(), &lrw, iwork.data(), &liw, nullptr, nullptr, nullptr);
            info[0] = 1;
        } while (idid == -1);
        if (idid < 0) {
            out.failure = "IDID " + std::to_string(idid);
            break;
        }
        out.row(job, y.data());
    }
    out.count("steps", iwork[10]);
    out.count("rejected", iwork[13] + iwork[14]);
    out.count("evaluations", iwork[11]);
    out.count("jacobians", iwork[12]);
    out.count("lu", iwork[12]);
}

void runDlsode(Job& job, double tol, const std::vector<double>& grid, int mf, Output& out)
{
    fortranJob = &job;
    const int n = job.n, lrw = 22 + 9 * n + n * n + 16 * n, liw = 20 + n;
    std::vector<double> y(n), rwork(lrw);
    std::vector<int> iwork(liw);
    problemStart(*job.problem, job.form, y.data(), nullptr);
    const int itol = 1, itask = 1, iopt = 1;
    int istate = 1;
    iwork[5] = static_cast<int>(job.cap); // MXSTEP
    double t = grid[0];
    out.row(job, y.data());
    for (size_t k = 1; k < grid.size(); ++k) {
        dlsode_(lsodeRhs, &n, y.data(), &t, &grid[k], &itol, &tol, &tol, &itask, &istate, &iopt, rwork.data(),
                &lrw, iwork.data(), &liw, nullptr, &mf);
        if (istate < 0) {
            out.failure = "ISTATE " + std::to_string(istate);
            break;
        }
        out.row(job, y.data());
    }
    out.count("steps", iwork[10]);
    out.count("evaluations", iwork[11]);
    out.count("jacobians", iwork[12]);
    out.count("lu", iwork[12]);
}
#endif

#ifdef PEER_DESOLVE
// deSolve's DLSODAR carries RPAR and IPAR to its callbacks.
using LsodarRhs = void (*)(const int* neq, const double* t, const double* y, double* ydot, double* rpar,
                           int* ipar);
using LsodarRoots = void (*)(const int* neq, const double* t, const double* y, const int* ng, double* gout,
                             double* rpar, int* ipar);
extern "C" void dlsodar_(LsodarRhs f, const int* neq, double* y, double* t, const double* tout,
                         const int* itol, const double* rtol, const double* atol, const int* itask,
                         int* istate, const int* iopt, double* rwork, const int* lrw, int* iwork,
                         const int* liw, void* jac, const int* jt, LsodarRoots g, const int* ng, int* jroot,
                         double* rpar, int* ipar);

void lsodarRhs(const int*, const double* t, const double* y, double* ydot, double*, int*)
{
    equations(*fortranJob, *t, y, nullptr, ydot);
}

void lsodarRoots(const int*, const double*, const double* y, const int*, double* gout, double*, int*)
{
    gout[0] = ballFloor(y);
}

void runDlsodar(Job& job, double tol, const std::vector<double>& grid, Output& out)
{
    fortranJob = &job;
    const int n = job.n, ng = job.ball ? 1 : 0;
    const int lrw = 22 + n * std::max(16, n + 9) + 3 * ng, liw = 20 + n;
    std::vector<double> y(n), rwork(lrw), rpar(1);
    std::vector<int> iwork(liw), ipar(1);
    int jroot[1] = {};
    problemStart(*job.problem, job.form, y.data(), nullptr);
    const int itol = 1, itask = 1, iopt = 1, jt = 2;
    int istate = 1;
    iwork[5] = static_cast<int>(job.cap); // MXSTEP
    double t = grid[0];
    long events = 0;
    out.row(job, y.data());
    for (size_t k = 1; k < grid.size() && istate >= 0; ++k) {
        while (istate >= 0) {
            dlsodar_(lsodarRhs, &n, y.data(), &t, &grid[k], &itol, &tol, &tol, &itask, &istate, &iopt,
                     rwork.data(), &lrw, iwork.data(), &liw, nullptr, &jt, lsodarRoots, &ng, jroot,
                     rpar.data(), ipar.data());
            if (istate != 3)
                break;
            // The bounce, and a fresh start from it.
            y[1] = -kBallRestitution * y[1];
            out.events.push_back(t);
            ++events;
            istate = 1;
        }
        if (istate < 0) {
            out.failure = "ISTATE " + std::to_string(istate);
            break;
        }
        out.row(job, y.data());
    }
    out.count("steps", iwork[10]);
    out.count("evaluations", iwork[11]);
    out.count("jacobians", iwork[12]);
    out.count("lu", iwork[12]);
    if (job.ball)
        out.count("events", events);
}
#endif

// The compiled fixed-step loop: explicit Euler or the classical fourth-order
// Runge-Kutta method, STEPS steps per output interval.
void runFixed(Job& job, bool rk4, const std::vector<double>& grid, Output& out)
{
    const int n = job.n;
    std::vector<double> y(n), k1(n), k2(n), k3(n), k4(n), z(n);
    problemStart(*job.problem, job.form, y.data(), nullptr);
    out.row(job, y.data());
    long steps = 0;
    for (size_t k = 1; k < grid.size(); ++k) {
        const double h = (grid[k] - grid[k - 1]) / job.steps;
        for (int s = 0; s < job.steps; ++s, ++steps) {
            const double t = grid[k - 1] + s * h;
            equations(job, t, y.data(), nullptr, k1.data());
            if (!rk4) {
                for (int i = 0; i < n; ++i)
                    y[i] += h * k1[i];
                continue;
            }
            for (int i = 0; i < n; ++i)
                z[i] = y[i] + 0.5 * h * k1[i];
            equations(job, t + 0.5 * h, z.data(), nullptr, k2.data());
            for (int i = 0; i < n; ++i)
                z[i] = y[i] + 0.5 * h * k2[i];
            equations(job, t + 0.5 * h, z.data(), nullptr, k3.data());
            for (int i = 0; i < n; ++i)
                z[i] = y[i] + h * k3[i];
            equations(job, t + h, z.data(), nullptr, k4.data());
            for (int i = 0; i < n; ++i)
                y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        }
        out.row(job, y.data());
    }
    out.count("steps", steps);
    out.count("evaluations", job.evaluations);
}

bool solve(Job& job, const std::string& solver, double tol, const std::vector<double>& grid, Output& out)
{
#ifdef PEER_SUNDIALS
    current = &job;
    if (solver == "cvode")
        return runCvode(job, tol, grid, out), true;
    if (solver == "ida")
        return runIda(job, tol, grid, out), true;
#endif
#ifdef PEER_OCTAVE
    if (solver == "ddassl")
        return runDdassl(job, tol, grid, out), true;
    if (solver == "dlsode10" || solver == "dlsode22")
        return runDlsode(job, tol, grid, solver == "dlsode10" ? 10 : 22, out), true;
#endif
#ifdef PEER_DESOLVE
    if (solver == "dlsodar")
        return runDlsodar(job, tol, grid, out), true;
#endif
    if (solver == "euler" || solver == "rk4")
        return runFixed(job, solver == "rk4", grid, out), true;
    return false;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8 && argc != 9) {
        std::fprintf(stderr, "usage: peer_driver PROBLEM SOLVER TOL T_END INTERVALS CAP REPEAT [STEPS]\n");
        return 2;
    }
    const TestProblem* problem = findTestProblem(argv[1]);
    const std::string solver = argv[2];
    const double tol = std::atof(argv[3]), end = std::atof(argv[4]);
    const int intervals = std::atoi(argv[5]), repeat = std::atoi(argv[7]);
    const long cap = std::atol(argv[6]);
    const int steps = argc == 9 ? std::atoi(argv[8]) : 1;
    if (problem == nullptr || !(tol > 0) || !(end > 0) || intervals < 1 || cap < 1 || repeat < 1 ||
        steps < 1) {
        std::fprintf(stderr, "peer_driver: bad arguments\n");
        return 2;
    }
    const bool residualForm = solver == "ida" || solver == "ddassl";
    Job job{problem, residualForm ? ProblemForm::dae : ProblemForm::ode,
            0,       std::strcmp(problem->name, "ball") == 0,
            cap,     steps};
    job.n = problemShape(*problem, job.form).n;
    std::vector<double> grid;
    for (int k = 0; k <= intervals; ++k)
        grid.push_back(end * k / intervals);
    std::vector<double> times;
    Output out;
    for (int r = 0; r < repeat; ++r) {
        out = Output{};
        job.evaluations = 0;
        const double start = cpuSeconds();
        if (!solve(job, solver, tol, grid, out)) {
            std::fprintf(stderr, "peer_driver: solver %s not built\n", solver.c_str());
            return 2;
        }
        times.push_back(cpuSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    for (const std::vector<double>& row : out.rows) {
        std::printf("row");
        for (double v : row)
            std::printf(" %.17g", v);
        std::printf("\n");
    }
    for (double t : out.events)
        std::printf("event %.17g\n", t);
    for (const auto& [name, value] : out.counts)
        std::printf("count %s %ld\n", name.c_str(), value);
    std::printf("count model_calls %ld\n", job.evaluations);
    if (!out.failure.empty())
        std::printf("fail %s\n", out.failure.c_str());
    std::printf("time %.9g\n", times[times.size() / 2]);
    return 0;
}
