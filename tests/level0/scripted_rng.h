// A random generator for tests that replays fixed uniform values, so the law
// formulas and the draws built on them can be checked against exact numbers.
#pragma once

#include "level0/engine/rng.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Returns `values` in turn, from the first again after the last (`values`
// must not be empty). The bounded draws keep their promises: a 1 becomes
// 0.99999999999 below one, a 0 becomes 1e-11 above zero.
struct ScriptedRng : RNG {
    std::vector<double> values;
    size_t next = 0;
    double take() { return values[next++ % values.size()]; }
    const char* name() const override { return "SCRIPT"; }
    void seed(int32_t) override {}
    double draw() override { return take(); }
    double draw_below_one() override
    {
        double v = take();
        return v >= 1.0 ? 0.99999999999 : v;
    }
    double draw_above_zero() override
    {
        double v = take();
        return v == 0.0 ? 1e-11 : v;
    }
    double draw_open() override { return draw_below_one(); }
    void save_state() override {}
    void restore_state() override {}
    uint32_t max_skip() const override { return 0; }
    void skip(uint64_t) override {}
};
