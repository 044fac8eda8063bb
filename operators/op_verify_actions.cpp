// Verification of the operators that act: assignments, lists, formatted
// texts, the actions of rules and algorithms (write, stop, transfer,
// destruction, naming, interface changes) and creation.
//
// An action is verified with the skeleton of its family first; its own
// checks run only when that reported nothing.  The type an object operand
// stands for is its static type (TLM1_OPERATOR::object_type), else the type
// of the object it names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/action_messages.h"
#include "operators/format_scan.h"
#include "operators/op_verification.h"
#include "operators/op_verify_access.h"
#include "operators/operator_classes.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

// The fallback is a literal rather than null because callers hand the result straight to message
// formats, and QOP_FORMAT builds a string_view from it, which must not receive a null pointer. It
// applies to the name 0 and to an environment without a name table.
const char* name_text(const TLM1_VERIF_ENVIRONNEMENT& env, uint32_t name)
{
    return env.name_table != nullptr && name != 0 ? env.name_table->text(name) : "";
}

bool in_algorithm(const TLM1_VERIF_ENVIRONNEMENT& env) { return env.current_algorithm != nullptr; }

// The check of an operand that must designate one object; a failure counts one error.
uint32_t object_access_errors(const TLM1_EXPRESSION& operand, TLM1_VERIF_ENVIRONNEMENT& env)
{
    return verify_object_access(operand, env) ? 0 : 1;
}

// The type or object that a verified object-valued operand stands for: its
// static type, else the object it names; 0 when neither is known.
uint32_t designated_type_or_object(const TLM1_EXPRESSION& operand, TLM1_VERIF_ENVIRONNEMENT& env)
{
    const uint32_t type = operand.object_type(env);
    return type != 0 ? type : operand.object_value(env);
}

// The check of an operand that must designate one object of a type the
// current algorithm builds (`key` reports a type it does not build).
uint32_t built_object_errors(const TLM1_EXPRESSION& operand, TLM1_VERIF_ENVIRONNEMENT& env, MESSAGE_NAME key)
{
    // An operand that designates no single object ends the check at once, so the type lookup below
    // runs only on an expression that passed the access check.
    if (!verify_object_access(operand, env))
        return 1;
    const uint32_t type = designated_type_or_object(operand, env);
    // When neither a static type nor a named object is known there is nothing to compare with the
    // algorithm's types, and no error is counted.
    return type != 0 ? env.check_algorithm_type(key, type, true) : 0;
}

// The type of a type or object name.
const TLM1_TYPE* type_of_type_or_object(const TLM1_VERIF_ENVIRONNEMENT& env, uint32_t name)
{
    // The type table is asked first, so a name present in both tables is taken as a type. A name
    // in neither gives null, as does an object whose type is not in the table; the caller must
    // test for it.
    if (const TLM1_TYPE* type = environment_type(env, name))
        return type;
    const TLM1_OBJECT* object = environment_object(env, name);
    return object != nullptr ? environment_type(env, object->type_name) : nullptr;
}

// The domain a conversion letter asks of its argument.
uint32_t conversion_domain(char conversion)
{
    if (conversion == 'd' || conversion == 'i')
        return DOMAIN_INTEGER;
    return conversion == 's' ? DOMAIN_ENUMERATED : DOMAIN_REAL;
}

// Where in the format text a scan stopped: the length of the source text of
// the pieces it kept (a literal "%" stood for "%%").
size_t scanned_length(const std::vector<FORMAT_PIECE>& pieces)
{
    size_t length = 0;
    for (const FORMAT_PIECE& piece : pieces) {
        length += piece.text.size();
        if (piece.kind == FORMAT_PIECE::LITERAL)
            for (char c : piece.text)
                length += c == '%' ? 1 : 0;
    }
    return length;
}

// The domains that the conversions of a format ask for, in order.  Each "%"
// that starts no valid conversion is reported with the rest of the text from
// it, and the scan goes on behind that "%".  Returns the errors.
uint32_t format_domains(std::string_view format, std::vector<uint32_t>& domains)
{
    uint32_t errors = 0;
    std::vector<FORMAT_PIECE> pieces;
    for (;;) {
        // Both the domains and the stop position are computed from the whole vector, so after each
        // call `pieces` must hold the pieces of this scan alone.
        const bool whole = scan_format(format, pieces);
        for (const FORMAT_PIECE& piece : pieces)
            if (piece.kind == FORMAT_PIECE::CONVERSION)
                domains.push_back(conversion_domain(piece.conversion));
        if (whole)
            return errors;
        // A failed scan stopped at a "%", so `rest` holds at least that character; with an empty
        // `rest` the substr(1) below would throw.
        const std::string_view rest = format.substr(scanned_length(pieces));
        errors += verification_report(msg::VER_unknown_format, std::string(rest).c_str());
        // Dropping the "%" makes the text shorter on each round, which ends the loop. In "%q %d"
        // the first round reports "%q %d", the second scans "q %d" and still yields the integer
        // domain, so one bad conversion does not hide later ones.
        format = rest.substr(1);
    }
}

} // namespace

// ---------------------------------------------------------------- assignment

uint32_t QOP_ASSIGNATION::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION target;
    uint32_t errors = 0;
    {
        // The inner block ends the life of this guard before the value is verified, so
        // defining_access is set to 1 for the target alone. last_variable is cleared first, so
        // that a variable left by an earlier expression cannot be taken for the assigned one.
        const SCOPED_VALUE<uint8_t> defining(env.defining_access, 1);
        env.last_variable = nullptr;
        errors = verify_operand(env, node.operand1(), target);
    }
    // These three are copied now because verifying the value overwrites the same fields of the
    // environment.
    const uint32_t target_domain = env.result_domain;
    const int8_t target_constancy = env.constancy;
    const TLM1_VARIABLE* assigned = env.last_variable;
    const LAZY_NODE_TEXT text(env, node);

    // At most one of these reports is made, and none when the target itself failed. A constant may
    // be assigned inside an algorithm but not outside one. Inside an occurrence rule or an
    // algorithm, effects and reinitialised variables are refused; if both contexts hold, the
    // occurrence rule chooses the message.
    if (errors == 0) {
        if (target.op().access_kind() != ACCESS_VARIABLE) {
            errors += verification_report(msg::VER_not_a_variable_access,
                                          verification_node_text(env, node.operand1()).c_str());
        } else if (target_constancy != 0 && !in_algorithm(env)) {
            errors += verification_report(msg::VER_constant_assignation, text.c_str());
        } else if ((env.in_occurrence_rule != 0 || in_algorithm(env)) && assigned != nullptr &&
                   (assigned->kind == VARIABLE_EFFECT || assigned->reinitialisation == REINIT_TRUE)) {
            errors += verification_report(env.in_occurrence_rule != 0
                                              ? msg::VER_reinit_attribute_assignation_in_occur_rule
                                              : msg::VER_reinit_attribute_assignation_in_algo,
                                          text.c_str());
        }
    }

    TLM1_EXPRESSION value;
    errors += verify_operand(env, node.operand2(), value);
    const uint32_t value_domain = env.result_domain;

    const auto domain_report = [&](uint32_t obtained) {
        return verification_report(msg::VER_incorrect_assign_domain, text.c_str(),
                                   verification_domain_text(env, target_domain).c_str(),
                                   verification_domain_text(env, obtained).c_str());
    };
    // A value without a domain is reported whatever the target is, so this test must precede the
    // branch that stays silent for a target without one.
    if (value_domain == DOMAIN_NONE) {
        errors += domain_report(DOMAIN_NONE);
    } else if (target_domain == DOMAIN_NONE || target_domain == DOMAIN_ERROR ||
               value_domain == DOMAIN_ERROR) {
        // an operand without value domain, or one already reported
    } else if ((target_domain < DOMAIN_OBJECT && target_domain < value_domain) ||
               (target_domain > DOMAIN_OBJECT && value_domain < DOMAIN_ENUMERATED) ||
               (target_domain == DOMAIN_OBJECT && value_domain != DOMAIN_OBJECT)) {
        errors += domain_report(value_domain);
    } else {
        errors += verify_conversion(node, value, env, value_domain, target_domain);
        // Types are compared only in an assignment without errors so far, and they must be
        // identical: a value whose type is merely a subtype of the target's is reported.
        if (errors == 0 && target_domain == DOMAIN_OBJECT) {
            const uint32_t target_type = target.object_type(env);
            const uint32_t value_type = value.object_type(env);
            if (target_type != value_type)
                errors += verification_report(msg::VER_not_same_type, verification_keyword_text(*this),
                                              name_text(env, target_type), name_text(env, value_type));
        }
    }
    // The node is built even after errors, and after the conversion, so that it holds `value` as
    // verify_conversion left it.
    out = env.expression_table->make_binary(this, target, value);
    return errors;
}

// ---------------------------------------------------------------- lists

uint32_t QOP_SEPARATION::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION first;
    uint32_t errors = verify_operand(env, node.operand1(), first);
    const uint32_t domain1 = env.result_domain;
    const uint32_t count1 = env.item_count;
    const uint8_t unknown1 = env.has_unknown;
    const int8_t constancy1 = env.constancy;
    TLM1_EXPRESSION second;
    errors += verify_operand(env, node.operand2(), second);
    const uint32_t domain2 = env.result_domain;
    const uint32_t count2 = env.item_count;
    const uint8_t unknown2 = env.has_unknown;
    const int8_t constancy2 = env.constancy;

    env.reset_record();
    // The combine operations receive the key by reference and may change it, so the node is
    // inserted only after they have run.
    TLM1_EXPRESSION_KEY key{id(), first.index(), second.index()};
    // A list is as constant as its least constant item.
    errors += combine_constancy(key, env, constancy1, constancy2);
    errors += combine_domains(key, env, domain1, domain2);
    errors += combine_item_counts(key, env, count1, count2);
    // Lists do not call combine_unknown_flags: an unknown in either operand is an error here,
    // reported once for the whole list.
    if (unknown1 != 0 || unknown2 != 0)
        errors += verification_report(msg::VER_no_unknown_allowed, verification_node_text(env, node).c_str());
    out = env.expression_table->insert_node(key);
    return errors;
}

// ---------------------------------------------------------------- formatted texts

uint32_t QOP_FORMAT::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                            TLM1_EXPRESSION& out) const
{
    const uint32_t format = node.key().w1;
    const TLM1_EXPRESSION source_list = node.operand2();
    TLM1_EXPRESSION list;
    const uint32_t list_errors = verify_operand(env, source_list, list);
    // The count must be read here, directly after the list is verified, before later calls can
    // change the record.
    const uint32_t items = env.item_count;

    std::vector<uint32_t> domains;
    const char* format_text = name_text(env, format);
    const uint32_t scan_errors = format_domains(format_text, domains);
    uint32_t errors = list_errors + scan_errors;
    // Arguments are matched with conversions only when list and format are both free of errors,
    // because an invalid conversion leaves no entry in `domains` and would shift the positions
    // after it. For "%d %s" there are 2 domains: a list of 3 items is too many, a list of 1 not
    // enough.
    if (errors == 0) {
        const size_t conversions = domains.size();
        if (!list) {
            if (conversions > 0)
                errors += verification_report(msg::VER_not_enough_expressions_to_format, format_text);
        } else {
            uint32_t position = 0;
            errors += verify_operand_domains(list, env, format, domains, position, false);
            if (items > conversions)
                errors += verification_report(msg::VER_too_many_expressions_to_format, format_text);
            else if (items < conversions)
                errors += verification_report(msg::VER_not_enough_expressions_to_format, format_text);
        }
    }
    env.result_domain = DOMAIN_ENUMERATED;
    // `list` is read after verify_operand_domains, which receives it and may replace it by a
    // converted list.
    out = env.expression_table->make_access(this, format, list.index());
    return errors;
}

// ---------------------------------------------------------------- one-operand actions

uint32_t QOP_WRITE::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                           TLM1_EXPRESSION& out) const
{
    uint32_t errors = QOP_WITH_ONE_EXPR::verify(node, env, out);
    // An enumerated operand is already a text, so the node built by the family's verify stands.
    // Otherwise the operand is converted and the node rebuilt around the result, since `out` still
    // refers to the unconverted one.
    if (errors != 0 || env.result_domain == DOMAIN_ENUMERATED)
        return errors;
    TLM1_EXPRESSION text = out.operand1();
    errors = verify_conversion(node, text, env, env.result_domain, DOMAIN_ENUMERATED);
    out = env.expression_table->make_unary(this, text);
    return errors;
}

// A stop code: none, or an integer (a boolean widened), or a symbolic text.
uint32_t QOP_STOP::set_domain(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t domain) const
{
    uint32_t errors = 0;
    if (domain == DOMAIN_BOOLEAN || domain == DOMAIN_INTEGER) {
        TLM1_EXPRESSION code = env.expression_table->node(key.w1);
        errors = verify_conversion(code, code, env, domain, DOMAIN_INTEGER);
        key.w1 = code.index();
    } else if (domain == DOMAIN_REAL || domain == DOMAIN_OBJECT) {
        errors = report_domain_against_operator(env, key, domain);
    }
    env.result_domain = DOMAIN_NONE;
    return errors;
}

uint32_t QOP_TRANSFERT_TO::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                  TLM1_EXPRESSION& out) const
{
    // The access check needs the verified operand, hence `out` and not `node`, and only a verify
    // without errors makes it usable.
    const uint32_t errors = QOP_WITH_ONE_EXPR::verify(node, env, out);
    return errors != 0 ? errors : object_access_errors(out.operand1(), env);
}

uint32_t QOP_DESTROY::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                             TLM1_EXPRESSION& out) const
{
    const uint32_t errors = QOP_WITH_ONE_EXPR::verify(node, env, out);
    return errors != 0 ? errors : built_object_errors(out.operand1(), env, msg::VER_destroy_object);
}

// ---------------------------------------------------------------- two-operand actions

uint32_t QOP_NAME::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                          TLM1_EXPRESSION& out) const
{
    uint32_t errors = QOP_PREFIXED::verify(node, env, out);
    if (errors != 0)
        return errors;
    const TLM1_EXPRESSION object = out.operand1();
    errors = built_object_errors(object, env, msg::VER_naming_object);
    TLM1_EXPRESSION name = out.operand2();
    // The domain is asked of the name itself because the two-operand family has set the
    // environment's result domain to 0 for the pair.
    const uint32_t name_domain = name.domain(env);
    if (name_domain != DOMAIN_ENUMERATED) {
        // The conversion runs even when the object was reported, so both faults show in one pass.
        // The node is rebuilt only here; an enumerated name keeps the one from the family's
        // verify.
        errors += verify_conversion(node, name, env, name_domain, DOMAIN_ENUMERATED);
        out = env.expression_table->make_binary(this, object, name);
    }
    return errors;
}

uint32_t QOP_INTERFACE_MODIFY::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                      TLM1_EXPRESSION& out) const
{
    uint32_t errors = QOP_PREFIXED::verify(node, env, out);
    if (errors != 0)
        return errors;
    const TLM1_EXPRESSION object = out.operand1();
    const TLM1_EXPRESSION interface = out.operand2();
    errors = object_access_errors(object, env);
    const TLM1_INTERFACE* definition = nullptr;
    if (interface.op().access_kind() != ACCESS_INTERFACE) {
        errors += verification_report(msg::VER_not_an_interface_access,
                                      verification_node_text(env, interface).c_str(),
                                      verification_keyword_text(*this));
    } else if (TLM1_INTERFACE* reached = interface_definition(interface, env)) {
        // This marks the interface definition itself as changed by an action, a lasting effect
        // beyond the returned node. It happens even when the object operand was reported just
        // above.
        errors += reached->mark_action_modified(env.tables());
        definition = reached;
    }
    // A definition with kind 0 puts no type on its objects, so there is nothing left to compare.
    if (errors != 0 || definition == nullptr || definition->kind == 0)
        return errors;
    const uint32_t object_type_or_name = designated_type_or_object(object, env);
    const TLM1_TYPE* object_type = type_of_type_or_object(env, object_type_or_name);
    // The object's type must be the definition's kind or derive from it. An object whose type
    // cannot be determined is let through without a report.
    if (object_type != nullptr && !object_type->is_a(definition->kind))
        errors += verification_report(msg::VER_not_a_sub_type, name_text(env, object_type->name),
                                      name_text(env, definition->kind));
    return errors;
}

// ---------------------------------------------------------------- creation

uint32_t QOP_CREATE::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                            TLM1_EXPRESSION& out) const
{
    const uint32_t errors = QOP_ALIAS_AND_EXPR::verify(node, env, out);
    if (errors != 0)
        return errors;
    // Only OBJET DE_TYPE and a type: a typed set without a set operand.
    const TLM1_EXPRESSION set = out.operand1().operand2();
    const TLM1_EXPRESSION type = set.operand2();
    // The first operand of `out` is the alias creation and its second operand the set. Only a set
    // with no set operand and a plain type access passes, and that type must then be one the
    // current algorithm builds; any other form gets the report below.
    if (set.key().op == qop_of_type_id && !set.operand1() && type.key().op == qop_type_access_id)
        return env.check_algorithm_type(msg::VER_create_object, type.key().w1, true);
    return verification_report(msg::VER_only_type_must_be_defined);
}
