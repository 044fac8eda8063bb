// The runtime model written back as level-0 text, with fixed French keywords
// whatever the current language (the text is a listing, not meant to be read
// back), and a set of attribute values written object by object.
#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_law.h"
#include "level0/engine/tlm_model.h"

namespace {

// Turns the tables of a runtime model into a readable listing. print goes from stages, systems and
// named groups to one block per object. Rules and equations sit in tables of the whole model, so
// each object block scans them and keeps the entries that carry its own name. Expressions, group
// sets and equations are referred to by 1-based numbers, and 0 stands for an absent expression or
// label. print_values walks the same objects but takes the values from the ATTR_VALUES it is
// given.
constexpr const char* SOURCE = "tlm_model";

// Label 0 means there is none and adds nothing, so callers need not test it.
void label_part(std::ostream& out, const TLM_RUNTIME_MODEL& m, uint32_t label)
{
    if (label != 0)
        out << " LIBELLE \"" << m.text(label) << '"';
}

// Linear search that leads from a rule or equation number back to the stages or systems listing
// it.
bool holds(const std::vector<uint32_t>& list, uint32_t n)
{
    for (uint32_t v : list)
        if (v == n)
            return true;
    return false;
}

// Each word ends with a space because the transition name follows at once. A kind outside the four
// cases still yields a word, so the listing goes on.
const char* transition_word(TRANSITION_KIND kind)
{
    switch (kind) {
    case TRANSITION_PLAIN:
        return "TRANSITION ";
    case TRANSITION_FAILURE:
        return "DEFAILLANCE ";
    case TRANSITION_REPAIR:
        return "REPARATION ";
    case TRANSITION_UNAVAILABILITY:
        return "INDISPONIBILITE ";
    default:
        return "ERREUR ";
    }
}

} // namespace

void TLM_RUNTIME_MODEL::print(std::ostream& out)
{
    // Before the initialisation the evaluation table is still empty.
    const EVAL_EXPR_TAB& ex = initialised ? expressions : loaded;
    // Each expression here stands alone in its clause, so an infix operation at its root gets no
    // enclosing parentheses.
    auto expression = [&](uint32_t n) { ex.print_expression(out, n, true); };
    auto list = [&](const TLM_AFFECTATION_LIST& l) {
        TLM_AFFECTATION_TAB::print_list(l, out, ex, affectations, &equations.systems);
    };
    // Head of an occurrence rule. Interaction rules write the same parts themselves because their
    // ETAPE lines come between the label and the groups.
    auto rule_head = [&](uint32_t name, uint32_t label, uint32_t group_set, uint32_t condition) {
        out << '\t' << text(name) << '\n';
        if (label != 0)
            out << "\tLIBELLE \"" << text(label) << "\"\n";
        // Set 1 is the default {1, 2} of the compiled tables and, like 0, gets no GROUPE line.
        // Other numbers are 1-based: set 3 is group_sets[2].
        if (group_set != 0 && group_set != 1) {
            out << "\tGROUPE";
            if (group_set <= group_sets.size())
                for (uint32_t g : group_sets[group_set - 1])
                    if (g >= 1 && g <= groups.size())
                        out << ' ' << text(groups[g - 1].name);
            out << '\n';
        }
        if (condition != 0) {
            out << "\tSI ";
            expression(condition);
            out << '\n';
        }
    };

    out << "ORDRE_DES_ETAPES\n";
    for (const TLM_MODEL_STAGE& s : stages) {
        out << '\t' << (s.names.empty() ? "" : text(s.names[0]));
        label_part(out, *this, s.label);
        if (s.condition != 0) {
            out << " CONDITION ";
            expression(s.condition);
        }
        out << '\n';
    }
    if (!equations.systems.empty()) {
        out << "NOMS_DES_SYSTEMES\n";
        for (const TLM_SYSTEM& s : equations.systems) {
            out << '\t' << text(s.name);
            label_part(out, *this, s.label);
            out << ";\n";
        }
    }
    // Groups 1 and 2 are the default ones and are left out: with 4 groups, indices 2 and 3 are
    // written.
    if (groups.size() > 2) {
        out << "NOM_DES_GROUPES\n";
        for (size_t g = 2; g < groups.size(); ++g) {
            out << '\t' << text(groups[g].name);
            label_part(out, *this, groups[g].label);
            out << ";\n";
        }
    }
    for (TLM_OBJECT& o : objects) {
        out << "\nOBJET " << text(o.name) << ";\n";
        if (o.description != 0)
            out << "\tDESCRIPTION \"" << text(o.description) << "\";\n";
        for (const TLM_ATTRIBUTE& a : o.attributes) {
            // An attribute of the variable kind whose variable flag is off is marked (*const*). A
            // kind that is neither variable nor constant is listed as PARAMETRE_LOI.
            if (a.kind == ATTRIBUTE_VARIABLE)
                out << "ATTRIBUT " << (a.variable ? "" : "(*const*)");
            else if (a.kind == ATTRIBUTE_CONSTANT)
                out << "CONSTANTE ";
            else
                out << "PARAMETRE_LOI ";
            out << text(a.name);
            label_part(out, *this, a.label);
            out << " DOMAINE ";
            // An enumerated domain is shown by its allowed symbols instead of a domain name. The
            // else below pairs with this if, across the loop.
            if (a.domain == DOMAIN_ENUMERATED)
                for (uint32_t v : a.values)
                    out << " '" << text(v) << "'";
            else
                out << tlm_domain_name(a.domain);
            if (a.initial != 0) {
                // One expression serves both forms; the flag only chooses the word before it.
                out << (a.reinitialised ? " REINITIALISATION " : " =");
                expression(a.initial);
            }
            out << ";\n";
        }
        // Holds back the heading until a rule of this object turns up. It is set again before each
        // of the next two tables.
        bool first = true;
        for (const TLM_INTER_RULE& r : inter_rules) {
            if (r.object != o.name)
                continue;
            if (first)
                out << "INTERACTION\n";
            first = false;
            out << '\t' << text(r.name) << '\n';
            if (r.label != 0)
                out << "\tLIBELLE \"" << text(r.label) << "\"\n";
            // A rule is tied to its stages by the rule lists of the stages, so a rule listed in
            // two of them gets two ETAPE lines.
            for (const TLM_MODEL_STAGE& s : stages)
                if (holds(s.rules, r.number))
                    out << "\tETAPE " << (s.names.empty() ? "" : text(s.names[0])) << '\n';
            if (r.group_set != 0 && r.group_set != 1) {
                out << "\tGROUPE";
                if (r.group_set <= group_sets.size())
                    for (uint32_t g : group_sets[r.group_set - 1])
                        if (g >= 1 && g <= groups.size())
                            out << ' ' << text(groups[g - 1].name);
                out << '\n';
            }
            if (r.condition != 0) {
                out << "\tSI ";
                expression(r.condition);
                out << '\n';
            }
            if (!r.then_list.empty()) {
                out << "\tALORS ";
                list(r.then_list);
            }
            if (!r.else_list.empty()) {
                out << "\n\tSINON ";
                list(r.else_list);
            }
            out << ";\n";
        }
        first = true;
        for (const TLM_OCCUR_RULE& r : occur_rules) {
            if (r.object != o.name)
                continue;
            if (first)
                out << "OCCURRENCE\n";
            first = false;
            rule_head(r.name, r.label, r.group_set, r.condition);
            out << "\tIL_PEUT_SE_PRODUIRE\n";
            // The transitions are alternatives joined by OU_BIEN. The law belongs to the rule, so
            // it is repeated for each transition with that transition's own parameters.
            for (size_t t = 0; t < r.transitions.size(); ++t) {
                const TLM_TRANSITION& tr = r.transitions[t];
                out << (t == 0 ? "\t" : "\n\tOU_BIEN ") << transition_word(tr.kind) << text(tr.name)
                    << " LOI " << tlm_law_name(r.law) << '(';
                for (size_t p = 0; p < tr.parameters.size(); ++p) {
                    if (p != 0)
                        out << ',';
                    expression(tr.parameters[p]);
                }
                out << ')';
                if (!tr.affectations.empty()) {
                    out << "\n\t\tPROVOQUE ";
                    list(tr.affectations);
                }
            }
            out << ";\n";
        }
        first = true;
        for (size_t n = 0; n < equations.equations.size(); ++n) {
            const TLM_EQUATION& e = equations.equations[n];
            if (e.object != o.name)
                continue;
            if (first)
                out << "EQUATION\n";
            first = false;
            out << '\t' << text(e.name) << '\n';
            if (e.label != 0)
                out << "\tLIBELLE \"" << text(e.label) << "\"\n";
            // Systems list equations by 1-based number, so the equation at index 0 is looked up as
            // 1.
            for (const TLM_SYSTEM& s : equations.systems)
                if (holds(s.equations, static_cast<uint32_t>(n + 1)))
                    out << '\t' << "SYSTEME_EQUATIONS " << text(s.name) << '\n';
            if (e.condition != 0) {
                out << "\tSI ";
                expression(e.condition);
                out << '\n';
            }
            out << "\tFORMULE ";
            for (size_t t = 0; t < e.terms.size(); ++t) {
                const TLM_TERM& term = e.terms[t];
                out << (t == 0 ? " " : "+");
                expression(term.coefficient);
                // The pair comes back object first, while the text reads attribute(object).
                const auto [object_name, attribute_name] = ex.attribute_names(term.object, term.attribute);
                out << "*?" << text(attribute_name) << '(' << text(object_name) << ')';
            }
            out << " = ";
            // Without a right-hand side expression the sum of the terms is equated to zero.
            if (e.right != 0)
                expression(e.right);
            else
                out << '0';
            out << ";\n";
        }
    }
    out.flush();
}

// With all false, only attributes whose variable flag is set are written. An object that has
// attributes gets its heading even when none of them is selected.
void TLM_RUNTIME_MODEL::print_values(std::ostream& out, ATTR_VALUES& values, bool all)
{
    for (TLM_OBJECT& o : objects) {
        if (o.attributes.empty())
            continue;
        out << "OBJET " << text(o.name) << ";\n";
        for (TLM_ATTRIBUTE& a : o.attributes) {
            if (!all && !a.variable)
                continue;
            out << '\t' << text(a.name);
            TLM_VALUE v;
            switch (a.domain) {
            case DOMAIN_NONE:
                tlm_assertion_failed(SOURCE, 409, "incorrect_domain");
                break;
            case DOMAIN_BOOLEAN:
                values.attribute_value(v, a);
                out << '=' << (v.boolean ? "VRAI" : "FAUX");
                break;
            case DOMAIN_INTEGER:
                values.attribute_value(v, a);
                out << '=' << v.integer;
                break;
            case DOMAIN_REAL:
                values.attribute_value(v, a);
                out << '=' << v.real;
                break;
            // Every remaining domain, enumerated included, is read as a symbol and quoted.
            default:
                values.attribute_value(v, a);
                out << "='" << text(v.symbol) << '\'';
                break;
            }
            out << ";\n";
        }
    }
    out.flush();
}
