// Classification of the start-value rows, the model's start, the evaluation
// at the start point and the nonlinear solution of the initial values.
#include "simrun/integration/initial_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "integrators/sqp_optimizer.h"
#include "model/vrdnl.h"
#include "simrun/block/block_interface.h"
#include "simrun/block/block_options.h"
#include "simrun/block/block_state.h"
#include "simrun/integration/integration_state.h"
#include "simrun/messages/message_catalogue.h"

namespace {

const int32_t kBlock = 1;

enum RowKind : uint8_t { rowFixed = 0, rowFree = 1, rowDesired = 2, rowContinue = 3 };

double rowScale(const StartValueRow& r) { return r.nominal > 0 ? r.nominal : 1.0; }

// The model variable a row stands for (one running index per category).
struct RowBinding {
  int32_t next[9] = {};
  double* bind(const StartValueRow& row) {
    const RuntimeContext& c = *getRuntimeContext();
    int32_t& k = next[row.category < 9 ? row.category : 0];
    double* base = nullptr;
    int32_t count = 0;
    switch (row.category) {
      case svParameter: base = blockDoubles(baDP); count = c.nDoubleParams; break;
      case svState: base = workDoubles(c.startStatesIndex); count = c.nx; break;
      case svDerivative: base = workDoubles(c.startDerivativesIndex); count = c.nx; break;
      case svOutput: base = workDoubles(c.yIndex); count = c.ny; break;
      case svInput: base = workDoubles(c.uIndex); count = c.nu; break;
      case svAuxiliary: base = workDoubles(c.wIndex); count = c.nw; break;
      default: return nullptr;
    }
    if (k >= count) return nullptr;
    return base + k++;
  }
};

struct Tuner {
  const char* name;
  double* variable;
  double desired, weight, minimum, maximum, scale;
};
struct Residue {
  const char* name;
  double* variable;
  double required, scale;
};
struct Desired {
  double* variable;
  double value, weight, scale;
};

bool continueFlag() { return getModelInfoRecord()[miIgnoreStartTerminate - 1] != 0; }

// The model at the start point: derivatives, outputs, auxiliaries.
int32_t evaluateAtStart(bool start) {
  RuntimeContext& c = *getRuntimeContext();
  int32_t ierr = 0;
  double* x = workDoubles(c.startStatesIndex);
  double* xd = workDoubles(c.startDerivativesIndex);
  c.blockRequestState[0] = c.blockRequestState[1] = c.blockRequestState[2] = 0;
  if (c.nx > 0) {
    double* target = c.modelKind == 0 ? xd : modelResultVector();
    blockDerivatives(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(), target,
                     &ierr);
    if (ierr == msTerminate && start) {
      if (continueFlag()) {
        printMessage(msgPlain, "Ignoring terminate at starting point and continuing simulating.\n");
        ierr = 0;
      } else {
        printMessage(msgPlain, "Error: Terminate command at starting point.\n");
      }
    }
    if (ierr != 0) {
      printMessage(msgError, "error when evaluating model.\n");
      return 1;
    }
  }
  if (c.ny > 0) {
    c.blockRequestState[0] = 0;
    blockOutputs(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(),
                 workDoubles(c.yIndex), &ierr);
    if (ierr != 0) {
      printMessage(msgError, "error when evaluating model.\n");
      return 1;
    }
  }
  if (c.nw > 0) {
    c.blockRequestState[1] = 1;
    blockAuxiliaries(&kBlock, c.blockRequestState, &c.currentTime, x, xd, modelInputs(),
                     workDoubles(c.wIndex), &ierr);
    c.blockRequestState[1] = 0;
    if (ierr != 0) {
      printMessage(msgError, "error when evaluating model.\n");
      return 1;
    }
  }
  return 0;
}

double residueValue(const Residue& r) {
  const double v = *r.variable;
  return r.scale * 1e-4 < std::fabs(r.required) ? v / r.required - 1 : (v - r.required) / r.scale;
}

int32_t solveNonlinear(std::vector<Tuner>& tuners, std::vector<Residue>& residues) {
  RuntimeContext& c = *getRuntimeContext();
  const int32_t n = static_cast<int32_t>(tuners.size());
  const int32_t workLength = n * (n + 15) / 2 + 20;
  std::vector<double> work(static_cast<size_t>(workLength)), jac(static_cast<size_t>(n) * n);
  std::vector<int32_t> iwork(static_cast<size_t>(n) + 40);
  std::vector<double> x(static_cast<size_t>(n)), f(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) x[i] = *tuners[i].variable;
  int32_t ido = -1, info = 0, evaluations = 0;
  const int32_t type = 2;
  const double tol = c.experiment.Tolerance;
  bool first = true;
  do {
    for (int32_t i = 0; i < n; ++i) *tuners[i].variable = x[i];
    ++getModelInfoRecord()[miRunCounter - 1];
    if (evaluateAtStart(false) != 0) {
      if (first) return 1;
      ido += 100;
    } else {
      for (int32_t i = 0; i < n; ++i) f[i] = residueValue(residues[i]);
    }
    first = false;
    ++evaluations;
    vrdnl_(&ido, &type, &n, x.data(), f.data(), jac.data(), &tol, &tol, &info, work.data(),
           &workLength, iwork.data(), nullptr);
  } while (ido > 0);
  for (int32_t i = 0; i < n; ++i) *tuners[i].variable = x[i];
  evaluateAtStart(false);
  double norm = 0;
  for (int32_t i = 0; i < n; ++i) norm += std::fabs(residueValue(residues[i]));
  if (info == 1) {
    printMessageF(msgPlain,
                  "... initial value problem successfully solved with %d model evaluations\n",
                  evaluations);
    return 0;
  }
  std::string reason;
  int32_t result = -1;
  char line[256];
  switch (info) {
    case 0: reason = "Improper input parameters (wrong initialization).\n"; result = 1; break;
    case 2:
      snprintf(line, sizeof line,
               "Number of calls to nonlinear equation solver has reached or exceeded\nthe "
               "maximum allowed number of function calls = %d\n",
               evaluations);
      reason = line;
      break;
    case 3:
      snprintf(line, sizeof line,
               "The tolerance of %e is too small. No further improvement\nin the approximate "
               "solution is possible.\n",
               tol);
      reason = line;
      break;
    case 4: reason = "Iteration is not making good progress.\n"; break;
    default:
      snprintf(line, sizeof line, "Internal error (argument info=%d of solver is wrong)\n", info);
      reason = line;
      result = 1;
      break;
  }
  printMessageF(msgError,
                "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n   Number of model evaluations        "
                "              = %d\n   Norm of residue vector (should be close to zero) = %e\n%s",
                evaluations, norm, reason.c_str());
  return result;
}

int32_t solveOptimisation(std::vector<Tuner>& tuners, std::vector<Residue>& residues,
                          const std::vector<Desired>& desired) {
  RuntimeContext& c = *getRuntimeContext();
  const int32_t n = static_cast<int32_t>(tuners.size());
  const int32_t m = static_cast<int32_t>(residues.size());
  const int32_t nf = m + 1;
  std::vector<double> work(static_cast<size_t>(rpmmosWorkLength(n, nf)));
  std::vector<int32_t> iwork(static_cast<size_t>(rpmmosIworkLength(n, nf)));
  std::vector<int32_t> kinds(static_cast<size_t>(nf), ofEquality);
  kinds[static_cast<size_t>(m)] = ofMinimise;
  std::vector<double> x(static_cast<size_t>(n)), lower(static_cast<size_t>(n)),
      upper(static_cast<size_t>(n)), typ(static_cast<size_t>(n), 1.0), f(static_cast<size_t>(nf));
  std::vector<bool> scaled(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const Tuner& t = tuners[i];
    scaled[i] = t.minimum < t.maximum && t.maximum < 1e30 && t.minimum > -1e30;
    lower[i] = scaled[i] ? -1 : -1e20;
    upper[i] = scaled[i] ? 1 : 1e20;
  }
  auto toOptimiser = [&](int32_t i, double v) {
    const Tuner& t = tuners[i];
    return scaled[i] ? (2 * v - t.minimum - t.maximum) / (t.maximum - t.minimum) : v;
  };
  auto fromOptimiser = [&](int32_t i, double v) {
    const Tuner& t = tuners[i];
    return scaled[i] ? (t.maximum + t.minimum + (t.maximum - t.minimum) * v) / 2 : v;
  };
  auto deviation = [](double v, double desired, double scale) {
    return std::fabs(desired) > scale * 1e-4 ? v / desired - 1 : (v - desired) / scale;
  };
  for (int32_t i = 0; i < n; ++i) x[i] = toOptimiser(i, *tuners[i].variable);
  const double tol = c.experiment.Tolerance;
  int32_t mode = omStart, iterations = 200, evaluations = 0;
  const double relstep = 0;
  const int32_t gradmode = 1, quiet = 1;
  c.optimizerError = 0;
  double criterion = 0;
  for (;;) {
    for (int32_t i = 0; i < n; ++i) *tuners[i].variable = fromOptimiser(i, x[i]);
    ++getModelInfoRecord()[miRunCounter - 1];
    const bool ok = evaluateAtStart(false) == 0;
    criterion = 0;
    for (int32_t j = 0; j < m; ++j) f[j] = ok ? residueValue(residues[j]) + 1 : 1;
    if (ok) {
      for (const Tuner& t : tuners) {
        const double d = deviation(*t.variable, t.desired, t.scale);
        criterion += t.weight * d * d;
      }
      for (const Desired& k : desired) {
        const double d = deviation(*k.variable, k.value, k.scale);
        criterion += k.weight * d * d;
      }
    } else {
      criterion = 1e100;
    }
    f[static_cast<size_t>(m)] = criterion;
    ++evaluations;
    if (mode == omFinished) break;
    RPMMOS(x.data(), &n, f.data(), &nf, kinds.data(), &tol, &iterations, &relstep, typ.data(),
           lower.data(), upper.data(), &gradmode, &quiet, &mode, work.data(), iwork.data());
    if (mode == omFinished) {
      for (int32_t i = 0; i < n; ++i) *tuners[i].variable = fromOptimiser(i, x[i]);
      evaluateAtStart(false);
      break;
    }
  }
  double norm = 0;
  for (const Residue& r : residues) norm += std::fabs(residueValue(r));
  if (c.optimizerError != 0) {
    const int32_t code = c.optimizerError;
    const bool limitReached = code == 5 || code == 8 || code == 13;
    std::string reason;
    if (code == 6 || code == 16)
      reason = "  Initial value problem not well-defined\n  (equality constraints are incompatible)\n";
    else if (code == 7 || code == 9 || code == 14)
      reason = "  Initial value problem not well-defined (residue equations singular)\n";
    else if (code == 10)
      reason = "  Positive directional derivative\n";
    else if (code == 11)
      reason = "  Division by zero in LDL update\n";
    else if (limitReached)
      reason = "  Number of iterations (=" + std::to_string(iterations) +
               ") exceeded maximum number of iterations.\n";
    else
      printMessage(msgError, globalMessageBuffer);
    printMessageF(msgError,
                  "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n  Number of iterations for "
                  "optimization            = %d\n  Number of model evaluations                    "
                  "  = %d\n  Value of scaled criteria                         = %e\n  Norm of "
                  "scaled residue vector (should be near 0) = %e\n%s",
                  iterations, evaluations, criterion, norm, reason.c_str());
    return limitReached ? -1 : 1;
  }
  printMessageF(msgPlain,
                "... initial value problem successfully solved\n    (%d iterations, %d model "
                "evaluations)\n",
                iterations, evaluations);
  return 0;
}

}  // namespace

void startModel(int32_t* status) {
  RuntimeContext& c = *getRuntimeContext();
  const MethodBlock& m = c.method;
  *status = 1;
  int32_t debug = m.debug & ~1;
  if ((m.debug & 1) != 0) {
    if (m.pdebug > 4) debug |= 2 | 4;
    if (m.pdebug > 9) debug |= 64;
    if (m.pdebug > 10) debug |= 128;
    if (m.pdebug >= 80) debug |= 4096;
  }
  const double doubles[5] = {m.teps, m.delaym, c.experiment.StopTime, m.eveps,
                             c.experiment.Tolerance};
  const int32_t integers[4] = {c.settings.lprec != 0 ? 3 : 2, debug, m.eviter, 0};
  setSimulatorOptions(doubles, integers);
  int32_t* info = getModelInfoRecord();
  info[miPredictionMode - 1] = c.methodFixedStep != 0 && c.methodOrder == 1 ? 2 : 0;
  if (info[miFixedStepFlags - 1] != 0 && info[miPredictionMode - 1] == 0) {
    const int32_t level = msgError, number = 79, zero = 0, one = 1;
    const double real = 0;
    qxerrs_(&level, &number, &real, &zero, " ", &one);
    return;
  }
  c.fixedStepRate = c.methodFixedStep != 0 && c.experiment.MaxFixedStep != 0
                        ? 1 / c.experiment.MaxFixedStep
                        : 0;
  ModelLayout& l = modelLayout();
  int32_t* directions = workIntegers(l.directions);
  for (int32_t i = 0; i < l.nzDeclared && l.directions != 0; ++i) directions[i] = 0;
  double* xdArg = modelDerivativeArgument();
  double* xd0 = workDoubles(c.startDerivativesIndex);
  for (int32_t i = 0; i < l.nxDeclared; ++i) xdArg[i] = xd0[i];
  if (c.modelKind == 3) {
    for (int32_t i = 0; i < l.nxDeclared; ++i)
      xdArg[l.nxDeclared + i] = workDoubles(c.startStatesIndex)[i];
    xdArg[2 * l.nxDeclared] = 0;
  }
  integrationState().catalogue.lastEvaluationTime = c.currentTime;
  integrationState().catalogue.lastIndicatorTime = c.currentTime;
  double tnext = 1e37;
  int32_t ierr = 0;
  blockS(&kBlock, &c.currentTime, workDoubles(c.startStatesIndex), xdArg, modelInputs(), &tnext,
         directions, nullptr, &ierr);
  if (ierr != 0) return;
  for (int32_t i = 0; i < l.nxDeclared; ++i) xd0[i] = xdArg[i];
  getTimeEventRecord()[teNextEvent - 1] = tnext;
  *status = 0;
}

int32_t computeInitialValues(InputRecord* record, int32_t defaultWeights) {
  if (record == nullptr) return 1;
  RuntimeContext& c = *getRuntimeContext();
  c.currentTime = c.experiment.StartTime;
  const int32_t rows = std::min(record->nRows, c.nDoubleParams + 2 * c.nx + c.nu + c.ny + c.nw +
                                                   record->nStrings);
  // 1. Range check.
  {
    RowBinding binding;
    for (int32_t i = 0; i < rows; ++i) {
      StartValueRow& r = record->rows[i];
      double* variable = binding.bind(r);
      if (!(r.minimum < r.maximum) || (r.value >= r.minimum && r.value <= r.maximum)) continue;
      printMessageF(msgError, "Initial value %s = %e is not in the\ndefined range %e ... %e\n",
                    record->names[i], r.value, r.minimum, r.maximum);
      if (r.kind == rowContinue) {
        printMessage(msgError, "Ignoring the range for continue simulation.\n");
        continue;
      }
      const double bound = r.value < r.minimum ? r.minimum : r.maximum;
      if (std::fabs(r.value - bound) < 1e-4 * rowScale(r)) {
        r.value = bound;
        if (variable != nullptr) *variable = bound;
        printMessage(msgError, "Moving into range.\n");
      } else {
        return 1;
      }
    }
  }
  // 2. Classification.
  int32_t nTuner = 0, nResidue = 0, nDesired = 0;
  for (int32_t i = 0; i < rows; ++i) {
    const StartValueRow& r = record->rows[i];
    if (r.kind == rowContinue) getModelInfoRecord()[miIgnoreStartTerminate - 1] = 1;
    switch (r.category) {
      case svParameter:
      case svInput:
        if (r.kind != rowFixed) ++nTuner;
        break;
      case svState:
        if (r.kind != rowFixed && r.kind != rowContinue) ++nTuner;
        break;
      case svDerivative:
      case svOutput:
      case svAuxiliary:
        if (r.kind == rowFixed) ++nResidue;
        if (r.kind == rowDesired) ++nDesired;
        break;
      default: break;
    }
  }
  // 3. The action.
  int32_t action = 0;
  const double tol = c.experiment.Tolerance;
  if (continueFlag()) {
    printMessage(msgPlain, "... starting from known values.\n");
  } else if (nTuner == 0 && nResidue == 0) {
    action = 0;
  } else if (c.modelKind != 0) {
    printMessage(msgError,
                 "Presently, initial value calculation via optimization or solution\nof a "
                 "non-linear equation is only possible for ODEs. Since the \nmodel is no ODE, the "
                 "initial value calculation is stopped\n");
    return 1;
  } else if (nTuner == nResidue) {
    action = 1;
    if (nDesired > 0)
      printMessageF(msgPlain,
                    "... solving initial value problem with non-linear equation solver\n    (%d "
                    "non-linear equations, tolerance=%e,\n     %d desired values are ignored).\n",
                    nTuner, tol, nDesired);
    else
      printMessageF(msgPlain,
                    "... solving initial value problem with non-linear equation solver\n    (%d "
                    "non-linear equations, tolerance=%e).\n",
                    nTuner, tol);
  } else if (nTuner > nResidue) {
    action = 2;
    printMessageF(msgPlain,
                  "... solving initial value problem via optimization with\n    %d tuners and %d "
                  "equality constraints (tolerance=%e).\n",
                  nTuner, nResidue, tol);
  } else {
    printMessageF(msgError,
                  "Initial value problem is not well-defined:\n   Number of free or desired\n     "
                  "  states, parameters and inputs     = %d (nTuner)\n   Number of fixed state "
                  "derivatives,\n       outputs and auxiliary variables   = %d (nResidue)\n\nOne "
                  "of the following relations must hold:\n   - nTuner=0 and nResidue=0 (is "
                  "directly solved)\n   - nTuner=nResidue (is solved by non-linear equation "
                  "solver)\n   - nTuner>nResidue (is solved by optimization)\n\nIf e.g., nTuner < "
                  "nResidue, the problem is overconstrained.\n",
                  nTuner, nResidue);
    return 1;
  }
  // 5. Outputs and auxiliaries from their rows; 6. start.
  std::vector<Tuner> tuners;
  std::vector<Residue> residues;
  std::vector<Desired> desired;
  {
    RowBinding binding;
    for (int32_t i = 0; i < rows; ++i) {
      const StartValueRow& r = record->rows[i];
      double* v = binding.bind(r);
      if (v != nullptr && (r.category == svOutput || r.category == svAuxiliary)) *v = r.value;
    }
  }
  int32_t status = 0;
  startModel(&status);
  if (status != 0) return 1;
  // 7. Bind tuners and residues.
  {
    RowBinding binding;
    for (int32_t i = 0; i < rows; ++i) {
      const StartValueRow& r = record->rows[i];
      double* v = binding.bind(r);
      if (v == nullptr) continue;
      const bool continueRow = r.kind == rowContinue;
      if (continueRow && r.category != svParameter && r.category != svInput) *v = r.value;
      const bool tuner = ((r.category == svParameter || r.category == svInput) &&
                          r.kind != rowFixed) ||
                         (r.category == svState && r.kind != rowFixed && !continueRow);
      const bool residue = (r.category == svDerivative || r.category == svOutput ||
                            r.category == svAuxiliary) &&
                           r.kind == rowFixed;
      if (tuner)
        tuners.push_back({record->names[i], v, r.value, r.weight, r.minimum, r.maximum,
                          rowScale(r)});
      if (residue) residues.push_back({record->names[i], v, r.value, rowScale(r)});
      if ((r.category == svDerivative || r.category == svOutput || r.category == svAuxiliary) &&
          r.kind == rowDesired)
        desired.push_back({v, r.value, r.weight, rowScale(r)});
    }
  }
  // 9. Solve.
  int32_t result = 0;
  if (action == 0) {
    if (evaluateAtStart(true) != 0) return 1;
  } else if (action == 1) {
    result = solveNonlinear(tuners, residues);
    if (result != 0) {
      printMessage(msgError, "NON LINEAR SOLVER FAILED TRYING OPTIMIZATION ROUTINE\n");
      result = solveOptimisation(tuners, residues, desired);
    }
    if (result > 0) return 1;
  } else {
    result = solveOptimisation(tuners, residues, desired);
    if (result > 0) return 1;
  }
  // 11. Refresh the rows from the model.
  RowBinding binding;
  double* scales = stateScales();
  int32_t state = 0;
  for (int32_t i = 0; i < rows; ++i) {
    StartValueRow& r = record->rows[i];
    double* v = binding.bind(r);
    if (v == nullptr) continue;
    r.value = *v;
    if (r.category == svState && state < c.nx) scales[state++] = rowScale(r);
    if (defaultWeights != 0) {
      const uint8_t kind = r.category == svParameter || r.category == svState ||
                                   r.category == svInput
                               ? rowFixed
                               : rowFree;
      if (r.kind != kind) {
        r.kind = kind;
        r.weight = 0;
      }
    }
  }
  if (action != 0) {
    for (int32_t i = 0; i < rows; ++i) {
      const StartValueRow& r = record->rows[i];
      if (r.minimum < r.maximum && (r.value < r.minimum || r.value > r.maximum))
        printMessageF(msgWarning,
                      "Calculated value %s = %e is not in the\nrequired range %e ... %e\n",
                      record->names[i], r.value, r.minimum, r.maximum);
    }
  }
  return result;
}
