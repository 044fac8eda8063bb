// The instantiation of reliability-model models for the whole knowledge
// base, once their set is verified: each model as the current reliability
// model of the environment, so that its accesses find its own variables.
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/fiab_instantiation.h"
#include "level1/inst/inst_members.h"
#include "level1/inst/rule_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/variable_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model)
{
    if (model.state > FIAB_MODEL_VERIFIED)
        return 0;
    const SCOPED_VALUE<TLM1_FIAB_MODEL_MODEL*> current(env.current_fiab_model, &model);
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::INST_in_object_instanciation,
                                        env.name_table->text(model.name));
    uint32_t errors = 0;
    for_each_held(model.variables, [&](TLM1_VARIABLE& variable) { errors += instantiate(env, variable); });
    for_each_held(model.interaction_rules, [&](TLM1_INTER_RULE& rule) {
        errors += instantiate_item(env, [&] { return instantiate_parts(env, rule, 0); });
    });
    for_each_held(model.occurrence_rules, [&](TLM1_OCCUR_RULE& rule) {
        errors += instantiate_item(env, [&] { return instantiate(env, rule); });
    });
    model.error_count += errors;
    model.state = errors != 0 ? FIAB_MODEL_FAILED : FIAB_MODEL_INSTANTIATED;
    return errors;
}

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_SET& set)
{
    uint32_t errors = 0;
    for_each_held(set.models, [&](TLM1_FIAB_MODEL_MODEL& model) { errors += instantiate(env, model); });
    return errors;
}
