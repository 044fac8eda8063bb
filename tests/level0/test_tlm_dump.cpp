// The model written back as level-0 text and the values dump.
#include <gtest/gtest.h>

#include <sstream>

#include "level0/engine/tlm_model.h"
#include "tests/level0/l0_study.h"

using namespace l0test;

namespace {

// Loads the study through a rules file (equations included).
struct Loaded {
    TempDir dir;
    TLM_RUNTIME_MODEL m;
    // The rules file is written and read back here, so the study has to be complete before this
    // runs; later changes to it do not reach the model. A constructor cannot use the ASSERT
    // macros, which return from the function, so a failed write or load is recorded and the test
    // carries on with whatever the model then holds.
    explicit Loaded(Study& s)
    {
        const std::string file = dir.file("dump.rir");
        EXPECT_TRUE(s.write(file));
        EXPECT_TRUE(tlm_load_rules_file(m, file.c_str())) << m.load_failure();
    }
};

// Switches the level-0 language for one scope. The member initialiser reads the current language
// before the constructor body changes it, and the destructor puts it back even when an ASSERT
// leaves the test early, so tests that run later do not inherit French.
struct French {
    uint32_t saved = l0_language();
    French() { l0_set_language(LANGUAGE_FRENCH); }
    ~French() { l0_set_language(saved); }
};

} // namespace

// Compares the whole dump with one exact string, so each space, tab and blank line counts. The
// model is printed straight after loading, without selecting groups or initialising.
TEST(Dump, ModelText)
{
    French french;
    Study s;
    const uint32_t o = s.object("o");
    s.t.objects[0].description = s.s("a valve");
    const uint32_t x = s.attribute(o, "x", DOMAIN_INTEGER, s.integer_const(1));
    // The trailing false makes this a constant: it is written as CONSTANTE rather than ATTRIBUT.
    s.attribute(o, "k", DOMAIN_REAL, s.real_const(2.5), false);
    // Not variable, yet declared as ATTRIBUTE_VARIABLE: the two disagree, and the dump shows it as
    // ATTRIBUT with a (*const*) mark before the name.
    s.attribute(o, "c", DOMAIN_BOOLEAN, s.boolean_const(true), false, false, ATTRIBUTE_VARIABLE);
    const uint32_t e =
        s.attribute(o, "e", DOMAIN_ENUMERATED, s.add(ins(OPC_SYMBOL_ACCESS, symbol(s.s("red")))), true, true);
    // Attribute numbers start at 1 and the vector at 0, hence e - 1. In the dump these values
    // stand in place of a domain name.
    s.t.objects[0].attributes[e - 1].values = {s.s("red"), s.s("blue")};
    s.t.objects[0].attributes[x - 1].label = s.s("count");
    // Expression number 0 means no initial value, so the expected line ends after the domain with
    // no "=" part.
    s.attribute(o, "p", DOMAIN_REAL, 0, false, false, ATTRIBUTE_LAW_PARAMETER);
    s.object("empty");

    const uint32_t e1 = s.stage("E1");
    s.t.stages[0].label = s.s("first");
    s.stage("E2", 0, s.boolean_const(true));
    const uint32_t positive = s.add(ins(OPC_INTEGER_GREATER, attr(o, x), integer(0)));
    s.inter_rule("r", o, positive, {s.assign(o, x, s.integer_plus(o, x, 1))},
                 {s.assign(o, x, s.integer_const(0))}, e1);
    // The group set gives the rule its GROUPE TOUT line and also puts G in the list of group names
    // at the head of the dump.
    s.t.inter_rules[0].group_set = s.group_set_of("G");
    // Branch a has an effect and gets a PROVOQUE line. Branch b has none, so it ends after its
    // law; OU_BIEN joins the two.
    s.occur_rule("f", o, 0, 1,
                 {{"a", TRANSITION_FAILURE, {s.real_const(0.25)}, {s.assign(o, x, s.integer_const(2))}},
                  {"b", TRANSITION_REPAIR, {s.real_const(0.75)}, {}}});
    // A zero transition kind and a branch without law arguments: the dump still writes the rule,
    // with ERREUR for the kind and INCONNU() for the law.
    s.occur_rule("g", o, 0, 0, {{"z", TRANSITION_KIND{}, {}, {}}});

    TLM_COMPILED_EQUATION eq;
    eq.name = s.s("eq");
    eq.object = s.s("o");
    // One term: coefficient 2 on attribute 1 of object o, which is x. It prints as 2*?x(o), and
    // the writer adds the "= 0".
    eq.terms.push_back({s.real_const(2.0), o, 1});
    s.t.equations.push_back(eq);
    TLM_MODEL_SYSTEM sys;
    sys.name = s.s("S");
    // Equations are numbered from 1, so this is eq, the one pushed above.
    sys.equations.push_back(1);
    s.t.systems.push_back(sys);

    Loaded l(s);
    std::ostringstream out;
    l.m.print(out);
    const char* expected = "ORDRE_DES_ETAPES\n"
                           "\tE1 LIBELLE \"first\"\n"
                           "\tE2 CONDITION VRAI\n"
                           "NOMS_DES_SYSTEMES\n"
                           "\tS;\n"
                           "NOM_DES_GROUPES\n"
                           "\tG;\n"
                           "\n"
                           "OBJET o;\n"
                           "\tDESCRIPTION \"a valve\";\n"
                           "ATTRIBUT x LIBELLE \"count\" DOMAINE ENTIER =1;\n"
                           "CONSTANTE k DOMAINE REEL =2.5;\n"
                           "ATTRIBUT (*const*)c DOMAINE BOOLEEN =VRAI;\n"
                           "ATTRIBUT e DOMAINE  'red' 'blue' REINITIALISATION 'red';\n"
                           "PARAMETRE_LOI p DOMAINE REEL;\n"
                           "INTERACTION\n"
                           "\tr\n"
                           "\tETAPE E1\n"
                           "\tGROUPE TOUT G\n"
                           "\tSI x(o) > 0\n"
                           "\tALORS x(o)<--x(o) + 1\n"
                           "\tSINON x(o)<--0;\n"
                           "OCCURRENCE\n"
                           "\tf\n"
                           "\tIL_PEUT_SE_PRODUIRE\n"
                           "\tDEFAILLANCE a LOI INS(0.25)\n"
                           "\t\tPROVOQUE x(o)<--2\n"
                           "\tOU_BIEN REPARATION b LOI INS(0.75);\n"
                           "\tg\n"
                           "\tIL_PEUT_SE_PRODUIRE\n"
                           "\tERREUR z LOI INCONNU();\n"
                           "EQUATION\n"
                           "\teq\n"
                           "\tSYSTEME_EQUATIONS S\n"
                           "\tFORMULE  2*?x(o) = 0;\n"
                           "\n"
                           "OBJET empty;\n";
    EXPECT_EQ(out.str(), expected);
}

// The same initial values are printed twice. With true the constant n=-3 appears, with false it is
// left out; the object without attributes gets no heading in either text.
TEST(Dump, ValuesSkipConstantsAndEmptyObjects)
{
    French french;
    Study s;
    const uint32_t o = s.object("o");
    s.attribute(o, "b", DOMAIN_BOOLEAN, s.boolean_const(true));
    s.attribute(o, "n", DOMAIN_INTEGER, s.integer_const(-3), false);
    s.attribute(o, "r", DOMAIN_REAL, s.real_const(0.5));
    const uint32_t e =
        s.attribute(o, "e", DOMAIN_ENUMERATED, s.add(ins(OPC_SYMBOL_ACCESS, symbol(s.s("on")))));
    s.t.objects[0].attributes[e - 1].values = {s.s("on")};
    s.object("empty");
    Loaded l(s);
    // The initial values are printed only after the groups are selected, the values laid out and
    // the model initialised, in that order.
    ASSERT_TRUE(l.m.select_groups({}, true));
    l.m.layout_values();
    ASSERT_TRUE(l.m.initialise(true));
    std::ostringstream all, variables;
    l.m.print_values(all, l.m.initial_values, true);
    l.m.print_values(variables, l.m.initial_values, false);
    EXPECT_EQ(all.str(), "OBJET o;\n\tb=VRAI;\n\tn=-3;\n\tr=0.5;\n\te='on';\n");
    EXPECT_EQ(variables.str(), "OBJET o;\n\tb=VRAI;\n\tr=0.5;\n\te='on';\n");
}

// A study of more than 65 535 objects: an operand resolved to a storage
// place still prints the name of its own object.
TEST(Dump, PlacesOfObjectsBeyondSixteenBitsPrintTheirNames)
{
    French french;
    Study s;
    const uint32_t objects = 70000;
    // Objects are numbered in order of creation, so object i is named u followed by i and its k
    // holds i. A value read from the wrong object therefore changes the sum below.
    for (uint32_t i = 1; i <= objects; ++i) {
        const uint32_t o = s.object(("u" + std::to_string(i)).c_str());
        s.attribute(o, "k", DOMAIN_INTEGER, s.integer_const(static_cast<int32_t>(i)));
    }
    const uint32_t total = s.object("total");
    // Object 65537 is the telling one: cut to sixteen bits its number becomes 1, and 70000 becomes
    // 4464. The right sum is 1 + 65537 + 70000 = 135538, while cut numbers would give 1 + 1 + 4464
    // = 4466.
    const uint32_t sum = s.add(ins(
        OPC_INTEGER_PLUS, expr(s.add(ins(OPC_INTEGER_PLUS, attr(1, 1), attr(65537, 1)))), attr(objects, 1)));
    s.attribute(total, "n", DOMAIN_INTEGER, sum);
    Loaded l(s);
    ASSERT_TRUE(l.m.select_groups({}, true));
    l.m.layout_values();
    ASSERT_TRUE(l.m.initialise(true));
    TLM_VALUE v;
    // The object total was added last and n is its only attribute.
    l.m.initial_values.attribute_value(v, l.m.objects.back().attributes[0]);
    EXPECT_EQ(v.integer, static_cast<int32_t>(1 + 65537 + objects));
    std::ostringstream out;
    l.m.print(out);
    // The inner sum is bracketed and the outer one is not. The message is built only on failure
    // and shows just the tail of a very long dump, where total is written.
    EXPECT_NE(out.str().find("ATTRIBUT n DOMAINE ENTIER =(k(u1) + k(u65537)) + k(u70000);"),
              std::string::npos)
        << out.str().substr(out.str().size() - 200);
}
