// A small knowledge base of pumps and motors for the tests of verification,
// and the verification of a source text in an environment on it: the
// verified node as a term, its record and the messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "level1/text/display_text.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

#include "tests/level1/kb_writer_fixture.h"

namespace kbtest {

// What the verification of one text gave.
struct PUMP_VERIFIED {
    std::string node; // the verified node as a term
    uint32_t errors = 0;
    uint32_t domain = 0;
    int constancy = 0;
    int has_unknown = 0;
    std::string type;   // static type
    std::string object; // the object named
    std::string messages;
};

class PumpBase : public KnowledgeBaseWriters {
protected:
    void SetUp() override
    {
        KnowledgeBaseWriters::SetUp();
        build_base();
    }

    TLM1_VARIABLE typed(const char* name, VARIABLE_KIND kind, uint32_t domain, const char* owner,
                        uint8_t role = 0)
    {
        TLM1_VARIABLE v = variable(name, kind, 1, owner);
        v.set_domain(domain, kb.names);
        v.role = role;
        return v;
    }
    TLM1_INTERFACE link(const char* name, const char* kind, int32_t min, int32_t max, const char* owner,
                        uint8_t role = 0)
    {
        TLM1_INTERFACE i(at(2), id(name));
        i.owner = id(owner);
        if (kind != nullptr)
            i.set_kind(id(kind), kb.names);
        i.set_cardinality(min, max, kb.names);
        i.role = role;
        return i;
    }
    TLM0_INTERFACE contents(const char* name, std::initializer_list<const char*> objects)
    {
        TLM0_INTERFACE c(at(3), id(name));
        for (const char* o : objects)
            c.add_object(id(o), kb.names);
        return c;
    }

    // composant > pompe > petite_pompe, and moteur.  A pump has a motor [1, 1],
    // an optional spare [0, 1], downstream components [0, INF], a temporary
    // helper [1, 1] and an untyped panel [1, 1]; attributes (one temporary),
    // a constant and a design constant.  A motor can fail (grippage).  p1 is
    // a pump with its motor m1 (which can fail), m9 a motor deduced by an
    // algorithm; the global object holds g; the reliability model "modele"
    // holds taux.  Algorithm "algo" builds pumps.
    void build_base()
    {
        TLM1_TYPE component(at(1), id("composant"));
        component.declare_variable(typed("age", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, "composant"), kb.names);
        component.descendants.add(id("pompe"));
        component.descendants.add(id("petite_pompe"));
        kb.add_type(component);

        TLM1_TYPE pump(at(2), id("pompe"));
        pump.add_parent(id("composant"));
        pump.ancestors.add(id("composant"));
        pump.descendants.add(id("petite_pompe"));
        pump.declare_variable(typed("debit", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe"), kb.names);
        pump.declare_variable(typed("marche", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN, "pompe"), kb.names);
        pump.declare_variable(typed("compte", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, "pompe"), kb.names);
        pump.declare_variable(typed("brouillon", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe", ROLE_TEMPORARY),
                              kb.names);
        pump.declare_variable(typed("k", VARIABLE_CONSTANT, DOMAIN_INTEGER, "pompe"), kb.names);
        pump.declare_variable(typed("taille", VARIABLE_CONSTANT, DOMAIN_REAL, "pompe", ROLE_DESIGN),
                              kb.names);
        pump.declare_interface(link("moteur", "moteur", 1, 1, "pompe"), kb.names);
        pump.declare_interface(link("secours", "moteur", 0, 1, "pompe"), kb.names);
        pump.declare_interface(
            link("aval", "composant", TLM1_INTERFACE::NOT_GIVEN, TLM1_INTERFACE::INFINITE, "pompe"),
            kb.names);
        pump.declare_interface(link("aide", "composant", 1, 1, "pompe", ROLE_TEMPORARY), kb.names);
        pump.declare_interface(link("tableau", nullptr, 1, 1, "pompe"), kb.names);
        pump.declare_interface(link("vide", "moteur", 0, 0, "pompe"), kb.names);
        pump.declare_interface(link("paire", "moteur", 2, 3, "pompe"), kb.names);
        kb.add_type(pump);

        TLM1_TYPE small(at(3), id("petite_pompe"));
        small.add_parent(id("pompe"));
        small.ancestors.add(id("pompe"));
        small.ancestors.add(id("composant"));
        kb.add_type(small);

        TLM1_TYPE motor(at(4), id("moteur"));
        motor.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        motor.declare_variable(typed("puissance", VARIABLE_CONSTANT, DOMAIN_REAL, "moteur", ROLE_DESIGN),
                               kb.names);
        motor.declare_variable(typed("grippage", VARIABLE_FAILURE, DOMAIN_BOOLEAN, "moteur"), kb.names);
        kb.add_type(motor);

        TLM1_OBJECT p1(at(10), id("p1"), id("pompe"), false);
        p1.declare_variable(typed("debit", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe"), kb.names);
        p1.add_interface_content(contents("moteur", {"m1"}), kb.names);
        p1.add_interface_content(contents("tableau", {"m1", "m2"}), kb.names);
        kb.add_object(p1);
        TLM1_OBJECT m1(at(11), id("m1"), id("moteur"), false);
        m1.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        m1.declare_variable(typed("grippage", VARIABLE_FAILURE, DOMAIN_BOOLEAN, "moteur"), kb.names);
        kb.add_object(m1);
        kb.add_object(TLM1_OBJECT(at(12), id("m2"), id("moteur"), false));
        TLM1_OBJECT deduced(at(13), id("m9"), id("moteur"), false);
        deduced.set_kind(OBJECT_OF_ALGORITHM);
        kb.add_object(deduced);
        // A name that is both an object and a variable of pumps.
        TLM1_OBJECT homonym(at(14), id("compte"), id("moteur"), false);
        homonym.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        kb.add_object(homonym);

        TLM1_OBJECT global(at(15), id(display_word(msg::INST_GLOBAL_OBJ_keyword)), id("GLOBAL"), true);
        global.declare_variable(typed("g", VARIABLE_CONSTANT, DOMAIN_REAL, "GLOBAL"), kb.names);
        kb.add_object(global);

        model.declare_variable(typed("taux", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "modele"), kb.names);

        kb.define_precomp_cst("MODE", "rapide", PRECOMP_SYMBOLIC);
        kb.define_precomp_cst("N", "12", PRECOMP_INTEGER);

        ALGORITHME_OD algorithm(at(20), id("algo"));
        algorithm.built_types.add(id("pompe"));
        kb.add_algorithm(algorithm);
    }

    // Where the text is verified.
    enum WHERE { IN_PUMP, IN_P1, IN_MODEL, NOWHERE, IN_PUMP_ALGORITHM };

    void place(TLM1_VERIF_ENVIRONNEMENT& env, WHERE where)
    {
        switch (where) {
        case IN_PUMP:
            env.current_type = kb.types.find(id("pompe"));
            break;
        case IN_P1:
            env.current_object = kb.objects.find(id("p1"));
            break;
        case IN_MODEL:
            env.current_fiab_model = &model;
            break;
        case NOWHERE:
            break;
        case IN_PUMP_ALGORITHM:
            env.current_type = kb.types.find(id("pompe"));
            env.current_algorithm = kb.algorithms.find(id("algo"));
            break;
        }
    }

    const char* name_text(uint32_t symbol) { return symbol != 0 ? kb.names.text(symbol) : ""; }

    // Verifies the node in env.
    PUMP_VERIFIED verify_node(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& source)
    {
        TLM1_EXPRESSION out = source;
        PUMP_VERIFIED v;
        v.errors = source.verify(env, out);
        v.node = expression_term(kb.expressions, &kb.names, out.index());
        v.domain = env.result_domain;
        v.constancy = env.constancy;
        v.has_unknown = env.has_unknown;
        v.type = name_text(env.object_type_name);
        v.object = name_text(env.object_name);
        v.messages = messages();
        return v;
    }
    // Parses the text (mode of parse_expression_text) and verifies it in env.
    PUMP_VERIFIED verify_in(TLM1_VERIF_ENVIRONNEMENT& env, const std::string& text,
                            TEXT_MODE mode = TEXT_TERM)
    {
        const TLM1_EXPRESSION source = parse_expression_node(kb.expressions, text.c_str(), &kb.names, mode);
        EXPECT_TRUE(source) << text << "\n" << messages();
        messages();
        return verify_node(env, source);
    }
    PUMP_VERIFIED verify(const std::string& text, WHERE where = IN_PUMP, TEXT_MODE mode = TEXT_TERM)
    {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, where);
        return verify_in(env, text, mode);
    }

    // The message among those reported; with "", no message at all.
    static void expect_message(const PUMP_VERIFIED& v, const char* message)
    {
        if (*message != '\0')
            EXPECT_NE(v.messages.find(registered_text(message)), std::string::npos) << message;
        else
            EXPECT_EQ(v.messages, "");
    }

    TLM1_FIAB_MODEL_MODEL model{id("modele")};
};

} // namespace kbtest
