// The expression table: standard nodes, hash-consing, private literals,
// temporaries, copies, node references across tables, constant values and
// the statistics printed at destruction.
#include "level1/expr/tlm1_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "operators/operator_classes.h"
#include "support/startup/startup.h"

namespace {

TLM1_ENVIRONMENT_TABLES tables_of(TLM1_EXPRESSION_TAB& table)
{
    TLM1_ENVIRONMENT_TABLES t;
    t.expressions = &table;
    return t;
}

// Adds n distinct integer literals from `first`; returns the last index.
uint32_t add_integers(TLM1_EXPRESSION_TAB& table, int32_t first, uint32_t n)
{
    // With n at 0 nothing is made and the result is 0, the value that find gives for an absent
    // key. A literal already in the table gives back its existing index.
    uint32_t last = 0;
    for (uint32_t i = 0; i < n; ++i)
        last = table.make_integer_constant(first + static_cast<int32_t>(i)).index();
    return last;
}

TEST(ExpressionTable, NewTableHoldsTheEightStandardNodesInOrder)
{
    TLM1_EXPRESSION_TAB table;
    ASSERT_EQ(table.nb_cur(), 8u);
    EXPECT_EQ(table.nb_buckets(), 5003u);
    EXPECT_EQ(table.entries().size_of_block(), 5003u);
    // Order matters because the last two keys refer to their operands by index: 2 is the integer 0
    // and 5 is the integer 1. Moving an entry would make these keys point at other nodes.
    const TLM1_EXPRESSION_KEY expected[] = {
        boolean_key(0),
        integer_key(0),
        real_key(0.0),
        boolean_key(1),
        integer_key(1),
        real_key(1.0),
        {qop_integer_into_real_id, 2, 0},
        {qop_integer_into_real_id, 5, 0},
    };
    for (uint32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(table.key_at(i), expected[i - 1]) << i;
        EXPECT_EQ(table.state_at(i), uint32_t{HENTRY_LINKED}) << i;
    }
    const TLM1_EXPRESSION fields[] = {table.false_node(),
                                      table.integer_zero_node(),
                                      table.real_zero_node(),
                                      table.true_node(),
                                      table.integer_one_node(),
                                      table.real_one_node(),
                                      table.real_of_integer_zero_node(),
                                      table.real_of_integer_one_node()};
    for (uint32_t i = 1; i <= 8; ++i)
        EXPECT_EQ(fields[i - 1], table.node(i)) << i;
    // A requested size that is no prime takes the next one.
    EXPECT_EQ(TLM1_EXPRESSION_TAB(5000).nb_buckets(), 5003u);
}

TEST(ExpressionTable, SameNodeTwiceIsOneNode)
{
    TLM1_EXPRESSION_TAB table;
    const TLM1_EXPRESSION x = table.make_leaf(&qop_object_access, 77);
    const TLM1_EXPRESSION y = table.make_leaf(&qop_object_access, 78);
    // Taken after the two leaves exist, so the difference checked below counts sums alone: x + y
    // and y + x add one node each and the repeated x + y adds none.
    const uint32_t count = table.nb_cur();
    const TLM1_EXPRESSION sum = table.make_binary(&qop_gen_plus, x, y);
    EXPECT_EQ(table.make_binary(&qop_gen_plus, x, y), sum);
    EXPECT_NE(table.make_binary(&qop_gen_plus, y, x), sum);
    EXPECT_EQ(table.nb_cur(), count + 2);
    EXPECT_EQ(table.find({qop_gen_plus_id, x.index(), y.index()}), sum.index());
    EXPECT_EQ(table.find({qop_gen_minus_id, x.index(), y.index()}), 0u);

    // Reals are their bit patterns: 0.0 and -0.0 differ, 1.0 is the standard node.
    EXPECT_NE(table.make_real_constant(-0.0), table.real_zero_node());
    EXPECT_EQ(table.make_real_constant(1.0), table.real_one_node());
    EXPECT_EQ(table.make_integer_constant(0), table.integer_zero_node());
    EXPECT_EQ(table.make_boolean_constant(1), table.true_node());

    // The instance is part of the key: two laws are two nodes.
    const TLM1_EXPRESSION a = table.make_unary(&qop_rnd_exp, x);
    const TLM1_EXPRESSION b = table.make_unary(&qop_rnd_beta, x);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.key().w1, b.key().w1);

    // A null operator gives the word 0, whose node answers the base behaviour.
    const TLM1_EXPRESSION none = table.make_unary(nullptr, x);
    EXPECT_EQ(none.key().op, 0u);
    EXPECT_EQ(none.op().access_kind(), ACCESS_NONE);
    EXPECT_EQ(none.separation_count(), 1u);
}

TEST(ExpressionTable, VariableAccessNamesItsObjectLeaf)
{
    TLM1_EXPRESSION_TAB table;
    const uint32_t with_object = table.find_variable_access(12, 34);
    // The call above has already made this leaf, so make_leaf gives it back. The key then shows
    // that the access stores the index of the leaf and not the object number 34.
    const TLM1_EXPRESSION object = table.make_leaf(&qop_object_access, 34);
    EXPECT_EQ(table.key_at(with_object), (TLM1_EXPRESSION_KEY{qop_variable_access_id, 12, object.index()}));
    EXPECT_EQ(table.find_variable_access(12, 34), with_object);
    const uint32_t bare = table.find_variable_access(12, 0);
    EXPECT_EQ(table.key_at(bare), (TLM1_EXPRESSION_KEY{qop_variable_access_id, 12, 0}));
}

TEST(ExpressionTable, PrivateLiteralsAreNeverFound)
{
    TLM1_EXPRESSION_TAB table;
    uint32_t index = 999;
    // A hashed literal is preferred: 1 is already a standard node, so no private one is made. The
    // start value 999 shows that index is overwritten with the result that is also returned.
    EXPECT_EQ(table.integer_constant_node(index, 1), table.integer_one_node().index());
    EXPECT_EQ(index, table.integer_one_node().index());

    // No hashed 42 exists yet, so each call makes its own private node, at 9 and then 10. These
    // nodes hold the key, but find does not see them.
    const uint32_t first = table.integer_constant_node(index, 42);
    EXPECT_EQ(index, first);
    const uint32_t second = table.integer_constant_node(index, 42);
    EXPECT_NE(first, second);
    EXPECT_EQ(table.state_at(first), uint32_t{HENTRY_PRIVATE});
    EXPECT_EQ(table.key_at(second), integer_key(42));
    EXPECT_EQ(table.find(integer_key(42)), 0u);
    // Hashing 42 neither reuses nor converts a private node; it adds an eleventh: 8 standard, 2
    // private and 1 hashed.
    const uint32_t hashed = table.make_integer_constant(42).index();
    EXPECT_EQ(table.nb_cur(), 11u);
    EXPECT_NE(hashed, first);
    EXPECT_NE(hashed, second);
    // Now a hashed literal exists, and it is the answer.
    EXPECT_EQ(table.integer_constant_node(index, 42), hashed);
    EXPECT_EQ(table.real_constant_node(index, 1.0), table.real_one_node().index());
    EXPECT_EQ(table.state_at(table.real_constant_node(index, 2.5)), uint32_t{HENTRY_PRIVATE});
}

TEST(ExpressionTable, MarkDropAndIndexReuse)
{
    TLM1_EXPRESSION_TAB table;
    EXPECT_EQ(table.drop_temporaries(), 0u) << "no mark, nothing dropped";
    EXPECT_EQ(table.nb_cur(), 8u);

    // Integers 100 to 103 take indexes 9 to 12, so the mark is 12. After it, 200 to 206 take 13 to
    // 19 and the private 5000 takes 20.
    add_integers(table, 100, 4);
    table.set_mark();
    EXPECT_EQ(table.mark(), 12u);
    add_integers(table, 200, 7);
    uint32_t index = 0;
    table.integer_constant_node(index, 5000); // a private temporary
    ASSERT_EQ(table.nb_cur(), 20u);

    // The nodes above the mark go, the private one as well: 20 - 12 = 8. The drop also clears the
    // mark, so it has to be set again before another drop can remove anything.
    EXPECT_EQ(table.drop_temporaries(), 8u);
    EXPECT_EQ(table.nb_cur(), 12u);
    EXPECT_EQ(table.mark(), 0u);
    EXPECT_EQ(table.find(integer_key(200)), 0u);
    EXPECT_EQ(table.find(integer_key(103)), 12u);
    // The freed indexes are used again from 13 on. The second call finds the node just made, and
    // so gives the same index.
    EXPECT_EQ(table.make_integer_constant(200).index(), 13u);
    EXPECT_EQ(table.make_integer_constant(200).index(), 13u);
}

TEST(ExpressionTable, NodesMadeAgainAcrossGrowthAndDropKeepTheirIndexes)
{
    TLM1_EXPRESSION_TAB table(11);
    // The value 100 + k takes index 9 + k for k from 0 to 39, which fills the table up to 48.
    add_integers(table, 100, 40);
    table.set_mark();
    // Nodes made again between new ones, through several growths of the buckets.
    for (int32_t v = 1000; v < 1600; ++v) {
        // For v = 1039, 1039 % 40 is 39, so 139 is asked for again and must still be at 48. A
        // growth that lost or renumbered nodes would give another index here.
        EXPECT_EQ(table.make_integer_constant(100 + v % 40).index(), 9u + static_cast<uint32_t>(v % 40)) << v;
        table.make_integer_constant(v);
    }
    EXPECT_EQ(table.nb_cur(), 648u);
    EXPECT_EQ(table.drop_temporaries(), 600u);
    for (int32_t v = 0; v < 40; ++v)
        EXPECT_EQ(table.find(integer_key(100 + v)), 9u + static_cast<uint32_t>(v)) << v;
    for (int32_t v = 1000; v < 1600; v += 37)
        EXPECT_EQ(table.find(integer_key(v)), 0u) << v;
    // After the drop the first free index is 49. The next two requests find kept nodes, 100 at 9
    // and the standard 0 at 2, so the count stays at 49.
    EXPECT_EQ(table.make_integer_constant(1599).index(), 49u);
    EXPECT_EQ(table.make_integer_constant(100).index(), 9u);
    EXPECT_EQ(table.make_integer_constant(0).index(), 2u);
    EXPECT_EQ(table.nb_cur(), 49u);
}

TEST(ExpressionTable, RepeatedDropsOfAFewNodesKeepEveryOtherNodeFound)
{
    // A large table loses a few temporaries at a time, as a study treated
    // again and again does: each drop takes the dropped nodes out of the
    // lookup and leaves every kept node found under its index.
    TLM1_EXPRESSION_TAB table(11);
    std::vector<TLM1_EXPRESSION_KEY> kept;
    // Each sum takes the previous sum as an operand, so no two of them share a key. The leaves 0
    // and 1 are standard nodes, hence 8 + 2998 + 3000 = 6006 nodes to keep.
    uint32_t previous = table.integer_zero_node().index();
    for (int32_t v = 0; v < 3000; ++v) {
        const uint32_t leaf = table.make_integer_constant(v).index();
        previous = table.find_or_insert({qop_integer_plus_id, previous, leaf});
    }
    // Position i in kept holds the key of node i + 1; the checks below rely on that shift.
    for (uint32_t i = 1; i <= table.nb_cur(); ++i)
        kept.push_back(table.key_at(i));
    table.set_mark();
    const uint32_t mark = table.mark();
    for (int32_t round = 0; round < 5; ++round) {
        // The mark is set anew in each round because the drop clears it.
        table.set_mark();
        uint32_t last = previous;
        for (int32_t v = 0; v < 400; ++v) {
            // The offset 100000 * (round + 1) keeps the new leaves apart from the kept 0 to 2999
            // and from those of other rounds. Each pass adds a leaf and a product, so 400 passes
            // add 800 nodes.
            const uint32_t leaf = table.make_integer_constant(100000 * (round + 1) + v).index();
            last = table.find_or_insert({qop_integer_mul_id, last, leaf});
            // Kept nodes met between the new ones are found, not made again.
            EXPECT_EQ(table.find_or_insert(kept[static_cast<size_t>(v) * 7]),
                      static_cast<uint32_t>(v) * 7 + 1);
        }
        EXPECT_EQ(table.nb_cur(), mark + 800) << round;
        EXPECT_EQ(table.drop_temporaries(), 800u) << round;
        for (uint32_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(table.find(kept[i]), i + 1) << round << " " << i;
        for (int32_t v = 0; v < 400; v += 13)
            EXPECT_EQ(table.find(integer_key(100000 * (round + 1) + v)), 0u) << round << " " << v;
        // A dropped node made again takes the first free index.
        EXPECT_EQ(table.make_integer_constant(100000 * (round + 1)).index(), mark + 1) << round;
        // The node made again just above sits past the mark. Removing it brings the table back to
        // its 6006 nodes, so the counts expected in the next round hold.
        table.truncate(mark);
    }
}

TEST(ExpressionTable, CopyIsEntryForEntryWithPrivateLiterals)
{
    TLM1_EXPRESSION_TAB source;
    const TLM1_EXPRESSION x = source.make_leaf(&qop_object_access, 5);
    uint32_t index = 0;
    // The private 7 must come before the hashed one: once a hashed 7 exists, this call would
    // return it and the source would have no private integer to copy.
    const uint32_t private_one = source.integer_constant_node(index, 7);
    const TLM1_EXPRESSION seven = source.make_integer_constant(7);
    const TLM1_EXPRESSION sum = source.make_binary(&qop_gen_plus, x, seven);
    const uint32_t private_two = source.real_constant_node(index, 0.25);
    source.make_unary(&qop_gen_abs, sum);
    source.set_mark();

    TLM1_EXPRESSION_TAB copy(source);
    ASSERT_EQ(copy.nb_cur(), source.nb_cur());
    EXPECT_EQ(copy.nb_buckets(), source.nb_buckets());
    // The block size is not carried over: the source was made with 5003 and the copy reports 10.
    EXPECT_EQ(copy.entries().size_of_block(), 10u);
    EXPECT_EQ(copy.mark(), source.mark());
    for (uint32_t i = 1; i <= source.nb_cur(); ++i) {
        EXPECT_EQ(copy.key_at(i), source.key_at(i)) << i;
        EXPECT_EQ(copy.state_at(i), source.state_at(i)) << i;
    }
    EXPECT_EQ(copy.state_at(private_one), uint32_t{HENTRY_PRIVATE});
    EXPECT_EQ(copy.state_at(private_two), uint32_t{HENTRY_PRIVATE});
    // Two nodes hold the key of 7, the private one at 10 and the hashed one at 11. The lookup in
    // the copy must give the hashed one, as in the source.
    EXPECT_EQ(copy.find(integer_key(7)), seven.index());
    EXPECT_EQ(copy.find(source.key_at(sum.index())), sum.index());

    // Assigning over a table with entries replaces them all.
    TLM1_EXPRESSION_TAB other(11);
    // This table gets nodes up to 38, more than the 14 of the source, so the assignment must also
    // remove the surplus. The next new node then takes 15.
    add_integers(other, 1000, 30);
    other.assign(source);
    ASSERT_EQ(other.nb_cur(), source.nb_cur());
    for (uint32_t i = 1; i <= source.nb_cur(); ++i)
        EXPECT_EQ(other.key_at(i), source.key_at(i)) << i;
    EXPECT_EQ(other.find(integer_key(1000)), 0u);
    EXPECT_EQ(other.make_integer_constant(1000).index(), source.nb_cur() + 1);
}

TEST(ExpressionTable, NodesOfAnotherTableAreNotOurs)
{
    TLM1_EXPRESSION_TAB one, two;
    const TLM1_EXPRESSION node = one.make_integer_constant(3);
    EXPECT_EQ(one.index_of(node), node.index());
    // A node carries its table along with its index, and asking another table about it gives 0.
    // The integer one sits at index 5 in both tables, so the element tests below can only tell the
    // two apart by their table.
    EXPECT_EQ(two.index_of(node), 0u);
    EXPECT_EQ(two.index_of(TLM1_EXPRESSION()), 0u);
    EXPECT_EQ(one.index_of(one.node(one.nb_cur() + 1)), 0u) << "past the end";
    EXPECT_FALSE(TLM1_EXPRESSION(&one, 0));
    EXPECT_EQ(TLM1_EXPRESSION(&one, 0).key(), TLM1_EXPRESSION_KEY{});

    // Element tests compare by identity with the standard nodes of the table passed.
    EXPECT_TRUE(qop_integer_mul.is_neutral_element(one.integer_one_node(), one));
    EXPECT_FALSE(qop_integer_mul.is_neutral_element(two.integer_one_node(), one));
    EXPECT_TRUE(qop_integer_mul.is_absorbing_element(one.integer_zero_node(), one));
    EXPECT_FALSE(qop_integer_mul.is_absorbing_element(two.integer_zero_node(), one));
    uint32_t index = 0;
    const TLM1_EXPRESSION private_zero = one.node(one.integer_constant_node(index, 0));
    EXPECT_EQ(private_zero, one.integer_zero_node()) << "the hashed literal is found first";
    // The two operators treat the converted zero, node 7, differently: qop_real_plus does not take
    // it as neutral, qop_real_minus does.
    EXPECT_FALSE(qop_real_plus.is_neutral_element(one.real_of_integer_zero_node(), one));
    EXPECT_TRUE(qop_real_minus.is_neutral_element(one.real_of_integer_zero_node(), one));
}

TEST(ExpressionTable, ConstantValueOfLiteralsListsAndDomainZero)
{
    TLM1_EXPRESSION_TAB table;
    TLM1_ENVIRONNEMENT env(tables_of(table));
    uint32_t index = 0;

    EXPECT_TRUE(table.true_node().constant_value(env, index));
    EXPECT_EQ(index, table.true_node().index());
    const TLM1_EXPRESSION minus_three = table.make_integer_constant(-3);
    EXPECT_TRUE(minus_three.constant_value(env, index));
    EXPECT_EQ(index, minus_three.index());
    const TLM1_EXPRESSION half = table.make_real_constant(-0.5);
    EXPECT_TRUE(half.constant_value(env, index));
    EXPECT_EQ(index, half.index());
    double value = 0.0;
    EXPECT_TRUE(half.real_value(env, value));
    EXPECT_EQ(value, -0.5);

    // A symbol leaf of an enumerated value reduces to its symbol leaf.
    const TLM1_EXPRESSION alias = table.make_leaf(&qop_alias_access, 41);
    EXPECT_TRUE(alias.constant_value(env, index));
    EXPECT_EQ(table.key_at(index), (TLM1_EXPRESSION_KEY{qop_symbol_access_id, 41, 0}));

    // Domain 0: false, the index left as it was.
    const TLM1_EXPRESSION action = table.make_unary(&qop_stop, TLM1_EXPRESSION());
    index = 4321;
    EXPECT_FALSE(action.constant_value(env, index));
    EXPECT_EQ(index, 4321u);

    // A list is reduced item by item: known when every item is, the list of
    // their literals.
    const TLM1_EXPRESSION list = table.make_binary(&qop_separation, table.true_node(), table.false_node());
    EXPECT_TRUE(list.constant_value(env, index));
    EXPECT_EQ(index, list.index());
    const TLM1_EXPRESSION open =
        table.make_binary(&qop_separation, table.true_node(), table.make_leaf(&qop_param_access, 1));
    // The parameter has no known value, so the call returns false, yet here index is written: it
    // names the list itself. A caller must look at the result before it uses index as a value.
    EXPECT_FALSE(open.constant_value(env, index));
    EXPECT_EQ(index, open.index());

    // A list of another table is rebuilt in the environment's table.
    TLM1_EXPRESSION_TAB other;
    const TLM1_EXPRESSION foreign =
        other.make_binary(&qop_free_separation, other.true_node(), other.true_node());
    index = 7;
    EXPECT_TRUE(foreign.constant_value(env, index));
    // Each table numbers its own nodes, so the result cannot be compared with the index of
    // foreign. make_binary finds the list that constant_value has just added to table and gives
    // its index there.
    EXPECT_EQ(index, table.make_binary(&qop_free_separation, table.true_node(), table.true_node()).index());
}

TEST(ExpressionTable, WriteExpressionWritesIndentKeywordAndSuffix)
{
    TLM1_EXPRESSION_TAB table;
    std::ostringstream out;
    const uint32_t key = *qop_write.keyword();
    TLM1_EXPRESSION_TAB::write_expression(out, nullptr, table, table.true_node().index(), 70, "\t\t", key,
                                          " ");
    EXPECT_EQ(out.str(), "\t\tECRIRE VRAI");
    EXPECT_STREQ(TLM1_EXPRESSION_TAB::expression_text(table.true_node(), nullptr).text(), "VRAI");
}

TEST(ExpressionTable, StatisticsCountEntriesAndChains)
{
    TLM1_EXPRESSION_TAB table(7);
    uint32_t index = 0;
    // The private 99 is the ninth entry but is not in the lookup, so the text gives 9 expressions
    // and 8 objects.
    table.integer_constant_node(index, 99);
    std::ostringstream out;
    table.print_statistics(out);
    const std::string dashes(58, '-');
    const std::string text = out.str();
    EXPECT_EQ(text.rfind(dashes + "\n9 expressions\nNb objects                       = 8\n", 0), 0u) << text;
    EXPECT_NE(text.find("Size of Hash-table               = 7\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - dashes.size() - 1), dashes + "\n");
}

TEST(ExpressionTable, BucketsGrowPastFourNodesEach)
{
    TLM1_EXPRESSION_TAB table(11);
    // 0 and 1 are standard nodes, so this adds 198 and the table holds 206. At four nodes a
    // bucket, 11 buckets take 44, so the buckets must have grown.
    add_integers(table, 0, 200);
    EXPECT_GT(table.nb_buckets(), 11u);
    EXPECT_LE(table.nb_cur(), TLM1_EXPRESSION_TAB::MAX_LOAD * table.nb_buckets());
    for (int32_t v = 0; v < 200; ++v)
        EXPECT_NE(table.find(integer_key(v)), 0u) << v;
}

} // namespace
