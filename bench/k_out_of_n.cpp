// Monte Carlo histories per second on a repairable k-out-of-n system (n
// components failing and repaired with exponential laws, the system down when
// fewer than k are up), through the whole engine (a level-0 text compiled,
// loaded, histories drawn and observed), with and without memorisation; and,
// as the baseline of the ratio, a minimal event loop of our own simulating
// the same system with the same generator.  Counters: histories per second,
// the estimated unavailability at the end of the mission, its 95 % half-width
// and the exact binomial value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "level0/engine/rng.h"
#include "level0/engine/tlm_model.h"
#include "level0/parse/parse_param.h"
#include "level0/parse/tlm0_parser.h"
#include "level0/scan/scanner.h"
#include "level0/sim/tlm_sequence_mc.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/zstring.h"

namespace {

constexpr double LAMBDA = 0.1, MU = 1.0, MISSION = 5.0; // a mission of five repair times

double exact(int n, int k, double t)
{
    const double s = LAMBDA + MU, p = MU / s + LAMBDA / s * std::exp(-s * t);
    double sum = 0.0, c = 1.0;
    for (int j = 0; j < k; ++j) {
        sum += c * std::pow(p, j) * std::pow(1 - p, n - j);
        c = c * (n - j) / (j + 1);
    }
    return sum;
}

void put(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Compiles the study and appends its observation table (the down indicator
// at the end of the mission); the rules file name, "" on failure.
std::string build_study(int n, int k)
{
    std::ostringstream t, ups;
    t << "STEPS_ORDER\n";
    for (int i = 1; i <= n; ++i) {
        t << "OBJECT c" << i << " ;\n  ATTRIBUTE up DOMAIN BOOLEAN = TRUE ;\n  OCCURRENCE\n"
          << "    fail IF up MAY_OCCUR FAULT f DIST EXP(" << LAMBDA << ") INDUCING up <-- FALSE ;\n"
          << "    repair IF NOT up MAY_OCCUR REPAIR r DIST EXP(" << MU << ") INDUCING up <-- TRUE ;\n";
        ups << (i > 1 ? ", " : "") << "up OF c" << i;
    }
    t << "OBJECT sys ;\n  ATTRIBUTE down DOMAIN BOOLEAN = NOT (AT_LEAST " << k << " WITHIN (" << ups.str()
      << ")) ;\n";
    const std::string base = "/tmp/bench_k_out_of_n_" + std::to_string(::getpid());
    const std::string rules = base + ".rir";
    std::ofstream(base + ".tk") << t.str();
    yy_set_parse_mode(0);
    {
        PARSE_PARAM context(0);
        if (!parse_tlm0_file(context, (base + ".tk").c_str()) || !compile_tlm0_model(context, rules.c_str()))
            return "";
    }
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, rules.c_str()))
        return "";
    TLM_OBJECT* sys = model.find_object("sys");
    const uint32_t down = sys->attributes[sys->attributes.find(model.names.find("down")) - 1].initial;
    std::ifstream in(rules, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> section;
    put(section, 1);
    uint64_t m;
    std::memcpy(&m, &MISSION, 8);
    put(section, static_cast<uint32_t>(m));
    put(section, static_cast<uint32_t>(m >> 32));
    put(section, 1); // one record: {unused, expressions {down}, no condition, no own date}
    for (uint32_t w : {0u, 1u, down, 0u, 0u})
        put(section, w);
    const uint32_t start = static_cast<uint32_t>(bytes.size()),
                   length = static_cast<uint32_t>(section.size());
    bytes.insert(bytes.end(), section.begin(), section.end());
    for (int i = 0; i < 4; ++i) {
        bytes[16 + 8 * 4 + i] = static_cast<uint8_t>(start >> (8 * i));
        bytes[20 + 8 * 4 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    std::ofstream(rules, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return rules;
}

void report(benchmark::State& state, double histories, double down, int n, int k)
{
    const double p = down / histories;
    state.counters["histories/s"] = benchmark::Counter(histories, benchmark::Counter::kIsRate);
    state.counters["estimate"] = p;
    state.counters["half_width"] = 1.96 * std::sqrt(p * (1 - p) / histories);
    state.counters["exact"] = exact(n, k, MISSION);
}

void engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
    const int32_t depth = static_cast<int32_t>(state.range(2));
    std::ostringstream quiet;
    level0_catalogue.stream = &quiet;
    const std::string rules = build_study(n, k);
    BLOCTAB<ZSTRING> none(4);
    if (rules.empty() || !simulation_load_model(rules.c_str()) || !simulation_define_groups(none, false)) {
        state.SkipWithError("the study did not load");
        return;
    }
    simulation_set_option(SIMULATION_OPTION::GENERATOR_SEED, 12345);
    simulation_set_option(SIMULATION_OPTION::MEMORISATION_DEPTH, depth);
    simulation_start_monte_carlo();
    double histories = 0, down = 0;
    for (auto _ : state) {
        const std::vector<std::vector<double>>*sums = nullptr, *squares = nullptr;
        uint32_t count = 1000;
        simulation_build_sequences(sums, squares, count);
        histories += count;
        down += (*sums)[0][0];
    }
    simulation_stop();
    memorisation_depth = 0;
    std::remove(rules.c_str());
    report(state, histories, down, n, k);
}

// The same system by hand: per component its state and next event date.
void baseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
    current_generator->seed(12345);
    std::vector<char> up(n);
    std::vector<double> next(n);
    auto delay = [](double rate) { return -std::log(current_generator->draw_above_zero()) / rate; };
    double histories = 0, down = 0;
    for (auto _ : state) {
        for (int h = 0; h < 1000; ++h) {
            for (int i = 0; i < n; ++i) {
                up[i] = 1;
                next[i] = delay(LAMBDA);
            }
            for (;;) {
                int first = 0;
                for (int i = 1; i < n; ++i)
                    if (next[i] < next[first])
                        first = i;
                if (next[first] > MISSION)
                    break;
                up[first] = !up[first];
                next[first] += delay(up[first] ? LAMBDA : MU);
            }
            int ups = 0;
            for (int i = 0; i < n; ++i)
                ups += up[i];
            down += ups < k ? 1 : 0;
            histories += 1;
        }
    }
    report(state, histories, down, n, k);
}

} // namespace

BENCHMARK(engine)
    ->Args({5, 3, 0})
    ->Args({10, 8, 0})
    ->Args({10, 8, -1000})
    ->Args({10, 8, 1000})
    ->Args({20, 15, 0});
BENCHMARK(baseline)->Args({5, 3})->Args({10, 8})->Args({20, 15});
