// Flat dynamic arrays.
#include "utils/dyntab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items are numbered from 1, so the loop runs up to and including nb(). The vector shows the count
// and order of the items but not the capacity, which the tests check apart.
std::vector<unsigned> contents(const DYNTAB<unsigned>& t)
{
    std::vector<unsigned> v;
    for (uint32_t i = 1; i <= t.nb(); ++i)
        v.push_back(t.item(i));
    return v;
}

TEST(Dyntab, GrowsByDoublingFromOne)
{
    DYNTAB<unsigned> t;
    EXPECT_EQ(t.capacity(), 0u);
    EXPECT_EQ(t.data(), nullptr);
    std::vector<uint32_t> caps;
    for (unsigned i = 1; i <= 5; ++i) {
        EXPECT_EQ(t.add(i), i);
        caps.push_back(t.capacity());
    }
    // The fourth add still fits in 4 places, so the capacity changes on adds 1, 2, 3 and 5.
    EXPECT_EQ(caps, (std::vector<uint32_t>{1, 2, 4, 4, 8}));
    *t.new_element() = 6;
    EXPECT_EQ(contents(t), (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));
    // Appending an element of the table while it must grow.
    DYNTAB<unsigned> u(2);
    u.add(41);
    u.add(42);
    u.add(u.item(1));
    EXPECT_EQ(contents(u), (std::vector<unsigned>{41, 42, 41}));
}

TEST(Dyntab, CopyKeepsCapacityAssignmentTakesTheCount)
{
    DYNTAB<unsigned> src(8);
    for (unsigned v : {3u, 1u, 2u})
        src.add(v);
    DYNTAB<unsigned> copied(src);
    EXPECT_EQ(copied.capacity(), 8u);
    EXPECT_EQ(contents(copied), contents(src));
    // Both capacities differ from the count of 3, so the result tells the cases apart: 20 would
    // mean the old storage was kept, 8 that the source's capacity was copied.
    DYNTAB<unsigned> assigned(20);
    assigned = src;
    EXPECT_EQ(assigned.capacity(), 3u);
    EXPECT_EQ(contents(assigned), contents(src));

    unsigned seven = 7;
    DYNTAB<unsigned> filled(3, &seven);
    EXPECT_EQ(contents(filled), (std::vector<unsigned>{7, 7, 7}));
    DYNTAB<unsigned> zeros(2, nullptr);
    EXPECT_EQ(contents(zeros), (std::vector<unsigned>{0, 0}));

    DYNTAB<unsigned> target(5);
    // Unlike the assignment operator, this keeps the target's own 5 places and takes over the 3
    // items.
    target.assign_contents(src);
    EXPECT_EQ(target.capacity(), 5u);
    EXPECT_EQ(contents(target), contents(src));
}

TEST(Dyntab, ResizeKeepsThePrefix)
{
    DYNTAB<unsigned> t;
    for (unsigned i = 1; i <= 6; ++i)
        t.add(i);
    t.resize(4);
    EXPECT_EQ(t.capacity(), 4u);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{1, 2, 3, 4}));
    t.resize(10);
    EXPECT_EQ(contents(t), (std::vector<unsigned>{1, 2, 3, 4}));
    // Place 10 lies beyond nb(), which is still 4, but within the capacity. That is why it is read
    // through element() and not through item().
    EXPECT_EQ(*t.element(10), 0u) << "fresh places are zero";
    t.resize(0);
    EXPECT_EQ(t.capacity(), 0u);
    EXPECT_EQ(t.nb(), 0u);
    EXPECT_EQ(t.data(), nullptr);
}

TEST(Dyntab, ElementsThatOwnMemoryAreMovedNotCopiedAsBytes)
{
    // std::string is not relocatable as bytes (short strings point into
    // themselves): growth must move them.
    DYNTAB<std::string> t;
    for (int i = 0; i < 20; ++i)
        t.add(std::string(size_t(i % 3 == 0 ? 3 : 40), char('a' + i)));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(t.item(uint32_t(i + 1)), std::string(size_t(i % 3 == 0 ? 3 : 40), char('a' + i)));
    t.resize(5);
    EXPECT_EQ(t.nb(), 5u);
    // Item 4 was added with i = 3, which gives the short length of 3 and the letter 'd'.
    EXPECT_EQ(t.item(4), std::string(3, 'd'));
    DYNTAB<std::string> a;
    a = t;
    EXPECT_EQ(a.item(5), t.item(5));
}

TEST(Dyntab, InsertSortedKeepsASet)
{
    DYNTAB<unsigned> t;
    EXPECT_TRUE(t.insert_sorted(2));
    EXPECT_EQ(t.capacity(), 1u);
    EXPECT_TRUE(t.insert_sorted(7));
    // The steps build on one another: the state after one is the input of the next, so their order
    // matters. They cover an insertion in the middle, at the end and at the front, two duplicates,
    // and the largest unsigned value, which must sort last.
    struct Step {
        unsigned v;
        bool added;
        std::vector<unsigned> after;
    };
    const Step steps[] = {
        {5, true, {2, 5, 7}},        {7, false, {2, 5, 7}},
        {9, true, {2, 5, 7, 9}},     {1, true, {1, 2, 5, 7, 9}},
        {2, false, {1, 2, 5, 7, 9}}, {0xFFFFFFFFu, true, {1, 2, 5, 7, 9, 0xFFFFFFFFu}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(t.insert_sorted(s.v), s.added) << s.v;
        EXPECT_EQ(contents(t), s.after) << s.v;
    }
    EXPECT_EQ(t.index_of(7u), 4u);
    EXPECT_EQ(t.index_of(8u), 0u);
}

TEST(Dyntab, IndexOfRecordsByFirstWord)
{
    // The key has to stay the first member, because index_of compares the number it is given with
    // the first word of the record.
    struct Rec {
        uint32_t key;
        double value;
    };
    DYNTAB<Rec> t;
    t.add({11, 1.0});
    t.add({12, 2.0});
    EXPECT_EQ(t.index_of(12u), 2u);
    EXPECT_EQ(t.index_of(13u), 0u);
}

} // namespace
