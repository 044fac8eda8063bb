// Matrix-file functions of the model: texts read from a matrix file, named
// arrays written into one, and their errors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/arrays/matrix_functions.h"
#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"
#include "simrun/matfile/amatrix.h"
#include "tests/common/full_disk.h"
#include "tests/model/model_test_support.h"
#include "tests/model/model_trap_fixture.h"

namespace {

// Checks the matrix-file functions by writing files into a temporary folder that each test gets
// anew, then reading them back. Two paths lead back: readAll goes through the amatrix library
// directly and shows the layout in the file, while the model's own readers show what a model would
// receive. Calls that may raise a model error run inside failure(), whose text is empty on success
// and is otherwise searched for the expected message. Results are assigned to variables captured
// by reference, so they can be checked after failure() has returned.
struct MatrixFunctionsTest : ModelTrapTest {
    TempFolder folder;
    std::string file(const char* name) const { return folder.path(name); }
};

// Every matrix of a file: name, type, rows, columns, and its elements as
// doubles (numeric) or its row texts (character), in file order.
struct ReadBack {
    std::string name;
    int32_t type, nrow, ncol;
    std::vector<double> numbers;
    std::vector<std::string> texts;
};
// Gives an empty vector both for a file that cannot be opened and for a file without matrices, so
// a test that needs to tell these apart must also check that the file exists.
std::vector<ReadBack> readAll(const std::string& path)
{
    std::vector<ReadBack> all;
    amatInFile in{};
    if (amatGetOpen(path.c_str(), "NoClass", nullptr, &in) != 0)
        return all;
    amatrix m;
    amatInit(&m);
    // Any nonzero result ends the loop, so the end of the file and a failed read look alike here;
    // the tests compare the number of matrices to notice a short read.
    while (amatGetNext(&in, &m) == 0) {
        // Name and elements are copied into r because m is freed and reused for the next matrix. A
        // type other than the three handled below leaves both vectors empty.
        ReadBack r{m.name, m.type, m.nrow, m.ncol, {}, {}};
        const int32_t n = m.nrow * m.ncol;
        if (m.type == charMatrix)
            for (int32_t i = 0; i < m.nrow; ++i) {
                const char* row = static_cast<char**>(m.data)[i];
                // A row without a text pointer counts as an empty text, since a std::string must
                // not be built from a null pointer.
                r.texts.push_back(row != nullptr ? row : "");
            }
        else if (m.type == integerMatrix)
            for (int32_t i = 0; i < n; ++i)
                r.numbers.push_back(static_cast<int32_t*>(m.data)[i]);
        else if (m.type == doubleMatrix)
            for (int32_t i = 0; i < n; ++i)
                r.numbers.push_back(static_cast<double*>(m.data)[i]);
        all.push_back(r);
        amatFree(&m);
    }
    amatGetClose(&in);
    return all;
}

TEST_F(MatrixFunctionsTest, NamedArraysWrittenColumnMajorAndTextsReadBack)
{
    int32_t d23[] = {2, 3}, d3[] = {3}, d2[] = {2};
    double reals[] = {1, 2, 3, 4, 5, 6}; // row-major (1 2 3; 4 5 6)
    int32_t ints[] = {7, 8, 9};
    char a[] = "alpha", b[] = "be";
    char* texts[] = {a, b};
    RealArray R{2, d23, reals};
    IntegerArray I{1, d3, ints};
    StringArray S{1, d2, texts};
    const std::string out = file("out.mat");
    ArrayMark before = currentMark;
    ASSERT_EQ(failure([&] {
                  // After the file name and the number of entries, each entry gives a name, a type
                  // code (1 integer, 3 real, 4 string), a number of dimensions and the data. With
                  // 0 dimensions the value itself follows, otherwise a pointer to the array. The
                  // count must match the entries that follow, and a real scalar is passed as a
                  // double such as 2.5.
                  writeNamedArrays(out.c_str(), 6, "i", 1, 0, 42, "d", 3, 0, 2.5, "t", 4, 0, "req.xml", "R",
                                   3, 2, &R, "I", 1, 1, &I, "S", 4, 1, &S);
              }),
              "");
    EXPECT_EQ(currentMark.place.Realbuffer, before.place.Realbuffer); // mark restored
    std::vector<ReadBack> all = readAll(out);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].name, "i");
    EXPECT_EQ(all[0].type, integerMatrix);
    EXPECT_EQ(all[0].numbers, (std::vector<double>{42}));
    EXPECT_EQ(all[1].numbers, (std::vector<double>{2.5}));
    EXPECT_EQ(all[2].texts, (std::vector<std::string>{"req.xml"}));
    EXPECT_EQ(all[3].nrow, 2);
    EXPECT_EQ(all[3].ncol, 3);
    // The 2 by 3 matrix is stored column by column: (1, 4), (2, 5), (3, 6).
    EXPECT_EQ(all[3].numbers, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(all[4].nrow, 3); // a vector is one column
    EXPECT_EQ(all[4].ncol, 1);
    EXPECT_EQ(all[4].numbers, (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(all[5].texts, (std::vector<std::string>{"alpha", "be"}));

    const char* t = nullptr;
    StringArray v{};
    ASSERT_EQ(failure([&] {
                  t = readStringScalar(out.c_str(), "t");
                  v = readStringVector(out.c_str(), "S", 1);
              }),
              "");
    EXPECT_STREQ(t, "req.xml");
    // The text must lie in the model's string buffer, between simplestring and Endsimplestring,
    // and not in memory that belongs to the matrix read from the file.
    EXPECT_GE(t, simplestring);
    EXPECT_LT(t, Endsimplestring);
    ASSERT_EQ(StringNrElements(v), 2);
    EXPECT_STREQ(v.data[0], "alpha");
    EXPECT_STREQ(v.data[1], "be");
}

TEST_F(MatrixFunctionsTest, ReadErrors)
{
    int32_t d2[] = {2};
    char a[] = "x", b[] = "y";
    char* texts[] = {a, b};
    StringArray two{1, d2, texts};
    int32_t d0[] = {0};
    // With a dimension of 0 there are no elements, so the data pointer may be null.
    RealArray none{1, d0, nullptr};
    const std::string in = file("in.mat");
    ASSERT_EQ(failure([&] {
                  // Each entry serves a later check: "n" has the wrong type for a text, "two" has
                  // too many elements for a scalar, "e" has none, and "z" is an empty Real vector.
                  writeNamedArrays(in.c_str(), 4, "n", 3, 0, 1.0, "two", 4, 1, &two, "e", 4, 0, "", "z", 3, 1,
                                   &none);
              }),
              "");
    const std::string missing = file("missing.mat");
    struct Case {
        std::string fileName;
        const char* variable;
        // The condition must equal the first line of the error text, while the message need only
        // begin its third line.
        const char* condition;
        const char* message;
    } cases[] = {
        {missing, "x", "ret==0", "Not possible to open file"},
        {in, "absent", "found", "Read of matrix failed"},
        {in, "n", "amatrix.type==charMatrix", "Only string matrices allowed"},
        {in, "two", "StringNrElements(a)==1", "scalar requires exactly one element"},
        // A matrix without elements is found, and holds no text.
        {in, "e", "StringNrElements(a)==1", "scalar requires exactly one element"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines =
            splitLines(failure([&] { readStringScalar(c.fileName.c_str(), c.variable); }));
        // Stops the test before lines[2] is used on a shorter error text.
        ASSERT_GE(lines.size(), 3u) << c.variable;
        EXPECT_EQ(lines[0], c.condition);
        EXPECT_EQ(lines[2].find(c.message), 0u) << lines[2];
    }
    RealArray empty{};
    // No elements is an error for a scalar but not for an array: "z" reads back as one dimension
    // of size 0.
    ASSERT_EQ(failure([&] { empty = readRealArray(in.c_str(), "z", 1); }), "");
    EXPECT_EQ(empty.ndims, 1);
    EXPECT_EQ(RealNrElements(empty), 0);
    EXPECT_NE(failure([&] {
                  readStringVector(in.c_str(), "two", 2);
              }).find("Current version can only read scalars and vectors"),
              std::string::npos);
}

TEST_F(MatrixFunctionsTest, WriteErrorsAndTheEmptyFile)
{
    const std::string empty = file("funcout.mat");
    ASSERT_EQ(failure([&] { writeNamedArrays(empty.c_str(), 0); }), "");
    // Needed besides the next check, because readAll would also return nothing if no file had been
    // made.
    EXPECT_TRUE(folder.exists("funcout.mat"));
    EXPECT_TRUE(readAll(empty).empty());

    const std::string bad = file("bad.mat");
    // 65536 * 65537 is 4295032832, which wraps to 65536 in 32 bits. The arrays below hold just one
    // element, so the size has to be refused before the elements are read.
    int32_t hugeDims[] = {65536, 65537};
    double one[] = {1};
    int32_t oneInt[] = {1};
    RealArray huge{2, hugeDims, one};
    IntegerArray hugeInts{2, hugeDims, oneInt};
    const std::string nowhere = file("no/such/folder.mat");
    struct Case {
        // std::function lets lambdas of different types share one table. The cases cover paths
        // that cannot be opened, type code 2, three dimensions, and sizes that are too large.
        std::function<void()> write;
        const char* message;
    } cases[] = {
        {[&] { writeNamedArrays(nowhere.c_str(), 0); }, "failed to open output file"},
        {[&] { writeNamedArrays("", 0); }, "failed to open output file"},
        {[&] { writeNamedArrays(bad.c_str(), 1, "x", 2, 0, 1.0); }, "Write of matrix must succeed"},
        {[&] { writeNamedArrays(bad.c_str(), 1, "x", 3, 3, nullptr); },
         "Current version can only write scalars, vectors and matrices"},
        // Sizes whose product passes 32 bits are too large, not a small wrapped size.
        {[&] { writeNamedArrays(bad.c_str(), 1, "x", 3, 2, &huge); }, "Out of memory for reals"},
        {[&] { writeNamedArrays(bad.c_str(), 1, "x", 1, 2, &hugeInts); }, "Out of memory for integers"},
        {[&] { writeRealMatrix(bad.c_str(), "x", 2, hugeDims, one, 0); }, "Out of memory for reals"},
    };
    for (const Case& c : cases)
        EXPECT_NE(failure(c.write).find(c.message), std::string::npos) << c.message;
}

// On a full disk the writes fail (the data wait in the stream's buffer until
// the close, which is checked) and leave no partial file.
TEST_F(MatrixFunctionsTest, WritesOntoAFullDiskFailAndLeaveNoFile)
{
    test_common::FullDisk full;
    int32_t d3[] = {3};
    double reals[] = {1, 2, 3};
    RealArray R{1, d3, reals};
    int32_t d11[] = {1, 1};
    // /dev/full is a Linux device on which writes fail for lack of space, so this case works even
    // where no file system can be mounted.
    std::vector<std::string> targets = {"/dev/full"};
    if (full.mounted())
        targets.push_back(full.file("funcout.mat"));
    for (const std::string& target : targets) {
        // The same failure is reported in two ways: writeNamedArrays raises a model error, whereas
        // writeRealMatrix returns 1, both for a new file (last argument 0) and for an append (1).
        EXPECT_NE(failure([&] {
                      writeNamedArrays(target.c_str(), 1, "R", 3, 1, &R);
                  }).find("Write of matrix must succeed"),
                  std::string::npos)
            << target;
        EXPECT_EQ(writeRealMatrix(target.c_str(), "x", 2, d11, reals, 0), 1) << target;
        EXPECT_EQ(writeRealMatrix(target.c_str(), "x", 2, d11, reals, 1), 1) << target;
    }
    // The skip comes after the loop so that the /dev/full checks have already run. The check for a
    // leftover file makes sense only for the mounted disk, as /dev/full is a device that exists
    // anyway.
    if (!full.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted: only /dev/full was tried";
    EXPECT_FALSE(full.exists("funcout.mat"));
}

} // namespace

namespace {

TEST_F(MatrixFunctionsTest, NumericReadersTransposeAndCheck)
{
    const std::string f = file("num.mat");
    const int32_t d23[] = {2, 3};
    const double m23[] = {1, 2, 3, 4, 5, 6}; // (1 2 3; 4 5 6)
    ASSERT_EQ(writeRealMatrix(f.c_str(), "M", 2, d23, m23, 0), 0);
    int32_t di[] = {1}, ints[] = {5};
    IntegerArray one{1, di, ints};
    char t[] = "text";
    char* texts[] = {t};
    StringArray s{1, di, texts};
    const std::string g = file("mixed.mat");
    ASSERT_EQ(
        failure([&] { writeNamedArrays(g.c_str(), 3, "k", 1, 1, &one, "x", 3, 0, 0.25, "s", 4, 1, &s); }),
        "");

    RealArray r{}, v{};
    IntegerArray size{}, k{};
    double x = 0;
    int32_t kk = 0;
    ASSERT_EQ(failure([&] {
                  // The caller states the expected shape, and it must match the file: 2 by 3 is
                  // accepted here, while 3 by 2 is refused below although it also has six
                  // elements.
                  r = readRealMatrix(f.c_str(), "M", 2, 3);
                  // Asking for one dimension flattens the 2 by 3 matrix row by row, giving 1 to 6
                  // in the order in which they were passed to the writer.
                  v = readRealArray(f.c_str(), "M", 1);
                  size = readMatrixSize(g.c_str(), "s");
                  k = readIntegerArray(g.c_str(), "k", 1);
                  x = readRealScalar(g.c_str(), "x");
                  kk = readIntegerScalar(g.c_str(), "k");
              }),
              "");
    EXPECT_EQ(std::vector<double>(r.data, r.data + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(v.ndims, 1);
    EXPECT_EQ(v.dims[0], 6);
    EXPECT_EQ(std::vector<double>(v.data, v.data + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(size.data[0], 1);
    // A character matrix has one row per text and its columns count characters: the single text
    // "text" gives 1 by 4.
    EXPECT_EQ(size.data[1], 4);
    EXPECT_EQ(k.data[0], 5);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(kk, 5);
    double fromInteger = 0;
    EXPECT_EQ(failure([&] { fromInteger = readRealScalar(g.c_str(), "k"); }), "");
    EXPECT_EQ(fromInteger, 5.0); // the Real readers accept integer matrices

    // Type conversion goes one way: the integer "k" could be read as a Real above, but the Real
    // "x" is refused by the integer reader. The last case asks for a scalar from a matrix of six
    // elements.
    struct Case {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[&] { readRealMatrix(f.c_str(), "M", 3, 2); }, "Matrix dimension incorrect"},
        {[&] { readRealArray(g.c_str(), "s", 2); }, "No string matrices allowed"},
        {[&] { readIntegerArray(g.c_str(), "x", 2); }, "Integer matrix required"},
        {[&] { readRealArray(f.c_str(), "M", 3); },
         "Current version can only read scalars, vectors, and matrices"},
        {[&] { readRealScalar(f.c_str(), "M"); }, "scalar requires exactly one element"},
    };
    for (const Case& c : cases)
        EXPECT_NE(failure(c.read).find(c.message), std::string::npos) << c.message;
}

TEST_F(MatrixFunctionsTest, NameListGivesNamesAndKinds)
{
    const std::string g = file("mixed.mat");
    int32_t di[] = {1}, ints[] = {5};
    IntegerArray one{1, di, ints};
    ASSERT_EQ(
        failure([&] { writeNamedArrays(g.c_str(), 3, "k", 1, 1, &one, "x", 3, 0, 0.25, "s", 4, 0, "t"); }),
        "");
    StringArray list{};
    ASSERT_EQ(failure([&] { list = listMatrixNames(g.c_str()); }), "");
    ASSERT_EQ(list.ndims, 2);
    ASSERT_EQ(list.dims[0], 3);
    // The list has a row for each matrix, holding name and kind, so three rows make six texts: row
    // i starts at index 2 * i. A character matrix is listed with the kind "Unknown".
    std::vector<std::string> got(list.data, list.data + 6);
    EXPECT_EQ(got, (std::vector<std::string>{"k", "Integer", "x", "Real", "s", "Unknown"}));
}

TEST_F(MatrixFunctionsTest, AppendKeepsOtherMatricesUpToNineteen)
{
    const std::string f = file("app.mat");
    const int32_t d11[] = {1, 1};
    // Writes one value as a 1 by 1 matrix and returns the writer's status, 0 on success. An append
    // of 0 starts the file anew, 1 keeps what is there within the limit tested below.
    auto put = [&](const std::string& name, double value, int32_t append) {
        return writeRealMatrix(f.c_str(), name.c_str(), 2, d11, &value, append);
    };
    ASSERT_EQ(put("A", 1, 0), 0);
    ASSERT_EQ(put("B", 2, 1), 0);
    // Appending a name that exists drops the old matrix and puts the new one last, so the order
    // becomes B, A.
    ASSERT_EQ(put("A", 3, 1), 0);
    std::vector<ReadBack> all = readAll(f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "B");
    EXPECT_EQ(all[1].name, "A");
    EXPECT_EQ(all[1].numbers, (std::vector<double>{3}));

    ASSERT_EQ(put("m0", 0, 0), 0);
    // Appending m19 still keeps all before it and gives 20 matrices. From m20 on, each append
    // keeps m0 to m18 and drops the one added last, so the file ends as m0 to m18 and m24 before
    // "new" takes the place of m24.
    for (int i = 1; i < 25; ++i)
        ASSERT_EQ(put("m" + std::to_string(i), i, 1), 0);
    // Each append keeps the first 19 matrices of the file: of m0 .. m24 only
    // m0 .. m18 stay before the new one.
    ASSERT_EQ(put("new", 99, 1), 0);
    all = readAll(f);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front().name, "m0");
    EXPECT_EQ(all[18].name, "m18");
    EXPECT_EQ(all.back().name, "new");

    // A matrix without elements is kept, and so are the matrices behind it.
    int32_t d0[] = {0};
    RealArray none{1, d0, nullptr};
    ASSERT_EQ(failure([&] { writeNamedArrays(f.c_str(), 2, "E", 3, 1, &none, "B", 3, 0, 2.0); }), "");
    ASSERT_EQ(put("C", 3, 1), 0);
    IntegerArray sizeE{};
    double b = 0, c = 0;
    ASSERT_EQ(failure([&] {
                  sizeE = readMatrixSize(f.c_str(), "E");
                  b = readRealScalar(f.c_str(), "B");
                  c = readRealScalar(f.c_str(), "C");
              }),
              "");
    // A sum of 0 means the empty vector reads back as 0 by 0, not as 0 rows and 1 column.
    EXPECT_EQ(sizeE.data[0] + sizeE.data[1], 0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, 3.0);

    // Arguments are checked before anything is written; failed opens return 1.
    const std::string untouched = file("untouched.mat");
    EXPECT_NE(failure([&] {
                  const int32_t d3[] = {3};
                  const double e[] = {1, 2, 3};
                  writeRealMatrix(untouched.c_str(), "v", 1, d3, e, 0);
              }).find("Only writing of matrices"),
              std::string::npos);
    // With append 0 a write would have created the file, so its absence shows that the
    // one-dimensional shape was refused first.
    EXPECT_FALSE(folder.exists("untouched.mat"));
    double one = 1;
    // These calls stand outside failure() because writeRealMatrix reports a file it cannot open by
    // its return value, unlike writeNamedArrays, which raises an error.
    EXPECT_EQ(writeRealMatrix(file("no/dir.mat").c_str(), "A", 2, d11, &one, 0), 1);
    EXPECT_EQ(writeRealMatrix(file("no/dir.mat").c_str(), "A", 2, d11, &one, 1), 1);
    EXPECT_EQ(writeRealMatrix("", "A", 2, d11, &one, 0), 1);
}

} // namespace
