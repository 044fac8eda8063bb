"""The public test problems of the integrator comparison.

Each problem is defined here once: its interval, output grid, the methods'
tolerances, its reference values (with their source) and, beside them, each
peer's form of its equations.  The mevrun form is the "problem" test model
(tests/models/problem_model.cpp), chosen by MEV_TEST_PROBLEM = the key.

The forms:
  python  f(t, y) -> list, for scipy's ode integrators (ODE problems only);
  octave  the body of "function ydot = f (y, t)" for lsode and of
          "function res = f (y, yd, t)" for dassl (DAE problems);
  r       the body of "function(t, y, parms)" returning list(ydot) for
          deSolve's lsodar, and its root function for the ball.
"""
import math

# Tolerances of the variable-step methods; the fixed-step methods (11 to 14)
# run with steps per output interval instead, so that every step ends on
# the grid.
TOLERANCES = [1e-3, 1e-4, 1e-6, 1e-8, 1e-10]
STEPS_PER_INTERVAL = [1, 10, 100]


def robertson(t, y):
    a = -0.04 * y[0] + 1e4 * y[1] * y[2]
    c = 3e7 * y[1] * y[1]
    return [a, -a - c, c]


def hires(t, y):
    f7 = 280 * y[5] * y[7] - 1.81 * y[6]
    return [-1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007,
            1.71 * y[0] - 8.75 * y[1],
            -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4],
            8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3],
            -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6],
            -280 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6],
            f7, -f7]


def vdpol(t, y):
    return [y[1], ((1 - y[0] * y[0]) * y[1] - y[0]) / 1e-6]


def akzo(t, y):
    k1, k2, k3, k4, K, klA, Ks, pCO2, H = 18.7, 0.58, 0.09, 0.42, 34.4, 3.3, 115.83, 0.9, 737
    y6 = Ks * y[0] * y[3]
    root = math.sqrt(abs(y[1]))
    r1 = k1 * y[0] ** 4 * root
    r2 = k2 * y[2] * y[3]
    r3 = k2 / K * y[0] * y[4]
    r4 = k3 * y[0] * y[3] * y[3]
    r5 = k4 * y6 * y6 * root
    fin = klA * (pCO2 / H - y[1])
    return [-2 * r1 + r2 - r3 - r4, -0.5 * r1 - r4 - 0.5 * r5 + fin, r1 - r2 + r3, -r2 + r3 - 2 * r4,
            r2 - r3 + r5]


def arenstorf(t, y):
    mu = 0.012277471
    mup = 1 - mu
    d1 = ((y[0] + mu) ** 2 + y[1] ** 2) ** 1.5
    d2 = ((y[0] - mup) ** 2 + y[1] ** 2) ** 1.5
    return [y[2], y[3], y[0] + 2 * y[3] - mup * (y[0] + mu) / d1 - mu * (y[0] - mup) / d2,
            y[1] - 2 * y[2] - mup * y[1] / d1 - mu * y[1] / d2]


BALL_G, BALL_E, BALL_H0 = 9.81, 0.8, 1.0


def ball(t, y):
    return [y[1], -BALL_G]


def ball_exact(t):
    """The ball's state at t, and its bounce times up to t (exact)."""
    tb, v, bounces = math.sqrt(2 * BALL_H0 / BALL_G), 0.0, []
    start, h, v = 0.0, BALL_H0, 0.0
    while start + tb <= t:
        bounces.append(start + tb)
        v = BALL_E * (v - BALL_G * tb) * -1
        start, h = start + tb, 0.0
        tb = 2 * v / BALL_G
    s = t - start
    return [h + v * s - 0.5 * BALL_G * s * s, v - BALL_G * s], bounces


def ball_events(t_end):
    return ball_exact(t_end)[1]


OCTAVE_FORMS = {
    "robertson": "ydot = [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];",
    "hires": ("ydot = [-1.71*y(1) + 0.43*y(2) + 8.32*y(3) + 0.0007; 1.71*y(1) - 8.75*y(2);"
              " -10.03*y(3) + 0.43*y(4) + 0.035*y(5); 8.32*y(2) + 1.71*y(3) - 1.12*y(4);"
              " -1.745*y(5) + 0.43*y(6) + 0.43*y(7);"
              " -280*y(6)*y(8) + 0.69*y(4) + 1.71*y(5) - 0.43*y(6) + 0.69*y(7);"
              " 280*y(6)*y(8) - 1.81*y(7); -280*y(6)*y(8) + 1.81*y(7)];"),
    "vdpol": "ydot = [y(2); ((1 - y(1)^2)*y(2) - y(1))/1e-6];",
    "akzo": ("Ks = 115.83; y6 = Ks*y(1)*y(4); q = sqrt(abs(y(2)));"
             " r1 = 18.7*y(1)^4*q; r2 = 0.58*y(3)*y(4); r3 = 0.58/34.4*y(1)*y(5);"
             " r4 = 0.09*y(1)*y(4)^2; r5 = 0.42*y6^2*q; fin = 3.3*(0.9/737 - y(2));"
             " ydot = [-2*r1 + r2 - r3 - r4; -0.5*r1 - r4 - 0.5*r5 + fin; r1 - r2 + r3; -r2 + r3 - 2*r4;"
             " r2 - r3 + r5];"),
    "arenstorf": ("mu = 0.012277471; mp = 1 - mu; d1 = ((y(1) + mu)^2 + y(2)^2)^1.5;"
                  " d2 = ((y(1) - mp)^2 + y(2)^2)^1.5;"
                  " ydot = [y(3); y(4); y(1) + 2*y(4) - mp*(y(1) + mu)/d1 - mu*(y(1) - mp)/d2;"
                  " y(2) - 2*y(3) - mp*y(2)/d1 - mu*y(2)/d2];"),
    # The transistor amplifier in residual form M y' - f(t, y), for dassl.
    "transistor": ("ub = 6; uf = 0.026; al = 0.99; be = 1e-6; r0 = 1000; rk = 9000; c = (1:5)*1e-6;"
                   " ue = 0.1*sin(200*pi*t); g23 = be*(exp((y(2) - y(3))/uf) - 1);"
                   " g56 = be*(exp((y(5) - y(6))/uf) - 1);"
                   " f = [(y(1) - ue)/r0; -ub/rk + 2*y(2)/rk - (al - 1)*g23; -g23 + y(3)/rk;"
                   " (y(4) - ub)/rk + al*g23; -ub/rk + 2*y(5)/rk - (al - 1)*g56; -g56 + y(6)/rk;"
                   " (y(7) - ub)/rk + al*g56; y(8)/rk];"
                   " my = [c(1)*(yd(2) - yd(1)); c(1)*(yd(1) - yd(2)); -c(2)*yd(3); c(3)*(yd(5) - yd(4));"
                   " c(3)*(yd(4) - yd(5)); -c(4)*yd(6); c(5)*(yd(8) - yd(7)); c(5)*(yd(7) - yd(8))];"
                   " res = my - f;"),
}

R_FORMS = {
    "robertson": "a <- -0.04*y[1] + 1e4*y[2]*y[3]; c3 <- 3e7*y[2]^2; list(c(a, -a - c3, c3))",
    "hires": ("f7 <- 280*y[6]*y[8] - 1.81*y[7]; list(c(-1.71*y[1] + 0.43*y[2] + 8.32*y[3] + 0.0007,"
              " 1.71*y[1] - 8.75*y[2], -10.03*y[3] + 0.43*y[4] + 0.035*y[5], 8.32*y[2] + 1.71*y[3] - 1.12*y[4],"
              " -1.745*y[5] + 0.43*y[6] + 0.43*y[7],"
              " -280*y[6]*y[8] + 0.69*y[4] + 1.71*y[5] - 0.43*y[6] + 0.69*y[7], f7, -f7))"),
    "vdpol": "list(c(y[2], ((1 - y[1]^2)*y[2] - y[1])/1e-6))",
    "akzo": ("y6 <- 115.83*y[1]*y[4]; q <- sqrt(abs(y[2])); r1 <- 18.7*y[1]^4*q; r2 <- 0.58*y[3]*y[4];"
             " r3 <- 0.58/34.4*y[1]*y[5]; r4 <- 0.09*y[1]*y[4]^2; r5 <- 0.42*y6^2*q;"
             " fin <- 3.3*(0.9/737 - y[2]);"
             " list(c(-2*r1 + r2 - r3 - r4, -0.5*r1 - r4 - 0.5*r5 + fin, r1 - r2 + r3, -r2 + r3 - 2*r4,"
             " r2 - r3 + r5))"),
    "arenstorf": ("mu <- 0.012277471; mp <- 1 - mu; d1 <- ((y[1] + mu)^2 + y[2]^2)^1.5;"
                  " d2 <- ((y[1] - mp)^2 + y[2]^2)^1.5;"
                  " list(c(y[3], y[4], y[1] + 2*y[4] - mp*(y[1] + mu)/d1 - mu*(y[1] - mp)/d2,"
                  " y[2] - 2*y[3] - mp*y[2]/d1 - mu*y[2]/d2))"),
    "ball": "list(c(y[2], -9.81))",
}


class Problem:
    def __init__(self, key, title, y0, t_end, intervals, kind="ode", python=None, reference_source="",
                 end_reference=None, events=None):
        self.key, self.title, self.y0, self.t_end, self.intervals = key, title, y0, t_end, intervals
        self.kind, self.python = kind, python
        self.octave, self.r = OCTAVE_FORMS.get(key), R_FORMS.get(key)
        self.reference_source, self.end_reference, self.events = reference_source, end_reference, events

    def grid(self):
        return [self.t_end * k / self.intervals for k in range(self.intervals + 1)]


COMPUTED = ("computed once by bench/problems/make_references.py with scipy's Radau"
            " (rtol 1e-13, atol 1e-16), an implementation independent of mevrun and of the peers")

PROBLEMS = [
    Problem("robertson", "Robertson (stiff chemical kinetics)", [1, 0, 0], 40.0, 40, python=robertson,
            reference_source=COMPUTED),
    Problem("hires", "HIRES (plant physiology)", [1, 0, 0, 0, 0, 0, 0, 0.0057], 321.8122, 100, python=hires,
            reference_source=COMPUTED),
    Problem("vdpol", "Van der Pol, stiff (eps = 1e-6)", [2, -2 / 3], 2.0, 20, python=vdpol,
            reference_source=COMPUTED),
    Problem("akzo", "Chemical Akzo Nobel (y6 = Ks y1 y4 substituted)", [0.444, 0.00123, 0, 0.007, 0], 180.0, 90,
            python=akzo, reference_source=COMPUTED),
    Problem("transistor", "Transistor amplifier (index-1 DAE)", [0, 3, 3, 6, 3, 3, 6, 0], 0.2, 100, kind="dae",
            reference_source="none carried: no reference solver for its singular mass matrix here"),
    Problem("arenstorf", "Arenstorf orbit", [0.994, 0, 0, -2.00158510637908252240537862224],
            17.0652165601579625588917206249, 100, python=arenstorf,
            reference_source=("end point: the start value (the orbit is periodic with this period;"
                              " Hairer, Norsett, Wanner, Solving ODEs I, sec. II.0); grid: " + COMPUTED),
            end_reference=[0.994, 0, 0, -2.00158510637908252240537862224]),
    Problem("ball", "Bouncing ball with state events", [BALL_H0, 0.0], 3.0, 30, python=ball,
            reference_source="exact: the piecewise parabola and its bounce times",
            events=ball_events),
]
BY_KEY = {p.key: p for p in PROBLEMS}
