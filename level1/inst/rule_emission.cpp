// The emission of instantiated rules and transitions into the level-0
// tables.  The emission context (the instantiation environment) gives the
// level-0 tables, the level-0 object whose rules are emitted and where the
// records of compiled actions go.  Every part is compiled from its resolved
// stage.  A record whose compilation reported an error is not appended: the
// emission fails with the errors counted, and no record holds a part that
// did not compile.
#include <vector>

#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/rule_instantiation.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/parse/tlm1_parser_messages.h"
#include "level1/text/display_text.h"
#include "operators/expression_list.h"
#include "operators/op_compilation.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The node of a part that the emission compiles: its latest stage.
uint32_t emitted(const DEFERRED_EXPRESSION& part) { return part.latest(); }

// Counts the errors reported while it lives.
class ERROR_COUNTER {
public:
    ERROR_COUNTER() : before_(main_catalogue.error_count) {}
    uint32_t errors() const { return main_catalogue.error_count - before_; }

private:
    uint32_t before_;
};

// The instruction computing the value of a node.
uint32_t compile_value(TLM0_INST_ENVIRONNEMENT& env, uint32_t node)
{
    return expression_to_level0(env.expression_table->node(node), env);
}

// The records of an action appended to the level-0 action table, their
// numbers to the list.
void compile_action(TLM0_INST_ENVIRONNEMENT& env, uint32_t node, std::vector<uint32_t>& list)
{
    const SCOPED_VALUE<std::vector<uint32_t>*> destination(env.compile_destination, &list);
    compile_actions(env.expression_table->node(node), env);
}

// Lists the rule of that level-0 number in the stage of that name; a stage
// the level-0 tables do not hold is reported.  Returns the errors.
uint32_t list_in_stage(TLM_COMPILED_TABLES& tables, uint32_t stage, const char* stage_text, uint32_t rule)
{
    const uint32_t index = stage != 0 ? tables.find_stage(stage) : 0;
    if (index == 0)
        return main_catalogue.report(msg::VER_stage_not_defined, stage_text);
    tables.stages[index - 1].rules.push_back(rule);
    return 0;
}

template <class RECORD> void store_head(const TLM0_RULE& head, RECORD& record)
{
    record.name = head.name;
    record.object = head.object;
    record.label = head.label;
    record.group_set = head.group_set;
    record.condition = head.condition;
}

} // namespace

// ---------------------------------------------------------------- rule heads

uint32_t emit_level0_head(TLM0_INST_ENVIRONNEMENT& env, const TLM1_RULE& rule, TLM0_RULE& head)
{
    const ERROR_COUNTER counter;
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    SYMBOL_TAB& names = *env.name_table;
    head.object = env.level0_object != nullptr ? env.level0_object->name : 0;
    head.label = rule.label;
    if (const uint32_t condition = emitted(rule.condition_stages()); condition != 0)
        head.condition = compile_value(env, condition);

    // The first two groups of the tables are the predefined ones: every rule
    // is in the second, a rule without group in the first too.
    const TLM_NAME_LIST& groups = rule.groups();
    std::vector<uint32_t> set;
    if (groups.nb_cur() == 0)
        set.push_back(1);
    set.push_back(2);
    for (uint32_t i = 1; i <= groups.nb_cur(); ++i) {
        const uint32_t group = *groups.element(i);
        if (tables.group_index(group) == 0)
            tables.groups.push_back({{}, group, 0});
        tables.add_group_to_set(group, set);
    }
    head.group_set = tables.group_set_index(set);
    head.name = TLM1_OPERATOR::expand_nm_symbol(rule.name_id(), names);
    return counter.errors();
}

// ---------------------------------------------------------------- interaction rules

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_INTER_RULE& rule)
{
    const uint32_t then_part = emitted(rule.then_stages());
    const uint32_t else_part = emitted(rule.else_stages());
    if (then_part == 0 && (emitted(rule.condition_stages()) == 0 || else_part == 0))
        return 0;
    const ERROR_COUNTER counter;
    TLM0_RULE head;
    emit_level0_head(env, rule, head);
    TLM_COMPILED_INTER_RULE record;
    store_head(head, record);
    if (then_part != 0)
        compile_action(env, then_part, record.then_list);
    if (else_part != 0)
        compile_action(env, else_part, record.else_list);
    if (counter.errors() != 0)
        return counter.errors();

    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    tables.inter_rules.push_back(std::move(record));
    const uint32_t number = static_cast<uint32_t>(tables.inter_rules.size());
    const SYMBOL_TAB& names = *env.name_table;
    const DYNTAB<uint32_t>& stages = rule.stages();
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= stages.nb(); ++i)
        errors += list_in_stage(tables, stages.item(i), names.text(stages.item(i)), number);
    if (stages.nb() == 0) {
        const char* default_stage = display_word(msg::INST_default_stage_keyword);
        errors += list_in_stage(tables, names.find(default_stage), default_stage, number);
    }
    return errors;
}

// ---------------------------------------------------------------- occurrence rules

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_OCCUR_RULE& rule)
{
    const ERROR_COUNTER counter;
    TLM0_RULE head;
    emit_level0_head(env, rule, head);
    TLM_COMPILED_OCCUR_RULE record;
    store_head(head, record);
    // The failures come last.
    for (bool failures : {false, true})
        for (uint32_t p = 1; p <= rule.transitions().nb_cur(); ++p) {
            const TLM1_TRANSITION& transition = *rule.transitions().element(p);
            if ((transition.kind() == TRANSITION_FAILURE) == failures)
                emit_level0(env, transition, record);
        }
    if (counter.errors() == 0)
        env.level0_tables->occur_rules.push_back(std::move(record));
    return counter.errors();
}

// ---------------------------------------------------------------- transitions

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_TRANSITION& transition,
                     TLM_COMPILED_OCCUR_RULE& record)
{
    const ERROR_COUNTER counter;
    record.law = transition.law_code();
    TLM_COMPILED_TRANSITION compiled;
    compiled.kind = transition.kind();
    compiled.name = TLM1_OPERATOR::expand_nm_symbol(transition.name_id(), *env.name_table);
    compiled.label = transition.label;
    if (const uint32_t parameters = emitted(transition.law_parameter_stages()); parameters != 0) {
        std::vector<TLM1_LIST_ENTRY> entries;
        flatten_expression_list(env.expression_table->node(parameters), entries);
        for (const TLM1_LIST_ENTRY& entry : entries)
            compiled.parameters.push_back(compile_value(env, entry.node.index()));
    }
    if (const uint32_t action = emitted(transition.action_stages()); action != 0)
        compile_action(env, action, compiled.affectations);
    record.transitions.push_back(std::move(compiled));
    return counter.errors();
}
