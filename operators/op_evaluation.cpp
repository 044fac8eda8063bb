// Values of expression nodes in an environment.
//
// Evaluation is partial: an unknown value gives false, and may hand back a
// reduced node -- an equivalent node of the environment's table in which every
// sub-expression that could be computed is a literal.  Reduced nodes are made
// only when the environment's reduce flag asks for them, except for the
// choice, the minimum and maximum of a list and the assignment, which always
// rebuild.  Every node made is hash-consed, so evaluating an expression again
// makes no new node.  Errors (a division by zero, a function outside its
// domain) are reported with the text of the expression and give false.
#include "operators/operator_classes.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "level0/engine/eval_expr.h"
#include "level0/sim/tlm_simulation.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/evaluation_messages.h"
#include "operators/expression_chain.h"
#include "operators/expression_list.h"
#include "operators/format_scan.h"
#include "operators/operator_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

using TAB = TLM1_EXPRESSION_TAB;

// ---------------------------------------------------------------- values by kind
// The four scalar kinds: uint8_t booleans, int32_t integers, double reals and
// uint32_t symbols, each with its value operation and its literal node.

bool value_of(const TLM1_EXPRESSION& n, TLM1_ENVIRONNEMENT& env, uint8_t& v, TLM1_EXPRESSION& r)
{
    return n.boolean_value(env, v, r);
}
bool value_of(const TLM1_EXPRESSION& n, TLM1_ENVIRONNEMENT& env, int32_t& v, TLM1_EXPRESSION& r)
{
    return n.integer_value(env, v, r);
}
bool value_of(const TLM1_EXPRESSION& n, TLM1_ENVIRONNEMENT& env, double& v, TLM1_EXPRESSION& r)
{
    return n.real_value(env, v, r);
}
bool value_of(const TLM1_EXPRESSION& n, TLM1_ENVIRONNEMENT& env, uint32_t& v, TLM1_EXPRESSION& r)
{
    return n.symbol_value(env, v, r);
}

TLM1_EXPRESSION_KEY literal_key(uint8_t v) { return boolean_key(v != 0 ? 1 : 0); }
TLM1_EXPRESSION_KEY literal_key(int32_t v) { return integer_key(v); }
TLM1_EXPRESSION_KEY literal_key(double v) { return real_key(v); }
TLM1_EXPRESSION_KEY literal_key(uint32_t v) { return {qop_symbol_access_id, v, 0}; }

template <class T> TLM1_EXPRESSION literal_node(TAB& table, T value)
{
    return table.insert_node(literal_key(value));
}

// Reports the key with the text of the expression shown; the negation of the
// report's answer (false for an error).
bool report_on(MESSAGE_KEY key, const TLM1_EXPRESSION& shown, const TLM1_ENVIRONNEMENT& env)
{
    const ZSTRING text = TAB::expression_text(shown, env.name_table);
    return !main_catalogue.report(key, text.text() != nullptr ? text.text() : "");
}
bool report_word_on(const uint32_t& key_word, const TLM1_EXPRESSION& shown, const TLM1_ENVIRONNEMENT& env)
{
    return report_on(MESSAGE_KEY(MESSAGE_KEY::from_symbol(key_word).text()), shown, env);
}

// ---------------------------------------------------------------- one operand

// The common rule of one-operand nodes: the operand's value by its kind, then
// the result by `compute` (which may report an error and answer false); an
// unknown operand whose reduced node differs gives {operator, reduced operand, 0}.
template <class OPERAND, class RESULT, class COMPUTE>
bool unary_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, RESULT& value,
                 TLM1_EXPRESSION& reduced, COMPUTE compute)
{
    const TLM1_EXPRESSION operand = node.operand1();
    TLM1_EXPRESSION operand_reduced = operand;
    OPERAND v{};
    if (value_of(operand, env, v, operand_reduced))
        return compute(v, value);
    if (env.reduce && !(operand_reduced == operand))
        reduced = env.expression_table->make_unary(&node.op(), operand_reduced);
    return false;
}

// Restores a flag of the environment when it goes out of scope.
class FLAG_RESTORER {
public:
    FLAG_RESTORER(uint8_t& flag, uint8_t value) : flag_(flag), saved_(flag) { flag_ = value; }
    FLAG_RESTORER(const FLAG_RESTORER&) = delete;
    FLAG_RESTORER& operator=(const FLAG_RESTORER&) = delete;
    ~FLAG_RESTORER() { flag_ = saved_; }

private:
    uint8_t& flag_;
    uint8_t saved_;
};

// The history operators (integral, time in state, realized): never known.
// Their operand is evaluated without the current values of variables, and
// stands as its literal when it is known.
template <class OPERAND>
bool history_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, TLM1_EXPRESSION& reduced)
{
    const TLM1_EXPRESSION operand = node.operand1();
    TLM1_EXPRESSION operand_reduced = operand;
    OPERAND v{};
    bool known;
    {
        const FLAG_RESTORER without_values(env.variable_values, 0);
        known = value_of(operand, env, v, operand_reduced);
    }
    TAB& table = *env.expression_table;
    if (known)
        operand_reduced = literal_node(table, v);
    if (env.reduce && !(operand_reduced == operand))
        reduced = table.make_unary(&node.op(), operand_reduced);
    return false;
}

// ---------------------------------------------------------------- two operands

template <class T> struct OPERANDS {
    TLM1_EXPRESSION a, b;   // the operands
    TLM1_EXPRESSION ra, rb; // their reduced nodes
    T va{}, vb{};
    bool ka = false, kb = false; // known
};

template <class T> OPERANDS<T> evaluate_operands(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env)
{
    OPERANDS<T> o;
    o.a = o.ra = node.operand1();
    o.b = o.rb = node.operand2();
    o.ka = value_of(o.a, env, o.va, o.ra);
    o.kb = value_of(o.b, env, o.vb, o.rb);
    return o;
}

// Neither value is known together: with the reduce flag, the node with known
// operands as literals and the others reduced, when anything changed.
template <class T>
void rebuild_binary(const TLM1_OPERATOR& op, const OPERANDS<T>& o, TLM1_ENVIRONNEMENT& env,
                    TLM1_EXPRESSION& reduced)
{
    if (!env.reduce || (!o.ka && !o.kb && o.ra == o.a && o.rb == o.b))
        return;
    TAB& table = *env.expression_table;
    reduced = table.make_binary(&op, o.ka ? literal_node(table, o.va) : o.ra,
                                o.kb ? literal_node(table, o.vb) : o.rb);
}

// What the evaluation of one operand gave: its value when known, else its
// reduced node (the operand itself when nothing was reduced).
template <class T> struct OPERAND_VALUE {
    TLM1_EXPRESSION node, reduced;
    T value{};
    bool known = false;
};

template <class T> OPERAND_VALUE<T> operand_value(const TLM1_EXPRESSION& operand, TLM1_ENVIRONNEMENT& env)
{
    OPERAND_VALUE<T> v;
    v.node = v.reduced = operand;
    v.known = value_of(operand, env, v.value, v.reduced);
    return v;
}

// Arithmetic and boolean connectives: both values combined; one known value
// that is the operator's absorbing element decides, a neutral one leaves the
// other operand (as its coefficient when it is the second).  Sums, products
// and conjunctions over many objects nest deeply: the nodes of the operator
// below this one are evaluated on a stack of their own (fold_operator_chain).
template <class T, class COMBINE>
bool combined_value(const QOP_WITH_TWO_EXPRS& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                    T& value, TLM1_EXPRESSION& reduced, COMBINE combine)
{
    const auto step = [&](const TLM1_EXPRESSION& n, const OPERAND_VALUE<T>& a, const OPERAND_VALUE<T>& b) {
        OPERAND_VALUE<T> r;
        r.node = r.reduced = n;
        if (a.known && b.known) {
            r.value = combine(a.value, b.value);
            r.known = true;
            return r;
        }
        OPERANDS<T> o;
        o.a = a.node;
        o.ra = a.reduced;
        o.va = a.value;
        o.ka = a.known;
        o.b = b.node;
        o.rb = b.reduced;
        o.vb = b.value;
        o.kb = b.known;
        if (o.ka != o.kb) {
            TAB& table = *env.expression_table;
            const T known = o.ka ? o.va : o.vb;
            // Only a literal the table holds already can be a standard node: never insert here.
            if (const uint32_t index = table.find(literal_key(known))) {
                const TLM1_EXPRESSION literal = table.node(index);
                if (op.is_absorbing_element(literal, table) && (o.ka || op.absorbs_on_both_sides())) {
                    r.value = known;
                    r.known = true;
                    return r;
                }
                if (env.reduce && op.is_neutral_element(literal, table)) {
                    r.reduced = o.ka ? op.coefficient_of_second(table, o.rb) : o.ra;
                    return r;
                }
            }
        }
        rebuild_binary(op, o, env, r.reduced);
        return r;
    };
    const OPERAND_VALUE<T> result = fold_operator_chain<OPERAND_VALUE<T>>(
        node, [&](const TLM1_EXPRESSION& operand) { return operand_value<T>(operand, env); }, step);
    if (result.known)
        value = result.value;
    else if (!(result.reduced == node))
        reduced = result.reduced;
    return result.known;
}

// Comparisons: known only when both operands are.
template <class T, class COMPARE>
bool compared_value(const TLM1_OPERATOR& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                    uint8_t& value, TLM1_EXPRESSION& reduced, COMPARE compare)
{
    const OPERANDS<T> o = evaluate_operands<T>(node, env);
    if (o.ka && o.kb) {
        value = compare(o.va, o.vb) ? 1 : 0;
        return true;
    }
    rebuild_binary(op, o, env, reduced);
    return false;
}

// ---------------------------------------------------------------- lists

// The nodes joined from the left with the operator: ((n1 op n2) op n3) ...
TLM1_EXPRESSION joined(TAB& table, const TLM1_OPERATOR& op, const std::vector<TLM1_EXPRESSION>& nodes)
{
    TLM1_EXPRESSION result = nodes.empty() ? TLM1_EXPRESSION() : nodes.front();
    for (size_t i = 1; i < nodes.size(); ++i)
        result = table.make_binary(&op, result, nodes[i]);
    return result;
}

// The conditional choice: the item the selector designates (the last one for
// a selector out of range), else the node with its choices reduced.
template <class T>
bool choice_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, T& value, TLM1_EXPRESSION& reduced)
{
    const TLM1_EXPRESSION selector = node.operand1();
    const TLM1_EXPRESSION choices = node.operand2();
    int32_t k = 0;
    TLM1_EXPRESSION selector_reduced = selector;
    if (selector.integer_value(env, k, selector_reduced)) {
        std::vector<TLM1_LIST_ENTRY> items;
        flatten_expression_list(choices, items);
        const TLM1_EXPRESSION chosen =
            k >= 1 && static_cast<size_t>(k) < items.size() ? items[k - 1].node : items.back().node;
        reduced = chosen;
        return value_of(chosen, env, value, reduced);
    }
    TAB& table = *env.expression_table;
    uint32_t index = 0;
    choices.constant_value(env, index);
    reduced = table.make_binary(&node.op(), selector, index != 0 ? table.node(index) : choices);
    return false;
}

// The minimum or maximum of a list: known when every argument is, else the
// node rebuilt with the known arguments as literals.
template <class T>
bool min_max_value(const QOP_GEN_MIN_MAX& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, T& value,
                   TLM1_EXPRESSION& reduced)
{
    std::vector<TLM1_LIST_ENTRY> entries;
    bool known = evaluate_expression_list(node.operand1(), entries, env);
    std::vector<T> values;
    for (const TLM1_LIST_ENTRY& e : entries) {
        // A real list takes its integer items widened.
        if (e.kind == TLM1_LIST_ENTRY::INTEGER)
            values.push_back(static_cast<T>(e.integer));
        else if (e.kind == TLM1_LIST_ENTRY::REAL && std::is_same_v<T, double>)
            values.push_back(static_cast<T>(e.real));
        else
            known = false;
    }
    if (known) {
        if constexpr (std::is_same_v<T, double>)
            op.reduce_reals(values.data(), static_cast<uint32_t>(values.size()), value);
        else
            op.reduce_integers(values.data(), static_cast<uint32_t>(values.size()), value);
        return true;
    }
    reduced = env.expression_table->make_unary(&op, rebuild_expression_list(entries, env));
    return false;
}

// An assignment has no value; its sides are reduced, the value side to its
// literal when it is known and `literal_value` is set.
template <class T>
bool assignment_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, TLM1_EXPRESSION& reduced,
                      bool literal_value)
{
    const TLM1_EXPRESSION target = node.operand1();
    const TLM1_EXPRESSION source = node.operand2();
    TLM1_EXPRESSION target_reduced = target, source_reduced = source;
    T v{};
    value_of(target, env, v, target_reduced);
    if (value_of(source, env, v, source_reduced) && literal_value)
        source_reduced = literal_node(*env.expression_table, v);
    if (!(target_reduced == target) || !(source_reduced == source))
        reduced = env.expression_table->make_binary(&node.op(), target_reduced, source_reduced);
    return false;
}

// ---------------------------------------------------------------- variables

// The variable's value while a simulation holds it, by kind.
void simulation_value(const TLM1_VARIABLE& v, const TLM1_ENVIRONNEMENT&, uint8_t& value)
{
    value = simulation_boolean_value(static_cast<uint32_t>(v.level0_index)) ? 1 : 0;
}
void simulation_value(const TLM1_VARIABLE& v, const TLM1_ENVIRONNEMENT&, int32_t& value)
{
    value = simulation_integer_value(static_cast<uint32_t>(v.level0_index));
}
void simulation_value(const TLM1_VARIABLE& v, const TLM1_ENVIRONNEMENT&, double& value)
{
    value = simulation_real_value(static_cast<uint32_t>(v.level0_index));
}
// A symbol of the simulation is found by its text in the name table, never added.
void simulation_value(const TLM1_VARIABLE& v, const TLM1_ENVIRONNEMENT& env, uint32_t& value)
{
    const char* text = simulation_symbol_value(static_cast<uint32_t>(v.level0_index));
    value = text != nullptr && env.name_table != nullptr ? env.name_table->find(text) : 0;
}

// The value of a variable: the running simulation's while the variable is
// bound to a level-0 attribute, else that of its instantiated value unless it
// is kept out of evaluation.
template <class T> bool variable_value(const TLM1_VARIABLE& v, TLM1_ENVIRONNEMENT& env, T& value)
{
    if (v.level0_index >= 0) {
        simulation_value(v, env, value);
        return true;
    }
    if (v.value.resolved == 0 || (v.flags & VARIABLE_NOT_EVALUATED) != 0)
        return false;
    const TLM1_EXPRESSION expression = env.expression_table->node(v.value.resolved);
    TLM1_EXPRESSION discarded = expression;
    return value_of(expression, env, value, discarded);
}

// Takes the variable out of the evaluation chain on every way out.
class CHAIN_EXIT {
public:
    explicit CHAIN_EXIT(TLM1_ENVIRONNEMENT& env) : env_(env) {}
    CHAIN_EXIT(const CHAIN_EXIT&) = delete;
    CHAIN_EXIT& operator=(const CHAIN_EXIT&) = delete;
    ~CHAIN_EXIT() { env_.leave_evaluation(); }

private:
    TLM1_ENVIRONNEMENT& env_;
};

template <class T> bool variable_access_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, T& value)
{
    TLM1_VARIABLE* variable = QOP_VARIABLE_ACCESS::find_object_variable(node, env);
    if (variable == nullptr || env.enter_evaluation(variable) == 0)
        return false;
    const CHAIN_EXIT exit(env);
    const uint32_t constant = variable->constant_kind();
    const bool readable = (constant != 0 && env.reduce) || constant == 2 ||
                          variable->role == ROLE_TEMPORARY || env.variable_values;
    return readable && variable_value(*variable, env, value);
}

// ---------------------------------------------------------------- formats

// The text of a formatted-text node; false when an argument is unknown or the
// format is refused.  Each conversion takes the next argument; one without
// argument writes nothing.
bool format_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, std::string& text)
{
    const SYMBOL_TAB* names = env.name_table;
    const char* format = names != nullptr ? names->text(node.key().w1) : "";
    std::vector<TLM1_LIST_ENTRY> arguments;
    if (node.key().w2 != 0 && !evaluate_expression_list(node.operand2(), arguments, env))
        return false;
    std::vector<FORMAT_PIECE> pieces;
    if (!scan_format(format, pieces))
        return false;
    size_t next = 0;
    for (const FORMAT_PIECE& piece : pieces) {
        if (piece.kind == FORMAT_PIECE::LITERAL) {
            text += piece.text;
            continue;
        }
        if (next >= arguments.size())
            continue;
        const TLM1_LIST_ENTRY& a = arguments[next++];
        switch (a.kind) {
        case TLM1_LIST_ENTRY::BOOLEAN:
            format_integer(piece, a.boolean != 0 ? 1 : 0, text);
            break;
        case TLM1_LIST_ENTRY::INTEGER:
            format_integer(piece, a.integer, text);
            break;
        case TLM1_LIST_ENTRY::REAL:
            format_real(piece, a.real, text);
            break;
        default:
            format_text(piece, names != nullptr ? names->text(a.symbol) : "", text);
            break;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- lists

void flatten_expression_list(const TLM1_EXPRESSION& list, std::vector<TLM1_LIST_ENTRY>& entries)
{
    // Lists nest deeply on their first operand: walk them with a stack of the
    // nodes still to visit, second operands below first ones.
    std::vector<TLM1_EXPRESSION> pending{list};
    while (!pending.empty()) {
        const TLM1_EXPRESSION n = pending.back();
        pending.pop_back();
        if (n.op().is_separation()) {
            pending.push_back(n.operand2());
            pending.push_back(n.operand1());
        } else {
            TLM1_LIST_ENTRY entry;
            entry.node = n;
            entries.push_back(entry);
        }
    }
}

bool evaluate_expression_list(const TLM1_EXPRESSION& list, std::vector<TLM1_LIST_ENTRY>& entries,
                              TLM1_ENVIRONNEMENT& env)
{
    entries.clear();
    flatten_expression_list(list, entries);
    bool all = true;
    for (TLM1_LIST_ENTRY& e : entries) {
        const TLM1_EXPRESSION item = e.node;
        TLM1_EXPRESSION r = item;
        bool known = false;
        uint32_t kind = TLM1_LIST_ENTRY::NOT_EVALUATED;
        switch (item.domain(env)) {
        case DOMAIN_NONE:
            break;
        case DOMAIN_BOOLEAN:
            known = item.boolean_value(env, e.boolean, r);
            kind = TLM1_LIST_ENTRY::BOOLEAN;
            break;
        case DOMAIN_INTEGER:
            known = item.integer_value(env, e.integer, r);
            kind = TLM1_LIST_ENTRY::INTEGER;
            break;
        case DOMAIN_REAL:
            known = item.real_value(env, e.real, r);
            kind = TLM1_LIST_ENTRY::REAL;
            break;
        default:
            known = item.symbol_value(env, e.symbol, r);
            kind = TLM1_LIST_ENTRY::SYMBOL;
            break;
        }
        if (known)
            e.kind = kind;
        else {
            e.node = r;
            all = false;
        }
    }
    return all;
}

TLM1_EXPRESSION rebuild_expression_list(const std::vector<TLM1_LIST_ENTRY>& entries, TLM1_ENVIRONNEMENT& env)
{
    TAB& table = *env.expression_table;
    std::vector<TLM1_EXPRESSION> nodes;
    nodes.reserve(entries.size());
    for (const TLM1_LIST_ENTRY& e : entries) {
        switch (e.kind) {
        case TLM1_LIST_ENTRY::BOOLEAN:
            nodes.push_back(literal_node(table, e.boolean));
            break;
        case TLM1_LIST_ENTRY::INTEGER:
            nodes.push_back(literal_node(table, e.integer));
            break;
        case TLM1_LIST_ENTRY::REAL:
            nodes.push_back(literal_node(table, e.real));
            break;
        case TLM1_LIST_ENTRY::SYMBOL:
            nodes.push_back(literal_node(table, e.symbol));
            break;
        default:
            nodes.push_back(e.node);
            break;
        }
    }
    return joined(table, qop_free_separation, nodes);
}

// ---------------------------------------------------------------- literals

bool QOP_BOOLEAN_ACCESS::boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, uint8_t& value,
                                       TLM1_EXPRESSION&) const
{
    value = node.key().w1 != 0 ? 1 : 0;
    return true;
}

bool QOP_INTEGER_ACCESS::integer_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, int32_t& value,
                                       TLM1_EXPRESSION&) const
{
    value = static_cast<int32_t>(node.key().w1);
    return true;
}

bool QOP_REAL_ACCESS::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, double& value,
                                 TLM1_EXPRESSION&) const
{
    const uint64_t bits = uint64_t(node.key().w2) << 32 | node.key().w1;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// Symbols, objects, aliases and types: the node's first word.
bool QOP_GEN_SYMBOL_ACCESS::symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, uint32_t& value,
                                         TLM1_EXPRESSION&) const
{
    value = node.key().w1;
    return true;
}

// Parameters, unknowns of equations, chance and dates have no value before a simulation.
bool QOP_PARAM_ACCESS::real_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&,
                                  TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_PARAM_ACCESS::boolean_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                     TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_UNKNOWN_ACCESS::real_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&,
                                    TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_ZEROARY_COMPUTATION::real_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&,
                                         TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_REAL_RND_FCT::real_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&,
                                  TLM1_EXPRESSION&) const
{
    return false;
}

// ---------------------------------------------------------------- one operand

bool QOP_BOOLEAN_NOT::boolean_value TLM1_SIG_boolean_value
{
    return unary_value<uint8_t>(node, env, value, reduced, [](uint8_t v, uint8_t& r) {
        r = v != 0 ? 0 : 1;
        return true;
    });
}
bool QOP_INTEGER_UNARY_MINUS::integer_value TLM1_SIG_integer_value
{
    return unary_value<int32_t>(node, env, value, reduced, [](int32_t v, int32_t& r) {
        r = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
        return true;
    });
}
bool QOP_REAL_UNARY_MINUS::real_value TLM1_SIG_real_value
{
    return unary_value<double>(node, env, value, reduced, [](double v, double& r) {
        r = -v;
        return true;
    });
}
// The most negative integer stays itself.
bool QOP_INTEGER_ABS::integer_value TLM1_SIG_integer_value
{
    return unary_value<int32_t>(node, env, value, reduced, [](int32_t v, int32_t& r) {
        r = v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
        return true;
    });
}
bool QOP_REAL_ABS::real_value TLM1_SIG_real_value
{
    return unary_value<double>(node, env, value, reduced, [](double v, double& r) {
        r = std::fabs(v);
        return true;
    });
}
bool QOP_BOOL_INTO_INTEGER::integer_value TLM1_SIG_integer_value
{
    return unary_value<uint8_t>(node, env, value, reduced, [](uint8_t v, int32_t& r) {
        r = v != 0 ? 1 : 0;
        return true;
    });
}
bool QOP_BOOL_INTO_REAL::real_value TLM1_SIG_real_value
{
    return unary_value<uint8_t>(node, env, value, reduced, [](uint8_t v, double& r) {
        r = v != 0 ? 1.0 : 0.0;
        return true;
    });
}
bool QOP_INTEGER_INTO_REAL::real_value TLM1_SIG_real_value
{
    return unary_value<int32_t>(node, env, value, reduced, [](int32_t v, double& r) {
        r = v;
        return true;
    });
}

// The functions report an argument outside their domain with the operand's text.
bool QOP_REAL_INTO_INTEGER::integer_value TLM1_SIG_integer_value
{
    return unary_value<double>(node, env, value, reduced, [&](double v, int32_t& r) {
        const uint32_t* error = compute(v, r);
        return error == nullptr || report_word_on(*error, node.operand1(), env);
    });
}
bool QOP_UNARY_REAL_COMPUTATION::real_value TLM1_SIG_real_value
{
    return unary_value<double>(node, env, value, reduced, [&](double v, double& r) {
        const uint32_t* error = compute(v, r);
        return error == nullptr || report_word_on(*error, node.operand1(), env);
    });
}

// The factorials are level 0's own; an n! beyond 32 bits stays unknown here
// (level 0 reports it when it computes it).
bool QOP_INTEGER_FACT::integer_value TLM1_SIG_integer_value
{
    return unary_value<int32_t>(node, env, value, reduced, [&](int32_t v, int32_t& r) {
        if (v < 0)
            return report_on(msg::INST_negative_fact, node.operand1(), env);
        int32_t factorial = 0;
        if (!tlm_factorial(v, factorial))
            return false;
        r = factorial;
        return true;
    });
}
bool QOP_INTEGER_LFACT::real_value TLM1_SIG_real_value
{
    return unary_value<int32_t>(node, env, value, reduced, [&](int32_t v, double& r) {
        if (v < 0)
            return report_on(msg::INST_negative_fact, node.operand1(), env);
        r = tlm_ln_factorial(v);
        return true;
    });
}

bool QOP_REAL_INTEGRAL::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double&,
                                   TLM1_EXPRESSION& reduced) const
{
    return history_value<double>(node, env, reduced);
}
bool QOP_BOOLEAN_ST_TIME::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double&,
                                     TLM1_EXPRESSION& reduced) const
{
    return history_value<uint8_t>(node, env, reduced);
}
bool QOP_BOOLEAN_REALIZED::boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint8_t&,
                                         TLM1_EXPRESSION& reduced) const
{
    return history_value<uint8_t>(node, env, reduced);
}

bool QOP_GEN_MIN_MAX::integer_value TLM1_SIG_integer_value
{
    return min_max_value(*this, node, env, value, reduced);
}
bool QOP_GEN_MIN_MAX::real_value TLM1_SIG_real_value
{
    return min_max_value(*this, node, env, value, reduced);
}

// ---------------------------------------------------------------- family evaluations

bool QOP_BINARY_ARITHMETIC::evaluate_integers TLM1_SIG_integer_value
{
    return combined_value<int32_t>(*this, node, env, value, reduced,
                                   [this](int32_t a, int32_t b) { return combine_integers(a, b); });
}
bool QOP_BINARY_ARITHMETIC::evaluate_reals TLM1_SIG_real_value
{
    return combined_value<double>(*this, node, env, value, reduced,
                                  [this](double a, double b) { return combine_reals(a, b); });
}

bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_booleans TLM1_SIG_boolean_value
{
    return combined_value<uint8_t>(*this, node, env, value, reduced, [this](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(compare_booleans(a, b) ? 1 : 0);
    });
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_integers TLM1_SIG_boolean_value
{
    return compared_value<int32_t>(*this, node, env, value, reduced,
                                   [this](int32_t a, int32_t b) { return compare_integers(a, b); });
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_reals TLM1_SIG_boolean_value
{
    return compared_value<double>(*this, node, env, value, reduced,
                                  [this](double a, double b) { return compare_reals(a, b); });
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_symbols TLM1_SIG_boolean_value
{
    return compared_value<uint32_t>(*this, node, env, value, reduced,
                                    [this](uint32_t a, uint32_t b) { return compare_symbols(a, b); });
}

// Both operands must designate an object; nothing is reduced.
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_objects(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                                      uint8_t& value, TLM1_EXPRESSION&) const
{
    const uint32_t a = node.operand1().object_value(env);
    if (a == 0)
        return false;
    const uint32_t b = node.operand2().object_value(env);
    if (b == 0)
        return false;
    value = compare_objects(a, b) ? 1 : 0;
    return true;
}

// The typed arithmetic and comparisons take their value from the family evaluation of their kind.
#define TLM1_VALUE_BY(cls, op, evaluation)                                                                   \
    TLM1_RET_##op cls::op TLM1_SIG_##op { return evaluation TLM1_ARGS_##op; }
TLM1_VALUE_BY(QOP_INTEGER_PLUS, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_MINUS, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_MUL, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_REAL_PLUS, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_MINUS, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_MUL, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_BOOLEAN_OR, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_AND, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_EQUAL, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_NOT_EQUAL, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_INTEGER_EQUAL, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_NOT_EQUAL, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_GREATER, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_GREATER_OR_EQ, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_LESS, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_LESS_OR_EQ, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_REAL_EQUAL, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_NOT_EQUAL, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_GREATER, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_GREATER_OR_EQ, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_LESS, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_LESS_OR_EQ, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_SYMBOL_EQUAL, boolean_value, evaluate_symbols)
TLM1_VALUE_BY(QOP_SYMBOL_NOT_EQUAL, boolean_value, evaluate_symbols)
TLM1_VALUE_BY(QOP_OBJECT_EQUAL, boolean_value, evaluate_objects)
TLM1_VALUE_BY(QOP_OBJECT_NOT_EQUAL, boolean_value, evaluate_objects)
#undef TLM1_VALUE_BY

// ---------------------------------------------------------------- typed arithmetic

namespace {

// Division and remainder: a known zero divisor is an error, a known zero
// dividend gives zero whatever the divisor.
template <class T, class DIVIDE>
bool quotient_value(const TLM1_OPERATOR& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, T& value,
                    TLM1_EXPRESSION& reduced, DIVIDE divide)
{
    const OPERANDS<T> o = evaluate_operands<T>(node, env);
    if (o.kb && o.vb == T(0))
        return report_on(msg::INST_divison_by_zero, node, env);
    if (o.ka && (o.kb || o.va == T(0))) {
        value = o.kb ? divide(o.va, o.vb) : T(0);
        return true;
    }
    rebuild_binary(op, o, env, reduced);
    return false;
}

} // namespace

// The remainder has the sign of the dividend; INT32_MIN % -1 (which traps on
// the machine) is 0.
bool QOP_INTEGER_MODULO::integer_value TLM1_SIG_integer_value
{
    return quotient_value(*this, node, env, value, reduced,
                          [](int32_t a, int32_t b) { return b == -1 ? 0 : a % b; });
}
bool QOP_REAL_DIV::real_value TLM1_SIG_real_value
{
    return quotient_value(*this, node, env, value, reduced, [](double a, double b) { return a / b; });
}

// a ** b.  A zero base decides nothing while the exponent is unknown (0 ** y
// fails for y <= 0 when it is computed); a negative base with a fractional
// exponent is reported as a division by zero.
bool QOP_REAL_POWER::real_value TLM1_SIG_real_value
{
    const OPERANDS<double> o = evaluate_operands<double>(node, env);
    if (o.ka && o.kb) {
        if ((o.va == 0.0 && o.vb < 0.0) || (o.va < 0.0 && std::fmod(o.vb, 1.0) != 0.0))
            return report_on(msg::INST_divison_by_zero, node, env);
        value = std::pow(o.va, o.vb);
        return true;
    }
    if (o.ka && o.va == 1.0) {
        value = 1.0;
        return true;
    }
    if (o.kb && o.vb == 0.0) {
        value = 1.0;
        return true;
    }
    if (o.kb && o.vb == 1.0) {
        reduced = o.ra;
        return false;
    }
    rebuild_binary(*this, o, env, reduced);
    return false;
}

// ---------------------------------------------------------------- choice, within, assignment

bool QOP_BOOLEAN_IF::boolean_value TLM1_SIG_boolean_value { return choice_value(node, env, value, reduced); }
bool QOP_INTEGER_IF::integer_value TLM1_SIG_integer_value { return choice_value(node, env, value, reduced); }
bool QOP_REAL_IF::real_value TLM1_SIG_real_value { return choice_value(node, env, value, reduced); }
bool QOP_SYMBOL_IF::symbol_value TLM1_SIG_symbol_value { return choice_value(node, env, value, reduced); }

// At least k of the items are true.  The items are walked once: the true ones
// count towards k, the false ones drop out, the undecided ones (reduced) make
// the reduced node.  While k is unknown the true items stay in the list as
// TRUE, since they still count against it.
bool QOP_WITHIN::boolean_value TLM1_SIG_boolean_value
{
    TAB& table = *env.expression_table;
    const TLM1_EXPRESSION k_node = node.operand1();
    TLM1_EXPRESSION k_reduced = k_node;
    int32_t k = 0;
    const bool k_known = k_node.integer_value(env, k, k_reduced);
    if (k_known && k < 1) {
        value = 1;
        if (env.reduce)
            reduced = table.true_node();
        return true;
    }
    std::vector<TLM1_LIST_ENTRY> items;
    flatten_expression_list(node.operand2(), items);
    int32_t t = 0;
    std::vector<TLM1_EXPRESSION> kept; // undecided items, and true ones while k is unknown
    for (const TLM1_LIST_ENTRY& item : items) {
        TLM1_EXPRESSION r = item.node;
        uint8_t v = 0;
        if (!item.node.boolean_value(env, v, r))
            kept.push_back(r);
        else if (v != 0) {
            ++t;
            if (!k_known)
                kept.push_back(table.true_node());
        }
    }
    if (!k_known) {
        if (env.reduce)
            reduced = kept.empty()
                          ? table.make_binary(&qop_integer_less_or_eq, k_reduced, table.integer_zero_node())
                          : table.make_binary(this, k_reduced, joined(table, qop_free_separation, kept));
        return false;
    }
    const int64_t r = int64_t(k) - t;
    const int64_t u = static_cast<int64_t>(kept.size());
    if (r <= 0 || r > u) {
        value = r <= 0 ? 1 : 0;
        if (env.reduce)
            reduced = value ? table.true_node() : table.false_node();
        return true;
    }
    if (!env.reduce)
        return false;
    if (r == 1)
        reduced = joined(table, qop_boolean_or, kept);
    else if (r == u)
        reduced = joined(table, qop_boolean_and, kept);
    else
        reduced = table.make_binary(this, table.make_integer_constant(static_cast<int32_t>(r)),
                                    joined(table, qop_free_separation, kept));
    return false;
}

bool QOP_ASSIGNATION::integer_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, int32_t&,
                                    TLM1_EXPRESSION& reduced) const
{
    return assignment_value<int32_t>(node, env, reduced, true);
}
bool QOP_ASSIGNATION::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double&,
                                 TLM1_EXPRESSION& reduced) const
{
    return assignment_value<double>(node, env, reduced, true);
}
bool QOP_ASSIGNATION::boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint8_t&,
                                    TLM1_EXPRESSION& reduced) const
{
    return assignment_value<uint8_t>(node, env, reduced, true);
}
bool QOP_ASSIGNATION::symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t&,
                                   TLM1_EXPRESSION& reduced) const
{
    return assignment_value<uint32_t>(node, env, reduced, false);
}

// ---------------------------------------------------------------- variables and formats

bool QOP_VARIABLE_ACCESS::integer_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, int32_t& value,
                                        TLM1_EXPRESSION&) const
{
    return variable_access_value(node, env, value);
}
bool QOP_VARIABLE_ACCESS::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double& value,
                                     TLM1_EXPRESSION&) const
{
    return variable_access_value(node, env, value);
}
bool QOP_VARIABLE_ACCESS::boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint8_t& value,
                                        TLM1_EXPRESSION&) const
{
    return variable_access_value(node, env, value);
}
bool QOP_VARIABLE_ACCESS::symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& value,
                                       TLM1_EXPRESSION&) const
{
    return variable_access_value(node, env, value);
}

ZSTRING QOP_FORMAT::text_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    std::string text;
    return format_value(node, env, text) ? ZSTRING(text.c_str()) : ZSTRING();
}

// The text interned in the name table; a text that came out empty has no symbol.
bool QOP_FORMAT::symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& value,
                              TLM1_EXPRESSION&) const
{
    std::string text;
    if (!format_value(node, env, text) || text.empty() || env.name_table == nullptr)
        return false;
    const uint32_t symbol = env.name_table->intern(text.c_str());
    if (symbol == 0)
        return false;
    value = symbol;
    return true;
}
