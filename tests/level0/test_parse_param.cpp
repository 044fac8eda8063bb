// The level-0 parse context: its fresh state, appending with whole copies,
// finding by name, the optimiser's attribute table, marks and clearing.
#include <gtest/gtest.h>

#include <sstream>

#include "level0/engine/l0_services.h"
#include "level0/parse/parse_param.h"
#include "support/messages/message_catalogue.h"

namespace {

TEST(ParseParam, FreshContextHoldsOnlyTheEmptyText)
{
    PARSE_PARAM ctx(1);
    // A fresh context already holds one symbol, the empty text as number 1, so the first text
    // interned by a caller gets number 2.
    EXPECT_EQ(ctx.symbols.nb_symbols(), 1u);
    EXPECT_STREQ(ctx.symbols.text(1), "");
    EXPECT_EQ(ctx.objects.nb(), 0u);
    EXPECT_EQ(ctx.interaction_rules.nb(), 0u);
    EXPECT_EQ(ctx.occurrence_rules.nb(), 0u);
    EXPECT_EQ(ctx.stages.nb(), 0u);
    EXPECT_EQ(ctx.group_sets.nb(), 0u);
    EXPECT_EQ(ctx.default_group_set, 0u);
    EXPECT_EQ(ctx.symbol_mark, 0u);
    EXPECT_EQ(ctx.expressions.nb_nodes(), 0u);
    EXPECT_EQ(ctx.expressions.fold_level(), 1);
    // Comparing addresses shows that both names lead to the same table: an equation added through
    // one is seen through the other.
    EXPECT_EQ(&ctx.system_equations, &ctx.equations);
    // The level-0 parser's messages are registered.
    EXPECT_STREQ(level0_catalogue.record(msg::SCAN_in_parsing).texts[1], "While parsing");
    EXPECT_EQ(level0_catalogue.record(msg::SCAN_skiped_equation).severity, 3);
}

TEST(ParseParam, GrowingTablesKeepRecordsAndTheirOwnLists)
{
    PARSE_PARAM ctx(0);
    PARSE_OBJECT o;
    TLM0_PARSE_ITEM item;
    item.symbolic_values.add(7);
    o.attributes.add(item);
    uint32_t capacities[5] = {};
    for (uint32_t k = 1; k <= 5; ++k) {
        o.name = k;
        // The same object is added five times with a new name each time. The returned index counts
        // from 1, which leaves 0 free to mean "none".
        EXPECT_EQ(ctx.add_object(o), k);
        capacities[k - 1] = ctx.objects.capacity();
    }
    // Capacity doubles when the table is full: after records 1, 2, 3 and 5 it is 1, 2, 4 and 8.
    // The names are then read back to show that growth loses no record.
    EXPECT_EQ(capacities[0], 1u);
    EXPECT_EQ(capacities[1], 2u);
    EXPECT_EQ(capacities[2], 4u);
    EXPECT_EQ(capacities[4], 8u);
    for (uint32_t k = 1; k <= 5; ++k)
        EXPECT_EQ(ctx.objects.item(k).name, k);
    // Each record owns its lists.
    ctx.objects.item(1).attributes.item(1).symbolic_values.item(1) = 99;
    // Writing 99 into record 1 must leave 7 both in record 2 and in the source object. A copy that
    // shared the inner lists would show 99 here, two levels down.
    EXPECT_EQ(ctx.objects.item(2).attributes.item(1).symbolic_values.item(1), 7u);
    EXPECT_EQ(o.attributes.item(1).symbolic_values.item(1), 7u);

    PARSE_OCC_RULE rule;
    PARSE_TRANSITION t;
    t.parameters.add(3);
    rule.transitions.add(t);
    ctx.add_occurrence_rule(rule);
    ctx.add_occurrence_rule(rule);
    // The same check for rules: the parameter list sits inside a transition, itself inside the
    // rule, and both levels have to be copied.
    ctx.occurrence_rules.item(1).transitions.element(1)->parameters.item(1) = 4;
    EXPECT_EQ(ctx.occurrence_rules.item(2).transitions.element(1)->parameters.item(1), 3u);
}

TEST(ParseParam, FindingByName)
{
    PARSE_PARAM ctx(0);
    const uint32_t a = ctx.symbols.intern("a"), b = ctx.symbols.intern("b"), c = ctx.symbols.intern("c");
    PARSE_LIST first, second;
    first.add(a);
    first.add(b);
    second.add(c);
    second.add(b);
    EXPECT_EQ(ctx.declare_stage(3, first, 0, 2, 0), 1u);
    EXPECT_EQ(ctx.declare_stage(4, second, 0, 0, 0), 2u);
    // Symbol b is in the name lists of both stages. The plain search gives the lower index, 1;
    // leaving out stage 1 lets the search reach stage 2.
    EXPECT_EQ(ctx.find_stage(b), 1u);
    EXPECT_EQ(ctx.find_stage_except(b, 1), 2u);
    EXPECT_EQ(ctx.find_stage(c), 2u);
    // Interning "d" makes a valid symbol that no stage uses, so the result is 0, the index that no
    // record has.
    EXPECT_EQ(ctx.find_stage(ctx.symbols.intern("d")), 0u);
    EXPECT_EQ(ctx.stages.item(1).number, 2);
    EXPECT_EQ(ctx.stages.item(1).line, 3u);

    EXPECT_TRUE(ctx.declare_system(a, 0));
    // A second declaration of the same name returns false and adds no record, even though its
    // other argument differs.
    EXPECT_FALSE(ctx.declare_system(a, b));
    EXPECT_EQ(ctx.systems.nb(), 1u);
    EXPECT_EQ(ctx.find_system(a), 1u);

    std::ostringstream out;
    // The catalogue is shared by the whole program. Its stream is put back before the test ends,
    // because a pointer to the local stream would then be left dangling.
    std::ostream* saved = level0_catalogue.stream;
    level0_catalogue.stream = &out;
    // The error count runs on across tests, so only its increase by one can be checked.
    const uint32_t errors = l0_error_count();
    EXPECT_EQ(ctx.declare_group(c, 0, 8), 1u);
    EXPECT_EQ(ctx.declare_group(c, 0, 9), 0u);
    level0_catalogue.stream = saved;
    EXPECT_EQ(l0_error_count(), errors + 1);
    EXPECT_STREQ(l0_last_key(), msg::SCAN_subset_defined_twice);
    EXPECT_EQ(ctx.find_group(c), 1u);

    PARSE_TYPE t;
    t.name = b;
    ctx.declare_type(t);
    EXPECT_EQ(ctx.find_type(b), 1u);
    PARSE_OBJECT o;
    o.name = a;
    ctx.add_object(o);
    ctx.add_object(o); // both kept; the first is found
    EXPECT_EQ(ctx.find_object(a), 1u);
    EXPECT_EQ(ctx.objects.nb(), 2u);
}

TEST(ParseParam, OptimiserKeysAreOrderedPairs)
{
    OPT_ATTR_TAB table;
    EXPECT_EQ(table.nb_buckets(), 100u);
    table.add(3, 7);
    EXPECT_NE(table.find(3, 7), nullptr);
    // The order of the two numbers is part of the key: after adding (3, 7), a search for (7, 3)
    // finds nothing.
    EXPECT_EQ(table.find(7, 3), nullptr);
    table.add(7, 3);
    ASSERT_NE(table.find(7, 3), nullptr);
    EXPECT_NE(table.find(7, 3), table.find(3, 7));
    EXPECT_EQ(table.find(3, 7)->attribute, 7u);
    table.find(3, 7)->readers.add(1);
    EXPECT_EQ(table.find(7, 3)->readers.nb(), 0u);
}

TEST(ParseParam, MarkRollsBackSymbolsAndExpressions)
{
    PARSE_PARAM ctx(1);
    const uint32_t kept = ctx.symbols.intern("kept");
    ctx.expressions.store(make_integer_constant(1, 1));
    // With false the call records the present position; with true, below, it goes back to it. The
    // mark is a pool size, not a number of symbols.
    ctx.set_mark(false);
    EXPECT_EQ(ctx.symbol_mark, ctx.symbols.pool_size());
    const uint32_t later = ctx.symbols.intern("later");
    ctx.expressions.store(make_integer_constant(2, 1));
    ctx.set_mark(true);
    EXPECT_EQ(ctx.symbols.find("later"), 0u);
    EXPECT_EQ(ctx.symbols.find("kept"), kept);
    // Two nodes were stored, one on each side of the mark, and only the earlier one remains.
    EXPECT_EQ(ctx.expressions.nb_nodes(), 1u);
    // The next text takes the place of the forgotten one.
    EXPECT_EQ(ctx.symbols.intern("again"), later);

    ctx.clear();
    EXPECT_EQ(ctx.symbols.nb_symbols(), 1u);
    EXPECT_EQ(ctx.expressions.nb_nodes(), 0u);
    EXPECT_EQ(ctx.symbol_mark, 0u);
    // Clearing keeps the empty text as symbol 1, so numbering starts again at 2.
    EXPECT_EQ(ctx.symbols.intern("x"), 2u);
}

} // namespace
