/*
 * Writes the reliability-model text of one instantiated failure, from a shared model when the
 * given table holds one for the failure's kind, else as a macro call. write_instantiated_fiab_data
 * chooses between the two; for a shared model it fills the process-wide parameter record through
 * FIAB_PARAM_SCOPE, and the model's variables and rules are written while that record stands. The
 * models themselves keep their own groups, since the failure's groups are put into copies of the
 * rules. The lookups of models and sets return null when nothing matches.
 */
#include "level1/kb/fiab_model.h"

#include <ostream>

#include "level1/expr/tlm1_expression.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

// A tab, the keyword of the key and a line end, then each rule of the table.
template <class T, class WRITE>
void write_rule_section(std::ostream& out, MESSAGE_NAME keyword_key, const HTABLE<T>& rules, WRITE write)
{
    // next has to run once before current can be used, and this first call also detects an empty
    // table, for which no keyword is written.
    HTABLE_ITERATOR<T> it(&rules);
    if (it.next() == 0)
        return;
    out << '\t' << display_word(keyword_key) << '\n';
    do
        write(*it.current());
    while (it.next() != 0);
}

} // namespace

void TLM1_FIAB_MODEL_MODEL::write_text(std::ostream& out, const SYMBOL_TAB& names,
                                       const TLM1_EXPRESSION_TAB& table, const TLM_DOMAIN_TAB& domains,
                                       const TLM_NAME_LIST& groups) const
{
    HTABLE_ITERATOR<TLM1_VARIABLE> it(&variables);
    VARIABLE_KIND previous_kind = VARIABLE_NO_KIND;
    while (it.next() != 0) {
        const TLM1_VARIABLE& v = *it.current();
        // Skipped before previous_kind is touched, so a built-in variable between two of the same
        // kind does not cause the keyword to be repeated.
        if ((v.role & ROLE_FIAB_MODEL_BUILT_IN) != 0)
            continue;
        if (v.kind == VARIABLE_NO_KIND || v.kind != previous_kind)
            out << '\t' << characteristic_keyword(static_cast<int32_t>(v.kind)) << '\n';
        previous_kind = v.kind;
        v.write_text(out, names, table, domains, name, true, false);
    }
    write_rule_section(out, msg::INST_interaction_keyword, interaction_rules, [&](const TLM1_INTER_RULE& r) {
        with_groups(r, groups, [&](const TLM1_INTER_RULE& c) { c.write_text(out, names, table, false); });
    });
    write_rule_section(out, msg::INST_occurrence_keyword, occurrence_rules, [&](const TLM1_OCCUR_RULE& r) {
        with_groups(r, groups, [&](const TLM1_OCCUR_RULE& c) { c.write_text(out, names, table); });
    });
}

TLM1_FIAB_MODEL_MODEL* TLM1_FIAB_MODEL_MODEL_TAB::find_by_kind(uint32_t kind) const
{
    HTABLE_ITERATOR<TLM1_FIAB_MODEL_MODEL> it(this);
    while (it.next() != 0)
        if (it.current()->model_kind == kind)
            return it.current();
    return nullptr;
}

TLM1_FIAB_MODEL_MODEL* TLM1_FIAB_MODEL_MODEL_TAB::find_by_name(uint32_t name_id) const
{
    TLM1_FIAB_MODEL_MODEL probe(name_id);
    return HTABLE<TLM1_FIAB_MODEL_MODEL>::find(&probe);
}

TLM1_FIAB_MODEL_SET* TLM1_FIAB_MODEL_SET_LIST::find(uint32_t name_id) const
{
    for (uint32_t i = 1; i <= nb_cur(); ++i)
        if (element(i)->name == name_id)
            return element(i);
    return nullptr;
}

void write_instantiated_fiab_data(std::ostream& out, const TLM_FIAB_DATA& data, uint32_t failure,
                                  const SYMBOL_TAB& names, TLM1_EXPRESSION_TAB& table,
                                  const TLM_DOMAIN_TAB& domains, const TLM1_FIAB_MODEL_MODEL_TAB& models)
{
    const uint8_t kind = data.chosen_kind();
    const TLM1_FIAB_MODEL_MODEL* model = models.find_by_name(names.find(fiab_model_keyword(kind)));
    // This branch comes before the replaced failure is written below, because
    // write_instantiated_text writes that comment itself and it would otherwise appear twice.
    if (model == nullptr) {
        data.write_instantiated_text(out, failure, names, table);
        return;
    }
    if (data.replaced_failure != 0) {
        out << "(*" << display_word(msg::INST_replaced_by);
        table.node(data.replaced_failure).print(out, &names, false);
        out << "*)";
    }
    out << ";\n";
    // The record must be filled before write_text and last through it; a named object does this,
    // while a temporary would clear the record at the end of its own statement.
    const FIAB_PARAM_SCOPE record(data, shown_part(data.condition_stages()), failure, table);
    model->write_text(out, names, table, domains, data.groups());
}

// Scopes must not overlap: the destructor clears the record and does not bring back earlier
// values.
FIAB_PARAM_SCOPE::FIAB_PARAM_SCOPE(const TLM_FIAB_DATA& data, uint32_t condition, uint32_t failure,
                                   TLM1_EXPRESSION_TAB& table)
{
    fiab_param_values.set(FIAB_WORD_CONDITION, condition);
    if (const TLM_FIAB_MODEL_USE* use = data.find_model_use(data.chosen_kind()))
        for (uint32_t code = 1; code <= FIAB_LAST_PARAMETER; ++code)
            fiab_param_values.set(code, use->parameters[code]);
    // No name is passed, so word 17 receives the access as well.
    fiab_param_values.set(FIAB_WORD_NM, table.find_variable_access(failure, 0));
    fiab_param_values.set(FIAB_WORD_MODEL_NAME, failure);
}
