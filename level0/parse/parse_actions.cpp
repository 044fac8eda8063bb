// The semantic operations of the level-0 grammar over the bound parse
// context and the grammar's work records; see parse_actions.h.
#include "level0/parse/parse_actions.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/parse/tlm0_grammar.h"
#include "support/messages/message_catalogue.h"

namespace {

// Reads the bound symbol table, so messages can name a symbol only while tlm0_symbols points to
// the table that numbered it.
const char* text_of(uint32_t symbol) { return tlm0_symbols->text(symbol); }

PARSE_OPERAND expression_operand(uint32_t n)
{
    // The operand takes its line from the stored node, so an operator built later over it still
    // knows where its source stood.
    return PARSE_OPERAND::expression(n, tlm0_expressions->node(n).line);
}

// A new node of the opcode over expressions a and b (b 0: none).
uint32_t node_over(uint16_t opcode, uint32_t a, uint32_t b, uint32_t line)
{
    // Node number 0 stands for no expression; a default operand then takes its place, which is how
    // the unary minus calls below leave out their second operand.
    const PARSE_OPERAND second = b != 0 ? expression_operand(b) : PARSE_OPERAND();
    return grammar_make_operator(opcode, expression_operand(a), second, line).node();
}

uint32_t node_line(uint32_t n) { return tlm0_expressions->node(n).line; }

} // namespace

// ----------------------------------------------------------- expressions

PARSE_OPERAND grammar_make_operator(uint16_t opcode, const PARSE_OPERAND& first, const PARSE_OPERAND& second,
                                    uint32_t line)
{
    return tlm0_expressions->make_operator(opcode, first, second, line);
}

uint32_t grammar_store(const PARSE_OPERAND& operand) { return tlm0_expressions->store(operand); }

PARSE_OPERAND grammar_boolean(bool value, uint32_t line) { return make_boolean_constant(value, line); }
// Integer, real and symbol constants receive no line from the caller and pass 0, unlike booleans
// and names.
PARSE_OPERAND grammar_integer(int32_t value) { return make_integer_constant(value, 0); }
PARSE_OPERAND grammar_real(double value) { return make_real_constant(value, 0); }
PARSE_OPERAND grammar_symbol(uint32_t symbol) { return make_symbol_constant(symbol, 0); }
PARSE_OPERAND grammar_name(uint32_t object, uint32_t attribute, uint32_t line)
{
    return make_name(object, attribute, line);
}

void grammar_set_global_object(uint32_t name) { tlm0_expressions->set_global_object(name); }

// ------------------------------------------------------------------ items

void start_item(uint32_t name, ATTRIBUTE_KIND kind)
{
    // The whole record is reset first, because the setters below take a nonzero field as already
    // declared; a leftover value would be reported as a second declaration. The object name is
    // copied from current_object, which must therefore be set before its items start.
    current_item = TLM0_PARSE_ITEM();
    current_item.name = name;
    current_item.object = current_object.name;
    current_item.line = scan_line;
    current_item.kind = kind;
}

// The first value wins: a second one is reported and leaves the item unchanged. The
// reinitialisation flag is tested before the value, so an item that has one gets that message
// whatever the second declaration is.
void set_value(TLM0_PARSE_ITEM& item, uint32_t expression, uint8_t reinitialisation, const char* qualifier)
{
    if (item.reinitialisation) {
        l0_report(msg::SCAN_attribute_reinit_declared_twice, static_cast<int>(item.line), text_of(item.name));
    } else if (item.value != 0) {
        l0_report(msg::SCAN_attribute_value_declared_twice, static_cast<int>(item.line), text_of(item.name),
                  qualifier);
    } else {
        item.reinitialisation = reinitialisation;
        item.value = expression;
        item.first_value = expression;
    }
}

// Unlike set_value, the last label wins. 0 means none was given and leaves the item alone; the
// message is issued before the assignment because it quotes the label about to be replaced.
void set_label(TLM0_PARSE_ITEM& item, uint32_t label)
{
    if (label == 0)
        return;
    if (item.label != 0)
        l0_report(msg::SCAN_attribute_label_declared_twice, static_cast<int>(item.line), text_of(item.name),
                  text_of(item.label));
    item.label = label;
}

// The last domain wins, and 0 is ignored. The error code -1 is not 0, so it is stored like a
// domain and makes add_item refuse the item.
void set_domain(TLM0_PARSE_ITEM& item, int32_t domain)
{
    if (domain == 0)
        return;
    if (item.domain != 0)
        l0_report(msg::SCAN_attribute_domain_declared_twice, static_cast<int>(item.line), text_of(item.name));
    item.domain = domain;
}

void add_symbolic_value(TLM0_PARSE_ITEM& item, uint32_t symbol) { item.symbolic_values.add(symbol); }

void add_item(const TLM0_PARSE_ITEM& item)
{
    // The name is checked against the attributes already in current_object, so of two items with
    // one name the first stays and the second is dropped.
    if (current_object.find_attribute(item.name) != nullptr) {
        l0_report(msg::SCAN_attribute_declared_twice, static_cast<int>(item.line), text_of(item.name));
        return;
    }
    // An item with no domain, or with one marked as an error, never enters the object.
    if (item.domain == DOMAIN_NONE || item.domain == DOMAIN_ERROR_SIGNED) {
        l0_report(msg::SCAN_attribute_domain_unknown, static_cast<int>(item.line), text_of(item.name));
        return;
    }
    current_object.attributes.add(item);
}

// ---------------------------------------------------------------- objects

void set_object_description(uint32_t description, uint32_t line)
{
    if (current_object.description != 0)
        l0_report(msg::SCAN_description_declared_twice, static_cast<int>(line));
    current_object.description = description;
}

void add_interface(const PARSE_INTERFACE& interface) { current_object.interfaces.add(interface); }

// ----------------------------------------------------------------- groups

void init_group_sets(PARSE_PARAM& context)
{
    // Set numbers start at 1, so a nonzero default set shows that this context is already
    // initialised, and a repeated call does nothing.
    if (context.default_group_set != 0)
        return;
    // The group of the rules that name no group is group 1, the group of all
    // rules group 2, as in the tables the instantiation fills.
    context.group_without_name_key = context.symbols.intern(msg::TLM0_group_without_name);
    context.group_all_key = context.symbols.intern(msg::TLM0_group_all);
    context.group_without_name = context.declare_group(context.group_without_name_key, 0, 0);
    context.group_all = context.declare_group(context.group_all_key, 0, 0);

    // The helpers called below work on the bound context and symbol table, which may not be those
    // of the argument. Both pointers are switched for the calls and then put back, so the caller's
    // binding is unchanged on return.
    PARSE_PARAM* const bound = tlm0_context;
    SYMBOL_TAB* const bound_symbols = tlm0_symbols;
    tlm0_context = &context;
    tlm0_symbols = &context.symbols;
    PARSE_GROUP_SET standard;
    // The order of these two calls does not matter: the insertion sorts, giving the list 1, 2.
    add_group_to_list(0, context.group_all_key, standard);
    add_group_to_list(0, context.group_without_name_key, standard);
    context.default_group_set = close_group_list(standard);
    tlm0_context = bound;
    tlm0_symbols = bound_symbols;
}

void rename_standard_groups(PARSE_PARAM& context)
{
    // Without a call to init_group_sets there are no standard groups to rename.
    if (context.group_all_key == 0)
        return;
    const MESSAGE_NAME keys[2] = {msg::TLM0_group_all, msg::TLM0_group_without_name};
    const uint32_t symbols[2] = {context.group_all_key, context.group_without_name_key};
    for (int i = 0; i < 2; ++i) {
        // Until now the two symbols carry the message keys as their text; the word in the
        // catalogue's current language replaces it. The two arrays must stay in the same order,
        // since index i pairs a key with its symbol.
        const char* word = level0_keyword_catalogue.text(keys[i], level0_keyword_catalogue.language);
        context.symbols.rename(context.symbols.text(symbols[i]), word);
    }
}

void add_group_to_list(uint32_t line, uint32_t name, PARSE_GROUP_SET& list)
{
    // An unknown name is reported and skipped, while the groups already in the list stay. Keeping
    // the list sorted lets close_group_list compare sets element by element.
    const uint32_t group = tlm0_context->find_group(name);
    if (group == 0) {
        l0_report(msg::SCAN_unknown_subset, static_cast<int>(line), text_of(name));
        return;
    }
    if (!list.groups.insert_sorted(group))
        l0_report(msg::SCAN_subset_added_twice, static_cast<int>(line), text_of(name));
}

// Gives equal lists one number. The list must be sorted, as add_group_to_list leaves it: groups
// entered as 5, 2 and as 2, 5 both become 2, 5 and share a set.
uint32_t close_group_list(const PARSE_GROUP_SET& list)
{
    DYNTAB<PARSE_GROUP_SET>& sets = tlm0_context->group_sets;
    for (uint32_t i = 1; i <= sets.nb(); ++i) {
        const PARSE_LIST& groups = sets.item(i).groups;
        // The sizes are compared first, so std::equal never reads past the end of the shorter
        // list.
        if (groups.nb() == list.groups.nb() &&
            std::equal(groups.data(), groups.data() + groups.nb(), list.groups.data()))
            return i;
    }
    const uint32_t number = sets.add(list);
    // Only a new set is recorded in its groups; a set found above was recorded when it was added,
    // and doing it again would duplicate its number there.
    for (uint32_t i = 1; i <= list.groups.nb(); ++i)
        tlm0_context->groups.item(list.groups.item(i)).group_sets.add(number);
    return number;
}

void set_rule_groups(PARSE_RULE& rule, uint32_t line, uint32_t group_set)
{
    // The first group set of a rule is kept. An argument of 0 selects the default set, so a rule
    // that names no group still gets a nonzero number, and a later call is reported.
    if (rule.group_set != 0) {
        l0_report(msg::SCAN_subset_declared_twice, static_cast<int>(line));
        return;
    }
    rule.group_set = group_set != 0 ? group_set : tlm0_context->default_group_set;
}

// ------------------------------------------------------------------ rules

void start_transition(TRANSITION_KIND kind)
{
    current_transition = PARSE_TRANSITION();
    current_transition.kind = kind;
    // Actions that follow go straight into current_transition through this pointer, until
    // something else redirects it.
    action_target = &current_transition.actions;
}

void add_transition(const PARSE_TRANSITION& transition)
{
    current_occurrence_rule.transitions.add(transition);
}

void add_action(const PARSE_CONSEQUENT& action)
{
    // A target must have been chosen beforehand, as start_transition does.
    assert(action_target != nullptr);
    action_target->add(action);
}

// -------------------------------------------------------------- equations

uint32_t declare_unknown(uint32_t line, uint32_t object, uint32_t attribute)
{
    // The number returned is the term's index in equation_unknowns. Linear forms chain terms by
    // such indices through next, with 0 ending the chain. Coefficient, sign and link are not set
    // here.
    PARSE_WORK_TERM term;
    term.line = line;
    term.object = object;
    term.attribute = attribute;
    return equation_unknowns.add(term);
}

void negate_terms(PARSE_LINEAR_FORM& form)
{
    // The constant is an expression number whose sign is the sign of the term: 7 means plus node
    // 7, -7 minus node 7, and 0 no constant. Negating a form thus flips signs and builds no
    // expression node.
    form.constant = -form.constant;
    for (uint32_t t = form.first_term; t != 0; t = equation_unknowns.item(t).next)
        equation_unknowns.item(t).negated ^= 1;
}

void add_constant_term(PARSE_LINEAR_FORM& form, int32_t expression)
{
    const int32_t c = form.constant;
    if (c == 0) {
        form.constant = expression;
        return;
    }
    if (expression == 0)
        return;
    // The magnitudes are the node numbers. With c = -7 and expression = -4, a node for 7 + 4 is
    // built and its number stored negative. With c = -7 and expression = 4, the node is 4 - 7 and
    // its number is stored positive, the sign being inside the expression.
    const uint32_t mc = static_cast<uint32_t>(std::abs(c));
    const uint32_t me = static_cast<uint32_t>(std::abs(expression));
    if ((c < 0) == (expression < 0)) {
        const int32_t sum = static_cast<int32_t>(node_over(OPC_GEN_PLUS, mc, me, node_line(mc)));
        form.constant = c < 0 ? -sum : sum;
    } else {
        const uint32_t positive = c > 0 ? mc : me;
        const uint32_t negative = c > 0 ? me : mc;
        form.constant = static_cast<int32_t>(node_over(OPC_GEN_MINUS, positive, negative, node_line(mc)));
    }
}

// Merges right into left by relinking its terms, not copying them, so the chain of right must not
// be used afterwards.
void add_terms(PARSE_LINEAR_FORM& left, const PARSE_LINEAR_FORM& right)
{
    add_constant_term(left, right.constant);
    uint32_t t = right.first_term;
    while (t != 0) {
        // The link is read now because appending the term to left clears it.
        const uint32_t next = equation_unknowns.item(t).next;
        // If no term has the same object and attribute, the search ends with last on the tail of
        // left, where the term is then appended.
        uint32_t last = 0;
        uint32_t same = 0;
        for (uint32_t l = left.first_term; l != 0; l = equation_unknowns.item(l).next) {
            last = l;
            const PARSE_WORK_TERM& lt = equation_unknowns.item(l);
            const PARSE_WORK_TERM& rt = equation_unknowns.item(t);
            if (lt.object == rt.object && lt.attribute == rt.attribute) {
                same = l;
                break;
            }
        }
        if (same != 0) {
            // The two coefficients are added with their signs.
            PARSE_WORK_TERM& lt = equation_unknowns.item(same);
            const PARSE_WORK_TERM& rt = equation_unknowns.item(t);
            // With equal signs the magnitudes are added and the flag stays: -a and -b give -(a +
            // b). With opposite signs the negated coefficient is subtracted from the other, so -a
            // and +b give b - a, and the flag is cleared.
            if (lt.negated == rt.negated) {
                lt.coefficient =
                    node_over(OPC_GEN_PLUS, lt.coefficient, rt.coefficient, node_line(lt.coefficient));
            } else {
                const uint32_t positive = lt.negated ? rt.coefficient : lt.coefficient;
                const uint32_t negative = lt.negated ? lt.coefficient : rt.coefficient;
                lt.coefficient = node_over(OPC_GEN_MINUS, positive, negative, node_line(lt.coefficient));
                lt.negated = 0;
            }
        } else {
            // Without this the rest of right's chain would come along, and the next term would
            // find itself in left as its own match.
            equation_unknowns.item(t).next = 0;
            if (last == 0)
                left.first_term = t;
            else
                equation_unknowns.item(last).next = t;
        }
        t = next;
    }
}

void set_formula(const PARSE_LINEAR_FORM& form, PARSE_EQUATION& equation)
{
    // Here signs become expressions. The form is read as terms = constant, so the constant goes to
    // the right-hand side with its sign unchanged: -9 gives a unary minus over node 9, and 0
    // leaves no expression.
    const int32_t c = form.constant;
    if (c < 0) {
        // Widening to 64 bits keeps the negation from overflowing for the smallest 32-bit value.
        const uint32_t m = static_cast<uint32_t>(-static_cast<int64_t>(c));
        equation.rhs = node_over(OPC_GEN_UNARY_MINUS, m, 0, node_line(m));
    } else {
        equation.rhs = static_cast<uint32_t>(c);
    }
    for (uint32_t t = form.first_term; t != 0; t = equation_unknowns.item(t).next) {
        const PARSE_WORK_TERM& work = equation_unknowns.item(t);
        // The sign is folded into a copy, so the work term keeps its plain coefficient and its
        // flag.
        PARSE_TERM term = work;
        if (work.negated)
            term.coefficient =
                node_over(OPC_GEN_UNARY_MINUS, work.coefficient, 0, node_line(work.coefficient));
        equation.terms.add(term);
    }
}

// ---------------------------------------------------------- action text

void parse_consequent_text(const PARSE_CONSEQUENT& action, std::ostream& out,
                           const PARSE_EXPR_TAB& expressions)
{
    // Names come from the table of the expressions passed in, so printing does not depend on which
    // context is bound.
    const SYMBOL_TAB* symbols = expressions.symbols();
    // Attribute 0 marks an action that solves a system; its object field then holds the name to
    // print.
    if (action.attribute == 0) {
        out << "RESOUDRE_SYSTEME(" << symbols->text(action.object) << ")";
        return;
    }
    out << symbols->text(action.attribute) << "(" << symbols->text(action.object) << ")<--";
    expressions.print_expression(out, action.value, true);
}
