// Verification of a whole knowledge base, once it is read (text and companion
// document) and again whenever it was changed since.
//
// The driver runs a fixed sequence of passes over the base; each pass hands
// one item at a time to the item's own check and adds up the error counts
// that the checks return.  The first pass that counts an error stops the
// sequence and leaves the base in state -1 as the passes left it (types partly
// resolved, objects partly built).  A base verified already (state 2) skips
// the passes; the reliability-model sets and the system objects are verified
// on every call.  Released table entries are never visited: the iterators
// pass over them.
//
// The checks of a few kinds of items (stages, the building and the control
// of objects) are reached through the small call points below; a kind whose check is not part of the build
// counts no error there.
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/kb_verify_messages.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "utils/htable.h"

namespace {

__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = kb_verify_message_rows;

// Call points: each gives the errors of one item's check, or none while that
// check is not part of the build.
template <class STAGE> uint32_t control_stage(STAGE& stage, TLM1_VERIF_ENVIRONNEMENT& env)
{
    if constexpr (requires { stage.control(env); })
        return stage.control(env);
    else
        return 0;
}

template <class OBJECT>
uint32_t build_object(OBJECT& object, TLM1_TYPE_TAB& types, SYMBOL_TAB& names, TLM_DOMAIN_TAB& domains)
{
    if constexpr (requires { object.build_from_type(types, names, domains); })
        return object.build_from_type(types, names, domains);
    else
        return 0;
}

template <class OBJECT> uint32_t control_object(OBJECT& object, TLM1_VERIF_ENVIRONNEMENT& env)
{
    if constexpr (requires { object.control(env); })
        return object.control(env);
    else
        return 0;
}

// The errors of step(type) over the types in that state, in table order.
template <class STEP> uint32_t over_types(TLM1_TYPE_TAB& types, uint32_t state, STEP step)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_TYPE> it(&types);
    while (it.next() != 0)
        if (it.current()->state == state)
            errors += step(*it.current());
    return errors;
}

// One warning per entry that no rule names.
uint32_t report_unused(const TLM_NAME_ENTRY_LIST& entries, const char* key, const SYMBOL_TAB& names)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= entries.nb_cur(); ++i)
        if (entries.element(i)->used == 0)
            errors += main_catalogue.report(MESSAGE_KEY(key), names.text(entries.element(i)->name));
    return errors;
}

} // namespace

bool TLM1_MODEL::verify()
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    if (state != MODEL_VERIFIED && !run_verification_passes(env)) {
        state = MODEL_VERIFICATION_FAILED;
        return false;
    }
    state = MODEL_VERIFIED;
    const bool sets = verify_fiab_model_sets(env);
    const bool objects_sound = control_objects(env, true, false);
    return sets && objects_sound;
}

bool TLM1_MODEL::run_verification_passes(TLM1_VERIF_ENVIRONNEMENT& env)
{
    using PASS = bool (*)(TLM1_MODEL&, TLM1_VERIF_ENVIRONNEMENT&);
    static const PASS passes[] = {
        [](TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT&) { return kb.coherence_control(); },
        [](TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT&) { return kb.resolve_inheritance(); },
        [](TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& e) { return kb.control_interfaces(e); },
        [](TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& e) { return kb.control_stages_and_types(e); },
        [](TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& e) { return kb.verify_algorithms(e); },
    };
    for (PASS pass : passes) {
        if (!pass(*this, env))
            return false;
        if (state == MODEL_VERIFIED) // verified meanwhile: the rest is done
            break;
    }
    return true;
}

bool TLM1_MODEL::coherence_control()
{
    MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(file), line,
                                  MESSAGE_KEY("VER_in_coherence_control"));
    uint32_t errors = 0;
    if (types.nb_cur() - types.nb_released() == 0)
        errors += main_catalogue.report(MESSAGE_KEY("VER_no_type_defined"));
    errors += report_unused(systems, "VER_system_not_used_in_model", names);
    errors += report_unused(groups, "VER_group_not_used_in_model", names);
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i) {
        const TLM_STAGE& stage = *stages.element(i);
        if (stage.used == 0 && stage.predefined == 0)
            errors += main_catalogue.report(MESSAGE_KEY("VER_stage_not_used_in_model"),
                                            names.text(stage.first_name()));
    }
    for (uint32_t i = 1; i <= gr_filters.nb_cur(); ++i)
        errors += gr_filters.element(i)->verify(types, names);
    for (uint32_t i = 1; i <= gr_processing_models.nb_cur(); ++i)
        errors += gr_processing_models.element(i)->verify(groups, visualisation_set, names);
    return errors == 0;
}

bool TLM1_MODEL::resolve_inheritance()
{
    // A type that an earlier verification left failed (or on a loop of
    // parents) is passed over by every pass: it fails the base again, its
    // messages given once, by the verification that found them.
    const auto failed = [](TLM1_TYPE&) { return 1u; };
    uint32_t errors = over_types(types, TYPE_FAILED, failed) + over_types(types, TYPE_IN_LOOP, failed);
    errors +=
        over_types(types, TYPE_DECLARED, [&](TLM1_TYPE& type) { return type.resolve_parents(types, names); });
    errors += over_types(types, TYPE_PARENTS_RESOLVED,
                         [&](TLM1_TYPE& type) { return type.inherit_members(types, names, domains); });
    return errors == 0 && build_objects();
}

bool TLM1_MODEL::control_interfaces(TLM1_VERIF_ENVIRONNEMENT& env)
{
    return over_types(types, TYPE_MEMBERS_INHERITED,
                      [&](TLM1_TYPE& type) { return type.control_interfaces(env); }) == 0;
}

bool TLM1_MODEL::control_stages_and_types(TLM1_VERIF_ENVIRONNEMENT& env)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i)
        errors += control_stage(*stages.element(i), env);
    errors +=
        over_types(types, TYPE_INTERFACES_CONTROLLED, [&](TLM1_TYPE& type) { return type.control(env); });
    return errors == 0;
}

bool TLM1_MODEL::verify_algorithms(TLM1_VERIF_ENVIRONNEMENT& env)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<ALGORITHME_OD> it(&algorithms);
    while (it.next() != 0) {
        ALGORITHME_OD& algorithm = *it.current();
        for (uint32_t k = 1; k <= algorithm.built_types.nb_cur(); ++k)
            algorithm_type_set.add(*algorithm.built_types.element(k));
        errors += algorithm.verify(env);
    }
    return errors == 0;
}

bool TLM1_MODEL::verify_fiab_model_sets(TLM1_VERIF_ENVIRONNEMENT& env)
{
    TLM0_INST_ENVIRONNEMENT inst(*this, false);
    uint32_t errors = 0;
    uint32_t i = 1;
    while (i <= fiab_model_sets.nb_cur()) {
        TLM1_FIAB_MODEL_SET& set = *fiab_model_sets.element(i);
        const uint32_t set_errors = set.verify(env);
        if (set_errors == 0) {
            errors += set.instantiate(inst);
            ++i;
            continue;
        }
        // The set that failed goes; the next one takes its place.  The sets
        // behind it move, so both environments look at the current set again.
        errors += set_errors;
        drop_fiab_model_set(i);
        TLM1_FIAB_MODEL_MODEL_TAB* models = environment_tables().fiab_models;
        env.fiab_models = models;
        inst.fiab_models = models;
    }
    return errors == 0;
}

bool TLM1_MODEL::build_objects()
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_OBJECT> it(&objects);
    while (it.next() != 0) {
        TLM1_OBJECT& object = *it.current();
        if (object.state == OBJECT_DECLARED)
            errors += build_object(object, types, names, domains);
        else if (object.state == OBJECT_BUILT)
            errors += object.error_count; // an earlier build's errors: it is not built again
    }
    return errors == 0;
}

bool TLM1_MODEL::control_objects(TLM1_VERIF_ENVIRONNEMENT& env, bool only_system_objects,
                                 bool only_unfinished)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_OBJECT> it(&objects);
    while (it.next() != 0) {
        TLM1_OBJECT& object = *it.current();
        if (only_system_objects && !object.is_system_object())
            continue;
        if (only_unfinished && object.state >= OBJECT_CONTROLLED)
            continue;
        errors += control_object(object, env);
    }
    return errors == 0;
}
