// Block tables and their cursor.
#include "utils/bloctab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises a table that stores its elements in fixed-size blocks, together with the cursor that
// walks it. The tests fill a small table, change it, then compare its contents and its block
// counts with values worked out by hand. Indices start at 1, and 0 means none or not found. Block
// sizes are kept small so that additions, removals and cursor steps cross block boundaries after a
// few elements.
BLOCTAB<unsigned> filled(uint32_t block, uint32_t n)
{
    BLOCTAB<unsigned> t(block);
    for (uint32_t i = 1; i <= n; ++i)
        t.add(i * 10);
    return t;
}

// Reads the elements one by one through their indices, so a comparison checks their order and the
// lookup across blocks as well as their values.
std::vector<unsigned> contents(const BLOCTAB<unsigned>& t)
{
    std::vector<unsigned> v;
    for (uint32_t i = 1; i <= t.nb_cur(); ++i)
        v.push_back(*t.element(i));
    return v;
}

TEST(Bloctab, GrowthDoublesThePointerArrayOneBlockAtATime)
{
    BLOCTAB<unsigned> t(10);
    EXPECT_EQ(t.nb_slots(), 0u);
    EXPECT_EQ(t.add(7), 1u);
    EXPECT_EQ(t.nb_slots(), 1u);
    EXPECT_EQ(t.nb_blocks(), 1u);
    // The address is kept to show later that growth leaves existing elements where they are; only
    // the array of block pointers is enlarged.
    unsigned* first = t.element(1);
    for (unsigned i = 2; i <= 10; ++i)
        t.add(i);
    EXPECT_EQ(t.nb_slots(), 1u);
    EXPECT_EQ(t.add(11), 11u);
    EXPECT_EQ(t.nb_slots(), 2u);
    EXPECT_EQ(t.nb_blocks(), 2u);
    for (unsigned i = 12; i <= 20; ++i)
        t.add(i);
    EXPECT_EQ(t.nb_slots(), 2u);
    // The 21st element needs a third block. The pointer array doubles from 2 to 4 slots, but only
    // one block is added, and it holds 21 - 20 = 1 element.
    t.add(21);
    EXPECT_EQ(t.nb_slots(), 4u);
    EXPECT_EQ(t.nb_blocks(), 3u);
    EXPECT_EQ(t.used(), 1u);
    EXPECT_EQ(t.element(1), first) << "elements never move while the table grows";
    EXPECT_EQ(*t.element(21), 21u);
}

TEST(Bloctab, RemoveMovesTheLastElementIntoTheHole)
{
    BLOCTAB<unsigned> t = filled(10, 5);
    // The result is the old index of the element moved into the hole, here 5. It is 0 when the
    // last element itself is removed, since nothing moves.
    EXPECT_EQ(t.remove(2), 5u);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{10, 50, 30, 40}));
    EXPECT_EQ(t.remove(4), 0u);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{10, 50, 30}));
}

TEST(Bloctab, RemovingTheOnlyElementOfTheLastBlockFreesIt)
{
    BLOCTAB<unsigned> t = filled(2, 3);
    EXPECT_EQ(t.nb_blocks(), 2u);
    // With blocks of 2, element 3 is alone in the second block. Moving it to index 1 empties that
    // block, which is freed, and the first block is full again with 2 used.
    EXPECT_EQ(t.remove(1), 3u);
    EXPECT_EQ(t.nb_blocks(), 1u);
    EXPECT_EQ(t.used(), 2u);
    EXPECT_EQ(t.add(99), 3u);
    EXPECT_EQ(t.nb_blocks(), 2u);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{30, 20, 99}));
    // Down to nothing and up again.
    t.remove(3);
    t.remove(2);
    t.remove(1);
    // A table emptied by removals holds no block but stays usable, and numbering starts again at
    // 1.
    EXPECT_EQ(t.nb_cur(), 0u);
    EXPECT_EQ(t.nb_blocks(), 0u);
    EXPECT_EQ(t.add(5), 1u);
    EXPECT_EQ(*t.element(1), 5u);
}

TEST(Bloctab, OrderedRemovalShiftsTheFollowingElementsDown)
{
    struct Case {
        uint32_t n, i;
        std::vector<unsigned> after;
    };
    const Case cases[] = {
        {5, 2, {10, 30, 40, 50}},
        {5, 1, {20, 30, 40, 50}},
        {5, 5, {10, 20, 30, 40}},
        {4, 3, {10, 20, 40}}, // block size 3: the second block empties
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        BLOCTAB<unsigned> t = filled(3, c.n);
        t.remove_ordered(c.i);
        EXPECT_EQ(contents(t), c.after) << "n " << c.n << " i " << c.i;
        // This is the number of blocks of 3, rounded up: 4 elements need (4 - 1) / 3 + 1 = 2.
        // Empty is handled apart because 0 - 1 would wrap around in unsigned arithmetic.
        EXPECT_EQ(t.nb_blocks(), c.after.empty() ? 0u : (uint32_t(c.after.size()) - 1) / 3 + 1);
        // An addition right after the removal shows that the fill count of the last block is still
        // right, even when a block was just freed.
        t.add(1);
        EXPECT_EQ(*t.element(t.nb_cur()), 1u);
    }
}

TEST(Bloctab, InsertMovesTheFollowingElementsUp)
{
    BLOCTAB<unsigned> t = filled(2, 3);
    EXPECT_EQ(*t.insert(5, 1), 5u);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{5, 10, 20, 30}));
    t.insert(25, 4);
    // The table has five elements here, so index 6 is one past the end and the insertion acts as
    // an append.
    t.insert(99, 6);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{5, 10, 20, 25, 30, 99}));
    // Inserting an element of the table itself.
    t.insert(*t.element(6), 1);
    // The inserted value came from slot 6 of the same table, whose content the insertion moves to
    // slot 7. The value must survive that shift, so 99 stands at both ends.
    EXPECT_EQ(contents(t), (std::vector<unsigned>{99, 5, 10, 20, 25, 30, 99}));
}

TEST(Bloctab, TruncateKeepsTheFirstElements)
{
    BLOCTAB<unsigned> t = filled(10, 25);
    // Of 25 elements in three blocks, 20 fill two blocks exactly. The third block goes and the
    // pointer array shrinks to 2 slots, so the next addition doubles it again.
    t.truncate(20);
    EXPECT_EQ(t.nb_cur(), 20u);
    EXPECT_EQ(t.nb_blocks(), 2u);
    EXPECT_EQ(t.used(), 10u);
    EXPECT_EQ(t.nb_slots(), 2u);
    t.add(1);
    EXPECT_EQ(t.nb_slots(), 4u);
    EXPECT_EQ(*t.element(21), 1u);
    // Truncating to nothing also releases the pointer array, but the block size is kept for later
    // additions.
    t.truncate(0);
    EXPECT_EQ(t.nb_cur(), 0u);
    EXPECT_EQ(t.nb_slots(), 0u);
    EXPECT_EQ(t.size_of_block(), 10u);
}

TEST(Bloctab, CopyCompactsIntoOneBlock)
{
    BLOCTAB<unsigned> three = filled(4, 3);
    BLOCTAB<unsigned> c(three);
    // A copy gets one block sized for the elements present, with 10 as the minimum: 3 elements
    // give 10 and 500 give 500. The source's block size of 4 is not carried over.
    EXPECT_EQ(c.size_of_block(), 10u);
    EXPECT_EQ(c.nb_blocks(), 1u);
    EXPECT_EQ(c.used(), 3u);
    EXPECT_EQ(contents(c), contents(three));

    BLOCTAB<unsigned> big = filled(10, 500);
    BLOCTAB<unsigned> cb(4);
    cb = big;
    EXPECT_EQ(cb.size_of_block(), 500u);
    EXPECT_EQ(cb.nb_blocks(), 1u);
    EXPECT_EQ(contents(cb), contents(big));
    // The single block was filled exactly by the copy, so one more element opens a second.
    cb.add(1);
    EXPECT_EQ(cb.nb_blocks(), 2u);

    // A table that was never filled copies as it is: it keeps its block size and allocates
    // nothing.
    BLOCTAB<unsigned> never(7);
    BLOCTAB<unsigned> cn(never);
    EXPECT_EQ(cn.size_of_block(), 7u);
    EXPECT_EQ(cn.nb_slots(), 0u);

    // A table filled and then emptied is copied differently from one never filled: the copy gets a
    // block of 10 slots, though it holds no element.
    BLOCTAB<unsigned> emptied = filled(4, 2);
    emptied.remove(2);
    emptied.remove(1);
    BLOCTAB<unsigned> ce(emptied);
    EXPECT_EQ(ce.size_of_block(), 10u);
    EXPECT_EQ(ce.nb_blocks(), 1u);
    EXPECT_EQ(ce.nb_cur(), 0u);
    EXPECT_EQ(ce.add(3), 1u);

    cb = cb; // self-assignment keeps the table
    EXPECT_EQ(cb.nb_cur(), 501u);
}

TEST(Bloctab, OwningElementsAreCopiedAndReleased)
{
    // Under the sanitizers: every block frees its elements exactly once.
    BLOCTAB<std::string> t(2);
    for (int i = 0; i < 7; ++i)
        t.add(std::string(40, char('a' + i)));
    t.remove(1);
    t.remove_ordered(2);
    t.insert(std::string(50, 'z'), 3);
    BLOCTAB<std::string> c(t);
    // The copy was made first, so cutting the original must not affect it. The steps before leave
    // g, c, z, d, e, f: g filled the hole at 1, b was removed in order, and z was inserted at 3.
    t.truncate(2);
    ASSERT_EQ(c.nb_cur(), 6u);
    EXPECT_EQ(*c.element(1), std::string(40, 'g'));
    EXPECT_EQ(*c.element(2), std::string(40, 'c'));
    EXPECT_EQ(*c.element(3), std::string(50, 'z'));
    EXPECT_EQ(*c.element(6), std::string(40, 'f'));
}

// Counts the elements alive, to see which slots a table constructs.
struct COUNTED {
    // Both constructors add one and the destructor takes one away, while assignment leaves the
    // count alone. The value 7 marks an element that was constructed but never written.
    static inline int alive = 0;
    int value = 7;
    COUNTED() { ++alive; }
    COUNTED(const COUNTED& other) : value(other.value) { ++alive; }
    COUNTED& operator=(const COUNTED&) = default;
    ~COUNTED() { --alive; }
};

TEST(Bloctab, SlotsAreConstructedWhenFirstHandedOut)
{
    {
        BLOCTAB<COUNTED> t(1000);
        EXPECT_EQ(COUNTED::alive, 0);
        for (int i = 1; i <= 3; ++i)
            t.new_element()->value = i;
        EXPECT_EQ(COUNTED::alive, 3) << "a block costs what it holds";
        EXPECT_EQ(t.element(3)->value, 3);

        // A slot given up and handed out again keeps what it held, as it did
        // when every slot was constructed with its block.
        t.remove(3);
        // Removing an element does not destroy it: its slot stays constructed, so the count is
        // still 3 and the next new_element hands back the old value.
        EXPECT_EQ(COUNTED::alive, 3);
        EXPECT_EQ(t.new_element()->value, 3);
        EXPECT_EQ(t.new_element()->value, 7) << "a slot never handed out is value-initialised";
        EXPECT_EQ(COUNTED::alive, 4);

        BLOCTAB<COUNTED> copy(t);
        // The copy constructs only its four elements, not its spare slots, which makes 4 + 4.
        EXPECT_EQ(COUNTED::alive, 8);
        EXPECT_EQ(copy.element(4)->value, 7);
    }
    EXPECT_EQ(COUNTED::alive, 0);

    {
        // Across blocks: truncation, removals that free the last block, and
        // growth again destroy every constructed slot once.
        BLOCTAB<COUNTED> t(4);
        for (int i = 1; i <= 10; ++i)
            t.new_element()->value = i;
        // Ten elements occupy blocks of 4, 4 and 2. Keeping 6 frees the third block, but slots 7
        // and 8 stay constructed in the second, hence 8 alive.
        t.truncate(6);
        EXPECT_EQ(COUNTED::alive, 8) << "the last block kept keeps its slots";
        t.remove(6);
        t.remove(5);
        // Removing 6 and 5 empties the second block. Freeing it destroys all four of its
        // constructed slots, including the two that were no longer in use.
        EXPECT_EQ(COUNTED::alive, 4);
        for (int i = 5; i <= 9; ++i)
            t.new_element()->value = i * 10;
        EXPECT_EQ(t.element(9)->value, 90);
        BLOCTAB<COUNTED> other(3);
        other.new_element();
        t.swap(other);
        EXPECT_EQ(t.nb_cur(), 1u);
        other.truncate(1);
        // After the swap, other holds nine elements in three blocks. Cutting it to one keeps the
        // four slots of its first block, and t has the single element it received.
        EXPECT_EQ(COUNTED::alive, 1 + 4);
    }
    EXPECT_EQ(COUNTED::alive, 0);
}

TEST(Bloctab, LookupsByValueAndFirstWord)
{
    BLOCTAB<unsigned> a = filled(3, 4);
    EXPECT_EQ(a.find(30), a.element(3));
    EXPECT_EQ(a.find(31), nullptr);
    EXPECT_EQ(a.index_of(40), 4u);
    EXPECT_EQ(a.index_of(41), 0u);

    // The lookup compares only the first word of a record: 9 is found as a name, while 1 occurs
    // only as a value and gives 0.
    struct Rec {
        uint32_t name;
        uint32_t value;
    };
    BLOCTAB<Rec> r(10);
    r.add({7, 1});
    r.add({9, 2});
    EXPECT_EQ(r.index_of(9), 2u);
    EXPECT_EQ(r.index_of(1), 0u);

    BLOCTAB<unsigned> b(10);
    for (unsigned v : {40u, 10u, 30u, 20u})
        b.add(v);
    // The comparison ignores both the order of the elements and the block sizes, 3 and 10 here.
    EXPECT_TRUE(a.same_elements(b));
    b.add(50);
    EXPECT_FALSE(a.same_elements(b));
    EXPECT_TRUE(BLOCTAB<unsigned>(10).same_elements(BLOCTAB<unsigned>(4)));
}

TEST(BloctabIterator, WalksForwardAndBackAcrossBlocks)
{
    BLOCTAB<unsigned> t = filled(2, 5);
    BLOCTAB_ITERATOR<unsigned> it(&t);
    EXPECT_EQ(it.index(), 0u);
    EXPECT_EQ(it.current(), nullptr);
    for (unsigned i = 1; i <= 5; ++i) {
        ASSERT_EQ(it.next(), i);
        EXPECT_EQ(*it.current(), i * 10);
    }
    EXPECT_EQ(it.next(), 0u);
    EXPECT_EQ(it.current(), nullptr);
    // Past the end there is no current element, but the position stays on the last one and further
    // calls do not move it. Stepping back therefore returns 5 first, not 4.
    EXPECT_EQ(it.position(), 5u);
    EXPECT_EQ(it.next(), 0u);
    EXPECT_EQ(it.position(), 5u) << "no move after the end";
    for (unsigned i = 5; i >= 1; --i) {
        ASSERT_EQ(it.previous(), i);
        EXPECT_EQ(*it.current(), i * 10);
    }
    EXPECT_EQ(it.previous(), 0u);
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.index(), 0u) << "back before the first";
    EXPECT_EQ(it.previous(), 0u);
    EXPECT_EQ(it.next(), 1u);

    // seek makes the given element current, so next gives the one after it and previous the one
    // before.
    it.seek(4);
    EXPECT_EQ(*it.current(), 40u);
    EXPECT_EQ(it.index(), 4u);
    EXPECT_EQ(it.next(), 5u);
    it.seek(3);
    EXPECT_EQ(it.previous(), 2u);
}

TEST(BloctabIterator, ContinuesWhenTheTableGrowsAfterTheEnd)
{
    // A work list: elements appended after the end was reported are walked.
    for (uint32_t n : {0u, 1u, 3u, 4u}) {
        BLOCTAB<unsigned> t = filled(2, n);
        BLOCTAB_ITERATOR<unsigned> it(&t);
        while (it.next()) {
        }
        EXPECT_EQ(it.next(), 0u);
        t.add(7);
        t.add(8);
        // Reaching the end does not finish the cursor. With n = 4 the additions take indices 5 and
        // 6, and the walk resumes at 5.
        EXPECT_EQ(it.next(), n + 1) << n;
        EXPECT_EQ(*it.current(), 7u) << n;
        EXPECT_EQ(it.next(), n + 2) << n;
        EXPECT_EQ(*it.current(), 8u) << n;
        EXPECT_EQ(it.next(), 0u) << n;
        EXPECT_EQ(it.previous(), n + 2) << n;
    }
}

TEST(BloctabIterator, CyclicWalkAndEmptyTable)
{
    BLOCTAB<unsigned> t = filled(2, 3);
    BLOCTAB_ITERATOR<unsigned> it(&t);
    std::vector<unsigned> seen;
    // Each round ends with a single 0 before the walk starts again at 1, so three elements repeat
    // every four calls.
    for (int k = 0; k < 8; ++k)
        seen.push_back(it.next_cyclic());
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 3, 0, 1, 2, 3, 0}));

    BLOCTAB<unsigned> empty(10);
    BLOCTAB_ITERATOR<unsigned> e(&empty);
    EXPECT_EQ(e.next(), 0u);
    EXPECT_EQ(e.previous(), 0u);
    // An empty table answers 0 on each cyclic call, so a caller that waits for a nonzero index
    // would not stop.
    EXPECT_EQ(e.next_cyclic(), 0u);
    EXPECT_EQ(e.next_cyclic(), 0u);
    EXPECT_EQ(e.current(), nullptr);
}

} // namespace
