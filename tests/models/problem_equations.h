// The public test problems of the integrator comparison (bench/problems/):
// their equations in each model form, shared by the "problem" test model
// and the harness's driver of the SUNDIALS peers.
//
//   robertson  3 ODEs, stiff chemical kinetics, y0 = (1, 0, 0).
//   hires      8 ODEs, the "High Irradiance RESponse" plant physiology model.
//   vdpol      Van der Pol, stiff: y1' = y2, y2' = ((1 - y1^2) y2 - y1)/eps,
//              eps = 1e-6, y0 = (2, 0) as published.
//   akzo       Chemical Akzo Nobel with its algebraic variable
//              y6 = Ks y1 y4 substituted: 5 ODEs.
//   transistor the transistor amplifier, M y' = f(t, y) with a singular M:
//              8 equations in residual form (a DAE, model kind 1).
//   arenstorf  the Arenstorf orbit of the restricted three-body problem,
//              4 ODEs, periodic.
//   ball       a ball dropped from 1 m (g = 9.81), bouncing with restitution
//              0.8: two states h, v, one indicator pair h, and the bounce
//              v := -0.8 v in the event iteration where h reaches 0 falling.
//   andrews    Andrews' squeezing mechanism, index 3: 7 angles, 6 constraints.
//   caraxis    the car axis problem, index 3: 4 coordinates, 2 constraints.
//   pendulum   the pendulum in Cartesian coordinates, index 3: 2 coordinates,
//              1 constraint (for the runtime's tests; not in the comparison).
//   zero       y' = 0, y0 = 1: a model that costs nothing, so that a run
//              measures the runtime around it (bench/problems/call_cost.py).
// The two mechanical systems come in the model form that the environment
// variable MEV_TEST_FORM names (see Mechanism below); the states start with
// the positions q and the velocities v in every form.
#pragma once

#include <cstdint>

// The model forms of the mechanical systems; the other problems have one.
//   ode   (default) the index reduced to an ODE in (q, v): q' = v and
//         (M G^T; G 0) (v', lambda) = (f, -r), from the acceleration
//         constraints G v' + r = 0;
//   dae   the index-1 residual form in (q, v, lambda) of the same equations;
//   hdae  the ODE form with the position and velocity constraints g = 0 and
//         G v + g_t = 0 as its F_5 part (the overdetermined form);
//   mexx  the states (q, v, lambda): q' = v, M v' = f - G^T lambda, with the
//         velocity constraints G v + g_t = 0 as the F_4 part (one multiplier
//         each) and the position constraints g = 0 as the F_5 part.
enum class ProblemForm { ode, dae, hdae, mexx };

struct Mechanism;

struct TestProblem {
    const char* name;
    int32_t kind; // 0 ODE y' = f(t, y), 1 DAE F(t, y, y') = 0
    int32_t n;
    int32_t indicators;                                                        // indicator elements
    void (*equations)(double t, const double* y, const double* yd, double* f); // f, or the residual F
    void (*start)(double* y0, double* yd0);
    const Mechanism* mechanism = nullptr; // the mechanical systems: n and kind come from the form
};

// The counts of a problem in a form: the model kind (0 ODE, 1 DAE, 2 HDAE),
// the states, the constraints of the F_5 part and those of the F_4 part
// (whose multipliers are the last states).
struct ProblemShape {
    int32_t kind, n, constraints, velocity = 0;
};

constexpr int32_t kMaxProblemStates = 20;
constexpr double kBallRestitution = 0.8;

// The problem of that name; null when there is none.
const TestProblem* findTestProblem(const char* name);
ProblemShape problemShape(const TestProblem& p, ProblemForm form);
// The start values; the derivatives too (yd not null) where the problem has
// consistent ones of its own (the DAE forms).
void problemStart(const TestProblem& p, ProblemForm form, double* y, double* yd);
// f(t, y) of the ODE forms (and the ODE part and F_5 of the HDAE form, the
// ODE part, F_4 and F_5 of the MEXX form), or the residual F(t, y, yd) of
// the DAE forms.
void problemEquations(const TestProblem& p, ProblemForm form, double t, const double* y, const double* yd,
                      double* f);
