"""Writes references.py: the reference solutions of the problems on their
output grids, computed with scipy's Radau (rtol 1e-13, atol 1e-16).  Run once
(python3 make_references.py) where python3-scipy is installed; the harness
carries the file it writes and does not need scipy."""
import os

from scipy.integrate import solve_ivp

import problems

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "references.py"), "w") as out:
    out.write('"""Reference solutions on the output grids (written by make_references.py)."""\n')
    out.write("GRID = {\n")
    for p in problems.PROBLEMS:
        if p.python is None or p.events is not None:
            continue
        s = solve_ivp(p.python, (0, p.t_end), p.y0, method="Radau", t_eval=p.grid(), rtol=1e-13, atol=1e-16)
        assert s.success, (p.key, s.message)
        rows = [[float(x) for x in s.y[:, k]] for k in range(len(s.t))]
        out.write("    %r: [\n" % p.key)
        for r in rows:
            out.write("        [%s],\n" % ", ".join(repr(x) for x in r))
        out.write("    ],\n")
    out.write("}\n")
