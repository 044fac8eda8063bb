// The XML answers of an interactive simulation about its current state: the
// transitions that may fire, the interaction rules used, the variables that
// the last step modified and the variables of one object or of all objects.
// Each answer is appended to the element of the current answer to which the
// level-0 catalogue writes its messages; without one nothing is done.
#include <cstdio>
#include <sstream>

#include "level0/engine/l0_services.h"
#include "level0/sim/tlm_state.h"
#include "support/messages/message_names.h"
#include "support/xml/xml_node.h"

namespace {

// Turns the due rules, the used interaction rules and the attribute values of a state into XML
// elements, with small helpers that format a value and add the elements common to both variable
// listings. The listings compute no transitions themselves: list_transitions reads the due list,
// its counters and the chosen transitions as they stand, so these must have been worked out for
// the state beforehand. Where the rule or variable listings find nothing to show, they report a
// message instead of leaving an empty list. Rule and transition numbers start at 1, hence the
// subtractions before the tables are indexed.
constexpr const char* SOURCE = "tlm_state";

const char* transition_kind_text(TRANSITION_KIND kind)
{
    switch (kind) {
    case TRANSITION_PLAIN:
        return "TRANSITION";
    case TRANSITION_FAILURE:
        return "FAILURE";
    case TRANSITION_REPAIR:
        return "REPAIR";
    case TRANSITION_UNAVAILABILITY:
        return "UNAVAILABILITY";
    default:
        return "ERROR";
    }
}

std::string value_text(const TLM_VALUE& v, int32_t domain, const SYMBOL_TAB* names)
{
    std::ostringstream out;
    v.print(out, domain, names);
    return out.str();
}

// Adds OBJECT > NAME under `list`.
XML_NODE* add_object(XML_NODE* list, const char* name)
{
    XML_NODE* o = list->add_child("OBJECT");
    o->add_child("NAME", name);
    return o;
}

void add_variable(XML_NODE* object, const char* name, const std::string& value)
{
    XML_NODE* v = object->add_child("VARIABLE");
    v->add_child("NAME", name);
    v->add_child("VALUE", value.c_str());
}

} // namespace

void TLM_STATE::list_transitions()
{
    XML_NODE* answer = l0_answer_node();
    if (answer == nullptr)
        return;
    const char* type;
    // The counters of due rules decide the type: no constant rule and three timed ones give EXP_N,
    // while two constant rules and one timed one give C_T_EXP. An instantaneous state is settled
    // first, whatever the other two counters hold.
    if (mode == STATE_INSTANTANEOUS)
        type = due_choice == 0 ? "INS_1" : "INS_N";
    else if (due_constant == 0 && due_timed == 0)
        type = "ABS";
    else if (due_constant == 0)
        type = due_timed == 1 ? "EXP_1" : "EXP_N";
    else
        type = due_timed == 0 ? "C_T" : "C_T_EXP";
    answer->add_child("STATE_TYPE", type);
    // A single timed rule with no constant one beside it has no competitor, so its transition is
    // listed as chosen. With two timed rules, or with one beside a constant rule, the timed
    // transitions are listed as plain ones.
    const bool single_timed = due_timed == 1 && due_constant == 0 && mode != STATE_INSTANTANEOUS;
    for (uint32_t n : due) {
        const TLM_TRANSITION_RECORD& rec = record(n);
        // A due rule for which no transition is chosen is left out of the answer altogether.
        if (rec.chosen == 0)
            continue;
        const TLM_OCCUR_RULE& r = rule(n);
        // Laws 3 and 17 are shown as C_T, law 1 as INS and any other as EXP; the same split
        // decides below which transitions are listed.
        const bool constant = r.law == 3 || r.law == 17;
        XML_NODE* node = answer->add_child("RULE");
        node->add_child("OBJECT", model->text(r.object));
        node->add_child("NAME", model->text(r.name));
        node->add_child("OCC_TYPE", constant ? "C_T" : r.law == 1 ? "INS" : "EXP");
        XML_NODE* list = node->add_child("LIST_TRANSITIONS");
        auto add = [&](uint32_t t, bool chosen) {
            const TLM_TRANSITION& tr = r.transitions[t - 1];
            XML_NODE* e = list->add_child(chosen ? "TRANSITION_CHOOSED" : "TRANSITION", model->text(tr.name));
            TLM_VALUE v;
            double law_value = 0.0;
            if (!tr.parameters.empty()) {
                value_of_expression(v, tr.parameters[0]);
                law_value = v.real;
                // The result lies in the member of v that fits the nature of the expression, so an
                // integer or a boolean has to be fetched from its own member. The bound test keeps
                // at() from being asked for a number past the end of the table.
                if (tr.parameters[0] <= expressions()->count()) {
                    const int32_t nature = expressions()->at(tr.parameters[0]).result_nature();
                    if (nature == DOMAIN_INTEGER)
                        law_value = v.integer;
                    else if (nature == DOMAIN_BOOLEAN)
                        law_value = v.boolean;
                }
            }
            e->add_attribute_real("LAW_VALUE", law_value, "%g");
            e->add_attribute("TRANS_TYPE", transition_kind_text(tr.kind));
        };
        // The rule keeps its element with an empty transition list; going on would index the first
        // entry of an empty table.
        if (r.transitions.empty())
            continue;
        // Constant and timed rules show their first transition only. A law 1 rule shows all of its
        // transitions with the chosen one marked: three transitions and chosen equal to 2 give
        // TRANSITION, TRANSITION_CHOOSED, TRANSITION.
        if (constant)
            add(1, true);
        else if (r.law == 1)
            for (uint32_t t = 1; t <= r.transitions.size(); ++t)
                add(t, t == rec.chosen);
        else
            add(1, single_timed);
    }
}

void TLM_STATE::list_rules()
{
    XML_NODE* answer = l0_answer_node();
    if (answer == nullptr)
        return;
    // The used rules are read from the interactive kind of state, so a state of another kind gets
    // the same message as one that used no rule.
    auto* interactive = dynamic_cast<TLM_STATE_INT*>(this);
    if (interactive == nullptr || interactive->used_rules.entries.empty()) {
        l0_report(msg::TLMSEQ_info_no_used_rules);
        return;
    }
    XML_NODE* list = answer->add_child("LIST_RULES");
    const int64_t count = static_cast<int64_t>(model->inter_rules.size());
    for (int32_t u : interactive->used_rules.entries) {
        // The sign of an entry tells the branch and its magnitude the rule number: 5 is the THEN
        // part of rule 5, -5 its ELSE part. Widening to 64 bits before the negation keeps the
        // smallest 32-bit value from overflowing. Zero and numbers beyond the model's rules are
        // then skipped, so the index below stays inside the table.
        const int64_t n = u < 0 ? -static_cast<int64_t>(u) : u;
        if (u == 0 || n > count)
            continue;
        const TLM_INTER_RULE& r = model->inter_rules[n - 1];
        XML_NODE* e = list->add_child("RULE");
        e->add_attribute("ACTION", u > 0 ? "THEN" : "ELSE");
        e->add_attribute("OBJECT", model->text(r.object));
        e->add_attribute("RULE_NAME", model->text(r.name));
    }
}

void TLM_STATE::list_modified_variables()
{
    XML_NODE* answer = l0_answer_node();
    if (answer == nullptr)
        return;
    std::vector<TLM_ATTRIBUTE*> changed;
    values_before(changed, true, nullptr);
    if (changed.empty()) {
        l0_report(msg::TLMSEQ_info_no_attributes_modified);
        return;
    }
    XML_NODE* list = answer->add_child("LIST_VARIABLES");
    XML_NODE* object = nullptr;
    uint32_t owner = 0;
    for (TLM_ATTRIBUTE* a : changed) {
        // An OBJECT element is opened each time the owner changes, so attributes of one object
        // share an element only while they stand next to each other in the list. The null test
        // makes the first attribute open one whatever its owner number.
        if (object == nullptr || a->owner != owner) {
            owner = a->owner;
            object = add_object(list, model->text(owner));
        }
        TLM_VALUE v;
        attribute_value(v, *a);
        add_variable(object, model->text(a->name), value_text(v, a->domain, &model->names));
    }
}

// A null name lists the objects of the whole model. A given name is looked up before the answer
// element is fetched, so an unknown one is passed to l0_report even when there is no element to
// fill. Finding nothing to show is not a failure: the result is still true.
bool TLM_STATE::list_object_variables(const char* name)
{
    TLM_OBJECT* only = nullptr;
    if (name != nullptr) {
        only = model->find_object(name);
        if (only == nullptr)
            return !l0_report(msg::TLMSEQ_error_object_not_defined, name);
    }
    XML_NODE* answer = l0_answer_node();
    if (answer == nullptr)
        return true;
    XML_NODE* list = answer->add_child("LIST_VARIABLES");
    for (TLM_OBJECT& o : model->objects) {
        // The comparison is by address, so find_object has to return a pointer into
        // model->objects.
        if ((only != nullptr && &o != only) || o.attributes.empty())
            continue;
        XML_NODE* object = add_object(list, model->text(o.name));
        bool any = false;
        for (TLM_ATTRIBUTE& a : o.attributes) {
            if (!a.registered)
                continue;
            TLM_VALUE v;
            if (a.kind == ATTRIBUTE_CONSTANT) {
                value_of_expression(v, a.initial);
            } else if (a.kind == ATTRIBUTE_VARIABLE) {
                attribute_value(v, a);
            } else {
                // A law parameter is shown with its stored value.
                tlm_assertion_failed(SOURCE, 520, "attr_type_unknown");
                attribute_value(v, a);
            }
            add_variable(object, model->text(a.name), value_text(v, a.domain, &model->names));
            any = true;
        }
        // The object's element was added before it was known whether one of its attributes is
        // registered. It is the last child of the list, so the number of children is its position.
        if (!any)
            list->remove_child(list->nb_children());
    }
    // The empty list is likewise the last child added to the answer, and it is taken out before
    // the message is reported.
    if (list->nb_children() == 0) {
        answer->remove_child(answer->nb_children());
        l0_report(msg::TLMSEQ_info_no_variable);
    }
    return true;
}
