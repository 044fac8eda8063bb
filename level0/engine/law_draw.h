// Draws of the probability laws of the level-0 language.
//
// A draw kind (1 to 14) names a law; its parameters arrive already evaluated to
// doubles.  draw_from_law checks them, draws with `current_generator` and adds
// the value to the caller's accumulator.  It reports nothing: a failed check
// returns the message key that the caller reports.
#pragma once

#include "support/messages/message_name.h"

#include <cstdint>

// Draw kinds, in the order of the random-law functions of expressions.
enum LAW_DRAW_KIND : int32_t {
    LAW_DRAW_NONE = 0,
    LAW_DRAW_EXPONENTIAL = 1,
    LAW_DRAW_WEIBULL = 2,
    LAW_DRAW_CYCLE = 3,
    LAW_DRAW_POINT = 4,
    LAW_DRAW_UNIFORM = 5,
    LAW_DRAW_TRIANGLE = 6,
    LAW_DRAW_GUMBEL = 7,
    LAW_DRAW_FRECHET = 8,
    LAW_DRAW_PARETO = 9,
    LAW_DRAW_NORMAL = 10,
    LAW_DRAW_ERLANG = 11,
    LAW_DRAW_LOGNORMAL = 12,
    LAW_DRAW_GAMMA = 13,
    LAW_DRAW_BETA = 14,
};

// Draws one value of a law of the given kind and adds it to *accumulator (the
// cycle law replaces it).  Returns null on success, else the key of the failed
// check (the accumulator then unchanged, except for the point and Erlang laws,
// which may have added to it already).  A kind outside 1 to 14 succeeds and
// does nothing.  as_delay adds the non-negativity demands of firing delays.
MESSAGE_NAME draw_from_law(int32_t kind, const double* parameters, uint32_t count, uint8_t as_delay,
                           double* accumulator);

// Number of parameter values a kind takes (0 to 14); -k: any positive multiple of k.
int32_t law_operand_count(int32_t kind);

// Gamma function by the Lanczos series.
double gamma_function(double x);
