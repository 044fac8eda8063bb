// A fixture holding a knowledge base, with the helpers that name its items,
// and a small base built through the insertions for the tests of the text
// and XML writers: a root type, a type with a description, an interface, a
// constant with a value and an attribute, a sub-type that inherits them and
// adds a failure, a stage, a group, a labelled system, a system object and
// an ordinary one.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>

#include "level1/io/kb_text_writer.h"
#include "level1/kb/tlm1_model.h"
#include "tests/level1/kb_fixture.h"

namespace kbtest {

class KnowledgeBaseWriters : public KnowledgeBaseItems {
protected:
    uint32_t id(const char* text) { return kb.names.intern(text); }
    FILE_READ_ELT at(uint32_t line) { return FILE_READ_ELT(id("kb.tk"), line); }

    TLM_NAME_LIST list(std::initializer_list<const char*> texts)
    {
        TLM_NAME_LIST l(4);
        for (const char* t : texts)
            l.add(id(t));
        return l;
    }

    // A variable of the kind, its owner and origin given.
    TLM1_VARIABLE variable(const char* name, VARIABLE_KIND kind, uint32_t line, const char* owner,
                           const char* origin = nullptr)
    {
        TLM1_VARIABLE v(at(line), id(name), kind);
        v.owner = id(owner);
        v.origin = origin != nullptr ? id(origin) : 0;
        return v;
    }

    void build_small_base()
    {
        kb.set_root_type("RACINE");
        TLM1_TYPE a(at(2), id("composant"));
        a.set_description(id("un composant"), kb.names);
        TLM1_INTERFACE link(at(3), id("amont"));
        link.owner = a.name;
        link.set_kind(id("composant"), kb.names);
        a.declare_interface(link, kb.names);
        TLM1_VARIABLE k = variable("k", VARIABLE_CONSTANT, 4, "composant");
        k.set_domain(DOMAIN_INTEGER, kb.names);
        k.set_value(at(4), kb.expressions.make_integer_constant(3).index(), kb.names);
        a.declare_variable(k, kb.names);
        TLM1_VARIABLE state = variable("etat", VARIABLE_ATTRIBUTE, 5, "composant");
        state.set_domain(DOMAIN_BOOLEAN, kb.names);
        a.declare_variable(state, kb.names);
        kb.add_type(a);

        TLM1_TYPE b(at(7), id("pompe"));
        b.add_parent(id("composant"));
        TLM1_INTERFACE inherited_link(at(3), id("amont"));
        inherited_link.owner = b.name;
        inherited_link.origin = id("composant");
        inherited_link.set_kind(id("composant"), kb.names);
        b.declare_interface(inherited_link, kb.names);
        TLM1_VARIABLE inherited_k = variable("k", VARIABLE_CONSTANT, 4, "pompe", "composant");
        inherited_k.set_domain(DOMAIN_INTEGER, kb.names);
        b.declare_variable(inherited_k, kb.names);
        b.declare_variable(variable("fuite", VARIABLE_FAILURE, 8, "pompe"), kb.names);
        kb.add_type(b);

        kb.add_stage(at(1), list({"e1"}), 0, 0);
        kb.add_group(id("g1"), 0);
        kb.add_system(id("S1"), id("le systeme"));
        kb.add_object(TLM1_OBJECT(at(10), id("p1"), id("pompe"), true));
        kb.add_object(TLM1_OBJECT(at(11), id("p2"), id("pompe"), false));
    }

    std::string text(bool complete)
    {
        std::ostringstream os;
        write_text(os, kb, complete);
        return os.str();
    }

    TLM1_MODEL kb;
};

} // namespace kbtest
