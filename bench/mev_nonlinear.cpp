// Nonlinear solver on the standard test systems: residual evaluations
// (counter "fev", Jacobian columns included), solver calls and result code
// per solve, and the time of a whole solve through vrdnl_'s reverse-
// communication loop with the difference Jacobian.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/solvers/nonlinear_solver.h"
#include "simrun/model_interface.h"
#include "tests/model/nonlinear_problems.h"

namespace {

void solveProblem(benchmark::State& state, const NonlinearProblem& p)
{
    const int32_t n = p.n, type = 2;
    const double tol = 1e-10;
    const int32_t lw = static_cast<int32_t>(nonlinearWorkLength(n));
    std::vector<double> x, f(n), fjac(static_cast<size_t>(n) * n), work(lw);
    std::vector<int32_t> iwork(nonlinearIworkLength(n));
    int32_t info = -1, calls = 0, evaluations = 0;
    for (auto _ : state) {
        x = p.start;
        int32_t ido = -1;
        calls = 0;
        do {
            vrdnl_(&ido, &type, &n, x.data(), f.data(), fjac.data(), &tol, &tol, &info, work.data(), &lw,
                   iwork.data(), nullptr);
            ++calls;
            if (ido != 0)
                p.residuals(n, x.data(), f.data());
        } while (ido != 0);
        evaluations = nonlinearEvaluationCount(iwork.data());
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["fev"] = evaluations;
    state.counters["calls"] = calls;
    state.counters["info"] = info;
    state.counters["n"] = n;
}

const bool registered = [] {
    static const std::vector<NonlinearProblem> problems = nonlinear_problems::all();
    for (const NonlinearProblem& p : problems)
        benchmark::RegisterBenchmark(("mev_nonlinear/" + p.name).c_str(), [&p](benchmark::State& s) {
            solveProblem(s, p);
        })->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
