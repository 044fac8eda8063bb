// Verification of expression nodes and the verification-record operations of the families.
//
// verify rebuilds a node in the environment's expression table from its
// verified operands and leaves the record of the result in the environment;
// the families split it into steps (the domain, constancy, unknown-flag and
// item-count operations) that the classes replace.  Domain codes compare
// unsigned: DOMAIN_ERROR (an error already reported) is above every domain, and
// an operator that meets it reports nothing more about that operand.
//
// An operation a class owns whose body is not written yet behaves as its
// parent class's (TLM1_INHERITED).
#include "operators/op_verification.h"

#include <cstdarg>
#include <ostream>
#include <string>

#include "level0/engine/tlm_law.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_transition.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/tlm_domain_tab.h"
#include "operators/op_verify_access.h"
#include "operators/operator_classes.h"
#include "operators/verification_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// ---------------------------------------------------------------- shared texts

// An error already reported (DOMAIN_ERROR) is cited as an empty domain.
std::string verification_domain_text(const TLM1_VERIF_ENVIRONNEMENT& env, uint32_t domain)
{
    if (domain == DOMAIN_ERROR || env.domain_table == nullptr)
        return std::string();
    return env.domain_table->domain_text(domain, env.name_table);
}

std::string verification_node_text(const TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node)
{
    if (!node)
        return std::string();
    const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(node, env.name_table);
    return text.text() != nullptr ? std::string(text.text()) : std::string();
}

std::string verification_key_text(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& key)
{
    return verification_node_text(env, env.expression_table->insert_node(key));
}

const char* verification_keyword_text(const TLM1_OPERATOR& op)
{
    const char* text = keyword_text(*op.keyword());
    return text != nullptr ? text : "";
}

uint32_t verification_report(MESSAGE_NAME key, ...)
{
    va_list args;
    va_start(args, key);
    const bool error = main_catalogue.report_v(MESSAGE_FULL, MESSAGE_KEY(key), args);
    va_end(args);
    return error ? 1 : 0;
}

LEVEL_GUARD::LEVEL_GUARD(TLM1_ENVIRONNEMENT& env) : env_(env), level_(env.level) {}
LEVEL_GUARD::~LEVEL_GUARD() { env_.pop_to_level(level_); }

uint32_t verify_operand(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& operand,
                        TLM1_EXPRESSION& verified)
{
    verified = operand;
    env.reset_record();
    return operand ? operand.verify(env, verified) : 0;
}

uint32_t report_domain_against_operator(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& key,
                                        uint32_t domain)
{
    const std::string text = verification_key_text(env, key);
    return verification_report(msg::VER_domain_incompatible_with_operator,
                               verification_domain_text(env, domain).c_str(), text.c_str());
}

uint32_t enumerated_domain_of_name(TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    if (env.domain_table == nullptr)
        return DOMAIN_ENUMERATED;
    BLOCTAB<uint32_t> values(1);
    values.add(name);
    return env.domain_table->find_or_add(values);
}

namespace {

// The result domain of a key's operator: its table domain, or what the
// class answers from the node for the classes that compute it.
uint32_t key_domain(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& key)
{
    const TLM1_OPERATOR& op = operator_of(key.op);
    if (op.row().domain != DOMAIN_COMPUTED)
        return op.row().domain;
    return op.domain(env.expression_table->insert_node(key), env);
}

// An enumerated domain is offered to the typed-operator selections as the symbol domain.
uint32_t selection_domain(uint32_t domain)
{
    return domain >= DOMAIN_ENUMERATED ? uint32_t{DOMAIN_ENUMERATED} : domain;
}

// The operator that widens `actual` to `required`, null when the node stays
// as it is; `allowed` false when the conversion is refused.  Only widenings
// exist: boolean to integer or real, integer to real; an object or symbolic
// domain passes for any other one of 4 and above.
const TLM1_OPERATOR* conversion_operator(uint32_t actual, uint32_t required, bool& allowed)
{
    allowed = true;
    if (actual == required)
        return nullptr;
    if (required == DOMAIN_INTEGER && actual == DOMAIN_BOOLEAN)
        return &qop_bool_into_integer;
    if (required == DOMAIN_REAL && actual == DOMAIN_BOOLEAN)
        return &qop_bool_into_real;
    if (required == DOMAIN_REAL && actual == DOMAIN_INTEGER)
        return &qop_integer_into_real;
    allowed = required != DOMAIN_INTEGER && required != DOMAIN_REAL && actual >= DOMAIN_OBJECT;
    return nullptr;
}

// Converts operand word `word` of `whole` from `actual` to `required`; a
// refusal cites the expression of `whole`.
uint32_t convert_operand(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& whole, uint32_t& word,
                         uint32_t actual, uint32_t required)
{
    bool allowed = true;
    conversion_operator(actual, required, allowed);
    const TLM1_EXPRESSION expression = allowed ? TLM1_EXPRESSION() : env.expression_table->insert_node(whole);
    TLM1_EXPRESSION operand = env.expression_table->node(word);
    const uint32_t errors = TLM1_OPERATOR::verify_conversion(expression, operand, env, actual, required);
    word = operand.index();
    return errors;
}

// Checks the items of the list in operand word `word` against one domain,
// cyclically, under the keyword of `op`; the rebuilt list is written back.
uint32_t convert_items(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_OPERATOR& op, uint32_t& word,
                       uint32_t domain)
{
    TLM1_EXPRESSION list = env.expression_table->node(word);
    const uint32_t context = env.name_table->intern(verification_keyword_text(op));
    const uint32_t required[] = {domain};
    uint32_t position = 0;
    const uint32_t errors =
        TLM1_OPERATOR::verify_operand_domains(list, env, context, required, position, true);
    word = list.index();
    return errors;
}

} // namespace

// ---------------------------------------------------------------- conversions and domain checks

uint32_t TLM1_OPERATOR::verify_conversion(const TLM1_EXPRESSION& expression, TLM1_EXPRESSION& converted,
                                          TLM1_VERIF_ENVIRONNEMENT& env, uint32_t actual, uint32_t required)
{
    bool allowed = true;
    const TLM1_OPERATOR* conversion = conversion_operator(actual, required, allowed);
    if (!allowed) {
        const std::string from = verification_domain_text(env, actual);
        const std::string to = verification_domain_text(env, required);
        return verification_report(msg::VER_conversion_not_allowed, from.c_str(), to.c_str(),
                                   verification_node_text(env, expression).c_str());
    }
    if (conversion != nullptr)
        converted = env.expression_table->make_unary(conversion, converted);
    return 0;
}

uint32_t TLM1_OPERATOR::verify_operand_domains(TLM1_EXPRESSION& list, TLM1_VERIF_ENVIRONNEMENT& env,
                                               uint32_t context_name, std::span<const uint32_t> required,
                                               uint32_t& position, bool check_extra)
{
    if (!list)
        return 0;
    if (list.key().op == qop_free_separation_id) {
        TLM1_EXPRESSION first = list.operand1();
        TLM1_EXPRESSION second = list.operand2();
        uint32_t errors = verify_operand_domains(first, env, context_name, required, position, check_extra);
        errors += verify_operand_domains(second, env, context_name, required, position, check_extra);
        list = env.expression_table->make_binary(&qop_free_separation, first, second);
        return errors;
    }
    ++position;
    const uint32_t n = static_cast<uint32_t>(required.size());
    if (n == 0 || (position > n && !check_extra))
        return 0;
    const uint32_t actual = list.domain(env);
    const uint32_t wanted = required[(position - 1) % n];
    if (wanted < DOMAIN_ENUMERATED && actual <= wanted)
        return verify_conversion(list, list, env, actual, wanted);
    if (actual >= DOMAIN_OBJECT && wanted >= DOMAIN_ENUMERATED)
        return 0;
    // The argument is described in French whatever the language.
    const std::string described = verification_node_text(env, list) + ", " + std::to_string(position) +
                                  (position == 1 ? "er" : "eme") + " operande";
    const char* context = env.name_table->text(context_name);
    const std::string obtained = verification_domain_text(env, actual);
    if (wanted == DOMAIN_BOOLEAN)
        return verification_report(msg::VER_non_boolean_expression, described.c_str(), context,
                                   obtained.c_str());
    return verification_report(msg::VER_incorrect_domains, described.c_str(), context,
                               verification_domain_text(env, wanted).c_str(), obtained.c_str());
}

uint32_t TLM1_OPERATOR::verify_expression_domain(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                                 TLM1_EXPRESSION& out, uint32_t required)
{
    TLM1_EXPRESSION verified = node;
    const uint32_t errors = node.verify(env, verified);
    out = verified;
    if (errors != 0)
        return errors;
    const uint32_t actual = env.result_domain;
    if ((required < DOMAIN_OBJECT && required < actual) ||
        (required > DOMAIN_OBJECT && actual < DOMAIN_ENUMERATED) ||
        (required == DOMAIN_OBJECT && actual != DOMAIN_OBJECT)) {
        const std::string wanted = verification_domain_text(env, required);
        return verification_report(msg::VER_incorrect_expr_domain, verification_node_text(env, node).c_str(),
                                   wanted.c_str(), verification_domain_text(env, actual).c_str());
    }
    return verify_conversion(node, out, env, actual, required);
}

// ---------------------------------------------------------------- the skeletons

namespace {

// The record a one-operand node passes to its steps in place of its operand's.
struct FIXED_RECORD {
    uint32_t domain;
    int8_t constancy;
    uint8_t has_unknown;
};

// Runs the steps of `op` over its verified operand (or none) on the record
// the operand left (or on `fixed`); the node out is the key made.
uint32_t one_operand_steps(const QOP_WITH_ONE_EXPR& op, uint32_t operand, TLM1_VERIF_ENVIRONNEMENT& env,
                           TLM1_EXPRESSION& out, const FIXED_RECORD* fixed)
{
    TLM1_EXPRESSION_KEY key{op.id(), operand, 0};
    uint32_t errors = op.set_domain(key, env, fixed != nullptr ? fixed->domain : env.result_domain);
    errors += op.set_constancy(key, env, fixed != nullptr ? fixed->constancy : env.constancy);
    errors += op.set_unknown_flag(key, env, fixed != nullptr ? fixed->has_unknown : env.has_unknown);
    out = env.expression_table->insert_node(key);
    return errors;
}

// Verifies the operand, when there is one, then runs the steps of `op`.
uint32_t verify_one_operand(const QOP_WITH_ONE_EXPR& op, const TLM1_EXPRESSION& node,
                            TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& out, const FIXED_RECORD* fixed)
{
    env.reset_record();
    uint32_t errors = 0;
    TLM1_EXPRESSION operand = node.operand1();
    if (operand) {
        const TLM1_EXPRESSION source = operand;
        errors += source.verify(env, operand);
    }
    return errors + one_operand_steps(op, operand.index(), env, out, fixed);
}

// The law of the transitions whose delay a draw of law `draw` takes: the
// first of the level-0 law table with the same draw kind (law code + 1).
uint32_t law_of_draw(uint32_t draw)
{
    for (const TLM_LAW_ROW& row : TLM_LAW_TABLE)
        if (row.draw_kind == static_cast<int32_t>(draw) + 1)
            return static_cast<uint32_t>(row.code);
    return LAW_NONE;
}

} // namespace

bool rnd_parameter_kinds(uint32_t law, DYNTAB<uint32_t>& kinds)
{
    return law_parameter_domains(law_of_draw(law), kinds);
}

uint32_t QOP_WITH_ONE_EXPR::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                   TLM1_EXPRESSION& out) const
{
    return verify_one_operand(*this, node, env, out, nullptr);
}

uint32_t QOP_WITH_TWO_EXPRS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    env.reset_record();
    const TLM1_EXPRESSION source1 = node.operand1();
    TLM1_EXPRESSION first = source1;
    uint32_t errors = source1.verify(env, first);
    // A set that could not be verified leaves the body unverified.
    if (errors != 0 &&
        (source1.key().op == qop_alias_creation_id || source1.key().op == qop_k_out_of_n_alias_creation_id)) {
        out = node;
        return errors;
    }
    const uint32_t domain1 = env.result_domain;
    const int8_t constancy1 = env.constancy;
    const uint8_t unknown1 = env.has_unknown;
    const uint32_t count1 = env.item_count;
    TLM1_EXPRESSION second = node.operand2();
    {
        const SCOPED_VALUE<uint8_t> numerator(env.numerator);
        env.reset_record();
        prepare_second_operand(env, env.numerator);
        const TLM1_EXPRESSION source2 = second;
        errors += source2.verify(env, second);
    }
    const uint32_t domain2 = env.result_domain;
    const int8_t constancy2 = env.constancy;
    const uint8_t unknown2 = env.has_unknown;
    const uint32_t count2 = env.item_count;
    TLM1_EXPRESSION_KEY key{id(), first.index(), second.index()};
    errors += combine_unknown_flags(key, env, unknown1, unknown2);
    errors += combine_constancy(key, env, constancy1, constancy2);
    errors += combine_domains(key, env, domain1, domain2);
    errors += combine_item_counts(key, env, count1, count2);
    out = env.expression_table->insert_node(key);
    return errors;
}

// The set's alias is bound one level up, for the body only.
uint32_t QOP_ALIAS_AND_EXPR::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    const LEVEL_GUARD level(env);
    env.next_level();
    return QOP_WITH_TWO_EXPRS::verify(node, env, out);
}

// ---------------------------------------------------------------- the family defaults

uint32_t QOP_WITH_ONE_EXPR::set_domain(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                       uint32_t domain) const
{
    env.result_domain = domain;
    return 0;
}
uint32_t QOP_WITH_ONE_EXPR::set_constancy(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                          int8_t constancy) const
{
    env.constancy = constancy;
    return 0;
}
uint32_t QOP_WITH_ONE_EXPR::set_unknown_flag(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint8_t has_unknown) const
{
    env.has_unknown = has_unknown;
    return 0;
}

uint32_t QOP_WITH_TWO_EXPRS::combine_domains(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t,
                                             uint32_t) const
{
    env.result_domain = DOMAIN_NONE;
    return 0;
}
// An expression is as constant as its least constant operand.
uint32_t QOP_WITH_TWO_EXPRS::combine_constancy(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                               int8_t constancy1, int8_t constancy2) const
{
    env.constancy = constancy1 < constancy2 ? constancy1 : constancy2;
    return 0;
}
uint32_t QOP_WITH_TWO_EXPRS::combine_unknown_flags(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                                   uint8_t flag1, uint8_t flag2) const
{
    env.has_unknown = flag1 != 0 || flag2 != 0 ? 1 : 0;
    return 0;
}
uint32_t QOP_WITH_TWO_EXPRS::combine_item_counts(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                                 uint32_t, uint32_t) const
{
    env.item_count = 1;
    return 0;
}
void QOP_WITH_TWO_EXPRS::prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT&, uint8_t) const {}

// ---------------------------------------------------------------- lists and division

// A list of n items counts n.
uint32_t QOP_SEPARATION::combine_item_counts(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint32_t count1, uint32_t count2) const
{
    env.item_count = count1 + count2;
    return 0;
}
// The larger code, compared unsigned: an error (all bits set) wins.
uint32_t QOP_FREE_SEPARATION::combine_domains(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                              uint32_t domain1, uint32_t domain2) const
{
    env.result_domain = domain1 > domain2 ? domain1 : domain2;
    return 0;
}
uint32_t QOP_ACTION_SEPARATION::combine_domains(TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t,
                                                uint32_t) const
{
    env.result_domain = DOMAIN_NONE;
    return 0;
}
// The divisor is verified under the opposite linearity requirement.
void QOP_GEN_DIV::prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT& env, uint8_t numerator) const
{
    env.numerator = numerator == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- literals and leaves

uint32_t QOP_BOOLEAN_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    env.reset_record();
    env.result_domain = DOMAIN_BOOLEAN;
    out = env.expression_table->make_boolean_constant(node.key().w1 != 0 ? 1 : 0);
    return 0;
}

uint32_t QOP_INTEGER_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    env.reset_record();
    env.result_domain = DOMAIN_INTEGER;
    out = env.expression_table->make_integer_constant(static_cast<int32_t>(node.key().w1));
    return 0;
}

uint32_t QOP_REAL_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const
{
    env.reset_record();
    env.result_domain = DOMAIN_REAL;
    out = env.expression_table->insert_node(node.key());
    return 0;
}

namespace {

// A named leaf stands as it is, with the domain its operator answers.
uint32_t verify_named_leaf(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& out)
{
    env.reset_record();
    env.result_domain = node.domain(env);
    out = node;
    return 0;
}

} // namespace

uint32_t QOP_GEN_SYMBOL_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                       TLM1_EXPRESSION& out) const
{
    return verify_named_leaf(node, env, out);
}

// Inside an algorithm the system named must be one of the algorithm's.
uint32_t QOP_RESOLVE_SYSTEM::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    uint32_t errors = 0;
    const ALGORITHME_OD* algorithm = env.current_algorithm;
    const uint32_t system = node.key().w1;
    if (algorithm != nullptr && algorithm->find_equation_system(system) == nullptr)
        errors = verification_report(msg::VER_algo_system_not_defined, env.name_table->text(system),
                                     env.name_table->text(algorithm->name));
    return errors + verify_named_leaf(node, env, out);
}

// A draw is real and changes during the simulation; its arguments are those
// its law takes, in number and domain.
uint32_t QOP_REAL_RND_FCT::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                  TLM1_EXPRESSION& out) const
{
    env.reset_record();
    uint32_t arguments = node.key().w1;
    uint32_t errors = 0;
    if (arguments != 0) {
        DYNTAB<uint32_t> parameters;
        const bool repeat = rnd_parameter_kinds(law(), parameters);
        BLOCTAB<uint32_t> domains(4);
        for (uint32_t i = 1; i <= parameters.nb(); ++i)
            domains.add(parameters.item(i));
        errors = verify_function_call(env, verification_keyword_text(*this), FILE_READ_ELT(), arguments,
                                      msg::INST_op_name_law, domains, repeat, env.numerator);
    }
    const FIXED_RECORD draw{DOMAIN_REAL, 0, 0};
    return errors + one_operand_steps(*this, arguments, env, out, &draw);
}

// ---------------------------------------------------------------- unary computations

uint32_t QOP_UNARY_COMPUTATION::set_domain(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                           uint32_t domain) const
{
    if (domain == DOMAIN_NONE) {
        env.result_domain = key_domain(env, key);
        return 0;
    }
    if (domain == DOMAIN_ERROR) {
        env.result_domain = DOMAIN_ERROR;
        return 0;
    }
    uint32_t converted = selection_domain(domain);
    const QOP_UNARY_COMPUTATION* typed = typed_operator(converted);
    if (typed == nullptr) {
        env.result_domain = DOMAIN_ERROR;
        return report_domain_against_operator(env, key, domain);
    }
    const TLM1_EXPRESSION_KEY whole = key;
    key.op = typed->id();
    const uint32_t errors = convert_operand(env, whole, key.w1, domain, converted);
    env.result_domain = key_domain(env, key);
    return errors;
}

// Every function of an unknown leaves the equation non-linear.
uint32_t QOP_UNARY_COMPUTATION::set_unknown_flag(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                 uint8_t has_unknown) const
{
    env.has_unknown = 0;
    if (has_unknown == 0)
        return 0;
    return verification_report(msg::VER_expression_not_linear, verification_key_text(env, key).c_str());
}

// The items of the list are widened to the domain of the typed operator.
uint32_t QOP_GEN_MIN_MAX::set_domain(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                     uint32_t domain) const
{
    if (domain == DOMAIN_NONE || domain == DOMAIN_ERROR)
        return QOP_UNARY_COMPUTATION::set_domain(key, env, domain);
    uint32_t common = selection_domain(domain);
    const QOP_UNARY_COMPUTATION* typed = typed_operator(common);
    if (typed == nullptr) {
        env.result_domain = DOMAIN_ERROR;
        return report_domain_against_operator(env, key, domain);
    }
    key.op = typed->id();
    const uint32_t errors = convert_items(env, *this, key.w1, common);
    env.result_domain = key_domain(env, key);
    return errors;
}

// ---------------------------------------------------------------- binary computations

uint32_t QOP_BINARY_COMPUTATION::combine_domains(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                 uint32_t domain1, uint32_t domain2) const
{
    uint32_t errors = 0;
    // The promoted domain: it stays DOMAIN_ERROR unless a promotion is reached.
    uint32_t promoted = DOMAIN_ERROR;
    const uint32_t lowest = lower_domain(domain1, domain2);
    if (lowest == DOMAIN_NONE) {
        if (domain1 != DOMAIN_ERROR && domain2 != DOMAIN_ERROR) {
            // An operand without value: the result has none either.
            promoted = DOMAIN_NONE;
            const uint32_t word = domain1 == DOMAIN_NONE ? key.w1 : key.w2;
            const std::string text = verification_node_text(env, env.expression_table->node(word));
            errors += verification_report(msg::VER_domain_incompatible_with_operator,
                                          verification_domain_text(env, DOMAIN_NONE).c_str(), text.c_str());
        }
    } else {
        uint32_t selected = lowest;
        const QOP_BINARY_COMPUTATION* typed = typed_operator(selected);
        if (typed == nullptr) {
            errors += report_domain_against_operator(env, key, lowest);
        } else {
            promoted = env.domain_table->promote_domains(domain1, domain2);
            if (promoted == DOMAIN_ERROR) {
                const bool both_symbolic = domain1 >= DOMAIN_ENUMERATED && domain2 >= DOMAIN_ENUMERATED;
                const std::string text = verification_key_text(env, key);
                const std::string first = verification_domain_text(env, domain1);
                const std::string second = verification_domain_text(env, domain2);
                // Values of two enumerations may still be compared for (in)equality.
                if (both_symbolic && (typed == &qop_symbol_equal || typed == &qop_symbol_not_equal)) {
                    errors += verification_report(msg::VER_warning_incompatible_domains, first.c_str(),
                                                  second.c_str(), text.c_str());
                    promoted = DOMAIN_ENUMERATED;
                } else {
                    errors += verification_report(msg::VER_incompatible_domains, first.c_str(),
                                                  second.c_str(), text.c_str());
                }
            }
        }
        if (promoted != DOMAIN_ERROR) {
            uint32_t target = promoted;
            const QOP_BINARY_COMPUTATION* replacement = typed_operator(target);
            if (replacement != nullptr) {
                const TLM1_EXPRESSION_KEY whole = key;
                key.op = replacement->id();
                errors += convert_operand(env, whole, key.w1, domain1, target);
                errors += convert_operand(env, whole, key.w2, domain2, target);
            } else {
                errors += report_domain_against_operator(env, key, promoted);
            }
        }
    }
    const uint32_t own = key_domain(env, key);
    env.result_domain = own != DOMAIN_NONE ? own : promoted;
    return errors;
}

// ---------------------------------------------------------------- choice

// The selector is an integer (a boolean selects the first choice when true,
// the last when false); the choices take the domain of the widest.
uint32_t QOP_GEN_IF::combine_domains(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                     uint32_t domain1, uint32_t domain2) const
{
    env.result_domain = domain2;
    if (domain1 != DOMAIN_BOOLEAN && domain1 != DOMAIN_INTEGER) {
        const std::string described =
            verification_node_text(env, env.expression_table->node(key.w1)) + ", expression de choix";
        const std::string obtained = verification_domain_text(env, domain1);
        return verification_report(msg::VER_incorrect_domains, described.c_str(),
                                   verification_keyword_text(*this),
                                   verification_domain_text(env, DOMAIN_INTEGER).c_str(), obtained.c_str());
    }
    uint32_t errors = 0;
    if (domain2 != DOMAIN_NONE && domain2 != DOMAIN_ERROR) {
        errors += convert_items(env, *this, key.w2, domain2);
        key.op = if_operator_for_domain(domain2)->id();
    }
    if (domain1 == DOMAIN_BOOLEAN)
        errors += convert_operand(env, key, key.w1, DOMAIN_BOOLEAN, DOMAIN_INTEGER);
    return errors;
}

// A choice between values that hold unknowns is not linear.
uint32_t QOP_GEN_IF::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                           uint8_t flag1, uint8_t flag2) const
{
    env.has_unknown = flag2;
    if (flag1 == 0 && flag2 == 0)
        return 0;
    return verification_report(msg::VER_expression_not_linear, verification_key_text(env, key).c_str());
}

// ---------------------------------------------------------------- aggregates

uint32_t QOP_ALIAS_AND_EXPR::combine_domains(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint32_t, uint32_t domain2) const
{
    env.result_domain = domain2;
    if (domain2 == DOMAIN_NONE || domain2 == DOMAIN_ERROR)
        return 0;
    uint32_t returned = selection_domain(domain2);
    const QOP_ALIAS_AND_EXPR* typed = typed_operator(returned);
    if (returned == DOMAIN_ERROR) {
        env.result_domain = DOMAIN_ERROR;
        return report_domain_against_operator(env, key, domain2);
    }
    if (typed == nullptr) {
        // A class without typed variants keeps the body's own domain.
        env.result_domain = returned == selection_domain(domain2) ? domain2 : returned;
        return 0;
    }
    env.result_domain = returned;
    const TLM1_EXPRESSION_KEY whole = key;
    key.op = typed->id();
    return convert_operand(env, whole, key.w2, domain2, returned);
}

namespace {

// A product, maximum or minimum over more than one element of a term that
// holds an unknown is not linear.
uint32_t combine_flags_over_set(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env, uint8_t flag2)
{
    const TLM1_EXPRESSION set = env.expression_table->node(key.w1);
    const uint32_t largest = static_cast<uint32_t>(set.max_cardinality(env)); // unbounded counts as large
    env.has_unknown = 0;
    if (largest <= 1) {
        env.has_unknown = flag2;
        return 0;
    }
    if (flag2 == 0)
        return 0;
    return verification_report(msg::VER_cardinality_too_high_for_linearity,
                               cardinality_text(static_cast<int32_t>(largest)).c_str(),
                               verification_node_text(env, set).c_str(), 1);
}

} // namespace

uint32_t QOP_GEN_PRODUCT::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                uint8_t, uint8_t flag2) const
{
    return combine_flags_over_set(key, env, flag2);
}
uint32_t QOP_GEN_MAXIMUM::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                uint8_t, uint8_t flag2) const
{
    return combine_flags_over_set(key, env, flag2);
}
uint32_t QOP_GEN_MINIMUM::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                uint8_t, uint8_t flag2) const
{
    return combine_flags_over_set(key, env, flag2);
}

// ---------------------------------------------------------------- K out of N and within

uint32_t QOP_K_OUT_OF_N::combine_domains(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                         uint32_t domain1, uint32_t) const
{
    env.result_domain = DOMAIN_BOOLEAN;
    if (domain1 == DOMAIN_INTEGER || domain1 == DOMAIN_ERROR)
        return 0;
    const std::string text = verification_key_text(env, key);
    return verification_report(msg::VER_k_is_not_an_integer_value, text.c_str(),
                               verification_domain_text(env, domain1).c_str());
}

uint32_t QOP_WITHIN::combine_domains(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                     uint32_t domain1, uint32_t domain2) const
{
    env.result_domain = DOMAIN_BOOLEAN;
    uint32_t errors = 0;
    if (domain1 != DOMAIN_INTEGER && domain1 != DOMAIN_ERROR) {
        env.result_domain = DOMAIN_ERROR;
        const std::string text = verification_node_text(env, env.expression_table->node(key.w1));
        errors += verification_report(msg::VER_k_is_not_an_integer_value, text.c_str(),
                                      verification_domain_text(env, domain1).c_str());
    }
    if (domain2 != DOMAIN_BOOLEAN && domain2 != DOMAIN_ERROR) {
        env.result_domain = DOMAIN_ERROR;
        const std::string text = verification_node_text(env, env.expression_table->node(key.w2));
        errors += verification_report(msg::VER_expression_not_boolean, text.c_str(),
                                      verification_domain_text(env, domain2).c_str());
    }
    return errors;
}

// ---------------------------------------------------------------- linearity of the arithmetic

// A product of two terms that hold unknowns is not linear.
uint32_t QOP_GEN_MUL::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                            uint8_t flag1, uint8_t flag2) const
{
    env.has_unknown = 0;
    if (flag1 != 0 && flag2 != 0)
        return verification_report(msg::VER_expression_not_linear, verification_key_text(env, key).c_str());
    env.has_unknown = flag1 != 0 || flag2 != 0 ? 1 : 0;
    return 0;
}

// In a numerator the divisor may hold no unknown; inside a divisor the
// dividend may hold none (it stands in a denominator).
uint32_t QOP_GEN_DIV::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                            uint8_t flag1, uint8_t flag2) const
{
    const bool in_numerator = env.numerator != 0;
    const uint8_t forbidden = in_numerator ? flag2 : flag1;
    env.has_unknown = 0;
    if (forbidden != 0)
        return verification_report(msg::VER_expression_not_linear, verification_key_text(env, key).c_str());
    env.has_unknown = in_numerator ? flag1 : flag2;
    return 0;
}

namespace {

uint32_t refuse_unknowns(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env, uint8_t flag1,
                         uint8_t flag2)
{
    env.has_unknown = 0;
    if (flag1 == 0 && flag2 == 0)
        return 0;
    return verification_report(msg::VER_expression_not_linear, verification_key_text(env, key).c_str());
}

} // namespace

uint32_t QOP_INTEGER_MODULO::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                   uint8_t flag1, uint8_t flag2) const
{
    return refuse_unknowns(key, env, flag1, flag2);
}
uint32_t QOP_REAL_POWER::combine_unknown_flags(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                               uint8_t flag1, uint8_t flag2) const
{
    return refuse_unknowns(key, env, flag1, flag2);
}

// ---------------------------------------------------------------- failure tests

namespace {

// Whether the holder has a failure variable among its entries in use.
bool has_failure_variable(const TLM_TYPOBJ& holder)
{
    HTABLE_ITERATOR<TLM1_VARIABLE> walk(&holder.variable_table());
    while (walk.next() != 0)
        if (walk.current()->kind == VARIABLE_FAILURE)
            return true;
    return false;
}

} // namespace

// A test of the failures of an owner changes during the simulation when the
// owner has failures; without any, it keeps the operand's constancy and warns.
uint32_t QOP_EXPAND_ON_OBJECT_FAILURE::set_constancy(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                                     int8_t constancy) const
{
    const bool has_operand = key.w1 != 0;
    const int8_t kept = has_operand ? constancy : 2;
    if (has_operand && constancy == 0) {
        env.constancy = 0;
        return 0;
    }
    env.constancy = kept;
    const TLM_TYPOBJ* owner = nullptr;
    if (!has_operand) {
        if (env.current_type != nullptr)
            owner = env.current_type;
        else if (env.current_object != nullptr)
            owner = env.current_object;
        else
            owner = env.current_fiab_model;
    } else {
        // The operand must designate one object; when it cannot, no owner is
        // sought.  An operand that has already failed is not reported again.
        if (env.result_domain == DOMAIN_ERROR)
            return 0;
        const TLM1_EXPRESSION operand = env.expression_table->node(key.w1);
        const uint32_t errors = verify_single_object(env, operand, operand);
        if (errors != 0)
            return errors;
        const uint32_t type_name = operand.object_type(env);
        if (type_name != 0)
            owner = environment_type(env, type_name);
        else
            owner = environment_object(env, operand.object_value(env));
    }
    if (owner == nullptr)
        return 0;
    if (has_failure_variable(*owner)) {
        env.constancy = 0;
        return 0;
    }
    return verification_report(msg::VER_no_failure_in_type_or_object, env.name_table->text(owner->name));
}
