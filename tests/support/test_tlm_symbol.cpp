// Symbol tables: numbering, hashing, renaming, saving and damaged files.
#include "support/text/tlm_symbol.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using test_common::slurp;
using test_common::TempDir;

// Writes the table to path and returns the bytes of the file. The inner scope ends the life of f
// before the file is read back, so the bytes are not taken from a file still open for writing.
std::string saved(const SYMBOL_TAB& t, const std::string& path)
{
    {
        BINFILE f;
        EXPECT_TRUE(f.open_write(path.c_str()));
        t.write(f);
    }
    return slurp(path);
}

TEST(SymbolTab, FreshTableAndNumbering)
{
    SYMBOL_TAB t;
    // A fresh table already holds the empty text as symbol 1. A symbol is the offset of its text
    // in the pool plus one, which leaves 0 free to mean no symbol.
    EXPECT_EQ(t.nb_symbols(), 1u);
    EXPECT_EQ(t.find(""), 1u);
    EXPECT_EQ(t.intern(""), 1u);
    EXPECT_STREQ(t.text(1), "");
    EXPECT_STREQ(t.text(0), "");
    EXPECT_EQ(t.pool_capacity(), 4096u);
    EXPECT_EQ(t.nb_buckets(), 1013u);

    EXPECT_EQ(t.intern("x"), 2u);
    EXPECT_EQ(t.intern("abc"), 4u);
    // Each text takes its length, a zero and its reserve. "x" at 2 takes 2 bytes, so "abc" gets 4;
    // that takes 4, so "de" gets 8; with three reserved bytes it takes 6, and the next text gets
    // 14.
    EXPECT_EQ(t.intern("de", 3), 8u);
    EXPECT_EQ(t.intern("f"), 14u) << "three zero bytes reserved after \"de\"";
    EXPECT_STREQ(t.text(4), "abc");
    EXPECT_STREQ(t.text_unchecked(8), "de");
    // A null text has no symbol and adds nothing, as the count of 5 below confirms: the empty
    // text, "x", "abc", "de" and "f".
    EXPECT_EQ(t.intern(nullptr), 0u);
    EXPECT_EQ(t.add(nullptr), 0u);
    EXPECT_EQ(t.find("ab"), 0u) << "a prefix is another text";
    EXPECT_EQ(t.find("abcd"), 0u);
    EXPECT_EQ(t.nb_symbols(), 5u);
    // The pool is 15 bytes long here. Symbol 15 is the zero that ends "f" and so reads as an empty
    // text; 16 is out of range and gives an empty text too, not null.
    EXPECT_STREQ(t.text(t.pool_size()), "") << "the last byte of the pool";
    EXPECT_STREQ(t.text(t.pool_size() + 1), "") << "beyond the pool";
    EXPECT_STREQ(t.text(0xFFFFFFFFu), "");
}

TEST(SymbolTab, Hash)
{
    SYMBOL_TAB t;
    struct Case {
        const char* text;
        uint32_t bucket;
    };
    // The buckets are taken modulo 1013. Characters count as signed: \xe9 is -23, which is
    // 4294967273 in 32 bits and leaves 236, where an unsigned 233 would stay 233. Changing this
    // would move texts with accents to other buckets.
    for (Case c : {Case{"a", 97}, Case{"ab", 638}, Case{"abc", 174}, Case{"\xe9", 236}, Case{"", 0}})
        EXPECT_EQ(t.hash(c.text), c.bucket) << c.text;
}

TEST(SymbolTab, InternFindsAddDuplicates)
{
    SYMBOL_TAB t;
    uint32_t s = t.intern("caf\xe9");
    EXPECT_EQ(t.intern("caf\xe9"), s);
    EXPECT_EQ(t.nb_symbols(), 2u);
    // Unlike intern, add does not look for the text first: it makes a second symbol for it, and
    // find then returns the newer one.
    uint32_t d = t.add("caf\xe9");
    EXPECT_NE(d, s);
    EXPECT_EQ(t.find("caf\xe9"), d);
    EXPECT_EQ(t.nb_symbols(), 3u);
    // Many texts in few chains: every one found again.
    // (Built by appending: GCC 12 sees a false overlap in "n" + std::string.)
    auto numbered = [](int i) { return std::string("n").append(std::to_string(i)); };
    // With their zeros these texts need 16890 bytes, so the pool grows past its first 4096, and
    // 1013 buckets hold about three of them each on average. Symbols are offsets and stay valid
    // when the pool grows.
    for (int i = 0; i < 3000; ++i)
        t.intern(numbered(i).c_str());
    for (int i = 0; i < 3000; ++i) {
        std::string n = numbered(i);
        ASSERT_STREQ(t.text(t.find(n.c_str())), n.c_str());
    }
}

TEST(SymbolTab, Rename)
{
    SYMBOL_TAB t;
    uint32_t a = t.intern("abc");
    // The reserve is what a later rename may grow into: "xy" has room for 3 characters and "last"
    // for 6, while "abc" keeps its own 3.
    uint32_t b = t.intern("xy", 1);
    uint32_t c = t.intern("last", 2);
    struct Case {
        const char* from;
        const char* to;
        bool done;
    };
    // The rows depend on their order, as each one works on the table left by the row before.
    // "last" has room for 6 characters, so "later" and "laterr" fit in turn and "laterrr", with 7,
    // is refused.
    const Case cases[] = {
        {"abc", "xy", false},                               // the new text exists
        {"nope", "new", false},                             // the old one does not
        {"abc", "abcd", false},                             // no room reserved
        {"abc", "zz", true},       {"xy", "xyz", true},     // one reserved byte
        {"xyz", "wxyz", false},    {"last", "later", true}, // the last text of the pool
        {"later", "laterr", true}, {"laterr", "laterrr", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(t.rename(k.from, k.to), k.done) << k.from << " -> " << k.to;
    // A rename rewrites the text in place, so symbols handed out earlier now read as the new text.
    // The index has to follow: the new text is found and the old one is not.
    EXPECT_STREQ(t.text(a), "zz");
    EXPECT_STREQ(t.text(b), "xyz");
    EXPECT_STREQ(t.text(c), "laterr");
    EXPECT_EQ(t.find("zz"), a);
    EXPECT_EQ(t.find("abc"), 0u);
    EXPECT_EQ(t.find("xyz"), b);
    EXPECT_EQ(t.find("xy"), 0u);
    EXPECT_EQ(t.find("laterr"), c);
    // "last" took 4 characters, a zero and 2 reserved bytes, 7 in all, so the next text starts at
    // c + 7 whatever the renames did inside that room.
    EXPECT_EQ(t.intern("tail"), c + 7) << "renames never move later texts";
    // A shorter text zeroes the rest of the room: the old tail is gone.
    EXPECT_TRUE(t.rename("laterr", "l"));
    EXPECT_EQ(t.find("l"), c);
    EXPECT_EQ(t.find("tail"), c + 7);
}

TEST(SymbolTab, SavedLayoutIsReadBackIdentically)
{
    TempDir dir("symbol_");
    SYMBOL_TAB t;
    uint32_t a = t.intern("ab");
    uint32_t b = t.intern("r\xe9", 2);
    uint32_t c = t.intern("z");
    std::string bytes = saved(t, dir.file("t.bin"));
    // The layout is the pool size in 4 bytes, low byte first (11), the pool itself, and the bucket
    // count (0x03f5 = 1013): 4 + 11 + 4 = 19 bytes. The length is passed because the zeros inside
    // would otherwise end the string early. Neither the chains nor the number of symbols are
    // stored.
    EXPECT_EQ(bytes, std::string("\x0b\0\0\0"
                                 "\0ab\0r\xe9\0\0\0z\0"
                                 "\xf5\x03\0\0",
                                 19));

    BINFILE f;
    ASSERT_TRUE(f.open_read(dir.file("t.bin").c_str()));
    SYMBOL_TAB r;
    // Put in beforehand to show that read replaces the contents and does not add to them.
    r.intern("something else");
    ASSERT_TRUE(r.read(f));
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(r.nb_symbols(), 4u);
    EXPECT_EQ(r.find(""), 1u);
    EXPECT_EQ(r.find("ab"), a);
    EXPECT_EQ(r.find("r\xe9"), b);
    EXPECT_EQ(r.find("z"), c);
    EXPECT_EQ(r.find("something else"), 0u);
    // The reserve is not recorded as a number; it shows in the pool as zeros after the text.
    // "r\xe9" with two spare bytes can therefore grow to 4 characters after reading.
    EXPECT_TRUE(r.rename("r\xe9", "r\xe9\xe9\xe9")) << "reserved room survives the round trip";
    EXPECT_EQ(saved(r, dir.file("u.bin")), std::string("\x0b\0\0\0"
                                                       "\0ab\0r\xe9\xe9\xe9\0z\0"
                                                       "\xf5\x03\0\0",
                                                       19));
    EXPECT_EQ(r.intern("new"), 12u) << "appended after the read pool";

    // The stream form is the same layout.
    std::ostringstream os;
    t.write(os);
    EXPECT_EQ(os.str(), bytes);
    std::istringstream is(os.str());
    SYMBOL_TAB s;
    ASSERT_TRUE(s.read(is));
    EXPECT_EQ(s.find("z"), c);

    // An empty pool is two counts only, and reads back as an empty table.
    SYMBOL_TAB e;
    // clear(true) removes the empty text as well. The bucket count is still written as 1013, and
    // reading the form back gives 0 symbols where a fresh table has 1.
    e.clear(true);
    EXPECT_EQ(saved(e, dir.file("e.bin")), std::string("\0\0\0\0\xf5\x03\0\0", 8));
    BINFILE g;
    ASSERT_TRUE(g.open_read(dir.file("e.bin").c_str()));
    SYMBOL_TAB re;
    ASSERT_TRUE(re.read(g));
    EXPECT_EQ(re.nb_symbols(), 0u);
    EXPECT_EQ(re.find("x"), 0u);
}

TEST(SymbolTab, ATableWithOtherBucketsRebuildsAndAssigns)
{
    // This form has 7 pool bytes and 7 buckets instead of 1013. "abc" is at offset 0 and becomes
    // symbol 1, "de" at offset 4 becomes 5. The texts are spread over the file's bucket count, and
    // no empty text is put in front, as that would shift each symbol by one.
    std::string form("\x07\0\0\0"
                     "abc\0de\0"
                     "\x07\0\0\0",
                     15);
    std::istringstream is(form);
    SYMBOL_TAB r;
    ASSERT_TRUE(r.read(is));
    EXPECT_EQ(r.nb_buckets(), 7u);
    EXPECT_EQ(r.nb_symbols(), 2u);
    EXPECT_EQ(r.find("abc"), 1u) << "a pool without the empty text keeps its offsets";
    EXPECT_EQ(r.find("de"), 5u);
    EXPECT_EQ(r.find(""), 0u);
    SYMBOL_TAB t;
    t.intern("zzz");
    t = r;
    EXPECT_EQ(t.nb_buckets(), 7u);
    EXPECT_EQ(t.find("de"), 5u);
    EXPECT_EQ(t.find("zzz"), 0u);
    // The pool is 7 bytes long, so the next symbol is 8. It goes into t alone; r must not see it.
    EXPECT_EQ(t.intern("f"), 8u);
    EXPECT_EQ(r.find("f"), 0u) << "the copy owns its storage";
    SYMBOL_TAB copy(t);
    EXPECT_EQ(copy.find("f"), 8u);
}

TEST(SymbolTab, DamagedFormsAreRefused)
{
    TempDir dir("symbol_");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each form breaks one rule that reading has to check: a bucket count of 0 leaves a text no
    // bucket, a pool without its final zero lets the last text run on past the end, and sizes of
    // 0xffffffff promise far more than the few bytes present.
    const Case cases[] = {
        {"no buckets", std::string("\x02\0\0\0"
                                   "a\0"
                                   "\0\0\0\0",
                                   10)},
        {"pool without final zero", std::string("\x03\0\0\0"
                                                "abc"
                                                "\xf5\x03\0\0",
                                                11)},
        {"pool beyond the file", std::string("\xff\xff\xff\xff"
                                             "abc\0",
                                             8)},
        {"missing bucket count", std::string("\x02\0\0\0"
                                             "a\0",
                                             6)},
        {"huge bucket count", std::string("\x02\0\0\0"
                                          "a\0"
                                          "\xff\xff\xff\xff",
                                          10)},
        {"empty file", std::string()},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("bad.bin");
        test_common::spit(path, c.bytes);
        BINFILE f;
        ASSERT_TRUE(f.open_read(path.c_str()));
        SYMBOL_TAB t;
        // An earlier text makes it visible that a refused read drops the old contents too, and
        // does not leave them half replaced.
        t.intern("old");
        EXPECT_FALSE(t.read(f)) << c.name;
        // The failure is also recorded in the file object, so a caller who checks only that still
        // notices it.
        EXPECT_FALSE(f.ok()) << c.name;
        // A fresh, usable table is left.
        EXPECT_EQ(t.nb_symbols(), 1u) << c.name;
        EXPECT_EQ(t.intern("a"), 2u) << c.name;
        EXPECT_EQ(t.find("a"), 2u) << c.name;

        // The stream form has to refuse the same bytes, and it also leaves a table with the empty
        // text as symbol 1.
        std::istringstream is(c.bytes);
        SYMBOL_TAB s;
        EXPECT_FALSE(s.read(is)) << c.name;
        EXPECT_EQ(s.find(""), 1u) << c.name;
    }
}

TEST(SymbolTab, Clear)
{
    SYMBOL_TAB t;
    t.intern("a");
    t.intern("b", 4);
    // clear(false) goes back to the state of a fresh table, with the empty text in place and the
    // capacity kept, so numbering starts again at 2.
    t.clear(false);
    EXPECT_EQ(t.nb_symbols(), 1u);
    EXPECT_EQ(t.pool_size(), 1u);
    EXPECT_EQ(t.pool_capacity(), 4096u);
    EXPECT_EQ(t.intern("q"), 2u);

    t.clear(true);
    EXPECT_FALSE(t.has_buckets());
    EXPECT_EQ(t.find("q"), 0u);
    // Without buckets intern gives 0 and does not set the table up again, whereas add does. Code
    // that clears with true cannot go on with intern alone.
    EXPECT_EQ(t.intern("q"), 0u);
    EXPECT_FALSE(t.rename("q", "r"));
    EXPECT_EQ(t.add("q"), 2u) << "add recreates the buckets and the empty text";
    EXPECT_EQ(t.find(""), 1u);
    EXPECT_EQ(t.find("q"), 2u);
}

TEST(SymbolTab, ProcessWideTablesAndGlobalNames)
{
    uint32_t s = name_table.intern("GLOBAL_NAME_TEST");
    EXPECT_EQ(name_table.find("GLOBAL_NAME_TEST"), s);
    EXPECT_EQ(&message_keys(), message_key_table);
    EXPECT_EQ(&message_keys(), &message_keys());

    GLOBAL_NAME g;
    g.set("GLOBAL_NAME_TEST", 42);
    EXPECT_EQ(g.name(), s);
    EXPECT_EQ(g.value(), 42u);
    SYMBOL_TAB other;
    // This text takes symbols 2 to 9 of the other table, so the name lands at 10 there. rekey
    // looks up the text and stores it in the other table, because a symbol means nothing outside
    // its own table.
    other.intern("padding");
    GLOBAL_NAME r = g.rekey(other);
    EXPECT_STREQ(other.text(r.name()), "GLOBAL_NAME_TEST");
    EXPECT_EQ(r.value(), 42u);
    // Symbol 0 has no text to carry over and stays 0.
    EXPECT_EQ(GLOBAL_NAME(0, 3).rekey(other).name(), 0u);
}

} // namespace

namespace {

TEST(SymbolTab, DocumentTextsLiveAsLongAsTheirDocument)
{
    SYMBOL_TAB t;
    const uint32_t tag = t.intern("TAG");
    t.open_document_texts();
    // Between open and close, new texts get symbols marked with TRANSIENT_BIT, which tells them
    // from symbols of the table itself.
    const uint32_t value = t.intern_transient("a value of this document");
    EXPECT_NE(value & SYMBOL_TAB::TRANSIENT_BIT, 0u);
    EXPECT_STREQ(t.text(value), "a value of this document");
    // The table is searched first, so a known text gets its lasting symbol and remains valid after
    // the document is closed.
    EXPECT_EQ(t.intern_transient("TAG"), tag) << "a text the table holds keeps its own symbol";
    EXPECT_EQ(t.intern_transient("a value of this document"), value);
    EXPECT_EQ(t.find("a value of this document"), value) << "lookups see the document's texts";
    const uint32_t before = t.pool_size();
    t.close_document_texts();
    EXPECT_EQ(t.pool_size(), before) << "the table itself kept nothing";
    EXPECT_EQ(t.find("a value of this document"), 0u);
    // A symbol kept beyond its document reads as an empty text, so a late use loses the text but
    // does not reach freed storage.
    EXPECT_STREQ(t.text(value), "");
    EXPECT_STREQ(t.text(tag), "TAG");
    // Outside a document, a value is interned for good.
    const uint32_t kept = t.intern_transient("kept");
    EXPECT_EQ(kept & SYMBOL_TAB::TRANSIENT_BIT, 0u);
    EXPECT_STREQ(t.text(kept), "kept");
}

TEST(SymbolTab, ThePoolLimitRefusesAndRecordsIt)
{
    SYMBOL_TAB t;
    // The fresh pool is 1 byte long, so the limit is 9. "1234567" and its zero take the 8 bytes
    // left, and "x" would need 2 more.
    t.set_pool_limit(t.pool_size() + 8);
    EXPECT_NE(t.intern("1234567"), 0u) << "up to the limit";
    EXPECT_FALSE(t.overflowed());
    const uint32_t size = t.pool_size();
    EXPECT_EQ(t.intern("x"), 0u);
    // A refused text gives 0, the same result as a null text; the flag is what tells the two
    // apart. The pool is left as it was.
    EXPECT_TRUE(t.overflowed());
    EXPECT_EQ(t.pool_size(), size);
    EXPECT_EQ(t.add("y"), 0u);
    // The reserve lets a text in beyond the limit: this one needs 24 bytes when none are left. It
    // is switched off again right after.
    t.use_reserve(true);
    EXPECT_NE(t.intern("the report that says so"), 0u);
    t.use_reserve(false);
    t.clear_overflow();
    EXPECT_FALSE(t.overflowed());

    // A document's texts have the same limit; closing the document frees them.
    SYMBOL_TAB d;
    // The limit leaves 100 bytes. One text of 60 characters takes 61 with its zero, so a second
    // does not fit until closing the document gives the room back.
    d.set_pool_limit(d.pool_size() + 100);
    d.open_document_texts();
    EXPECT_NE(d.intern_transient(std::string(60, 'a').c_str()), 0u);
    EXPECT_EQ(d.intern_transient(std::string(60, 'b').c_str()), 0u);
    EXPECT_TRUE(d.overflowed());
    d.close_document_texts();
    d.clear_overflow();
    d.open_document_texts();
    EXPECT_NE(d.intern_transient(std::string(60, 'b').c_str()), 0u);
    EXPECT_FALSE(d.overflowed());
    d.close_document_texts();
}

TEST(SymbolTab, DropSinceForgetsTheLaterTexts)
{
    SYMBOL_TAB t;
    const uint32_t a = t.intern("alpha");
    const SYMBOL_TAB::MARK mark = t.mark();
    const uint32_t b = t.intern("beta");
    t.intern("gamma");
    t.drop_since(mark);
    EXPECT_EQ(t.find("beta"), 0u);
    EXPECT_EQ(t.find("gamma"), 0u);
    EXPECT_EQ(t.find("alpha"), a);
    // A symbol dropped with the mark is given out again: "beta" and "delta" have the same number.
    // Symbols taken after the mark must be forgotten by their holders as well.
    EXPECT_EQ(t.intern("delta"), b) << "the pool goes on where the mark was";
    EXPECT_STREQ(t.text(b), "delta");
}

TEST(SymbolTab, DropSinceKeepsEveryEarlierTextAndForgetsEveryLaterOne)
{
    // Enough texts for the chains and the index to hold runs of several
    // symbols, the dropped ones mixed with the kept ones; a text renamed
    // since the mark keeps its new text, and a text added twice is dropped
    // with its second symbol only.
    SYMBOL_TAB t;
    std::vector<uint32_t> kept;
    for (int i = 0; i < 1500; ++i)
        kept.push_back(t.intern(("k" + std::to_string(i)).c_str(), i == 7 ? 4 : 0));
    const SYMBOL_TAB::MARK mark = t.mark();
    for (int i = 0; i < 2500; ++i)
        t.intern(("d" + std::to_string(i)).c_str());
    // Until the drop this newer symbol hides the first one in lookups. Dropping it has to bring
    // kept[3] back.
    const uint32_t twice = t.add("k3");
    ASSERT_TRUE(t.rename("k7", "r7"));
    t.drop_since(mark);
    for (int i = 0; i < 1500; ++i) {
        if (i != 7) {
            EXPECT_EQ(t.find(("k" + std::to_string(i)).c_str()), kept[i]) << i;
        }
    }
    EXPECT_EQ(t.find("r7"), kept[7]);
    EXPECT_EQ(t.find("k7"), 0u);
    EXPECT_EQ(t.find("k3"), kept[3]);
    EXPECT_NE(twice, kept[3]);
    for (int i = 0; i < 2500; ++i)
        EXPECT_EQ(t.find(("d" + std::to_string(i)).c_str()), 0u) << i;
    // The dropped room takes new texts, each found again.
    std::vector<uint32_t> again;
    for (int i = 0; i < 2500; ++i)
        again.push_back(t.intern(("n" + std::to_string(i)).c_str()));
    for (int i = 0; i < 2500; ++i)
        EXPECT_EQ(t.find(("n" + std::to_string(i)).c_str()), again[i]) << i;
    // The count returns to the mark's value on the drop, including the symbol added twice, so
    // exactly the 2500 new texts come on top.
    EXPECT_EQ(t.nb_symbols(), mark.symbols + 2500);
}

} // namespace
