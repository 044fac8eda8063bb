// The level-0 emission of a failure's reliability model: the variables and
// rules of the model of its kind, copied into the failure's object with the
// failure's parameters and its name in place of "NM".
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/fiab_instantiation.h"
#include "level1/inst/rule_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/held_elements.h"

namespace {

// A model variable that is emitted as an attribute of the failure's object.
bool model_attribute(const TLM1_VARIABLE& variable)
{
    return (variable.role & ROLE_FIAB_MODEL_ATTRIBUTE) != 0 &&
           (variable.role & ROLE_FIAB_MODEL_BUILT_IN) == 0;
}

} // namespace

void emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM_FIAB_DATA& data, uint32_t failure_name)
{
    if (env.fiab_models == nullptr || env.expression_table == nullptr)
        return;
    const uint8_t kind = data.chosen_kind();
    TLM1_FIAB_MODEL_MODEL* model = env.fiab_models->find_by_kind(kind);
    if (model == nullptr || data.find_model_use(kind) == nullptr)
        return;
    const FIAB_PARAM_SCOPE record(data, data.condition_stages().latest(), failure_name,
                                  *env.expression_table);
    emit_level0(env, *model, data.groups());
}

void emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model, const TLM_NAME_LIST& groups)
{
    for (bool first_pass : {true, false})
        for_each_held(model.variables, [&](TLM1_VARIABLE& variable) {
            if (model_attribute(variable))
                emit_level0(env, variable, first_pass);
        });
    for_each_held(model.interaction_rules, [&](const TLM1_INTER_RULE& rule) {
        with_groups(rule, groups, [&](const TLM1_INTER_RULE& copy) { emit_level0(env, copy); });
    });
    for_each_held(model.occurrence_rules, [&](const TLM1_OCCUR_RULE& rule) {
        with_groups(rule, groups, [&](const TLM1_OCCUR_RULE& copy) { emit_level0(env, copy); });
    });
}
