// What the instantiation and the level-0 emission of an item do with the
// members it holds: each member instantiated or emitted by its own
// operation, and the work on one item ended with one error when an access
// to the single object of an interface abandons it.
#pragma once

#include <cstdint>

#include "level1/check/tlm0_inst_environment.h"
#include "support/messages/message_catalogue.h"

// The errors of one member's instantiation.  A kind of member whose
// instantiation is not part of the build yet adds none.
template <class MEMBER, class... ARGS>
uint32_t instantiate_member(MEMBER& member, TLM0_INST_ENVIRONNEMENT& env, ARGS&... args)
{
    if constexpr (requires { member.instantiate(env, args...); })
        return member.instantiate(env, args...);
    else
        return 0;
}

// One member's level-0 emission; a kind of member whose emission is not
// part of the build yet emits nothing.  The emission reports its failures
// on the message catalogue, where the caller counts them.
template <class MEMBER, class... ARGS>
void emit_member(MEMBER& member, TLM0_INST_ENVIRONNEMENT& env, ARGS... args)
{
    if constexpr (requires { member.emit_level0(env, args...); })
        member.emit_level0(env, args...);
}

// Runs the instantiation work of one item and returns its errors.  An access
// to the single object of an interface that does not hold exactly one
// reports it and abandons the work (also while a reduced expression is
// folded to its value): the item then ends with that one error, with the
// environment's level, bindings, value records and current items as they
// were before the work, and the message contexts popped by their guards.
template <class WORK> uint32_t instantiate_item(TLM0_INST_ENVIRONNEMENT& env, WORK work)
{
    uint32_t errors = 1;
    {
        const TLM1_ENVIRONMENT_GUARD restored(env);
        try {
            errors = work();
        } catch (const TLM1_OBJECT_ABANDONED&) {
        }
    }
    // The guard cuts the bindings alone: their value records follow.
    if (env.values.nb_cur() > env.binding_count())
        env.values.truncate(env.binding_count());
    return errors;
}

// The errors reported on the main catalogue since the count `before` was noted.
inline uint32_t errors_since(uint32_t before) { return main_catalogue.error_count - before; }
