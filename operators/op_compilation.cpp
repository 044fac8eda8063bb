// Compilation of expression nodes into level-0 instructions.
//
// Every class compiles its node bottom-up: its operands first, then its own
// instruction, appended to the instruction table of the environment's level-0
// tables.  A constant operand stays an immediate constant of the instruction
// that uses it and an attribute an attribute reference; only the entry point
// loads a value that is merely described.  A failure is reported once, where
// it is met, and answered DOMAIN_ERROR, which every caller passes up without a
// report of its own; the entry points then take back what was appended.
//
// Expansions over many objects build chains of one operator as deep as the
// objects are many (a sum, the failures of a study, a list of items, a list
// of actions): compile_chain walks them with a table of links instead of
// native recursion, in the order a recursive walk would take.
#include "operators/op_compilation.h"

#include <cstdio>
#include <string>
#include <vector>

#include "level0/engine/tlm_compiled.h"
#include "level1/check/object_control_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm1_object.h"
#include "operators/compilation_messages.h"
#include "operators/expression_list.h"
#include "operators/op_verification.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Kind 7 marks the target of an assignment, and the unused second operand of
// the conversions of a boolean list.
constexpr uint8_t OPERAND_TARGET = OPERAND_NONE;

uint32_t report_no_instruction(const TLM1_EXPRESSION& node, const TLM0_INST_ENVIRONNEMENT& env)
{
    const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(node, env.name_table);
    main_catalogue.report(msg::INST_no_level0_instruction, text.text() != nullptr ? text.text() : "");
    return DOMAIN_ERROR;
}

uint32_t report_not_defined(const std::string& name)
{
    main_catalogue.report(msg::VER_object_not_defined, name.c_str());
    return DOMAIN_ERROR;
}

const char* name_text(const TLM0_INST_ENVIRONNEMENT& env, uint32_t symbol)
{
    return env.name_table != nullptr ? env.name_table->text(symbol) : "";
}

TLM_OPERAND instruction_operand(uint32_t number) { return TLM_OPERAND::make(OPERAND_EXPRESSION, number); }

// Appends the instruction; the operand of its value.
TLM_OPERAND append(TLM0_INST_ENVIRONNEMENT& env, int32_t opcode, const TLM_OPERAND* first,
                   const TLM_OPERAND* second)
{
    return instruction_operand(
        env.level0_tables->instructions.add(TLM_EXPR(static_cast<uint16_t>(opcode), first, second)));
}

void append_action(TLM0_INST_ENVIRONNEMENT& env, const TLM_AFFECTATION& action)
{
    std::vector<TLM_AFFECTATION>& actions = env.level0_tables->affectations;
    actions.push_back(action);
    if (env.compile_destination != nullptr)
        env.compile_destination->push_back(static_cast<uint32_t>(actions.size()));
}

// Compiles an operand of `parent`; a missing one is reported against the parent.
uint32_t compile_operand(const TLM1_EXPRESSION& operand, const TLM1_EXPRESSION& parent,
                         TLM0_INST_ENVIRONNEMENT& env, TLM_OPERAND& out)
{
    if (!operand)
        return report_no_instruction(parent, env);
    return operand.op().compile(operand, env, out);
}

// What the tables held when a compilation started, to take back a failed one.
class CHECKPOINT {
public:
    explicit CHECKPOINT(const TLM0_INST_ENVIRONNEMENT& env)
        : instructions_(env.level0_tables != nullptr ? env.level0_tables->instructions.count() : 0),
          actions_(env.level0_tables != nullptr ? env.level0_tables->affectations.size() : 0),
          listed_(env.compile_destination != nullptr ? env.compile_destination->size() : 0)
    {
    }
    void restore(TLM0_INST_ENVIRONNEMENT& env) const
    {
        if (env.level0_tables == nullptr)
            return;
        env.level0_tables->instructions.truncate(instructions_);
        env.level0_tables->affectations.resize(actions_);
        if (env.compile_destination != nullptr && env.compile_destination->size() > listed_)
            env.compile_destination->resize(listed_);
    }

private:
    uint32_t instructions_;
    size_t actions_;
    size_t listed_;
};

// Compiles the node for an entry point; nothing without level-0 tables.
uint32_t compile_entry(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, TLM_OPERAND& out)
{
    if (env.level0_tables == nullptr)
        return report_no_instruction(node, env);
    return compile_operand(node, node, env, out);
}

// A node of a chain whose operand `nested` (1 or 2) is the next node of the
// chain, and the operand of its other operand once compiled.
struct CHAIN_LINK {
    TLM1_EXPRESSION node;
    uint8_t nested;
    TLM_OPERAND other;
};

// Compiles a node whose operands of the same operator continue it, down the
// chain without recursion and in the order of a recursive walk: a node's
// first operand, its second, then the node.  `item`(operand, parent, out)
// compiles an operand that does not continue the chain; `join`(node, first,
// second or null, out) makes the node's operand from its operands'.  Both
// answer DOMAIN_ERROR on failure, 0 otherwise.
template <class ITEM, class JOIN>
uint32_t compile_chain(const TLM1_EXPRESSION& node, bool two_operands, TLM_OPERAND& out, ITEM item, JOIN join)
{
    const uint32_t id = node.key().op;
    std::vector<CHAIN_LINK> links;
    TLM1_EXPRESSION n = node;
    for (;;) {
        const TLM1_EXPRESSION a = n.operand1();
        const TLM1_EXPRESSION b = n.operand2();
        uint8_t nested = 0;
        if (a && a.key().op == id)
            nested = 1;
        else if (two_operands && b && b.key().op == id)
            nested = 2;
        if (nested == 0)
            break;
        CHAIN_LINK link{n, nested, {}};
        if (nested == 2 && item(a, n, link.other) == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        links.push_back(link);
        n = nested == 1 ? a : b;
    }
    TLM_OPERAND first, second, value;
    if (item(n.operand1(), n, first) == DOMAIN_ERROR ||
        (two_operands && item(n.operand2(), n, second) == DOMAIN_ERROR))
        return DOMAIN_ERROR;
    if (join(n, first, two_operands ? &second : nullptr, value) == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        TLM_OPERAND joined;
        if (link->nested == 1) {
            if (two_operands && item(link->node.operand2(), link->node, link->other) == DOMAIN_ERROR)
                return DOMAIN_ERROR;
            if (join(link->node, value, two_operands ? &link->other : nullptr, joined) == DOMAIN_ERROR)
                return DOMAIN_ERROR;
        } else if (join(link->node, link->other, &value, joined) == DOMAIN_ERROR) {
            return DOMAIN_ERROR;
        }
        value = joined;
    }
    out = value;
    return 0;
}

// Compiles the items from the last to the first, each through `item`(position
// from 0, node, out), joined from the right into a list of `list_opcode`:
// (i1, (i2, ... (i(n-1), in))).
template <class ITEM>
uint32_t compile_right_list(const std::vector<TLM1_LIST_ENTRY>& items, int32_t list_opcode,
                            TLM0_INST_ENVIRONNEMENT& env, TLM_OPERAND& out, ITEM item)
{
    TLM_OPERAND right;
    for (size_t i = items.size(); i-- > 0;) {
        TLM_OPERAND left;
        if (item(i, items[i].node, left) == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        right = i + 1 == items.size() ? left : append(env, list_opcode, &left, &right);
    }
    out = right;
    return 0;
}

std::vector<TLM1_LIST_ENTRY> flattened(const TLM1_EXPRESSION& list)
{
    std::vector<TLM1_LIST_ENTRY> items;
    flatten_expression_list(list, items);
    return items;
}

// A literal: the immediate constant of the value its node holds.
template <class T, class V>
uint32_t compile_literal(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, TLM_OPERAND& out,
                         bool (TLM1_EXPRESSION::*value_of)(TLM1_ENVIRONNEMENT&, T&) const,
                         TLM_VALUE (*make)(V), uint32_t domain)
{
    T value{};
    (node.*value_of)(env, value);
    out = TLM_OPERAND::constant(make(static_cast<V>(value)));
    return domain;
}

// An object comparison: its value when it is known, as a literal.
uint32_t compile_object_comparison(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   TLM_OPERAND& out)
{
    uint8_t value = 0;
    if (!node.boolean_value(env, value))
        return report_no_instruction(node, env);
    out = TLM_OPERAND::constant(TLM_VALUE::of_boolean(value != 0));
    return DOMAIN_BOOLEAN;
}

} // namespace

// ---------------------------------------------------------------- entry points

uint32_t expression_to_level0(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env)
{
    const CHECKPOINT start(env);
    TLM_OPERAND described;
    uint32_t result = compile_entry(node, env, described);
    if (result == 0 && described.kind == OPERAND_EXPRESSION)
        return described.first();
    if (result == DOMAIN_OBJECT)
        std::fprintf(stderr, "%s line %u: Assertion <%s> failed\n", "tlm1_expression", 875u,
                     "incorrect_domain");
    if (result == 0 || result == DOMAIN_OBJECT) // an action, or an object: no value to load
        result = report_no_instruction(node, env);
    if (result == DOMAIN_ERROR) {
        start.restore(env);
        return 0;
    }
    const int32_t load = result == DOMAIN_BOOLEAN   ? OPC_BOOLEAN_ACCESS
                         : result == DOMAIN_INTEGER ? OPC_INTEGER_ACCESS
                         : result == DOMAIN_REAL    ? OPC_REAL_ACCESS
                                                    : OPC_SYMBOL_ACCESS;
    return append(env, load, &described, nullptr).first();
}

uint32_t compile_actions(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env)
{
    const CHECKPOINT start(env);
    TLM_OPERAND ignored;
    const uint32_t result = compile_entry(node, env, ignored);
    if (result == 0 && ignored.kind != OPERAND_EXPRESSION)
        return 0;
    if (result != DOMAIN_ERROR) // a value is no action
        report_no_instruction(node, env);
    start.restore(env);
    return 1;
}

// ---------------------------------------------------------------- the default: one instruction of the class

uint32_t TLM1_OPERATOR::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                TLM_OPERAND& out) const
{
    if (opcode() < 0 || id() == no_operator_id)
        return report_no_instruction(node, env);
    const auto item = [&env](const TLM1_EXPRESSION& operand, const TLM1_EXPRESSION& parent, TLM_OPERAND& d) {
        return compile_operand(operand, parent, env, d) == DOMAIN_ERROR ? DOMAIN_ERROR : 0u;
    };
    const auto join = [&env](const TLM1_EXPRESSION& n, const TLM_OPERAND& first, const TLM_OPERAND* second,
                             TLM_OPERAND& d) {
        d = append(env, n.op().opcode(), &first, second);
        return 0u;
    };
    return compile_chain(node, operand_count() > 1, out, item, join);
}

// ---------------------------------------------------------------- literals and accesses

uint32_t QOP_BOOLEAN_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                     TLM_OPERAND& out) const
{
    return compile_literal(node, env, out, &TLM1_EXPRESSION::boolean_value, &TLM_VALUE::of_boolean,
                           DOMAIN_BOOLEAN);
}

uint32_t QOP_INTEGER_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                     TLM_OPERAND& out) const
{
    return compile_literal(node, env, out, &TLM1_EXPRESSION::integer_value, &TLM_VALUE::of_integer,
                           DOMAIN_INTEGER);
}

uint32_t QOP_REAL_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                  TLM_OPERAND& out) const
{
    return compile_literal(node, env, out, &TLM1_EXPRESSION::real_value, &TLM_VALUE::of_real, DOMAIN_REAL);
}

uint32_t QOP_SYMBOL_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT&,
                                    TLM_OPERAND& out) const
{
    out = TLM_OPERAND::constant(TLM_VALUE::of_symbol(node.key().w1));
    return DOMAIN_ENUMERATED;
}

// The node the parameter record gives the parameter, compiled with the
// failure's name not substituted for "NM" the while; else the default of the
// code: true for the condition and the failure itself, 0.0 for the others.
uint32_t QOP_PARAM_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   TLM_OPERAND& out) const
{
    const uint32_t code = node.key().w1;
    const TLM1_EXPRESSION_TAB& table = *node.table();
    if (const uint32_t value = fiab_param_values[code]; value != 0) {
        const SCOPED_VALUE<uint32_t> model_name(fiab_param_values.words[FIAB_WORD_MODEL_NAME], 0);
        return compile_operand(table.node(value), node, env, out);
    }
    const bool condition = code == FIAB_WORD_CONDITION || code == FIAB_WORD_NM;
    return compile_operand(condition ? table.true_node() : table.real_zero_node(), node, env, out);
}

// {attribute, object number, attribute number}; the object is the one the
// node names, or the current one.  Answers the attribute's domain.
uint32_t QOP_VARIABLE_ACCESS::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                      TLM_OPERAND& out) const
{
    uint32_t object_name = 0;
    if (node.key().w2 != 0) {
        const TLM1_EXPRESSION object = node.operand2();
        if (object.op().access_kind() != ACCESS_OBJECT)
            return report_no_instruction(node, env);
        object_name = object.key().w1;
    } else if (env.current_object != nullptr) {
        object_name = env.current_object->name;
    } else if (env.level0_object != nullptr) {
        object_name = env.level0_object->name;
    } else {
        return report_no_instruction(node, env);
    }
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    const uint32_t object = env.level0_object_numbers.find(tables.objects, object_name);
    if (object == 0)
        return report_not_defined(name_text(env, object_name));
    const uint32_t name =
        env.name_table != nullptr ? expand_nm_symbol(node.key().w1, *env.name_table) : node.key().w1;
    TLM_COMPILED_OBJECT& record = tables.objects[object - 1];
    const TLM_COMPILED_ATTRIBUTE* attribute = tables.find_attribute(record, name);
    if (attribute == nullptr)
        return report_not_defined(std::string(name_text(env, name)) + "(" + name_text(env, object_name) +
                                  ")");
    if (attribute->domain == DOMAIN_NONE)
        return report_no_instruction(node, env);
    out = TLM_OPERAND::make(OPERAND_ATTRIBUTE, object,
                            static_cast<uint32_t>(attribute - record.attributes.data()) + 1);
    return attribute->domain;
}

uint32_t QOP_OBJECT_EQUAL::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   TLM_OPERAND& out) const
{
    return compile_object_comparison(node, env, out);
}

uint32_t QOP_OBJECT_NOT_EQUAL::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                       TLM_OPERAND& out) const
{
    return compile_object_comparison(node, env, out);
}

// ---------------------------------------------------------------- lists and choices

// The choices, joined from the right into a list of the form's list opcode,
// then {class opcode, selector, list}.
uint32_t QOP_GEN_IF::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                             TLM_OPERAND& out) const
{
    if (opcode() < 0)
        return report_no_instruction(node, env);
    const int32_t list_opcode = id() == qop_boolean_if_id   ? OPC_BOOL_SEPARATION
                                : id() == qop_integer_if_id ? OPC_INTEGER_SEPARATION
                                : id() == qop_real_if_id    ? OPC_REAL_SEPARATION
                                                            : OPC_SYMBOL_SEPARATION;
    TLM_OPERAND list, selector;
    const auto choice = [&](size_t, const TLM1_EXPRESSION& item, TLM_OPERAND& d) {
        return compile_operand(item, node, env, d) == DOMAIN_ERROR ? DOMAIN_ERROR : 0u;
    };
    if (compile_right_list(flattened(node.operand2()), list_opcode, env, list, choice) == DOMAIN_ERROR ||
        compile_operand(node.operand1(), node, env, selector) == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    out = append(env, opcode(), &selector, &list);
    return 0;
}

// A chain nested to the left, op(op(a1, a2), a3) ...; the result is the first
// argument's, so that a constant first argument is loaded at the end.
uint32_t QOP_GEN_MIN_MAX::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                  TLM_OPERAND& out) const
{
    if (opcode() < 0)
        return report_no_instruction(node, env);
    const std::vector<TLM1_LIST_ENTRY> arguments = flattened(node.operand1());
    const uint32_t first = compile_operand(arguments.front().node, node, env, out);
    if (first == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    for (size_t i = 1; i < arguments.size(); ++i) {
        TLM_OPERAND argument;
        if (compile_operand(arguments[i].node, node, env, argument) == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        out = append(env, opcode(), &out, &argument);
    }
    return first;
}

uint32_t QOP_ZEROARY_COMPUTATION::compile(const TLM1_EXPRESSION&, TLM0_INST_ENVIRONNEMENT& env,
                                          TLM_OPERAND& out) const
{
    out = append(env, opcode(), nullptr, nullptr);
    return DOMAIN_REAL;
}

// The arguments as a real list, each integer parameter converted to a real,
// then {law opcode, list}.
uint32_t QOP_REAL_RND_FCT::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   TLM_OPERAND& out) const
{
    DYNTAB<uint32_t> kinds;
    rnd_parameter_kinds(law(), kinds);
    const auto argument = [&](size_t position, const TLM1_EXPRESSION& item, TLM_OPERAND& d) -> uint32_t {
        if (compile_operand(item, node, env, d) == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        if (kinds.nb() != 0 && kinds.item(static_cast<uint32_t>(position % kinds.nb()) + 1) == DOMAIN_INTEGER)
            d = append(env, OPC_INTEGER_INTO_REAL, &d, nullptr);
        return 0u;
    };
    TLM_OPERAND list;
    if (compile_right_list(flattened(node.operand1()), OPC_REAL_SEPARATION, env, list, argument) ==
        DOMAIN_ERROR)
        return DOMAIN_ERROR;
    out = append(env, opcode(), &list, nullptr);
    return 0;
}

// {class opcode, k, items}: a boolean list as the integer list of its items,
// a single item converted to an integer.
uint32_t QOP_WITHIN::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                             TLM_OPERAND& out) const
{
    TLM_OPERAND k, items;
    if (compile_operand(node.operand1(), node, env, k) == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    const TLM1_EXPRESSION list = node.operand2();
    if (compile_operand(list, node, env, items) == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    if (!list.op().is_boolean_separation())
        items = append(env, OPC_BOOL_INTO_INTEGER, &items, nullptr);
    out = append(env, opcode(), &k, &items);
    return 0;
}

// An integer list of the items converted to integers; a nested boolean list
// is used as it is.
uint32_t QOP_BOOL_SEPARATION::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                      TLM_OPERAND& out) const
{
    const auto item = [&env](const TLM1_EXPRESSION& operand, const TLM1_EXPRESSION& parent,
                             TLM_OPERAND& d) -> uint32_t {
        if (compile_operand(operand, parent, env, d) == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        if (!operand.op().is_boolean_separation()) {
            const TLM_OPERAND unused = TLM_OPERAND::make(OPERAND_TARGET, 0);
            d = append(env, OPC_BOOL_INTO_INTEGER, &d, &unused);
        }
        return 0u;
    };
    const auto join = [&env](const TLM1_EXPRESSION&, const TLM_OPERAND& first, const TLM_OPERAND* second,
                             TLM_OPERAND& d) {
        d = append(env, OPC_INTEGER_SEPARATION, &first, second);
        return 0u;
    };
    return compile_chain(node, true, out, item, join);
}

// ---------------------------------------------------------------- actions

uint32_t QOP_ACTION_SEPARATION::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                        TLM_OPERAND&) const
{
    const auto action = [&env](const TLM1_EXPRESSION& operand, const TLM1_EXPRESSION& parent,
                               TLM_OPERAND& d) -> uint32_t {
        const uint32_t result = compile_operand(operand, parent, env, d);
        if (result == DOMAIN_ERROR)
            return DOMAIN_ERROR;
        if (result != 0 || d.kind == OPERAND_EXPRESSION) // a value is no action
            return report_no_instruction(operand, env);
        return 0u;
    };
    const auto nothing = [](const TLM1_EXPRESSION&, const TLM_OPERAND&, const TLM_OPERAND*, TLM_OPERAND&) {
        return 0u;
    };
    TLM_OPERAND ignored;
    return compile_chain(node, true, ignored, action, nothing);
}

// The value's instructions, then the action {1, object, attribute, value};
// the target attribute is marked as assigned by an action.
uint32_t QOP_ASSIGNATION::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                  TLM_OPERAND& out) const
{
    const uint32_t value = expression_to_level0(node.operand2(), env);
    if (value == 0)
        return DOMAIN_ERROR;
    const TLM1_EXPRESSION target = node.operand1();
    if (compile_operand(target, node, env, out) == DOMAIN_ERROR)
        return DOMAIN_ERROR;
    if (out.kind != OPERAND_ATTRIBUTE)
        return report_no_instruction(target, env);
    out.kind = OPERAND_TARGET;
    TLM_AFFECTATION action;
    action.kind = AFFECTATION_ASSIGNMENT;
    action.object = out.first();
    action.attribute = out.second();
    action.value = value;
    append_action(env, action);
    env.level0_tables->objects[action.object - 1].attributes[action.attribute - 1].variable = 1;
    return 0;
}

uint32_t QOP_RESOLVE_SYSTEM::compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                     TLM_OPERAND&) const
{
    const uint32_t system = env.level0_tables->systems.index_of(node.key().w1);
    if (system == 0)
        return report_not_defined(name_text(env, node.key().w1));
    TLM_AFFECTATION action;
    action.kind = AFFECTATION_SOLVE_SYSTEM;
    action.value = system;
    append_action(env, action);
    return 0;
}
