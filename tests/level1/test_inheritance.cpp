// Inheritance of types read from level-1 text: loops, self-parents, missing
// parents and their states, the name sets of a diamond, members inherited
// over generations and redefined, the errors and warnings of redefinitions
// in both languages, the restriction on an object built from its type, and
// parent chains deeper than the walk may go, on a small thread stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "level1/check/kb_verify.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

class Inheritance : public kbtest::KnowledgeBaseText {
protected:
    // Reads the base (English keywords), then runs both passes as the
    // verification does and returns their messages, in the message language.
    std::string inherit(const std::string& text, uint32_t message_language = LANGUAGE_ENGLISH)
    {
        set_languages(LANGUAGE_ENGLISH, message_language);
        EXPECT_TRUE(load(text)) << messages();
        messages();
        run_passes();
        return messages();
    }

    // The first pass over the types still in state 1, then the second over
    // those in state 2, in table order.  Returns whether every call gave 0.
    bool run_passes()
    {
        bool sound = true;
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i)
            if (kb.types.element(i)->state == TYPE_DECLARED)
                sound &= kb.types.element(i)->resolve_parents(kb.types, kb.names) == 0;
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i)
            if (kb.types.element(i)->state == TYPE_PARENTS_RESOLVED)
                sound &= kb.types.element(i)->inherit_members(kb.types, kb.names, kb.domains) == 0;
        return sound;
    }

    // The names of a set, in storage order.
    std::string set(const TLM_HNAME_TAB& names)
    {
        std::string s;
        for (uint32_t i = 1; i <= names.nb_cur(); ++i)
            s += (s.empty() ? "" : " ") + std::string(text(*names.element(i)));
        return s;
    }
};

TEST_F(Inheritance, LoopsSelfParentsAndMissingParentsEndInTheirStates)
{
    struct CASE {
        const char* text;
        const char* states;
        const char* reported; // the types reported in a loop, in the order of the reports
    } cases[] = {
        {"CLASS t1 KIND_OF t2 ;\nCLASS t2 KIND_OF t1 ;\n", "t1:6 t2:6", "t2 t1"},
        // A type reaching the loop first is reported in it too.
        {"CLASS t3 KIND_OF t1 ;\nCLASS t1 KIND_OF t2 ;\nCLASS t2 KIND_OF t1 ;\n", "t3:6 t1:6 t2:6",
         "t2 t1 t3"},
        // One meeting a loop already found passes over it without a report.
        {"CLASS t1 KIND_OF t2 ;\nCLASS t2 KIND_OF t1 ;\nCLASS t3 KIND_OF t1 ;\n", "t1:6 t2:6 t3:3", "t2 t1"},
        {"CLASS t1 KIND_OF t1 ;\n", "t1:6", "t1"},
        // A type naming itself among other parents, reached from its heir.
        {"CLASS t3 KIND_OF t2 ;\nCLASS t1 ;\nCLASS t2 KIND_OF t1 t2 ;\n", "t3:6 t1:3 t2:6", "t2 t3"},
        // A parent failing for another reason is passed over silently, before or after its heir.
        {"CLASS t2 KIND_OF t1 ;\nCLASS t1 KIND_OF nowhere ;\nCLASS t3 KIND_OF t1 ;\n", "t2:3 t1:0 t3:3", ""},
        // A longer loop, entered from its middle.
        {"CLASS t2 KIND_OF t3 ;\nCLASS t1 KIND_OF t2 ;\nCLASS t3 KIND_OF t1 ;\n", "t2:6 t1:6 t3:6",
         "t1 t3 t2"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        kb.types.clear();
        const std::string out = inherit(c.text);
        EXPECT_EQ(type_states(), c.states);
        std::string reported;
        for (size_t at = out.find("The class "); at != std::string::npos;
             at = out.find("The class ", at + 1)) {
            const size_t end = out.find(' ', at + 10);
            if (out.compare(end, 26, " is in an inheritance loop") == 0)
                reported += (reported.empty() ? "" : " ") + out.substr(at + 10, end - at - 10);
        }
        EXPECT_EQ(reported, c.reported) << out;
        EXPECT_EQ(count_of(out, "Error"), count_of(out, "inheritance loop") + count_of(out, "not defined"))
            << out;
    }
}

TEST_F(Inheritance, LoopAndMissingParentMessagesInBothLanguages)
{
    const char* base = "CLASS t1 KIND_OF t2 ;\nCLASS t2 KIND_OF t1 ;\nCLASS t3 KIND_OF nowhere ;\n";
    EXPECT_EQ(inherit(base, LANGUAGE_ENGLISH),
              "kb.tk(2) : During the resolving of the class t2 inheritance,\n"
              "Error   : The class t2 is in an inheritance loop.\n"
              "kb.tk(1) : During the resolving of the class t1 inheritance,\n"
              "Error   : The class t1 is in an inheritance loop.\n"
              "kb.tk(3) : During the resolving of the class t3 inheritance,\n"
              "Error   : The class nowhere is not defined in the model.\n");
    EXPECT_EQ(type_states(), "t1:6 t2:6 t3:0");

    kb.types.clear();
    EXPECT_EQ(inherit(base, LANGUAGE_FRENCH), "kb.tk(2) : Lors de la resolution de l'heritage du type t2,\n"
                                              "Erreur  : Le type t2 est dans une boucle d'heritage\n"
                                              "kb.tk(1) : Lors de la resolution de l'heritage du type t1,\n"
                                              "Erreur  : Le type t1 est dans une boucle d'heritage\n"
                                              "kb.tk(3) : Lors de la resolution de l'heritage du type t3,\n"
                                              "Erreur  : Le type nowhere n'existe pas dans le modele.\n");
}

TEST_F(Inheritance, DiamondHoldsEachNameOnceInEverySet)
{
    // The heir comes first, so that the pass resolves its parents for it, and
    // names the common ancestor again as a direct parent.
    EXPECT_EQ(inherit("CLASS t4 KIND_OF t2 t3 t1 ;\n"
                      "CLASS t1 ;\n ATTRIBUTE a DOMAIN INTEGER ;\n"
                      "CLASS t2 KIND_OF t1 ;\n"
                      "CLASS t3 KIND_OF t1 ;\n"),
              "");
    EXPECT_EQ(type_states(), "t4:3 t1:3 t2:3 t3:3");
    EXPECT_EQ(set(type("t4")->ancestors), "t1 t2 t3");
    EXPECT_EQ(set(type("t1")->sub_types), "t2 t3 t4");
    EXPECT_EQ(set(type("t1")->descendants), "t2 t4 t3");
    EXPECT_EQ(set(type("t2")->descendants), "t4");
    EXPECT_EQ(set(type("t3")->sub_types), "t4");
    EXPECT_EQ(set(type("t4")->sub_types), "");
    EXPECT_TRUE(type("t4")->is_a(id("t1")));
    EXPECT_FALSE(type("t2")->is_a(id("t3")));

    // One copy of the common ancestor's member, owned by the heir, from the ancestor.
    ASSERT_EQ(type("t4")->variables.nb_cur(), 1u);
    const TLM1_VARIABLE* a = variable(type("t4"), "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text(a->owner), std::string("t4"));
    EXPECT_EQ(text(a->origin), std::string("t1"));
}

TEST_F(Inheritance, MembersComeFromTheTypeThatDefinedThemAndOwnRedefinitionsStayOwn)
{
    EXPECT_EQ(inherit("CLASS leaf KIND_OF mid ;\n"
                      "CLASS mid KIND_OF base ;\n"
                      " ATTRIBUTE a DEFAULT 2 ;\n"
                      " INTERACTION r IF TRUE THEN a <-- 3 ;\n"
                      "CLASS base ;\n"
                      " ATTRIBUTE a DOMAIN INTEGER ;\n"
                      " CONSTANT c DOMAIN REAL ;\n"
                      " INTERFACE feeds KIND base ;\n"
                      " EQUATION q FORMULA ?x = 1 ;\n"
                      " INTERACTION r IF TRUE THEN a <-- 1 ;\n"
                      " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
                      "CLASS p1 ;\n ATTRIBUTE v LABEL \"one\" ;\n"
                      "CLASS p2 ;\n ATTRIBUTE v DOMAIN INTEGER LABEL \"two\" ;\n"
                      "CLASS both KIND_OF p1 p2 ;\n"),
              "");
    struct MEMBER {
        const char* holder;
        const char* name;
        const char* origin;
    } members[] = {
        {"base", "a", ""},    {"base", "c", ""},     {"mid", "a", ""},    {"mid", "c", "base"},
        {"leaf", "a", "mid"}, {"leaf", "c", "base"}, {"both", "v", "p1"},
    };
    for (const MEMBER& m : members) {
        SCOPED_TRACE(std::string(m.holder) + "." + m.name);
        const TLM1_VARIABLE* v = variable(type(m.holder), m.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(text(v->owner), std::string(m.holder));
        EXPECT_EQ(text(v->origin), std::string(m.origin));
    }
    // The redefinition merged into the inherited definition, domain and default together.
    EXPECT_EQ(variable(type("leaf"), "a")->domain_code, DOMAIN_INTEGER);
    EXPECT_NE(variable(type("leaf"), "a")->value.read, 0u);
    // A member of two parents: copied from the first, merged with the second.
    EXPECT_EQ(text(variable(type("both"), "v")->label), std::string("two"));
    EXPECT_EQ(variable(type("both"), "v")->domain_code, DOMAIN_INTEGER);

    // Interfaces, equations and both kinds of rules travel the same way.
    const TLM1_TYPE& leaf = *type("leaf");
    ASSERT_NE(leaf.interfaces.find(id("feeds")), nullptr);
    EXPECT_EQ(text(leaf.interfaces.find(id("feeds"))->origin), std::string("base"));
    EXPECT_EQ(text(leaf.interfaces.find(id("feeds"))->owner), std::string("leaf"));
    ASSERT_EQ(leaf.equations.nb_cur(), 1u);
    EXPECT_EQ(text(leaf.equations.element(1)->origin), std::string("base"));
    ASSERT_NE(leaf.occurrence_rules.find(id("o")), nullptr);
    EXPECT_EQ(text(leaf.occurrence_rules.find(id("o"))->origin), std::string("base"));
    const TLM1_INTER_RULE* r = leaf.interaction_rules.find(id("r"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->origin), std::string("mid"));
    EXPECT_EQ(r->then_part(), type("mid")->interaction_rules.find(id("r"))->then_part());
    EXPECT_NE(r->then_part(), type("base")->interaction_rules.find(id("r"))->then_part());
    EXPECT_EQ(text(type("mid")->interaction_rules.find(id("r"))->origin), std::string(""));
}

TEST_F(Inheritance, RedefinitionErrorsAndWarningsInBothLanguages)
{
    struct CASE {
        const char* text;
        const char* heir;
        uint32_t state; // of the heir: 3 with a warning only, 0 with an error
        const char* english;
        const char* french;
    } cases[] = {
        {"CLASS p1 ;\n ATTRIBUTE v ;\nCLASS p2 ;\n CONSTANT v ;\nCLASS h KIND_OF p1 p2 ;\n", "h", 0,
         "Error   : The inherited variable v is in the same time ATTRIBUTE and CONSTANT",
         "Erreur  : La variable heritee v est a la fois ATTRIBUTE et CONSTANT"},
        {"CLASS p ;\n ATTRIBUTE v DOMAIN INTEGER ;\nCLASS h KIND_OF p ;\n ATTRIBUTE v DOMAIN REAL ;\n", "h",
         0, "Error   : The domain INTEGER of the variable v is overloaded with REAL",
         "Erreur  : Le domaine INTEGER de la variable v est surcharge en REAL."},
        {"CLASS p ;\n ATTRIBUTE v DOMAIN 'a' 'b' ;\nCLASS h KIND_OF p ;\n ATTRIBUTE v DOMAIN 'c' 'd' ;\n",
         "h", 3,
         "Warning : The domain ENUMERE of the variable v is overloaded by the domain ENUMERE. The "
         "intersection "
         "between these two domains is empty.",
         "Warning : Le domaine ENUMERE de la variable v est surcharge par un domaine ENUMERE dont "
         "l'intersection avec le domaine initial est vide."},
        {"CLASS k ;\nCLASS other ;\nCLASS p ;\n INTERFACE i KIND k ;\nCLASS h KIND_OF p ;\n INTERFACE i KIND "
         "other ;\n",
         "h", 3, "Warning : The class other is not a kind k under-class of the interface i.",
         "Warning : Le type other n'est pas un sous-type du genre k de l'interface i."},
        {"CLASS p GR_LINK ;\nCLASS h GR_NODE KIND_OF p ;\n", "h", 0, "Error   : Mix with node and link.",
         "Erreur  : Melange entre noeud et lien."},
        {"CLASS p1 GR_LINK ;\nCLASS p2 GR_NODE ;\nCLASS h KIND_OF p1 p2 ;\n", "h", 0,
         "Error   : Mix with node and link.", "Erreur  : Melange entre noeud et lien."},
        {"CLASS p ;\n INTERACTION r IF TRUE THEN x <-- 1 ;\nCLASS h KIND_OF p ;\n"
         " OCCURRENCE r MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n",
         "h", 3, "Warning : The rule r defines an interaction rule and an occurrence rule in the same class.",
         "Warning : La regle r est definie comme regle d'interaction et regle d'occurrence dans le meme "
         "type."},
        {"CLASS p ;\n OCCURRENCE r MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\nCLASS h KIND_OF p ;\n"
         " INTERACTION r IF TRUE THEN x <-- 1 ;\n",
         "h", 3, "Warning : The rule r defines an interaction rule and an occurrence rule in the same class.",
         "Warning : La regle r est definie comme regle d'interaction et regle d'occurrence dans le meme "
         "type."},
        // Both kinds declared by the type itself.
        {"CLASS h ;\n INTERACTION r IF TRUE THEN x <-- 1 ;\n OCCURRENCE r MAY_OCCUR TRANSITION t DIST EXP ( "
         "1 ) ;\n",
         "h", 3, "Warning : The rule r defines an interaction rule and an occurrence rule in the same class.",
         "Warning : La regle r est definie comme regle d'interaction et regle d'occurrence dans le meme "
         "type."},
        {"CLASS p ;\n OCCURRENCE o1 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\nCLASS h KIND_OF p ;\n"
         " OCCURRENCE o2 MAY_OCCUR TRANSITION u DIST EXP ( 1 ) OR_ELSE TRANSITION t DIST EXP ( 1 ) ;\n",
         "h", 3, "Warning : The same transition name 't' is used in different rules 'o1'(2) and 'o2'(4)",
         "Warning : Meme nom de transition 't' dans des regles differentes 'o1'(2) et 'o2'(4)"},
    };
    // The keywords stay English; the messages change language.
    for (const CASE& c : cases) {
        for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
            SCOPED_TRACE(c.text);
            kb.types.clear();
            const std::string out = inherit(c.text, language);
            const char* expected = language == LANGUAGE_ENGLISH ? c.english : c.french;
            EXPECT_EQ(count_of(out, expected), 1u) << out;
            EXPECT_EQ(count_of(out, language == LANGUAGE_ENGLISH
                                        ? "During the resolving of the class h "
                                        : "Lors de la resolution de l'heritage du type h,"),
                      1u)
                << out;
            EXPECT_EQ(type(c.heir)->state, c.state) << out;
        }
    }
}

TEST_F(Inheritance, RedefinitionsThatFitAreMergedWithoutAMessage)
{
    EXPECT_EQ(
        inherit(
            "CLASS k ;\nCLASS narrow KIND_OF k ;\nCLASS other ;\n"
            "CLASS p ;\n"
            " ATTRIBUTE n DOMAIN INTEGER ;\n ATTRIBUTE e DOMAIN 'a' 'b' ;\n ATTRIBUTE free DOMAIN REAL ;\n"
            " INTERFACE i KIND k ;\n INTERFACE j KIND k ;\n INTERFACE open ;\n"
            " OCCURRENCE o1 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
            "CLASS h KIND_OF p ;\n"
            " ATTRIBUTE n DOMAIN INTEGER ;\n ATTRIBUTE e DOMAIN 'b' 'c' ;\n ATTRIBUTE free DEFAULT 1.0 ;\n"
            " INTERFACE i KIND narrow ;\n INTERFACE j CARDINAL 1 TO 2 ;\n INTERFACE open KIND other ;\n"
            " OCCURRENCE o2 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
            "CLASS g KIND_OF h ;\n"),
        // The only message: the heir's two rules share a transition name.
        "kb.tk(12) : During the resolving of the class h inheritance,\n"
        "Warning : The same transition name 't' is used in different rules 'o1'(11) and 'o2'(19)\n");
    EXPECT_EQ(type("h")->state, TYPE_MEMBERS_INHERITED);
    EXPECT_EQ(type("g")->state, TYPE_MEMBERS_INHERITED); // both rules inherited: no warning
    EXPECT_EQ(text(type("h")->interfaces.find(id("i"))->kind), std::string("narrow"));
    EXPECT_EQ(text(type("h")->interfaces.find(id("j"))->kind), std::string("k"));
    EXPECT_EQ(type("h")->interfaces.find(id("j"))->max_cardinality(), 2);
    // An inherited definition without kind takes the heir's.
    EXPECT_EQ(text(type("h")->interfaces.find(id("open"))->kind), std::string("other"));

    // A kind that is no sub-type of the inherited one is not taken.
    kb.types.clear();
    inherit("CLASS k ;\nCLASS other ;\nCLASS p ;\n INTERFACE i KIND k ;\nCLASS h KIND_OF p ;\n INTERFACE i "
            "KIND other ;\n");
    EXPECT_EQ(text(type("h")->interfaces.find(id("i"))->kind), std::string("k"));
    EXPECT_EQ(text(type("h")->interfaces.find(id("i"))->origin), std::string(""));
}

TEST_F(Inheritance, AnObjectMayNotRedefineWhatItsTypeDefines)
{
    // The object's own definitions are read as those of a type beside its type.
    inherit("CLASS pump ;\n"
            " ATTRIBUTE speed DOMAIN INTEGER ;\n"
            " EQUATION q FORMULA ?x = 1 ;\n"
            " INTERACTION r IF TRUE THEN speed <-- 1 ;\n"
            " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
            "CLASS own ;\n"
            " ATTRIBUTE speed DOMAIN REAL ;\n"
            " EQUATION q FORMULA ?x = 2 ;\n"
            " EQUATION added FORMULA ?y = 2 ;\n"
            " INTERACTION r IF TRUE THEN speed <-- 2 ;\n"
            " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 2 ) ;\n");
    const TLM1_TYPE& pump = *type("pump");
    const TLM1_TYPE& own = *type("own");
    auto build = [&](uint32_t object_name) {
        TLM1_OBJECT o(FILE_READ_ELT(id("kb.tk"), 20), object_name, pump.name, false);
        o.overload_variables(pump.variables, kb.names, kb.domains, false, false);
        o.overload_equations(pump.equations, kb.names, false, false);
        o.overload_rules(pump.interaction_rules, pump.occurrence_rules, kb.names, false, false, false);
        EXPECT_EQ(o.error_count, 0u);
        o.overload_variables(own.variables, kb.names, kb.domains, true, true);
        o.overload_equations(own.equations, kb.names, true, true);
        o.overload_rules(own.interaction_rules, own.occurrence_rules, kb.names, true, true, true);
        return o;
    };
    for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
        set_languages(LANGUAGE_ENGLISH, language);
        const bool english = language == LANGUAGE_ENGLISH;
        TLM1_OBJECT p1 = build(id("p1"));
        EXPECT_EQ(p1.error_count, 4u);
        EXPECT_EQ(
            messages(),
            english
                ? "kb.tk(7) : During the overload of the variable speed,\n"
                  "Error   : The overload of the class value by the object value is prohibited.\n"
                  "Error   : The overload of the class equation q by the object eaquation is prohibited.\n"
                  "Error   : The overload of the class rule r by the object rule is prohibited.\n"
                  "Error   : The overload of the class rule o by the object rule is prohibited.\n"
                : "kb.tk(7) : Lors de la surcharge de la variable speed\n"
                  "Erreur  : La surcharge de la variable du type par celle de l'objet est interdite.\n"
                  "Erreur  : La surcharge de l'equation q du type par celle de l'objet est interdite.\n"
                  "Erreur  : La surcharge de la regle r du type par celle de l'objet est interdite.\n"
                  "Erreur  : La surcharge de la regle o du type par celle de l'objet est interdite.\n");
        // The type's definitions stay; what the type lacks is taken, as the object's own.
        EXPECT_EQ(p1.equations.nb_cur(), 2u);
        EXPECT_EQ(p1.equations.element(1)->formula, pump.equations.element(1)->formula);
        EXPECT_EQ(p1.equations.element(2)->name, id("added"));
        EXPECT_EQ(p1.equations.element(2)->owner, id("p1"));
        EXPECT_EQ(p1.equations.element(2)->origin, 0u);
        EXPECT_EQ(p1.interaction_rules.find(id("r"))->then_part(),
                  pump.interaction_rules.find(id("r"))->then_part());
    }

    // Without a name the variables are merged (their domains checked) instead.
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    TLM1_OBJECT unnamed = build(0);
    const std::string out = messages();
    EXPECT_EQ(count_of(out, "Error   : The domain INTEGER of the variable speed is overloaded with REAL"), 1u)
        << out;
    EXPECT_EQ(count_of(out, "During the overload of the variable"), 0u) << out;
    EXPECT_EQ(count_of(out, "is prohibited"), 3u) << out;
    EXPECT_EQ(unnamed.variables.find(id("speed"))->domain_code, DOMAIN_REAL);
}

TEST_F(Inheritance, OdRuleSetsAreTakenOverByAlgorithm)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("CLASS heir KIND_OF parent ;\nCLASS parent ;\n")) << messages();
    auto rules = [&](const char* algorithm, const char* owner, const char* equation) {
        OD_TYPE_RULES r(id(algorithm));
        r.owner = id(owner);
        OD_EQUATION q;
        q.name = id(equation);
        r.equations.add(q);
        return r;
    };
    type("parent")->od_rules.add(rules("build", "parent", "e1"));
    type("parent")->od_rules.add(rules("layout", "parent", "e1"));
    type("heir")->od_rules.add(rules("build", "heir", "e2"));
    ASSERT_TRUE(run_passes());
    EXPECT_EQ(messages(), "");
    const BLOCTAB<OD_TYPE_RULES>& held = type("heir")->od_rules;
    ASSERT_EQ(held.nb_cur(), 2u);
    const OD_TYPE_RULES& build = *find_type_rules(held, id("build"));
    EXPECT_EQ(build.origin, 0u); // redefined by the heir itself
    EXPECT_EQ(build.owner, id("heir"));
    EXPECT_NE(find_od_equation(build.equations, id("e1")), nullptr);
    EXPECT_NE(find_od_equation(build.equations, id("e2")), nullptr);
    const OD_TYPE_RULES& layout = *find_type_rules(held, id("layout"));
    EXPECT_EQ(text(layout.origin), std::string("parent"));
    EXPECT_EQ(layout.owner, id("heir"));
}

TEST_F(Inheritance, GraphicRecordsTakeOverTheirAncestorsInTheSecondPass)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("CLASS heir KIND_OF parent ;\nCLASS parent ;\nCLASS stranger ;\n")) << messages();
    auto variant = [&](const char* name, uint32_t line) {
        return GR_VARIANT(FILE_READ_ELT(id("kb.xml"), line), id(name));
    };
    GR_VARIANT shown = variant("v", 3);
    shown.visualisation = id("state");
    type("parent")->add_gr_variant(shown, kb.names);
    type("stranger")->add_gr_variant(shown, kb.names);
    GR_VARIANT taken = variant("v", 7);
    taken.inherits_from = id("parent");
    type("heir")->add_gr_variant(taken, kb.names);
    ASSERT_TRUE(run_passes()) << messages();
    EXPECT_EQ(text(type("heir")->gr_variants.element(1)->visualisation), std::string("state"));

    // From a type that is not an ancestor: the heir fails.
    kb.types.clear();
    ASSERT_TRUE(load("CLASS heir KIND_OF parent ;\nCLASS parent ;\nCLASS stranger ;\n")) << messages();
    type("stranger")->add_gr_variant(shown, kb.names);
    taken.inherits_from = id("stranger");
    type("heir")->add_gr_variant(taken, kb.names);
    EXPECT_FALSE(run_passes());
    EXPECT_EQ(messages(), "kb.tk(1) : During the resolving of the class heir inheritance,\n"
                          "kb.xml(7) : During the inheritance of the graphic variant v,\n"
                          "Error   : The class heir is not a under-class of the class stranger\n");
    EXPECT_EQ(type("heir")->state, TYPE_FAILED);
}

// Runs f on a thread whose stack holds 64 kilobytes: far too little for a walk up a long chain by native
// recursion.
void on_small_stack(const std::function<void()>& f)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A chain c0 <- c1 <- ... <- c<n-1>, each heir written before its parent,
// so that resolving the first type waits for the whole chain.
std::string chain_text(uint32_t n)
{
    std::string text;
    for (uint32_t i = n - 1; i > 0; --i)
        text += "CLASS c" + std::to_string(i) + " KIND_OF c" + std::to_string(i - 1) + " ;\n";
    return text + "CLASS c0 ;\n ATTRIBUTE a ;\n";
}

TEST_F(Inheritance, DeepChainsNeedNoDeepStack)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    const uint32_t n = 600;
    ASSERT_TRUE(load(chain_text(n))) << messages();
    bool sound = false;
    on_small_stack([&] { sound = run_passes(); });
    EXPECT_TRUE(sound);
    EXPECT_EQ(messages(), "");
    const TLM1_TYPE& last = *type(("c" + std::to_string(n - 1)).c_str());
    EXPECT_EQ(last.state, TYPE_MEMBERS_INHERITED);
    EXPECT_EQ(last.ancestors.nb_cur(), n - 1);
    EXPECT_EQ(type("c0")->descendants.nb_cur(), n - 1);
    EXPECT_EQ(text(variable(type(("c" + std::to_string(n - 1)).c_str()), "a")->origin), std::string("c0"));
}

// A chain c0 <- ... <- c<n-1> written heirs first (so that the first walk
// climbs the whole chain): each c<k> declares an integer attribute a<k> and
// gives a<k-1> a default, and with equations an equation q<k>, so that every
// member travels the whole chain and half of them are redefined on the way.
std::string long_chain(uint32_t n, bool equations)
{
    std::string base;
    for (uint32_t k = n; k-- > 0;) {
        const std::string i = std::to_string(k);
        base += "CLASS c" + i + (k > 0 ? " KIND_OF c" + std::to_string(k - 1) : std::string()) + " ;\n";
        base += " ATTRIBUTE a" + i + " DOMAIN INTEGER ;\n";
        if (equations)
            base += " EQUATION q" + i + " FORMULA ?x" + i + " = 1 ;\n";
        if (k > 0)
            base += " ATTRIBUTE a" + std::to_string(k - 1) + " DEFAULT " + i + " ;\n";
    }
    return base;
}

TEST_F(Inheritance, AThousandTypeChainVerifiesWithEveryMemberInPlace)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    const uint32_t n = 1000;
    auto c = [](uint32_t k) { return "c" + std::to_string(k); };
    ASSERT_TRUE(load(long_chain(n, false))) << messages();
    messages();
    EXPECT_TRUE(verify_knowledge_base(kb));
    EXPECT_EQ(messages(), "");
    uint32_t controlled = 0;
    for (uint32_t k = 0; k < n; ++k)
        controlled += type(c(k).c_str())->state == TYPE_CONTROLLED;
    EXPECT_EQ(controlled, n);

    // The last type holds every attribute in the order of the chain, each
    // naming the type it was last defined by.
    const TLM1_TYPE& last = *type(c(n - 1).c_str());
    ASSERT_EQ(last.variables.nb_cur(), n);
    for (uint32_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const TLM1_VARIABLE& a = *last.variables.element(k + 1);
        EXPECT_EQ(text(a.name), "a" + std::to_string(k));
        EXPECT_EQ(text(a.owner), c(n - 1));
        EXPECT_EQ(text(a.origin), k + 2 >= n ? std::string() : c(k + 1));
        EXPECT_EQ(a.domain_code, DOMAIN_INTEGER);
        EXPECT_EQ(a.value.read != 0, k + 1 < n) << "the default given by the heir";
        EXPECT_EQ(variable(type(c(n - 1).c_str()), ("a" + std::to_string(k)).c_str()), &a);
    }
    std::string ancestors, descendants;
    for (uint32_t k = 0; k + 1 < n; ++k)
        ancestors += (k ? " " : "") + c(k);
    for (uint32_t k = 1; k < n; ++k)
        descendants += (k > 1 ? " " : "") + c(k);
    EXPECT_EQ(set(last.ancestors), ancestors);
    EXPECT_EQ(set(type("c0")->descendants), descendants);
    EXPECT_EQ(set(type("c0")->sub_types), "c1");
}

// The equations of a long chain, each redefinition looked for among all that the heir holds.
TEST_F(Inheritance, EquationsTravelALongChainInListOrder)
{
    const uint32_t n = 1000;
    EXPECT_EQ(inherit(long_chain(n, true)), "");
    const TLM1_TYPE& last = *type(("c" + std::to_string(n - 1)).c_str());
    ASSERT_EQ(last.equations.nb_cur(), n);
    for (uint32_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const TLM1_EQUATION& q = *last.equations.element(k + 1);
        EXPECT_EQ(text(q.name), "q" + std::to_string(k));
        EXPECT_EQ(text(q.origin), k + 1 == n ? std::string() : "c" + std::to_string(k));
    }
}

// The shared transition names of a type's occurrence rules, in the order of
// the pairs: an inherited rule redefined by the heir stays in its place and
// becomes the heir's own, so it is paired with the rules after it.
TEST_F(Inheritance, SharedTransitionNamesAreWarnedOfPairByPairInStorageOrder)
{
    const std::string out =
        inherit("CLASS p ;\n"
                " OCCURRENCE o1 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
                " OCCURRENCE o2 MAY_OCCUR TRANSITION u DIST EXP ( 1 ) ;\n"
                " OCCURRENCE o3 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
                "CLASS h KIND_OF p ;\n"
                " OCCURRENCE o2 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) ;\n"
                " OCCURRENCE o4 MAY_OCCUR TRANSITION u DIST EXP ( 1 ) OR_ELSE TRANSITION t "
                "DIST EXP ( 1 ) ;\n");
    auto warning = [](const char* t, const char* a, int la, const char* b, int lb) {
        return "Warning : The same transition name '" + std::string(t) + "' is used in different rules '" +
               a + "'(" + std::to_string(la) + ") and '" + b + "'(" + std::to_string(lb) + ")\n";
    };
    const std::string heir = "kb.tk(5) : During the resolving of the class h inheritance,\n";
    // o1 and o3 stay inherited: only their pairs with o2 and o4 count.  The
    // redefined o2 took the heir's line and transition.
    EXPECT_EQ(out, "kb.tk(1) : During the resolving of the class p inheritance,\n" +
                       warning("t", "o1", 2, "o3", 4) + heir + warning("t", "o1", 2, "o2", 6) + heir +
                       warning("t", "o1", 2, "o4", 7) + heir + warning("t", "o2", 6, "o3", 4) + heir +
                       warning("t", "o2", 6, "o4", 7) + heir + warning("t", "o3", 4, "o4", 7));
}

TEST_F(Inheritance, AChainLongerThanTheWalkFailsAsALoop)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    const uint32_t n = INHERITANCE_DEPTH_LIMIT + 1;
    ASSERT_TRUE(load(chain_text(n))) << messages();
    on_small_stack([&] { run_passes(); });
    // The walk from the last type holds it and the types down to c1: c1 would
    // need one more, and every type waiting for it fails with it.  c0 stands alone.
    const std::string out = messages();
    EXPECT_EQ(count_of(out, "is in an inheritance loop."), n - 1);
    EXPECT_EQ(count_of(out, "Error"), n - 1);
    EXPECT_EQ(out.substr(0, out.find('\n', out.find('\n') + 1) + 1),
              "kb.tk(" + std::to_string(n - 1) +
                  ") : During the resolving of the class c1 inheritance,\n"
                  "Error   : The class c1 is in an inheritance loop.\n");
    uint32_t in_loop = 0;
    for (uint32_t i = 1; i < n; ++i)
        in_loop += type(("c" + std::to_string(i)).c_str())->state == TYPE_IN_LOOP;
    EXPECT_EQ(in_loop, n - 1);
    EXPECT_EQ(type("c0")->state, TYPE_MEMBERS_INHERITED);
}

} // namespace
