// Compilation of instantiated expressions into level-0 instructions and
// action records: the instruction dumps of literals, arithmetic, lists,
// choices, draws and actions; the nodes that cannot be compiled, which leave
// the tables as they were; chains as deep as a study has objects; and values
// computed both ways, folded at level 1 and evaluated at level 0.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/level0_object_numbers.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm1_object.h"
#include "operators/op_compilation.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "tests/common/temp_dir.h"
#include "tests/operators/node_fixture.h"

namespace {

// One expected operand: its kind and its two words (a constant's payload).
struct OPERAND_WORDS {
    // The codes are those written by the makers below: 0 for no operand, 1 a constant, 2 an
    // attribute of an object, 3 the value of an earlier instruction, 7 the slot marked by
    // unused().
    uint8_t kind;
    // What the two words hold depends on the kind: a constant's payload, an object and attribute
    // number, or an instruction number followed by 0. These numbers count from 1.
    uint32_t first;
    uint32_t second;
};
struct INSTRUCTION {
    uint16_t opcode;
    OPERAND_WORDS op1;
    OPERAND_WORDS op2;
};

OPERAND_WORDS none() { return {0, 0, 0}; }
// Differs from none() in its kind, and a dump tells them apart: the item conversions under
// AT_LEAST carry this kind in their second slot when there are several items, but none() when
// there is a single one.
OPERAND_WORDS unused() { return {7, 0, 0}; }
// The payload words come from TLM_OPERAND itself, so the tests do not depend on how a constant is
// laid out. The kind is written as a plain 1, so a changed code for constants would show up as a
// difference.
OPERAND_WORDS integer(int32_t v)
{
    const TLM_OPERAND o = TLM_OPERAND::constant(TLM_VALUE::of_integer(v));
    return {1, o.first(), o.second()};
}
OPERAND_WORDS real(double v)
{
    const TLM_OPERAND o = TLM_OPERAND::constant(TLM_VALUE::of_real(v));
    return {1, o.first(), o.second()};
}
OPERAND_WORDS boolean(bool v)
{
    const TLM_OPERAND o = TLM_OPERAND::constant(TLM_VALUE::of_boolean(v));
    return {1, o.first(), o.second()};
}
// Both numbers are positions counted from 1 in the order the fixture builds them: r of P2 is
// attribute(2, 2).
OPERAND_WORDS attribute(uint32_t object, uint32_t number) { return {2, object, number}; }
OPERAND_WORDS value_of(uint32_t instruction) { return {3, instruction, 0}; }

std::string text(const OPERAND_WORDS& o)
{
    std::ostringstream s;
    // The cast is needed because a uint8_t is streamed as a character, not as a number.
    s << "{" << unsigned(o.kind) << "," << o.first << "," << o.second << "}";
    return s.str();
}
std::string text(const INSTRUCTION& i) { return std::to_string(i.opcode) + text(i.op1) + text(i.op2); }
OPERAND_WORDS words(const TLM_OPERAND& o) { return {o.kind, o.first(), o.second()}; }

// Gives the tests a set of level-0 tables with two objects and one system, and an instantiation
// environment that compiles into them. Tests build nodes with the makers of NODE_FIXTURE, compile
// them through `env`, then read `level0` and `actions`. Operand numbers in the expected dumps
// follow from the order in which the constructor adds objects and attributes, so changing that
// order changes the dumps.
class Compilation : public NODE_FIXTURE {
protected:
    Compilation()
    {
        // P1 and P2, each with {i integer, r real, b boolean, s symbol, o object}.
        for (const char* object : {"P1", "P2"}) {
            TLM_COMPILED_OBJECT record;
            record.name = id(object);
            // The position in this list is the attribute's number in the instructions: i is 1, r
            // 2, b 3, s 4 and o 5, the same in both objects.
            const std::pair<const char*, uint32_t> attributes[] = {{"i", DOMAIN_INTEGER},
                                                                   {"r", DOMAIN_REAL},
                                                                   {"b", DOMAIN_BOOLEAN},
                                                                   {"s", DOMAIN_ENUMERATED},
                                                                   {"o", DOMAIN_OBJECT}};
            for (const auto& [name, domain] : attributes) {
                TLM_COMPILED_ATTRIBUTE a;
                a.name = id(name);
                a.domain = domain;
                a.kind = ATTRIBUTE_VARIABLE;
                record.attributes.push_back(a);
            }
            level0.objects.push_back(record);
        }
        TLM_MODEL_SYSTEM system;
        system.name = id("S1");
        level0.systems.push_back(system);
        // These pointers are set in the body because `env` is declared before the members they
        // point to. The vector is given by address, so the action numbers that compile_actions
        // adds can be read directly from `actions`.
        env.level0_tables = &level0;
        env.compile_destination = &actions;
        // Makes P1 the current object, so that an access without an object name, such as var("i"),
        // compiles to an attribute of object 1.
        current = TLM1_OBJECT(id("P1"), id("T"), false);
        env.current_object = &current;
    }
    NODE O(const char* s) { return table.make_leaf(&qop_object_access, id(s)); }

    // The instructions appended since the table was empty.
    void expect_dump(const std::vector<INSTRUCTION>& expected, const char* what)
    {
        // Both sides are turned into one string before they are compared, so a failure shows the
        // two whole sequences, with a surplus or absent instruction in its place.
        std::string got, want;
        for (const INSTRUCTION& i : expected)
            want += text(i) + " ";
        for (const TLM_EXPR& e : level0.instructions.instructions())
            got += text(INSTRUCTION{e.opcode, words(e.op1), words(e.op2)}) + " ";
        EXPECT_EQ(got, want) << what;
    }

    // The instantiation environment on the fixture's tables, in place of its environment.
    TLM0_INST_ENVIRONNEMENT env{NODE_FIXTURE::env, false};
    // Shares the name table of the base fixture, so a symbol interned by id() has the same number
    // in the nodes and in the compiled records.
    TLM_COMPILED_TABLES level0{&names};
    std::vector<uint32_t> actions;
    TLM1_OBJECT current;
};

// ---------------------------------------------------------------- instruction dumps

TEST_F(Compilation, InstructionDumps)
{
    // `top` is the number of the instruction that holds the result. In these cases it is the last
    // one, so it equals the length of `dump`.
    struct CASE {
        const char* what;
        NODE node;
        uint32_t top;
        std::vector<INSTRUCTION> dump;
    };
    // The nodes are shared between cases, so compiling one must leave them as they were. Their
    // operands are (1, 1), (1, 2), (1, 3), (2, 1) and (2, 2) in this order.
    const NODE i1 = var("i"), r1 = var("r"), b1 = var("b"), i2 = var("i", "P2"), r2 = var("r", "P2");
    // An operand that is a literal or an attribute goes straight into the instruction that uses
    // it; it gets a load of its own only when it is the whole expression or a final result must be
    // loaded. Choices and draw parameters are chained from the right. For RAND_ERL(r, i, r2, i2),
    // instruction 1 converts i2, 2 joins r2 to it, 3 converts i, 4 joins 3 to 2, 5 joins r to 4,
    // and 6 draws from 5.
    const CASE cases[] = {
        {"integer literal", I(5), 1, {{OPC_INTEGER_ACCESS, integer(5), none()}}},
        {"real literal", R(2.5), 1, {{OPC_REAL_ACCESS, real(2.5), none()}}},
        {"boolean literal", B(true), 1, {{OPC_BOOLEAN_ACCESS, boolean(true), none()}}},
        {"symbol literal", S("red"), 1, {{OPC_SYMBOL_ACCESS, {1, id("red"), 0}, none()}}},
        {"attribute of the current object", r1, 1, {{OPC_REAL_ACCESS, attribute(1, 2), none()}}},
        {"attribute of a named object", i2, 1, {{OPC_INTEGER_ACCESS, attribute(2, 1), none()}}},
        {"symbol attribute", var("s", "P2"), 1, {{OPC_SYMBOL_ACCESS, attribute(2, 4), none()}}},
        {"a + 2 without load",
         bin(qop_integer_plus, i1, I(2)),
         1,
         {{OPC_INTEGER_PLUS, attribute(1, 1), integer(2)}}},
        {"operands first, left to right",
         bin(qop_real_mul, bin(qop_real_plus, r1, R(1)), un(qop_real_sqrt, r2)),
         3,
         {{OPC_REAL_PLUS, attribute(1, 2), real(1)},
          {OPC_REAL_SQRT, attribute(2, 2), none()},
          {OPC_REAL_MUL, value_of(1), value_of(2)}}},
        {"conversion", un(qop_integer_into_real, i1), 1, {{OPC_INTEGER_INTO_REAL, attribute(1, 1), none()}}},
        {"MIN of one argument", un(qop_integer_min, i1), 1, {{OPC_INTEGER_ACCESS, attribute(1, 1), none()}}},
        {"MIN(3, x, y) loads at the end",
         un(qop_integer_min, list({I(3), i1, i2})),
         3,
         {{OPC_INTEGER_MIN, integer(3), attribute(1, 1)},
          {OPC_INTEGER_MIN, value_of(1), attribute(2, 1)},
          {OPC_INTEGER_ACCESS, value_of(2), none()}}},
        {"MAX(x, 1.5): the first argument's value is loaded",
         un(qop_real_max, list({r1, R(1.5)})),
         2,
         {{OPC_REAL_MAX, attribute(1, 2), real(1.5)}, {OPC_REAL_ACCESS, value_of(1), none()}}},
        {"IF of three choices",
         bin(qop_integer_if, i2, list({I(7), i1, I(9)})),
         3,
         {{OPC_INTEGER_SEPARATION, attribute(1, 1), integer(9)},
          {OPC_INTEGER_SEPARATION, integer(7), value_of(1)},
          {OPC_INTEGER_SELECT, attribute(2, 1), value_of(2)}}},
        {"IF of reals",
         bin(qop_real_if, I(1), list({R(1), r1})),
         2,
         {{OPC_REAL_SEPARATION, real(1), attribute(1, 2)}, {OPC_REAL_SELECT, integer(1), value_of(1)}}},
        {"RAND then its load",
         un(qop_rand, NODE()),
         2,
         {{OPC_RAND, none(), none()}, {OPC_REAL_ACCESS, value_of(1), none()}}},
        {"RAND_ERL(a, n, b, m): integers converted, groups repeat",
         un(qop_rnd_erl, list({r1, i1, r2, i2})),
         6,
         {{OPC_INTEGER_INTO_REAL, attribute(2, 1), none()},
          {OPC_REAL_SEPARATION, attribute(2, 2), value_of(1)},
          {OPC_INTEGER_INTO_REAL, attribute(1, 1), none()},
          {OPC_REAL_SEPARATION, value_of(3), value_of(2)},
          {OPC_REAL_SEPARATION, attribute(1, 2), value_of(4)},
          {OPC_RAND_ERLANG, value_of(5), none()}}},
        {"RAND_WEI(k, a, b, c): the first parameter is an integer",
         un(qop_rnd_wei, list({I(2), R(1), R(2), R(3)})),
         5,
         {{OPC_REAL_SEPARATION, real(2), real(3)},
          {OPC_REAL_SEPARATION, real(1), value_of(1)},
          {OPC_INTEGER_INTO_REAL, integer(2), none()},
          {OPC_REAL_SEPARATION, value_of(3), value_of(2)},
          {OPC_RAND_WEI, value_of(4), none()}}},
        {"AT_LEAST k WITHIN a single item",
         bin(qop_within, I(1), b1),
         2,
         {{OPC_BOOL_INTO_INTEGER, attribute(1, 3), none()}, {OPC_AT_LEAST, integer(1), value_of(1)}}},
        {"AT_LEAST k WITHIN three items",
         bin(qop_within, i2, list({b1, B(true), var("b", "P2")}, qop_bool_separation)),
         6,
         {{OPC_BOOL_INTO_INTEGER, attribute(1, 3), unused()},
          {OPC_BOOL_INTO_INTEGER, boolean(true), unused()},
          {OPC_INTEGER_SEPARATION, value_of(1), value_of(2)},
          {OPC_BOOL_INTO_INTEGER, attribute(2, 3), unused()},
          {OPC_INTEGER_SEPARATION, value_of(3), value_of(4)},
          {OPC_AT_LEAST, attribute(2, 1), value_of(5)}}},
        {"known object comparison as its literal",
         bin(qop_object_equal, O("P1"), O("P2")),
         1,
         {{OPC_BOOLEAN_ACCESS, boolean(false), none()}}},
        {"known object difference inside a condition",
         bin(qop_boolean_and, b1, bin(qop_object_not_equal, O("P1"), O("P2"))),
         1,
         {{OPC_BOOLEAN_AND, attribute(1, 3), boolean(true)}}},
    };
    for (const CASE& c : cases) {
        // Emptying the table restarts the numbering at 1, which the value_of operands of each dump
        // rely on.
        level0.instructions.clear();
        EXPECT_EQ(expression_to_level0(c.node, env), c.top) << c.what;
        expect_dump(c.dump, c.what);
    }
    EXPECT_EQ(errors(), 0u) << messages.str();
}

TEST_F(Compilation, ActionsAppendRecordsAndJoinTheList)
{
    // b <-- i > 2, i <-- 5, RESOLVE S1: the values' instructions only, then one
    // record per action, in order, each number added to the action list.
    const NODE assign_b = bin(qop_assignation, var("b"), bin(qop_integer_greater, var("i"), I(2)));
    // The target is an attribute of P2 while P1 is the current object, so the record must take its
    // object from the access and not from the environment.
    const NODE assign_i = bin(qop_assignation, var("i", "P2"), I(5));
    const NODE resolve = table.make_leaf(&qop_resolve_system, id("S1"));
    // A number already in the list shows that new actions are added behind it: 9 stays first and
    // 1, 2, 3 follow.
    actions = {9};
    // The result is 0 on success, the opposite of expression_to_level0, where 0 means failure.
    EXPECT_EQ(compile_actions(list({assign_b, assign_i, resolve}, qop_action_separation), env), 0u);
    expect_dump(
        {{OPC_INTEGER_GREATER, attribute(1, 1), integer(2)}, {OPC_INTEGER_ACCESS, integer(5), none()}},
        "assignments");
    ASSERT_EQ(level0.affectations.size(), 3u);
    // Each row is kind, object, attribute, value. The first assigns instruction 1 to b of P1
    // (object 1, attribute 3), the second assigns instruction 2 to i of P2. The last is the
    // resolution, kind 2, which has no target and whose value is the number of the system, not of
    // an instruction.
    const uint32_t expected[3][4] = {{1, 1, 3, 1}, {1, 2, 1, 2}, {2, 0, 0, 1}};
    for (size_t k = 0; k < 3; ++k) {
        const TLM_AFFECTATION& a = level0.affectations[k];
        EXPECT_EQ((std::vector<uint32_t>{a.kind, a.object, a.attribute, a.value}),
                  (std::vector<uint32_t>(expected[k], expected[k] + 4)))
            << k;
    }
    EXPECT_EQ(actions, (std::vector<uint32_t>{9, 1, 2, 3}));
    // Only the assigned attributes are marked.
    EXPECT_TRUE(level0.objects[0].attributes[2].variable);
    EXPECT_TRUE(level0.objects[1].attributes[0].variable);
    // i of P1 is only read, by the comparison, and reading does not mark an attribute.
    EXPECT_FALSE(level0.objects[0].attributes[0].variable);
    EXPECT_EQ(errors(), 0u) << messages.str();
}

// ---------------------------------------------------------------- what cannot be compiled

TEST_F(Compilation, FailuresAreReportedAndLeaveTheTablesAsTheyWere)
{
    struct CASE {
        const char* what;
        NODE node;
        bool action;
        const char* message; // the end of the report: what it names
    };
    const NODE i1 = var("i");
    const NODE good = bin(qop_integer_plus, i1, I(1)); // compiles before the faulty operand
    // Where `good` comes first, i + 1 may already have been compiled when the faulty operand is
    // met, and must then be taken back. The system case goes further: its first assignment is
    // complete, so a record and an action number must not remain either. The reports print the
    // node itself, which for an absent operand leaves a blank after the operator: "(i + 1) + .".
    const CASE cases[] = {
        {"generic operator", bin(qop_integer_mul, good, bin(qop_gen_plus, i1, I(1))), false,
         "expression i + 1."},
        {"uninstantiated cardinal", bin(qop_integer_plus, good, un(qop_cardinal, O("P1"))), false,
         "CARDINAL(P1)."},
        {"unknown object comparison", bin(qop_object_equal, var("o"), O("P2")), false, "o = P2."},
        {"object not in the tables", bin(qop_integer_plus, good, var("i", "Q9")), false, "Q9"},
        {"attribute not in the tables", bin(qop_integer_plus, good, var("k")), false, "k(P1)"},
        {"object-valued expression", var("o"), false, "expression o."},
        {"system not in the tables",
         list({bin(qop_assignation, var("i"), good), table.make_leaf(&qop_resolve_system, id("S9"))},
              qop_action_separation),
         true, "S9"},
        {"an action is no value", bin(qop_assignation, var("i"), I(1)), false, "i <-- 1."},
        {"a value is no action", good, true, "expression i + 1."},
        {"assignment to no attribute", bin(qop_assignation, I(3), good), true, "expression 3."},
        {"missing operand", bin(qop_integer_plus, good, NODE()), false, "(i + 1) + ."},
    };
    // One instruction is there beforehand, so the check is that a failure goes back to the earlier
    // state and not to an empty table. The loop does not clear the table, so an instruction left
    // by one case would also fail the cases after it.
    level0.instructions.add(TLM_EXPR(OPC_INTEGER_ACCESS));
    for (const CASE& c : cases) {
        messages.str("");
        actions = {4};
        // Emptying the message stream does not reset the error counter, so each case compares with
        // the count at its own start.
        const uint32_t before = errors();
        // The two entry points signal failure in opposite ways: compile_actions gives 1 here,
        // while expression_to_level0 gives 0 because there is no result instruction.
        if (c.action)
            EXPECT_EQ(compile_actions(c.node, env), 1u) << c.what;
        else
            EXPECT_EQ(expression_to_level0(c.node, env), 0u) << c.what;
        // Exactly one report is expected, so the operators enclosing the faulty node must not add
        // their own.
        EXPECT_EQ(errors() - before, 1u) << c.what;
        EXPECT_NE(messages.str().find(c.message), std::string::npos) << c.what << ": " << messages.str();
        EXPECT_EQ(level0.instructions.count(), 1u) << c.what;
        EXPECT_TRUE(level0.affectations.empty()) << c.what;
        EXPECT_EQ(actions, (std::vector<uint32_t>{4})) << c.what;
    }
}

// ---------------------------------------------------------------- parameters and failures' names

TEST_F(Compilation, ParametersOfTheFailureBeingEmitted)
{
    // Without a value the condition is true and a parameter 0.0; with one, the
    // value is compiled, its "NM" names not expanded the while.
    level0.objects[0].attributes[1].name = id("F1_rate");
    // `code` selects a word of fiab_param_values and `value` is what is put there: the index of an
    // expression node, or 0 for no value.
    struct CASE {
        uint32_t code;
        uint32_t value;
        INSTRUCTION dump;
    } cases[] = {
        {FIAB_WORD_CONDITION, 0, {OPC_BOOLEAN_ACCESS, boolean(true), none()}},
        {3, 0, {OPC_REAL_ACCESS, real(0.0), none()}},
        {3, var("i").index(), {OPC_INTEGER_ACCESS, attribute(1, 1), none()}},
    };
    for (const CASE& c : cases) {
        // The parameter values are global, so what the previous case left must go first. The model
        // name is set after the clearing, not before it.
        fiab_param_values.clear();
        fiab_param_values.words[FIAB_WORD_MODEL_NAME] = id("F1");
        fiab_param_values.words[c.code] = c.value;
        level0.instructions.clear();
        // The third case gives i of P1 as the parameter's value and expects a plain integer load:
        // the value is compiled as it is, with no conversion to real.
        EXPECT_NE(expression_to_level0(table.make_access(&qop_param_access, c.code, 0), env), 0u);
        expect_dump({c.dump}, "parameter");
        // Expansion is off only while the value is compiled, so the model name must be back in
        // place after the call.
        EXPECT_EQ(fiab_param_values.words[FIAB_WORD_MODEL_NAME], id("F1"));
    }
    // The names of a model's variables stand for the failure's.
    level0.instructions.clear();
    // The model name is still F1 from the last pass of the loop, so NM_rate is looked up as
    // F1_rate, the name given above to the second attribute of P1.
    EXPECT_EQ(expression_to_level0(var("NM_rate"), env), 1u);
    expect_dump({{OPC_REAL_ACCESS, attribute(1, 2), none()}}, "NM expanded");
    // The next test in this process would see these global values, so they are not left set.
    fiab_param_values.clear();
    fiab_param_values.words[FIAB_WORD_MODEL_NAME] = 0;
    EXPECT_EQ(errors(), 0u) << messages.str();
}

// ---------------------------------------------------------------- chains as deep as a study

TEST_F(Compilation, ChainsOfManyObjectsCompileWithoutRecursion)
{
    // At this length, one native call per link could exhaust the stack, so these chains have to be
    // walked iteratively.
    constexpr uint32_t N = 100000;
    const NODE r1 = var("r"), r2 = var("r", "P2"), b1 = var("b");
    // A sum nested to the left and one nested to the right: N - 1 additions,
    // operands in source order.
    NODE left = r1, right = r1;
    // Both sums use the same product node in each pass. The left one becomes ((r + 1*r2) + 2*r2)
    // and so on, while the right one puts each new product outside, which makes its first operand
    // the latest product.
    for (uint32_t k = 1; k < N; ++k) {
        const NODE term = bin(qop_real_mul, R(k), r2);
        left = bin(qop_real_plus, left, term);
        right = bin(qop_real_plus, term, right);
    }
    // There are N - 1 products and N - 1 additions, 199998 instructions; the lone r is an operand
    // of an addition and needs no load.
    EXPECT_EQ(expression_to_level0(left, env), 2 * N - 2);
    EXPECT_EQ(level0.instructions.at(1).op1.real, 1.0);
    // The first addition is r plus the product in instruction 1, so its second operand refers to
    // 1.
    EXPECT_EQ(level0.instructions.at(2).op2.first(), 1u);
    level0.instructions.clear();
    EXPECT_EQ(expression_to_level0(right, env), 2 * N - 2);
    EXPECT_EQ(level0.instructions.at(1).op1.real, double(N - 1)); // the outermost term comes first
    // N items under AT_LEAST, and N assignments.
    NODE items = b1, assignments = bin(qop_assignation, var("r"), R(0));
    for (uint32_t k = 1; k < N; ++k) {
        items = bin(qop_bool_separation, items, b1);
        assignments = bin(qop_action_separation, assignments, bin(qop_assignation, var("r"), R(k)));
    }
    level0.instructions.clear();
    // The count is N conversions to integer, N - 1 separations and the final AT_LEAST, 2N in
    // total.
    EXPECT_EQ(expression_to_level0(bin(qop_within, I(2), items), env), 2 * N);
    EXPECT_EQ(compile_actions(assignments, env), 0u);
    EXPECT_EQ(actions.size(), N);
    // The last assignment is compiled last, so its value is the last instruction of the table,
    // after those of the AT_LEAST expression still held there.
    EXPECT_EQ(level0.affectations.back().value, level0.instructions.count());
    EXPECT_EQ(errors(), 0u);
}

TEST_F(Compilation, NestingAsDeepAsInstantiationAllowsCompiles)
{
    // Operators alternating a thousand deep are no chain: native nesting.
    NODE n = var("r");
    // Even passes add on the right of the nested expression and odd passes multiply on its left,
    // so no two neighbouring operators are alike and the iterative walk of a chain does not apply.
    for (int k = 0; k < 1000; ++k)
        n = k % 2 == 0 ? bin(qop_real_plus, n, R(k)) : bin(qop_real_mul, R(k), n);
    // Each operator gives one instruction, and the literals and r are operands within them.
    EXPECT_EQ(expression_to_level0(n, env), 1000u);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(Compilation, RecordsReadBackFromTheRulesFile)
{
    // The instructions and actions compiled here, written to a rules file and
    // loaded by the level-0 engine, come back field for field.
    for (TLM_COMPILED_OBJECT& o : level0.objects)
        o.attributes.pop_back(); // no object-valued attribute in a rules file
    level0.systems.clear();
    level0.fill(id("all"), id("without_name"));
    const NODE r = var("r"), i2 = var("i", "P2");
    // The expressions are chosen for the variety of their operands: attributes and earlier values
    // in the draw, a boolean constant and unused slots under AT_LEAST, a symbol, then a negative
    // real and an integer in the assignments.
    ASSERT_NE(expression_to_level0(un(qop_rnd_erl, list({r, i2})), env), 0u);
    ASSERT_NE(
        expression_to_level0(bin(qop_within, I(1), list({var("b"), B(false)}, qop_bool_separation)), env),
        0u);
    ASSERT_NE(expression_to_level0(S("red"), env), 0u);
    ASSERT_EQ(compile_actions(list({bin(qop_assignation, r, R(-1.5)),
                                    bin(qop_assignation, i2, bin(qop_integer_plus, i2, I(1)))},
                                   qop_action_separation),
                              env),
              0u);
    test_common::TempDir dir;
    const std::string path = dir.file("compiled.rir");
    ASSERT_TRUE(level0.write_file(path.c_str()));
    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, path.c_str())) << model.load_failure();
    // The counts must agree before the loop, which reads both tables at the same number.
    ASSERT_EQ(model.loaded.count(), level0.instructions.count());
    for (uint32_t n = 1; n <= model.loaded.count(); ++n) {
        const TLM_EXPR& written = level0.instructions.at(n);
        const TLM_EXPR& read = model.loaded.at(n);
        EXPECT_EQ(read.opcode, written.opcode) << n;
        // Only the slots that the written instruction reports are compared, so the content of a
        // further slot does not matter.
        for (unsigned slot = 0; slot < written.slots(); ++slot) {
            const TLM_OPERAND& w = slot == 0 ? written.op1 : written.op2;
            const TLM_OPERAND& g = slot == 0 ? read.op1 : read.op2;
            EXPECT_EQ(text(words(g)), text(words(w))) << n << " " << slot;
        }
    }
    ASSERT_EQ(model.affectations.size(), level0.affectations.size());
    for (size_t k = 0; k < level0.affectations.size(); ++k) {
        const TLM_AFFECTATION& w = level0.affectations[k];
        const TLM_AFFECTATION& g = model.affectations[k];
        EXPECT_EQ((std::vector<uint32_t>{g.kind, g.object, g.attribute, g.value}),
                  (std::vector<uint32_t>{w.kind, w.object, w.attribute, w.value}));
    }
    EXPECT_TRUE(model.objects[0].attributes[1].variable); // r is assigned by an action
}

TEST_F(Compilation, ObjectsAreFoundByNameAsTheListGrows)
{
    // Positions count from 1, and 0 means that the name was not found. Names are plain numbers
    // here because the search compares symbols, not texts.
    LEVEL0_OBJECT_NUMBERS numbers;
    std::deque<TLM_COMPILED_OBJECT> list(3);
    list[0].name = 10;
    list[1].name = 11;
    list[2].name = 10; // the first of a name is found
    EXPECT_EQ(numbers.find(list, 10), 1u);
    EXPECT_EQ(numbers.find(list, 12), 0u);
    // 12 has just been looked up without success, so a remembered miss or an index not extended to
    // the new fourth element would fail here.
    list.emplace_back().name = 12;
    EXPECT_EQ(numbers.find(list, 12), 4u);
    list[1].name = 13; // renamed after it was indexed
    // The old name must be given up although an index made earlier may still hold it; a find has
    // to check the name the element has now.
    EXPECT_EQ(numbers.find(list, 11), 0u);
    EXPECT_EQ(numbers.find(list, 13), 2u);
    std::deque<TLM_COMPILED_OBJECT> other(1);
    other[0].name = 12;
    // 12 was at position 4 of the first list. The same `numbers` must answer for the list it is
    // given, not for the one it saw before.
    EXPECT_EQ(numbers.find(other, 12), 1u);
}

// ---------------------------------------------------------------- both ways

// Each expression is folded at level 1 and compiled, then evaluated by the
// level-0 engine: the values agree.
TEST_F(Compilation, ValuesAgreeFoldedAndEvaluatedAtLevel0)
{
    struct CASE {
        const char* what;
        NODE node;
        double value;
    };
    // The values fix the conventions that both levels must share. The remainder has the sign of
    // the dividend: -17 = -3 * 5 - 2 gives -2. NINT takes halves upwards, so 2.5 gives 3 and -2.5
    // gives -2. Choices count from 1, so 2 among (10, 20, 30) gives 20, and 7 among two choices
    // gives the last. Boolean results are converted to integers, so that only integer and real
    // results have to be read.
    const CASE cases[] = {
        {"integer arithmetic", bin(qop_integer_minus, bin(qop_integer_mul, I(6), I(7)), I(50)), -8},
        {"modulo", bin(qop_integer_modulo, I(17), I(5)), 2},
        {"modulo of a negative", bin(qop_integer_modulo, I(-17), I(5)), -2},
        {"power", bin(qop_real_power, R(2), R(10)), 1024},
        {"power of a negative base", bin(qop_real_power, R(-8), R(3)), -512},
        {"power of 0", bin(qop_real_power, R(0), R(2)), 0},
        {"division", bin(qop_real_div, R(7), R(4)), 1.75},
        {"NINT up", un(qop_real_nint, R(2.5)), 3},
        {"NINT of a negative half", un(qop_real_nint, R(-2.5)), -2},
        {"NINT below half", un(qop_real_nint, R(2.49)), 2},
        {"CEIL and FLOOR", bin(qop_integer_plus, un(qop_real_ceil, R(1.2)), un(qop_real_floor, R(-1.2))), 0},
        {"FACT", un(qop_integer_fact, I(5)), 120},
        {"FACT of 0", un(qop_integer_fact, I(0)), 1},
        {"LNFACT", un(qop_integer_lfact, I(5)), std::log(120.0)},
        {"choice", bin(qop_integer_if, I(2), list({I(10), I(20), I(30)})), 20},
        {"choice out of range takes the last", bin(qop_real_if, I(7), list({R(1), R(2)})), 2},
        {"MIN", un(qop_integer_min, list({I(4), I(-1), I(3)})), -1},
        {"MAX", un(qop_real_max, list({R(4), R(9.5), R(3)})), 9.5},
        {"absolute value and negation", un(qop_integer_abs, un(qop_integer_unary_minus, I(4))), 4},
        {"conversions", bin(qop_real_plus, un(qop_integer_into_real, I(2)), un(qop_bool_into_real, B(true))),
         3},
        {"comparison", un(qop_bool_into_integer, bin(qop_real_less_or_eq, R(1), R(1))), 1},
        {"AT_LEAST",
         un(qop_bool_into_integer,
            bin(qop_within, I(2), list({B(true), B(false), B(true)}, qop_bool_separation))),
         1},
        {"functions", bin(qop_real_plus, un(qop_real_sqrt, R(16)), un(qop_real_exp, R(0))), 5},
    };
    for (const CASE& c : cases) {
        // The domain decides which folding call is used here and which member of the evaluated
        // value is read at the end.
        const uint32_t domain = c.node.domain(env);
        double folded = 0;
        if (domain == DOMAIN_INTEGER) {
            int32_t v = 0;
            ASSERT_TRUE(c.node.integer_value(env, v)) << c.what;
            // A double holds an int32_t exactly, so integer and real results can share one
            // comparison.
            folded = v;
        } else {
            ASSERT_TRUE(c.node.real_value(env, folded)) << c.what;
        }
        EXPECT_DOUBLE_EQ(folded, c.value) << c.what;

        level0.instructions.clear();
        const uint32_t top = expression_to_level0(c.node, env);
        ASSERT_NE(top, 0u) << c.what;
        // An empty object list is enough because the cases are built from literals alone and read
        // no attribute.
        std::vector<TLM_OBJECT> no_objects;
        EVAL_EXPR_TAB evaluated(&no_objects, &names);
        // The instructions are copied in order from an empty start, so their numbers stay the same
        // and `top` still refers to the result.
        for (const TLM_EXPR& e : level0.instructions.instructions())
            evaluated.add(e);
        ATTR_VALUES values;
        values.layout(&evaluated, nullptr);
        TLM_VALUE v;
        values.value_of_expression(v, top);
        // The evaluated value is compared with the same expected number as the folded one, so an
        // error common to both levels is found as well as a difference between them.
        EXPECT_DOUBLE_EQ(domain == DOMAIN_INTEGER ? double(v.integer) : v.real, c.value) << c.what;
    }
    EXPECT_EQ(errors(), 0u) << messages.str();
}

} // namespace
