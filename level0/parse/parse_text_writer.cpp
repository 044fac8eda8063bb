// The keyword text writer of the parse context: a study written back as
// level-0 text, every keyword in the language of level0_keyword_catalogue.
//
// Left out, as the text form has no place for them here: labels,
// descriptions, interfaces, types, stage names after the first, the linear
// flag of equations; effects are written as attributes.  Forms that the
// grammar does not read back: several system names on the one line of the
// system-names paragraph (it reads one name per ";"), a domain in the
// law-parameter paragraph, the resolution of a system (its action is written
// with the French keyword in both languages), names written without their
// object ("x()"), and a transition of an unknown kind, written "ERREUR ".
// Rules written by stage (an optimised context) follow the last object and
// are read back as its rules.
//
// Expressions are printed from their parse-time nodes: the writer works on a
// parsed context that is not yet verified, since verification replaces the
// expression numbers of the records by those of compiled instructions.
#include <ostream>

#include "level0/engine/tlm_expr.h"
#include "level0/engine/tlm_law.h"
#include "level0/parse/parse_actions.h"
#include "level0/parse/parse_param.h"
#include "support/messages/message_catalogue.h"

namespace {

// The word of a TLM0_ key: French for the language words 0 and 1, English for 2.
const char* word(MESSAGE_NAME key)
{
    // The language is read again at each call, so a change of the catalogue's language shows from
    // the next keyword written.
    const uint32_t language = level0_keyword_catalogue.language == 2 ? 2 : 1;
    return level0_keyword_catalogue.text(MESSAGE_KEY(key), language);
}

// Gives null for a kind outside the four known ones, and write_text must test for it, since a null
// character pointer may not be streamed.
const char* transition_word(TRANSITION_KIND kind)
{
    switch (kind) {
    case TRANSITION_PLAIN:
        return word(msg::TLM0_transition_transition);
    case TRANSITION_FAILURE:
        return word(msg::TLM0_failure_transition);
    case TRANSITION_REPAIR:
        return word(msg::TLM0_repair_transition);
    case TRANSITION_UNAVAILABILITY:
        return word(msg::TLM0_indispo_transition);
    default:
        return nullptr;
    }
}

// Actions are joined by commas with none before the first, so three actions give "a,b,c". An empty
// list writes nothing at all, which is why the callers write the introducing keyword only after
// testing that the list has an action.
void write_consequents(std::ostream& out, const DYNTAB<PARSE_CONSEQUENT>& actions, const PARSE_EXPR_TAB& e)
{
    for (uint32_t i = 1; i <= actions.nb(); ++i) {
        if (i > 1)
            out << ",";
        parse_consequent_text(actions.item(i), out, e);
    }
}

} // namespace

// Writes the group clause of a rule on a line of its own. Set numbers 0 and 1 and numbers past the
// end of the table write nothing, not even the keyword.
void PARSE_PARAM::write_group_line(std::ostream& out, uint32_t group_set) const
{
    if (group_set == 0 || group_set == 1 || group_set > group_sets.nb())
        return;
    out << "\n\t" << word(msg::TLM0_group);
    const PARSE_LIST& groups_of_set = group_sets.item(group_set).groups;
    for (uint32_t i = 1; i <= groups_of_set.nb(); ++i) {
        const uint32_t g = groups_of_set.item(i);
        // Groups 1 and 2 are left out here just as the group-names paragraph starts at group 3, so
        // the text does not use a name that it did not list. A set {1, 2, 5} writes the name of
        // group 5 alone.
        if (g != 1 && g != 2 && g <= groups.nb())
            out << " " << symbols.text(groups.item(g).name);
    }
}

// Writes the stage, group and system paragraphs first, then one block per object holding its
// items, rules and equations. Rules and equations are found by scanning their whole tables for the
// object's name, so one whose object is not in the object table does not appear. The result is 1
// in all cases.
int PARSE_PARAM::write_text(std::ostream& out)
{
    out << word(msg::TLM0_stage_order) << "\n";
    for (uint32_t i = 1; i <= stages.nb(); ++i) {
        const PARSE_STAGE& s = stages.item(i);
        // A stage without a name falls back to symbol 0, the empty text, because item(1) may not
        // be asked of an empty list.
        out << "\t" << symbols.text(s.names.nb() != 0 ? s.names.item(1) : 0);
        if (s.number != 0)
            out << " " << s.number;
        if (s.condition != 0) {
            out << " " << word(msg::TLM0_condition) << " ";
            expressions.print_expression(out, s.condition, true);
        }
        out << ";\n";
    }
    // With two groups or fewer there is nothing to name, so the heading is dropped as well.
    if (groups.nb() > 2) {
        out << word(msg::TLM0_group_names) << "\n";
        for (uint32_t i = 3; i <= groups.nb(); ++i)
            out << "\t" << symbols.text(groups.item(i).name) << ";\n";
    }
    if (systems.nb() != 0) {
        out << word(msg::TLM0_system_names) << "\n\t";
        for (uint32_t i = 1; i <= systems.nb(); ++i)
            out << " " << symbols.text(systems.item(i).name);
        out << ";\n";
    }
    for (uint32_t o = 1; o <= objects.nb(); ++o) {
        const PARSE_OBJECT& object = objects.item(o);
        out << "\n" << word(msg::TLM0_object) << " " << symbols.text(object.name) << ";\n";
        for (uint32_t i = 1; i <= object.attributes.nb(); ++i) {
            const TLM0_PARSE_ITEM& item = object.attributes.item(i);
            out << word(item.kind == ATTRIBUTE_VARIABLE   ? msg::TLM0_attribute
                        : item.kind == ATTRIBUTE_CONSTANT ? msg::TLM0_constant
                                                          : msg::TLM0_law_parameter)
                << " " << symbols.text(item.name) << " " << word(msg::TLM0_domain) << " ";
            // Symbolic values are written quoted, each after a space, so the values A and B give
            // 'A' 'B'. Other domains are written by their name.
            if (item.domain == DOMAIN_ENUMERATED)
                for (uint32_t v = 1; v <= item.symbolic_values.nb(); ++v)
                    out << " '" << symbols.text(item.symbolic_values.item(v)) << "'";
            else
                out << tlm_domain_name(item.domain);
            if (item.value != 0) {
                // The reinitialisation keyword takes the place of the equals sign; an item never
                // gets both.
                out << " " << (item.reinitialisation != 0 ? word(msg::TLM0_reinitialisation) : "=") << " ";
                expressions.print_expression(out, item.value, true);
            }
            out << ";\n";
        }
        // This call and the one after the last object exclude each other on the same test, so a
        // context writes its interaction rules either object by object or stage by stage, never
        // both ways.
        if (saved_interaction_rules.nb() == 0)
            write_interaction_rules(out, object.name);
        // The heading waits for the first matching rule, so an object without occurrence rules
        // gets no empty paragraph. The flag is set again below for the equations.
        bool first = true;
        for (uint32_t r = 1; r <= occurrence_rules.nb(); ++r) {
            const PARSE_OCC_RULE& rule = occurrence_rules.item(r);
            // Both sides are symbol numbers, so comparing them stands for comparing the names.
            if (rule.object != object.name)
                continue;
            if (first)
                out << word(msg::TLM0_occurrence) << "\n";
            first = false;
            out << "\t" << symbols.text(rule.name);
            write_group_line(out, rule.group_set);
            if (rule.condition != 0) {
                out << "\n\t" << word(msg::TLM0_if) << " ";
                expressions.print_expression(out, rule.condition, true);
            }
            out << "\n\t" << word(msg::TLM0_may_occur);
            for (uint32_t k = 1; k <= rule.transitions.nb_cur(); ++k) {
                const PARSE_TRANSITION& t = *rule.transitions.element(k);
                out << "\n\t";
                // The alternatives of one rule are chained: the second and later transitions are
                // introduced by the "or else" keyword.
                if (k > 1)
                    out << word(msg::TLM0_or_else) << " ";
                const char* kind = transition_word(t.kind);
                out << (kind != nullptr ? kind : "ERREUR ") << " " << symbols.text(t.name) << " "
                    << word(msg::TLM0_law) << " " << tlm_law_name(static_cast<uint32_t>(t.law)) << "(";
                for (uint32_t p = 1; p <= t.parameters.nb(); ++p) {
                    if (p > 1)
                        out << ",";
                    expressions.print_expression(out, t.parameters.item(p), true);
                }
                out << ")";
                if (t.actions.nb() != 0) {
                    out << "\n\t\t" << word(msg::TLM0_inducing) << " ";
                    write_consequents(out, t.actions, expressions);
                }
            }
            out << ";\n";
        }
        first = true;
        for (uint32_t q = 1; q <= equations.nb(); ++q) {
            const PARSE_EQUATION& e = equations.item(q);
            if (e.object != object.name)
                continue;
            if (first)
                out << word(msg::TLM0_equation) << "\n";
            first = false;
            out << "\t" << symbols.text(e.name) << "\n\t" << word(msg::TLM0_equation_system);
            for (uint32_t i = 1; i <= e.systems.nb(); ++i)
                out << " " << symbols.text(e.systems.item(i));
            if (e.condition != 0) {
                out << "\n\t" << word(msg::TLM0_if) << " ";
                expressions.print_expression(out, e.condition, true);
            }
            out << "\n\t" << word(msg::TLM0_formula) << " ";
            // Terms are joined by "+" whatever their coefficients. Coefficients printed as 2 and 3
            // on x of A and y of B, without a right-hand side, give 2*?x(A)+3*?y(B) = 0.
            for (uint32_t i = 1; i <= e.terms.nb(); ++i) {
                const PARSE_TERM& term = e.terms.item(i);
                out << (i == 1 ? " " : "+");
                expressions.print_expression(out, term.coefficient, false);
                out << "*?" << symbols.text(term.attribute) << "(" << symbols.text(term.object) << ")";
            }
            out << " = ";
            // An expression number of 0 means that no right-hand side was recorded, and a literal
            // 0 keeps the formula complete.
            if (e.rhs != 0)
                expressions.print_expression(out, e.rhs, false);
            else
                out << "0";
            out << ";\n";
        }
    }
    if (saved_interaction_rules.nb() != 0)
        write_interaction_rules(out, 0);
    return 1;
}

// A non-zero object selects the rules of that object by name, in table order. Object 0 selects the
// order by stage, which reads the rule lists of the stages.
void PARSE_PARAM::write_interaction_rules(std::ostream& out, uint32_t object)
{
    if (object != 0) {
        bool first = true;
        for (uint32_t r = 1; r <= interaction_rules.nb(); ++r) {
            const PARSE_INTER_RULE& rule = interaction_rules.item(r);
            if (rule.object != object)
                continue;
            if (first)
                out << word(msg::TLM0_interaction) << "\n";
            first = false;
            write_interaction_rule(out, rule, 0);
        }
        return;
    }
    out << word(msg::TLM0_interaction) << "\n";
    for (uint32_t s = 1; s <= stages.nb(); ++s) {
        // A rule listed under several stages is written once for each of them, and a rule that no
        // stage lists is not written in this form. Numbers outside the rule table are skipped.
        const PARSE_LIST& rules = stages.item(s).inter_rules;
        for (uint32_t i = 1; i <= rules.nb(); ++i)
            if (rules.item(i) >= 1 && rules.item(i) <= interaction_rules.nb())
                write_interaction_rule(out, interaction_rules.item(rules.item(i)), s);
    }
}

// Stage 0 means that the rule is written once with its whole stage list; otherwise the text is the
// copy of the rule for that one stage.
void PARSE_PARAM::write_interaction_rule(std::ostream& out, const PARSE_INTER_RULE& rule, uint32_t stage)
{
    // The stage number is not tested here. The loop below filters the numbers it passes, and the
    // stage argument comes from a loop over the stage table.
    auto stage_name = [this](uint32_t s) {
        const PARSE_LIST& names = stages.item(s).names;
        return symbols.text(names.nb() != 0 ? names.item(1) : 0);
    };
    // A rule with fewer than two stages needs no copies and keeps its own name even when written
    // by stage.
    if (rule.stages.nb() < 2 || stage == 0) {
        out << "\t" << symbols.text(rule.name) << "\n";
        if (rule.stages.nb() != 0) {
            out << "\t" << word(msg::TLM0_stage);
            for (uint32_t i = 1; i <= rule.stages.nb(); ++i)
                if (rule.stages.item(i) >= 1 && rule.stages.item(i) <= stages.nb())
                    out << " " << stage_name(rule.stages.item(i));
        }
    } else {
        // The stage name is added so that the copies do not share one name: rule R of stages S1
        // and S2 becomes R_S1 and R_S2, each limited to its own stage.
        out << "\t" << symbols.text(rule.name) << "_" << stage_name(stage) << "\n\t" << word(msg::TLM0_stage)
            << " " << stage_name(stage);
    }
    write_group_line(out, rule.group_set);
    if (rule.condition != 0) {
        out << "\n\t" << word(msg::TLM0_if) << " ";
        expressions.print_expression(out, rule.condition, true);
    }
    if (rule.then_actions.nb() != 0) {
        out << "\n\t" << word(msg::TLM0_then) << " ";
        write_consequents(out, rule.then_actions, expressions);
    }
    if (rule.else_actions.nb() != 0) {
        out << "\n\t" << word(msg::TLM0_else) << " ";
        write_consequents(out, rule.else_actions, expressions);
    }
    out << ";\n";
}
