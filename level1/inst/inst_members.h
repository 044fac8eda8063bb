// The work on one item of the instantiation, ended with one error when an
// access to the single object of an interface abandons it, and the errors
// counted since a point.
#pragma once

#include <cstdint>

#include "level1/check/tlm0_inst_environment.h"
#include "support/messages/message_catalogue.h"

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
