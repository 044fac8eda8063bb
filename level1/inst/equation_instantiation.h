// The instantiation of an object's equations and their emission into the
// level-0 tables (level1/inst/equation_instantiation.cpp).
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
class TLM1_EQUATION;

// Reduces the condition and the formula in the object's instantiation
// environment and, when that goes without error, decomposes the formula into
// its linear terms and rebuilds it as their sum = 0.0.  Returns the
// equation's error count.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation);
// Sets the coefficients of the environment's term list from the formula and
// copies the terms into the equation: the constant term always, then each
// unknown that occurs.  Without error only: nothing is copied after one.
// Returns the errors of the decomposition.
uint32_t collect_linear_terms(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation);
// The formula made the sum of the terms, in their order, plus the constant,
// equal to 0.0; a coefficient of 1 leaves the unknown alone.  Without any
// unknown term, the constant (or 0.0) stands for the sum.
void rebuild_formula(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation);
// Appends the instantiated equation to the environment's level-0 tables (sum
// of coefficient times unknown = minus the constant) and its number to its
// system, each unknown marked variable; nothing without linear terms.  A
// system, object or attribute that the tables do not hold is reported and
// appends nothing.  Returns the errors reported.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_EQUATION& equation);
