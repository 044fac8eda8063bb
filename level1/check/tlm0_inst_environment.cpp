// The instantiation environment: value records beside the bindings, the
// odometer over the bindings of a level, the reduction of one expression,
// and the stages of a deferred expression.
#include "level1/check/tlm0_inst_environment.h"

#include <sstream>
#include <string>

#include "level1/check/inst_environment_messages.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/deferred_expression.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// A word whose expression is constant becomes the literal of its value;
// true when the value is known.
bool fold(TLM1_ENVIRONNEMENT& env, uint32_t& word)
{
    uint32_t literal = word;
    const bool known = env.expression_table->node(word).constant_value(env, literal);
    if (known && literal != 0)
        word = literal;
    return known;
}

} // namespace

TLM0_INST_ENVIRONNEMENT::TLM0_INST_ENVIRONNEMENT(TLM1_MODEL& kb, bool fold_constants)
    : TLM1_ENVIRONNEMENT(kb.environment_tables())
{
    reduce = fold_constants ? 1 : 0;
}

TLM0_INST_ENVIRONNEMENT::TLM0_INST_ENVIRONNEMENT(const TLM1_ENVIRONNEMENT& other, bool fold_constants)
    : TLM1_ENVIRONNEMENT(other)
{
    reduce = fold_constants ? 1 : 0;
}

// ---------------------------------------------------------------- bindings and their values

TLM1_BINDING* TLM0_INST_ENVIRONNEMENT::open_scope(uint32_t type_name, uint32_t object_name)
{
    TLM1_BINDING* entry = TLM1_ENVIRONNEMENT::open_scope(type_name, object_name);
    values.element(binding_count())->candidates.add(object_name);
    next_value(binding_count());
    return entry;
}

uint32_t TLM0_INST_ENVIRONNEMENT::bound_value(uint32_t name_id) const
{
    for (uint32_t i = bindings.nb_cur(); i >= 1; --i)
        if (bindings.element(i)->name == name_id)
            return values.element(i)->current();
    return 0;
}

uint32_t TLM0_INST_ENVIRONNEMENT::declare_name(uint32_t name_id)
{
    const uint32_t count = TLM1_ENVIRONNEMENT::declare_name(name_id);
    // Records left above the bindings by a guard that cut the bindings alone go first.
    if (values.nb_cur() >= count)
        values.truncate(count - 1);
    values.add(TLM0_VALUE_RECORD());
    return count;
}

void TLM0_INST_ENVIRONNEMENT::pop_to_level(uint32_t to_level)
{
    TLM1_ENVIRONNEMENT::pop_to_level(to_level);
    if (values.nb_cur() > bindings.nb_cur())
        values.truncate(bindings.nb_cur());
}

void TLM0_INST_ENVIRONNEMENT::close_scope(uint32_t object_name)
{
    for (uint32_t i = bindings.nb_cur(); i >= 1; --i) {
        const TLM0_VALUE_RECORD& record = *values.element(i);
        if (bindings.element(i)->name == 0 && record.candidates.nb_cur() == 1 &&
            *record.candidates.element(1) == object_name) {
            pop_to_level(bindings.element(i)->level - 1);
            return;
        }
    }
}

TLM0_VALUE_RECORD* TLM0_INST_ENVIRONNEMENT::current_values() const
{
    const uint32_t i = enumeration_position != 0 ? enumeration_position : binding_count();
    return i >= 1 && i <= values.nb_cur() ? values.element(i) : nullptr;
}

// ---------------------------------------------------------------- the odometer

uint32_t TLM0_INST_ENVIRONNEMENT::next_value(uint32_t i)
{
    // The filter is reduced while the binding reads the candidate under
    // test; the reduction may declare and pop bindings of its own above this
    // one, so the record is looked up again after it.
    for (uint32_t position = ++values.element(i)->position;
         position <= values.element(i)->candidates.nb_cur(); position = ++values.element(i)->position) {
        const uint32_t condition = bindings.element(i)->condition;
        if (condition == 0)
            return position;
        const TLM1_EXPRESSION filter = expression_table->node(condition);
        TLM1_EXPRESSION reduced = filter;
        filter.instantiate(*this, reduced);
        uint8_t accepted = 0;
        if (reduced.boolean_value(*this, accepted)) {
            if (accepted)
                return position;
            continue;
        }
        std::ostringstream text;
        reduced.print(text, name_table, false);
        main_catalogue.report(msg::INST_no_value_for_expression, text.str().c_str());
    }
    return 0;
}

void TLM0_INST_ENVIRONNEMENT::restart(uint32_t i)
{
    TLM0_VALUE_RECORD& record = *values.element(i);
    record.position = 0;
    record.reserved = 0;
    if (record.source == 0)
        return;
    record.candidates.truncate(0);
    enumeration_position = i;
    expression_table->node(record.source).collect_bindings(*this);
    enumeration_position = 0;
}

uint32_t TLM0_INST_ENVIRONNEMENT::advance(uint32_t of_level, uint32_t i)
{
    if (i == 0 || i > bindings.nb_cur() || bindings.element(i)->level != of_level)
        return 0;
    // On the first call the earlier bindings of the level are not positioned
    // yet: they are advanced onto their first candidates before this one moves.
    const bool first =
        i > 1 && bindings.element(i - 1)->level == of_level && values.element(i - 1)->position == 0;
    if (!first)
        if (const uint32_t p = next_value(i))
            return p;
    for (;;) {
        if (advance(of_level, i - 1) == 0) {
            // Exhausted: left past its candidates, as the earlier bindings
            // are, so that a further call finds no combination either.
            values.element(i)->position = values.element(i)->candidates.nb_cur() + 1;
            return 0;
        }
        restart(i);
        if (const uint32_t p = next_value(i))
            return p;
    }
}

uint32_t TLM0_INST_ENVIRONNEMENT::next_combination()
{
    const TLM1_BINDING* top = top_binding();
    return top != nullptr ? advance(top->level, binding_count()) : 0;
}

void TLM0_INST_ENVIRONNEMENT::replace_in_values(uint32_t old_name, uint32_t new_name)
{
    for (uint32_t r = binding_count(); r >= 1; --r) {
        TLM0_VALUE_RECORD& record = *values.element(r);
        for (uint32_t k = record.candidates.nb_cur(); k >= 1; --k) {
            if (*record.candidates.element(k) != old_name)
                continue;
            if (new_name != 0) {
                *record.candidates.element(k) = new_name;
                continue;
            }
            record.candidates.remove_ordered(k);
            if (record.position >= k)
                --record.position;
        }
    }
}

// ---------------------------------------------------------------- one expression

uint32_t TLM0_INST_ENVIRONNEMENT::reduce_node(uint32_t& node)
{
    const TLM1_EXPRESSION source = expression_table->node(node);
    TLM1_EXPRESSION reduced = source; // an operation that makes no node keeps the source
    try {
        const uint32_t errors = source.instantiate(*this, reduced);
        node = reduced.index();
        return errors;
    } catch (const TLM1_OBJECT_ABANDONED&) {
        // The access to the one object of an interface reported and gave up:
        // the guards of the operators have put the environment back, and the
        // expression keeps its node with one error.
        return 1;
    }
}

uint32_t TLM0_INST_ENVIRONNEMENT::instantiate_expression(const char* owner, const FILE_READ_ELT& position,
                                                         uint32_t& node, MESSAGE_NAME keyword_key)
{
    const char* file = position.file != 0 ? name_table->text(position.file) : nullptr;
    uint32_t errors = 0;
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, file, position.line, msg::VER_incorrect_expression,
                                      display_word(keyword_key), owner);
        errors = reduce_node(node);
    }
    // An expression whose reduction reported an error is not evaluated
    // again: its value would only report the same error a second time.
    if (reduce && node != 0 && errors == 0)
        fold(*this, node);
    return errors;
}

// ---------------------------------------------------------------- deferred expressions

uint32_t verify_deferred(TLM1_VERIF_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part, const char* owner,
                         const FILE_READ_ELT& position, MESSAGE_NAME keyword_key, uint32_t expected_domain,
                         uint8_t numerator)
{
    part.verified = part.read;
    return env.verify_expression(owner, position, part.verified, keyword_key, expected_domain, numerator);
}

uint32_t check_deferred(TLM1_VERIF_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part)
{
    env.reset_record();
    part.verified = part.read;
    const uint32_t depth = main_catalogue.context_depth();
    bool abandoned = false;
    const uint32_t errors = verify_node(env, part.verified, abandoned);
    if (abandoned) {
        main_catalogue.pop_context_to(depth);
        env.result_domain = DOMAIN_ERROR;
    }
    return errors;
}

uint32_t instantiate_deferred(TLM0_INST_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part, const char* owner,
                              const FILE_READ_ELT& position, MESSAGE_NAME keyword_key)
{
    if (part.resolved == 0)
        part.resolved = part.verified;
    return env.instantiate_expression(owner, position, part.resolved, keyword_key);
}

bool fold_deferred(TLM1_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part) { return fold(env, part.resolved); }

uint32_t resolve_deferred_expression(DEFERRED_EXPRESSION& expression, TLM0_INST_ENVIRONNEMENT& env)
{
    if (expression.resolved == 0) {
        expression.resolved = expression.verified;
        env.reduce_node(expression.resolved);
    }
    if (env.reduce && expression.resolved != 0)
        fold_deferred(env, expression);
    return 0;
}
