// "problem": the public test problems of the integrator comparison
// (bench/problems/, equations in problem_equations.h), one of them chosen by
// the environment variable MEV_TEST_PROBLEM (Robertson when it is not set),
// the mechanical systems in the form MEV_TEST_FORM names ("ode", "dae",
// "hdae", "mexx"; "ode" when it is not set).  The states are named y1..yn; the
// model has no outputs, auxiliaries or parameters.  The interval, output
// grid, tolerances and reference values are the harness's
// (bench/problems/problems.py), which also holds each peer's form of the
// same equations (the pendulum is the runtime's own).  The ball bounces (v := -0.8 v) in the event iteration
// where h reaches 0 falling; its indicator pair is h while it falls, 1 while
// it rises.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/models/problem_equations.h"
#include "tests/models/test_models.h"

namespace {

const TestProblem& problem()
{
    static const TestProblem* chosen = [] {
        const TestProblem* p = findTestProblem(std::getenv("MEV_TEST_PROBLEM"));
        return p != nullptr ? p : findTestProblem("robertson");
    }();
    return *chosen;
}

ProblemForm form()
{
    static const ProblemForm chosen = [] {
        const char* name = std::getenv("MEV_TEST_FORM");
        return name == nullptr                  ? ProblemForm::ode
               : std::strcmp(name, "dae") == 0  ? ProblemForm::dae
               : std::strcmp(name, "hdae") == 0 ? ProblemForm::hdae
               : std::strcmp(name, "mexx") == 0 ? ProblemForm::mexx
                                                : ProblemForm::ode;
    }();
    return chosen;
}

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double* xd0,
            double*, int32_t* iuser, int32_t*)
{
    const TestProblem& p = problem();
    const ProblemShape s = problemShape(p, form());
    if (iopt == 2) {
        sig[0] = s.n;
        sig[3] = p.indicators > 0 ? 1 : 0;
        dim[0] = s.n;
        dim[3] = p.indicators;
        dim[8] = s.n + s.constraints + p.indicators + 4;
        dim[11] = s.n - s.velocity; // the ODE part (named states)
        dim[14] = s.velocity;       // velocity-level constraints, their multipliers the last states
        dim[15] = s.constraints;
        info[0] = s.kind;
    } else if (iopt == 3) {
        for (int32_t i = 1; i <= s.n; ++i) {
            char name[16], derivative[24];
            std::snprintf(name, sizeof name, "y%d", static_cast<int>(i));
            std::snprintf(derivative, sizeof derivative, "der(y%d)", static_cast<int>(i));
            BLO3SX(name, "state", 0, 0);
            BLO3SD(derivative, "derivative", 0, 0);
        }
        problemStart(p, form(), x0, xd0);
        setPartitions(iuser, s.n + s.constraints, 0, 0, p.indicators);
    } else if (iopt == 4) {
        setPartitions(iuser, s.n + s.constraints, 0, 0, p.indicators);
    }
}

int32_t evaluate(const ModelCall& c)
{
    const TestProblem& p = problem();
    if (std::strcmp(p.name, "ball") == 0) {
        // The bounce: at the event where the ball reaches the floor falling.
        // The floor counts only while the ball falls, so that the rising ball
        // leaving h = 0 is no second event.
        if (c.request == mrEvent && c.x[0] <= 1e-9 && c.x[1] < 0)
            c.x[1] = -kBallRestitution * c.x[1];
        c.z[0] = c.z[1] = c.x[1] < 0 ? c.x[0] : 1;
    }
    const double none[kMaxProblemStates] = {};
    problemEquations(p, form(), c.t, c.x, problemShape(p, form()).kind == 1 ? c.xd : none, c.f);
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = 1e37;
    return 0;
}

} // namespace

extern const TestModel kProblemModel = {"problem", define, evaluate, nullptr};
