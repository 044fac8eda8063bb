// The instantiation of an object's equations (the condition reduced, the
// unknowns collected in the order they are met, the formula decomposed into
// its linear terms and rebuilt as their sum = 0.0) and their emission into
// the level-0 tables as rows of their systems, read back through the level-0
// loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm1_object.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/instantiation_fixture.h"
#include "tests/level1/level0_equations.h"
#include "tests/level1/level0_tables.h"

namespace {

using insttest::StudyInstantiation;
using kbtest::LEVEL0_TABLES;

// The unknowns of "balance" are met in the order z, x, y; its constant term
// is a unary minus; "ratio" has a coefficient of 1 and a plain constant;
// "flat" has no constant term at all.
const char* const tank_base =
    "SYSTEM_NAMES s1 ; s2 ;\n"
    "CLASS tank ;\n"
    " ATTRIBUTE x DOMAIN REAL ; y DOMAIN REAL ; z DOMAIN REAL ;\n"
    " CONSTANT k DOMAIN REAL DEFAULT 1.5 ;\n"
    " EQUATION balance EQUATION_SYSTEM s1 IF k > 1.0 FORMULA ?z + 2.0 * ?x - k * ?y = 4.0 ;\n"
    " EQUATION ratio EQUATION_SYSTEM s2 FORMULA ?y * 1.0 = 3.0 - k ;\n"
    " EQUATION flat EQUATION_SYSTEM s2 FORMULA ?x = ?z ;\n";
const char* const tank_study = "OBJECT t1 IS_A tank ;\n";

class EquationInstantiation : public StudyInstantiation {
protected:
    void SetUp() override { StudyInstantiation::SetUp(); }

    TLM1_EQUATION& equation(const char* object_name, const char* name)
    {
        TLM1_EQUATION* e = find_equation(object(object_name)->inst_equations, id(name));
        EXPECT_NE(e, nullptr) << name;
        static TLM1_EQUATION none;
        return e != nullptr ? *e : none;
    }
    // The linear terms as "unknown:coefficient", the constant term first.
    std::string terms(const TLM1_EQUATION& e)
    {
        std::string out;
        for (uint32_t i = 1; i <= e.linear_terms.nb_cur(); ++i) {
            const LINEAR_TERM& t = *e.linear_terms.element(i);
            out += (out.empty() ? "" : " | ") + node_text(t.unknown) + ":" + node_text(t.coefficient);
        }
        return out;
    }

    // Every object instantiated with the rules without group selected; the errors.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env)
    {
        uint32_t errors = 0;
        for_each_held(study.objects,
                      [&](TLM1_OBJECT& o) { errors += ::instantiate(env, o, 1, selection({""})); });
        return errors;
    }
    // Every object declared, then every object defined; the errors.
    uint32_t emit(TLM0_INST_ENVIRONNEMENT& env, LEVEL0_TABLES& tables)
    {
        env.level0_tables = &tables.tables();
        uint32_t errors = 0;
        for (bool declaration : {true, false})
            for_each_held(study.objects, [&](TLM1_OBJECT& o) { errors += emit_level0(env, o, declaration); });
        env.level0_tables = nullptr;
        return errors;
    }
    // Tables with their predefined groups and the systems named.
    std::unique_ptr<LEVEL0_TABLES> level0_tables(std::initializer_list<const char*> systems)
    {
        auto tables = std::make_unique<LEVEL0_TABLES>(&study.names);
        tables->prepare(id(display_word(msg::INST_group_without_name_keyword)),
                        id(display_word(msg::INST_group_all_keyword)), {});
        for (const char* s : systems)
            readback::add_system(tables->tables(), id(s));
        return tables;
    }
    std::string equations(LEVEL0_TABLES& t) { return readback::equations(t.tables(), study.names); }
    std::string rules_file() { return (folder_ / "study.rir").string(); }
};

// With and without constant resolution: the condition folds to its literal
// or stays reduced; the terms keep the order in which the unknowns were met,
// with their coefficients folded or not, and the rebuilt formula sums them
// left-nested, a coefficient of 1 leaving the unknown alone.
TEST_F(EquationInstantiation, ConditionTermsAndRebuiltFormula)
{
    load_verified(tank_base, tank_study);
    struct CASE {
        bool fold;
        const char* equation;
        const char* condition;
        const char* terms;
        const char* formula;
    } cases[] = {
        {true, "balance", "k OF t1 > 1", "-:-4 | ? z OF t1:1 | ? x OF t1:2 | ? y OF t1:-(k OF t1)",
         "(((? z OF t1 + (2 * ? x OF t1)) + (-(k OF t1) * ? y OF t1)) + -4) = 0"},
        {true, "ratio", "-", "-:-(3 - k OF t1) | ? y OF t1:1", "(? y OF t1 + -(3 - k OF t1)) = 0"},
        {true, "flat", "-", "-:- | ? x OF t1:1 | ? z OF t1:-1", "(? x OF t1 + (-1 * ? z OF t1)) = 0"},
        {false, "balance", "k OF t1 > 1", "-:-(4) | ? z OF t1:1 | ? x OF t1:2 | ? y OF t1:-(k OF t1)",
         "(((? z OF t1 + (2 * ? x OF t1)) + (-(k OF t1) * ? y OF t1)) + -(4)) = 0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.equation) + (c.fold ? " folded" : " reduced"));
        reset_instantiation(*object("t1"));
        TLM0_INST_ENVIRONNEMENT env(study, c.fold);
        ASSERT_EQ(instantiate(env), 0u) << messages();
        TLM1_EQUATION& e = equation("t1", c.equation);
        EXPECT_EQ(node_text(e.condition), c.condition);
        EXPECT_EQ(terms(e), c.terms);
        EXPECT_EQ(node_text(e.formula), c.formula);
    }
    EXPECT_EQ(messages(), "");
}

// The emission appends each equation to its system after the object's
// variables: sum of coefficient times unknown = minus the constant, each
// unknown made a variable attribute; the rules file loads back.
TEST_F(EquationInstantiation, EquationsReadBackThroughTheLoader)
{
    load_verified(tank_base, tank_study);
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env), 0u) << messages();
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables({"s1", "s2"});
    LEVEL0_TABLES& tables = *level0;
    ASSERT_EQ(emit(env, tables), 0u) << messages();
    // x, y and z are attributes 1 to 3 of object 1; the terms of "balance"
    // keep the order z, x, y.  Its constant -4.0 gives the right-hand side
    // -(-4.0); the constant -(3 - k) of "ratio" gives 3 - k; "flat" has none.
    EXPECT_EQ(equations(tables), "balance t1 if=2 rhs=3 4*1:3 5*1:1 6*1:2\n"
                                 "ratio t1 rhs=7 8*1:2\n"
                                 "flat t1 rhs=9 10*1:1 11*1:3\n"
                                 "s1: 1\n"
                                 "s2: 2 3\n");
    EXPECT_EQ(tables.read_back(rules_file()), "ORDRE_DES_ETAPES\n"
                                              "NOMS_DES_SYSTEMES\n"
                                              "\ts1;\n"
                                              "\ts2;\n"
                                              "\n"
                                              "OBJET t1;\n"
                                              "ATTRIBUT x DOMAINE REEL;\n"
                                              "ATTRIBUT y DOMAINE REEL;\n"
                                              "ATTRIBUT z DOMAINE REEL;\n"
                                              "CONSTANTE k DOMAINE REEL =1.5;\n"
                                              "EQUATION\n"
                                              "\tbalance\n"
                                              "\tSYSTEME_EQUATIONS s1\n"
                                              "\tSI k(t1) > 1\n"
                                              "\tFORMULE  1*?z(t1)+2*?x(t1)+-(k(t1))*?y(t1) = -(-4);\n"
                                              "\tratio\n"
                                              "\tSYSTEME_EQUATIONS s2\n"
                                              "\tFORMULE  1*?y(t1) = 3 - k(t1);\n"
                                              "\tflat\n"
                                              "\tSYSTEME_EQUATIONS s2\n"
                                              "\tFORMULE  1*?x(t1)+-1*?z(t1) = 0;\n");
    EXPECT_EQ(messages(), "");
}

// A system that the level-0 tables do not hold is reported and fails the
// emission, which appends neither the equation nor any instruction for it.
TEST_F(EquationInstantiation, SystemMissingFromTheTablesFailsTheEmission)
{
    load_verified(tank_base, tank_study);
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env), 0u) << messages();
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables({"s2"});
    LEVEL0_TABLES& tables = *level0;
    EXPECT_EQ(emit(env, tables), 1u);
    const std::string out = messages();
    EXPECT_NE(out.find("The object s1 is not defined in model"), std::string::npos) << out;
    // "ratio" and "flat" of s2 are emitted, "balance" of s1 is not, nor
    // its condition's instruction.
    EXPECT_EQ(equations(tables), "ratio t1 rhs=2 3*1:2\nflat t1 rhs=4 5*1:1 6*1:3\ns2: 1 2\n");
}

// An unknown whose attribute the tables do not hold is reported and fails
// the emission of its equation, which takes back the instructions compiled
// for it (its condition and right-hand side) and marks nothing.
TEST_F(EquationInstantiation, UnknownMissingFromTheTablesTakesTheEquationBack)
{
    load_verified(tank_base, tank_study);
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env), 0u) << messages();
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables({"s1", "s2"});
    LEVEL0_TABLES& tables = *level0;
    env.level0_tables = &tables.tables();
    TLM1_OBJECT& t1 = *object("t1");
    ASSERT_EQ(emit_level0(env, t1, true), 0u) << messages();
    tables.drop_attribute(id("t1"), id("z"));
    EXPECT_EQ(emit_level0(env, t1, false), 2u);
    env.level0_tables = nullptr;
    const std::string out = messages();
    EXPECT_NE(out.find("The object z(t1) is not defined in model"), std::string::npos) << out;
    // Only "ratio" is emitted: its two instructions follow the one of k.
    EXPECT_EQ(equations(tables), "ratio t1 rhs=2 3*1:2\ns1:\ns2: 1\n");
    EXPECT_EQ(tables.instructions().find("4:"), std::string::npos) << tables.instructions();
    EXPECT_EQ(tables.objects(), "t1:tank x(4,3) y(4,3) k(1,3,=1)\n");
}

} // namespace
