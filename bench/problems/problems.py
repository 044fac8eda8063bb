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
          deSolve's lsodar, and its root and event functions for the ball;
  C++     tests/models/problem_equations.cpp, shared by the mevrun form and
          the compiled peers' driver (peer_driver.cpp).

The peers take the two index-3 mechanical systems (kind "mechanism") in
their ODE form (the index reduced through the acceleration constraints),
the one the references are computed on, and IDA in their index-1 residual
form; mevrun runs them in the model form each method takes (MEV_TEST_FORM,
see problem_equations.h).
"""
import math
import re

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


# The mechanical systems M(t, q) q'' = f(t, q, q') - G^T lambda, g(t, q) = 0,
# as the ODE q' = v, (M G^T; G 0) (v', lambda) = (f, -r), r the rest of the
# acceleration constraints G v' + r = 0.  parts(t, q, v) -> M, f, G, r.
def mechanism_ode(parts, nq):
    def f(t, y):
        import numpy  # with scipy, the only user of these forms
        q, v = y[:nq], y[nq:]
        m, force, jac, rest = parts(t, q, v)
        nc = len(rest)
        a = numpy.zeros((nq + nc, nq + nc))
        a[:nq, :nq], a[nq:, :nq], a[:nq, nq:] = m, jac, numpy.transpose(jac)
        x = numpy.linalg.solve(a, numpy.concatenate([force, -numpy.asarray(rest)]))
        return list(v) + list(x[:nq])
    return f


ANDREWS_Q0 = [-0.0617138900142764496358948458001, 0, 0.455279819163070380255912382449,
              0.222668390165885884674473185609, 0.487364979543842550225598953530,
              -0.222668390165885884674473185609, 1.23054744454982119249735015568]
# Andrews' parameters, as published.
AW = dict(m1=.04325, m2=.00365, m3=.02373, m4=.00706, m5=.07050, m6=.00706, m7=.05498, xa=-.06934,
          ya=-.00227, xb=-.03635, yb=.03273, xc=.014, yc=.072, c0=4530, i1=2.194e-6, i2=4.410e-7,
          i3=5.255e-6, i4=5.667e-7, i5=1.169e-5, i6=5.667e-7, i7=1.912e-5, d=28e-3, da=115e-4, e=2e-2,
          ea=1421e-5, rr=7e-3, ra=92e-5, l0=7785e-5, ss=35e-3, sa=1874e-5, sb=1043e-5, sc=18e-3, sd=2e-2,
          ta=2308e-5, tb=916e-5, u=4e-2, ua=1228e-5, ub=449e-5, zf=2e-2, zt=4e-2, fa=1421e-5, mom=33e-3)


def andrews_parts(t, q, v):
    p = AW
    e_ea, zf_fa = p["e"] - p["ea"], p["zf"] - p["fa"]
    m = [[0.0] * 7 for _ in range(7)]
    m[0][0] = (p["m1"] * p["ra"] ** 2 + p["m2"] * (p["rr"] ** 2 - 2 * p["da"] * p["rr"] * math.cos(q[1])
                                                   + p["da"] ** 2) + p["i1"] + p["i2"])
    m[1][0] = m[0][1] = p["m2"] * (p["da"] ** 2 - p["da"] * p["rr"] * math.cos(q[1])) + p["i2"]
    m[1][1] = p["m2"] * p["da"] ** 2 + p["i2"]
    m[2][2] = p["m3"] * (p["sa"] ** 2 + p["sb"] ** 2) + p["i3"]
    m[3][3] = p["m4"] * e_ea ** 2 + p["i4"]
    m[4][3] = m[3][4] = p["m4"] * (e_ea ** 2 + p["zt"] * e_ea * math.sin(q[3])) + p["i4"]
    m[4][4] = (p["m4"] * (p["zt"] ** 2 + 2 * p["zt"] * e_ea * math.sin(q[3]) + e_ea ** 2)
               + p["m5"] * (p["ta"] ** 2 + p["tb"] ** 2) + p["i4"] + p["i5"])
    m[5][5] = p["m6"] * zf_fa ** 2 + p["i6"]
    m[6][5] = m[5][6] = p["m6"] * (zf_fa ** 2 - p["u"] * zf_fa * math.sin(q[5])) + p["i6"]
    m[6][6] = (p["m6"] * (zf_fa ** 2 - 2 * p["u"] * zf_fa * math.sin(q[5]) + p["u"] ** 2)
               + p["m7"] * (p["ua"] ** 2 + p["ub"] ** 2) + p["i6"] + p["i7"])
    xd = p["sd"] * math.cos(q[2]) + p["sc"] * math.sin(q[2]) + p["xb"]
    yd = p["sd"] * math.sin(q[2]) - p["sc"] * math.cos(q[2]) + p["yb"]
    lang = math.hypot(xd - p["xc"], yd - p["yc"])
    spring = -p["c0"] * (lang - p["l0"]) / lang
    fx, fy = spring * (xd - p["xc"]), spring * (yd - p["yc"])
    f = [p["mom"] - p["m2"] * p["da"] * p["rr"] * v[1] * (v[1] + 2 * v[0]) * math.sin(q[1]),
         p["m2"] * p["da"] * p["rr"] * v[0] ** 2 * math.sin(q[1]),
         fx * (p["sc"] * math.cos(q[2]) - p["sd"] * math.sin(q[2]))
         + fy * (p["sd"] * math.cos(q[2]) + p["sc"] * math.sin(q[2])),
         p["m4"] * p["zt"] * e_ea * v[4] ** 2 * math.cos(q[3]),
         -p["m4"] * p["zt"] * e_ea * v[3] * (v[3] + 2 * v[4]) * math.cos(q[3]),
         -p["m6"] * p["u"] * zf_fa * v[6] ** 2 * math.cos(q[5]),
         p["m6"] * p["u"] * zf_fa * v[5] * (v[5] + 2 * v[6]) * math.cos(q[5])]
    # Constraints: sums of c cos(angle) or c sin(angle), angle = a sum of q's.
    rr, d, ss, e, zt, zf, u = p["rr"], p["d"], p["ss"], p["e"], p["zt"], p["zf"], p["u"]
    rows = [[(rr, 0, (0,)), (-d, 0, (0, 1)), (-ss, 1, (2,))],
            [(rr, 1, (0,)), (-d, 1, (0, 1)), (ss, 0, (2,))],
            [(rr, 0, (0,)), (-d, 0, (0, 1)), (-e, 1, (3, 4)), (-zt, 0, (4,))],
            [(rr, 1, (0,)), (-d, 1, (0, 1)), (e, 0, (3, 4)), (-zt, 1, (4,))],
            [(rr, 0, (0,)), (-d, 0, (0, 1)), (-zf, 0, (5, 6)), (-u, 1, (6,))],
            [(rr, 1, (0,)), (-d, 1, (0, 1)), (-zf, 1, (5, 6)), (u, 0, (6,))]]
    jac, rest = [], []
    for row in rows:
        gradient, r = [0.0] * 7, 0.0
        for c, sine, angles in row:
            phi, rate = sum(q[i] for i in angles), sum(v[i] for i in angles)
            value = c * (math.sin(phi) if sine else math.cos(phi))
            for i in angles:
                gradient[i] += c * (math.cos(phi) if sine else -math.sin(phi))
            r -= value * rate * rate
        jac.append(gradient)
        rest.append(r)
    return m, f, jac, rest


CAR_K, CAR_L, CAR_L0, CAR_R, CAR_W, CAR_G = 10 * 1e-2 ** 2 / 2, 1.0, 0.5, 0.1, 10.0, 1.0


def caraxis_parts(t, q, v):
    yb, ybd, ybdd = CAR_R * math.sin(CAR_W * t), CAR_R * CAR_W * math.cos(CAR_W * t), \
        -CAR_R * CAR_W ** 2 * math.sin(CAR_W * t)
    xb = math.sqrt(CAR_L ** 2 - yb ** 2)
    xbd = -yb * ybd / xb
    xbdd = -(ybd ** 2 + yb * ybdd + xbd ** 2) / xb
    ll, lr = math.hypot(q[0], q[1]), math.hypot(q[2] - xb, q[3] - yb)
    m = [[CAR_K if i == j else 0.0 for j in range(4)] for i in range(4)]
    f = [(CAR_L0 - ll) * q[0] / ll, (CAR_L0 - ll) * q[1] / ll - CAR_K * CAR_G,
         (CAR_L0 - lr) * (q[2] - xb) / lr, (CAR_L0 - lr) * (q[3] - yb) / lr - CAR_K * CAR_G]
    dx, dy, dvx, dvy = q[0] - q[2], q[1] - q[3], v[0] - v[2], v[1] - v[3]
    jac = [[xb, yb, 0, 0], [2 * dx, 2 * dy, -2 * dx, -2 * dy]]
    rest = [2 * (v[0] * xbd + v[1] * ybd) + q[0] * xbdd + q[1] * ybdd, 2 * (dvx ** 2 + dvy ** 2)]
    return m, f, jac, rest


andrews = mechanism_ode(andrews_parts, 7)
caraxis = mechanism_ode(caraxis_parts, 4)


# The mechanical systems in Octave and R: the same ODE form, with the
# constraint Jacobian G and the rest r of the acceleration constraints
# written out.
_ANDREWS_PARAMETERS = ("m1=.04325; m2=.00365; m3=.02373; m4=.00706; m5=.07050; m6=.00706; m7=.05498;"
                       " xa=-.06934; ya=-.00227; xb=-.03635; yb=.03273; xc=.014; yc=.072; c0=4530;"
                       " i1=2.194e-6; i2=4.410e-7; i3=5.255e-6; i4=5.667e-7; i5=1.169e-5; i6=5.667e-7;"
                       " i7=1.912e-5; d=28e-3; da=115e-4; e=2e-2; ea=1421e-5; rr=7e-3; ra=92e-5; l0=7785e-5;"
                       " ss=35e-3; sa=1874e-5; sb=1043e-5; sc=18e-3; sd=2e-2; ta=2308e-5; tb=916e-5; u=4e-2;"
                       " ua=1228e-5; ub=449e-5; zf=2e-2; zt=4e-2; fa=1421e-5; mom=33e-3;")
# Andrews with 1-based vectors q, v (Octave's and R's indexing alike; no name
# of the residual function's arguments y, yd, t); the matrix syntax differs
# and is filled in per language.
_ANDREWS_BODY = (
    " ee = e - ea; zz = zf - fa;"
    " m11 = m1*ra^2 + m2*(rr^2 - 2*da*rr*cos(q[2]) + da^2) + i1 + i2; m21 = m2*(da^2 - da*rr*cos(q[2])) + i2;"
    " m22 = m2*da^2 + i2; m33 = m3*(sa^2 + sb^2) + i3; m44 = m4*ee^2 + i4;"
    " m54 = m4*(ee^2 + zt*ee*sin(q[4])) + i4;"
    " m55 = m4*(zt^2 + 2*zt*ee*sin(q[4]) + ee^2) + m5*(ta^2 + tb^2) + i4 + i5; m66 = m6*zz^2 + i6;"
    " m76 = m6*(zz^2 - u*zz*sin(q[6])) + i6; m77 = m6*(zz^2 - 2*u*zz*sin(q[6]) + u^2) + m7*(ua^2 + ub^2) + i6 + i7;"
    " px = sd*cos(q[3]) + sc*sin(q[3]) + xb; py = sd*sin(q[3]) - sc*cos(q[3]) + yb;"
    " lang = sqrt((px - xc)^2 + (py - yc)^2); fs = -c0*(lang - l0)/lang; fx = fs*(px - xc); fy = fs*(py - yc);"
    " b = q[1]; bt = q[1] + q[2]; ga = q[3]; pd = q[4] + q[5]; de = q[5]; oe = q[6] + q[7]; ep = q[7];"
    " vbt = v[1] + v[2]; vpd = v[4] + v[5]; voe = v[6] + v[7];"
    " cb = -(rr*cos(b)*v[1]^2 - d*cos(bt)*vbt^2); sb2 = -(rr*sin(b)*v[1]^2 - d*sin(bt)*vbt^2);"
    " gb = -rr*sin(b) + d*sin(bt); gc = rr*cos(b) - d*cos(bt);"
)
_ANDREWS_VECTORS = [
    "mom - m2*da*rr*v[2]*(v[2] + 2*v[1])*sin(q[2])", "m2*da*rr*v[1]^2*sin(q[2])",
    "fx*(sc*cos(q[3]) - sd*sin(q[3])) + fy*(sd*cos(q[3]) + sc*sin(q[3]))", "m4*zt*ee*v[5]^2*cos(q[4])",
    "-m4*zt*ee*v[4]*(v[4] + 2*v[5])*cos(q[4])", "-m6*u*zz*v[7]^2*cos(q[6])",
    "m6*u*zz*v[6]*(v[6] + 2*v[7])*cos(q[6])"]
_ANDREWS_REST = ["cb + ss*sin(ga)*v[3]^2", "sb2 - ss*cos(ga)*v[3]^2", "cb + e*sin(pd)*vpd^2 + zt*cos(de)*v[5]^2",
                 "sb2 - e*cos(pd)*vpd^2 + zt*sin(de)*v[5]^2", "cb + zf*cos(oe)*voe^2 + u*sin(ep)*v[7]^2",
                 "sb2 + zf*sin(oe)*voe^2 - u*cos(ep)*v[7]^2"]
_ANDREWS_G = [["gb", "d*sin(bt)", "-ss*cos(ga)", "0", "0", "0", "0"],
              ["gc", "-d*cos(bt)", "-ss*sin(ga)", "0", "0", "0", "0"],
              ["gb", "d*sin(bt)", "0", "-e*cos(pd)", "-e*cos(pd) + zt*sin(de)", "0", "0"],
              ["gc", "-d*cos(bt)", "0", "-e*sin(pd)", "-e*sin(pd) - zt*cos(de)", "0", "0"],
              ["gb", "d*sin(bt)", "0", "0", "0", "zf*sin(oe)", "zf*sin(oe) - u*cos(ep)"],
              ["gc", "-d*cos(bt)", "0", "0", "0", "-zf*cos(oe)", "-zf*cos(oe) - u*sin(ep)"]]
_ANDREWS_M = [["m11", "m21", "0", "0", "0", "0", "0"], ["m21", "m22", "0", "0", "0", "0", "0"],
              ["0", "0", "m33", "0", "0", "0", "0"], ["0", "0", "0", "m44", "m54", "0", "0"],
              ["0", "0", "0", "m54", "m55", "0", "0"], ["0", "0", "0", "0", "0", "m66", "m76"],
              ["0", "0", "0", "0", "0", "m76", "m77"]]
_CARAXIS_BODY = (
    " K = 10*1e-2^2/2; L = 1; L0 = 0.5; r = 0.1; w = 10; g = 1;"
    " yb = r*sin(w*t); ybd = r*w*cos(w*t); ybdd = -r*w^2*sin(w*t);"
    " xb = sqrt(L^2 - yb^2); xbd = -yb*ybd/xb; xbdd = -(ybd^2 + yb*ybdd + xbd^2)/xb;"
    " ll = sqrt(q[1]^2 + q[2]^2); lr = sqrt((q[3] - xb)^2 + (q[4] - yb)^2);"
    " dx = q[1] - q[3]; dy = q[2] - q[4]; dvx = v[1] - v[3]; dvy = v[2] - v[4];")
_CARAXIS_VECTORS = ["(L0 - ll)*q[1]/ll", "(L0 - ll)*q[2]/ll - K*g", "(L0 - lr)*(q[3] - xb)/lr",
                    "(L0 - lr)*(q[4] - yb)/lr - K*g"]
_CARAXIS_REST = ["2*(v[1]*xbd + v[2]*ybd) + q[1]*xbdd + q[2]*ybdd", "2*(dvx^2 + dvy^2)"]
_CARAXIS_G = [["xb", "yb", "0", "0"], ["2*dx", "2*dy", "-2*dx", "-2*dy"]]
_CARAXIS_M = [["K" if i == j else "0" for j in range(4)] for i in range(4)]


def _mechanism_octave(nq, parameters, body, force, rest, jac, mass):
    text = parameters + " q = y(1:%d); v = y(%d:%d);" % (nq, nq + 1, 2 * nq) + body
    text += " f = [%s]; rest = [%s];" % ("; ".join(force), "; ".join(rest))
    text += " G = [%s]; M = [%s];" % ("; ".join(", ".join(r) for r in jac), "; ".join(", ".join(r) for r in mass))
    text += " x = [M, G'; G, zeros(%d)] \\ [f; -rest]; ydot = [v; x(1:%d)];" % (len(rest), nq)
    return re.sub(r"\[(\d)\]", r"(\1)", text)


def _mechanism_r(nq, parameters, body, force, rest, jac, mass):
    text = parameters + " q = y[1:%d]; v = y[%d:%d];" % (nq, nq + 1, 2 * nq) + body
    text = re.sub(r"(\w+) ?= ?", r"\1 <- ", text)
    text += " f <- c(%s); rest <- c(%s);" % (", ".join(force), ", ".join(rest))
    text += " G <- matrix(c(%s), nrow = %d, byrow = TRUE);" % (", ".join(sum(jac, [])), len(jac))
    text += " M <- matrix(c(%s), nrow = %d, byrow = TRUE);" % (", ".join(sum(mass, [])), nq)
    text += (" x <- solve(rbind(cbind(M, t(G)), cbind(G, matrix(0, %d, %d))), c(f, -rest));"
             " list(c(v, x[1:%d]))" % (len(rest), len(rest), nq))
    return text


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
for _forms, _make in ((OCTAVE_FORMS, _mechanism_octave), (R_FORMS, _mechanism_r)):
    _forms["andrews"] = _make(7, _ANDREWS_PARAMETERS, _ANDREWS_BODY, _ANDREWS_VECTORS, _ANDREWS_REST, _ANDREWS_G,
                              _ANDREWS_M)
    _forms["caraxis"] = _make(4, "", _CARAXIS_BODY, _CARAXIS_VECTORS, _CARAXIS_REST, _CARAXIS_G, _CARAXIS_M)

# deSolve's root and event functions.  The ball's floor counts only while it
# falls (the same hysteresis as the bounce of the mevrun form), so that the
# root at h = 0 right after a bounce does not fire again.
R_EVENT_FORMS = {
    "ball": ("rootfunc <- function(t, y, parms) if (y[2] < 0) y[1] else 1\n"
             "bounce <- function(t, y, parms) { if (y[2] < 0) y[2] <- -0.8 * y[2]; y }\n"),
}


class Problem:
    def __init__(self, key, title, y0, t_end, intervals, kind="ode", python=None, reference_source="",
                 end_reference=None, events=None):
        self.key, self.title, self.y0, self.t_end, self.intervals = key, title, y0, t_end, intervals
        self.kind, self.python = kind, python
        self.octave, self.r, self.r_events = OCTAVE_FORMS.get(key), R_FORMS.get(key), R_EVENT_FORMS.get(key)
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
    Problem("vdpol", "Van der Pol, stiff (eps = 1e-6)", [2, 0], 2.0, 20, python=vdpol,
            reference_source="end point: the test set's published reference; grid: " + COMPUTED,
            end_reference=[1.706167732170483, -0.8928097010247975]),
    Problem("akzo", "Chemical Akzo Nobel (y6 = Ks y1 y4 substituted)", [0.444, 0.00123, 0, 0.007, 0], 180.0, 90,
            python=akzo, reference_source=COMPUTED),
    Problem("transistor", "Transistor amplifier (index-1 DAE)", [0, 3, 3, 6, 3, 3, 6, 0], 0.2, 100, kind="dae",
            reference_source="end point: the test set's published reference; grid: none carried",
            end_reference=[-0.5562145012262709e-02, 0.3006522471903042e+01, 0.2849958788608128e+01,
                           0.2926422536206241e+01, 0.2704617865010554e+01, 0.2761837778393145e+01,
                           0.4770927631616772e+01, 0.1236995868091548e+01]),
    Problem("andrews", "Andrews' squeezing mechanism (index 3)", ANDREWS_Q0 + [0.0] * 7, 0.03, 30, kind="mechanism",
            python=andrews, reference_source=COMPUTED + ", on the ODE form"),
    Problem("caraxis", "Car axis (index 3)", [0, 0.5, 1, 0.5, -0.5, 0, -0.5, 0], 3.0, 30, kind="mechanism",
            python=caraxis, reference_source=COMPUTED + ", on the ODE form"),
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
