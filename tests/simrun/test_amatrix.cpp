// Matrix-file library: round trips in both forms, opening and class checks,
// reading with constraints and type requests, list reading, row-wise writing
// and the text-matrix helpers.
#include "tests/simrun/matfile_fixture.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/common/full_disk.h"

namespace {

// Drives the matrix-file library through its C-style calls and checks return codes, messages and
// file contents. Most tests write a file, either with amatPut or as literal text through spit,
// open it with amatGetOpen and read it in file order with amatGetNext or one of the list readers.
// The record handed to a read is request and result at once: name, type and dimensions set
// beforehand restrict what is accepted, and the read then replaces them with what it found. Tests
// that supply their own storage use a plain amatrix instead of an amatHandle and release the
// pieces themselves. The last two tests work on text matrices in memory, without a file.
struct Form {
    int format;
    int bstruct;
    const char* label;
};
// Text with bstruct 1 is not in this table; RowWiseWritingIsReadableAfterEveryRow covers that
// pairing.
const Form forms[] = {{0, 0, "text"}, {1, 0, "binNormal"}, {1, 1, "binTrans"}};

// The letters repeat after 26, so longName(28) ends in "ab". A shorter name is a prefix of a
// longer one: the first 100 characters of longName(150) equal longName(100).
std::string longName(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

} // namespace

TEST_F(MatfileTest, EveryTypeReadsBackEqualInEveryForm)
{
    // The largest double leaves no room for rounding in the text form: cut to 16 digits it becomes
    // 1.797693134862316e308, which is beyond the range and could not be read back.
    const double big = std::numeric_limits<double>::max();
    const std::string name100 = longName(100);
    for (const Form& form : forms) {
        SCOPED_TRACE(form.label);
        amatHandle ints, floats, doubles, wide, chars, frows, drows, emptyNum, emptyChar, named;
        // Both ends of the 32-bit range are included; -2147483647.0 - 1 is -2147483648.
        makeNumeric(ints.get(), "ints", integerMatrix, 2, 3,
                    {0, -1, 2147483647, -2147483647.0 - 1, 7, 100000});
        makeNumeric(floats.get(), "floats", realMatrix, 2, 3,
                    {0.1, -2.5, 1e-30, 3.4028234e38, 100000, 12345.678});
        makeNumeric(doubles.get(), "doubles", doubleMatrix, 3, 2,
                    {
                        0.1,
                        2,
                        -1e-300,
                        3,
                        big,
                        99999,
                    });
        // 5e-324 is the smallest positive double, so a conversion that treats underflow as an
        // error or flushes it to zero would not reproduce this row.
        makeNumeric(wide.get(), "wide", doubleMatrix, 1, 9,
                    {1.5, 2, 3.25, 12345678, -4, 1.0 / 3, 9999999, -0.0, 5e-324});
        // A null row and bytes above the ASCII range have to survive too, as does a row with a
        // blank inside it.
        makeChar(chars.get(), "chars", {"ab", nullptr, "abcd", "\xe9t\xe9", "x y"});
        makeNumeric(frows.get(), "frows", realRowMatrix, 2, 2, {1.25f, -3, 0.1, 7});
        makeNumeric(drows.get(), "drows", doubleRowMatrix, 2, 2, {1.0 / 7, -3, 1e200, 7});
        // The matrix has columns but no rows, so it holds no elements; the reading loop below
        // expects a separate return code for it.
        makeNumeric(emptyNum.get(), "emptyNum", doubleMatrix, 0, 4, {});
        makeChar(emptyChar.get(), "emptyChar", {});
        makeNumeric(named.get(), name100.c_str(), integerMatrix, 1, 1, {42});
        amatrix* all[] = {ints.get(),  floats.get(), doubles.get(),  wide.get(),      chars.get(),
                          frows.get(), drows.get(),  emptyNum.get(), emptyChar.get(), named.get()};

        // The path is the same in each round. Matrices left over from the round before would show
        // up in the reads below, at the latest in the end-of-file check.
        const std::string file = path("m.mat");
        amatOutFile out;
        ASSERT_EQ(amatPutOpen(file.c_str(), form.format, form.bstruct, "Test", "2.0", "what", &out), 0);
        for (amatrix* m : all)
            ASSERT_EQ(amatPut(&out, *m), 0) << message();
        amatPutClose(&out);

        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "Test", "2.0", &in), 0) << message();
        EXPECT_EQ(in.format, form.format);
        EXPECT_EQ(in.transposed, form.bstruct);
        for (amatrix* m : all) {
            amatHandle back;
            // The row types have to be asked for: an untyped request yields plain realMatrix or
            // doubleMatrix, as RequestedTypesFollowTheFilePrecision shows, and the type check for
            // frows and drows would fail.
            back->type = m->type;
            const bool empty = m->nrow == 0;
            // amatNoElements is a result and not a broken read: the file position moves on, and
            // the matrices stored after the empty ones are still read correctly.
            ASSERT_EQ(amatGetNext(&in, back.get()), empty ? amatNoElements : amatOk)
                << m->name << ": " << message();
            EXPECT_EQ(back->type, m->type) << m->name;
            // The 4 columns of emptyNum are not handed back: a matrix without elements comes back
            // as 0 by 0, so it cannot be compared with sameMatrix.
            if (empty)
                EXPECT_EQ(back->nrow + back->ncol, 0);
            else
                EXPECT_TRUE(sameMatrix(*m, *back)) << m->name;
        }
        amatHandle none;
        EXPECT_EQ(amatGetNext(&in, none.get()), amatEndOfFile);
        amatGetClose(&in);
    }
}

TEST_F(MatfileTest, BinaryKeepsNamesLongerThanTheTextFormAllows)
{
    // The name is 50 characters longer than the longest one in the round trip above, and
    // sameMatrix compares against the matrix that carries the full name.
    const std::string name = longName(150);
    amatHandle m;
    makeNumeric(m.get(), name.c_str(), doubleMatrix, 1, 2, {1, 2});
    const std::string file = path("long.mat");
    ASSERT_EQ(amatWriteMatrix(file.c_str(), 1, *m), 0);
    amatHandle back;
    ASSERT_EQ(amatReadMatrix(file.c_str(), back.get()), 0) << message();
    EXPECT_TRUE(sameMatrix(*m, *back));
    // Asked for by its first 100 characters, it is found.
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle asked;
    asked->name = dupText(name.substr(0, 100).c_str());
    EXPECT_EQ(amatGetNext(&in, asked.get()), 0) << message();
    amatGetClose(&in);
}

TEST_F(MatfileTest, OpeningChecksFormClassAndVersion)
{
    const std::string file = path("c.mat");
    // A null version means that the version is not checked: the same file with version 1 opens
    // with null and is refused with "2". The class "NoClass" lifts the class check, so a file that
    // starts with an ordinary int matrix opens. The text is a fragment expected in the message,
    // null when the open succeeds.
    struct Case {
        const char* content;
        const char* cls;
        const char* version;
        int code;
        const char* text;
    } cases[] = {
        {"#2\n", "A", nullptr, amatUnusableFile, "\"#1\" expected, but \"#2\" found"},
        {"#", "A", nullptr, amatReadError, "End-Of-File reached."},
        {"", "A", nullptr, amatUnusableFile, "Error reading first character"},
        {"#1\nchar Aclass(3,1)\nA\n1\nd\n", "A", nullptr, 0, nullptr},
        {"#1\nchar Aclass(3,1)\nA\n1\nd\n", "B", nullptr, amatWrongContent,
         "does not correspond to\nthe required class name (= \"B\")"},
        {"#1\nchar Aclass(3,1)\nA\n1\nd\n", "A", "2", amatWrongVersion, "the version number  (= \"1\")"},
        {"#1\nchar class(2,1)\nA\n1\n", "A", nullptr, amatUnusableFile, "has less than 3 rows"},
        {"#1\nchar other(3,1)\nA\n1\nd\n", "A", nullptr, amatWrongContent,
         "has not the name \"class\" or \"Aclass\""},
        {"#1\nint Aclass(1,1)\n5\n", "A", nullptr, amatError, "should be of type \"char\""},
        {"#1\nint data(1,1)\n5\n", "NoClass", nullptr, 0, nullptr},
        {"#1\n", "A", nullptr, amatReadError, "End-of-File reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        spit(file, c.content);
        amatInFile in;
        EXPECT_EQ(amatGetOpen(file.c_str(), c.cls, c.version, &in), c.code);
        if (c.text) {
            EXPECT_NE(message().find(c.text), std::string::npos) << message();
        }
        // A failed open leaves no stream behind, a successful one does. The close that follows is
        // called in both situations and has to cope with a null stream.
        EXPECT_EQ(in.file == nullptr, c.code != 0);
        amatGetClose(&in);
    }
    amatInFile in;
    EXPECT_EQ(amatGetOpen(path("missing").c_str(), "A", nullptr, &in), amatUnusableFile);
    EXPECT_NE(message().find("Not possible to open file"), std::string::npos);
    // The fill pattern makes in.file a non-null garbage pointer. The open therefore has to reset
    // the record even when it gives up on its null argument, or the close below would work on that
    // pointer.
    std::memset(static_cast<void*>(&in), 0xA5, sizeof in); // a record never initialised
    EXPECT_EQ(amatGetOpen(nullptr, "A", nullptr, &in), amatNullArgument);
    EXPECT_EQ(message(), "Unexpected null-pointer");
    EXPECT_EQ(in.file, nullptr); // left closed: closing it again is harmless
    amatGetClose(&in);
}

TEST_F(MatfileTest, ClassRowsCanBeTakenOver)
{
    const std::string file = path("c.mat");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 0, "Kind", nullptr, "a description", &out), 0);
    // No matrix is put, yet the class rows are on the file: opening with a class name is enough to
    // write them.
    amatPutClose(&out);
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "Kind", nullptr, &in), 0) << message();
    EXPECT_EQ(in.transposed, 0);
    // Taking a text hands its ownership to the caller. The description is still usable after
    // amatGetClose and is released with free; the version is null here, so there is nothing to
    // release.
    char* version = amatTakeVersion(&in);
    char* description = amatTakeDescription(&in);
    EXPECT_EQ(version, nullptr); // written as an empty row
    EXPECT_STREQ(description, "a description");
    amatGetClose(&in);
    std::free(description);
}

TEST_F(MatfileTest, ReadChecksTypeAndDimensionConstraints)
{
    const std::string file = path("d.txt");
    spit(file, "#1\ndouble x(2,3)\n1 2 3\n4 5 6\nchar t(1,2)\nab\n");
    // A dimension of 0 accepts any size, a positive one must match exactly and a negative one is
    // an upper limit. For x(2,3), -2 rows is accepted, while -1 is refused with "<= 1 required".
    // The integerMatrix cases fail on the dimension and not on the type, since a double matrix may
    // be read as integer.
    struct Case {
        int32_t type, nrow, ncol;
        int code;
        const char* text;
    } cases[] = {
        {doubleMatrix, 2, 3, 0, nullptr},
        {doubleMatrix, -2, -3, 0, nullptr},
        {integerMatrix, 3, 0, amatWrongContent, "because row dimension = 3 required."},
        {integerMatrix, 0, 2, amatWrongContent, "because column dimension = 2 required."},
        {integerMatrix, -1, 0, amatWrongContent, "because row dimension <= 1 required."},
        {integerMatrix, 0, -2, amatWrongContent, "because column dimension <= 2 required."},
        {charMatrix, 0, 0, amatWrongContent, "should be of type \"char\" and not of type \"double\""},
    };
    for (const Case& c : cases) {
        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
        amatHandle m;
        m->type = c.type;
        m->nrow = c.nrow;
        m->ncol = c.ncol;
        EXPECT_EQ(amatGetNext(&in, m.get()), c.code);
        if (c.text) {
            EXPECT_NE(message().find(c.text), std::string::npos) << message();
        } else {
            // Indices count from 0 and the text form is stored row by row, so row 1, column 2 is
            // the last number of "4 5 6".
            EXPECT_EQ(elementAt(*m, 1, 2), 6);
        }
        if (c.code != 0) {
            // After a refusal the record has not taken over the name of the matrix that was turned
            // down.
            EXPECT_EQ(m->name, nullptr);
        }
        amatGetClose(&in);
    }
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle wrong;
    // A name set beforehand is a requirement: the next matrix on the file is x, and the read does
    // not search further for y.
    wrong->name = dupText("y");
    EXPECT_EQ(amatGetNext(&in, wrong.get()), amatWrongContent);
    EXPECT_NE(message().find("Name of matrix is wrong, should be \"y\""), std::string::npos);
    amatGetClose(&in);
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    // Matrices come in file order, so x has to be read before t can be reached.
    amatHandle x;
    x->type = doubleMatrix;
    ASSERT_EQ(amatGetNext(&in, x.get()), 0);
    amatHandle t;
    // Numbers can be converted into each other but not from text, so the message names all three
    // numeric types as acceptable.
    t->type = integerMatrix;
    EXPECT_EQ(amatGetNext(&in, t.get()), amatWrongContent);
    EXPECT_NE(
        message().find("should be of type \"integer\", \"real\" or \"double\"\nand not of type \"char\""),
        std::string::npos);
    amatGetClose(&in);
}

TEST_F(MatfileTest, RequestedTypesFollowTheFilePrecision)
{
    const std::string file = path("p.mat");
    amatHandle f, i, d;
    // The three matrices are stored as real, integer and double, in that order; the result columns
    // of the table below follow it.
    makeNumeric(f.get(), "f", realMatrix, 1, 2, {1.5, -2.75});
    makeNumeric(i.get(), "i", integerMatrix, 1, 2, {3, -4});
    makeNumeric(d.get(), "d", doubleMatrix, 1, 3, {2.7, -2.7, 1e10});
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 0, nullptr, nullptr, nullptr, &out), 0);
    for (auto* m : {f.get(), i.get(), d.get()})
        ASSERT_EQ(amatPut(&out, *m), 0);
    amatPutClose(&out);
    // The result lists the types obtained for f, i and d. Without a requested type, precision 2
    // brings the double matrix down to real and precision 3 raises the real one to double, while
    // integers stay as they are. A request for doubleMatrix with precision 0 still gives
    // realMatrix for f, because the file holds no more than that; the integers do become double. A
    // request for realRowMatrix narrows d.
    struct Case {
        int32_t requested;
        int precision;
        int32_t result[3];
    } cases[] = {
        {voidMatrix, 0, {realMatrix, integerMatrix, doubleMatrix}},
        {voidMatrix, 2, {realMatrix, integerMatrix, realMatrix}},
        {voidMatrix, 3, {doubleMatrix, integerMatrix, doubleMatrix}},
        {doubleMatrix, 0, {realMatrix, doubleMatrix, doubleMatrix}},
        {doubleRowMatrix, 0, {realRowMatrix, doubleRowMatrix, doubleRowMatrix}},
        {realRowMatrix, 0, {realRowMatrix, realRowMatrix, realRowMatrix}},
    };
    for (const Case& c : cases) {
        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
        for (int k = 0; k < 3; ++k) {
            amatHandle m;
            m->type = c.requested;
            ASSERT_EQ(amatGetMatrixPrec(&in, m.get(), c.precision), 0) << message();
            EXPECT_EQ(m->type, c.result[k]) << c.requested << " " << k;
            // k == 1 is the integer matrix; its -4 has to come through unchanged whether it ends
            // up as integer, real or double.
            if (k == 1) {
                EXPECT_EQ(elementAt(*m, 0, 1), -4);
            }
        }
        amatGetClose(&in);
    }
    // Doubles become integers by truncation toward zero; 1e10 does not fit.
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    // The first two reads only move the position past f and i to d.
    amatHandle skip1, skip2, asInt;
    ASSERT_EQ(amatGetNext(&in, skip1.get()), 0);
    ASSERT_EQ(amatGetNext(&in, skip2.get()), 0);
    asInt->type = integerMatrix;
    EXPECT_EQ(amatGetNext(&in, asInt.get()), amatReadError);
    EXPECT_NE(message().find("is not a 32-bit integer"), std::string::npos) << message();
    amatGetClose(&in);
    // The same path now holds a text file without the value that is too large, so the truncation
    // itself can be seen: 2.7 gives 2 and -2.7 gives -2, where rounding would give 3 and -3.
    spit(file, "#1\ndouble d(1,2)\n2.7 -2.7\n");
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle t;
    t->type = integerMatrix;
    ASSERT_EQ(amatGetNext(&in, t.get()), 0);
    EXPECT_EQ(elementAt(*t, 0, 0), 2);
    EXPECT_EQ(elementAt(*t, 0, 1), -2);
    amatGetClose(&in);
}

TEST_F(MatfileTest, CallerStorageMustStateItsShape)
{
    const std::string file = path("s.txt");
    spit(file, "#1\ndouble x(2,2)\n1 2 3 4\n");
    double storage[6] = {0};
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatrix m;
    // The negative dimensions state the room available: up to 3 rows and 2 columns, which is the 6
    // doubles of storage. The 2 by 2 matrix fits, and the read sets nrow to the actual 2.
    amatSet(nullptr, -3, -2, doubleMatrix, storage, &m);
    ASSERT_EQ(amatGetNext(&in, &m), 0) << message();
    EXPECT_EQ(m.nrow, 2);
    EXPECT_EQ(storage[1], 3); // column-major: (1,0)
    EXPECT_EQ(m.data, storage);
    // The read allocated the name, while the data is the test's own array. Only the name may be
    // freed.
    std::free(m.name);
    amatGetClose(&in);
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    // With 0 rows the record gives no limit, so the library cannot tell whether the supplied
    // storage is large enough. It refuses, although this matrix would fit.
    amatSet(nullptr, 0, 2, doubleMatrix, storage, &m);
    EXPECT_EQ(amatGetNext(&in, &m), amatReadError);
    EXPECT_NE(message().find("Programming error when reading matrix \"x(2,2)\""), std::string::npos);
    amatGetClose(&in);
    // Supplied row storage needs room for every row of the matrix.
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    double onlyRow[2] = {0};
    void* rows[1] = {onlyRow};
    // The requested 2 by 2 shape agrees with the file; it is the row capacity of 1, set next, that
    // makes the read fail. There is only one row pointer, so a second row would be written through
    // memory past the array.
    amatSet(nullptr, 2, 2, doubleRowMatrix, rows, &m);
    m.rowCapacity = 1;
    EXPECT_EQ(amatGetNext(&in, &m), amatReadError);
    EXPECT_NE(message().find("Programming error when reading matrix \"x(2,2)\""), std::string::npos);
    // The capacity is checked before the first element is stored, so the one row that does exist
    // is untouched.
    EXPECT_EQ(onlyRow[0], 0);
    amatGetClose(&in);
}

TEST_F(MatfileTest, ReadAllMatchesNamesAndDimensions)
{
    const std::string file = path("all.txt");
    spit(file, "#1\nchar Aclass(3,1)\nK\n1\nd\n"
               "double a(2,4)\n1 2 3 4 5 6 7 8\n"
               "double b(3,2)\n1 2 3 4 5 6\n"
               "double e(0,0)\n\n");
    // Each call opens the file anew, because amatReadAll reads through to the end and closes the
    // stream itself, on failure as well.
    auto run = [&](amatItem* items, int n) {
        amatInFile in;
        EXPECT_EQ(amatGetOpen(file.c_str(), "K", nullptr, &in), 0);
        const int rc = amatReadAll(&in, items, n);
        EXPECT_EQ(in.file, nullptr); // closed in every case
        return rc;
    };
    {
        amatHandle a, b, e;
        a->name = dupText("a");
        b->name = dupText("b");
        e->name = dupText("e");
        // The second field says whether the matrix must be present. The third and fourth tie its
        // rows and columns to a dimension of a listed matrix: the 1 for b asks for as many columns
        // as a has rows, and b(3,2) and a(2,4) agree on 2.
        amatItem items[] = {
            {a.get(), 1, 0, 0, 0, 0, 0}, {b.get(), 1, 0, 1, 0, 0, 0}, {e.get(), 0, 0, 0, 0, 0, 0}};
        EXPECT_EQ(run(items, 3), 0) << message();
        EXPECT_EQ(items[2].found, 0); // no elements counts as absent
        EXPECT_EQ(items[1].found, 1);
    }
    {
        amatHandle a, b, e;
        a->name = dupText("a");
        b->name = dupText("b");
        e->name = dupText("e");
        // Here the 2 in the third field ties the rows of b to the columns of a. With 3 against 4
        // the whole read fails, and the message names both matrices with their sizes.
        amatItem items[] = {
            {a.get(), 1, 0, 0, 0, 0, 0}, {b.get(), 1, 2, 0, 0, 0, 0}, {e.get(), 0, 0, 0, 0, 0, 0}};
        EXPECT_EQ(run(items, 3), amatUnusableFile);
        EXPECT_EQ(message(), "Error when reading matrix \"b(3,2)\" from file \"" + file +
                                 "\",\nbecause row dimension does not agree with column dimension of\n"
                                 "matrix \"a(2,4)\".\n");
    }
    {
        amatHandle a, b;
        a->name = dupText("a");
        b->name = dupText("b");
        // The file also holds e. A matrix that is missing from the list is an error even if it has
        // no elements.
        amatItem items[] = {{a.get(), 1, 0, 0, 0, 0, 0}, {b.get(), 1, 0, 0, 0, 0, 0}};
        EXPECT_EQ(run(items, 2), amatUnusableFile);
        EXPECT_NE(message().find("Matrix \"e\" is not expected on file"), std::string::npos);
    }
    {
        amatHandle a, b, e, z;
        a->name = dupText("a");
        b->name = dupText("b");
        e->name = dupText("e");
        z->name = dupText("z");
        // z is marked as required but is not on the file. This can only be known once the end of
        // the file has been reached.
        amatItem items[] = {{a.get(), 1, 0, 0, 0, 0, 0},
                            {b.get(), 1, 0, 0, 0, 0, 0},
                            {e.get(), 0, 0, 0, 0, 0, 0},
                            {z.get(), 1, 0, 0, 0, 0, 0}};
        EXPECT_EQ(run(items, 4), amatUnusableFile);
        EXPECT_NE(message().find("Matrix \"z\" has to be present"), std::string::npos);
    }
    {
        amatHandle a;
        a->name = dupText("a");
        // Dimension rules for a list belong in the items. A row count already set in the matrix
        // record is refused as a wrong call, and the message gives the index of the item and the
        // value.
        a->nrow = 2;
        amatItem items[] = {{a.get(), 1, 1, 0, 0, 0, 0}};
        EXPECT_EQ(run(items, 1), amatUnusableFile);
        EXPECT_NE(message().find("m[0].matrix.nrow = 2 (!= 0)"), std::string::npos);
    }
}

// A char matrix stored twice is read twice into the same record: the second
// replaces the first, whose rows are released (the leak checker sees them
// otherwise), in both forms.
TEST_F(MatfileTest, CharMatrixStoredTwiceKeepsTheSecond)
{
    for (int format : {0, 1}) {
        const std::string file = path(format == 0 ? "twice.txt" : "twice.mat");
        {
            amatHandle first, second;
            // Old and new rows have the same count and lengths, so sizes cannot tell them apart;
            // the text of the rows shows which matrix was kept.
            makeChar(first.get(), "names", {"alpha", "be"});
            makeChar(second.get(), "names", {"gamma", "de"});
            amatOutFile out;
            ASSERT_EQ(amatPutOpen(file.c_str(), format, 0, "K", "1", "d", &out), 0);
            ASSERT_EQ(amatPut(&out, *first), 0);
            ASSERT_EQ(amatPut(&out, *second), 0);
            ASSERT_EQ(amatPutClose(&out), 0);
        }
        amatHandle names;
        names->name = dupText("names");
        amatItem items[] = {{names.get(), 1, 0, 0, 0, 0, 0}};
        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "K", nullptr, &in), 0);
        EXPECT_EQ(amatReadAll(&in, items, 1), 0) << message();
        ASSERT_EQ(names->nrow, 2);
        // The data of a text matrix is an array of row pointers. The row count is asserted first
        // so that both accesses below stay inside it.
        auto** rows = static_cast<char**>(names->data);
        EXPECT_STREQ(rows[0], "gamma") << format;
        EXPECT_STREQ(rows[1], "de") << format;
    }
}

TEST_F(MatfileTest, PeekedNameIsReadWithoutSecondCheck)
{
    const std::string file = path("n.mat");
    amatHandle a;
    makeNumeric(a.get(), "alpha", doubleMatrix, 1, 1, {3});
    ASSERT_EQ(amatWriteMatrix(file.c_str(), 1, *a), 0);
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    int eof = -1;
    // The name is read ahead and returned as a copy that the caller frees. The library remembers
    // that it has passed the name, so the amatGetNext below still delivers the complete matrix,
    // name included.
    char* name = amatGetNextName(&in, &eof);
    EXPECT_STREQ(name, "alpha");
    std::free(name);
    amatHandle m;
    ASSERT_EQ(amatGetNext(&in, m.get()), 0);
    EXPECT_TRUE(sameMatrix(*a, *m));
    // Null comes back when no matrix is left, and eof set to 1 marks that as the regular end of
    // the file. Its start value of -1 makes sure that the call really sets it.
    EXPECT_EQ(amatGetNextName(&in, &eof), nullptr);
    EXPECT_EQ(eof, 1);
    amatGetClose(&in);
}

TEST_F(MatfileTest, RowWiseWritingIsReadableAfterEveryRow)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string file = path("rows.mat");
        amatOutFile out;
        // Row-wise writing needs bstruct 1, in the text form as well; amatPutRinit refuses other
        // files.
        ASSERT_EQ(amatPutOpen(file.c_str(), format, 1, "K", "1", "", &out), 0);
        amatHandle first;
        // An ordinary matrix stands in front, so the growing one does not begin at the start of
        // the file, and its neighbour must stay intact while rows are added.
        makeNumeric(first.get(), "first", doubleMatrix, 2, 2, {1, 2, 3, 4.5});
        ASSERT_EQ(amatPut(&out, *first), 0);
        // Only the number of columns is fixed here; the number of rows grows with each
        // amatPutRdouble.
        ASSERT_EQ(amatPutRinit(&out, "grow", 5, doubleMatrix), 0) << message();
        for (int r = 1; r <= 4; ++r) {
            // Products such as 3 * 0.1, which is 0.30000000000000004, need 17 significant digits,
            // so the exact comparisons below would catch a shorter text output.
            const double row[5] = {r * 0.1, r * 1e100, -static_cast<double>(r), 1.0 / r, r * 3.0};
            ASSERT_EQ(amatPutRdouble(&out, row), 0) << message();
            // Another reader sees the rows so far.
            amatInFile in;
            ASSERT_EQ(amatGetOpen(file.c_str(), "K", "1", &in), 0) << message();
            amatHandle skip, grow;
            ASSERT_EQ(amatGetNext(&in, skip.get()), 0);
            EXPECT_TRUE(sameMatrix(*first, *skip));
            ASSERT_EQ(amatGetNext(&in, grow.get()), 0) << message();
            // The writer is still open, so both the new row and the row count have to reach the
            // file within amatPutRdouble. Anything kept back in a buffer would show here as a
            // missing row.
            EXPECT_EQ(grow->nrow, r);
            EXPECT_EQ(grow->ncol, 5);
            // r counts from 1 and elementAt from 0, so r - 1 is the row written last.
            EXPECT_EQ(elementAt(*grow, r - 1, 0), r * 0.1);
            EXPECT_EQ(elementAt(*grow, r - 1, 3), 1.0 / r);
            amatGetClose(&in);
        }
        // This ends the growing matrix only; the file itself is closed by the call after it.
        ASSERT_EQ(amatPutRclose(&out), 0);
        amatPutClose(&out);
    }
}

TEST_F(MatfileTest, UpdateReadWithAnEmptyWindowConsumesTheRows)
{
    for (int32_t type : {realRowMatrix, doubleRowMatrix}) {
        SCOPED_TRACE(type);
        const std::string file = path("window.txt");
        amatOutFile out;
        ASSERT_EQ(amatPutOpen(file.c_str(), 0, 1, nullptr, nullptr, nullptr, &out), 0);
        ASSERT_EQ(amatPutRinit(&out, "w", 2, doubleMatrix), 0);
        for (int r = 0; r < 3; ++r) {
            const double row[2] = {static_cast<double>(r), 0.5 * r};
            ASSERT_EQ(amatPutRdouble(&out, row), 0);
        }
        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
        const std::string text = slurp(file);
        // The offset of the first data row is the character after the line break that ends the
        // header line of w. The read is told to start at this position.
        const int64_t rowsAt = static_cast<int64_t>(text.find('\n', text.find("double w")) + 1);
        amatrix m;
        // No storage is supplied and none is needed, because the window set up next keeps no rows.
        amatSet(nullptr, 0, 2, type, nullptr, &m);
        m.rowCapacity = -1; // window mode that keeps no row
        ASSERT_EQ(amatGetMatrixUpdate(&in, &m, 0, &rowsAt), 0) << message();
        // The cursor counts the rows passed over, all 3 of them, while nrow counts the rows kept,
        // which is none.
        EXPECT_EQ(m.rowCursor, 3);
        EXPECT_EQ(m.nrow, 0);
        amatGetClose(&in);
        // The reader ran while the matrix was still open for writing; only now is it finished.
        ASSERT_EQ(amatPutRclose(&out), 0);
        amatPutClose(&out);
    }
}

TEST_F(MatfileTest, RowWiseWritingNeedsANamedTransposedFile)
{
    const std::string file = path("r.mat");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 1, 0, nullptr, nullptr, nullptr, &out), 0);
    EXPECT_EQ(amatPutRinit(&out, "x", 3, doubleMatrix), amatError);
    EXPECT_NE(message().find("the file has to be opened with \"bstruct = binTrans\""), std::string::npos);
    // The file is still the unsuitable one, yet the message is about the type: the type is checked
    // before the file.
    EXPECT_EQ(amatPutRinit(&out, "x", 3, integerMatrix), amatError);
    EXPECT_NE(message().find("Wrong argument \"type\" (= 1)"), std::string::npos);
    const double row[3] = {1, 2, 3};
    // No row-wise matrix was started successfully, so there is nothing a row could be added to,
    // and the file stays empty.
    EXPECT_EQ(amatPutRdouble(&out, row), amatError);
    amatPutClose(&out);
    EXPECT_EQ(slurp(file), "");
    amatOutFile console;
    amatPutOpenStream(stdout, "console", &console);
    // The flag is set by hand so that the call gets past the bstruct check and is refused because
    // of the stream.
    console.bstruct = 1;
    EXPECT_EQ(amatPutRinit(&console, "x", 3, doubleMatrix), amatError);
    EXPECT_NE(message().find("because output stream is no file, but stdout"), std::string::npos);
    std::free(console.name);
}

TEST_F(MatfileTest, WriteRefusesUntypedMatrices)
{
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(path("w.mat").c_str(), 0, 0, nullptr, nullptr, nullptr, &out), 0);
    amatrix m;
    char name[] = "v";
    amatSet(name, 1, 1, voidMatrix, nullptr, &m);
    EXPECT_EQ(amatPut(&out, m), amatError);
    EXPECT_NE(message().find("(matrix.type = voidMatrix)"), std::string::npos);
    // A number that is no known type is refused as well. The message prints it as it stands,
    // whereas the missing type above is given by name.
    m.type = 9;
    EXPECT_EQ(amatPut(&out, m), amatError);
    EXPECT_NE(message().find("(matrix.type = 9)"), std::string::npos);
    amatPutClose(&out);
    // The parent folder does not exist, so the failure comes from the open itself and not from a
    // later write.
    EXPECT_EQ(amatPutOpen(path("no/such/dir").c_str(), 0, 0, nullptr, nullptr, nullptr, &out), amatError);
    EXPECT_NE(message().find("Error opening file"), std::string::npos);
}

// A write that fails on a full disk fails the operation with the system's
// reason, and no file is left under the name: the data of small files sits in
// the stream's buffer until the close, so the close is checked too.
TEST_F(MatfileTest, WritesOntoAFullDiskFailAndLeaveNoFile)
{
    test_common::FullDisk full;
    amatHandle small, large;
    // The two sizes fail at different moments. Three numbers wait in the buffer until the close,
    // while 2000 doubles take 16000 bytes in binary, more than a usual stream buffer, so a write
    // fails before the close.
    makeNumeric(small.get(), "v", doubleMatrix, 1, 3, {1, 2, 3});
    makeNumeric(large.get(), "w", doubleMatrix, 1, 2000, std::vector<double>(2000, 0.5));
    for (const Form& f : forms) {
        for (const amatrix* m : {small.get(), large.get()}) {
            amatWriteEntry entry = {const_cast<amatrix*>(m), 0, nullptr, nullptr};
            EXPECT_EQ(amatWriteAll("/dev/full", f.format, "K", "1", "d", &entry, 1), amatError) << f.label;
            EXPECT_NE(message().find("No space left on device"), std::string::npos) << message();
            EXPECT_EQ(amatWriteMatrix("/dev/full", f.format, *m), amatError) << f.label;
            struct stat st;
            ASSERT_EQ(stat("/dev/full", &st), 0); // a device is never removed
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            // Without a mounted tmpfs only the checks on /dev/full apply; the skip at the end of
            // the test reports this after they have all run.
            if (!full.mounted())
                continue;
            const std::string file = full.file("out");
            EXPECT_EQ(amatWriteAll(file.c_str(), f.format, "K", "1", "d", &entry, 1), amatError) << f.label;
            EXPECT_NE(message().find("No space left on device"), std::string::npos) << message();
            EXPECT_FALSE(full.exists("out")) << f.label;
            EXPECT_EQ(amatWriteMatrix(file.c_str(), f.format, *m), amatError) << f.label;
            EXPECT_FALSE(full.exists("out")) << f.label;
        }
    }
    // Written by hand, the close reports what it could not write.
    amatOutFile out;
    ASSERT_EQ(amatPutOpen("/dev/full", 1, 0, nullptr, nullptr, nullptr, &out), 0);
    ASSERT_EQ(amatPut(&out, *small), 0); // still in the buffer
    EXPECT_EQ(amatPutClose(&out), amatError);
    EXPECT_EQ(message(), "Error when writing file \"/dev/full\":\nNo space left on device\n");
    // The stream counts as closed even though the close failed, so the record holds no pointer
    // that could be closed twice.
    EXPECT_EQ(out.file, nullptr);
    if (!full.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted: only /dev/full was tried";
}

TEST_F(MatfileTest, WriteAllAnnotatesInListOrder)
{
    const std::string file = path("wa.txt");
    amatHandle info, label;
    makeNumeric(info.get(), "info", integerMatrix, 2, 1, {1, 2});
    makeChar(label.get(), "label", {"x"});
    // One comment for each row of info; the label entry has neither comments nor a heading.
    char c1[] = "one", c2[] = "two";
    char* comments[] = {c1, c2};
    amatWriteEntry entries[] = {{info.get(), 4, comments, "# heading"}, {label.get(), 0, nullptr, nullptr}};
    ASSERT_EQ(amatWriteAll(file.c_str(), 0, "K", "1", "d", entries, 2), 0);
    // The bytes are compared exactly, including the blank line after each matrix. Row comments
    // follow the value behind a "#", and the read further down has to skip them and the heading to
    // get info back unchanged.
    EXPECT_EQ(slurp(file),
              "#1\nchar Aclass(3,1)\nK\n1\nd\n\n# heading\nint info(2,1)\n 1   # one\n 2   # two\n\n"
              "char label(1,1)\nx\n\n");
    amatItem items[] = {{info.get(), 1, 0, 0, 0, 0, 0}, {label.get(), 1, 0, 0, 0, 0, 0}};
    amatHandle i2, l2;
    i2->name = dupText("info");
    l2->name = dupText("label");
    // The items first point at the matrices that were written. They are redirected before the
    // read, which would otherwise go into the originals and leave nothing to compare with.
    items[0].matrix = i2.get();
    items[1].matrix = l2.get();
    EXPECT_EQ(amatReadFile(file.c_str(), "K", "1", items, 2), 0) << message();
    EXPECT_TRUE(sameMatrix(*info, *i2));
    // No list: refused before anything is written.
    const std::string none = path("none.txt");
    EXPECT_EQ(amatWriteAll(none.c_str(), 0, "K", "1", "d", nullptr, 1), amatError);
    EXPECT_EQ(message(), "Unexpected null-pointer");
    // The file must not even exist: the null list is noticed before the output is opened.
    EXPECT_EQ(std::fopen(none.c_str(), "r"), nullptr);
}

TEST(AmatText, FindSearchesRoundFromTheCursor)
{
    char* rows[] = {dupText("a"), dupText("b"), nullptr, dupText("a"), dupText("c")};
    amatrix m;
    amatSet(nullptr, 5, 1, charMatrix, rows, &m);
    // The search begins at the cursor row itself, so the "a" in row 3 is found before the one in
    // row 0. From row 4 it runs past the end and goes on at row 0.
    m.rowCursor = 3;
    EXPECT_EQ(amatTextFind(m, "a"), 3);
    m.rowCursor = 4;
    EXPECT_EQ(amatTextFind(m, "a"), 0);
    EXPECT_EQ(amatTextFind(m, "b"), 1);
    // A cursor outside the matrix must not be used as an index; the search still covers the rows
    // and finds "c" in row 4.
    m.rowCursor = -2;
    EXPECT_EQ(amatTextFind(m, "c"), 4);
    EXPECT_EQ(amatTextFind(m, ""), -1);
    // Row 2 is null, but asking for null does not match it.
    EXPECT_EQ(amatTextFind(m, nullptr), -1);

    char* list[] = {dupText("a"), dupText("a"), dupText("a"), dupText("zz")};
    amatrix l;
    amatSet(nullptr, 4, 1, charMatrix, list, &l);
    // The last argument decides what an unknown name does. With 0 it gets the index -1 and the
    // others are still looked up; with 1, as below, the whole call returns null and leaves a
    // message. The array returned belongs to the caller.
    int32_t* idx = amatTextIndices(m, l, 0);
    ASSERT_NE(idx, nullptr);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 3); // searched from the row after the previous match
    EXPECT_EQ(idx[2], 0);
    EXPECT_EQ(idx[3], -1);
    std::free(idx);
    char listName[] = "wanted";
    l.name = listName;
    EXPECT_EQ(amatTextIndices(m, l, 1), nullptr);
    EXPECT_STREQ(amatGetMessage(), "Name \"zz\" in matrix \"wanted\" is unknown.\n");
    // The records only point at these arrays, so the rows are released one by one; free accepts
    // the null row.
    for (char* r : rows)
        std::free(r);
    for (char* r : list)
        std::free(r);
}

TEST(AmatText, GenerateAndResize)
{
    char** rows = amatTextGen("col_", 3);
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows[0], "col_1");
    EXPECT_STREQ(rows[2], "col_3");
    // The existing rows are kept and the new ones are numbered by position, counted from 1: index
    // 11 becomes "s12", not "s9". The result replaces the old pointer, which may no longer be
    // valid.
    rows = amatTextResize(rows, 3, 12, "s");
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows[2], "col_3");
    EXPECT_STREQ(rows[11], "s12");
    // Shrinking has to release the 11 rows cut off, because amatTextFree is told of just the one
    // that is left.
    rows = amatTextResize(rows, 12, 1, "s");
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows[0], "col_1");
    amatTextFree(rows, 1);
}
