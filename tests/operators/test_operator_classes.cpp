// Every operator instance against its row of the operator table and, for
// those that compile to a level-0 opcode, against the level-0 table; then the
// family answers that do not need a knowledge base.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "level0/engine/tlm_opcode.h"
#include "level1/check/tlm1_environment.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

namespace {

// Checks the operator instances from three sides: each against its row of the operator table,
// those with an opcode against the level-0 table, and some through small expressions whose answer
// is known beforehand. TLM1_OPERATOR_ROWS is expanded into the array that drives the first two
// tests, so a new row is picked up without a new case, but the literal totals must be raised with
// it. Tests that need nodes build them in a local TLM1_EXPRESSION_TAB, and an environment is
// pointed at that table where a call asks for one.
const char* word(uint32_t key_symbol, uint32_t language)
{
    // The callers pass the result straight to strlen and strcmp, so a key without a word has to
    // give an empty string and not null.
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol), language);
}

// The instances by name, in the order of the operator table.
struct NAMED {
    const TLM1_OPERATOR* instance;
    const char* name;
};
// Keeps only the first of the ten row arguments: its address and, through the # operator, its
// spelling. The comma after the brace lets the rows follow each other as array initialisers; the
// row of qop_stop becomes {&qop_stop, "qop_stop"},.
#define NAMED_INSTANCE(instance, cls, key, key2, domain, operand_domain, operands, opcode, access, flags)    \
    {&instance, #instance},
const NAMED instances[] = {TLM1_OPERATOR_ROWS(NAMED_INSTANCE)};
#undef NAMED_INSTANCE

// Each instance answers what its row of the operator table says, and the
// answers that follow from the row (its id, one or two operands, a list, a
// prefixed form) agree with it.
TEST(OperatorClasses, EveryInstanceAnswersFromItsRow)
{
    ASSERT_EQ(std::size(instances), 147u);
    // Ids start at 1, so 147 instances take the ids 1 to 147 and the id count is 148.
    ASSERT_EQ(std::size(instances) + 1, size_t{OPERATOR_ID_COUNT});
    TLM1_EXPRESSION_TAB table;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &table;
    TLM1_ENVIRONNEMENT env(tables);
    std::set<uint32_t> ids;
    for (size_t i = 0; i < std::size(instances); ++i) {
        const TLM1_OPERATOR& op = *instances[i].instance;
        const OPERATOR_ROW& row = op.row();
        // Failures inside the loop all report the same source position; the trace adds the
        // instance they belong to.
        SCOPED_TRACE(instances[i].name);
        EXPECT_STREQ(row.instance_name, instances[i].name);
        EXPECT_EQ(op.id(), i + 1) << "table order";
        // Compares addresses: the id has to lead back to this very object, not to an equal one,
        // because operators are identified by pointer.
        EXPECT_EQ(&operator_of(op.id()), &op);
        ids.insert(op.id());
        EXPECT_STREQ(message_key_text(*op.keyword()), row.keyword_key);
        // The comparison below works both ways: a row with the no-name key must have an empty word
        // in both languages, and any other row a non-empty one in both.
        const bool nameless = std::strcmp(row.keyword_key, msg::INST_op_no_name) == 0;
        for (const uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH})
            EXPECT_EQ(std::strlen(word(*op.keyword(), language)) == 0, nameless);
        // DOMAIN_COMPUTED marks rows without a fixed domain to compare with. For the others a bare
        // node with zero arguments is enough, as the answer has to be the row's own.
        if (row.domain != DOMAIN_COMPUTED) {
            const TLM1_EXPRESSION node = table.make_access(&op, 0, 0);
            EXPECT_EQ(node.domain(env), row.domain);
        }
        EXPECT_EQ(op.operand_count(), row.operand_count);
        EXPECT_EQ(op.opcode(), row.opcode);
        EXPECT_EQ(op.access_kind(), row.access_kind);
        EXPECT_EQ(op.is_separation(), (row.flags & OPF_SEPARATION) != 0);
        EXPECT_EQ(op.is_boolean_separation(), (row.flags & OPF_BOOL_SEPARATION) != 0);
        // A row with neither one nor two operands must get null from both conversions.
        EXPECT_EQ(op.as_one_operand() != nullptr, row.operand_count == 1);
        EXPECT_EQ(op.as_two_operands() != nullptr, row.operand_count == 2);
        // The class and the row have to agree: an instance is a QOP_PREFIXED exactly when its row
        // has a second keyword, so filling that column without changing the class fails here.
        const auto* prefixed = dynamic_cast<const QOP_PREFIXED*>(&op);
        EXPECT_EQ(prefixed != nullptr, row.second_keyword_key != nullptr);
        if (prefixed != nullptr) {
            EXPECT_STREQ(message_key_text(*prefixed->second_keyword()), row.second_keyword_key);
        }
    }
    // The set drops duplicates, so a size of 147 means that no two instances share an id.
    EXPECT_EQ(ids.size(), 147u);
    EXPECT_EQ(ids.count(0), 0u);
}

// An instance that compiles to a level-0 opcode compiles to a typed one whose
// row in the level-0 table has the instance's result domain, its operand
// domain and a matching operand count, and prints with the instance's word
// (where the level-0 text is not a display key).  Three words differ, each
// named here.
TEST(OperatorClasses, OpcodesAgreeWithTheLevel0Table)
{
    const std::set<std::string> other_word = {"qop_integer_lfact", "qop_rnd_tri", "qop_rnd_erl"};
    size_t compiled = 0;
    for (const NAMED& named : instances) {
        const TLM1_OPERATOR& op = *named.instance;
        const OPERATOR_ROW& row = op.row();
        if (row.opcode == NO_OPCODE)
            continue;
        SCOPED_TRACE(named.name);
        ++compiled;
        const unsigned opcode = static_cast<unsigned>(row.opcode);
        // Ends the whole test on a generic opcode, before the level-0 functions below are asked
        // about it.
        ASSERT_LT(opcode, unsigned{TLM_FIRST_GENERIC_OPCODE});
        // The two tables number their domains separately; the casts compare plain numbers, so both
        // numberings have to stay equal.
        EXPECT_EQ(static_cast<uint32_t>(tlm_opcode_result_nature(opcode)), row.domain);
        if (row.operand_domain != DOMAIN_NONE) {
            EXPECT_EQ(static_cast<uint32_t>(tlm_opcode_operand_nature(opcode)), row.operand_domain);
        }
        const int32_t count = tlm_opcode_operand_count(opcode);
        // The level-0 count may exceed the row's: a two-operand row may have 3, and a row with one
        // operand may have 2 when that operand is a list.
        if (row.operand_count == 2)
            EXPECT_TRUE(count == 2 || count == 3) << count;
        else
            EXPECT_LE(count, 2) << count; // MIN and MAX take one list
        // The infix text is used only when there is no prefix; an opcode with neither leaves null
        // and is skipped below.
        const char* text =
            tlm_opcode_prefix(opcode) != nullptr ? tlm_opcode_prefix(opcode) : tlm_opcode_infix(opcode);
        // The null test must come first, and the length test keeps text[3] inside the string. A
        // '0' as fourth character marks a display key, which is not a word to compare.
        if (text == nullptr || (std::strlen(text) >= 4 && text[3] == '0'))
            continue;
        const bool same = std::strcmp(word(*op.keyword(), LANGUAGE_ENGLISH), text) == 0;
        // Works both ways: a listed instance whose word becomes equal to the level-0 text fails
        // just as an unlisted one that differs.
        EXPECT_EQ(same, other_word.count(named.name) == 0) << text;
    }
    // Counted before the text is looked at, so rows whose word is not compared are included.
    EXPECT_EQ(compiled, 75u);
}

// The position in draws is the law number and the opcodes run in the same order from 70:
// qop_rnd_exp is law 0 with opcode 70, qop_rnd_beta law 13 with opcode 83. Moving an entry breaks
// both checks.
TEST(OperatorClasses, RandomDrawsHoldTheirLaw)
{
    const QOP_REAL_RND_FCT* draws[] = {&qop_rnd_exp, &qop_rnd_wei, &qop_rnd_cyc,   &qop_rnd_ppp, &qop_rnd_uni,
                                       &qop_rnd_tri, &qop_rnd_gum, &qop_rnd_fre,   &qop_rnd_par, &qop_rnd_nor,
                                       &qop_rnd_erl, &qop_rnd_lgn, &qop_rnd_gamma, &qop_rnd_beta};
    for (uint32_t law = 0; law < 14; ++law) {
        EXPECT_EQ(draws[law]->law(), law);
        EXPECT_EQ(draws[law]->opcode(), int32_t(70 + law));
    }
    EXPECT_STREQ(message_key_text(*qop_rnd_beta.keyword()), msg::INST_op_rnd_beta_keyword);
    EXPECT_STREQ(tlm_opcode_prefix(uint32_t(qop_rnd_erl.opcode())), "RAND_ERLANG");
}

// Leaves and accesses answer by their operator, while a sum or a conversion is variable as soon as
// one operand is. qop_rand and qop_date are variable without any operand, yet qop_rnd_exp over a
// literal is not.
TEST(OperatorClasses, VariabilityFollowsOperands)
{
    TLM1_EXPRESSION_TAB t;
    const TLM1_EXPRESSION literal = t.make_integer_constant(4);
    const TLM1_EXPRESSION object = t.make_leaf(&qop_object_access, 9);
    struct CASE {
        TLM1_EXPRESSION node;
        bool variable;
    };
    // The default-constructed TLM1_EXPRESSION() stands for an absent operand. The object is tried
    // on each side of the sum, so looking at one operand only would fail.
    const CASE cases[] = {
        {literal, false},
        {t.real_zero_node(), false},
        {t.true_node(), false},
        {t.make_leaf(&qop_symbol_access, 3), false},
        {t.make_leaf(&qop_param_access, 3), false},
        {object, true},
        {t.make_leaf(&qop_alias_access, 3), true},
        {t.make_leaf(&qop_type_access, 3), true},
        {t.make_access(&qop_variable_access, 3, 0), true},
        {t.make_access(&unresolved_name_access, 3, 0), true},
        {t.make_access(&qop_format, 3, 0), true},
        {t.real_of_integer_one_node(), false},
        {t.make_unary(&qop_integer_into_real, object), true},
        {t.make_binary(&qop_gen_plus, literal, literal), false},
        {t.make_binary(&qop_gen_plus, literal, object), true},
        {t.make_binary(&qop_gen_plus, object, literal), true},
        {t.make_unary(&qop_rand, TLM1_EXPRESSION()), true},
        {t.make_unary(&qop_date, TLM1_EXPRESSION()), true},
        {t.make_unary(&qop_rnd_exp, literal), false},
    };
    // The three qop_gen_plus cases print the same name on failure, so the expected value is needed
    // to tell some of them apart.
    for (const CASE& c : cases)
        EXPECT_EQ(c.node.is_variable(), c.variable) << c.node.op().row().instance_name;
}

// A separator counts the items of both its sides, whichever kind of separator it is; a node of
// another kind counts as one, even with a list beneath it.
TEST(OperatorClasses, SeparationCountCountsListItems)
{
    TLM1_EXPRESSION_TAB t;
    const TLM1_EXPRESSION a = t.make_leaf(&qop_object_access, 1);
    const TLM1_EXPRESSION b = t.make_leaf(&qop_object_access, 2);
    const TLM1_EXPRESSION c = t.make_leaf(&qop_object_access, 3);
    const TLM1_EXPRESSION d = t.make_leaf(&qop_object_access, 4);
    EXPECT_EQ(a.separation_count(), 1u);
    const TLM1_EXPRESSION left = t.make_binary(&qop_separation, t.make_binary(&qop_separation, a, b), c);
    const TLM1_EXPRESSION right =
        t.make_binary(&qop_free_separation, a, t.make_binary(&qop_bool_separation, b, c));
    EXPECT_EQ(left.separation_count(), 3u);
    EXPECT_EQ(right.separation_count(), 3u);
    // Three items on each side give 3 + 3 = 6.
    EXPECT_EQ(t.make_binary(&qop_action_separation, left, right).separation_count(), 6u);
    EXPECT_EQ(t.make_binary(&qop_gen_plus, left, d).separation_count(), 1u) << "a sum is one item";

    // Long lists nested on the left and on the right.
    TLM1_EXPRESSION on_left = a, on_right = a;
    // Both lists start as the single item a and gain one item in each pass, hence 100001. They are
    // 100000 levels deep, one along the first operand and one along the second, so a count that
    // recursed on either side would need that many stack frames.
    for (uint32_t i = 0; i < 100000; ++i) {
        const TLM1_EXPRESSION item = t.make_integer_constant(int32_t(i));
        on_left = t.make_binary(&qop_separation, on_left, item);
        on_right = t.make_binary(&qop_separation, item, on_right);
    }
    EXPECT_EQ(on_left.separation_count(), 100001u);
    EXPECT_EQ(on_right.separation_count(), 100001u);
}

TEST(OperatorClasses, BaseOperationsAnswerThatTheyDoNotApply)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &t;
    TLM1_ENVIRONNEMENT env(tables);
    const TLM1_EXPRESSION node = t.make_leaf(&qop_object_access, 5);

    // A class without a keyword of its own: the empty word.
    EXPECT_STREQ(message_key_text(*qop_integer_into_real.keyword()), msg::INST_op_no_name);
    EXPECT_STREQ(word(*qop_integer_into_real.keyword(), LANGUAGE_FRENCH), "");

    // reduce_list of a node that is no list designates the node itself.
    TLM1_EXPRESSION out;
    // The result is false, but out is still written, so a caller may go on with out in both cases.
    EXPECT_FALSE(qop_object_access.reduce_list(env, node, out));
    EXPECT_EQ(out, node);

    // The base linear terms of a node without unknowns: itself for the constant term only.
    BLOCTAB<TLM1_LINEAR_TERM> terms(10);
    // The 77 has to be overwritten in both terms: the first receives the node's index and the
    // second 0, so leaving the second untouched is noticed.
    terms.add({0, 0, 77});
    terms.add({3, 0, 77});
    EXPECT_EQ(node.linear_terms(env, terms, true), 0u);
    EXPECT_EQ(terms.element(1)->coefficient, node.index());
    EXPECT_EQ(terms.element(2)->coefficient, 0u);

    EXPECT_EQ(node.object_value(env), 5u);
    EXPECT_EQ(node.min_cardinality(env), 1);
    EXPECT_EQ(t.make_access(&qop_interface_access, 5, 0).max_cardinality(env), 0);
    std::ostringstream printed;
    // Checks only that print hands back the stream it was given, by address; the text written is
    // not examined.
    EXPECT_EQ(&qop_stop.print(printed, node, nullptr, true), &printed);
}

TEST(OperatorClasses, FamilyTablesOfExpansionsAndAggregates)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &t;
    TLM1_ENVIRONNEMENT env(tables);
    EXPECT_EQ(qop_failure.combining_operator(), &qop_boolean_or);
    EXPECT_TRUE(qop_failure.negated());
    EXPECT_EQ(qop_working.combining_operator(), &qop_boolean_and);
    EXPECT_FALSE(qop_working.negated());

    struct CASE {
        const QOP_ALIAS_AND_EXPR* op;
        const TLM1_OPERATOR* combining;
        // A default-constructed expression, written {} in the cases, means that the operator
        // offers no value for an empty range.
        TLM1_EXPRESSION empty;
    };
    // Products, sums and the two quantifiers with a value give their neutral element, such as 1
    // for a product and true for qop_for_any; the typed maximum and minimum give zero. The generic
    // product and sum have no combining operator, as that depends on the type, whereas the generic
    // maximum can already join its items into a list.
    const CASE cases[] = {
        {&qop_integer_product, &qop_integer_mul, t.integer_one_node()},
        {&qop_real_product, &qop_real_mul, t.real_one_node()},
        {&qop_integer_sum, &qop_integer_plus, t.integer_zero_node()},
        {&qop_real_sum, &qop_real_plus, t.real_zero_node()},
        {&qop_integer_maximum, &qop_free_separation, t.integer_zero_node()},
        {&qop_real_minimum, &qop_free_separation, t.real_zero_node()},
        {&qop_gen_maximum, &qop_free_separation, {}},
        {&qop_gen_product, nullptr, {}},
        {&qop_gen_sum, nullptr, {}},
        {&qop_it_exists, &qop_boolean_or, t.false_node()},
        {&qop_for_any, &qop_boolean_and, t.true_node()},
        {&qop_for_all, &qop_action_separation, {}},
        {&qop_create, &qop_separation, {}},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(c.op->combining_operator(), c.combining) << c.op->row().instance_name;
        EXPECT_EQ(c.op->empty_value(env), c.empty) << c.op->row().instance_name;
    }
    EXPECT_FALSE(qop_real_power.absorbs_on_both_sides());
    EXPECT_FALSE(qop_integer_modulo.absorbs_on_both_sides());
    EXPECT_FALSE(qop_real_div.absorbs_on_both_sides());
    EXPECT_TRUE(qop_real_mul.absorbs_on_both_sides());
}

// Which classes implement the unknown-flag combination themselves: a product,
// maximum or minimum over a range checks the range's cardinality for
// linearity, a sum keeps the two-operand default.
TEST(OperatorClasses, OnlyNonLinearAggregatesOwnTheUnknownFlagCombination)
{
    using DEFAULT = decltype(&QOP_WITH_TWO_EXPRS::combine_unknown_flags);
    // The type of a pointer to an inherited member names the class that declares it. It therefore
    // equals DEFAULT only while no class in between declares its own combine_unknown_flags, even
    // one with the same signature.
    static_assert(std::is_same_v<decltype(&QOP_GEN_SUM::combine_unknown_flags), DEFAULT>);
    static_assert(std::is_same_v<decltype(&QOP_INTEGER_SUM::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_PRODUCT::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_MAXIMUM::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_MINIMUM::combine_unknown_flags), DEFAULT>);
    // The checks above are made while compiling, so a violation stops the build and the test has
    // nothing left to do when run.
    SUCCEED();
}

} // namespace
