// Small level-0 studies built in code: a builder over TLM_COMPILED_TABLES
// (objects, attributes, affectations, rules, stages, groups), writing the
// rules file, and a session fixture that loads it, selects the groups,
// starts the interactive simulation and collects the XML answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/zstring.h"
#include "support/xml/xml_node.h"
#include "tests/level0/l0_fixture.h"

namespace l0test {

// Builds a model step by step. The adding methods return the 1-based number of the new entry,
// which later calls take as argument, so the order matters: an object before its attributes,
// instructions before the affectations and rules using them, a stage before its interaction rules.
// An instruction number of 0 stands for none.
struct Study {
    // Declared before the tables because they are built with its address; it also outlives them on
    // destruction.
    SYMBOL_TAB names;
    TLM_COMPILED_TABLES t{&names};

    // `inter_rule` refers to group set 1 without adding it, so it relies on the tables having been
    // filled here first.
    Study() { t.fill(s("TOUT"), s("SANS_NOM")); }

    uint32_t s(const char* text) { return names.intern(text); }

    // Instructions.
    uint32_t add(TLM_EXPR e) { return t.instructions.add(e); }
    uint32_t boolean_const(bool b) { return add(ins(OPC_BOOLEAN_ACCESS, boolean(b))); }
    uint32_t integer_const(int32_t i) { return add(ins(OPC_INTEGER_ACCESS, integer(i))); }
    uint32_t real_const(double r) { return add(ins(OPC_REAL_ACCESS, real(r))); }
    // The same access instructions as for the constants above, but with an attribute as operand:
    // the value is read from attribute a of object o instead of being fixed in the instruction.
    uint32_t boolean_of(uint32_t o, uint32_t a) { return add(ins(OPC_BOOLEAN_ACCESS, attr(o, a))); }
    uint32_t integer_of(uint32_t o, uint32_t a) { return add(ins(OPC_INTEGER_ACCESS, attr(o, a))); }
    uint32_t real_of(uint32_t o, uint32_t a) { return add(ins(OPC_REAL_ACCESS, attr(o, a))); }
    uint32_t not_of(uint32_t o, uint32_t a) { return add(ins(OPC_BOOLEAN_NOT, attr(o, a))); }
    uint32_t integer_equals(uint32_t o, uint32_t a, int32_t v)
    {
        return add(ins(OPC_INTEGER_EQUAL, attr(o, a), integer(v)));
    }
    uint32_t integer_plus(uint32_t o, uint32_t a, int32_t v)
    {
        return add(ins(OPC_INTEGER_PLUS, attr(o, a), integer(v)));
    }

    // Objects and attributes (1-based numbers).
    uint32_t object(const char* name)
    {
        TLM_COMPILED_OBJECT o;
        o.name = s(name);
        o.type = s("T");
        t.objects.push_back(o);
        return static_cast<uint32_t>(t.objects.size());
    }
    // `initial` is the number of an instruction, not a value. The result numbers the attribute
    // within its object, so it means something only together with o.
    uint32_t attribute(uint32_t o, const char* name, uint32_t domain, uint32_t initial, bool variable = true,
                       bool reinitialised = false, ATTRIBUTE_KIND kind = {})
    {
        // o must come from `object`; 0 would wrap around and index far outside the table.
        TLM_COMPILED_OBJECT& ob = t.objects[o - 1];
        TLM_COMPILED_ATTRIBUTE a;
        a.name = s(name);
        a.owner = ob.name;
        a.domain = domain;
        // An explicit kind wins over the one derived from `variable`, but the `variable` flag
        // below still follows the argument. A caller passing a kind therefore has to set both to
        // match.
        a.kind = kind != 0 ? kind : (variable ? ATTRIBUTE_VARIABLE : ATTRIBUTE_CONSTANT);
        a.initial = initial;
        a.variable = variable;
        a.reinitialised = reinitialised;
        ob.attributes.push_back(a);
        return static_cast<uint32_t>(ob.attributes.size());
    }

    uint32_t assign(uint32_t o, uint32_t a, uint32_t expression)
    {
        // o and a name the target, the last number the instruction giving the new value.
        t.affectations.push_back({AFFECTATION_ASSIGNMENT, {0, 0, 0}, o, a, expression});
        return static_cast<uint32_t>(t.affectations.size());
    }

    uint32_t stage(const char* name, uint32_t turn_limit = 0, uint32_t condition = 0)
    {
        TLM_COMPILED_STAGE st;
        st.names = {s(name)};
        st.turn_limit = turn_limit;
        st.condition = condition;
        t.stages.push_back(st);
        return static_cast<uint32_t>(t.stages.size());
    }

    // The condition is an instruction number, the two lists hold affectation numbers from
    // `assign`.
    uint32_t inter_rule(const char* name, uint32_t o, uint32_t condition, std::vector<uint32_t> then_list,
                        std::vector<uint32_t> else_list, uint32_t stage_number)
    {
        TLM_COMPILED_INTER_RULE r;
        r.name = s(name);
        r.object = t.objects[o - 1].name;
        r.group_set = 1;
        r.condition = condition;
        r.then_list = std::move(then_list);
        r.else_list = std::move(else_list);
        t.inter_rules.push_back(r);
        const uint32_t n = static_cast<uint32_t>(t.inter_rules.size());
        // Enters the rule in its stage as well, so the order of calls is the order of the rules
        // within the stage.
        t.stages[stage_number - 1].rules.push_back(n);
        return n;
    }

    // `parameters` are instruction numbers, one for each parameter of the law, and `affectations`
    // the numbers of those the transition causes.
    struct Transition {
        const char* name;
        TRANSITION_KIND kind;
        std::vector<uint32_t> parameters;
        std::vector<uint32_t> affectations;
    };
    // Unlike `inter_rule` this puts the rule in no stage. A `group_set` other than 1 comes from
    // `group_set_of`.
    uint32_t occur_rule(const char* name, uint32_t o, uint32_t condition, uint32_t law,
                        std::vector<Transition> transitions, uint32_t group_set = 1)
    {
        TLM_COMPILED_OCCUR_RULE r;
        r.name = s(name);
        r.object = t.objects[o - 1].name;
        r.group_set = group_set;
        r.condition = condition;
        r.law = law;
        for (const Transition& tr : transitions) {
            TLM_COMPILED_TRANSITION ct;
            ct.name = s(tr.name);
            ct.kind = tr.kind;
            ct.parameters = tr.parameters;
            ct.affectations = tr.affectations;
            r.transitions.push_back(ct);
        }
        t.occur_rules.push_back(r);
        return static_cast<uint32_t>(t.occur_rules.size());
    }

    // A new group and the group set {1?, 2, group}.
    uint32_t group_set_of(const char* group)
    {
        // Index 0 means the group is not known yet, so calling again with the same name does not
        // add it twice.
        if (t.group_index(s(group)) == 0)
            t.groups.push_back({{}, s(group), 0});
        std::vector<uint32_t> set;
        t.add_group_to_set(s("TOUT"), set);
        t.add_group_to_set(s(group), set);
        return t.group_set_index(set);
    }

    bool write(const std::string& file) { return t.write_file(file.c_str()); }
};

// The interactive session over a study: every answer goes into `answer`.
struct Session {
    TempDir dir;
    XML_NODE answer{"ANSWER", nullptr};
    XML_NODE* saved = nullptr;

    // `saved` is read before the body redirects the catalogue to this session's own node, and the
    // stop comes first so that a simulation left running is ended before that.
    Session() : saved(level0_catalogue.answer_node)
    {
        simulation_stop();
        level0_catalogue.answer_node = &answer;
    }
    ~Session()
    {
        // Stops while `answer` and the folder still exist, as both are destroyed after this body.
        // The old node goes back because the catalogue would otherwise keep a pointer to a dead
        // object.
        simulation_stop();
        level0_catalogue.answer_node = saved;
    }

    // Writes, loads, selects every group and starts; false on the first failure.
    bool start(Study& study, bool writer_index = false, std::vector<std::string> groups = {})
    {
        const std::string file = dir.file("study.rir");
        if (!study.write(file) || !simulation_load_model(file.c_str()))
            return false;
        BLOCTAB<ZSTRING> list(4);
        // With no groups given the list stays empty, which is how every group gets selected.
        for (const std::string& g : groups)
            list.add(ZSTRING(g.c_str()));
        if (!simulation_define_groups(list, writer_index))
            return false;
        return simulation_start_interactive();
    }

    // Call it between steps so that `texts`, `first` and `count` see only the answers that follow.
    void clear() { answer.delete_children(); }

    // The texts of the children named `tag` at any depth, in document order.
    static void collect(const XML_NODE& n, const char* tag, std::vector<std::string>& out)
    {
        for (uint32_t i = 1; i <= n.nb_children(); ++i) {
            const XML_NODE* c = n.child(i);
            // The value is taken before descending, which gives document order, and a match does
            // not stop the descent. The node passed in is not tested itself.
            if (c->has_name(tag))
                out.push_back(c->value());
            collect(*c, tag, out);
        }
    }
    std::vector<std::string> texts(const char* tag) const
    {
        std::vector<std::string> out;
        collect(answer, tag, out);
        return out;
    }
    std::string first(const char* tag) const
    {
        auto v = texts(tag);
        // The marker keeps a missing element apart from one whose text is empty.
        return v.empty() ? std::string("<none>") : v[0];
    }
    size_t count(const char* tag) const { return texts(tag).size(); }
    // The message texts of the INFO and ERROR elements, without their severity word.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out = texts("LABEL");
        for (std::string& l : out) {
            // Cuts a leading word only if it is at most 8 characters long and made of letters and
            // spaces. "ERROR : no file" has its separator at 5 and loses 5 + 3 = 8 characters,
            // leaving "no file"; "x=1 : done" stays whole because of the "=".
            const size_t colon = l.find(" : ");
            if (colon != std::string::npos && colon <= 8 &&
                l.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ") >= colon)
                l.erase(0, colon + 3);
        }
        return out;
    }
};

} // namespace l0test
