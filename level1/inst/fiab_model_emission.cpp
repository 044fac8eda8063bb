// The level-0 emission of a failure's reliability model: the variables and
// rules of the model of its kind, copied into the failure's object with the
// failure's parameters and its name in place of "NM".
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/inst_members.h"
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

void TLM_FIAB_DATA::emit_level0(TLM0_INST_ENVIRONNEMENT& env, uint32_t failure_name) const
{
    if (env.fiab_models == nullptr || env.expression_table == nullptr)
        return;
    const uint8_t kind = chosen_kind();
    TLM1_FIAB_MODEL_MODEL* model = env.fiab_models->find_by_kind(kind);
    if (model == nullptr || find_model_use(kind) == nullptr)
        return;
    const FIAB_PARAM_SCOPE record(*this, condition_stages().latest(), failure_name, *env.expression_table);
    model->emit_level0(env, groups());
}

void TLM1_FIAB_MODEL_MODEL::emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM_NAME_LIST& groups)
{
    for (bool first_pass : {true, false})
        for_each_held(variables, [&](TLM1_VARIABLE& variable) {
            if (model_attribute(variable))
                variable.emit_level0(env, first_pass);
        });
    for_each_held(interaction_rules, [&](const TLM1_INTER_RULE& rule) {
        with_groups(rule, groups, [&](const TLM1_INTER_RULE& copy) { emit_member(copy, env); });
    });
    for_each_held(occurrence_rules, [&](const TLM1_OCCUR_RULE& rule) {
        with_groups(rule, groups, [&](const TLM1_OCCUR_RULE& copy) { emit_member(copy, env); });
    });
}
