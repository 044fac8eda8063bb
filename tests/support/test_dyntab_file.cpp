// Reading and writing a DYNTAB in a file (a count, then the elements' bytes).
#include "support/binfile/dyntab_file.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using test_common::TempDir;

// Sends tables through write_dyntab and read_dyntab, over a BINFILE and over standard streams, and
// checks the bytes, the contents and the refusal of damaged input. The count read from the file is
// not believed until the bytes behind it are known to be there, so a bad count leaves the table
// empty and the stream failed.
TEST(DyntabFile, BinaryRoundTripAndLayout)
{
    TempDir dir("dyntab_");
    std::string path = dir.file("t.bin");
    DYNTAB<uint32_t> t;
    t.add(0x01020304u);
    t.add(5);
    DYNTAB<uint32_t> empty;
    {
        BINFILE f;
        ASSERT_TRUE(f.open_write(path.c_str()));
        write_dyntab(f, t);
        write_dyntab(f, empty);
    }
    // The count 2, the two elements lowest byte first, then the empty table as a bare zero count:
    // 4 + 8 + 4 = 16 bytes.
    EXPECT_EQ(test_common::slurp(path), std::string("\x02\0\0\0\x04\x03\x02\x01\x05\0\0\0\0\0\0\0", 16));

    BINFILE f;
    ASSERT_TRUE(f.open_read(path.c_str()));
    DYNTAB<uint32_t> back, back_empty;
    EXPECT_TRUE(read_dyntab(f, back));
    EXPECT_TRUE(read_dyntab(f, back_empty));
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(back.nb(), 2u);
    // Reading reserves exactly the count, and items are numbered from 1.
    EXPECT_EQ(back.capacity(), 2u);
    EXPECT_EQ(back.item(1), 0x01020304u);
    EXPECT_EQ(back_empty.nb(), 0u);
    EXPECT_EQ(back_empty.data(), nullptr);

    std::ostringstream os;
    write_dyntab(os, t);
    std::istringstream is(os.str());
    DYNTAB<uint32_t> s;
    EXPECT_TRUE(read_dyntab(is, s));
    EXPECT_EQ(s.item(2), 5u);
}

TEST(DyntabFile, DamagedCountsFailWithoutAllocating)
{
    TempDir dir("dyntab_");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first count announces 2147483647 elements with four bytes behind it; the second needs
    // eight bytes and has seven; the third is itself cut after two of four.
    const Case cases[] = {
        {"huge count", std::string("\xff\xff\xff\x7f\x01\0\0\0", 8)},
        {"one short", std::string("\x02\0\0\0\x01\0\0\0\x02\0\0", 11)},
        {"cut count", std::string("\x02\0", 2)},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("bad.bin");
        test_common::spit(path, c.bytes);
        BINFILE f;
        ASSERT_TRUE(f.open_read(path.c_str()));
        DYNTAB<uint32_t> t;
        EXPECT_FALSE(read_dyntab(f, t)) << c.name;
        EXPECT_FALSE(f.ok()) << c.name;
        EXPECT_EQ(t.nb(), 0u) << c.name;
        EXPECT_EQ(t.capacity(), 0u) << c.name;

        std::istringstream is(c.bytes);
        DYNTAB<uint32_t> s;
        EXPECT_FALSE(read_dyntab(is, s)) << c.name;
        EXPECT_EQ(s.nb(), 0u) << c.name;
    }
}

} // namespace
