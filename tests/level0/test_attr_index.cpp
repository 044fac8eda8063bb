// Storage places, the shared and own parts of a value block, copies, and the
// attribute entries of the rules file.
#include <gtest/gtest.h>

#include "level0/engine/eval_expr.h"
#include "level0/engine/tlm_compiled.h"
#include "support/binfile/binfile.h"
#include "tests/level0/l0_fixture.h"

using namespace l0test;

namespace {

TLM_ATTRIBUTE make(int32_t domain, bool variable, bool reinit = false)
{
    TLM_ATTRIBUTE a;
    a.domain = domain;
    a.variable = variable;
    a.reinitialised = reinit;
    return a;
}

struct Block {
    std::vector<TLM_OBJECT> objects{1};
    SYMBOL_TAB names;
    EVAL_EXPR_TAB table{&objects, &names};
    ATTR_VALUES values;
    std::vector<TLM_ATTRIBUTE>& attrs() { return objects[0].attributes; }
    void lay_out() { values.layout(&table, nullptr); }
};

} // namespace

TEST(ValueBlock, PlacesFollowTheAreaLayout)
{
    Block b;
    // Area 0: one integer constant.  Area 1: one real.  Area 2: two reals and
    // 33 booleans.
    b.attrs().push_back(make(DOMAIN_INTEGER, false));
    b.attrs().push_back(make(DOMAIN_REAL, true, true));
    b.attrs().push_back(make(DOMAIN_REAL, true));
    b.attrs().push_back(make(DOMAIN_REAL, true));
    for (int i = 0; i < 33; ++i)
        b.attrs().push_back(make(DOMAIN_BOOLEAN, true));
    b.attrs().push_back(make(DOMAIN_ENUMERATED, true));
    b.lay_out();
    EXPECT_EQ(b.values.shared_size(), 4u);
    EXPECT_EQ(b.values.reinitialised_size(), 8u);
    EXPECT_EQ(b.attrs()[0].place, 0u);
    EXPECT_EQ(b.attrs()[1].place, 4u);
    EXPECT_EQ(b.attrs()[2].place, 12u);
    EXPECT_EQ(b.attrs()[3].place, 20u);
    // Booleans after the two reals of area 2, which starts at 12.
    EXPECT_EQ(b.attrs()[4].place, (12u + 16u) * 32u);
    EXPECT_EQ(b.attrs()[4 + 32].place, (12u + 16u + 4u) * 32u); // 33rd: bit 0 of the second word
    EXPECT_EQ(b.attrs()[37].place, 12u + 16u + 8u);
    EXPECT_EQ(b.values.total_size(), 12u + 16u + 8u + 4u);
    EXPECT_EQ(b.values.own_size(), b.values.total_size() - 4u);

    // Bit index 1 is the highest bit of its word, index 0 the lowest.
    const uint32_t word_place = b.attrs()[4].place;
    b.values.set_bit(word_place + 1, true);
    EXPECT_EQ(b.values.get_word(word_place / 32), 0x80000000u);
    b.values.set_bit(word_place + 1, false);
    b.values.set_bit(word_place, true);
    EXPECT_EQ(b.values.get_word(word_place / 32), 1u);
    b.values.set_bit(word_place + 31, true);
    EXPECT_EQ(b.values.get_word(word_place / 32), 3u);
}

TEST(ValueBlock, CopiesShareConstantsAndOwnVariables)
{
    Block b;
    b.attrs().push_back(make(DOMAIN_INTEGER, false));
    b.attrs().push_back(make(DOMAIN_REAL, true, true));
    b.attrs().push_back(make(DOMAIN_BOOLEAN, true));
    b.lay_out();
    b.values.set_value(b.attrs()[0], TLM_VALUE::of_integer(5));
    b.values.set_value(b.attrs()[1], TLM_VALUE::of_real(1.5));
    b.values.set_value(b.attrs()[2], TLM_VALUE::of_boolean(true));

    ATTR_VALUES copy(b.values);
    copy.set_value(b.attrs()[1], TLM_VALUE::of_real(7.0));
    copy.set_value(b.attrs()[2], TLM_VALUE::of_boolean(false));
    EXPECT_EQ(copy.get_word(b.attrs()[0].place), 5u);
    EXPECT_EQ(b.values.get_real(b.attrs()[1].place), 1.5);
    EXPECT_TRUE(b.values.get_bit(b.attrs()[2].place));

    std::vector<TLM_ATTRIBUTE*> changed;
    copy.modified_attributes(changed, false, b.values);
    EXPECT_EQ(changed.size(), 2u);

    copy.reset_reinitialised(b.values); // area 1 only
    EXPECT_EQ(copy.get_real(b.attrs()[1].place), 1.5);
    EXPECT_FALSE(copy.get_bit(b.attrs()[2].place));

    ATTR_VALUES assigned;
    assigned = copy;
    EXPECT_FALSE(assigned.get_bit(b.attrs()[2].place));
    assigned = b.values; // same layout: own part copied
    EXPECT_TRUE(assigned.get_bit(b.attrs()[2].place));

    // Only a watched attribute raises the modified flag.
    copy.set_value(b.attrs()[1], TLM_VALUE::of_real(9.0));
    EXPECT_FALSE(copy.take_modified());
    b.attrs()[1].watch = 1;
    copy.set_value(b.attrs()[1], TLM_VALUE::of_real(9.0));
    EXPECT_FALSE(copy.take_modified());
    copy.set_value(b.attrs()[1], TLM_VALUE::of_real(10.0));
    EXPECT_TRUE(copy.take_modified());
    EXPECT_FALSE(copy.take_modified());
}

TEST(ValueBlock, ModelWithoutConstants)
{
    Block b;
    b.attrs().push_back(make(DOMAIN_INTEGER, true));
    b.lay_out();
    EXPECT_EQ(b.values.shared_size(), 0u);
    EXPECT_EQ(b.values.own_size(), 4u);
    ATTR_VALUES copy(b.values);
    copy.set_value(b.attrs()[0], TLM_VALUE::of_integer(3));
    EXPECT_EQ(b.values.get_word(0), 0u);
    // Both destructors run under the address sanitizer: each block freed once.
}

TEST(AttributeEntry, FlagByteAndValueList)
{
    TempDir dir;
    const std::string path = dir.file("attr.bin");
    // 141: re-initialised, not variable, domain 2, kind 4.
    {
        BINFILE out;
        ASSERT_TRUE(out.open_write(path.c_str()));
        out.write_u32(2).write_u32(9).write_u32(0).write_u32(3).write_uchar(141);
        TLM_ATTRIBUTE e = make(DOMAIN_ENUMERATED, true);
        e.name = 4;
        e.kind = ATTRIBUTE_VARIABLE;
        e.values = {5, 6};
        e.write(out);
    }
    BINFILE in;
    ASSERT_TRUE(in.open_read(path.c_str()));
    TLM_ATTRIBUTE_TAB tab;
    uint64_t limit = read_bytes(path).size();
    ASSERT_TRUE(tab.read(in, limit));
    ASSERT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab[0].name, 9u);
    EXPECT_EQ(tab[0].initial, 3u);
    EXPECT_TRUE(tab[0].reinitialised);
    EXPECT_FALSE(tab[0].variable);
    EXPECT_EQ(tab[0].domain, DOMAIN_INTEGER);
    EXPECT_EQ(tab[0].kind, 4);
    EXPECT_EQ(tab[0].registered, 1);
    EXPECT_EQ(tab[1].values, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(tab.find(4), 2u);
    EXPECT_EQ(tab.find(77), 0u);
}

// The reader and the writers of attribute entries share one flag byte: every
// byte decodes into fields that encode back into it.
TEST(AttributeEntry, FlagByteDecodesAndEncodesBack)
{
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_EQ(TLM_ATTRIBUTE_FLAGS::of_byte(static_cast<uint8_t>(b)).byte(), b) << b;
    const TLM_ATTRIBUTE_FLAGS f = TLM_ATTRIBUTE_FLAGS::of_byte(141);
    EXPECT_EQ(f.kind, 4);
    EXPECT_EQ(f.domain, DOMAIN_INTEGER);
    EXPECT_FALSE(f.variable);
    EXPECT_TRUE(f.reinitialised);
    // Only the low three bits of the kind and of domain + 1 are kept.
    EXPECT_EQ((TLM_ATTRIBUTE_FLAGS{ATTRIBUTE_KIND(9), 7, true, false}.byte()), 1 << 5 | 0 << 2 | 2);
}

TEST(ValueBlock, ReadsInTheWrongClassStayInsideTheBlock)
{
    // A damaged table may read a boolean's bit place as a word or a real.
    Block b;
    b.attrs().push_back(make(DOMAIN_BOOLEAN, true));
    b.attrs().push_back(make(DOMAIN_INTEGER, true));
    b.attrs().push_back(make(DOMAIN_REAL, true));
    b.lay_out();
    b.values.set_value(b.attrs()[0], TLM_VALUE::of_boolean(true));
    b.values.set_value(b.attrs()[1], TLM_VALUE::of_integer(7));
    const uint32_t bit_place = b.attrs()[0].place;
    ASSERT_EQ(b.values.total_size(), 16u);
    EXPECT_EQ(bit_place, 8u * 32u);
    EXPECT_EQ(b.values.get_word(bit_place), 0u);
    EXPECT_EQ(b.values.get_real(b.attrs()[1].place), 0.0); // 8 bytes from the last word
    b.values.set_real(b.attrs()[1].place, 1.0);            // ignored
    EXPECT_EQ(b.values.get_word(b.attrs()[1].place), 7u);
    EXPECT_TRUE(b.values.get_bit(bit_place));
    EXPECT_FALSE(b.values.get_bit(0xFFFFFFFFu));
}
