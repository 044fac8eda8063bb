// Values and compiled instructions: comparison and printing of values, the
// file form of instructions and the level-0 text of expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_expr.h"
#include "support/binfile/binfile.h"
#include "tests/level0/l0_fixture.h"

using namespace l0test;

// The domain decides how two values are compared. Reals follow numeric comparison rather than
// their bit patterns: 0.0 and -0.0 do not differ, while a NaN differs even from another NaN, so a
// NaN value counts as changed at each comparison.
TEST(Value, DiffersByDomain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(TLM_VALUE::of_real(0.0).differs(TLM_VALUE::of_real(-0.0), DOMAIN_REAL));
    EXPECT_TRUE(TLM_VALUE::of_real(nan).differs(TLM_VALUE::of_real(nan), DOMAIN_REAL));
    EXPECT_TRUE(TLM_VALUE::of_real(1.0).differs(TLM_VALUE::of_real(nan), DOMAIN_REAL));
    TLM_VALUE one = TLM_VALUE::of_boolean(true), two = one;
    // Written straight into the field because of_boolean takes a truth value; the bytes of one and
    // two are now 1 and 2.
    two.boolean = 2;
    EXPECT_TRUE(one.differs(two, DOMAIN_BOOLEAN)); // two different non-zero bytes
    EXPECT_TRUE(TLM_VALUE::of_symbol(3).differs(TLM_VALUE::of_symbol(4), 7));
    EXPECT_FALSE(TLM_VALUE::of_integer(3).differs(TLM_VALUE::of_integer(3), DOMAIN_INTEGER));
    EXPECT_FALSE(TLM_VALUE::of_integer(3).differs(TLM_VALUE::of_integer(4), DOMAIN_NONE)); // asserts
}

// The expected words depend on the global language number: 2 gives TRUE and INTEGER, 1 gives FAUX
// and REEL. Symbols are looked up in the table passed to print, and one that is not found there
// prints as an empty quoted name.
TEST(Value, PrintsAndNamesDomains)
{
    SYMBOL_TAB names;
    const uint32_t red = names.intern("red");
    l0_set_language(2);
    auto text = [&](const TLM_VALUE& v, int32_t domain) {
        std::ostringstream out;
        v.print(out, domain, &names);
        return out.str();
    };
    EXPECT_EQ(text(TLM_VALUE::of_boolean(true), DOMAIN_BOOLEAN), "TRUE");
    EXPECT_EQ(text(TLM_VALUE::of_integer(-12), DOMAIN_INTEGER), "-12");
    EXPECT_EQ(text(TLM_VALUE::of_real(2.5), DOMAIN_REAL), "2.5");
    EXPECT_EQ(text(TLM_VALUE::of_symbol(red), DOMAIN_ENUMERATED), "'red'");
    EXPECT_EQ(text(TLM_VALUE::of_symbol(0), DOMAIN_OBJECT), "''");
    // A symbolic value computed at run time need not be a symbol.
    EXPECT_EQ(text(TLM_VALUE::of_symbol(0xFFFFFFF0u), DOMAIN_ENUMERATED), "''");
    // A value without a domain prints nothing at all, not even quotes.
    EXPECT_EQ(text(TLM_VALUE::of_integer(1), DOMAIN_NONE), "");
    // Domains 4 and 5 share one name. Numbers outside the named domains, such as 0 and -1, give
    // ERREUR instead of failing, even while the language is 2.
    EXPECT_STREQ(tlm_domain_name(4), "SYMBOL");
    EXPECT_STREQ(tlm_domain_name(5), "SYMBOL");
    EXPECT_STREQ(tlm_domain_name(2), "INTEGER");
    EXPECT_STREQ(tlm_domain_name(0), "ERREUR");
    EXPECT_STREQ(tlm_domain_name(-1), "ERREUR");
    l0_set_language(1);
    EXPECT_EQ(text(TLM_VALUE::of_boolean(false), DOMAIN_BOOLEAN), "FAUX");
    EXPECT_STREQ(tlm_domain_name(3), "REEL");
    // The language is global, so it is set to 0 again for the tests that follow.
    l0_set_language(0);
}

// Each predicate depends on the opcode alone, so the instructions are built without operands. The
// loop covers the operators that do not ask for brackets around themselves, and streams the opcode
// so that a failure tells which one broke.
TEST(Instruction, Predicates)
{
    EXPECT_TRUE(TLM_EXPR(OPC_SYMBOL_ACCESS).is_access());
    EXPECT_FALSE(TLM_EXPR(OPC_BOOL_INTO_REAL).is_access());
    EXPECT_TRUE(TLM_EXPR(OPC_BOOL_INTO_REAL).is_conversion());
    EXPECT_TRUE(TLM_EXPR(OPC_SYMBOL_SEPARATION).is_foldable());
    EXPECT_FALSE(TLM_EXPR(OPC_RAND).is_foldable());
    EXPECT_FALSE(TLM_EXPR(OPC_GEN_MUL).is_foldable());
    for (uint16_t op :
         {OPC_BOOLEAN_NOT, OPC_AT_LEAST, OPC_BOOL_SEPARATION, OPC_INTEGER_SEPARATION, OPC_REAL_SEPARATION,
          OPC_SYMBOL_SEPARATION, OPC_GEN_NOT, OPC_GEN_AT_LEAST, OPC_GEN_SEPARATION})
        EXPECT_FALSE(TLM_EXPR(op).takes_parentheses()) << op;
    EXPECT_TRUE(TLM_EXPR(OPC_REAL_MIN).takes_parentheses());
}

// Writes three instructions that use zero, one and two operands, then checks the size, the byte
// order and the operands read back.
TEST(Instruction, FileFormRoundTrip)
{
    TempDir dir;
    const std::string path = dir.file("ins.bin");
    const double third = 1.0 / 3.0;
    TLM_EXPR_TAB table(nullptr);
    table.add(TLM_EXPR(OPC_RAND));
    table.add(ins(OPC_REAL_ACCESS, real(third)));
    table.add(ins(OPC_INTEGER_SELECT, integer(2), expr(1)));
    {
        // The inner block destroys the writer before the file is opened for reading.
        BINFILE out;
        ASSERT_TRUE(out.open_write(path.c_str()));
        table.write(out);
    }
    const std::vector<uint8_t> bytes = read_bytes(path);
    // Four bytes of count, then two per opcode and nine per operand in use: RAND takes 2, the real
    // access 2 + 9 = 11, the select 2 + 9 + 9 = 20. Unused operands take no room in the file.
    EXPECT_EQ(bytes.size(), 4u + 2 + 11 + 20);
    // The opcode is stored low byte first, right after the count.
    EXPECT_EQ(bytes[4], OPC_RAND);
    EXPECT_EQ(bytes[5], 0);

    BINFILE in;
    ASSERT_TRUE(in.open_read(path.c_str()));
    TLM_EXPR_TAB back(nullptr);
    // The limit goes in as the number of bytes that may be read and comes back reduced by what was
    // taken, so 0 means the whole file was used.
    uint64_t limit = bytes.size();
    ASSERT_TRUE(back.read(in, limit));
    EXPECT_EQ(limit, 0u);
    ASSERT_EQ(back.count(), 3u);
    // Instructions are numbered from 1. After reading, the first unused operand is marked NONE and
    // one behind it stays UNSET: RAND has NONE then UNSET, the one-operand access has NONE in
    // second place.
    EXPECT_EQ(back.at(1).op1.kind, OPERAND_NONE);
    EXPECT_EQ(back.at(1).op2.kind, OPERAND_UNSET);
    // Exact equality is intended: one third has no finite binary form, so any rounding on the way
    // through the file would show.
    EXPECT_EQ(back.at(2).op1.real, third);
    EXPECT_EQ(back.at(2).op2.kind, OPERAND_NONE);
    EXPECT_EQ(back.at(3).op2.kind, OPERAND_EXPRESSION);
    EXPECT_EQ(back.at(3).op2.first(), 1u);

    // The same bytes with a count that the bytes cannot hold.
    BINFILE again;
    ASSERT_TRUE(again.open_read(path.c_str()));
    // The file is intact but the limit is 36 for a table of 37 bytes. The read is refused, and the
    // three instructions that back held from the first read are dropped too.
    uint64_t short_limit = bytes.size() - 1;
    EXPECT_FALSE(back.read(again, short_limit));
    EXPECT_EQ(back.count(), 0u);
}

// The plain-stream readers take the bytes that the rules-file writer wrote:
// from a file stream and from a stream without an end, whole or cut short.
TEST(Instruction, PlainStreamsReadWhatTheWriterWrote)
{
    TempDir dir;
    const std::string path = dir.file("ins.bin");
    TLM_EXPR_TAB table(nullptr);
    table.add(TLM_EXPR(OPC_RAND));
    table.add(ins(OPC_REAL_ACCESS, real(1.0 / 3.0)));
    // A negative integer, and below it an object number above 65535, check that operands keep
    // their sign and full width.
    table.add(ins(OPC_INTEGER_SELECT, integer(-7), expr(1)));
    table.add(ins(OPC_INTEGER_PLUS, expr(2), TLM_OPERAND::make(OPERAND_ATTRIBUTE, 70000, 3)));
    {
        BINFILE out;
        ASSERT_TRUE(out.open_write(path.c_str()));
        table.write(out);
    }
    const std::vector<uint8_t> bytes = read_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // Only the operands that the opcode uses are compared, as told by slots(). The ASSERT inside
    // leaves this lambda only, not the test around it.
    auto same = [&](const TLM_EXPR_TAB& back) {
        ASSERT_EQ(back.count(), table.count());
        for (uint32_t i = 1; i <= table.count(); ++i) {
            const TLM_EXPR& a = table.at(i);
            const TLM_EXPR& b = back.at(i);
            EXPECT_EQ(b.opcode, a.opcode) << i;
            for (unsigned slot = 0; slot < a.slots(); ++slot) {
                const TLM_OPERAND& x = slot == 0 ? a.op1 : a.op2;
                const TLM_OPERAND& y = slot == 0 ? b.op1 : b.op2;
                EXPECT_EQ(y.kind, x.kind) << i;
                EXPECT_EQ(y.first(), x.first()) << i;
                EXPECT_EQ(y.second(), x.second()) << i;
            }
        }
        EXPECT_EQ(back.at(1).op1.kind, OPERAND_NONE);
        EXPECT_EQ(back.at(2).op2.kind, OPERAND_NONE);
    };
    {
        std::ifstream in(path, std::ios::binary);
        TLM_EXPR_TAB back(nullptr);
        ASSERT_TRUE(back.read(in));
        same(back);
        // The reader must stop exactly at the last instruction: nothing is left, and nothing
        // beyond was needed.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    }
    {
        // One instruction alone, from a string stream.
        std::istringstream in(text.substr(4 + 2));
        TLM_EXPR e;
        // The substring skips the four bytes of count and the two of RAND, so the stream starts at
        // the opcode of the real access.
        ASSERT_TRUE(e.read(in));
        EXPECT_EQ(e.opcode, OPC_REAL_ACCESS);
        EXPECT_EQ(e.op1.real, 1.0 / 3.0);
    }
    // Cut short anywhere, or holding a count its bytes cannot hold: refused,
    // the table emptied.
    for (size_t cut : {size_t{3}, size_t{5}, bytes.size() - 1}) {
        // Three bytes end inside the count, five inside the first opcode, and size - 1 inside the
        // last operand.
        std::istringstream in(text.substr(0, cut));
        TLM_EXPR_TAB back(nullptr);
        // Put in beforehand so that a count of 0 after the refusal shows the table was emptied,
        // not merely left empty.
        back.add(TLM_EXPR(OPC_RAND));
        EXPECT_FALSE(back.read(in)) << cut;
        EXPECT_EQ(back.count(), 0u) << cut;
    }
    std::string huge = text;
    // With the count stored low byte first, as the opcodes are, this is its top byte: 4 becomes
    // 0x7F000004, over two thousand million instructions in a stream of 57 bytes.
    huge[3] = '\x7f';
    std::istringstream in(huge);
    TLM_EXPR_TAB back(nullptr);
    EXPECT_FALSE(back.read(in));
    EXPECT_EQ(back.count(), 0u);
}

// Builds a small table whose later instructions refer to earlier ones by number, then prints
// chosen entries as French level-0 text.
TEST(Instruction, PrintsLevel0Text)
{
    l0_set_language(1);
    TLM_EXPR_TAB t(nullptr);
    const uint32_t sum = t.add(ins(OPC_REAL_PLUS, real(1), real(2)));
    // The nested sum keeps its brackets, giving (1 + 2) * 3; without them the text would mean 1 +
    // 2 * 3.
    const uint32_t product = t.add(ins(OPC_REAL_MUL, expr(sum), real(3)));
    const uint32_t min = t.add(ins(OPC_INTEGER_MIN, integer(1), integer(2)));
    const uint32_t sine = t.add(ins(OPC_REAL_SIN, real(0.5)));
    const uint32_t negation = t.add(ins(OPC_BOOLEAN_NOT, boolean(true)));
    // This list serves both at_least and select, and brings its own brackets in each.
    const uint32_t list = t.add(ins(OPC_INTEGER_SEPARATION, integer(1), integer(2)));
    const uint32_t at_least = t.add(ins(OPC_AT_LEAST, integer(1), expr(list)));
    const uint32_t select = t.add(ins(OPC_INTEGER_SELECT, integer(2), expr(list)));
    const uint32_t rand = t.add(TLM_EXPR(OPC_RAND));
    // The table was made with nullptr, and the attribute and object names come out empty: only the
    // brackets of the usual x(o) form remain.
    const uint32_t attribute = t.add(ins(OPC_REAL_ACCESS, attr(1, 1)));
    const uint32_t minus = t.add(ins(OPC_INTEGER_UNARY_MINUS, integer(4)));
    struct {
        uint32_t n;
        // True prints the entry as a whole expression, false as part of a larger one. The select
        // shows both: bare at the top, in brackets otherwise.
        bool top;
        const char* text;
    } cases[] = {
        {product, true, "(1 + 2) * 3"}, {sum, false, "(1 + 2)"},
        {min, true, "MIN(1 , 2)"},      {sine, true, "SIN(0.5)"},
        {negation, true, "NON VRAI"},   {at_least, true, "AU_MOINS 1 PARMI ( 1 , 2)"},
        {select, true, "2 ?=( 1 , 2)"}, {select, false, "(2 ?=( 1 , 2))"},
        {rand, true, " RAND "},         {attribute, true, "()"},
        {minus, true, "-(4)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        t.print_expression(out, c.n, c.top);
        EXPECT_EQ(out.str(), c.text) << c.n;
    }
    l0_set_language(0);
}
