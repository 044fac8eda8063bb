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
// pass over them.  Inheritance and the building of objects are the base's
// own passes (TLM1_MODEL::resolve_inheritance); the others are here.
#include "level1/check/kb_verify.h"

#include "level1/check/algorithm_verify.h"
#include "level1/check/fiab_verify.h"
#include "level1/check/graphic_verify.h"
#include "level1/check/kb_verify_messages.h"
#include "level1/check/object_control.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm_stage_verify.h"
#include "level1/check/type_control.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "utils/htable.h"

namespace {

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
uint32_t report_unused(const TLM_NAME_ENTRY_LIST& entries, MESSAGE_NAME key, const SYMBOL_TAB& names)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= entries.nb_cur(); ++i)
        if (entries.element(i)->used == 0)
            errors += main_catalogue.report(key, names.text(entries.element(i)->name));
    return errors;
}

} // namespace

bool verify_knowledge_base(TLM1_MODEL& kb)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    if (kb.state != MODEL_VERIFIED && !run_verification_passes(kb, env)) {
        kb.state = MODEL_VERIFICATION_FAILED;
        return false;
    }
    kb.state = MODEL_VERIFIED;
    const bool sets = verify_fiab_model_sets(kb, env);
    const bool objects_sound = control_objects(kb, env, true, false);
    return sets && objects_sound;
}

bool run_verification_passes(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env)
{
    using PASS = bool (*)(TLM1_MODEL&, TLM1_VERIF_ENVIRONNEMENT&);
    static const PASS passes[] = {
        [](TLM1_MODEL& base, TLM1_VERIF_ENVIRONNEMENT&) { return coherence_control(base); },
        [](TLM1_MODEL& base, TLM1_VERIF_ENVIRONNEMENT&) { return base.resolve_inheritance(); },
        [](TLM1_MODEL& base, TLM1_VERIF_ENVIRONNEMENT& e) { return control_interfaces(base, e); },
        [](TLM1_MODEL& base, TLM1_VERIF_ENVIRONNEMENT& e) { return control_stages_and_types(base, e); },
        [](TLM1_MODEL& base, TLM1_VERIF_ENVIRONNEMENT& e) { return verify_algorithms(base, e); },
    };
    for (PASS pass : passes) {
        if (!pass(kb, env))
            return false;
        if (kb.state == MODEL_VERIFIED) // verified meanwhile: the rest is done
            break;
    }
    return true;
}

bool coherence_control(TLM1_MODEL& kb)
{
    const SYMBOL_TAB& names = kb.names;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(kb.file), kb.line,
                                  msg::VER_in_coherence_control);
    uint32_t errors = 0;
    if (kb.types.nb_cur() - kb.types.nb_released() == 0)
        errors += main_catalogue.report(msg::VER_no_type_defined);
    errors += report_unused(kb.systems, msg::VER_system_not_used_in_model, names);
    errors += report_unused(kb.groups, msg::VER_group_not_used_in_model, names);
    for (uint32_t i = 1; i <= kb.stages.nb_cur(); ++i) {
        const TLM_STAGE& stage = *kb.stages.element(i);
        if (stage.used == 0 && stage.predefined == 0)
            errors += main_catalogue.report(msg::VER_stage_not_used_in_model, names.text(stage.first_name()));
    }
    for (uint32_t i = 1; i <= kb.gr_filters.nb_cur(); ++i)
        errors += verify(*kb.gr_filters.element(i), kb.types, names);
    for (uint32_t i = 1; i <= kb.gr_processing_models.nb_cur(); ++i)
        errors += verify(*kb.gr_processing_models.element(i), kb.groups, kb.visualisation_set, names);
    return errors == 0;
}

bool control_interfaces(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env)
{
    return over_types(kb.types, TYPE_MEMBERS_INHERITED,
                      [&](TLM1_TYPE& type) { return control_interfaces(env, type); }) == 0;
}

bool control_stages_and_types(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= kb.stages.nb_cur(); ++i)
        errors += control(env, *kb.stages.element(i));
    TYPE_CONTROL_PASS pass;
    errors += over_types(kb.types, TYPE_INTERFACES_CONTROLLED,
                         [&](TLM1_TYPE& type) { return pass.control(env, type); });
    return errors == 0;
}

bool verify_algorithms(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<ALGORITHME_OD> it(&kb.algorithms);
    while (it.next() != 0) {
        ALGORITHME_OD& algorithm = *it.current();
        for (uint32_t k = 1; k <= algorithm.built_types.nb_cur(); ++k)
            kb.algorithm_type_set.add(*algorithm.built_types.element(k));
        errors += verify(env, algorithm);
    }
    return errors == 0;
}

bool verify_fiab_model_sets(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env)
{
    TLM0_INST_ENVIRONNEMENT inst(kb, false);
    uint32_t errors = 0;
    uint32_t i = 1;
    while (i <= kb.fiab_model_sets.nb_cur()) {
        TLM1_FIAB_MODEL_SET& set = *kb.fiab_model_sets.element(i);
        const uint32_t set_errors = verify(env, set);
        if (set_errors == 0) {
            errors += instantiate(inst, set);
            ++i;
            continue;
        }
        // The set that failed goes; the next one takes its place.  The sets
        // behind it move, so both environments look at the current set again.
        errors += set_errors;
        kb.drop_fiab_model_set(i);
        TLM1_FIAB_MODEL_MODEL_TAB* models = kb.environment_tables().fiab_models;
        env.fiab_models = models;
        inst.fiab_models = models;
    }
    return errors == 0;
}

bool control_objects(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env, bool only_system_objects,
                     bool only_unfinished)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_OBJECT> it(&kb.objects);
    while (it.next() != 0) {
        TLM1_OBJECT& object = *it.current();
        if (only_system_objects && !object.is_system_object())
            continue;
        if (only_unfinished && object.state >= OBJECT_CONTROLLED)
            continue;
        errors += control(env, object);
    }
    return errors == 0;
}
