// The SUNDIALS peers of the integrator comparison: CVODE (BDF, Newton with
// the dense solver) on the ODE forms and IDA on the residual forms of the
// test problems, whose equations it shares with the "problem" test model
// (tests/models/problem_equations.h).  compare.py builds it where the
// library is installed:
//
//   sundials_peer PROBLEM cvode|ida TOL T_END INTERVALS
//
// Prints a line "row y1 ... yn" at each point of the output grid, "event t"
// at each bounce of the ball, "count NAME VALUE" for the solver's counts and
// "fail WHY" when the solver stops early.  IDA takes the ODE problems as
// y' - f(t, y) = 0 and the mechanical systems in their index-1 form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cvode/cvode.h>
#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "tests/models/problem_equations.h"

namespace {

struct Job {
    const TestProblem* problem;
    ProblemForm form;
    int32_t n;
    bool ball;
};

int rhs(sunrealtype t, N_Vector y, N_Vector ydot, void* data)
{
    const Job& job = *static_cast<const Job*>(data);
    problemEquations(*job.problem, job.form, t, N_VGetArrayPointer(y), nullptr, N_VGetArrayPointer(ydot));
    return 0;
}

int residual(sunrealtype t, N_Vector y, N_Vector yp, N_Vector r, void* data)
{
    const Job& job = *static_cast<const Job*>(data);
    double* out = N_VGetArrayPointer(r);
    const double* d = N_VGetArrayPointer(yp);
    problemEquations(*job.problem, job.form, t, N_VGetArrayPointer(y), d, out);
    if (job.problem->kind == 0 && job.problem->mechanism == nullptr)
        for (int32_t i = 0; i < job.n; ++i)
            out[i] = d[i] - out[i];
    return 0;
}

// The ball's floor: h = 0, found falling only.
int floor(sunrealtype, N_Vector y, sunrealtype* g, void*)
{
    g[0] = N_VGetArrayPointer(y)[0];
    return 0;
}

void row(const Job& job, N_Vector y)
{
    const double* v = N_VGetArrayPointer(y);
    std::printf("row");
    for (int32_t i = 0; i < job.n; ++i)
        std::printf(" %.17g", v[i]);
    std::printf("\n");
}

void count(const char* name, long value) { std::printf("count %s %ld\n", name, value); }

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
void counts(void* mem, const Counters& c)
{
    long v[7] = {};
    const Getter getters[7] = {c.steps,  c.calls,    c.jacobianCalls, c.errorTestFails, c.convergenceFails,
                               c.setups, c.jacobians};
    for (int k = 0; k < 7; ++k)
        getters[k](mem, &v[k]);
    count("steps", v[0]);
    count("rejected", v[3] + v[4]);
    count("evaluations", v[1] + v[2]);
    count("jacobians", v[6]);
    count("lu", v[5]);
}

int runCvode(Job& job, SUNContext context, N_Vector y, double tol, const std::vector<double>& grid)
{
    void* mem = CVodeCreate(CV_BDF, context);
    SUNMatrix a = SUNDenseMatrix(job.n, job.n, context);
    SUNLinearSolver solver = SUNLinSol_Dense(y, a, context);
    CVodeInit(mem, rhs, grid[0], y);
    CVodeSetUserData(mem, &job);
    CVodeSStolerances(mem, tol, tol);
    CVodeSetLinearSolver(mem, solver, a);
    CVodeSetMaxNumSteps(mem, 500000);
    long events = 0;
    if (job.ball) {
        int falling = -1;
        CVodeRootInit(mem, 1, floor);
        CVodeSetRootDirection(mem, &falling);
    }
    row(job, y);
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
                std::printf("event %.17g\n", t);
                ++events;
                CVodeReInit(mem, t, y);
            }
        }
        if (flag >= 0)
            row(job, y);
    }
    if (flag < 0)
        std::printf("fail %s\n", CVodeGetReturnFlagName(flag));
    counts(mem, kCvodeCounts);
    if (job.ball)
        count("events", events);
    CVodeFree(&mem);
    SUNLinSolFree(solver);
    SUNMatDestroy(a);
    return 0;
}

int runIda(Job& job, SUNContext context, N_Vector y, double tol, const std::vector<double>& grid)
{
    N_Vector yp = N_VNew_Serial(job.n, context);
    double* d = N_VGetArrayPointer(yp);
    for (int32_t i = 0; i < job.n; ++i)
        d[i] = 0;
    problemStart(*job.problem, job.form, N_VGetArrayPointer(y), d);
    if (job.problem->kind == 0 && job.problem->mechanism == nullptr)
        problemEquations(*job.problem, job.form, grid[0], N_VGetArrayPointer(y), nullptr, d);
    void* mem = IDACreate(context);
    SUNMatrix a = SUNDenseMatrix(job.n, job.n, context);
    SUNLinearSolver solver = SUNLinSol_Dense(y, a, context);
    IDAInit(mem, residual, grid[0], y, yp);
    IDASetUserData(mem, &job);
    IDASStolerances(mem, tol, tol);
    IDASetLinearSolver(mem, solver, a);
    IDASetMaxNumSteps(mem, 500000);
    row(job, y);
    int flag = 0;
    for (size_t k = 1; k < grid.size() && flag >= 0; ++k) {
        double t = 0;
        flag = IDASolve(mem, grid[k], &t, y, yp, IDA_NORMAL);
        if (flag >= 0)
            row(job, y);
    }
    if (flag < 0)
        std::printf("fail %s\n", IDAGetReturnFlagName(flag));
    counts(mem, kIdaCounts);
    IDAFree(&mem);
    SUNLinSolFree(solver);
    SUNMatDestroy(a);
    N_VDestroy(yp);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: sundials_peer PROBLEM cvode|ida TOL T_END INTERVALS\n");
        return 2;
    }
    const TestProblem* problem = findTestProblem(argv[1]);
    const std::string solver = argv[2];
    const double tol = std::atof(argv[3]), end = std::atof(argv[4]);
    const int intervals = std::atoi(argv[5]);
    if (problem == nullptr || (solver != "cvode" && solver != "ida") || !(tol > 0) || !(end > 0) ||
        intervals < 1) {
        std::fprintf(stderr, "sundials_peer: bad arguments\n");
        return 2;
    }
    Job job{problem, solver == "ida" ? ProblemForm::dae : ProblemForm::ode, 0,
            std::strcmp(problem->name, "ball") == 0};
    job.n = problemShape(*problem, job.form).n;
    std::vector<double> grid;
    for (int k = 0; k <= intervals; ++k)
        grid.push_back(end * k / intervals);
    SUNContext context = nullptr;
    SUNContext_Create(nullptr, &context);
    N_Vector y = N_VNew_Serial(job.n, context);
    problemStart(*problem, job.form, N_VGetArrayPointer(y), nullptr);
    const int status =
        solver == "ida" ? runIda(job, context, y, tol, grid) : runCvode(job, context, y, tol, grid);
    N_VDestroy(y);
    SUNContext_Free(&context);
    return status;
}
