// The state store with its memory guard, the state types and the sequence
// summaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "level0/sim/tlm_state_mem.h"
#include "support/binfile/binfile.h"
#include "tests/level0/l0_study.h"

using namespace l0test;

namespace {

// Kept at namespace level because the hook is a plain function that takes no argument; a test may
// change it while a FakeMemory is alive.
uint64_t memory = 0;
uint64_t fake_memory() { return memory; }

// Replaces the available_memory hook for one scope. The destructor puts system_available_memory
// back, not the hook found on entry, so guards must follow one another and not nest.
struct FakeMemory {
    explicit FakeMemory(uint64_t bytes)
    {
        memory = bytes;
        available_memory = fake_memory;
    }
    ~FakeMemory() { available_memory = system_available_memory; }
};

// A model with a boolean and a real variable and a constant.
struct Values : Study {
    TLM_RUNTIME_MODEL m;
    uint32_t o, b, r;
    Values()
    {
        o = object("o");
        b = attribute(o, "b", DOMAIN_BOOLEAN, boolean_const(false));
        r = attribute(o, "r", DOMAIN_REAL, real_const(0.0));
        attribute(o, "k", DOMAIN_INTEGER, integer_const(3), false);
        EXPECT_TRUE(m.load_from_tables(t));
        EXPECT_TRUE(m.select_groups({}, true));
        m.layout_values();
        EXPECT_TRUE(m.initialise(true));
    }
    // Works on a copy of the initial values, so calls do not affect each other. Identifiers count
    // from 1 and the vectors from 0, hence the - 1.
    ATTR_VALUES with(bool bv, double rv)
    {
        ATTR_VALUES v(m.initial_values);
        v.set_value(m.objects[0].attributes[b - 1], TLM_VALUE::of_boolean(bv));
        v.set_value(m.objects[0].attributes[r - 1], TLM_VALUE::of_real(rv));
        return v;
    }
};

// A successor of 0 stands for a step that leads to no memorised state.
TLM_STEP step_of(std::vector<TLM_FIRED> fired, double date = 0, uint32_t successor = 0)
{
    TLM_STEP s;
    s.fired = std::move(fired);
    s.date = date;
    s.successor = successor;
    return s;
}

} // namespace

// State numbers start at 1, and 0 means refused or not found. The blocks share one store, so their
// order matters: each expected number counts the states added before it.
TEST(StateStore, FindsEqualStatesAndGuardsMemory)
{
    Values v;
    TLM_STATE_STORE store(10);
    {
        FakeMemory plenty(1000000000);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(memorise_state(store, v.with(false, i), false), static_cast<uint32_t>(i + 1));
    }
    { // An equal state is found even when memory is short.
        FakeMemory short_memory(10);
        // The search comes before the memory check: r = 2 is already state 3 and needs no room,
        // while r = 9 is new and is refused.
        EXPECT_EQ(memorise_state(store, v.with(false, 2), false), 3u);
        EXPECT_EQ(memorise_state(store, v.with(false, 9), false), 0u);
    }
    { // With no_search an equal state is added again.
        FakeMemory plenty(1000000000);
        EXPECT_EQ(memorise_state(store, v.with(false, 2), true), 4u);
        // States differing in one boolean, or in 0.0 against -0.0, differ.
        EXPECT_EQ(find_memorised_state(store, v.with(true, 0)), 0u);
        // As doubles 0.0 == -0.0, so the lookup has to tell the two apart by more than numeric
        // equality.
        EXPECT_EQ(find_memorised_state(store, v.with(false, -0.0)), 0u);
        EXPECT_EQ(find_memorised_state(store, v.with(false, 0.0)), 1u);
    }
    { // The floor of 50,000,000 bytes, and one third of what is available.
        FakeMemory floor(50000000);
        // The bound is strict: exactly 50,000,000 bytes refuses the state and one byte more
        // accepts it.
        EXPECT_EQ(memorise_state(store, v.with(true, 5), false), 0u);
        memory = 50000001;
        EXPECT_EQ(memorise_state(store, v.with(true, 5), false), 5u);
        memory = 3 * (uint64_t(v.with(true, 6).total_size()) + 256);
        EXPECT_EQ(memorise_state(store, v.with(true, 6), false), 0u);
    }
    { // The eleventh state opens a second block of ten.
        FakeMemory plenty(1000000000);
        // Five states are held here, so values 100 to 104 fill the block. Each must be new, or
        // nb_cur() would not grow and the loop would not end.
        for (int i = 0; store.nb_cur() < 10; ++i)
            memorise_state(store, v.with(true, 100 + i), false);
        EXPECT_EQ(store.nb_blocks(), 1u);
        EXPECT_EQ(memorise_state(store, v.with(true, 1000), false), 11u);
        EXPECT_EQ(store.nb_blocks(), 2u);
    }
    EXPECT_GT(system_available_memory(), 0u);
}

TEST(StateStore, SuccessorsOfMemorisedSteps)
{
    Values v;
    TLM_STATE_MEM m(v.with(false, 1));
    EXPECT_EQ(m.find_successor(step_of({})), 0u);
    m.successor_steps.add(step_of({{1, 1}}, 0, 7));
    m.successor_steps.add(step_of({}, 0, 0));
    m.successor_steps.add(step_of({}, 0, 9));
    m.successor_steps.add(step_of({{1, 2}, {3, 1}}, 0, 4));
    EXPECT_EQ(m.find_successor(step_of({})), 0u); // the first match has none
    // Only the fired list is compared: the date 5 and successor 99 of the argument are ignored,
    // and the stored 7 is returned.
    EXPECT_EQ(m.find_successor(step_of({{1, 1}}, 5, 99)), 7u);
    EXPECT_EQ(m.find_successor(step_of({{1, 2}, {3, 1}})), 4u);
    // The order of the fired pairs counts, so the same two pairs reversed do not match.
    EXPECT_EQ(m.find_successor(step_of({{3, 1}, {1, 2}})), 0u);
    EXPECT_EQ(TLM_STATE_MEM::first_linked_step(m.successor_steps), m.successor_steps.element(1));
    EXPECT_EQ(TLM_STATE_MEM::first_linked_step(m.target_steps), nullptr);
    TLM_STATE_MEM copy;
    copy = m;
    EXPECT_EQ(copy.successor_steps.nb_cur(), 4u);
    EXPECT_TRUE(copy.same_own_part(m));
}

TEST(StateStore, StateTypes)
{
    EXPECT_STREQ(state_type_name(10), "ETAT_LENT");
    EXPECT_STREQ(state_type_name(17), "ABSORBANT");
    EXPECT_STREQ(state_type_name(29), "BOUCLE");
    EXPECT_STREQ(state_type_name(8), "CIBLE");
    EXPECT_EQ(state_type_code("CIBLE"), 8);
    EXPECT_EQ(state_type_code("cible"), 0);
    // Name and code are not inverses: type 10 gives this name, but the name gives 0, as an unknown
    // one does.
    EXPECT_EQ(state_type_code("ETAT_LENT"), 0);
    EXPECT_EQ(state_type_code("ERREUR"), 1);
}

TEST(StateStore, SummariesMergeAndStream)
{
    TLM_SEQ_SUMMARY a;
    a.steps = {step_of({{1, 1}}, 2.0), step_of({{2, 1}, {3, 2}}, 5.0)};
    a.end_type = 8;
    TLM_SEQ_SUMMARY_TAB tab;
    EXPECT_EQ(tab.add_or_merge(a), 1u);
    EXPECT_EQ(tab.element(1).count(), 1u);
    TLM_SEQ_SUMMARY b = a;
    b.end_type = 28;
    b.steps[1].date = 7.0;
    // End types 8 and 28 do not keep two summaries of the same path apart, whereas 7 below opens a
    // second entry.
    EXPECT_EQ(tab.add_or_merge(b), 1u);
    EXPECT_EQ(tab.element(1).count(), 2u);
    // Merging adds the dates up, 5.0 + 7.0, so the field holds a sum over count() sequences.
    EXPECT_EQ(tab.element(1).steps[1].date, 12.0);
    TLM_SEQ_SUMMARY c = a;
    c.end_type = 7;
    EXPECT_EQ(tab.add_or_merge(c), 2u);
    TLM_SEQ_SUMMARY d = a;
    d.steps[0].fired[0].transition = 2;
    EXPECT_FALSE(a.merge(d));
    EXPECT_EQ(b.position(), 2);
    // The cursor: 1, 2, then 0 once, then again.
    EXPECT_EQ(tab.next(), 1u);
    EXPECT_EQ(tab.next(), 2u);
    EXPECT_EQ(tab.next(), 0u);
    EXPECT_EQ(tab.next(), 1u);

    a.set_tag(42);
    // The count of the summary is not written; the bytes checked below hold only the counts of the
    // steps.
    a.set_count(3);
    TempDir dir;
    const std::string path = dir.file("summary.bin");
    {
        BINFILE out;
        ASSERT_TRUE(out.open_write(path.c_str()));
        a.write(out);
    }
    // Little-endian words: end type, tag, step count, then per step its date,
    // its count and its {rule, transition} pairs.
    const std::vector<uint8_t> bytes = read_bytes(path);
    // A step takes 8 bytes of date, 4 of count and 8 per pair: 20 with one pair, 28 with two,
    // after a 12-byte header, 60 in all.
    ASSERT_EQ(bytes.size(), 12u + (12 + 8) + (12 + 16));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<uint8_t>{8, 0, 0, 0, 42, 0, 0, 0, 2, 0, 0, 0}));
    double date = 0.0;
    // The second step starts at 12 + 20 = 32.
    std::memcpy(&date, &bytes[32], sizeof date);
    EXPECT_EQ(date, 5.0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()),
              (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0}));
    TLM_SEQ_SUMMARY r;
    // A value unlike the 3 set on the written summary shows that read() leaves the count alone.
    r.set_count(9);
    {
        BINFILE in;
        ASSERT_TRUE(in.open_read(path.c_str()));
        ASSERT_TRUE(r.read(in));
    }
    EXPECT_TRUE(r.same_path(a));
    EXPECT_EQ(r.steps[1].date, 5.0);
    EXPECT_EQ(r.end_type, 8);
    EXPECT_EQ(r.tag(), 42u);
    EXPECT_EQ(r.count(), 9u);
    // A cut file is refused.
    write_bytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
    BINFILE shorter;
    ASSERT_TRUE(shorter.open_read(path.c_str()));
    // Three bytes less cut the last transition number. The steps from the earlier successful read
    // must go too, so that a failed read leaves no partial path.
    EXPECT_FALSE(r.read(shorter));
    EXPECT_TRUE(r.steps.empty());
}
