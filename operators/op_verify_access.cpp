// Verification of the operators that name things: unresolved names, unknowns
// of equation systems, contexts, alias creations, typed sets, filters,
// inclusion and cardinal; and the single-object checks that the accesses,
// the failure tests and the actions share.
//
// Every operation that changes the environment while it verifies its
// operands (the current type and object, defining_access, a message context)
// restores it with a guard, so that an abandoned verification (an exception
// from below) leaves the environment as it found it.
#include "operators/op_verify_access.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_model.h"
#include "level1/text/display_text.h"
#include "operators/access_messages.h"
#include "operators/op_verification.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Without a name table the messages get an empty name instead of a null dereference.
const char* name_of(uint32_t symbol, const TLM1_ENVIRONNEMENT& env)
{
    return env.name_table != nullptr ? env.name_table->text(symbol) : "";
}

// Texts reach verification_report as C strings, since it takes its arguments through an ellipsis,
// which cannot portably carry a std::string. The references stay valid for the whole call. The
// returned count is 1 or 0, so callers can add it straight to their errors.
uint32_t report(MESSAGE_NAME key, const std::string& a) { return verification_report(key, a.c_str()); }
uint32_t report(MESSAGE_NAME key, const std::string& a, const std::string& b)
{
    return verification_report(key, a.c_str(), b.c_str());
}

// Keeps the current type and object, and puts them back on every way out.
class CURRENT_ITEMS_KEEPER {
public:
    // Copies the two pointers without owning what they point to, so the type and the object must
    // outlive the guard.
    explicit CURRENT_ITEMS_KEEPER(TLM1_ENVIRONNEMENT& env)
        : env_(env), type_(env.current_type), object_(env.current_object)
    {
    }
    CURRENT_ITEMS_KEEPER(const CURRENT_ITEMS_KEEPER&) = delete;
    CURRENT_ITEMS_KEEPER& operator=(const CURRENT_ITEMS_KEEPER&) = delete;
    ~CURRENT_ITEMS_KEEPER() { restore(); }
    // Can be called more than once: QOP_CONTEXT::verify calls it early and the destructor then
    // writes the same two pointers again.
    void restore()
    {
        env_.current_type = type_;
        env_.current_object = object_;
    }

private:
    TLM1_ENVIRONNEMENT& env_;
    TLM1_TYPE* type_;
    TLM1_OBJECT* object_;
};

// Makes the item designated by the record just verified the current one: the
// object it names (no current type then), else the type of its static type.
// False when the record designates neither.
bool enter_designated_item(TLM1_VERIF_ENVIRONNEMENT& env)
{
    // The object name is tested first because an access to a named object records both its name
    // and its type. The object is the more precise of the two.
    if (env.object_name != 0) {
        env.current_object = environment_object(env, env.object_name);
        env.current_type = nullptr;
        return true;
    }
    if (env.object_type_name != 0) {
        env.current_type = environment_type(env, env.object_type_name);
        return true;
    }
    return false;
}

// A role given as temporary.
bool is_temporary(const TLM1_ED_CHARACTERISTIC& item) { return (item.role & 0x0F) == ROLE_TEMPORARY; }

// A decimal integer read as strtol reads it in base 10 (leading blanks, a
// sign, the digits; the rest ignored; no digits read as 0), clamped to 32
// bits.  The empty text gives -1.
int32_t precompilation_integer(const char* text)
{
    // The empty text and a text without digits differ: "" gives -1, while "abc" runs through the
    // loops without reading anything and gives 0.
    if (text == nullptr || *text == '\0')
        return -1;
    const char* p = text;
    // The cast matters: the character tests are undefined for a negative char, which a plain char
    // above 127 can be.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t value = 0;
    // Accumulation stops once the value has passed INT32_MAX, so the 64-bit value cannot overflow
    // however long the text is. With "99999999999" it stops at 9999999999 after ten digits, the
    // eleventh is skipped, and the clamp below gives INT32_MAX. With "-2147483648" it reaches
    // 2147483648, is negated and comes back exact.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Where resolve_identifier found a variable: in the global object.
constexpr int32_t IN_GLOBAL_OBJECT = 0;

// What a lookup found.
struct LOOKUP {
    // The kind decides what `item` points to, so each static_cast in QOP_UNRESOLVED_ACCESS::verify
    // must match its case label.
    IDENTIFIER_KIND kind = FOUND_NOTHING;
    // Starts at a value other than IN_GLOBAL_OBJECT, so a scope that was not set is not taken for
    // the global object.
    int32_t scope = -1;
    const void* item = nullptr;
};

// Picks the sort of lookup from the operator that holds the name. An operator other than the
// object and constant forms gets the general lookup by name.
IDENTIFIER_LOOKUP lookup_mode(uint32_t op_id)
{
    if (op_id == unresolved_object_access_id)
        return LOOKUP_OBJECT;
    if (op_id == unresolved_constant_access_id)
        return LOOKUP_CONSTANT;
    return LOOKUP_NAME;
}

// Splits the operators as lookup_mode does, so that the message names the sort of lookup that
// failed. A new form of unresolved access has to be added to both.
MESSAGE_NAME unresolved_key(uint32_t op_id)
{
    if (op_id == unresolved_object_access_id)
        return msg::VER_impossible_object_access;
    if (op_id == unresolved_constant_access_id)
        return msg::VER_impossible_cpp_cst_access;
    return msg::VER_impossible_access;
}

// The checks on a variable that an expression reads: temporary elements
// outside algorithms; inside one, only design constants and temporaries (a
// design constant of a type the algorithm may build warns).  The target of
// an assignment or an unknown is only checked outside algorithms.
uint32_t check_variable_use(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_VARIABLE& variable,
                            const LAZY_NODE_TEXT& expression)
{
    const bool temporary = is_temporary(variable);
    // Outside an algorithm the temporary role is the one thing checked here. The expression is
    // passed as a lazy text, so a variable that passes costs no text building.
    if (env.current_algorithm == nullptr)
        return temporary ? report(msg::VER_expression_use_a_temporary_element, expression.str(),
                                  name_of(variable.name, env))
                         : 0;
    // Inside an algorithm, temporaries and access targets are accepted whatever their constancy.
    // QOP_UNKNOWN_ACCESS relies on this: it sets defining_access before its operand is verified,
    // so a varying unknown does not reach the test below.
    if (env.defining_access != 0 || temporary)
        return 0;
    if (variable.constant_kind() != 2)
        return report(msg::VER_not_conception_or_temporary_variable, expression.str(),
                      name_of(variable.name, env));
    return env.check_algorithm_type(msg::VER_use_of_built_type_variable, variable.owner, false);
}

} // namespace

// ---------------------------------------------------------------- single objects

uint32_t verify_single_object(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& expression,
                              const TLM1_EXPRESSION& set)
{
    // The bounds come from `set`, while the messages cite `expression`; callers with a single node
    // pass it twice. Bounds of exactly 1 and 1 pass. For 0 to 1, the maximum is fine and the
    // minimum 0 is reported as too small; for 1 to 3, the maximum 3 is reported as too high.
    const int32_t most = set.max_cardinality(env);
    const int32_t least = set.min_cardinality(env);
    if (most == 1 && least == 1)
        return 0;
    const std::string text = verification_node_text(env, expression);
    // A negative maximum is not a small one: it is reported as too high, together with those above
    // 1.
    if (most > 1 || most < 0)
        return verification_report(msg::VER_cardinality_too_high, cardinality_text(most).c_str(),
                                   text.c_str(), 1);
    return verification_report(msg::VER_cardinality_too_small, cardinality_text(least).c_str(), text.c_str(),
                               1);
}

bool verify_object_access(const TLM1_EXPRESSION& expression, TLM1_VERIF_ENVIRONNEMENT& env)
{
    // Decides on the kind of access before looking at cardinalities, so an expression of another
    // kind gets one message and no cardinality check. The result is a yes or no: the message is
    // already reported, and the caller adds its own error, as QOP_INCLUDED_IN::verify does.
    switch (expression.op().access_kind()) {
    case ACCESS_OBJECT:
    case ACCESS_INTERFACE:
    case ACCESS_ALIAS:
        return verify_single_object(env, expression, expression) == 0;
    default:
        report(msg::VER_not_an_object_access_expression, verification_node_text(env, expression));
        return false;
    }
}

// ---------------------------------------------------------------- names

uint32_t QOP_UNRESOLVED_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                       TLM1_EXPRESSION& out) const
{
    // Replaces a bare name by the access it stands for, in three steps: verify the prefix and make
    // its item current, look the name up there, then build the node and fill the record according
    // to what was found. A failure gives back a node with this same operator and DOMAIN_ERROR.
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const uint32_t name = node.key().w1;
    const TLM1_EXPRESSION source_prefix = node.operand2();
    TLM1_EXPRESSION prefix;
    LOOKUP found;
    {
        // The block limits how long the prefix's item is current. The lookup must run inside it;
        // the checks after it must see the caller's type and object again.
        CURRENT_ITEMS_KEEPER keep(env);
        if (source_prefix) {
            const uint32_t errors = verify_operand(env, source_prefix, prefix);
            if (errors != 0) {
                // The node is rebuilt on the source prefix, and the record is cleared of what the
                // failed prefix left. The name is not looked up, so one bad prefix does not cause
                // a second message about the name.
                out = table.make_access(this, name, source_prefix.index());
                env.reset_record();
                env.result_domain = DOMAIN_ERROR;
                return errors;
            }
            // A prefix that is neither an object nor of a type, as the
            // argument of a function that does not exist: one error, named.
            if (!enter_designated_item(env))
                return report(msg::VER_impossible_object_access, verification_node_text(env, source_prefix));
        }
        found.kind =
            env.resolve_identifier(name, found.scope, bool(source_prefix), found.item, lookup_mode(id()));
    }

    // The record still describes the prefix. Without this reset its object name or type would pass
    // for that of the whole access in the cases that do not set them.
    env.reset_record();
    const LAZY_NODE_TEXT expression(env, node);
    const uint32_t prefix_index = prefix.index();
    uint32_t errors = 0;
    switch (found.kind) {
    // The type of an alias is the value of its binding, which QOP_OF_TYPE::verify fills while the
    // set of the alias is verified.
    case FOUND_BINDING: {
        out = table.make_access(&qop_alias_access, name, 0);
        env.result_domain = DOMAIN_OBJECT;
        env.object_type_name = static_cast<const TLM1_BINDING*>(found.item)->value;
        break;
    }
    case FOUND_INTERFACE: {
        out = table.make_access(&qop_interface_access, name, prefix_index);
        if (prefix)
            errors += verify_single_object(env, prefix, prefix);
        // The definition reached is that of the holder searched, or of the
        // prefix's type: the object's type for an interface of an object.
        const bool single = out.min_cardinality(env) == 1 && out.max_cardinality(env) == 1;
        // An interface stands for an object when the access, prefix included, reaches exactly one.
        // With bounds 0 to 1 the domain is DOMAIN_NONE, which QOP_CONTEXT::verify then refuses as
        // an object.
        env.result_domain = single ? DOMAIN_OBJECT : DOMAIN_NONE;
        env.object_type_name = out.object_type(env);
        if (env.current_algorithm == nullptr && is_temporary(*static_cast<const TLM_INTER*>(found.item)))
            errors +=
                report(msg::VER_expression_use_a_temporary_element, expression.str(), name_of(name, env));
        break;
    }
    case FOUND_VARIABLE: {
        const auto* variable = static_cast<const TLM1_VARIABLE*>(found.item);
        uint32_t object_node = prefix_index;
        // A variable of the global object written without a prefix gets an explicit access to that
        // object, so the new node states its holder. The check below tests `prefix`, not this
        // added node, so the implicit holder is not verified for cardinality.
        if (!prefix && found.scope == IN_GLOBAL_OBJECT) {
            const uint32_t global = env.name_table->intern(display_word(msg::INST_GLOBAL_OBJ_keyword));
            object_node = table.make_access(&qop_object_access, global, 0).index();
        }
        out = table.make_access(&qop_variable_access, name, object_node);
        if (prefix)
            errors += verify_single_object(env, prefix, prefix);
        env.constancy = static_cast<int8_t>(variable->constant_kind());
        env.result_domain = variable->domain();
        // The lookup gives a pointer to const, while the record holds a mutable one; the cast
        // changes no data here.
        env.last_variable = const_cast<TLM1_VARIABLE*>(variable);
        errors += check_variable_use(env, *variable, expression);
        break;
    }
    case FOUND_OBJECT: {
        const auto* object = static_cast<const TLM1_OBJECT*>(found.item);
        out = table.make_access(&qop_object_access, name, 0);
        env.result_domain = DOMAIN_OBJECT;
        env.object_type_name = object->type_name;
        // Recording the name, and not just the type, lets enter_designated_item make this very
        // object current when the access serves as a prefix.
        env.object_name = name;
        if (object->kind() == OBJECT_OF_ALGORITHM || object->kind() == OBJECT_MATCHED)
            errors += report(msg::VER_explicit_DO_access, name_of(name, env));
        break;
    }
    case FOUND_TYPE:
        out = table.make_access(&qop_type_access, name, 0);
        // A type sets no object name and no domain of its own. As a prefix it therefore leads to
        // the type branch of enter_designated_item.
        env.object_type_name = name;
        break;
    case FOUND_CONSTANT: {
        const auto* constant = static_cast<const TLM1_PRECOMP_CST*>(found.item);
        // An integer constant is replaced by its value: the text "12" becomes the integer node 12.
        // Other constants become a symbol access, whose domain is read from the node just made.
        if (constant->domain == PRECOMP_INTEGER) {
            out = table.make_integer_constant(precompilation_integer(name_of(constant->value, env)));
            env.result_domain = DOMAIN_INTEGER;
        } else {
            out = table.make_access(&qop_symbol_access, constant->value, 0);
            env.result_domain = out.domain(env);
        }
        env.constancy = 1;
        break;
    }
    default:
        out = table.make_access(this, name, prefix_index);
        env.result_domain = DOMAIN_ERROR;
        errors += report(unresolved_key(id()), expression.str());
        break;
    }
    return errors;
}

// ---------------------------------------------------------------- unknowns

namespace {

// Sets defining_access and pushes the context of an unknown; both are
// undone on every way out.
class UNKNOWN_SCOPE {
public:
    // The depth is read before the context is pushed, so the destructor goes back to the state
    // before this unknown, whatever was pushed above it.
    UNKNOWN_SCOPE(TLM1_VERIF_ENVIRONNEMENT& env, const std::string& unknown_text)
        : defining_(env.defining_access, 1), depth_(main_catalogue.context_depth())
    {
        main_catalogue.push_context(nullptr, 0, msg::VER_in_unknown_access, unknown_text.c_str());
    }
    UNKNOWN_SCOPE(const UNKNOWN_SCOPE&) = delete;
    UNKNOWN_SCOPE& operator=(const UNKNOWN_SCOPE&) = delete;
    ~UNKNOWN_SCOPE() { main_catalogue.pop_context_to(depth_); }

private:
    SCOPED_VALUE<uint8_t> defining_;
    uint32_t depth_;
};

} // namespace

uint32_t QOP_UNKNOWN_ACCESS::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    // The scope must live through the base verification: it lets check_variable_use accept a
    // varying variable inside an algorithm, and it places messages in the context of this unknown.
    UNKNOWN_SCOPE scope(env, verification_node_text(env, node));
    return QOP_WITH_ONE_EXPR::verify(node, env, out);
}

// The variable of an unknown is real.
uint32_t QOP_UNKNOWN_ACCESS::set_domain(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                        uint32_t domain) const
{
    // The domain is recorded even when it is refused. An integer variable is refused too: the test
    // asks for DOMAIN_REAL itself, with no conversion.
    env.result_domain = domain;
    if (domain == DOMAIN_REAL)
        return 0;
    const TLM1_EXPRESSION operand = env.expression_table->node(key.w1);
    return report(msg::VER_not_a_real_unknown_variable, verification_node_text(env, operand),
                  verification_domain_text(env, domain));
}

// An unknown is a variable access that varies (an algorithm may solve for constants).
uint32_t QOP_UNKNOWN_ACCESS::set_constancy(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                           int8_t constancy) const
{
    env.constancy = constancy;
    const TLM1_EXPRESSION operand = env.expression_table->node(key.w1);
    // At most one of the two messages is given. A literal of constancy 1 is refused here outside
    // an algorithm; inside one it passes this test and is refused below because it is not a
    // variable access.
    if (constancy != 0 && env.current_algorithm == nullptr)
        return report(msg::VER_non_variable_expression, verification_node_text(env, operand));
    if (operand.op().access_kind() != ACCESS_VARIABLE)
        return report(msg::VER_not_a_variable_access, verification_node_text(env, operand));
    return 0;
}

uint32_t QOP_UNKNOWN_ACCESS::set_unknown_flag(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                              uint8_t has_unknown) const
{
    // `has_unknown` tells whether the operand already holds an unknown. The flag is raised in
    // either case, so an enclosing expression sees that there is one.
    env.has_unknown = 1;
    if (has_unknown == 0)
        return 0;
    return report(msg::VER_two_unknowns, verification_node_text(env, env.expression_table->node(key.w1)));
}

// ---------------------------------------------------------------- contexts and sets

uint32_t QOP_CONTEXT::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                             TLM1_EXPRESSION& out) const
{
    CURRENT_ITEMS_KEEPER keep(env);
    const TLM1_EXPRESSION object = node.operand1();
    const TLM1_EXPRESSION body = node.operand2();
    TLM1_EXPRESSION new_object;
    // Starts as the source body, so that the node built at the end is complete even when the
    // object fails and the body is left unverified.
    TLM1_EXPRESSION new_body = body;
    uint32_t errors = verify_operand(env, object, new_object);
    if (errors == 0 && env.result_domain != DOMAIN_OBJECT)
        errors += report(msg::VER_impossible_object_access, verification_node_text(env, object));
    if (errors == 0) {
        // The record must be read before the body is verified, since verify_operand resets it. An
        // object found by name replaces the current object; otherwise its type becomes the current
        // type.
        if (env.object_name != 0) {
            env.current_object = environment_object(env, env.object_name);
            env.current_type = nullptr;
        } else {
            env.current_type = environment_type(env, env.object_type_name);
        }
        // The record is not reset afterwards: the domain and constancy left by the body are those
        // of the whole context expression.
        errors += verify_operand(env, body, new_body);
    } else {
        env.result_domain = DOMAIN_ERROR; // the body is not verified
    }
    keep.restore();
    out = env.expression_table->make_binary(this, new_object, new_body);
    return errors;
}

uint32_t QOP_ALIAS_CREATION::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                    TLM1_EXPRESSION& out) const
{
    const uint32_t alias = node.key().w1;
    // The name is declared before its set is verified, because QOP_OF_TYPE::verify stores the type
    // it finds in the top binding. The value is read back below through the index. This method
    // leaves the binding declared.
    const uint32_t binding = env.declare_name(alias);
    const TLM1_EXPRESSION set = node.operand2();
    TLM1_EXPRESSION new_set;
    const uint32_t errors = verify_operand(env, set, new_set);
    env.reset_record();
    env.object_type_name = env.bindings.element(binding)->value;
    out = env.expression_table->make_access(this, alias, new_set.index());
    return errors;
}

uint32_t QOP_OF_TYPE::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                             TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION set = node.operand1();
    TLM1_EXPRESSION type = node.operand2();
    // Null when no name is being bound; the typed set is then verified in the same way, but its
    // type is stored nowhere.
    TLM1_BINDING* top = env.top_binding();
    uint32_t errors = 0;
    uint32_t set_type = 0;
    if (set) {
        // Verifies from the node's own operand, not from `set`, which receives the result: input
        // and output must not be the same variable.
        errors += verify_operand(env, node.operand1(), set);
        set_type = env.object_type_name;
        // A type written alone in the place of the set is moved to the type operand. The message
        // is given, but its count is left out of the errors, so this form stays accepted. Below,
        // `type_name` then equals `set_type` and the subtype test is skipped.
        if (set.op().access_kind() == ACCESS_TYPE && !type) {
            type = set;
            set = TLM1_EXPRESSION();
            verification_report(msg::VER_old_fashion_type_access_expression, name_of(type.key().w1, env));
        } else if (set_type != 0 && set.op().access_kind() == ACCESS_INTERFACE) {
            // Gives the binding the type of the interface first; a type operand that is defined
            // overwrites it below with its own.
            if (top != nullptr)
                top->value = set_type;
        } else if (errors == 0) {
            errors += report(msg::VER_not_a_set_access, verification_node_text(env, set));
        }
    }
    uint32_t type_name = 0;
    if (type) {
        // A copy is needed because `type` receives the verified node while the source is still
        // being read.
        const TLM1_EXPRESSION source_type = type;
        const uint32_t type_errors = verify_operand(env, source_type, type);
        errors += type_errors;
        if (type_errors == 0) {
            type_name = type.object_type(env);
            const TLM1_TYPE* named = environment_type(env, type_name);
            if (named == nullptr) {
                errors += report(msg::VER_type_not_defined, name_of(type_name, env));
            } else {
                if (top != nullptr)
                    top->value = type_name;
                // The type must be the set's own or one derived from it. The test is skipped after
                // an earlier error, so that a faulty set does not also bring a subtype message.
                if (set_type != 0 && errors == 0 && type_name != set_type && !named->is_a(set_type))
                    errors +=
                        report(msg::VER_not_a_sub_type, name_of(type_name, env), name_of(set_type, env));
            }
        }
    }
    env.reset_record();
    // The stated type wins over that of the set, which serves when there is no type operand or
    // when it failed to verify.
    env.object_type_name = type_name != 0 ? type_name : set_type;
    out = env.expression_table->make_binary(this, set, type);
    return errors;
}

uint32_t QOP_VERIFYING::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                               TLM1_EXPRESSION& out) const
{
    // The count serves as the index of the innermost binding, 0 meaning none. It is taken before
    // the operands are verified, so a binding they declare does not shift it.
    const uint32_t binding = env.binding_count();
    const TLM1_EXPRESSION condition = node.operand2();
    TLM1_EXPRESSION new_set;
    uint32_t errors = verify_operand(env, node.operand1(), new_set);
    // Kept aside because the record is reset twice before the end, and a filtered set still has
    // the type of the set it filters.
    const uint32_t set_type = env.object_type_name;
    TLM1_EXPRESSION new_condition = condition;
    env.reset_record();
    errors += verify_expression_domain(condition, env, new_condition, DOMAIN_BOOLEAN);
    // Constancy 0 marks an expression that varies. Outside an algorithm such a filter is refused,
    // and the message cites both the condition and this operator's keyword.
    if (env.constancy == 0 && env.current_algorithm == nullptr)
        errors += report(msg::VER_non_constant_expression, verification_node_text(env, condition),
                         verification_keyword_text(*this));
    // The binding keeps the index of the verified condition, not of the source one.
    if (binding != 0)
        env.bindings.element(binding)->condition = new_condition.index();
    env.reset_record();
    env.object_type_name = set_type;
    out = env.expression_table->make_binary(this, new_set, new_condition);
    return errors;
}

uint32_t QOP_INCLUDED_IN::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const
{
    const TLM1_EXPRESSION set = node.operand2();
    TLM1_EXPRESSION new_element;
    uint32_t errors = verify_operand(env, node.operand1(), new_element);
    // The element must designate exactly one object. It is checked only once it verified without
    // error, and the message is already given when the count is raised.
    if (errors == 0 && !verify_object_access(new_element, env))
        ++errors;
    TLM1_EXPRESSION new_set;
    const uint32_t set_errors = verify_operand(env, set, new_set);
    errors += set_errors;
    // The set must be a type or interface access that has a type. The test reads the verified
    // node, because a bare name in the source has become its real access by then, and it reads the
    // record before the reset below.
    const uint32_t set_op = new_set.key().op;
    if (set_errors == 0 &&
        (env.object_type_name == 0 || (set_op != qop_type_access_id && set_op != qop_interface_access_id)))
        errors += report(msg::VER_not_a_set_access, verification_node_text(env, set));
    env.reset_record();
    env.result_domain = DOMAIN_BOOLEAN;
    out = env.expression_table->make_binary(this, new_element, new_set);
    return errors;
}

uint32_t QOP_CARDINAL::verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                              TLM1_EXPRESSION& out) const
{
    const TLM1_EXPRESSION operand = node.operand1();
    TLM1_EXPRESSION new_operand;
    uint32_t errors = verify_operand(env, operand, new_operand);
    // Only an interface can be counted: a type or a single named object is refused, with the
    // operator's keyword in the message.
    if (errors == 0 && new_operand.op().access_kind() != ACCESS_INTERFACE)
        errors += report(msg::VER_not_an_interface_access, verification_node_text(env, operand),
                         verification_keyword_text(*this));
    env.reset_record();
    // The result is an integer whatever the operand gave, so a refused operand does not bring a
    // further domain error in the enclosing expression.
    env.result_domain = DOMAIN_INTEGER;
    out = env.expression_table->make_unary(this, new_operand);
    return errors;
}
