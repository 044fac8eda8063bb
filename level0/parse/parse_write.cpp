// Writing a verified level-0 parse context as the sections of a compiled
// rules file: the context's tables are copied into TLM_COMPILED_TABLES, which
// the compiled rules file writer then writes in the order of the level-0
// compile path (tlm_compiled.h).
#include <cassert>

#include "level0/engine/tlm_compiled.h"
#include "level0/parse/parse_param.h"

namespace {

// Flattens the tables of a verified parse context into plain vectors and hands them to the section
// writer. PARSE_PARAM::write_compiled drives the work: it fills the instructions and affectations,
// runs the four copy functions on one shared TLM_COMPILED_TABLES, and writes only once they have
// all returned. Entries refer to one another by number, and those numbers are copied unchanged, so
// the loops run from 1 upwards and append without skipping or sorting. Expression fields are
// expected to hold compiled instruction numbers already, which is why verification has to come
// first.
std::vector<uint32_t> list_of(const PARSE_LIST& list)
{
    // The two pointers bound exactly nb() entries; an empty list gives equal pointers and so an
    // empty vector.
    return std::vector<uint32_t>(list.data(), list.data() + list.nb());
}

// Reduces an action list to the affectation numbers that verification stored in it, in action
// order. It is a template so that the then, else and transition lists can share it; an empty list
// gives an empty vector.
template <class ACTIONS> std::vector<uint32_t> affectations_of(const ACTIONS& actions)
{
    std::vector<uint32_t> numbers;
    numbers.reserve(actions.nb());
    for (uint32_t i = 1; i <= actions.nb(); ++i)
        numbers.push_back(actions.item(i).affectation);
    return numbers;
}

// Objects and their attributes are appended in number order, because equation terms and
// affectations name them by object and attribute number. Leaving one out would shift the numbers
// of those after it.
void copy_objects(const PARSE_PARAM& context, TLM_COMPILED_TABLES& t)
{
    for (uint32_t o = 1; o <= context.objects.nb(); ++o) {
        const PARSE_OBJECT& object = context.objects.item(o);
        TLM_COMPILED_OBJECT co;
        co.name = object.name;
        co.type = object.type;
        co.description = object.description;
        for (uint32_t i = 1; i <= object.attributes.nb(); ++i) {
            const TLM0_PARSE_ITEM& item = object.attributes.item(i);
            TLM_COMPILED_ATTRIBUTE a;
            a.name = item.name;
            a.owner = item.object;
            a.label = item.label;
            a.domain = static_cast<uint32_t>(item.domain);
            a.kind = item.kind;
            a.initial = item.value;
            a.reinitialised = item.reinitialisation;
            // An attribute is variable when verification found it assigned by
            // an action or solved as the unknown of an equation.
            a.variable = item.modified;
            a.values = list_of(item.symbolic_values);
            co.attributes.push_back(std::move(a));
        }
        for (uint32_t i = 1; i <= object.interfaces.nb(); ++i) {
            const PARSE_INTERFACE& interface = object.interfaces.item(i);
            TLM_COMPILED_INTERFACE ci;
            ci.name = interface.name;
            // Unlike the symbolic values above, these entries are not copied as they stand:
            // find_object translates each one, and its result is what gets stored.
            for (uint32_t k = 1; k <= interface.objects.nb(); ++k)
                ci.objects.push_back(context.find_object(interface.objects.item(k)));
            co.interfaces.push_back(std::move(ci));
        }
        t.objects.push_back(std::move(co));
    }
}

// Systems hold equation numbers, not equations, so the second loop must keep the equations in
// context order for those lists to stay right.
void copy_equations(const PARSE_PARAM& context, TLM_COMPILED_TABLES& t)
{
    for (uint32_t s = 1; s <= context.systems.nb(); ++s) {
        const PARSE_SYSTEM& system = context.systems.item(s);
        TLM_MODEL_SYSTEM cs;
        cs.name = system.name;
        cs.label = system.label;
        for (uint32_t i = 1; i <= system.equations.nb(); ++i)
            cs.equations.push_back(system.equations.item(i));
        t.systems.push_back(std::move(cs));
    }
    for (uint32_t e = 1; e <= context.equations.nb(); ++e) {
        const PARSE_EQUATION& equation = context.equations.item(e);
        TLM_COMPILED_EQUATION ce;
        ce.name = equation.name;
        ce.object = equation.object;
        ce.label = equation.label;
        ce.kind = equation.kind;
        // The condition and right-hand side are instruction numbers into the table that
        // write_compiled takes over whole, so they need no translation.
        ce.condition = equation.condition;
        ce.rhs = equation.rhs;
        for (uint32_t i = 1; i <= equation.terms.nb(); ++i) {
            const PARSE_TERM& term = equation.terms.item(i);
            // The braces fill the compiled term by position: coefficient, then object, then
            // attribute.
            ce.terms.push_back({term.coefficient, term.object_number, term.attribute_number});
        }
        t.equations.push_back(std::move(ce));
    }
}

// Copies what every rule has, whatever its kind: name, object, label,
// group set and condition.
template <class PARSED, class COMPILED> void copy_rule_head(const PARSED& rule, COMPILED& cr)
{
    cr.name = rule.name;
    cr.object = rule.object;
    cr.label = rule.label;
    cr.group_set = rule.group_set;
    cr.condition = rule.condition;
}

// Stages list interaction rules by number, so the rules are appended in context order and none is
// dropped, even one without actions.
void copy_rules(const PARSE_PARAM& context, TLM_COMPILED_TABLES& t)
{
    for (uint32_t s = 1; s <= context.stages.nb(); ++s) {
        const PARSE_STAGE& stage = context.stages.item(s);
        TLM_COMPILED_STAGE cs;
        cs.names = list_of(stage.names);
        cs.condition = stage.condition;
        cs.turn_limit = static_cast<uint32_t>(stage.number);
        cs.label = stage.label;
        cs.rules = list_of(stage.inter_rules);
        t.stages.push_back(std::move(cs));
    }
    for (uint32_t r = 1; r <= context.interaction_rules.nb(); ++r) {
        const PARSE_INTER_RULE& rule = context.interaction_rules.item(r);
        TLM_COMPILED_INTER_RULE cr;
        copy_rule_head(rule, cr);
        cr.then_list = affectations_of(rule.then_actions);
        cr.else_list = affectations_of(rule.else_actions);
        t.inter_rules.push_back(std::move(cr));
    }
    for (uint32_t r = 1; r <= context.occurrence_rules.nb(); ++r) {
        const PARSE_OCC_RULE& rule = context.occurrence_rules.item(r);
        TLM_COMPILED_OCCUR_RULE cr;
        copy_rule_head(rule, cr);
        // The rule's law is that of its first alternative (after verification
        // every alternative of a rule with several is instantaneous).
        cr.law = rule.transitions.nb_cur() != 0 ? static_cast<uint32_t>(rule.transitions.element(1)->law) : 0;
        // Alternatives keep the order that verification gave them, so the first one written is the
        // one whose law was taken above.
        for (uint32_t i = 1; i <= rule.transitions.nb_cur(); ++i) {
            const PARSE_TRANSITION& transition = *rule.transitions.element(i);
            TLM_COMPILED_TRANSITION ct;
            ct.affectations = affectations_of(transition.actions);
            ct.name = transition.name;
            ct.label = transition.label;
            ct.kind = transition.kind;
            ct.parameters = list_of(transition.parameters);
            cr.transitions.push_back(std::move(ct));
        }
        t.occur_rules.push_back(std::move(cr));
    }
}

// Membership is held in both directions, sets within groups and groups within sets. Both sides are
// copied as they stand, neither being derived from the other, so they must already agree.
void copy_groups(const PARSE_PARAM& context, TLM_COMPILED_TABLES& t)
{
    for (uint32_t g = 1; g <= context.groups.nb(); ++g) {
        const PARSE_GROUP& group = context.groups.item(g);
        t.groups.push_back({list_of(group.group_sets), group.name, group.label});
    }
    for (uint32_t s = 1; s <= context.group_sets.nb(); ++s)
        t.group_sets.push_back(list_of(context.group_sets.item(s).groups));
}

} // namespace

bool PARSE_PARAM::write_compiled(TLM_SECTION_FILE& file)
{
    // The tables share the context's symbol table; nothing of the context changes.
    TLM_COMPILED_TABLES tables(&symbols);
    tables.instructions = expressions.instructions();
    // Action lists refer to affectations by number, so position matters: affectation 3 is pushed
    // third and lands at index 2.
    for (uint32_t i = 1; i <= affectations.nb(); ++i) {
        const PARSE_AFFECTATION& a = affectations.item(i);
        TLM_AFFECTATION ta;
        // The kind is narrowed to 8 bits, so its values must stay below 256.
        ta.kind = static_cast<uint8_t>(a.kind);
        ta.object = a.object;
        ta.attribute = a.attribute;
        ta.value = a.value;
        tables.affectations.push_back(ta);
    }
    copy_objects(*this, tables);
    copy_equations(*this, tables);
    copy_rules(*this, tables);
    copy_groups(*this, tables);
    return write_compiled_sections(tables, file);
}
