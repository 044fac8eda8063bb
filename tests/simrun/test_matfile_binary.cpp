// Binary matrix files: the exact bytes written, the layout as a whole file
// (every written file is a plain sequence of well-formed version 4
// matrices), and damaged or truncated files.
#include "tests/simrun/matfile_fixture.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>

namespace {

// Joins four bytes, lowest first in the file, from the highest down, so the result does not depend
// on the byte order of the machine. The cast to unsigned char keeps a byte of 0x80 or more from
// spreading its sign over the higher bits. The caller must make sure that four bytes are there.
int32_t le32(const std::string& b, size_t at)
{
    uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = u << 8 | static_cast<unsigned char>(b[at + k]);
    return static_cast<int32_t>(u);
}

// Works like le32 with eight bytes, then copies the bit pattern into a double. Converting the
// integer by a cast would give its numeric value instead of the number stored.
double leDouble(const std::string& b, size_t at)
{
    uint64_t u = 0;
    for (int k = 7; k >= 0; --k)
        u = u << 8 | static_cast<unsigned char>(b[at + k]);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Builds the 20 bytes that precede a matrix name: five 32-bit words, lowest byte first, whatever
// the machine. Type 51 starts with the bytes 33 00 00 00 in hexadecimal. The name length counts
// the closing NUL, so "t" needs 2.
std::string header(int32_t type, int32_t mrows, int32_t ncols, int32_t imag, int32_t namelen)
{
    std::string h;
    for (int32_t v : {type, mrows, ncols, imag, namelen})
        for (int k = 0; k < 4; ++k)
            h += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k) & 0xff);
    return h;
}

// The reverse of leDouble. The value 1 becomes six zero bytes followed by f0 and 3f in
// hexadecimal.
std::string doubleBytes(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    std::string s;
    for (int k = 0; k < 8; ++k)
        s += static_cast<char>(u >> (8 * k) & 0xff);
    return s;
}

// Walks a whole file as a sequence of version 4 matrices of the codes this
// library writes; returns the names found, or fails on the first flaw.
::testing::AssertionResult isVersion4File(const std::string& b, std::vector<std::string>* names)
{
    // Position of the next matrix. It is moved only after a check that the bytes it passes exist,
    // so it never exceeds the file size and the unsigned differences below cannot wrap round.
    size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 20)
            return ::testing::AssertionFailure() << "cut header at " << at;
        const int32_t type = le32(b, at), mrows = le32(b, at + 4), ncols = le32(b, at + 8);
        const int32_t imag = le32(b, at + 12), namelen = le32(b, at + 16);
        // The codes stand for doubles (0), floats (10), 32-bit integers (20) and text (51). Others
        // that the reader accepts, such as 1 for text held as doubles, fail here because the
        // writer has no use for them.
        if (type != 0 && type != 10 && type != 20 && type != 51)
            return ::testing::AssertionFailure() << "type code " << type << " at " << at;
        if (imag != 0 || mrows < 0 || ncols < 0 || namelen < 1)
            return ::testing::AssertionFailure() << "header fields at " << at;
        at += 20;
        // The length is tested first, so that the look at the last byte of the name stays inside
        // the file. That byte must be NUL and no earlier one may be: "row" with length 4 has to
        // measure 3.
        if (b.size() - at < static_cast<size_t>(namelen) || b[at + namelen - 1] != '\0' ||
            std::strlen(b.c_str() + at) != static_cast<size_t>(namelen - 1))
            return ::testing::AssertionFailure() << "name at " << at;
        // Names are appended and the list is not cleared, so callers pass a fresh one. An empty
        // file succeeds with no name added; a caller that expects certain matrices must compare
        // the list too.
        names->push_back(b.substr(at, namelen - 1));
        at += namelen;
        const size_t width = type == 0 ? 8 : type == 51 ? 1 : 4;
        // The width is a size_t, so the product is formed in that type and not in 32-bit integers.
        // Five by three doubles give 8 * 5 * 3 = 120 bytes.
        const size_t bytes = width * mrows * ncols;
        if (b.size() - at < bytes)
            return ::testing::AssertionFailure() << "data of " << names->back();
        at += bytes;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MatfileTest, TextMatrixBytesColumnByColumnWithPadding)
{
    amatHandle t;
    makeChar(t.get(), "t", {"ab", "", "abcd"});
    const std::string file = path("t.mat");
    ASSERT_EQ(amatWriteMatrix(file.c_str(), 1, *t), 0);
    const std::string b = slurp(file);
    // The longest row sets the width of 4, and shorter rows are filled with blanks. Read in
    // threes, the data are the columns: "a a", "b b", "  c" and "  d", with the empty second row
    // in the middle of each.
    EXPECT_EQ(b, header(51, 3, 4, 0, 2) + std::string("t\0", 2) + "a ab b  c  d");
    amatHandle back;
    ASSERT_EQ(amatReadMatrix(file.c_str(), back.get()), 0) << message();
    EXPECT_EQ(back->type, charMatrix);
    EXPECT_EQ(back->ncol, 4);
    auto** rows = static_cast<char**>(back->data);
    EXPECT_STREQ(rows[0], "ab");
    // The blanks that filled the row are trimmed on reading, and a row with nothing left comes
    // back as a null address, not as an empty string.
    EXPECT_EQ(rows[1], nullptr);
    EXPECT_STREQ(rows[2], "abcd");

    // Row storage of the caller: an empty row leaves a null address there too,
    // whatever the slot held before.
    char stale[] = "stale";
    char* given[3] = {stale, stale, stale};
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatrix m;
    amatSet(nullptr, 3, 4, charMatrix, given, &m);
    ASSERT_EQ(amatGetNext(&in, &m), 0) << message();
    amatGetClose(&in);
    EXPECT_STREQ(given[0], "ab");
    EXPECT_EQ(given[1], nullptr);
    EXPECT_STREQ(given[2], "abcd");
    // The row array lies on the stack, so m is a plain amatrix and not a handle. The reader put
    // newly allocated rows into the slots and a name into m, and these are released one by one;
    // the slot of the empty row is null and needs nothing.
    std::free(given[0]);
    std::free(given[2]);
    std::free(m.name);
}

TEST_F(MatfileTest, PadCharacterAndTrimFlag)
{
    amatHandle t;
    makeChar(t.get(), "t", {"ab", "abc"});
    const std::string file = path("p.mat");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 1, nullptr, nullptr, nullptr, &out), 0);
    // The pad character replaces the blank, so the short row is stored as "ab" and a NUL. The
    // header gives 3 by 2, the width first, because the two rows are stored transposed.
    ASSERT_EQ(amatPutPad(&out, *t, '\0'), 0);
    amatPutClose(&out);
    // Transposed: row by row, each padded to the width.
    EXPECT_EQ(slurp(file), header(51, 3, 2, 0, 2) + std::string("t\0ab\0abc", 8));
}

TEST_F(MatfileTest, TransposedDoublesAreStoredRowByRow)
{
    amatHandle d;
    makeNumeric(d.get(), "d", doubleMatrix, 2, 3, {1, 2, 3, 4, 5, 6});
    const std::string file = path("d.mat");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 1, "K", "1", "x", &out), 0);
    ASSERT_EQ(amatPut(&out, *d), 0);
    amatPutClose(&out);
    const std::string b = slurp(file);
    std::vector<std::string> names;
    ASSERT_TRUE(isVersion4File(b, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Aclass", "d"}));
    // The class matrix is stored as it is: 4 rows of width 8 ("binTrans").
    EXPECT_EQ(le32(b, 0), 51);
    EXPECT_EQ(le32(b, 4), 4);
    EXPECT_EQ(le32(b, 8), 8);
    // Skips the class matrix: 20 bytes of header, 7 for "Aclass" with its NUL, and 4 * 8
    // characters of data, 59 bytes in all.
    const size_t at = 20 + 7 + 32;
    EXPECT_EQ(b.substr(at), header(0, 3, 2, 0, 2) + std::string("d\0", 2) + doubleBytes(1) + doubleBytes(2) +
                                doubleBytes(3) + doubleBytes(4) + doubleBytes(5) + doubleBytes(6));
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "K", nullptr, &in), 0);
    // The reader learns the layout from the class matrix and undoes it, so the matrix comes back
    // as 2 by 3 although the file says 3 by 2.
    EXPECT_EQ(in.transposed, 1);
    amatHandle back;
    ASSERT_EQ(amatGetNext(&in, back.get()), 0);
    EXPECT_TRUE(sameMatrix(*d, *back));
    amatGetClose(&in);
}

TEST_F(MatfileTest, RowAppendRewritesTheHeader)
{
    const std::string file = path("r.mat");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 1, nullptr, nullptr, nullptr, &out), 0);
    ASSERT_EQ(amatPutRinit(&out, "row", 5, doubleMatrix), 0);
    // The header is complete before the first row, with a count of 0. In the transposed layout a
    // row of the caller is a column on file, so the row length 5 comes first and the second field
    // grows with each row appended.
    EXPECT_EQ(slurp(file), header(0, 5, 0, 0, 4) + std::string("row\0", 4));
    for (int r = 0; r < 3; ++r) {
        const double v[5] = {r + 0.5, 1, 2, 3, 4};
        ASSERT_EQ(amatPutRdouble(&out, v), 0);
    }
    const std::string b = slurp(file); // complete before the close
    EXPECT_EQ(b.substr(0, 20), header(0, 5, 3, 0, 4));
    EXPECT_EQ(b.size(), 24u + 15 * 8);
    // The name takes 4 bytes, so the data start at 24. Element 10 is the first of the third row, 2
    // + 0.5.
    EXPECT_EQ(leDouble(b, 24 + 10 * 8), 2.5);
    ASSERT_EQ(amatPutRclose(&out), 0);
    amatPutClose(&out);
    std::vector<std::string> names;
    EXPECT_TRUE(isVersion4File(slurp(file), &names));

    // Floats declared, doubles given: the values are rounded, never overread.
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 1, nullptr, nullptr, nullptr, &out), 0);
    ASSERT_EQ(amatPutRinit(&out, "f", 2, realMatrix), 0);
    const double d[2] = {0.5, 1.25};
    ASSERT_EQ(amatPutRdouble(&out, d), 0);
    ASSERT_EQ(amatPutRclose(&out), 0);
    amatPutClose(&out);
    // The header and "f" with its NUL take 22 bytes, and the two values take 4 bytes each, not the
    // 8 of the doubles given.
    EXPECT_EQ(slurp(file).size(), 22u + 8);
}

// A row that cannot be written whole (here: the file may not grow past two
// rows and a half) leaves the file valid up to its last whole row: what was
// written of the row goes and the header counts the rows on file; the next
// row, once it can be written, follows the last whole one.
TEST_F(MatfileTest, AFailedRowLeavesTheFileValidUpToItsLastWholeRow)
{
    for (const int32_t type : {doubleMatrix, realMatrix}) {
        const size_t width = type == doubleMatrix ? 8 : 4, row = 5 * width;
        const std::string file = path("cut.mat");
        amatOutFile out;
        ASSERT_EQ(amatPutOpen(file.c_str(), 1, 1, nullptr, nullptr, nullptr, &out), 0);
        ASSERT_EQ(amatPutRinit(&out, "row", 5, type), 0);
        const size_t start = slurp(file).size();
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit cut = old;
        // Puts the limit in the middle of the third row. With doubles a row has 40 bytes and the
        // data start at 24, so writing stops at 24 + 80 + 20 = 124. Only the soft limit is
        // lowered, which lets the test raise it again afterwards.
        cut.rlim_cur = start + 2 * row + row / 2;
        // A write past the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored the write just fails and the library can report it, so this has to come before
        // the limit is set.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
        // The results are kept and checked later. An ASSERT that failed inside the loop would
        // leave the test with the limit still in force for everything that runs after it.
        int written[3];
        for (int r = 0; r < 3; ++r) {
            const double v[5] = {r + 0.5, 1, 2, 3, 4};
            written[r] = amatPutRdouble(&out, v);
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(written[0], 0);
        EXPECT_EQ(written[1], 0);
        EXPECT_EQ(written[2], amatError);
        EXPECT_NE(message().find("Error when writing row 3 of matrix \"row\" row-wise"), std::string::npos)
            << message();
        std::string b = slurp(file);
        // The half row that did reach the file is gone again, which leaves two whole rows, and the
        // header must agree with that count.
        EXPECT_EQ(b.size(), start + 2 * row);
        EXPECT_EQ(b.substr(0, 20), header(type == doubleMatrix ? 0 : 10, 5, 2, 0, 4));

        // With the limit lifted, the same open file takes another row. It must land where the
        // failed one began, at start + 2 * row, and bring the count to 3.
        const double v[5] = {9.5, 1, 2, 3, 4};
        ASSERT_EQ(amatPutRdouble(&out, v), 0);
        b = slurp(file);
        EXPECT_EQ(b.size(), start + 3 * row);
        EXPECT_EQ(b.substr(0, 20), header(type == doubleMatrix ? 0 : 10, 5, 3, 0, 4));
        if (type == doubleMatrix) {
            EXPECT_EQ(leDouble(b, start + 2 * row), 9.5);
        }
        ASSERT_EQ(amatPutRclose(&out), 0);
        amatPutClose(&out);
        std::vector<std::string> names;
        EXPECT_TRUE(isVersion4File(slurp(file), &names));
    }
}

TEST_F(MatfileTest, WrittenFilesAreWellFormedVersion4)
{
    // Both layouts hold the same matrices, among them a text row that is null and a 0 by 0 matrix,
    // which has a header and a name but no data.
    for (int bstruct : {0, 1}) {
        amatHandle i, f, d, c, rr, dr, e;
        makeNumeric(i.get(), "i", integerMatrix, 2, 2, {1, -2, 3, 4});
        makeNumeric(f.get(), "f", realMatrix, 1, 3, {1, 2, 3});
        makeNumeric(d.get(), "d", doubleMatrix, 3, 1, {1, 2, 3});
        makeChar(c.get(), "c", {"one", nullptr, "three"});
        makeNumeric(rr.get(), "rr", realRowMatrix, 2, 1, {1, 2});
        makeNumeric(dr.get(), "dr", doubleRowMatrix, 1, 2, {1, 2});
        makeNumeric(e.get(), "e", doubleMatrix, 0, 0, {});
        const std::string file = path("w.mat");
        amatOutFile out;
        ASSERT_EQ(amatPutOpen(file.c_str(), 1, bstruct, "K", "1", "desc", &out), 0);
        for (auto* m : {i.get(), f.get(), d.get(), c.get(), rr.get(), dr.get(), e.get()})
            ASSERT_EQ(amatPut(&out, *m), 0);
        // Appending by rows needs the transposed layout, where the values of a row lie together
        // and a new row goes at the end. In the other layout the call returns 1, and "last" is
        // then missing from the expected names.
        ASSERT_EQ(amatPutRinit(&out, "last", 2, doubleMatrix), bstruct ? 0 : 1);
        if (bstruct) {
            const double v[2] = {1, 2};
            ASSERT_EQ(amatPutRdouble(&out, v), 0);
            ASSERT_EQ(amatPutRclose(&out), 0);
        }
        amatPutClose(&out);
        std::vector<std::string> names;
        EXPECT_TRUE(isVersion4File(slurp(file), &names));
        std::vector<std::string> expected = {"Aclass", "i", "f", "d", "c", "rr", "dr", "e"};
        if (bstruct)
            expected.push_back("last");
        EXPECT_EQ(names, expected);
    }
}

TEST_F(MatfileTest, DamagedBinaryHeadersGiveCodesAndMessages)
{
    const std::string file = path("bad.mat");
    const std::string x = std::string("x\0", 2);
    // Each case names the code and a part of the message. The digits of the type code are judged
    // one by one: 52 has the type flag 2 in its last digit, 30 the precision flag 3 in its tens.
    // Element counts must be formed in more than 32 bits: 65536 * 65536 is reported as 4294967296
    // and not as 0.
    struct Case {
        std::string bytes;
        int code;
        const char* text;
    } cases[] = {
        {header(1000, 1, 1, 0, 2) + x + doubleBytes(1), amatReadError, "The file has incorrect format"},
        {header(30, 1, 1, 0, 2) + x + "abcd", amatReadError,
         "Wrong precision flag (= 3) of numeric matrix \"x\""},
        {header(52, 1, 1, 0, 2) + x + "a", amatReadError, "Wrong type flag (= 2) of matrix \"x\""},
        {header(11, 1, 1, 0, 2) + x + "abcd", amatReadError,
         "Wrong precision flag (= 1) of character matrix"},
        {header(0, 1, 1, 1, 2) + x + doubleBytes(1) + doubleBytes(2), amatReadError, "has an imaginary part"},
        {header(0, -1, 1, 0, 2) + x, amatReadError, "Wrong row dimension (= -1)"},
        {header(0, 1, -3, 0, 2) + x, amatReadError, "Wrong column dimension (= -3)"},
        {header(0, 65536, 65536, 0, 2) + x + doubleBytes(1), amatReadError,
         "not possible to allocate storage for\n4294967296 numeric"},
        {header(51, 2147483647, 2, 0, 2) + x + "ab", amatReadError,
         "not possible to allocate storage for\n4294967294 characters"},
        {header(0, 1, 1, 0, 2000000000) + x, amatReadError,
         "storage for\nthe matrix name (length = 2000000000)\n:End-Of-File reached."},
        {header(0, 1, 1, 0, 5) + "ab", amatReadError, "End-Of-File reached."},
        // Data cut short: more than the file holds is never allocated.
        {header(0, 1, 2, 0, 2) + x + doubleBytes(1), amatReadError,
         "allocate storage for\n2 numeric elements"},
        {header(51, 1, 3, 0, 2) + x + "a", amatReadError, "allocate storage for\n3 characters"},
        {header(1, 1, 1, 0, 2) + x + doubleBytes(1e300), amatReadError, "character code out of range"},
        {header(0, 1, 1, 0, 2).substr(0, 11), amatReadError, "End-Of-File reached."},
        {"", amatEndOfFile, "End-Of-File reached."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spit(file, c.bytes);
        // Opened by hand so that an empty file reaches the header reader too.
        amatInFile in{};
        in.file = std::fopen(file.c_str(), "rb");
        in.format = 1;
        in.name = dupText("bad.mat");
        amatHandle m;
        // An end of file before the first header byte gives amatEndOfFile, the normal end of a
        // sequence, while one after 11 of the 20 bytes is a read error.
        EXPECT_EQ(amatGetNext(&in, m.get()), c.code);
        EXPECT_NE(message().find(c.text), std::string::npos) << message();
        // Also after a failure in the middle of the data the matrix holds no storage.
        EXPECT_EQ(m->data, nullptr);
        amatGetClose(&in);
    }
}

TEST_F(MatfileTest, BinaryHeaderVariantsThatAreAccepted)
{
    const std::string file = path("ok.mat");
    // Text as one double per character, the empty name, a skipped name tail.
    std::string b = header(1, 1, 2, 0, 2) + std::string("t\0", 2) + doubleBytes('h') + doubleBytes('i');
    // A name length of 0 means that not even a NUL is stored, so the data byte "z" follows the
    // header directly.
    b += header(51, 1, 1, 0, 0) + "z";
    b += header(20, 1, 1, 0, 151) + std::string(150, 'n') + '\0' + std::string("\x07\0\0\0", 4);
    spit(file, b);
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle t, z, n;
    ASSERT_EQ(amatGetNext(&in, t.get()), 0) << message();
    EXPECT_EQ(rowText(*t, 0), "hi");
    ASSERT_EQ(amatGetNext(&in, z.get()), 0) << message();
    EXPECT_STREQ(z->name, "");
    EXPECT_EQ(rowText(*z, 0), "z");
    // The name on file has 150 letters. A matrix that asks for the first 100 of them is served, so
    // the tail does not count in the comparison, yet it must be passed over for the value 7 to be
    // found.
    n->name = dupText(std::string(100, 'n').c_str());
    ASSERT_EQ(amatGetNext(&in, n.get()), 0) << message();
    EXPECT_EQ(elementAt(*n, 0, 0), 7);
    amatGetClose(&in);
}

// Every prefix of a good file, and files with single bytes changed, read
// without a fault: each read ends in a code and a message.
TEST_F(MatfileTest, TruncatedAndCorruptedFilesNeverFault)
{
    // The format doubles as the layout flag, so the text file is written untransposed and the
    // binary one transposed.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string file = path("good.mat");
        amatHandle i, d, c;
        makeNumeric(i.get(), "i", integerMatrix, 2, 2, {1, -2, 3, 4});
        makeNumeric(d.get(), "d", doubleMatrix, 2, 2, {0.5, 2, 1e-3, 4});
        makeChar(c.get(), "c", {"one", "", "three"});
        amatOutFile out;
        ASSERT_EQ(amatPutOpen(file.c_str(), format, format, "K", "1", "x", &out), 0);
        for (auto* m : {i.get(), d.get(), c.get()})
            ASSERT_EQ(amatPut(&out, *m), 0);
        amatPutClose(&out);
        const std::string good = slurp(file);
        const std::string cut = path("cut.mat");
        // Writes the bytes to a second file and reads until a call gives a code other than 0;
        // returns that code and the number of matrices read before it. If opening fails, the loop
        // is skipped, but a message is still expected and the file object is still closed.
        auto readAll = [&](const std::string& bytes) {
            spit(cut, bytes);
            amatInFile in;
            int rc = amatGetOpen(cut.c_str(), "K", "1", &in);
            int matrices = 0;
            while (rc == 0) {
                amatHandle m;
                rc = amatGetNext(&in, m.get());
                matrices += rc == 0;
            }
            EXPECT_FALSE(message().empty());
            amatGetClose(&in);
            return std::make_pair(rc, matrices);
        };
        // The undamaged file sets the measure: three matrices, then code 3 for the end of the
        // file.
        EXPECT_EQ(readAll(good), std::make_pair(3, 3));
        for (size_t n = 0; n < good.size(); ++n) {
            const auto [rc, count] = readAll(good.substr(0, n));
            EXPECT_GE(rc, 1) << n;
            EXPECT_LE(count, 3) << n;
        }
        // A fixed start value makes the damage the same in every run, so a failing round can be
        // repeated. The unsigned arithmetic wraps round by definition.
        uint32_t seed = 12345;
        for (int round = 0; round < 400; ++round) {
            std::string bad = good;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The position comes from the middle bits and the new value from the top eight. A
                // round changes three bytes at most, since positions may coincide or a byte may
                // get the value it had.
                bad[(seed >> 8) % bad.size()] = static_cast<char>(seed >> 24);
            }
            // The result is not compared, because a changed digit or data byte can still make a
            // readable file. What counts is that reading ends and leaves a message.
            readAll(bad);
        }
    }
}
