// Objects read from level-1 text, built from their types and controlled: the
// members they take from their types under their own, the types they may not
// name or redefine, their interface contents checked against the definitions
// (cardinalities, the kind of the linked objects, objects that do not exist)
// in a knowledge base and in a study, the states the control leaves, and the
// messages in both languages.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/interface_content_control.h"
#include "level1/check/object_control.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

class ObjectControl : public kbtest::KnowledgeBaseText {
protected:
    // Reads the base (English keywords) and gives every type all its members,
    // as the verification does before it builds the objects.
    void prepare(const std::string& text)
    {
        set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
        ASSERT_TRUE(load(text)) << messages();
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i)
            if (kb.types.element(i)->state == TYPE_DECLARED)
                kb.types.element(i)->resolve_parents(kb.types, kb.names);
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i)
            if (kb.types.element(i)->state == TYPE_PARENTS_RESOLVED)
                kb.types.element(i)->inherit_members(kb.types, kb.names, kb.domains);
        ASSERT_EQ(messages(), "");
    }

    // Builds every declared object, in table order; the messages, in that language.
    std::string build(uint32_t language = LANGUAGE_ENGLISH)
    {
        set_languages(LANGUAGE_ENGLISH, language);
        for (uint32_t i = 1; i <= kb.objects.nb_cur(); ++i)
            if (kb.objects.element(i)->state == OBJECT_DECLARED)
                kb.objects.element(i)->build_from_type(kb.types, kb.names, kb.domains);
        return messages();
    }

    // Controls every object in one environment, in table order.
    std::string control(uint32_t language = LANGUAGE_ENGLISH)
    {
        set_languages(LANGUAGE_ENGLISH, language);
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        for (uint32_t i = 1; i <= kb.objects.nb_cur(); ++i)
            ::control(env, *kb.objects.element(i));
        return messages();
    }

    // Declares an ordinary object of the type at that line, with the members
    // of `own` as its own: a knowledge base holds system objects only, which
    // define no members, so the own members are read as a type's.
    TLM1_OBJECT& declare_object(const char* name, const char* type_name, uint32_t line, const char* own)
    {
        TLM1_OBJECT o(FILE_READ_ELT(id("kb.tk"), line), id(name), id(type_name), false);
        const TLM1_TYPE& members = *type(own);
        o.variables = members.variables;
        o.equations = members.equations;
        o.interaction_rules = members.interaction_rules;
        o.occurrence_rules = members.occurrence_rules;
        o.set_owner_name(o.name);
        kb.objects.add(o);
        return *object(name);
    }

    // "name:state" of every object, in table order.
    std::string object_states()
    {
        std::string s;
        for (uint32_t i = 1; i <= kb.objects.nb_cur(); ++i) {
            const TLM1_OBJECT* o = kb.objects.element(i);
            s += (s.empty() ? "" : " ") + std::string(text(o->name)) + ":" + std::to_string(o->state);
        }
        return s;
    }

    // The names of an object's content, in order; "-" when it has no such content.
    std::string content(const char* object_name, const char* interface_name)
    {
        const TLM0_INTERFACE* c = object(object_name)->interfaces.find(id(interface_name));
        if (c == nullptr)
            return "-";
        std::string s;
        for (uint32_t i = 1; i <= c->objects().nb_cur(); ++i)
            s += (s.empty() ? "" : " ") + std::string(text(*c->objects().element(i)));
        return s;
    }
};

TEST_F(ObjectControl, AnObjectTakesTheMembersOfItsTypeUnderItsOwn)
{
    prepare("SYSTEM_NAMES s1 ;\n"
            "CLASS part ;\n"
            "CLASS component ;\n"
            " ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
            " INTERFACE feeds KIND part ROLE TEMPORARY ;\n"
            "CLASS pump KIND_OF component ;\n"
            " ATTRIBUTE speed DOMAIN INTEGER DEFAULT 1 ;\n"
            " INTERFACE drives KIND part ;\n"
            " ATTRIBUTE x DOMAIN REAL ;\n"
            " EQUATION q EQUATION_SYSTEM s1 FORMULA ?x = 1.0 ;\n"
            " INTERACTION r IF TRUE THEN speed <-- 1 ;\n"
            " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1 ) INDUCING speed <-- 2 ;\n"
            "CLASS own ;\n"
            " ATTRIBUTE extra DOMAIN REAL ;\n"
            " EQUATION own EQUATION_SYSTEM s1 FORMULA ?extra = 2.0 ;\n"
            "SYSTEM_OBJECT a IS_A part ;\n"
            "SYSTEM_OBJECT s IS_A pump ;\n"
            " INTERFACE drives = a ;\n");
    TLM1_OBJECT& p1 = declare_object("p1", "pump", 20, "own");
    EXPECT_EQ(p1.add_interface_content(*object("s")->interfaces.find(id("drives")), kb.names), 0u);
    EXPECT_EQ(build(), "");
    EXPECT_EQ(object_states(), "a:3 s:3 p1:3");

    // Inherited members name the type that defined them; the object's own name none.
    struct MEMBER {
        const char* name;
        const char* origin;
    };
    for (const MEMBER& m : {MEMBER{"working", "component"}, MEMBER{"speed", "pump"}, MEMBER{"extra", ""}}) {
        SCOPED_TRACE(m.name);
        const TLM1_VARIABLE* v = variable(&p1, m.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(text(v->origin), std::string(m.origin));
        EXPECT_EQ(text(v->owner), std::string("p1"));
    }
    EXPECT_EQ(p1.variables.nb_cur(), 4u);
    ASSERT_EQ(p1.equations.nb_cur(), 2u);
    EXPECT_EQ(text(p1.equations.element(1)->origin), std::string("pump"));
    EXPECT_EQ(p1.equations.element(2)->name, id("own"));
    EXPECT_EQ(p1.equations.element(2)->origin, 0u);
    EXPECT_NE(p1.interaction_rules.find(id("r")), nullptr);
    EXPECT_NE(p1.occurrence_rules.find(id("o")), nullptr);

    // One content per interface of the type, the declared one keeping its names.
    EXPECT_EQ(p1.interfaces.nb_cur(), 2u);
    EXPECT_EQ(content("p1", "drives"), "a");
    EXPECT_EQ(content("p1", "feeds"), "");
    for (const char* name : {"drives", "feeds"}) {
        const TLM0_INTERFACE* c = p1.interfaces.find(id(name));
        EXPECT_EQ(text(c->origin), std::string("pump")) << name;
        EXPECT_EQ(text(c->owner), std::string("p1")) << name;
    }
    EXPECT_EQ(p1.interfaces.find(id("feeds"))->role, ROLE_TEMPORARY);

    // A system object defines no members: it holds the type's alone.
    TLM1_OBJECT& s = *object("s");
    EXPECT_EQ(s.variables.nb_cur(), 3u);
    EXPECT_EQ(s.equations.nb_cur(), 1u);
    EXPECT_EQ(text(variable(&s, "speed")->owner), std::string("s"));
    EXPECT_EQ(content("s", "drives"), "a");

    EXPECT_EQ(control(), "");
    EXPECT_EQ(object_states(), "a:4 s:4 p1:4");
}

TEST_F(ObjectControl, AnUnknownTypeIsReportedAndTheObjectKeepsItsOwnMembers)
{
    for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
        kb.types.clear();
        kb.objects.clear();
        prepare("CLASS part ;\n"
                "SYSTEM_OBJECT lost IS_A nowhere ;\n"
                " INTERFACE mine = somewhere ;\n");
        EXPECT_EQ(build(language),
                  language == LANGUAGE_ENGLISH
                      ? "kb.tk(2) : During the inheritance of the object lost of the class "
                        "'nowhere',\n"
                        "Error   : The class 'nowhere' is unknown.\n"
                      : "kb.tk(2) : Lors de l'heritage de l'objet 'lost' du type 'nowhere',\n"
                        "Erreur  : Le type 'nowhere' est inconnu\n");
        TLM1_OBJECT& lost = *object("lost");
        EXPECT_EQ(lost.state, OBJECT_BUILT);
        EXPECT_EQ(lost.error_count, 1u);
        EXPECT_EQ(lost.variables.nb_cur(), 0u);
        EXPECT_EQ(content("lost", "mine"), "somewhere");
        // The build's error counts on the first control; the content has no definition.
        EXPECT_EQ(count_of(control(language), "mine"), 2u);
        EXPECT_EQ(lost.error_count, 2u);
        EXPECT_EQ(lost.state, OBJECT_WITH_ERRORS);
    }
}

TEST_F(ObjectControl, RedefinitionsOfTheTypeAreReportedUnderTheObject)
{
    prepare("CLASS pump ;\n"
            " ATTRIBUTE speed DOMAIN INTEGER ;\n"
            " EQUATION q FORMULA ?x = 1 ;\n"
            "CLASS own ;\n"
            " ATTRIBUTE speed DOMAIN REAL ;\n"
            " EQUATION q FORMULA ?x = 2 ;\n");
    TLM1_OBJECT& p1 = declare_object("p1", "pump", 20, "own");
    EXPECT_EQ(build(LANGUAGE_FRENCH),
              "kb.tk(20) : Lors de l'heritage de l'objet 'p1' du type 'pump',\n"
              "kb.tk(5) : Lors de la surcharge de la variable speed\n"
              "Erreur  : La surcharge de la variable du type par celle de l'objet est "
              "interdite.\n"
              "kb.tk(20) : Lors de l'heritage de l'objet 'p1' du type 'pump',\n"
              "Erreur  : La surcharge de l'equation q du type par celle de l'objet est "
              "interdite.\n");
    EXPECT_EQ(p1.state, OBJECT_BUILT);
    EXPECT_EQ(p1.error_count, 2u); // each error once
    // The type's equation stays.
    ASSERT_EQ(p1.equations.nb_cur(), 1u);
    EXPECT_EQ(p1.equations.element(1)->formula, type("pump")->equations.element(1)->formula);
}

TEST_F(ObjectControl, ContentsHoldAsManyNamesAsTheirCardinalityAllows)
{
    struct CASE {
        const char* cardinality; // of the definition
        const char* names;       // of the content, "" for none
        const char* reported;    // the message after the contexts, "" for none
    } cases[] = {
        {"CARDINAL 0 TO 1", "= k1 k2",
         "Quantity of objects out of boundaries for the interface i.\n"
         "\tRequired Minimum : 0.\n\tRequired Maximum : 1.\n\tResult : 2"},
        {"CARDINAL 1 TO 2", "",
         "Quantity of objects out of boundaries for the interface i.\n"
         "\tRequired Minimum : 1.\n\tRequired Maximum : 2.\n\tResult : 0"},
        {"CARDINAL 1 TO 2", "= k1 k2", ""},
        {"CARDINAL 2 TO 2", "= k1",
         "Unsuitable quantity of objects in the interface i.\n"
         "\tRequired : 2.\n\tResult : 1"},
        {"CARDINAL 0 TO 0", "= k1",
         "Unsuitable quantity of objects in the interface i.\n"
         "\tRequired : 0.\n\tResult : 1"},
        {"CARDINAL 2 TO 2", "= k1 k2", ""},
        {"CARDINAL 2 TO INFINITY", "= k1",
         "Too few objects in the interface i.\n"
         "\tRequired minimum : 2.\n\tResult: 1"},
        {"CARDINAL 2 TO INFINITY", "= k1 k2 k3", ""},
        // Without a cardinality any number of names will do.
        {"", "", ""},
        {"", "= k1 k2 k3", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.cardinality) + " / " + c.names);
        kb.types.clear();
        kb.objects.clear();
        prepare(std::string("CLASS k ;\nCLASS t ;\n INTERFACE i KIND k ") + c.cardinality +
                " ;\nSYSTEM_OBJECT k1 IS_A k ;\nSYSTEM_OBJECT k2 IS_A k ;\nSYSTEM_OBJECT k3 IS_A k "
                ";\nSYSTEM_OBJECT o IS_A t ;\n" +
                (*c.names != 0 ? std::string(" INTERFACE i ") + c.names + " ;\n" : ""));
        EXPECT_EQ(build(), "");
        // A content the build made stands where the object does.
        const std::string content_line = *c.names != 0 ? "8" : "7";
        const std::string reported =
            *c.reported != 0 ? "kb.tk(7) : During the control of the object o,\nkb.tk(" + content_line +
                                   ") : During the control of the interface i,\n"
                                   "Error   : " +
                                   c.reported + "\n"
                             : "";
        EXPECT_EQ(control(), reported);
        EXPECT_EQ(object("o")->state, *c.reported != 0 ? OBJECT_WITH_ERRORS : OBJECT_CONTROLLED);
        EXPECT_EQ(object("o")->error_count, *c.reported != 0 ? 1u : 0u);
    }
}

TEST_F(ObjectControl, LinkedObjectsMustExistAndBeOfTheKind)
{
    prepare("CLASS k ;\n"
            "CLASS narrow KIND_OF k ;\n"
            "CLASS other ;\n"
            "CLASS t ;\n"
            " INTERFACE i KIND k ;\n"
            "SYSTEM_OBJECT a IS_A narrow ;\n"
            "SYSTEM_OBJECT b IS_A other ;\n"
            "SYSTEM_OBJECT direct IS_A k ;\n"
            "SYSTEM_OBJECT o IS_A t ;\n"
            " INTERFACE i = a b missing direct ;\n");
    EXPECT_EQ(build(), "");
    EXPECT_EQ(control(LANGUAGE_ENGLISH),
              "kb.tk(9) : During the control of the object o,\n"
              "kb.tk(10) : During the control of the interface i,\n"
              "Error   : The object b has not a suitable class for the interface i "
              "kind.\n\tRequired class : k\n\tResulted class : other\n"
              "kb.tk(9) : During the control of the object o,\n"
              "kb.tk(10) : During the control of the interface i,\n"
              "Error   : The object missing is not defined in model\n");
    EXPECT_EQ(object_states(), "a:4 b:4 direct:4 o:0");
    EXPECT_EQ(object("o")->error_count, 2u);

    // Only the first control after the build checks the contents.
    EXPECT_EQ(control(), "");
    EXPECT_EQ(object("o")->state, OBJECT_CONTROLLED);

    object("o")->state = OBJECT_BUILT;
    EXPECT_EQ(control(LANGUAGE_FRENCH), "kb.tk(9) : Lors de la verification de l'objet o,\n"
                                        "kb.tk(10) : Lors de la verification de l'interface i,\n"
                                        "Erreur  : L'objet b n'a pas un type compatible avec le genre de "
                                        "l'interface i.\n\tType requis : k\n\tType de l'objet : other\n"
                                        "kb.tk(9) : Lors de la verification de l'objet o,\n"
                                        "kb.tk(10) : Lors de la verification de l'interface i,\n"
                                        "Erreur  : Objet missing non defini dans le modele\n");
}

TEST_F(ObjectControl, AContentNeedsADefinitionWithAKind)
{
    prepare("CLASS k ;\n"
            "CLASS t ;\n"
            " INTERFACE loose CARDINAL 5 TO 5 ;\n"
            "SYSTEM_OBJECT k1 IS_A k ;\n"
            "SYSTEM_OBJECT o IS_A t ;\n"
            " INTERFACE stray = k1 ;\n"
            " INTERFACE loose = k1 missing ;\n");
    EXPECT_EQ(build(), "");
    struct CASE {
        uint32_t language;
        const char* messages;
    } cases[] = {
        {LANGUAGE_ENGLISH, "kb.tk(5) : During the control of the object o,\n"
                           "kb.tk(6) : During the control of the interface stray,\n"
                           "Error   : The interface stray is not defined in the object class.\n"
                           "kb.tk(5) : During the control of the object o,\n"
                           "kb.tk(7) : During the control of the interface loose,\n"
                           "Error   : The class of the interface loose slot KIND is not defined.\n"
                           "kb.tk(5) : During the control of the object o,\n"
                           "kb.tk(7) : During the control of the interface loose,\n"
                           "Error   : The object missing is not defined in model\n"},
        {LANGUAGE_FRENCH, "kb.tk(5) : Lors de la verification de l'objet o,\n"
                          "kb.tk(6) : Lors de la verification de l'interface stray,\n"
                          "Erreur  : L'interface stray n'est pas definie dans le type de l'objet.\n"
                          "kb.tk(5) : Lors de la verification de l'objet o,\n"
                          "kb.tk(7) : Lors de la verification de l'interface loose,\n"
                          "Erreur  : Le type de la facette GENRE de l'interface loose n'existe pas.\n"
                          "kb.tk(5) : Lors de la verification de l'objet o,\n"
                          "kb.tk(7) : Lors de la verification de l'interface loose,\n"
                          "Erreur  : Objet missing non defini dans le modele\n"},
    };
    for (const CASE& c : cases) {
        object("o")->state = OBJECT_BUILT;
        const std::string out = control(c.language);
        // Contents in table order.
        EXPECT_EQ(out, c.messages);
        // Without a kind, neither the cardinality nor the linked object's
        // type is checked, and the missing kind is not counted.
        EXPECT_EQ(object("o")->interfaces.find(id("stray"))->error_count, 1u);
        EXPECT_EQ(object("o")->interfaces.find(id("loose"))->error_count, 1u);
    }
}

TEST_F(ObjectControl, AStudyHoldsOnlyTemporaryContentsToTheirMinimum)
{
    prepare("CLASS k ;\n"
            "CLASS t ;\n"
            " INTERFACE kept KIND k CARDINAL 2 TO 3 ROLE TEMPORARY ;\n"
            " INTERFACE free KIND k CARDINAL 2 TO 3 ;\n"
            " INTERFACE open KIND k ;\n"
            "SYSTEM_OBJECT k1 IS_A k ;\n"
            "SYSTEM_OBJECT o IS_A t ;\n"
            " INTERFACE kept = k1 ;\n"
            " INTERFACE free = k1 ;\n");
    EXPECT_EQ(build(), "");
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    const uint32_t k2 = id("k2"), k3 = id("k3"), k4 = id("k4");
    for (const char* name : {"k2", "k3", "k4"})
        kb.objects.add(TLM1_OBJECT(id(name), id("k"), false));
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    TLM1_OBJECT& o = *object("o");
    struct CASE {
        const char* interface;
        uint8_t extra_role; // besides the definition's
        CONTENT_CHECK mode;
        bool too_many; // the content holds four names instead of one
        bool reported;
    } cases[] = {
        // A knowledge base holds every content to its minimum.
        {"kept", 0, CONTENT_OF_KNOWLEDGE_BASE, false, true},
        {"free", 0, CONTENT_OF_KNOWLEDGE_BASE, false, true},
        // A study only the temporary ones.
        {"kept", 0, CONTENT_OF_RUNNING_STUDY, false, true},
        {"free", 0, CONTENT_OF_RUNNING_STUDY, false, false},
        {"free", 0, CONTENT_OF_STUDY, false, false},
        // While it runs, not a temporary one that an action modifies either.
        {"kept", ROLE_ACTION_MODIFIED, CONTENT_OF_RUNNING_STUDY, false, false},
        {"kept", ROLE_ACTION_MODIFIED, CONTENT_OF_STUDY, false, true},
        // The maximum always holds.
        {"free", 0, CONTENT_OF_RUNNING_STUDY, true, true},
        {"kept", ROLE_ACTION_MODIFIED, CONTENT_OF_RUNNING_STUDY, true, true},
        // Without a minimum there is no maximum in a study.
        {"open", 0, CONTENT_OF_RUNNING_STUDY, true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.interface) + " mode " + std::to_string(c.mode) + " role " +
                     std::to_string(c.extra_role) + (c.too_many ? " four names" : ""));
        TLM0_INTERFACE& content = *o.interfaces.find(id(c.interface));
        const uint8_t role = content.role;
        content.role = static_cast<uint8_t>(role | c.extra_role);
        content.assign_elements(nullptr);
        content.add_object(id("k1"), kb.names);
        if (c.too_many)
            for (uint32_t more : {k2, k3, k4})
                content.add_object(more, kb.names);
        const uint32_t errors = verify(env, content, c.mode);
        const std::string out = messages();
        EXPECT_EQ(errors, c.reported ? 1u : 0u) << out;
        EXPECT_EQ(count_of(out, c.too_many ? "\tResult : 4" : "\tResult : 1"), c.reported ? 1u : 0u) << out;
        content.role = role;
    }
}

TEST_F(ObjectControl, LaterControlsVerifyOnlyWhatTheObjectDefines)
{
    prepare("CLASS k ;\n"
            "CLASS t ;\n"
            " FAILURE worn RELIABILITY_DATA MODEL_GLM GAMMA 0.1 LAMBDA 0.001 MU 0.1 ;\n"
            " INTERFACE i KIND k CARDINAL 1 TO 1 ;\n"
            "CLASS own ;\n"
            " FAILURE mine RELIABILITY_DATA MODEL_GLM GAMMA 0.1 LAMBDA 0.002 MU 0.1 ;\n");
    declare_object("o", "t", 20, "own");
    EXPECT_EQ(build(), "");
    // The failure of the type with the data that the type's control made ready.
    TLM1_VARIABLE& defined = *variable(type("t"), "worn");
    defined.set_instantiated_fiab_data(defined.fiab_data());
    defined.instantiated_fiab_data()->default_model = 3;

    TLM1_VERIF_ENVIRONNEMENT env(kb);
    env.set_current_object(object("o"));
    const uint32_t level = env.level;
    const uint32_t bindings = env.binding_count();
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    TLM1_OBJECT& o = *object("o");
    EXPECT_EQ(::control(env, o), 1u);
    EXPECT_EQ(count_of(messages(), "Unsuitable quantity of objects in the interface i."), 1u);
    EXPECT_EQ(o.state, OBJECT_WITH_ERRORS);
    // The environment is given back without the object.
    EXPECT_EQ(env.current_object, nullptr);
    EXPECT_EQ(env.level, level);
    EXPECT_EQ(env.binding_count(), bindings);

    // The inherited failure takes the type's data; the object's own failure,
    // verified with the object, has its own data made ready instead.
    ASSERT_NE(variable(&o, "worn")->instantiated_fiab_data(), nullptr);
    EXPECT_EQ(variable(&o, "worn")->instantiated_fiab_data()->default_model, 3);
    ASSERT_NE(variable(&o, "mine")->instantiated_fiab_data(), nullptr);
    EXPECT_NE(variable(&o, "mine")->instantiated_fiab_data()->default_model, 3);
    // Data already there is kept.
    defined.instantiated_fiab_data()->default_model = 4;

    // The second control leaves the contents alone and starts a new count.
    EXPECT_EQ(::control(env, o), 0u);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(o.state, OBJECT_CONTROLLED);
    EXPECT_EQ(variable(&o, "worn")->instantiated_fiab_data()->default_model, 3);
}

TEST_F(ObjectControl, AFatalRuleErrorStaysWithTheObject)
{
    prepare("CLASS t ;\nSYSTEM_OBJECT o IS_A t ;\n");
    EXPECT_EQ(build(), "");
    EXPECT_EQ(control(), "");
    TLM1_OBJECT& o = *object("o");
    o.state = OBJECT_FATAL_RULE_ERROR; // as a faulty local rule leaves it
    EXPECT_EQ(control(LANGUAGE_ENGLISH),
              "kb.tk(2) : During the control of the object o,\n"
              "Error   : Fatal error in an object local rule : destroy the object.\n");
    EXPECT_EQ(o.state, OBJECT_FATAL_RULE_ERROR);
    EXPECT_EQ(o.error_count, 1u);
    EXPECT_EQ(control(LANGUAGE_FRENCH), "kb.tk(2) : Lors de la verification de l'objet o,\n"
                                        "Erreur  : Erreur fatale dans une r\xe8gle locale d'un objet : "
                                        "d\xe9truisez l'objet\n");
    EXPECT_EQ(o.state, OBJECT_FATAL_RULE_ERROR);
}

} // namespace
