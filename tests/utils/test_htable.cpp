// Hash tables, their iterator, the keyed variant and the correspondence table.
#include "utils/corresp.h"
#include "utils/hash_tables.h"
#include "utils/htable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// An element keyed by its first word, with a payload word.
struct Item {
    uint32_t key = 0;
    uint32_t data = 0;
};
// The code is the key itself, so the tests can choose collisions: with 10 buckets, keys 7 and 17
// both fall into bucket 7.
uint32_t item_code(const Item* e) { return e->key; }
// The data word takes no part in the comparison, so it can tell which of several equal elements a
// lookup returned.
bool item_equal(const Item* a, const Item* b) { return a->key == b->key; }

struct ItemTable : HTABLE<Item> {
    explicit ItemTable(uint32_t buckets = 10) : HTABLE<Item>(buckets, 0, &item_equal, &item_code) {}
};

// Index of the element of that key, 0 when not found.
uint32_t found(const ItemTable& t, uint32_t key)
{
    Item probe{key, 0};
    return t.find_index(&probe);
}

// Keys of a bucket's chain, head first, walked through find's own links.
std::vector<uint32_t> chain_of(const ItemTable& t, uint32_t key)
{
    std::vector<uint32_t> keys;
    Item probe{key, 0};
    auto* e = t.find_entry(&probe);
    // The entry found may sit anywhere in its chain, so the walk first goes back to the head. A
    // key that is not found leaves e null and gives an empty list.
    while (e && e->prev)
        e = e->prev;
    for (; e; e = e->next)
        keys.push_back(e->payload.key);
    return keys;
}

std::string statistics(const ItemTable& t)
{
    std::ostringstream os;
    t.print_statistics(os);
    return os.str();
}

// Reads the number after the '=' of the first statistics line, so it depends on "Nb objects" being
// printed first. That line counts the chained entries, which can be fewer than nb_cur() when some
// are unlinked or released.
uint32_t chained_count(const ItemTable& t)
{
    std::istringstream is(statistics(t));
    std::string line;
    std::getline(is, line);
    return uint32_t(std::stoul(line.substr(line.find('=') + 1)));
}

TEST(Htable, BucketsAreCreatedOnFirstLink)
{
    ItemTable t;
    EXPECT_EQ(found(t, 5), 0u);
    Item probe{5, 0};
    EXPECT_EQ(t.find(&probe), nullptr);
    EXPECT_FALSE(t.has_buckets());
    // A new entry has its index at once but no place in a chain. The payload must be filled in
    // before link_entry, since the bucket depends on the key.
    auto* e = t.new_entry();
    EXPECT_EQ(e->index, 1u);
    EXPECT_EQ(e->state, HENTRY_UNLINKED);
    EXPECT_FALSE(t.has_buckets());
    e->payload = {5, 50};
    t.link_entry(e);
    EXPECT_TRUE(t.has_buckets());
    EXPECT_EQ(e->state, HENTRY_LINKED);
    EXPECT_EQ(found(t, 5), 1u);
    EXPECT_EQ(HTABLE<Item>::entry_of(t.element(1)), e);
}

TEST(Htable, DuplicatesAreKeptAndTheNewestIsFound)
{
    ItemTable t;
    EXPECT_EQ(t.add({7, 1}), 1u);
    EXPECT_EQ(t.add({7, 2}), 2u);
    EXPECT_EQ(t.add({17, 3}), 3u);
    Item probe{7, 0};
    EXPECT_EQ(t.find(&probe)->data, 2u);
    // A link puts the entry at the head of its chain, so the second 7 stands before the first and
    // find meets it first. Key 17 shares the bucket and is passed over by the comparison.
    EXPECT_EQ(chain_of(t, 7), (std::vector<uint32_t>{17, 7, 7}));
}

TEST(Htable, RemovalRenumbersOnlyTheLastEntry)
{
    ItemTable t;
    t.add({1, 0});
    t.add({2, 0});
    t.add({3, 0});
    // Removing the last entry leaves no hole, so the other two keep their indices.
    t.remove_entry(t.entry(3));
    EXPECT_EQ(found(t, 1), 1u);
    EXPECT_EQ(found(t, 2), 2u);
    EXPECT_EQ(found(t, 3), 0u);
    t.add({3, 0});
    // The hole at index 1 is filled by the last entry, so key 3 goes from index 3 to 1 while key 2
    // stays where it was. An index held for the last entry is out of date after such a removal.
    t.remove_entry(t.entry(1));
    EXPECT_EQ(t.nb_cur(), 2u);
    EXPECT_EQ(found(t, 3), 1u);
    EXPECT_EQ(t.entry(1)->index, 1u);
    EXPECT_EQ(found(t, 2), 2u);
    EXPECT_EQ(found(t, 1), 0u);
}

TEST(Htable, RemovalKeepsChainsWhenTheMovedEntryIsInTheMiddle)
{
    ItemTable t(1); // one chain holds everything
    for (uint32_t k = 1; k <= 5; ++k)
        t.add({k, 0});
    EXPECT_EQ(chain_of(t, 1), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    // This frees index 5, which key 6 then takes, so the chain reads 6, 4, 3, 2, 1 before the next
    // removal.
    t.remove_entry(t.entry(5));
    t.add({6, 0});
    // 6 heads the chain and is the last entry; moving it must keep the head.
    t.remove_entry(t.entry(2));
    EXPECT_EQ(chain_of(t, 1), (std::vector<uint32_t>{6, 4, 3, 1}));
    EXPECT_EQ(found(t, 6), 2u);
    // The last entry sits in the middle of its chain.
    t.add({7, 0});
    t.add({8, 0});
    t.remove_entry(t.entry(5)); // 7 sits under 8; 8 moves into index 5
    EXPECT_EQ(chain_of(t, 1), (std::vector<uint32_t>{8, 6, 4, 3, 1}));
    EXPECT_EQ(found(t, 8), 5u);
}

TEST(Htable, AnUnlinkedEntryNeverJoinsAChain)
{
    // new_entry gives state 0; such an entry moved by a removal or copied
    // must not become a chain head (it would hide the bucket's entries).
    ItemTable t(1);
    t.add({1, 0});
    t.add({2, 0});
    t.new_entry()->payload = {3, 0};
    t.remove_entry(t.entry(1)); // the unlinked entry moves into index 1
    EXPECT_EQ(t.entry(1)->state, HENTRY_UNLINKED);
    EXPECT_EQ(found(t, 2), 2u);
    EXPECT_EQ(found(t, 3), 0u);
    // Two entries remain in the table, but the one at index 1 is in no chain and is not counted.
    EXPECT_EQ(chained_count(t), 1u);

    ItemTable src(1);
    src.add({1, 0});
    src.add({2, 0});
    src.new_entry()->payload = {4, 0};
    ItemTable copy;
    copy = src;
    EXPECT_EQ(found(copy, 1), 1u);
    EXPECT_EQ(found(copy, 2), 2u);
    EXPECT_EQ(found(copy, 4), 0u);
    EXPECT_EQ(copy.entry(3)->state, HENTRY_UNLINKED);
    EXPECT_EQ(chain_of(copy, 1), (std::vector<uint32_t>{2, 1}));
    // Linking it later works in both.
    copy.link_entry(copy.entry(3));
    EXPECT_EQ(found(copy, 4), 3u);
}

TEST(Htable, AMovedEntryIsRelinkedByItsStoredCode)
{
    // The key of entry 3 changes before its rekey; a removal that moves it
    // must relink it where it is chained, not where its new key would go.
    ItemTable t(10);
    t.add({1, 0});
    t.add({11, 0});
    t.add({2, 0});
    t.element(3)->key = 3;
    t.remove_entry(t.entry(1));
    EXPECT_EQ(chained_count(t), 2u);
    // The removal moved the changed entry from index 3 to 1, so it is addressed there. The rekey
    // takes it out of the bucket of its old key 2 and links it under key 3.
    t.rekey(t.element(1));
    EXPECT_EQ(found(t, 3), 1u);
    EXPECT_EQ(found(t, 2), 0u);
    EXPECT_EQ(found(t, 11), 2u);
    EXPECT_EQ(chained_count(t), 2u);
}

TEST(Htable, Rekey)
{
    ItemTable t(10);
    t.add({1, 0});
    // Key 21 shares bucket 1 with key 1 and stands at its head. Key 31 belongs there too, while 15
    // goes to bucket 5 beside key 5.
    t.add({21, 0});
    t.add({5, 0});
    // Same bucket: only the stored code changes, the chain order stays.
    t.element(1)->key = 31;
    EXPECT_TRUE(t.rekey(t.element(1)));
    EXPECT_EQ(t.entry(1)->code, 31u);
    EXPECT_EQ(chain_of(t, 21), (std::vector<uint32_t>{21, 31}));
    // Other bucket: the entry heads its new chain.
    t.element(1)->key = 15;
    t.rekey(t.element(1));
    EXPECT_EQ(chain_of(t, 5), (std::vector<uint32_t>{15, 5}));
    EXPECT_EQ(chain_of(t, 21), (std::vector<uint32_t>{21}));
    EXPECT_EQ(found(t, 15), 1u);
    // An entry never linked gets linked.
    t.new_entry()->payload = {8, 0};
    // Three adds came before, so the entry from new_entry has index 4.
    t.rekey(t.element(4));
    EXPECT_EQ(found(t, 8), 4u);
}

TEST(Htable, Truncate)
{
    ItemTable t(3);
    for (uint32_t k = 1; k <= 25; ++k)
        t.add({k, k});
    // The keys were added in order, so key k has index k and entries 13 to 25 go. With 3 buckets,
    // entries are cut from all the chains.
    t.truncate(12);
    EXPECT_EQ(t.nb_cur(), 12u);
    for (uint32_t k = 1; k <= 25; ++k)
        EXPECT_EQ(found(t, k), k <= 12 ? k : 0u) << k;
    EXPECT_EQ(chained_count(t), 12u);
    // A length above the current count changes nothing, so the next add still gets index 13.
    t.truncate(30);
    EXPECT_EQ(t.nb_cur(), 12u);
    EXPECT_EQ(t.add({40, 0}), 13u);
}

TEST(Htable, FindOrAddToFrontMovesTheFoundEntryAndKeepsTheLinksSound)
{
    // Keys 1, 4, 7, ... share the chain of bucket 1 of three.
    ItemTable t(3);
    bool added = false;
    for (uint32_t k = 1; k <= 13; k += 3) {
        // Keys 1, 4, 7, 10 and 13 get indices 1 to 5, which is (k + 2) / 3: for key 7, 9 / 3 = 3.
        // Moving an entry within its chain must not change this number.
        EXPECT_EQ(t.find_or_add_to_front({k, 0}, added), (k + 2) / 3);
        EXPECT_TRUE(added);
    }
    EXPECT_EQ(chain_of(t, 1), (std::vector<uint32_t>{13, 10, 7, 4, 1}));
    // The chain starts as 13, 10, 7, 4, 1. Finding 7 gives 7, 13, 10, 4, 1 (from the middle);
    // finding 1 gives 1, 7, 13, 10, 4 (from the tail); the second 1 is already the head and
    // changes nothing; finding 13 gives 13, 1, 7, 10, 4.
    for (uint32_t k : {7u, 1u, 1u, 13u}) {
        EXPECT_EQ(t.find_or_add_to_front({k, 99}, added), (k + 2) / 3) << k;
        EXPECT_FALSE(added);
    }
    EXPECT_EQ(chain_of(t, 1), (std::vector<uint32_t>{13, 1, 7, 10, 4}));
    EXPECT_EQ(t.element(3)->data, 0u) << "a found entry keeps its payload";

    // Released, removed and truncated entries leave the reordered chain whole.
    t.release(1);
    EXPECT_EQ(chain_of(t, 13), (std::vector<uint32_t>{13, 7, 10, 4}));
    t.remove_entry(t.entry(2)); // key 4; key 13 moves into index 2
    EXPECT_EQ(found(t, 13), 2u);
    EXPECT_EQ(chain_of(t, 13), (std::vector<uint32_t>{13, 7, 10}));
    // Index 1 is released, 2 holds key 13, 3 holds key 7 and 4 holds key 10, so the cut takes key
    // 10 off the end of the chain.
    t.truncate(3);
    EXPECT_EQ(chain_of(t, 13), (std::vector<uint32_t>{13, 7}));
    EXPECT_EQ(found(t, 10), 0u);
    EXPECT_EQ(chained_count(t), 2u);
    // The released entry is taken first, as add() takes it.
    EXPECT_EQ(t.find_or_add_to_front({10, 0}, added), 1u);
    EXPECT_TRUE(added);
    EXPECT_EQ(chain_of(t, 10), (std::vector<uint32_t>{10, 13, 7}));
}

TEST(Htable, CopyKeepsIndicesAndChainOrder)
{
    ItemTable src(4);
    for (uint32_t k : {3u, 7u, 11u, 3u, 8u, 4u})
        src.add({k, k * 2});
    // Key 15 falls into the same bucket of four as 7 did, so the entry keeps its place in the
    // chain and its stored code changes.
    src.element(2)->key = 15;
    src.rekey(src.element(2));
    ItemTable copy(src);
    EXPECT_EQ(copy.nb_buckets(), 4u);
    for (uint32_t i = 1; i <= src.nb_cur(); ++i) {
        // The lookups are compared with those of the source and not with i, because key 3 was
        // added twice: looking up the key of entry 1 gives index 4 in both tables.
        EXPECT_EQ(found(copy, src.element(i)->key), found(src, src.element(i)->key));
        EXPECT_EQ(copy.entry(i)->index, i);
    }
    for (uint32_t k : {3u, 15u, 8u})
        EXPECT_EQ(chain_of(copy, k), chain_of(src, k)) << k;
    EXPECT_EQ(statistics(copy), statistics(src));

    // A table without any link has no buckets yet, and its copy must not create them.
    ItemTable never;
    ItemTable cn(never);
    EXPECT_FALSE(cn.has_buckets());
    EXPECT_EQ(cn.nb_cur(), 0u);
}

TEST(Htable, StatisticsLines)
{
    ItemTable t(10);
    EXPECT_EQ(statistics(t), "Nb objects                       = 0\n"
                             "Size of Hash-table               = 10\n"
                             "Nb chained list not null         = 0\n"
                             "Size of max chained list         = 0\n"
                             "Higher indice for non empty list = 0\n"
                             "Nb collisions                    = 0\n");
    // Keys 1, 11 and 21 share bucket 1, key 4 is alone in bucket 4, and 7 and 17 share bucket 7.
    // That makes three chains, the longest of 3, the highest bucket 7, and 6 - 3 = 3 collisions.
    for (uint32_t k : {1u, 11u, 21u, 4u, 7u, 17u})
        t.add({k, 0});
    EXPECT_EQ(statistics(t), "Nb objects                       = 6\n"
                             "Size of Hash-table               = 10\n"
                             "Nb chained list not null         = 3\n"
                             "Size of max chained list         = 3\n"
                             "Higher indice for non empty list = 7\n"
                             "Nb collisions                    = 3\n");
}

TEST(HtableRelease, ReleasedEntriesAreHiddenAndReusedMostRecentFirst)
{
    ItemTable t(10);
    for (uint32_t k = 1; k <= 4; ++k)
        t.add({k, k});
    t.release(1);
    t.release(3);
    t.release(3); // a second release changes nothing
    EXPECT_EQ(t.nb_released(), 2u);
    // A release keeps the entry's place, so the count still includes it and the indices of the
    // others do not move.
    EXPECT_EQ(t.nb_cur(), 4u);
    EXPECT_EQ(t.entry(3)->state, HENTRY_RELEASED);
    EXPECT_EQ(t.element(3)->key, 0u) << "payload cleared";
    EXPECT_EQ(found(t, 1), 0u);
    EXPECT_EQ(found(t, 3), 0u);
    EXPECT_EQ(found(t, 2), 2u);
    EXPECT_EQ(found(t, 4), 4u);
    // The cleared payload has key 0 and would equal this probe if the released entry were still in
    // a chain.
    Item zero{0, 0};
    EXPECT_EQ(t.find(&zero), nullptr) << "a cleared payload is not findable";

    // Index 3 was released after 1, so it is reused first, then 1. With the free list empty, the
    // next add takes the new index 5.
    EXPECT_EQ(t.add({30, 0}), 3u);
    EXPECT_EQ(t.add({10, 0}), 1u);
    EXPECT_EQ(t.add({50, 0}), 5u);
    EXPECT_EQ(t.nb_released(), 0u);
    EXPECT_EQ(found(t, 30), 3u);
    EXPECT_EQ(found(t, 10), 1u);
    EXPECT_EQ(found(t, 4), 4u);
}

TEST(HtableRelease, RemovalTruncationAndCopyKeepTheFreeList)
{
    { // The last entry is released and moves into the hole.
        ItemTable t(10);
        for (uint32_t k = 1; k <= 3; ++k)
            t.add({k, k});
        t.release(3);
        t.release(1);
        // The released entry 3 moves into index 2 and the free list must follow it. Its order
        // stays: index 1, released last, is reused first, then 2, and then a new entry gets 3.
        t.remove_entry(t.entry(2));
        EXPECT_EQ(t.entry(2)->state, HENTRY_RELEASED);
        EXPECT_EQ(t.nb_released(), 2u);
        EXPECT_EQ(t.add({7, 0}), 1u);
        EXPECT_EQ(t.add({8, 0}), 2u);
        EXPECT_EQ(t.add({9, 0}), 3u);
    }
    { // Removing a released entry takes it off the free list.
        ItemTable t(10);
        for (uint32_t k = 1; k <= 3; ++k)
            t.add({k, k});
        t.release(2);
        // Key 3 moves into index 2, which is now in use. Had it stayed on the free list, the next
        // add would have overwritten it.
        t.remove_entry(t.entry(2));
        EXPECT_EQ(t.nb_released(), 0u);
        EXPECT_EQ(found(t, 3), 2u);
        EXPECT_EQ(t.add({4, 0}), 3u);
    }
    { // Released entries beyond the cut leave the free list.
        ItemTable t(10);
        for (uint32_t k = 1; k <= 30; ++k)
            t.add({k, k});
        t.release(25);
        t.release(5);
        t.release(28);
        // Of the released indices 25, 5 and 28, only 5 lies within the first 20. It is reused
        // first, and the add after that takes index 21.
        t.truncate(20);
        EXPECT_EQ(t.nb_released(), 1u);
        EXPECT_EQ(t.add({100, 0}), 5u);
        EXPECT_EQ(t.add({101, 0}), 21u);
    }
    { // A copy reuses in the same order as its source.
        ItemTable t(10);
        for (uint32_t k = 1; k <= 5; ++k)
            t.add({k, k});
        // Releasing 2, 5, 4 in this order gives the reuse order 4, 5, 2, and then the new index 6.
        // The order differs from that of the indices, so a copy that rebuilt the list by index
        // would show.
        t.release(2);
        t.release(5);
        t.release(4);
        ItemTable c(t);
        EXPECT_EQ(c.nb_released(), 3u);
        EXPECT_EQ(found(c, 4), 0u);
        EXPECT_EQ(c.add({9, 0}), 4u);
        EXPECT_EQ(c.add({9, 0}), 5u);
        EXPECT_EQ(c.add({9, 0}), 2u);
        EXPECT_EQ(c.add({9, 0}), 6u);
        EXPECT_EQ(t.nb_released(), 3u) << "the source is unchanged";
    }
    { // Clearing forgets the free list.
        ItemTable t(10);
        t.add({1, 0});
        t.release(1);
        t.clear();
        EXPECT_EQ(t.nb_released(), 0u);
        EXPECT_EQ(t.add({2, 0}), 1u);
    }
}

TEST(HtableIterator, SkipsReleasedEntriesBothWays)
{
    ItemTable t(10);
    for (uint32_t k = 1; k <= 6; ++k)
        t.add({k * 10, k});
    // The released entries include the first, the last and two neighbours, so the iterator has to
    // skip at both ends and over more than one in a row.
    for (uint32_t i : {1u, 3u, 4u, 6u})
        t.release(i);
    HTABLE_ITERATOR<Item> it(&t);
    std::vector<uint32_t> forward, back;
    for (uint32_t i; (i = it.next()) != 0;)
        forward.push_back(i);
    EXPECT_EQ(forward, (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next(), 0u);
    // Once next() has run out, the iterator stands past the end, so previous() begins with the
    // last live entry, 5. The data word was set to the index, which lets current() be checked
    // against it.
    for (uint32_t i; (i = it.previous()) != 0;) {
        back.push_back(i);
        EXPECT_EQ(it.current()->data, i);
    }
    EXPECT_EQ(back, (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(it.index(), 0u);
    // Seeking puts the iterator on entry 5 itself. The entry after it is released, so next() finds
    // nothing more.
    it.seek(5);
    EXPECT_EQ(it.current()->key, 50u);
    EXPECT_EQ(it.next(), 0u);

    // With nothing but a released entry, both directions must end at once instead of stopping on
    // it.
    ItemTable all(10);
    all.add({1, 0});
    all.release(1);
    HTABLE_ITERATOR<Item> a(&all);
    EXPECT_EQ(a.next(), 0u);
    EXPECT_EQ(a.previous(), 0u);
}

TEST(Htable, OwningPayloadsSurviveMovesAndCopies)
{
    struct Named {
        uint32_t key = 0;
        std::string text;
    };
    struct NamedTable : HTABLE<Named> {
        static uint32_t code(const Named* n) { return n->key; }
        static bool equal(const Named* a, const Named* b) { return a->key == b->key; }
        NamedTable() : HTABLE<Named>(7, 10, &equal, &code) {}
    };
    NamedTable t;
    for (uint32_t k = 1; k <= 30; ++k)
        t.add({k, std::string(30, char('a' + k % 26))});
    t.release(4);
    // Key 30 is the last entry and moves into index 10. That is why it survives the cut to 25 and
    // can be looked up in the copy.
    t.remove_entry(t.entry(10));
    t.truncate(25);
    NamedTable c;
    c = t;
    Named probe{30, ""};
    ASSERT_NE(c.find(&probe), nullptr);
    EXPECT_EQ(c.find(&probe)->text, std::string(30, char('a' + 30 % 26)));
    EXPECT_EQ(c.element(4)->text, "");
}

TEST(HtableCode, FindsByKeyOfEitherWidth)
{
    struct Constant {
        uint32_t name;
        int32_t value;
    };
    HTABLE_CODE<Constant, unsigned, uint32_t> constants(100, 0);
    constants.add({12, -1});
    // With 100 buckets, 112 shares a bucket with 12, so the lookup has to compare keys and not
    // take the head of the chain.
    constants.add({112, 5});
    ASSERT_NE(constants.find_key(112), nullptr);
    EXPECT_EQ(constants.find_key(112)->value, 5);
    EXPECT_EQ(constants.find_key(13), nullptr);
    EXPECT_EQ(constants.entries().size_of_block(), 10u);

    struct Attr {
        uint64_t key;
        uint32_t place;
    };
    HTABLE_CODE<Attr, unsigned, uint64_t> attrs(100, 0);
    attrs.add({0x100000005ull, 1});
    attrs.add({0x200000005ull, 2}); // same low word, same bucket
    EXPECT_EQ(attrs.find_key(0x200000005ull)->place, 2u);
    EXPECT_EQ(attrs.find_key(0x100000005ull)->place, 1u);
    // 5 is the low word of both keys. A comparison of 32 bits would match one of them, so this
    // shows that the whole 64-bit key is compared.
    EXPECT_EQ(attrs.find_key(5), nullptr);
}

TEST(Htable, DefaultFunctionsUseTheElementsWords)
{
    struct Pair {
        uint32_t a;
        uint32_t b;
    };
    HTABLE<Pair> t(13, 0, nullptr, nullptr);
    t.add({1, 2});
    t.add({2, 1});
    // The words 1 and 2, 2 and 1, and 3 and 0 all give 3 by sum or by exclusive or, so the lookups
    // below rest on the word comparison to tell the elements apart.
    EXPECT_EQ(t.entry(1)->code, 3u);
    Pair p{2, 1};
    EXPECT_EQ(t.find_index(&p), 2u);
    Pair q{3, 0};
    EXPECT_EQ(t.find(&q), nullptr);
    HTABLE<unsigned> u(5, 0, nullptr, nullptr);
    u.add(9);
    EXPECT_EQ(u.entry(1)->code, 9u);
}

// These initial values are what get() hands back for a key that is not in the table, since the
// default item is a Text built without arguments.
struct Text {
    const char* fr = "Undefined message";
    const char* en = "Undefined message";
};

TEST(CorrespTab, GetGivesTheRecordOrTheDefault)
{
    CORRESP_TAB<Text> tab;
    EXPECT_EQ(tab.nb_buckets(), 1009u);
    EXPECT_EQ(tab.entries().size_of_block(), 1000u);
    tab.add({42, {"bonjour", "hello"}});
    EXPECT_STREQ(tab.get(42u)->en, "hello");
    unsigned key = 43;
    EXPECT_STREQ(tab.get(&key)->fr, "Undefined message");
    // The addresses are compared, not the texts: two different absent keys lead to the same
    // object.
    EXPECT_EQ(tab.get(44u), tab.get(45u)) << "one default item per record type";
    EXPECT_STREQ(tab.get(42u)->fr, "bonjour");
}

TEST(HashTables, NextPrimeAndShapes)
{
    struct Case {
        uint32_t n, prime;
    };
    // A prime is returned as it is, and otherwise the next larger odd prime: 2 gives 3, and 0 and
    // 1 give 1. The squares 9 and 25 check that the divisor search reaches the root itself; from
    // 25 the search passes 27 and ends at 29.
    for (Case c : {Case{5003, 5003}, Case{2, 3}, Case{0, 1}, Case{1, 1}, Case{9, 11}, Case{25, 29},
                   Case{5004, 5009}, Case{100, 101}, Case{5000, 5003}, Case{3, 3}})
        EXPECT_EQ(next_prime(c.n), c.prime) << c.n;
    EXPECT_EQ(htable_shape(HTABLE_KIND::expressions).nb_buckets, 5003u);
    EXPECT_EQ(htable_shape(HTABLE_KIND::variables).nb_buckets, 53u);
    EXPECT_EQ(htable_shape(HTABLE_KIND::algorithms).block_size, 5u);
    // The halves of the second word are swapped before the words are combined by exclusive or:
    // 0x00020001 ^ 4 ^ 1 = 0x00020004. Exchanging the second and third words therefore generally
    // gives another code.
    EXPECT_EQ(three_word_code(1, 0x00010002u, 4), 0x00020001u ^ 4u ^ 1u);
}

// A new bucket count keeps every linked entry findable under its index and
// leaves released entries on the free list, reused first.
TEST(HashTables, RehashKeepsEntriesAndFreeList)
{
    ItemTable t(3);
    for (uint32_t k = 1; k <= 40; ++k)
        t.add({k * 7, k});
    t.release(5);
    t.rehash(53);
    EXPECT_EQ(t.nb_buckets(), 53u);
    for (uint32_t k = 1; k <= 40; ++k)
        EXPECT_EQ(found(t, k * 7), k == 5 ? 0u : k) << k;
    EXPECT_EQ(t.nb_released(), 1u);
    EXPECT_EQ(t.add({999, 0}), 5u);
    EXPECT_EQ(found(t, 999), 5u);
    std::ostringstream stats;
    t.print_statistics(stats);
    // 39 entries were still chained after the release, and the add of key 999 makes it 40.
    EXPECT_NE(stats.str().find("Nb objects                       = 40"), std::string::npos);
}

// A growing table and a fixed one fed the same adds, releases, removals and
// re-keys answer every lookup alike: among equal elements find gives the one
// added last in both, whatever the bucket count has become.
TEST(HashTables, AGrowingTableFindsWhatAFixedOneFinds)
{
    ItemTable grown(3), fixed(3);
    grown.set_growing(true);
    // Both tables go through the same call, so their indices and free lists can be compared step
    // by step.
    auto both = [&](auto f) {
        f(grown);
        f(fixed);
    };
    for (uint32_t k = 1; k <= 600; ++k)
        both([k](ItemTable& t) { t.add({k % 250, k}); }); // 350 keys added twice
    both([](ItemTable& t) { t.release(17); });
    both([](ItemTable& t) { t.remove_entry(t.entry(40)); });
    both([](ItemTable& t) {
        t.element(90)->key = 1000;
        t.rekey(t.element(90));
    });
    for (uint32_t k = 601; k <= 700; ++k) // the released entry is reused first
        both([k](ItemTable& t) { t.add({k % 250, k}); });
    // The growing table must have kept its load within MAX_LOAD entries per bucket, while the
    // fixed one still has its 3 buckets.
    EXPECT_GT(grown.nb_buckets(), grown.nb_cur() / ItemTable::MAX_LOAD);
    EXPECT_EQ(fixed.nb_buckets(), 3u);
    // The range includes keys that were not added, 250 to 999, so absent keys must be refused by
    // both tables as well.
    for (uint32_t key = 0; key <= 1000; ++key) {
        Item probe{key, 0};
        const Item* g = grown.find(&probe);
        const Item* f = fixed.find(&probe);
        ASSERT_EQ(g == nullptr, f == nullptr) << key;
        // The assertion above has shown that both pointers are null or neither is, so testing g is
        // enough before reading f.
        if (g != nullptr) {
            EXPECT_EQ(g->data, f->data) << key;
        }
    }
    ASSERT_EQ(grown.nb_cur(), fixed.nb_cur());
    for (uint32_t i = 1; i <= grown.nb_cur(); ++i)
        EXPECT_EQ(grown.element(i)->data, fixed.element(i)->data) << i;
    EXPECT_EQ(chained_count(grown), chained_count(fixed));

    // A copy keeps growing with the bucket count reached.
    ItemTable copy;
    copy = grown;
    EXPECT_TRUE(copy.growing());
    EXPECT_EQ(copy.nb_buckets(), grown.nb_buckets());
    EXPECT_EQ(found(copy, 1000), 90u);

    // The shapes of the member tables and name sets grow; the message registries keep theirs.
    EXPECT_TRUE(TLM_HNAME_TAB().growing());
    EXPECT_TRUE(htable_shape(HTABLE_KIND::variables).grows);
    EXPECT_FALSE(htable_shape(HTABLE_KIND::error_messages).grows);
}

TEST(HashTables, SwapHandsOverEntriesChainsAndFreeList)
{
    ItemTable a(5), b(7);
    for (uint32_t k = 1; k <= 20; ++k)
        a.add({k, k});
    a.release(3);
    b.add({50, 1});
    // The address is taken before the swap and compared after it: pointers to elements stay valid,
    // but they then belong to the other table.
    Item* held = a.element(10);
    a.swap(b);
    EXPECT_EQ(a.nb_cur(), 1u);
    EXPECT_EQ(a.nb_buckets(), 7u);
    EXPECT_EQ(found(a, 50), 1u);
    EXPECT_EQ(found(a, 10), 0u);
    EXPECT_EQ(b.nb_cur(), 20u);
    EXPECT_EQ(b.element(10), held) << "no element moves";
    EXPECT_EQ(found(b, 10), 10u);
    EXPECT_EQ(found(b, 3), 0u);
    EXPECT_EQ(b.add({99, 0}), 3u) << "the free list came along";
}

TEST(HashTables, KeyFunctionTemplates)
{
    struct Base {
        uint32_t position = 0;
        uint32_t name = 0;
    };
    struct Derived : Base {
        uint32_t extra = 0;
        uint32_t key() const { return name * 2; }
    };
    Derived a, b;
    a.name = 4;
    b.name = 4;
    b.extra = 9;
    // The field is declared in Base while the element type is Derived, which the template must
    // accept. The extra member differs between a and b, yet they compare equal because the key is
    // the name.
    EXPECT_EQ((field_key_code<Derived, &Base::name>(&a)), 4u);
    EXPECT_TRUE((field_key_equal<Derived, &Base::name>(&a, &b)));
    EXPECT_EQ((method_key_code<Derived, &Derived::key>(&a)), 8u);
    b.name = 5;
    EXPECT_FALSE((method_key_equal<Derived, &Derived::key>(&a, &b)));

    struct Node {
        uint32_t op, left, right;
    };
    HTABLE<Node> nodes(next_prime(5003), 5003, &three_word_key_equal<Node>, &three_word_key_code<Node>);
    // The two nodes hold the same words in another order, so the probe must match word by word and
    // give index 2.
    nodes.add({1, 2, 3});
    nodes.add({1, 3, 2});
    Node probe{1, 3, 2};
    EXPECT_EQ(nodes.find_index(&probe), 2u);
}

TEST(HashTables, KeyedTablesTakeTheShapeOfTheirKind)
{
    // The name is not the first word here, so the table needs the field functions to read its key.
    struct Variable {
        uint32_t position = 0;
        uint32_t name = 0;
        std::string text;
    };
    struct VariableTab
        : KEYED_HTABLE<Variable, HTABLE_KIND::variables, &field_key_code<Variable, &Variable::name>,
                       &field_key_equal<Variable, &Variable::name>> {};
    VariableTab t;
    EXPECT_EQ(t.nb_buckets(), 53u);
    EXPECT_EQ(t.entries().size_of_block(), 53u);
    // 106 and 53 are both multiples of 53 and land in bucket 0, so the lookup of 106 has to pass
    // over the newer entry.
    t.add({1, 106, "a"});
    t.add({2, 53, "b"});
    Variable probe;
    probe.name = 106;
    EXPECT_EQ(t.find(&probe)->text, "a");
    struct Constant {
        uint32_t name;
        uint32_t value;
    };
    KEYED_HTABLE<Constant, HTABLE_KIND::precomp_constants, &field_key_code<Constant, &Constant::name>,
                 &field_key_equal<Constant, &Constant::name>>
        c;
    EXPECT_EQ(c.entries().size_of_block(), 10u) << "an asked block size of 0 is raised to 10";
}

TEST(HnameTab, SetOfNames)
{
    TLM_HNAME_TAB names;
    EXPECT_FALSE(names.find(5u));
    // A name added twice is stored twice: with 24, nb_cur() comes to 3. What makes this a set is
    // the yes or no answer of find.
    names.add(5);
    names.add(5);
    names.add(24); // same bucket as 5
    EXPECT_TRUE(names.find(5u));
    EXPECT_TRUE(names.find(24u));
    // 43 = 2 * 19 + 5 falls into the bucket of 5 and 24, so the answer comes from comparing names
    // in a chain that is not empty.
    EXPECT_FALSE(names.find(43u));
    EXPECT_EQ(names.nb_cur(), 3u);
    TLM_HNAME_TAB copy;
    copy = names;
    names.clear();
    EXPECT_TRUE(copy.find(24u));
    EXPECT_FALSE(names.find(24u));
    EXPECT_EQ(copy.nb_buckets(), 19u);
}

} // namespace
