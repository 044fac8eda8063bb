// The verification of the members an item holds: each member verified by
// the verification of its kind in a verification environment, the errors
// summed.  The verifications of the kinds a type, an object or a
// reliability model holds are declared here for the callers.
#pragma once

#include <cstdint>

#include "level1/check/algorithm_verify.h"
#include "level1/check/graphic_verify.h"
#include "level1/check/rule_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_equation_verify.h"
#include "level1/check/tlm1_interface_verify.h"
#include "level1/check/tlm1_variable_verify.h"
#include "utils/bloctab.h"
#include "utils/htable.h"

// The errors of one member's verification.
template <class MEMBER> uint32_t verify_member(TLM1_VERIF_ENVIRONNEMENT& env, MEMBER& member)
{
    return verify(env, member);
}

// Every member held (released entries skipped) that `wanted` accepts,
// verified in storage order; the sum of the errors.
template <class T, class WANTED>
uint32_t verify_members(TLM1_VERIF_ENVIRONNEMENT& env, HTABLE<T>& table, WANTED wanted)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<T> it(&table);
    while (it.next() != 0)
        if (wanted(*it.current()))
            errors += verify_member(env, *it.current());
    return errors;
}

template <class T, class WANTED>
uint32_t verify_members(TLM1_VERIF_ENVIRONNEMENT& env, BLOCTAB<T>& list, WANTED wanted)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (wanted(*list.element(i)))
            errors += verify_member(env, *list.element(i));
    return errors;
}

// Every member held, verified.
template <class HOLDER> uint32_t verify_all(TLM1_VERIF_ENVIRONNEMENT& env, HOLDER& members)
{
    return verify_members(env, members, [](const auto&) { return true; });
}
