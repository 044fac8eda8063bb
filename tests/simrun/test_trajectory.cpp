// Trajectories: writing whole and row by row, reading back in every storage
// kind and form, validation of dataInfo and abscissae, the older and plain
// layouts, row access and the update read of a growing file.
#include "simrun/trajectory/trajectory.h"
#include "tests/simrun/matfile_fixture.h"

namespace {

// A trajectory of the signals time, x, y: x in data_1 column 2 (negated), y
// in data_2 column 2; the abscissa shared (dataInfo(1,1) = 0).
Atrajectory* sample(int32_t kind)
{
    // The new trajectory already has its matrix records, so each one is released with amatFree
    // before another is built in its place. The caller owns the result and ends it with
    // atrajDelete.
    Atrajectory* t = atrajNew(2, kind);
    amatFree(&t->name);
    makeChar(&t->name, "name", {"time", "x", "y"});
    amatFree(&t->description);
    makeChar(&t->description, "description", {"Time in s", "", "output y"});
    amatFree(&t->info);
    // One row per signal: number of the data matrix, column with sign, interpolation,
    // extrapolation. The row 1, -2, 0, 0 makes x the negated column 2 of data_1, so the stored 5
    // reads as -5.
    makeNumeric(&t->info, "dataInfo", integerMatrix, 3, 4, {0, 1, 0, 0, 1, -2, 0, 0, 2, 2, 1, 1});
    const int32_t type = atrajKindType(kind);
    amatFree(&t->data[0]);
    // Values are listed row by row: x is 5 at both time 0 and time 10. data_2 has 3 rows but ends
    // at time 1, so the two matrices differ in length and in time range.
    makeNumeric(&t->data[0], "data_1", type, 2, 2, {0, 5, 10, 5});
    amatFree(&t->data[1]);
    makeNumeric(&t->data[1], "data_2", type, 3, 2, {0, 1, 0.5, 1.5, 1, 2.25});
    t->classDescription = dupText("sample run");
    return t;
}

::testing::AssertionResult sameTrajectory(const Atrajectory* a, const Atrajectory* b)
{
    // Must come first: the loop over the data matrices below indexes both trajectories with the
    // count of the first.
    if (a->nData != b->nData)
        return ::testing::AssertionFailure() << "nData " << a->nData << " / " << b->nData;
    for (auto pair : {std::make_pair(&a->name, &b->name), std::make_pair(&a->description, &b->description),
                      std::make_pair(&a->info, &b->info)})
        if (auto r = sameMatrix(*pair.first, *pair.second); !r)
            return r;
    for (int32_t d = 0; d < a->nData; ++d)
        if (auto r = sameMatrix(a->data[d], b->data[d]); !r)
            return r;
    // A missing description and an empty one count as equal; the replacement by an empty text also
    // keeps a null pointer from reaching std::string.
    if (std::string(a->classDescription ? a->classDescription : "") !=
        (b->classDescription ? b->classDescription : ""))
        return ::testing::AssertionFailure() << "class description";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MatfileTest, TrajectoriesReadBackInEveryKindAndForm)
{
    // Format 0 writes text and 1 binary. Each of the four storage kinds goes through both and is
    // read back in the same kind, so values and element type can be compared directly.
    for (int format : {0, 1})
        for (int32_t kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "format " << format << " kind " << kind);
            Atrajectory* t = sample(kind);
            const std::string file = path("t.mat");
            ASSERT_EQ(atrajSave(file.c_str(), t, format), 0) << message();
            Atrajectory* back = atrajLoad(file.c_str(), kind);
            ASSERT_NE(back, nullptr) << message();
            EXPECT_TRUE(sameTrajectory(t, back));
            EXPECT_EQ(back->data[1].type, atrajKindType(kind));
            EXPECT_EQ(atrajNSignals(back), 3);
            EXPECT_STREQ(atrajSignalName(back, 2), "y");
            EXPECT_EQ(atrajSignalName(back, 3), nullptr);
            EXPECT_EQ(atrajFirstTime(back), 0);
            // The last time comes from data_1, since data_2 already ends at 1. The row count below
            // is that of data_2, since data_1 has only 2 rows.
            EXPECT_EQ(atrajLastTime(back), 10);
            EXPECT_EQ(atrajGetNrow(back), 3);
            atrajDelete(back);
            atrajDelete(t);
        }
}

TEST_F(MatfileTest, TrajectoryTextCarriesTheDataInfoHeadingAndNames)
{
    Atrajectory* t = sample(1);
    const std::string file = path("t.txt");
    ASSERT_EQ(atrajSave(file.c_str(), t, 0), 0);
    const std::string text = slurp(file);
    // The class matrix has three lines: class, version and description. Its width of 11 is that of
    // the longest, Atrajectory; the shorter lines are not padded in the text.
    EXPECT_EQ(text.rfind("#1\nchar Aclass(3,11)\nAtrajectory\n1.1\nsample run\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("# dataInfo(i,4)=   -1: name i is not defined outside of the defined time range\n"),
              std::string::npos);
    EXPECT_NE(
        text.find("#\nint dataInfo(3,4)\n  0  1  0  0   # time\n  1 -2  0  0   # x\n  2  2  1  1   # y\n"),
        std::string::npos)
        << text;
    atrajDelete(t);
}

TEST_F(MatfileTest, TrajectoryAppendedRowByRow)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        Atrajectory* t = sample(1);
        const std::string file = path("grow.mat");
        amatOutFile out;
        // Writes everything up to the last data matrix and leaves that one open for rows. The
        // three rows that sample put into data_2 are not written: the reader finds a single row
        // after the first atrajPutRowD.
        ASSERT_EQ(atrajWrite(file.c_str(), t, 1, format, &out), 0) << message();
        atrajReader reader;
        // Readable with no rows yet only in binary form (the text declaration waits for a row).
        const double first[2] = {0, 1};
        ASSERT_EQ(atrajPutRowD(&out, first), 0);
        Atrajectory* seen = atrajRead(file.c_str(), 3, &reader);
        ASSERT_NE(seen, nullptr) << message();
        EXPECT_EQ(seen->data[1].nrow, 1);
        // The result is the number of rows added since the last read, so it is 0 while nothing was
        // appended. The later calls give 2 and 1, which makes 1 + 2 + 1 = 4 rows in all.
        EXPECT_EQ(atrajUpdate(&reader), 0);
        const double more[3][2] = {{0.5, 1.5}, {1, 2.25}, {2, -1}};
        ASSERT_EQ(atrajPutRowD(&out, more[0]), 0);
        ASSERT_EQ(atrajPutRowD(&out, more[1]), 0);
        EXPECT_EQ(atrajUpdate(&reader), 2) << message();
        ASSERT_EQ(atrajPutRowD(&out, more[2]), 0);
        EXPECT_EQ(atrajUpdate(&reader), 1);
        EXPECT_EQ(seen->data[1].nrow, 4);
        double row[3];
        // Row 3 counts from 0 and is the last one appended, {2, -1}. The output has one value per
        // signal in the order of the names, gathered from both data matrices.
        ASSERT_EQ(atrajGetRowD(seen, 3, row), 0) << message();
        EXPECT_EQ(row[0], 2);  // the shared abscissa
        EXPECT_EQ(row[1], -5); // x from row 1 of data_1, negated
        EXPECT_EQ(row[2], -1);
        // Finishes the file and releases the data of the matrices, but not the trajectory itself,
        // which still needs its atrajDelete below.
        ASSERT_EQ(atrajWriteEnd(&out, t, 1), 0);
        EXPECT_EQ(t->data[0].data, nullptr); // released, names kept
        EXPECT_STREQ(t->data[1].name, "data_2");
        // The reader is closed before the trajectory is deleted, because atrajUpdate reaches that
        // trajectory through the reader alone.
        atrajUpdateClose(&reader);
        atrajDelete(seen);

        // A fresh load checks the finished file itself, independently of what the growing read had
        // collected.
        Atrajectory* back = atrajLoad(file.c_str(), 1);
        ASSERT_NE(back, nullptr) << message();
        EXPECT_EQ(back->data[1].nrow, 4);
        EXPECT_EQ(elementAt(back->data[1], 3, 0), 2);
        atrajDelete(back);
        atrajDelete(t);
    }
}

TEST_F(MatfileTest, TrajectoryBinaryLayoutGrowsTheLastHeader)
{
    Atrajectory* t = sample(1);
    const std::string file = path("g.mat");
    amatOutFile out;
    ASSERT_EQ(atrajWrite(file.c_str(), t, 1, 1, &out), 0);
    amatInFile in;
    ASSERT_EQ(amatGetOpen(file.c_str(), "Atrajectory", "1.1", &in), 0);
    EXPECT_EQ(in.transposed, 1);
    std::vector<std::string> names;
    int eof = 0;
    // Each name is allocated for the caller and has to be freed. The matrix after it must be read
    // too, so that the file stands at the next name; a null name ends the loop.
    while (char* name = amatGetNextName(&in, &eof)) {
        names.push_back(name);
        std::free(name);
        amatHandle m;
        amatGetNext(&in, m.get());
    }
    // data_2 is listed although no row was appended. It has to be the last matrix, as only the end
    // of the file can grow.
    EXPECT_EQ(names, (std::vector<std::string>{"name", "description", "dataInfo", "data_1", "data_2"}));
    amatGetClose(&in);
    ASSERT_EQ(atrajWriteEnd(&out, t, 1), 0);
    atrajDelete(t);
}

TEST_F(MatfileTest, TrajectoryReadRefusesBadDataInfoAndAbscissae)
{
    const std::string file = path("bad.txt");
    // A valid beginning with the signals t, a and b; every case adds its own dataInfo and data, so
    // the fault lies in that part.
    const std::string head = "#1\nchar Aclass(3,11)\nAtrajectory\n1.1\n\nchar name(3,1)\nt\na\nb\n"
                             "char description(3,1)\n\nd\n\n";
    const std::string data = "double data_1(3,3)\n1 0 0\n2 1 1\n3 2 2\n";
    // Messages about dataInfo count rows and columns from 1, so element (2,3) is the third number
    // of the second row. The message about a decreasing abscissa counts rows from 0: with 1, 3, 2
    // the drop is from row 1 to row 2. A matrix number of 0 is accepted in the first row only, for
    // the shared abscissa.
    struct Case {
        std::string body;
        const char* text;
    } cases[] = {
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 5 0\n1 3 0 0\n" + data,
         "element dataInfo(2,3) = 5 (= interpolation method)\nmust be in the range 0..4."},
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n1 3 0 2\n" + data,
         "element dataInfo(3,4) = 2 (= extrapolation method)\nhas to be in the range -1..1."},
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n0 3 0 0\n" + data, "because element (3,1) = 0, is not valid."},
        {"int dataInfo(3,4)\n-1 1 0 0\n1 2 0 0\n1 3 0 0\n" + data,
         "because element (1,1) = -1, is not valid."},
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n2000000000 3 0 0\n" + data,
         "because element (3,1) = 2000000000, is not valid."},
        {"int dataInfo(3,4)\n0 1 0 0\n1 4 0 0\n1 3 0 0\n" + data,
         "element (2,1:2) = [1, 4] references a column of\nmatrix \"data_1(3,3)\""},
        {"int dataInfo(3,4)\n0 9 0 0\n1 2 0 0\n1 -3 0 0\n" + data,
         "element (1,1:2) = [0, 9] references a column"},
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n1 3 0 0\ndouble data_1(3,3)\n1 0 0\n3 1 1\n2 2 2\n",
         "decreases from row 1 (= 3) to row 2 (= 2)"},
        {"int dataInfo(2,4)\n0 1 0 0\n1 2 0 0\n" + data,
         "the number of rows is different to matrix \"name\" (= 3 rows)"},
        {"int dataInfo(3,3)\n0 1 0\n1 2 0\n1 3 0\n" + data, "because column dimension = 4 required."},
        {"int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n1 3 0 0\n", "End-of-File reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spit(file, head + c.body);
        EXPECT_EQ(atrajLoad(file.c_str(), 1), nullptr);
        EXPECT_NE(message().find(c.text), std::string::npos) << message();
    }
    spit(file, head + "int dataInfo(3,4)\n0 1 0 0\n1 2 0 0\n1 -3 0 0\ndouble data_1(4,3)\n1 0 0\n2 1 1\n2 2 "
                      "2\n3 3 3\n");
    Atrajectory* ok = atrajLoad(file.c_str(), 1);
    ASSERT_NE(ok, nullptr) << message(); // a repeated abscissa is a discontinuity, not an error
    double row[3];
    // Row 2 is the third line, 2 2 2. Signal b refers to column -3, so its value 2 comes back as
    // -2.
    ASSERT_EQ(atrajGetRowD(ok, 2, row), 0);
    EXPECT_EQ(row[2], -2);
    atrajDelete(ok);

    // The file ends right after the class matrix, so the version has to be refused before any
    // further matrix is looked for.
    spit(file, "#1\nchar Aclass(3,11)\nAtrajectory\n1.2\n\n");
    EXPECT_EQ(atrajLoad(file.c_str(), 1), nullptr);
    EXPECT_NE(message().find("because the version number (= 1.2) is not 1.0 or 1.1."), std::string::npos);

    // No path: a message and no trajectory, nothing released that was never opened.
    atrajReader reader;
    EXPECT_EQ(atrajRead(nullptr, 3, &reader), nullptr);
    EXPECT_EQ(message(), "Unexpected null-pointer");
    EXPECT_EQ(reader.file.file, nullptr);
}

TEST_F(MatfileTest, TrajectoryWithoutDescriptionsInBinaryIsRefused)
{
    Atrajectory* t = sample(1);
    amatFree(&t->description);
    // Three empty texts make a character matrix of width zero. Saving it succeeds, but the binary
    // reader refuses a matrix without elements.
    makeChar(&t->description, "description", {"", "", ""});
    const std::string file = path("nodesc.mat");
    ASSERT_EQ(atrajSave(file.c_str(), t, 1), 0);
    EXPECT_EQ(atrajLoad(file.c_str(), 1), nullptr);
    EXPECT_NE(message().find("because number of matrix elements is zero"), std::string::npos) << message();
    atrajDelete(t);
}

TEST_F(MatfileTest, OlderAndPlainTrajectoryFiles)
{
    const std::string file = path("v10.txt");
    // Version 1.0 calls its matrices names and data and has no dataInfo. The loader renames them
    // and builds the missing table: v gets column 2, and -1 in the fourth column leaves it
    // undefined outside the time range.
    spit(file, "#1\nchar Aclass(3,11)\nAtrajectory\n1.0\nold\nchar names(2,1)\nt\nv\n"
               "double data(2,2)\n0 1\n1 3\n");
    Atrajectory* t = atrajLoad(file.c_str(), 1);
    ASSERT_NE(t, nullptr) << message();
    EXPECT_STREQ(t->name.name, "name");
    EXPECT_STREQ(t->data[0].name, "data_1");
    EXPECT_STREQ(t->classDescription, "old");
    EXPECT_EQ(elementAt(t->info, 1, 1), 2);
    EXPECT_EQ(elementAt(t->info, 1, 3), -1);
    atrajDelete(t);

    // A single matrix without any class header also loads as a trajectory. Its columns become the
    // signals col_1 to col_3, and its name is kept as the class description.
    amatHandle plain;
    makeNumeric(plain.get(), "results", doubleMatrix, 2, 3, {0, 1, 2, 1, 3, 4});
    const std::string mat = path("plain.mat");
    ASSERT_EQ(amatWriteMatrix(mat.c_str(), 1, *plain), 0);
    t = atrajLoad(mat.c_str(), 3);
    ASSERT_NE(t, nullptr) << message();
    EXPECT_EQ(atrajNSignals(t), 3);
    EXPECT_STREQ(atrajSignalName(t, 0), "col_1");
    EXPECT_STREQ(atrajSignalName(t, 2), "col_3");
    EXPECT_STREQ(t->classDescription, "results");
    EXPECT_EQ(t->data[0].type, doubleRowMatrix);
    double row[3];
    ASSERT_EQ(atrajGetRowDsub(t, 1, row, 0, 3), 0);
    EXPECT_EQ(row[2], 4);
    // The last two arguments are the first signal and the end, which is itself excluded, not a
    // count. With 3 signals 0..3 is the whole row and 0..4 is refused, as is the reversed pair 2,
    // 1 below.
    EXPECT_EQ(atrajGetRowDsub(t, 1, row, 0, 4), 1);
    EXPECT_EQ(message(), "Index to atrajGetRow{D,R}sub 0..4 is not in range 0..3.\n");
    EXPECT_EQ(atrajGetRowDsub(t, 1, row, 2, 1), 1);
    EXPECT_EQ(atrajGetRowDsub(t, 2, row, 0, 3), 1);
    EXPECT_EQ(message(), "irow=2 of atrajGetRow is not in range 0..2.\n");
    atrajDelete(t);

    amatHandle narrow;
    // One column would be an abscissa without any signal.
    makeNumeric(narrow.get(), "one", doubleMatrix, 2, 1, {0, 1});
    ASSERT_EQ(amatWriteMatrix(mat.c_str(), 1, *narrow), 0);
    EXPECT_EQ(atrajLoad(mat.c_str(), 1), nullptr);
    EXPECT_NE(message().find("must have at least\n2 columns"), std::string::npos);
}

TEST_F(MatfileTest, TrajectoryRecordOperations)
{
    Atrajectory t;
    EXPECT_EQ(atrajInit(&t, -1, 0), 1);
    EXPECT_EQ(message(), "Input argument nData=-1 of function atrajInit must be >= 0.\n");
    // The refused call above does not stop the same record from being set up now.
    ASSERT_EQ(atrajInit(&t, 2, 0), 0);
    EXPECT_EQ(t.nCurvePoints, 201);
    EXPECT_STREQ(t.data[1].name, "data_2");
    EXPECT_EQ(t.data[1].type, realMatrix);
    // Only an empty record can be given a new size; this one already has 2 matrices and would have
    // to be cleared first.
    EXPECT_EQ(atrajResize(&t, 1, 0), 1);
    EXPECT_EQ(message(), "traj->nData (=2) of function atrajResize must be zero.\n");
    // A single point is ignored without a change, so the 201 set by atrajInit remains.
    atrajSetCurvePoints(&t, 1);
    EXPECT_EQ(t.nCurvePoints, 201);
    // The record is a local variable, so it is emptied with atrajClear and not passed to
    // atrajDelete.
    atrajClear(&t);
    EXPECT_EQ(t.nData, 0);
    EXPECT_EQ(atrajGetNrow(&t), -1);
    EXPECT_EQ(message(), "Function atrajGetRow requires traj.nData=1 or 2 and not =0.\n");
}

TEST_F(MatfileTest, UpdateReadInWindowModeKeepsTheLatestRows)
{
    const std::string file = path("w.mat");
    Atrajectory* t = sample(3);
    amatOutFile out;
    ASSERT_EQ(atrajWrite(file.c_str(), t, 1, 1, &out), 0);
    for (int r = 0; r < 2; ++r) {
        const double v[2] = {static_cast<double>(r), 10.0 * r};
        ASSERT_EQ(atrajPutRowD(&out, v), 0);
    }
    atrajReader reader;
    Atrajectory* seen = atrajRead(file.c_str(), 3, &reader);
    ASSERT_NE(seen, nullptr) << message();
    // A negative capacity switches the update to a window whose length is its absolute value. It
    // is set after the first read, when nrow is 2.
    seen->data[1].rowCapacity = -seen->data[1].nrow; // keep the 2 most recent rows
    for (int r = 2; r < 7; ++r) {
        const double v[2] = {static_cast<double>(r), 10.0 * r};
        ASSERT_EQ(atrajPutRowD(&out, v), 0);
    }
    // Counts all rows read, not those kept. Of the rows 2 to 6 only 5 and 6 remain, so the first
    // abscissa is 5 and the second value of the last row is 10 * 6 = 60.
    EXPECT_EQ(atrajUpdate(&reader), 5);
    EXPECT_EQ(seen->data[1].nrow, 2);
    EXPECT_EQ(elementAt(seen->data[1], 0, 0), 5);
    EXPECT_EQ(elementAt(seen->data[1], 1, 1), 60);
    atrajUpdateClose(&reader);
    atrajDelete(seen);
    ASSERT_EQ(atrajWriteEnd(&out, t, 1), 0);
    atrajDelete(t);
}

TEST_F(MatfileTest, UpdateReadOfAPlainGrowingTextFile)
{
    const std::string file = path("plain.txt");
    amatOutFile out;
    // The three null pointers leave out the class header, which makes this a plain file and not a
    // trajectory file.
    ASSERT_EQ(amatPutOpen(file.c_str(), 0, 1, nullptr, nullptr, nullptr, &out), 0);
    ASSERT_EQ(amatPutRinit(&out, "results", 3, doubleMatrix), 0);
    const double r0[3] = {0, 1, 2}, r1[3] = {1, 3, 4}, r2[3] = {2, 5, 6};
    ASSERT_EQ(amatPutRdouble(&out, r0), 0);
    atrajReader reader;
    // Row 0 is already in the file at this point; the two rows appended afterwards have to arrive
    // through atrajUpdate.
    Atrajectory* t = atrajRead(file.c_str(), 3, &reader);
    ASSERT_NE(t, nullptr) << message();
    EXPECT_STREQ(t->classDescription, "results");
    ASSERT_EQ(amatPutRdouble(&out, r1), 0);
    ASSERT_EQ(amatPutRdouble(&out, r2), 0);
    EXPECT_EQ(atrajUpdate(&reader), 2) << message();
    // The matrix is called results in the file, but keeps the name data_1 after an update as well.
    EXPECT_STREQ(t->data[0].name, "data_1");
    double row[3];
    ASSERT_EQ(atrajGetRowD(t, 2, row), 0);
    EXPECT_EQ(row[2], 6);
    atrajUpdateClose(&reader);
    atrajDelete(t);
    // The open matrix is ended first, then the file that contains it.
    ASSERT_EQ(amatPutRclose(&out), 0);
    amatPutClose(&out);
}
