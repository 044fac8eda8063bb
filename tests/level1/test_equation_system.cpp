// The equation systems of OD algorithms: built from the construction
// equations of the study's objects for the running algorithm, traced, and
// solved into the unknowns' variables; the systems that cannot be solved
// leave every variable as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/od_algorithm_fixture.h"

namespace {

using odtest::count_of;

const char* const tank_base = "CLASS tank ;\n"
                              " ATTRIBUTE x DOMAIN REAL ; y DOMAIN REAL ; z DOMAIN REAL ;\n"
                              " CONSTANT k DOMAIN REAL ROLE DESIGN DEFAULT 2.0 ;\n"
                              " CONSTANT w DOMAIN REAL ROLE DESIGN ;\n"
                              "CLASS pipe ;\n"
                              " ATTRIBUTE x DOMAIN REAL ;\n";

// The construction equations of rows "name|condition|formula", one a line.
std::string equations_element(const std::string& rows)
{
    std::string out = "<EQUATIONS>";
    std::istringstream in(rows);
    for (std::string r; std::getline(in, r);) {
        const size_t a = r.find('|'), b = r.find('|', a + 1);
        out += "<EQUATION><NOM_EQUATION>" + r.substr(0, a) + "</NOM_EQUATION><NOM_SYSTEME>s</NOM_SYSTEME>";
        if (b != a + 1)
            out += "<CONDITION>" + r.substr(a + 1, b - a - 1) + "</CONDITION>";
        out += "<FORMULE>" + r.substr(b + 1) + "</FORMULE></EQUATION>";
    }
    return out + "</EQUATIONS>";
}

// The algorithm "solver" with the system s, its equations on the tanks.
std::string solver(const std::string& rows, const char* trace_level = "0")
{
    return std::string("<ALGORITHME_OD><NOM_ALGO>solver</NOM_ALGO><TYPE_OD>pipe</TYPE_OD>"
                       "<NOM_SYSTEME>s</NOM_SYSTEME><TRACE_LEVEL>") +
           trace_level + "</TRACE_LEVEL><REGLES_TYPE><NOM_TYPE>tank</NOM_TYPE>" + equations_element(rows) +
           "</REGLES_TYPE></ALGORITHME_OD>";
}

class EquationSystem : public odtest::OdStudy {
protected:
    // Builds the system s of "solver" and, when that counted no error, solves
    // it; then clears it.  The errors.
    uint32_t build_and_solve()
    {
        TLM0_INST_ENVIRONNEMENT env(study, true);
        env.current_algorithm = algorithm("solver");
        TLM_EQUATION_SYSTEM* s =
            env.current_algorithm != nullptr ? env.current_algorithm->find_equation_system(id("s")) : nullptr;
        if (s == nullptr) {
            ADD_FAILURE() << "no system s";
            return 0;
        }
        uint32_t errors = build(env, *s);
        rows = s->rows.nb_cur();
        if (errors == 0)
            errors = solve(env, *s);
        clear_solution(*s);
        EXPECT_EQ(s->rows.nb_cur(), 0u);
        EXPECT_EQ(s->unknowns.nb_cur(), 0u);
        return errors;
    }

    // The variable's instantiated value as a number, "-" without one.
    std::string value(const char* object_name, const char* name)
    {
        TLM1_VARIABLE* v = variable(object_name, name);
        if (v == nullptr || v->value.resolved == 0)
            return "-";
        TLM0_INST_ENVIRONNEMENT env(study, true);
        double d = 0;
        if (!study.expressions.node(v->value.resolved).real_value(env, d))
            return "?";
        EXPECT_EQ(v->state, VARIABLE_INSTANTIATED);
        EXPECT_EQ(v->flags, VARIABLE_STUDY_VALUE);
        std::ostringstream out;
        out << d;
        return out.str();
    }

    uint32_t rows = 0;
};

// Rows from every object whose type carries rules for the algorithm, in
// table order; the unknowns of each object's equations are its own.
TEST_F(EquationSystem, SolvedIntoTheVariablesOfEachObject)
{
    load_study(tank_base, {solver("sum||?x + ?y = 3.0 * k\ndifference||?x - ?y = k")},
               "OBJECT t1 IS_A tank ;\nOBJECT p1 IS_A pipe ;\nOBJECT t2 IS_A tank ;\n");
    instantiate_variables();
    EXPECT_EQ(build_and_solve(), 0u) << messages();
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(value("t1", "x"), "4");
    EXPECT_EQ(value("t1", "y"), "2");
    EXPECT_EQ(value("t2", "x"), "4");
    EXPECT_EQ(value("t2", "y"), "2");
    EXPECT_EQ(value("p1", "x"), "-");
    EXPECT_EQ(messages(), "");
}

struct UNSOLVABLE {
    const char* name;
    const char* rows;
    uint32_t errors;
    const char* report; // a part of the messages
};

void PrintTo(const UNSOLVABLE& c, std::ostream* out) { *out << c.name; }

class UnsolvableSystem : public EquationSystem, public ::testing::WithParamInterface<UNSOLVABLE> {};

// Systems that cannot be solved report and leave every variable unchanged.
TEST_P(UnsolvableSystem, ChangesNoVariable)
{
    const UNSOLVABLE& c = GetParam();
    load_study(tank_base, {solver(c.rows)}, "OBJECT t1 IS_A tank ;\n");
    instantiate_variables();
    EXPECT_EQ(build_and_solve(), c.errors);
    const std::string out = messages();
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_EQ(count_of(out, "Error   :"), c.errors) << out;
    EXPECT_NE(out.find("During the resolution of system s,"), std::string::npos) << out;
    for (const char* v : {"x", "y", "z", "w"})
        EXPECT_EQ(value("t1", v), "-") << v;
}

const UNSOLVABLE unsolvable[] = {
    {"zero_coefficients_only", "one||?x + 0.0 * ?y = 1.0\ntwo||2.0 * ?x = 2.0", 1,
     "Error   : The matrix of the system s is not square : 2 lines, 1 columns."},
    {"more_unknowns_than_rows", "one||?x + ?y = 1.0", 1, "is not square : 1 lines, 2 columns."},
    {"singular", "one||?x + ?y = 1.0\ntwo||2.0 * ?x + 2.0 * ?y = 2.0", 1,
     "Error   : Error during the system inversion."},
    // The row is left out: one row, one column, and the error stops the solving.
    {"condition_without_value", "one||?x = 1.0\ntwo|w &gt; 0.0|?x + ?y = 2.0", 1,
     "Error   : The condition w OF t1 > 0 cannot be evaluated."},
    {"coefficient_without_value", "one||w * ?x + ?y = 1.0", 1,
     "Error   : The coefficient expression w OF t1 cannot be evaluated."},
    {"constant_without_value", "one||?x = w", 1, "Error   : The constant expression"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnsolvableSystem, ::testing::ValuesIn(unsolvable),
                         [](const ::testing::TestParamInfo<UNSOLVABLE>& info) {
                             return std::string(info.param.name);
                         });

// Rows whose condition is false at building are left out; a system left
// without active rows reports nothing and writes nothing.
TEST_F(EquationSystem, FalseConditionsLeaveRowsOut)
{
    load_study(tank_base,
               {solver("one|k &gt; 5.0|?x = 1.0\ntwo|k &gt; 1.0|?y = k\nthree|k &lt; 1.0|?z = 1.0")},
               "OBJECT t1 IS_A tank ;\n");
    instantiate_variables();
    EXPECT_EQ(build_and_solve(), 0u) << messages();
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(value("t1", "x"), "-");
    EXPECT_EQ(value("t1", "y"), "2");
    EXPECT_EQ(messages(), "");
}

TEST_F(EquationSystem, NoRowLeftSolvesNothing)
{
    load_study(tank_base, {solver("one|k &gt; 5.0|?x = 1.0\ntwo|k &lt; 1.0|?x + ?y = 1.0")},
               "OBJECT t1 IS_A tank ;\n");
    instantiate_variables();
    EXPECT_EQ(build_and_solve(), 0u);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(value("t1", "x"), "-");
    EXPECT_EQ(value("t1", "y"), "-");
}

// At trace level 4 the building shows each row and the solving its active
// rows, its unknowns in the order of their columns, and the matrix before
// and after: the columns follow the first non-zero coefficient, row by row.
TEST_F(EquationSystem, TracedAtLevelFour)
{
    load_study(tank_base, {solver("first||0.0 * ?x + ?y = 1.0\nsecond|k &gt; 1.0|?x + ?y = 3.0", "4")},
               "OBJECT t1 IS_A tank ;\n");
    instantiate_variables();
    EXPECT_EQ(build_and_solve(), 0u) << messages();
    EXPECT_EQ(value("t1", "x"), "2");
    EXPECT_EQ(value("t1", "y"), "1");
    const std::string out = messages();
    EXPECT_NE(out.find("EQU first(t1)\nSI VRAI\n"), std::string::npos) << out;
    EXPECT_NE(out.find("EQU second(t1)\nSI "), std::string::npos) << out;
    EXPECT_NE(out.find(")*y(t1)"), std::string::npos) << out;
    EXPECT_NE(out.find("EQUATIONS ;first(t1);second(t1)\nINCONNUES ;y(t1) ;x(t1) "), std::string::npos)
        << out;
    EXPECT_EQ(count_of(out, "/"), 4u) << out;
}

} // namespace
