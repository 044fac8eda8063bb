// Binary file stream: byte layout, byte reversal, texts, positions, failures.
#include "support/binfile/binfile.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using test_common::slurp;
using test_common::spit;
using test_common::TempDir;

// Writes typed values through BINFILE into a temporary directory and compares the raw bytes that
// slurp returns, or lays down bytes with spit and reads them back as values. A stream made with
// order 1 stores the lowest byte first; orders 0 and 2 store the highest first. Errors stick to
// the stream: a chain of reads or writes runs to its end, and ok() or close_written() then tells
// whether it worked. A failed number read leaves its destination alone, while a failed text read
// sets the pointer to null. Reading is limited to regular files.
TEST(Binfile, ValueLayoutInBothOrders)
{
    TempDir dir("binfile_");
    struct Case {
        int order;
        std::string expected;
    };
    // Both orders give 4+4+4+1+1+4+8 = 26 bytes, so write_long stores four bytes and nothing is
    // padded. The length is passed to std::string because the literals contain zero bytes, at
    // which a plain conversion would stop. The two single characters are the same in both orders.
    const Case cases[] = {
        {1, std::string("\x01\0\0\0"
                        "\xff\xff\xff\xff"
                        "\xfe\xff\xff\xff"
                        "\x41\xe9"
                        "\0\0\x80\x3f"
                        "\0\0\0\0\0\0\xf0\x3f",
                        26)},
        {0, std::string("\0\0\0\x01"
                        "\xff\xff\xff\xff"
                        "\xff\xff\xff\xfe"
                        "\x41\xe9"
                        "\x3f\x80\0\0"
                        "\x3f\xf0\0\0\0\0\0\0",
                        26)},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("v.bin");
        {
            // The writer has a block of its own so that it is destroyed, and its buffered bytes
            // are in the file, before slurp looks at it.
            BINFILE f(c.order);
            ASSERT_TRUE(f.open_write(path.c_str()));
            f.write_u32(1).write_i32(-1).write_long(-2).write_char('A').write_uchar(0xE9);
            f.write_float(1.0f).write_double(1.0);
            EXPECT_TRUE(f.ok());
        }
        EXPECT_EQ(slurp(path), c.expected) << "order " << c.order;
        BINFILE f(c.order);
        ASSERT_TRUE(f.open_read(path.c_str()));
        uint32_t u = 0;
        int32_t i = 0, l = 0;
        char ch = 0;
        unsigned char uc = 0;
        float fl = 0;
        double d = 0;
        f.read_u32(u).read_i32(i).read_long(l).read_char(ch).read_uchar(uc).read_float(fl).read_double(d);
        EXPECT_TRUE(f.ok());
        EXPECT_EQ(u, 1u);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(ch, 'A');
        EXPECT_EQ(uc, 0xE9);
        EXPECT_EQ(fl, 1.0f);
        EXPECT_EQ(d, 1.0);
        // All 26 bytes have been read, yet at_end() is still false: it turns true when a read runs
        // past the end, not when the last byte is taken.
        EXPECT_FALSE(f.at_end());
    }
    EXPECT_FALSE(BINFILE().swapping());
    EXPECT_FALSE(BINFILE(1).swapping());
    EXPECT_TRUE(BINFILE(2).swapping());
}

// Values of 1, 4 and 8 bytes in turn, with texts between them, over many
// buffer lengths: values fall across every buffer boundary, in both orders.
TEST(Binfile, ValuesAcrossBufferBoundariesRoundTrip)
{
    TempDir dir("binfile_");
    for (const int order : {1, 2}) {
        const std::string path = dir.file("many.bin");
        std::string expected;
        // Builds the expected bytes independently of BINFILE. With n = 4 the shifts run 0, 8, 16,
        // 24 in order 1 and 24, 16, 8, 0 in order 2, so the value 5 becomes 05 00 00 00 or 00 00
        // 00 05.
        const auto append = [&](uint64_t v, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                expected += char((v >> (8 * (order == 1 ? i : n - 1 - i))) & 0xff);
        };
        // One round writes 1 + 4 + 8 = 13 bytes. As 13 is odd, the values start at shifting
        // offsets within a buffer whose length is a power of two. With the 30 texts of three bytes
        // the file has 390090 bytes.
        constexpr uint32_t COUNT = 30000;
        {
            BINFILE f(order);
            ASSERT_TRUE(f.open_write(path.c_str()));
            for (uint32_t i = 0; i < COUNT; ++i) {
                f.write_uchar(static_cast<unsigned char>(i));
                append(i & 0xff, 1);
                // The product wraps modulo 2^32, which is well defined for unsigned values: i = 2
                // gives 1013904226. The reading loop repeats the same expression, so both sides
                // wrap alike.
                f.write_u32(i * 2654435761u);
                append(i * 2654435761u, 4);
                double d = i + 0.25;
                uint64_t bits = 0;
                std::memcpy(&bits, &d, 8);
                f.write_double(d);
                append(bits, 8);
                if (i % 1000 == 0) {
                    f.write_text("ab");
                    expected += std::string("ab\0", 3);
                }
            }
            // Closing explicitly brings a failure of the last flush to light here, before the
            // bytes are compared.
            ASSERT_TRUE(f.close_written());
        }
        ASSERT_EQ(slurp(path), expected) << "order " << order;

        BINFILE f(order);
        ASSERT_TRUE(f.open_read(path.c_str()));
        for (uint32_t i = 0; i < COUNT; ++i) {
            unsigned char c = 0;
            uint32_t u = 0;
            double d = 0;
            f.read_uchar(c).read_u32(u).read_double(d);
            ASSERT_EQ(c, static_cast<unsigned char>(i));
            ASSERT_EQ(u, i * 2654435761u);
            ASSERT_EQ(d, i + 0.25);
            if (i % 1000 == 0) {
                char* text = nullptr;
                f.read_text(text);
                ASSERT_STREQ(text, "ab");
                std::free(text);
            }
        }
        EXPECT_TRUE(f.ok());
        // The file is used up, so this read fails, and the preset 7 shows that the destination was
        // not written.
        uint32_t past = 7;
        f.read_u32(past);
        EXPECT_FALSE(f.ok());
        EXPECT_EQ(past, 7u);
    }
}

TEST(Binfile, ReverseBytes)
{
    // The odd length leaves the middle byte in place. The second call reverses the first four
    // bytes of 5 4 3 2 1 and must not touch the fifth, giving 2 3 4 5 1. Lengths 1 and 0 change
    // nothing.
    unsigned char b[5] = {1, 2, 3, 4, 5};
    BINFILE::reverse_bytes(b, 5);
    EXPECT_EQ(std::memcmp(b, "\5\4\3\2\1", 5), 0);
    BINFILE::reverse_bytes(b, 4);
    EXPECT_EQ(std::memcmp(b, "\2\3\4\5\1", 5), 0);
    BINFILE::reverse_bytes(b, 1);
    BINFILE::reverse_bytes(b, 0);
    EXPECT_EQ(b[0], 2);
}

TEST(Binfile, ReadingAtTheEndKeepsTheDestinationAndFails)
{
    TempDir dir("binfile_");
    std::string path = dir.file("short.bin");
    // Six bytes hold one whole value, 7, and half of another. The second read finds two bytes
    // where it needs four: it fails as a whole and stores no partial value.
    spit(path, std::string("\x07\0\0\0\xAA\xBB", 6));
    BINFILE f;
    ASSERT_TRUE(f.open_read(path.c_str()));
    uint32_t a = 0, b = 0x11111111u;
    f.read_u32(a);
    EXPECT_EQ(f.remaining(), 2u);
    EXPECT_TRUE(f.ok());
    f.read_u32(b);
    EXPECT_FALSE(f.ok());
    EXPECT_TRUE(f.at_end());
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 0x11111111u);
    f.clear_error();
    EXPECT_TRUE(f.ok());
}

TEST(Binfile, ReversingFloatReadTouchesFourBytes)
{
    TempDir dir("binfile_");
    std::string path = dir.file("f.bin");
    spit(path, std::string("\x3f\x80\0\0", 4));
    BINFILE f(0);
    ASSERT_TRUE(f.open_read(path.c_str()));
    // The guard bytes lie directly behind the float. A read that reversed or stored eight bytes,
    // as for a double, would overwrite the 0x5A pattern set just before it.
    struct {
        float value;
        unsigned char guard[4];
    } dest;
    std::memset(&dest, 0x5A, sizeof dest);
    f.read_float(dest.value);
    EXPECT_EQ(dest.value, 1.0f);
    for (unsigned char g : dest.guard)
        EXPECT_EQ(g, 0x5A);
}

TEST(Binfile, Texts)
{
    TempDir dir("binfile_");
    std::string path = dir.file("t.bin");
    {
        BINFILE f;
        ASSERT_TRUE(f.open_write(path.c_str()));
        // A null pointer and an empty text are both written as a single zero byte, so the file has
        // 4 + 1 + 1 + 4 = 10 bytes. On reading, the two can't be told apart: both come back as
        // null.
        f.write_text("abc").write_text(nullptr).write_text("").write_text("\xe9t\xe9");
    }
    EXPECT_EQ(slurp(path), std::string("abc\0\0\0\xe9t\xe9\0", 10));
    BINFILE f;
    ASSERT_TRUE(f.open_read(path.c_str()));
    char* t = nullptr;
    f.read_text(t);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "abc");
    std::free(t);
    // The pointer still holds the address just freed. read_text replaces it without releasing it,
    // so the caller must free each text before reusing the variable.
    f.read_text(t);
    EXPECT_EQ(t, nullptr);
    f.read_text(t);
    EXPECT_EQ(t, nullptr);
    f.read_text(t);
    EXPECT_STREQ(t, "\xe9t\xe9");
    std::free(t);
    EXPECT_TRUE(f.ok());
    // The file ends before the zero byte: no text, a failed stream, no hang.
    std::string cut = dir.file("cut.bin");
    spit(cut, "abc");
    BINFILE g;
    ASSERT_TRUE(g.open_read(cut.c_str()));
    g.read_text(t);
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(g.ok());
    EXPECT_TRUE(g.at_end());
}

TEST(Binfile, PositionsAndSeeks)
{
    TempDir dir("binfile_");
    std::string path = dir.file("p.bin");
    {
        // Traced by offset: 0 goes to 0, the mark is 4, then 0 and 3 fill 4 to 11. The mark leads
        // back to 4 for the 2, offset 0 takes the 1, the end at 12 takes the 4, and stepping back
        // four bytes lets the 5 replace it. The file reads 1, 2, 3, 5.
        BINFILE f;
        ASSERT_TRUE(f.open_write(path.c_str()));
        f.write_u32(0);
        BINFILE::position mark = f.tell_write();
        f.write_u32(0).write_u32(3);
        f.seek_write(mark);
        f.write_u32(2); // patched in place
        f.seek_write(0, std::ios::beg);
        f.write_u32(1);
        f.seek_write(0, std::ios::end);
        f.write_u32(4);
        f.seek_write(-4, std::ios::cur);
        f.write_u32(5);
    }
    EXPECT_EQ(slurp(path), std::string("\1\0\0\0\2\0\0\0\3\0\0\0\5\0\0\0", 16));

    BINFILE f;
    ASSERT_TRUE(f.open_read(path.c_str()));
    uint32_t v = 0;
    // Offset 8 holds the 3 and reading it moves to 12; eight back is 4, which holds the 2. Four
    // before the end is 12, where the 5 lies.
    f.seek_read(8, std::ios::beg);
    f.read_u32(v);
    EXPECT_EQ(v, 3u);
    f.seek_read(-8, std::ios::cur);
    f.read_u32(v);
    EXPECT_EQ(v, 2u);
    f.seek_read(-4, std::ios::end);
    BINFILE::position p = f.tell_read();
    f.read_u32(v);
    EXPECT_EQ(v, 5u);
    EXPECT_TRUE(f.seek_read(p));
    EXPECT_TRUE(BINFILE::same_position(f.tell_read(), p));
    EXPECT_FALSE(BINFILE::same_position(p, BINFILE::position(0)));

    // A stream that was never opened refuses a seek and reports nothing remaining, rather than
    // needing a check by the caller.
    BINFILE closed;
    EXPECT_FALSE(closed.seek_read(BINFILE::position(4)));
    EXPECT_EQ(closed.remaining(), 0u);
    EXPECT_FALSE(closed.open_read(dir.file("missing").c_str()));
}

TEST(Binfile, ReadingRefusesWhatIsNotARegularFile)
{
    TempDir dir("binfile_");
    const std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // A plain open of a pipe for reading waits for a writer, and /dev/zero never ends, so
    // accepting either could hang a reader. The refusal must also leave the stream closed.
    for (const std::string& path : {folder, pipe, std::string("/dev/zero")}) {
        BINFILE f;
        EXPECT_FALSE(f.open_read(path.c_str())) << path;
        EXPECT_FALSE(f.is_open()) << path;
    }
    BINFILE f;
    EXPECT_FALSE(f.open_read(nullptr));
}

// Reading /proc/self/mem from offset 0 (never mapped) fails with EIO: the
// standard file buffer throws there, the stream only fails.
TEST(Binfile, ReadErrorIsAFailedStream)
{
    BINFILE f;
    ASSERT_TRUE(f.open_read("/proc/self/mem"));
    uint32_t word = 7;
    EXPECT_NO_THROW(f.read_u32(word));
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(word, 7u);

    f.clear_error();
    // The pointer starts as a non-null value that was never allocated, so the check for null below
    // proves that the failing read assigns it. It also must not be freed by read_text.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_NO_THROW(f.read_text(text));
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(text, nullptr);

    f.clear_error();
    char bytes[64] = {};
    EXPECT_FALSE(f.read_bytes(bytes, sizeof bytes));
    EXPECT_FALSE(f.ok());
}

// /dev/full takes the open and refuses every byte with ENOSPC, like a full
// disk.  A write smaller than the buffer fails only at the flush, a larger
// one on the way.
TEST(Binfile, WritesOntoAFullDiskFailTheClose)
{
    // Four bytes stay in the buffer until a flush; 1048576 bytes are meant to reach the device
    // during the write.
    for (const size_t size : {size_t(4), size_t(1) << 20}) {
        BINFILE f;
        ASSERT_TRUE(f.open_write("/dev/full"));
        const std::string bytes(size, 'x');
        f.write_bytes(bytes.data(), bytes.size());
        // The seek and the further write come after the refused bytes. Neither may wipe out the
        // failure, which close_written() has to report while still closing the file.
        f.seek_write(0, std::ios::beg);
        f.write_u32(1);
        EXPECT_FALSE(f.close_written()) << size;
        EXPECT_FALSE(f.is_open());
    }

    TempDir dir("binfile_");
    BINFILE f;
    EXPECT_FALSE(f.close_written()); // nothing open
    const std::string path = dir.file("w.bin");
    ASSERT_TRUE(f.open_write(path.c_str()));
    f.write_u32(9);
    EXPECT_TRUE(f.close_written());
    EXPECT_EQ(slurp(path), std::string("\x09\0\0\0", 4));
}

} // namespace
