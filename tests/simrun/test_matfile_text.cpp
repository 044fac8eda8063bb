// Text matrix files: the exact text the writers produce, and the grammar the
// reader accepts or refuses.
#include "tests/simrun/matfile_fixture.h"

#include <limits>

namespace {

// The text that amatPut writes for one matrix (after "#1\n").
std::string written(const std::string& file, const amatrix& m, char** comments = nullptr, int column = 0)
{
    amatOutFile out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(amatPutOpen(file.c_str(), 0, 0, nullptr, nullptr, nullptr, &out), 0);
    EXPECT_EQ(amatPutAnnotated(&out, m, nullptr, comments, column), 0);
    amatPutClose(&out);
    return test_common::slurp(file).substr(3);
}

} // namespace

TEST_F(MatfileTest, IntegerRowsWithCommentsAndContinuation)
{
    amatHandle info;
    makeNumeric(info.get(), "dataInfo", integerMatrix, 2, 4, {0, 1, 0, 0, 1, 2, 0, -1});
    char time[] = "time", x[] = "x";
    char* comments[] = {time, x};
    // All values share one width, that of the widest, -1, plus a blank. Each row ends with the
    // comment of the same index.
    EXPECT_EQ(written(path("a.txt"), *info, comments, 4),
              "int dataInfo(2,4)\n  0  1  0  0   # time\n  1  2  0 -1   # x\n\n");
    amatHandle nine;
    makeNumeric(nine.get(), "v", integerMatrix, 1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A line takes seven integers, and the rest go on a line indented by four more blanks. The
    // reader counts numbers and not lines, so the break does not end the row.
    EXPECT_EQ(written(path("b.txt"), *nine), "int v(1,9)\n 1 2 3 4 5 6 7\n     8 9\n\n");
    // A comment on a row that needs two lines; only the declaration is compared here.
    EXPECT_EQ(written(path("c.txt"), *nine, comments, 0).substr(0, 11), "int v(1,9)\n");
}

TEST_F(MatfileTest, DoubleColumnsIntegralOrFull)
{
    // Integral values are written without a fraction and padded to the column, so 99999 stands
    // above 0.5 in line with it. Seven digits still count as short, as in 1234567, but 12345678
    // gets the full form. A fourth full value goes on a new line, and infinity becomes the largest
    // finite double.
    struct Case {
        int32_t nrow, ncol;
        std::vector<double> values;
        const char* text;
    } cases[] = {
        {1, 3, {1.5, 2, 3.25}, "double d(1,3)\n  1.5000000000000000E+00  2  3.2500000000000000E+00\n\n"},
        {1,
         4,
         {0.5, 0.5, 0.5, 0.5},
         "double d(1,4)\n  5.0000000000000000E-01  5.0000000000000000E-01  5.0000000000000000E-01\n"
         "  5.0000000000000000E-01\n\n"},
        {2,
         2,
         {12345678, 99999, 1, 0.5},
         "double d(2,2)\n  1.2345678000000000E+07   99999                \n"
         "       1                  5.0000000000000000E-01\n\n"},
        {2, 1, {-7, 1234567}, "double d(2,1)\n       -7\n  1234567\n\n"},
        {1, 1, {std::numeric_limits<double>::infinity()}, "double d(1,1)\n 1.7976931348623157E+308\n\n"},
    };
    for (const Case& c : cases) {
        amatHandle m;
        makeNumeric(m.get(), "d", doubleMatrix, c.nrow, c.ncol, c.values);
        EXPECT_EQ(written(path("d.txt"), *m), c.text);
    }
}

TEST_F(MatfileTest, FloatValuesAreLimitedAndWrittenInFullPrecision)
{
    amatHandle f;
    makeNumeric(f.get(), "f", realMatrix, 1, 3, {std::numeric_limits<double>::infinity(), -3, 0.1});
    // Infinity is limited to the largest float, not the largest double. Nine significant digits
    // identify a float exactly, which is why 0.1 shows as 1.00000001E-01, the nearest value a
    // float can hold.
    EXPECT_EQ(written(path("f.txt"), *f),
              "float f(1,3)\n  3.40282347E+38      -3          1.00000001E-01\n\n");
    amatHandle six;
    // One value more than the five that fit on a line, so that the sixth has to start another. The
    // row-wise storage type is declared as "float" like the ordinary one.
    makeNumeric(six.get(), "g", realRowMatrix, 1, 6, {1, 2, 3, 4, 5, 6});
    const std::string t = written(path("g.txt"), *six);
    EXPECT_EQ(t.substr(0, 13), "float g(1,6)\n");
    EXPECT_NE(t.find("\n           6        \n"), std::string::npos) << t; // sixth on a continuation
}

TEST_F(MatfileTest, CharRowsAndEmptyMatrices)
{
    amatHandle c;
    makeChar(c.get(), "c", {"ab", nullptr, "abcd"});
    // A null row is written as an empty line. Leaving it out would make the next row take its
    // place on reading.
    EXPECT_EQ(written(path("c.txt"), *c), "char c(3,4)\nab\n\nabcd\n\n");
    c->ncol = 2; // a stale width never cuts a row
    EXPECT_EQ(written(path("c.txt"), *c), "char c(3,4)\nab\n\nabcd\n\n");
    amatHandle e;
    makeNumeric(e.get(), "e", doubleMatrix, 0, 3, {});
    EXPECT_EQ(written(path("e.txt"), *e), "double e(0,3)\n\n");
}

TEST_F(MatfileTest, RowWiseTextDeclarationIsRewrittenInPlace)
{
    const std::string file = path("r.txt");
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(file.c_str(), 0, 1, nullptr, nullptr, nullptr, &out), 0);
    ASSERT_EQ(amatPutRinit(&out, "r", 5, realMatrix), 0);
    // Room for the row count to gain digits. The declaration is overwritten where it stands, and
    // the rows after it cannot be moved, so the line must keep its length.
    const std::string blanks(29, ' ');
    EXPECT_EQ(slurp(file), "#1\nfloat r (0,5)" + blanks + "\n");
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle none;
    EXPECT_EQ(amatGetNext(&in, none.get()), amatReadError); // the blank before '(' makes it unreadable
    amatGetClose(&in);
    const float row[5] = {1, 2, 3, 4, 0.5f};
    ASSERT_EQ(amatPutRfloat(&out, row), 0);
    // The blank before the bracket has moved behind it: "float r (0,5)" and "float r(1,5) " both
    // have 13 characters. From the first row on, the file can be read although it is still open
    // for writing.
    EXPECT_EQ(slurp(file), "#1\nfloat r(1,5) " + blanks +
                               "\n  1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00  "
                               "5.00000000E-01\n");
    ASSERT_EQ(amatPutRclose(&out), 0);
    amatPutClose(&out);
    amatHandle back;
    ASSERT_EQ(amatReadMatrix(file.c_str(), back.get()), 0) << message();
    EXPECT_EQ(back->nrow, 1);
    EXPECT_EQ(back->ncol, 5);
    EXPECT_EQ(elementAt(*back, 0, 4), 0.5);
}

TEST_F(MatfileTest, TextDeclarationsAndNumbers)
{
    const std::string file = path("g.txt");
    // Code 3 means that the file ended before a declaration began, code 4 that something begun
    // could not be read. Sizes are held against what the file can contain, so 100000 by 100000 is
    // refused with its count of 10000000000. For integers -2.9 is cut to -2, while 3e9 and nan are
    // errors.
    struct Case {
        const char* body;
        int code;
        const char* text; // expected in the message, or the value of (0,1)
    } cases[] = {
        {"double x(1,2)\n1 2\n", 0, "2"},
        {"double x( 1, 2)\n1 2\n", 0, "2"},
        {"double\tx(1,2) trailing words\n1 2\n", 0, "2"},
        {"double x(1,2)\n1 # one\n2\n", 0, "2"},
        {"double x(1,2)\n1,5 2\n", 4, "Error when reading numeric data of matrix \"x(1,2)\""},
        {"double x (1,2)\n1 2\n", 4, "Error scanning the following declaration on file"},
        {"integer x(1,1)\n1\n", 4, "Expected is: <type> <name> (<row_dimension>, <column_dimension>)"},
        {"real x(1,1)\n1\n", 4, "Expected is:"},
        {"double x(1,2)\n1\n", 4, "End-of-File reached"},
        {"double x(1,2)\n1 abc\n", 4, "Error when reading numeric data of matrix"},
        {"double x(100000,100000)\n1\n", 4, "allocate storage for\n10000000000 numeric elements"},
        {"double x(99999999999,1)\n1\n", 4, "allocate storage for"},
        {"int x(1,2)\n1 nan\n", 4, "is not a 32-bit integer"},
        {"int x(1,2)\n1 3e9\n", 4, "is not a 32-bit integer"},
        {"int x(1,2)\n1 -2.9\n", 0, "-2"},
        {"double x(-1,2)\n", 4, "Wrong row dimension (= -1)"},
        {"double x(1,2)", 4, "allocate storage for\n2 numeric elements"},
        {"", 3, "End-of-File reached"},
        {"# only a comment", 3, "End-of-File reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The first line is always valid, so opening succeeds and each error has to come from
        // reading the matrix.
        spit(file, std::string("#1\n") + c.body);
        amatInFile in;
        ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
        amatHandle m;
        EXPECT_EQ(amatGetNext(&in, m.get()), c.code);
        if (c.code == 0) {
            // Looks at the second value of the first row, so an accepted body needs two columns.
            EXPECT_EQ(elementAt(*m, 0, 1), std::stod(c.text));
        } else {
            EXPECT_NE(message().find(c.text), std::string::npos) << message();
        }
        amatGetClose(&in);
    }
    spit(file, "#1 notes\ndouble x(1,1)\n1\n");
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle m;
    EXPECT_EQ(amatGetNext(&in, m.get()), amatReadError); // text after "#1" is read as the first declaration
    EXPECT_NE(message().find(":\nnotes\nExpected is:"), std::string::npos) << message();
    amatGetClose(&in);

    // A NUL byte after the counts does not hide the line end: the numbers follow.
    const std::string nul("#1\ndouble x(1,2) \0note\n1 2\n", 27);
    spit(file, nul);
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle x;
    ASSERT_EQ(amatGetNext(&in, x.get()), 0) << message();
    EXPECT_EQ(elementAt(*x, 0, 1), 2);
    amatGetClose(&in);
}

TEST_F(MatfileTest, TextCharRowsAreWholeLines)
{
    const std::string file = path("c.txt");
    // The first matrix has carriage returns before its line feeds, which must not end up in the
    // rows or count in the width of 15. The matrices follow each other without blank lines, so
    // each read also shows that the one before stopped at the right place.
    spit(file, "#1\r\nchar c(3,15)\r\n# not a comment\r\n\r\nxyz\r\n"
               "char t(1,3)\nabcdef\n"
               "char e(2,0)\nq\nr\n"
               "int n(1,1)\n5\n"
               "char last(1,11)\nno line end");
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle c, t, e, n, last;
    ASSERT_EQ(amatGetNext(&in, c.get()), 0) << message();
    EXPECT_EQ(c->nrow, 3);
    EXPECT_EQ(rowText(*c, 0), "# not a comment");
    EXPECT_EQ(rowText(*c, 1), "");
    EXPECT_EQ(rowText(*c, 2), "xyz");
    EXPECT_EQ(c->ncol, 15);
    ASSERT_EQ(amatGetNext(&in, t.get()), 0) << message();
    EXPECT_EQ(rowText(*t, 0), "abcd");                    // columns + 1 characters kept, the rest dropped
    EXPECT_EQ(amatGetNext(&in, e.get()), amatNoElements); // no elements, but its lines are consumed
    EXPECT_STREQ(e->name, "e");
    ASSERT_EQ(amatGetNext(&in, n.get()), 0) << message();
    EXPECT_EQ(elementAt(*n, 0, 0), 5);
    // The last row ends with the file instead of a line break and still counts as whole.
    ASSERT_EQ(amatGetNext(&in, last.get()), 0) << message();
    EXPECT_EQ(rowText(*last, 0), "no line end");
    amatGetClose(&in);

    // Three rows are declared and one is there. Missing lines are an error, unlike the missing
    // line break above.
    spit(file, "#1\nchar c(3,5)\nab\n");
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle cut;
    EXPECT_EQ(amatGetNext(&in, cut.get()), amatReadError);
    EXPECT_NE(message().find("Error reading data of text matrix \"c(3,5)\""), std::string::npos);
    amatGetClose(&in);

    // A NUL byte inside a row ends its text but not its line.
    spit(file, std::string("#1\nchar z(2,5)\nab\0cd\nef\nint n(1,1)\n7\n", 37));
    // The second row must be "ef". Had reading gone on straight after the NUL, it would be "cd",
    // and the integer matrix would not be found.
    ASSERT_EQ(amatGetOpen(file.c_str(), "NoClass", nullptr, &in), 0);
    amatHandle z, seven;
    ASSERT_EQ(amatGetNext(&in, z.get()), 0) << message();
    EXPECT_EQ(rowText(*z, 0), "ab");
    EXPECT_EQ(rowText(*z, 1), "ef");
    ASSERT_EQ(amatGetNext(&in, seven.get()), 0) << message();
    EXPECT_EQ(elementAt(*seven, 0, 0), 7);
    amatGetClose(&in);
}

TEST_F(MatfileTest, TextWriterRefusesWhatCannotBeReadBack)
{
    amatOutFile out;
    ASSERT_EQ(amatPutOpen(path("r.txt").c_str(), 0, 0, nullptr, nullptr, nullptr, &out), 0);
    const std::string tooLong(101, 'n');
    // A blank or a bracket would end the name early in the declaration, an empty name would leave
    // none to read, and 101 characters are one more than the limit; the name of 100 below is
    // accepted.
    for (const char* name : {"", "two words", "a(1)", tooLong.c_str()}) {
        amatHandle m;
        makeNumeric(m.get(), name, doubleMatrix, 1, 1, {1});
        EXPECT_EQ(amatPut(&out, *m), amatError) << name;
        EXPECT_NE(message().find("The name cannot be stored in a text file"), std::string::npos);
    }
    amatHandle rows;
    // On reading, each line is a row, so the line break would turn two rows into three.
    makeChar(rows.get(), "rows", {"one", "two\nlines"});
    EXPECT_EQ(amatPut(&out, *rows), amatError);
    EXPECT_NE(message().find("A row holds a line break"), std::string::npos);
    amatHandle fine;
    makeNumeric(fine.get(), std::string(100, 'n').c_str(), doubleMatrix, 1, 1, {1});
    EXPECT_EQ(amatPut(&out, *fine), 0);
    amatPutClose(&out);
    // The refused matrices left no trace: the accepted one follows the first line directly. The
    // checks must therefore come before anything is written.
    EXPECT_EQ(slurp(path("r.txt")), "#1\ndouble " + std::string(100, 'n') + "(1,1)\n  1\n\n");
}
