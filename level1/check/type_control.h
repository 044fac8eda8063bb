// The controls of a type once it holds all its members: its interface
// definitions first, then its variables, equations, rules, graphic variants,
// connection points and OD rule sets.
#pragma once

#include <cstdint>

class TLM1_TYPE;
class TLM1_VERIF_ENVIRONNEMENT;

// The controls, in a verification environment: the interface definitions
// (state 4 without error), then everything else (state 7 without error);
// with an error, or errors counted before, state 0.  Every member is
// verified, in the order of the tables.  Each returns the type's error count.
uint32_t control_interfaces(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type);
uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type);

class INHERITED_CONTROLS;

// The type control over the types of one control pass, in the order the
// pass meets them.  A variable or interaction rule that a type still holds
// as its single parent's copy, and that the parent verified without a
// message in the same pass, takes the parent's verified record instead of
// being verified again, when what it reads cannot differ between the two
// types: literals, computations, comparisons, assignments and lists over
// names without prefix that are, in both, copies of the same variables
// verified the same way (no interface of the name in either).  Every other
// member is verified as control() verifies it, with the same messages.
class TYPE_CONTROL_PASS {
public:
    TYPE_CONTROL_PASS();
    ~TYPE_CONTROL_PASS();
    TYPE_CONTROL_PASS(const TYPE_CONTROL_PASS&) = delete;
    TYPE_CONTROL_PASS& operator=(const TYPE_CONTROL_PASS&) = delete;

    // control(env, type), reusing what the pass verified in the type's parent.
    uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type);

private:
    INHERITED_CONTROLS* controls_;
};
