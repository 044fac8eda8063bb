// Construction of the environments from the knowledge-base tables.
#include "level1/check/tlm1_environment.h"

#include <string>

#include "level1/check/environment_messages.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_model.h"
#include "level1/text/display_text.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// Keeps the stack of bindings and its levels, looks names up in that stack and in the
// knowledge-base tables, and runs the verification of one expression. Scopes and declared names
// push entries stamped with the current level, and popping to a level cuts them from the top. A
// verification resets the result record, rewrites the node under a guard that gives the
// environment back, then checks the domain left in the record against the expected ones. Callers
// that need the names an expression bound use the variant that copies those entries back after the
// guard has cut them.
TLM1_ENVIRONNEMENT::TLM1_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& t)
    : type_table(t.types), fiab_models(t.fiab_models), domain_table(t.domains), algorithm_table(t.algorithms),
      precomputed_constants(t.precomputed_constants), expression_table(t.expressions), name_table(t.names),
      object_table(t.objects)
{
}

// Only the tables are taken over; the bindings, the evaluation chain and the current type, object,
// model and algorithm of the other environment are not.
TLM1_ENVIRONNEMENT::TLM1_ENVIRONNEMENT(const TLM1_ENVIRONNEMENT& other) : TLM1_ENVIRONNEMENT(other.tables())
{
}

TLM1_ENVIRONMENT_TABLES TLM1_ENVIRONNEMENT::tables() const
{
    // The initialisation goes by position, so this order has to follow the members of
    // TLM1_ENVIRONMENT_TABLES.
    return {type_table,       fiab_models, domain_table, algorithm_table, precomputed_constants,
            expression_table, name_table,  object_table};
}

TLM1_VERIF_ENVIRONNEMENT::TLM1_VERIF_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& tables)
    : TLM1_ENVIRONNEMENT(tables)
{
}

// The visualisation set is kept as a pointer into the model, so the model has to outlive this
// environment.
TLM1_VERIF_ENVIRONNEMENT::TLM1_VERIF_ENVIRONNEMENT(TLM1_MODEL& kb)
    : TLM1_ENVIRONNEMENT(kb.environment_tables()), visualisation_set(&kb.visualisation_set),
      groups_used(kb.uses_groups), stages_used(kb.uses_declared_stages)
{
}

// Copies the result record and the rule flags along with the tables, but no bindings: a name bound
// in the other environment is not found through this one until it is declared here.
TLM1_VERIF_ENVIRONNEMENT::TLM1_VERIF_ENVIRONNEMENT(const TLM1_VERIF_ENVIRONNEMENT& other)
    : TLM1_ENVIRONNEMENT(other.tables()), visualisation_set(other.visualisation_set),
      result_domain(other.result_domain), constancy(other.constancy), has_unknown(other.has_unknown),
      numerator(other.numerator), item_count(other.item_count), object_type_name(other.object_type_name),
      object_name(other.object_name), last_variable(other.last_variable), groups_used(other.groups_used),
      stages_used(other.stages_used), in_occurrence_rule(other.in_occurrence_rule)
{
}

// ---------------------------------------------------------------- scopes and bindings

TLM1_BINDING* TLM1_ENVIRONNEMENT::open_scope(uint32_t type_name, uint32_t)
{
    // The level is settled first, because declare_name stamps the entry with the level in force.
    next_level();
    // Name 0 marks the entry as a scope, which is what close_scope searches for. Going through
    // declare_name also lets the instantiation environment add the value record that belongs to
    // the entry.
    declare_name(0);
    TLM1_BINDING* entry = top_binding();
    entry->value = type_name;
    return entry;
}

TLM1_OBJECT* TLM1_ENVIRONNEMENT::set_current_object(TLM1_OBJECT* object) { return current_object = object; }

// Plain environments hold no candidate values, so the answer is 0, the same as for an unbound name
// in the instantiation environment.
uint32_t TLM1_ENVIRONNEMENT::bound_value(uint32_t) const { return 0; }

// The result is the number of entries after the addition; the instantiation environment relies on
// it to line up its value records.
uint32_t TLM1_ENVIRONNEMENT::declare_name(uint32_t name_id) { return bindings.add({level, name_id, 0, 0}); }

void TLM1_ENVIRONNEMENT::pop_to_level(uint32_t to_level)
{
    // The scan stops at the first entry from the top that is not above the level, so levels must
    // not decrease up the stack. With entries at levels 1, 1, 2, 3 and to_level 1, n goes from 4
    // to 2.
    uint32_t n = bindings.nb_cur();
    while (n > 0 && bindings.element(n)->level > to_level)
        --n;
    bindings.truncate(n);
    // The level is set even when no entry was cut, so names declared next belong to to_level.
    level = to_level;
}

void TLM1_ENVIRONNEMENT::close_scope(uint32_t)
{
    // The object name is ignored here: the innermost scope entry is closed whatever it was opened
    // for. Without a scope entry the stack stays as it is.
    for (uint32_t i = bindings.nb_cur(); i >= 1; --i)
        if (bindings.element(i)->name == 0) {
            // Popping to one level below removes the scope entry with the names declared in it: a
            // scope at level 3 pops to 2, which drops everything at level 3 and above.
            pop_to_level(bindings.element(i)->level - 1);
            return;
        }
}

TLM1_BINDING* TLM1_ENVIRONNEMENT::top_binding() const
{
    return bindings.nb_cur() != 0 ? bindings.element(bindings.nb_cur()) : nullptr;
}

TLM1_BINDING* TLM1_ENVIRONNEMENT::find_binding(uint32_t name_id) const
{
    // Searching from the top makes an inner binding hide an outer one of the same name.
    for (uint32_t i = bindings.nb_cur(); i >= 1; --i)
        if (bindings.element(i)->name == name_id)
            return bindings.element(i);
    return nullptr;
}

// ---------------------------------------------------------------- lookups

namespace {

// The first holder set among the current type, object and reliability model.
const TLM_TYPOBJ* variable_holder(const TLM1_ENVIRONNEMENT& env)
{
    // The order matters when several are set: a current type hides the current object, and both
    // hide the reliability model. The result is null when none is set.
    if (env.current_type != nullptr)
        return env.current_type;
    if (env.current_object != nullptr)
        return env.current_object;
    return env.current_fiab_model;
}

} // namespace

TLM1_VARIABLE* TLM1_ENVIRONNEMENT::find_variable(uint32_t name_id) const
{
    // Looks in the current holder only; bindings and the global object are left to
    // resolve_identifier.
    const TLM_TYPOBJ* holder = variable_holder(*this);
    return holder != nullptr ? holder->variables.find(name_id) : nullptr;
}

ALGORITHME_OD* TLM1_ENVIRONNEMENT::find_algorithm(uint32_t name_id) const
{
    return algorithm_table != nullptr ? algorithm_table->find(name_id) : nullptr;
}

// Tries bindings, the holder's interfaces and variables, the global object's variables, objects
// and then types; the first match wins. The returned kind tells which type the result pointer has.
// For an interface or a variable, scope is 1 in the current object, 2 in another holder and 0 in
// the global object; an object or type found leaves it at whatever the holder gave.
IDENTIFIER_KIND TLM1_ENVIRONNEMENT::resolve_identifier(uint32_t name_id, int32_t& scope, bool qualified,
                                                       const void*& result, IDENTIFIER_LOOKUP mode) const
{
    scope = -1;
    result = nullptr;
    // Constants are a closed case: a miss returns at once and does not fall through to bindings or
    // objects.
    if (mode == LOOKUP_CONSTANT) {
        if (qualified || precomputed_constants == nullptr)
            return FOUND_NOTHING;
        const TLM1_PRECOMP_CST* constant = precomputed_constants->find(name_id);
        // A constant of another domain counts as not found.
        if (constant == nullptr ||
            (constant->domain != PRECOMP_SYMBOLIC && constant->domain != PRECOMP_INTEGER))
            return FOUND_NOTHING;
        result = constant;
        return FOUND_CONSTANT;
    }
    if (const TLM1_BINDING* binding = find_binding(name_id)) {
        result = binding;
        return FOUND_BINDING;
    }
    if (const TLM_TYPOBJ* holder = variable_holder(*this)) {
        scope = holder == current_object ? 1 : 2;
        // A reliability model as holder is searched for variables only, not for interfaces.
        if (holder != current_fiab_model)
            if (const TLM_INTER* interface = holder->find_interface(name_id)) {
                result = interface;
                return FOUND_INTERFACE;
            }
        // Variables, here and in the global object, are considered in LOOKUP_NAME mode only.
        if (mode == LOOKUP_NAME)
            if (const TLM1_VARIABLE* variable = holder->variables.find(name_id)) {
                result = variable;
                return FOUND_VARIABLE;
            }
    }
    if (mode == LOOKUP_NAME && object_table != nullptr && name_table != nullptr) {
        // The global object is recognised by the displayed word of its keyword. When that word is
        // not in the name table the id is 0 and the step is skipped.
        const uint32_t global_name = name_table->find(display_word(msg::INST_GLOBAL_OBJ_keyword));
        if (const TLM1_OBJECT* global = global_name != 0 ? object_table->find(global_name) : nullptr)
            if (const TLM1_VARIABLE* variable = global->variables.find(name_id)) {
                scope = 0;
                result = variable;
                return FOUND_VARIABLE;
            }
    }
    // Objects come before types, so an object hides a type of the same name.
    if (const TLM1_OBJECT* object = object_table != nullptr ? object_table->find(name_id) : nullptr) {
        result = object;
        return FOUND_OBJECT;
    }
    if (const TLM1_TYPE* type = type_table != nullptr ? type_table->find(name_id) : nullptr) {
        result = type;
        return FOUND_TYPE;
    }
    // Clears the 1 or 2 that the holder may have set before the search failed.
    scope = -1;
    return FOUND_NOTHING;
}

uint32_t TLM1_ENVIRONNEMENT::check_algorithm_type(MESSAGE_NAME key, uint32_t name_id, bool listed_only) const
{
    const TLM1_TYPE* type = type_table != nullptr ? type_table->find(name_id) : nullptr;
    // The name may also be that of an object, which is then judged, and reported, by its type.
    if (type == nullptr && object_table != nullptr)
        if (const TLM1_OBJECT* object = object_table->find(name_id)) {
            name_id = object->type_name;
            type = type_table != nullptr ? type_table->find(name_id) : nullptr;
        }
    const char* type_text = name_table != nullptr ? name_table->text(name_id) : "";
    bool refused = false;
    if (current_algorithm == nullptr) {
        // Outside an algorithm there is no list of built types, so a check that requires a listed
        // type refuses and the other one accepts.
        refused = listed_only;
    } else {
        const BLOCTAB<uint32_t>& built = current_algorithm->built_types;
        if (listed_only)
            refused = built.index_of(name_id) == 0;
        // Without listed_only the sense is reversed: the type is refused when the algorithm builds
        // it or one of its descendants. If B descends from A and B is built, both A and B are
        // refused.
        for (uint32_t i = 1; !listed_only && !refused && i <= built.nb_cur(); ++i) {
            const uint32_t built_type = *built.element(i);
            refused = built_type == name_id || (type != nullptr && type->descendants.find(built_type));
        }
    }
    return refused ? static_cast<uint32_t>(main_catalogue.report(MESSAGE_KEY(key), type_text)) : 0;
}

// ---------------------------------------------------------------- evaluation chain

uint32_t TLM1_ENVIRONNEMENT::enter_evaluation(TLM1_VARIABLE* variable)
{
    // A variable already on the chain depends on itself. With a, b, c on the chain, entering b
    // again reports "b <- c <- b": the text starts at the first occurrence and leaves out a.
    for (uint32_t p = 1; p <= evaluation_chain.nb_cur(); ++p) {
        if (*evaluation_chain.element(p) != variable)
            continue;
        auto name_of = [&](const TLM1_VARIABLE* v) {
            return name_table != nullptr ? name_table->text(v->name) : "";
        };
        std::string chain;
        for (uint32_t i = p; i <= evaluation_chain.nb_cur(); ++i)
            chain.append(name_of(*evaluation_chain.element(i))).append(" <- ");
        chain.append(name_of(variable));
        main_catalogue.report(msg::INST_loop_in_evaluation, chain.c_str());
        // The chain is left unchanged, so a refused entry must not be matched by leave_evaluation.
        // An accepted one returns the non-zero result of the addition.
        return 0;
    }
    return evaluation_chain.add(variable);
}

uint32_t TLM1_ENVIRONNEMENT::leave_evaluation()
{
    if (evaluation_chain.nb_cur() != 0)
        evaluation_chain.truncate(evaluation_chain.nb_cur() - 1);
    return evaluation_chain.nb_cur();
}

// ---------------------------------------------------------------- guard

TLM1_ENVIRONMENT_GUARD::TLM1_ENVIRONMENT_GUARD(TLM1_ENVIRONNEMENT& env)
    : env_(env), level_(env.level), binding_count_(env.bindings.nb_cur()),
      chain_length_(env.evaluation_chain.nb_cur()), type_(env.current_type),
      fiab_model_(env.current_fiab_model), object_(env.current_object), algorithm_(env.current_algorithm),
      reduce_(env.reduce), variable_values_(env.variable_values), defining_access_(env.defining_access)
{
}

// Also runs when an abandoned verification or reduction unwinds by exception, which is how callers
// get their environment back in that case.
TLM1_ENVIRONMENT_GUARD::~TLM1_ENVIRONMENT_GUARD()
{
    // Only entries added since the construction are cut; entries popped meanwhile below the saved
    // count are not put back. The bindings are cut directly, without pop_to_level, so the value
    // records of an instantiation environment stay until its next declare_name or pop_to_level
    // drops them.
    if (env_.bindings.nb_cur() > binding_count_)
        env_.bindings.truncate(binding_count_);
    if (env_.evaluation_chain.nb_cur() > chain_length_)
        env_.evaluation_chain.truncate(chain_length_);
    env_.level = level_;
    env_.current_type = type_;
    env_.current_fiab_model = fiab_model_;
    env_.current_object = object_;
    env_.current_algorithm = algorithm_;
    env_.reduce = reduce_;
    env_.variable_values = variable_values_;
    env_.defining_access = defining_access_;
}

// ---------------------------------------------------------------- verification entry points

namespace {

// Reports with the keyword, the owner and the two domains' texts.
uint32_t report_domains(const TLM1_VERIF_ENVIRONNEMENT& env, MESSAGE_NAME key, const char* keyword,
                        const char* owner, uint32_t first, uint32_t second, bool two)
{
    // The texts are held in local strings so that the pointers given to the report stay valid
    // during the call.
    const std::string first_text = env.domain_table->domain_text(first, env.name_table);
    if (!two)
        return main_catalogue.report(MESSAGE_KEY(key), keyword, owner, first_text.c_str());
    const std::string second_text = env.domain_table->domain_text(second, env.name_table);
    return main_catalogue.report(MESSAGE_KEY(key), keyword, owner, first_text.c_str(), second_text.c_str());
}

// The domain checks after the verification of the node.
uint32_t check_domains(TLM1_VERIF_ENVIRONNEMENT& env, const char* kw, const char* owner, uint32_t node,
                       const BLOCTAB<uint32_t>& domains, bool repeat)
{
    const uint32_t n = domains.nb_cur();
    const uint32_t d = env.result_domain;
    // No expected domain means no check, and a domain in error gets no second message.
    if (n == 0 || d == DOMAIN_NONE || d == DOMAIN_ERROR)
        return 0;
    const uint32_t expected = *domains.element(1);
    // A boolean has to match exactly, so it is tested before the ordered comparison below, which
    // would accept any lower domain.
    if (n == 1 && expected == DOMAIN_BOOLEAN && d != DOMAIN_BOOLEAN)
        return report_domains(env, msg::VER_non_boolean_expression, kw, owner, d, 0, false);
    const TLM1_EXPRESSION verified = env.expression_table->node(node);
    const uint32_t count = verified.separation_count();
    if (n == 1 && count < 2) {
        // Below DOMAIN_OBJECT a domain is accepted when it is not above the expected one. From
        // DOMAIN_ENUMERATED on any pair is accepted, so two different enumerations are not told
        // apart here.
        if ((d <= expected && expected < DOMAIN_OBJECT) ||
            (d >= DOMAIN_ENUMERATED && expected >= DOMAIN_ENUMERATED))
            return 0;
        return report_domains(env, msg::VER_incorrect_domains, kw, owner, expected, d, true);
    }
    // From here on only the number of separated parts is compared, not the domain of each part.
    if (!repeat && count > n)
        return main_catalogue.report(msg::VER_too_many_parameters, kw, owner, static_cast<int>(count),
                                     static_cast<int>(n));
    if (count < n)
        return main_catalogue.report(msg::VER_not_enought_parameters, kw, owner, static_cast<int>(count),
                                     static_cast<int>(n));
    // A repeated list must come in whole groups. With n = 3 and 7 parts the remainder is 1, and
    // the message gives the next full count, (7 / 3 + 1) * 3 = 9.
    if (repeat && count % n != 0)
        return main_catalogue.report(msg::VER_not_enought_parameters, kw, owner, static_cast<int>(count),
                                     static_cast<int>((count / n + 1) * n));
    return 0;
}

} // namespace

namespace {

// verify_node; the entries that the node bound above the stack it found are
// copied into `bound` (when given) before the stack is given back.
uint32_t verify_node_binding(TLM1_VERIF_ENVIRONNEMENT& env, uint32_t& node, bool& abandoned,
                             BLOCTAB<TLM1_BINDING>* bound)
{
    // Declared outside the try block so that the environment is restored on each way out, after
    // the bound entries have been copied.
    TLM1_ENVIRONMENT_GUARD guard(env);
    const uint32_t start = env.binding_count();
    abandoned = false;
    uint32_t errors = 0;
    try {
        const TLM1_EXPRESSION source = env.expression_table->node(node);
        TLM1_EXPRESSION verified = source; // an operation that makes no node keeps the source
        errors = source.verify(env, verified);
        // Reached only when the verification ran to its end; an abandoned one leaves the caller's
        // node as it was.
        node = verified.index();
    } catch (const TLM1_OBJECT_ABANDONED&) {
        abandoned = true;
        // An exception thrown by verify leaves errors at 0, so an abandoned node counts as one
        // error.
        return errors + 1;
    }
    // Must come before the return, where the guard cuts these entries. With 2 entries at the start
    // and 4 now, entries 3 and 4 are copied.
    for (uint32_t i = start + 1; bound != nullptr && i <= env.binding_count(); ++i)
        bound->add(*env.bindings.element(i));
    return errors;
}

uint32_t verify_call_binding(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner, const FILE_READ_ELT& position,
                             uint32_t& node, MESSAGE_NAME keyword_key, const BLOCTAB<uint32_t>& domains,
                             bool repeat, uint8_t numerator_value, BLOCTAB<TLM1_BINDING>* bound)
{
    const char* kw = display_word(keyword_key);
    // Taken before the push, so that the pop below removes this context and any that abandoned
    // work left above it.
    const uint32_t depth = main_catalogue.context_depth();
    if (position.file != 0)
        main_catalogue.push_context(env.name_table->text(position.file), position.line,
                                    msg::VER_incorrect_expression, kw, owner);
    // The reset leaves the numerator alone, so it is set separately for each call.
    env.reset_record();
    env.numerator = numerator_value;
    bool abandoned = false;
    const uint32_t errors = verify_node_binding(env, node, abandoned, bound);
    main_catalogue.pop_context_to(depth);
    // The record of an abandoned verification is incomplete, so its domain is not checked.
    if (abandoned)
        return errors;
    return errors + check_domains(env, kw, owner, node, domains, repeat);
}

} // namespace

uint32_t verify_node(TLM1_VERIF_ENVIRONNEMENT& env, uint32_t& node, bool& abandoned)
{
    // With no table to copy into, the names that the node binds are gone on return.
    return verify_node_binding(env, node, abandoned, nullptr);
}

uint32_t verify_function_call(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner, const FILE_READ_ELT& position,
                              uint32_t& node, MESSAGE_NAME keyword_key, const BLOCTAB<uint32_t>& domains,
                              bool repeat, uint8_t numerator_value)
{
    return verify_call_binding(env, owner, position, node, keyword_key, domains, repeat, numerator_value,
                               nullptr);
}

uint32_t TLM1_VERIF_ENVIRONNEMENT::verify_binding_part(const char* owner, const FILE_READ_ELT& position,
                                                       uint32_t& node, MESSAGE_NAME keyword_key,
                                                       uint8_t numerator_value)
{
    // An empty list switches the domain check off.
    const BLOCTAB<uint32_t> no_domain(1);
    BLOCTAB<TLM1_BINDING> bound(4);
    const uint32_t errors = verify_call_binding(*this, owner, position, node, keyword_key, no_domain, false,
                                                numerator_value, &bound);
    // The guard has already cut these entries, so they are put back whole, each with the level it
    // was declared at; a later pop_to_level below that level removes them. After an abandoned
    // verification there are none.
    for (uint32_t i = 1; i <= bound.nb_cur(); ++i)
        bindings.add(*bound.element(i));
    return errors;
}

// The numerator and last_variable are not part of the reset and keep their values.
void TLM1_VERIF_ENVIRONNEMENT::reset_record()
{
    result_domain = DOMAIN_NONE;
    constancy = 2;
    has_unknown = 0;
    object_type_name = 0;
    object_name = 0;
    item_count = 1;
}

uint32_t TLM1_VERIF_ENVIRONNEMENT::verify_expression(const char* owner, const FILE_READ_ELT& position,
                                                     uint32_t& node, MESSAGE_NAME keyword_key,
                                                     uint32_t expected_domain, uint8_t numerator_value)
{
    // An expected domain of 0 leaves the list empty, which accepts any domain.
    BLOCTAB<uint32_t> domains(1);
    if (expected_domain != 0)
        domains.add(expected_domain);
    return verify_function_call(*this, owner, position, node, keyword_key, domains, false, numerator_value);
}
