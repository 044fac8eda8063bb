// Table registry: registration from the model, the user tables and matrix
// files of both forms, the checks of a new table, the time-table
// initialisation, the queries, the listing and the resets.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "model/tables/table_registry.h"
#include "tests/model/service_fixture.h"
#include "tests/simrun/matfile_fixture.h"

namespace {

// Registers tables from passed data, from usertab and from matrix files, and checks what the
// registry records: data order, first interval, announced event and the exact text of many
// refusals. Tests that need files write them with writeFile() into a temporary folder and pass the
// path to the registration. Ids count up from 0, and tableReset() starts them again; files already
// read stay in a cache that outlives this reset and is emptied by tableFreeAll(). Whether a file
// was really read is seen from the loading messages in the captured output.
struct TableRegistryTest : ServiceTest {
    TempFolder folder;
    // Writes the matrices (values row by row) into a matrix file of the form
    // (0 text, 1 binary); its path.
    struct Named {
        const char* name;
        int32_t type, rows, columns;
        std::vector<double> values;
    };
    std::string writeFile(const std::string& name, int format, const std::vector<Named>& matrices)
    {
        const std::string path = folder.path(name);
        // Owns the matrices until the write is done, because the entries hold bare pointers
        // obtained from these handles. The size is fixed up front, so the vector does not grow
        // while pointers are being collected.
        std::vector<amatHandle> owned(matrices.size());
        std::vector<amatWriteEntry> entries;
        for (size_t k = 0; k < matrices.size(); ++k) {
            const Named& m = matrices[k];
            makeNumeric(owned[k].get(), m.name, m.type, m.rows, m.columns, m.values);
            entries.push_back({owned[k].get(), 0, nullptr, nullptr});
        }
        EXPECT_EQ(amatWriteAll(path.c_str(), format, "Atables", "1.0", "tables of a test", entries.data(),
                               static_cast<int>(entries.size())),
                  0);
        return path;
    }
    size_t loadings() { return count(capture.messages(), "loading (tables for interpolation)"); }
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

// The registry keeps a pointer to passed data and makes no copy, so the array has to live as long
// as the tables made from it are used.
const double kSquares[] = {0, 0, 1, 1, 2, 4, 3, 9}; // 4 x 2, row by row

TEST_F(TableRegistryTest, ModelTablesAreCountedUpToTheLimit)
{
    for (int32_t k = 0; k < kTableCount; ++k)
        ASSERT_EQ(vrdTableInit(1, 0, nullptr, nullptr, kSquares, 4, 2, 0), k);
    EXPECT_EQ(tableLastId(), 799);
    const TableRecord& t = tableRecord(799);
    EXPECT_EQ(t.data, kSquares); // kept by pointer
    EXPECT_EQ(t.kind, tk1D);
    EXPECT_EQ(t.extrapolation, teLinear);
    EXPECT_EQ(t.rowIndex, 1);
    EXPECT_EQ(t.columnIndex, 1);
    EXPECT_EQ(error([] { vrdTableInit(1, 0, nullptr, nullptr, kSquares, 4, 2, 0); }),
              "The maximum number of tables (= 800) is reached.\nNo more table memory is available\n");
    EXPECT_EQ(tableLastId(), 799); // a failed registration is not counted
    tableReset();
    EXPECT_EQ(tableLastId(), -1);
    const double grid[] = {0, 1, 2, 3, 5, 6, 7, 8}; // 2 x 4, row by row
    // "NoName" does not keep the passed data from being used. In a 2D table row 1 and column 1
    // hold the abscissas, so the first interval starts at index 2 in both directions.
    EXPECT_EQ(vrdTableInit(2, 0, "NoName", nullptr, grid, 2, 4, 0), 0);
    EXPECT_EQ(tableRecord(0).rowIndex, 2);
    EXPECT_EQ(tableRecord(0).columnIndex, 2);
}

TEST_F(TableRegistryTest, ArgumentsAndSourcesAreChecked)
{
    const double jump[] = {0, 1, 1, 2, 0, 10, 20, 30}; // column-major 4 x 2: x = 0, 1, 1, 2
    const double nan = std::nan("");
    const double backwards[] = {0, 2, 1, 5, 6, 7};
    // Comparisons with NaN are false, so a check asking whether the values fall would let it pass;
    // the check has to demand that they rise.
    const double undefined[] = {0, nan, 1, 1};
    const double badRow[] = {0, 1, 1, 5, 4, 7};
    // NaN and 1e300 fit no 32-bit integer, and both are expected to be reported as INT32_MIN. A
    // file name calls for a real table name: "NoName" and blanks do not count as one. The shapes 4
    // x 1 for time, 0 x 2 for 1D and 1 x 8 for 2D are each too small. A time table is refused
    // where the time falls, ">" in the message, the other kinds already at equal values, ">=".
    struct Case {
        double kind, type;
        const char *name, *file;
        const double* data;
        int32_t rows, columns;
        double columnMajor;
        const char* message;
    } cases[] = {
        {3, 0, nullptr, nullptr, kSquares, 4, 2, 0,
         "Argument 1 (nipo=3) of function \"vrdTableInit\"\nhas to be 0 (time-interpolation), 1 "
         "(1D-interpolation)\nor 2 (2D-interpolation).\n"},
        {nan, 0, nullptr, nullptr, kSquares, 4, 2, 0,
         "Argument 1 (nipo=-2147483648) of function \"vrdTableInit\"\nhas to be 0 (time-interpolation), 1 "
         "(1D-interpolation)\nor 2 (2D-interpolation).\n"},
        {1, 2, nullptr, nullptr, kSquares, 4, 2, 0,
         "Argument 1 (nipoType=2) of function \"vrdTableInit\"\nhas to be 0 (linear), or 1 (spline)\n"},
        {1, 1e300, nullptr, nullptr, kSquares, 4, 2, 0,
         "Argument 1 (nipoType=-2147483648) of function \"vrdTableInit\"\nhas to be 0 (linear), or 1 "
         "(spline)\n"},
        {1, 0, "NoName", "f.mat", kSquares, 4, 2, 0,
         "The file name for a table (= \"f.mat\") is defined,\nbut not the corresponding table name "
         "(tableName).\n"},
        {1, 0, "   ", "f.mat", kSquares, 4, 2, 0,
         "The file name for a table (= \"f.mat\") is defined,\nbut not the corresponding table name "
         "(tableName).\n"},
        {0, 0, nullptr, nullptr, kSquares, 4, 1, 0,
         "Table matrix \"(4,1)\" does not have appropriate\ndimensions for time interpolation.\n"},
        {1, 0, nullptr, nullptr, kSquares, 0, 2, 0,
         "Table matrix \"(0,2)\" does not have appropriate\ndimensions for 1D interpolation.\n"},
        {2, 0, "NoName", nullptr, kSquares, 1, 8, 0,
         "Table matrix \"NoName(1,8)\" does not have appropriate\ndimensions for 2D interpolation.\n"},
        {1, 0, nullptr, nullptr, jump, 4, 2, 1,
         "The values of the first column of table \"(4,2)\" are\nNOT STRICT monotonically increasing "
         "because\n"
         "   (2,1) (=  1.000000000000000e+00) >=\n   (3,1) (=  1.000000000000000e+00).\n"},
        {0, 0, nullptr, nullptr, backwards, 3, 2, 1,
         "The values of the first column of table \"(3,2)\" are\nNOT monotonically increasing because\n"
         "   (2,1) (=  2.000000000000000e+00) >\n   (3,1) (=  1.000000000000000e+00).\n"},
        {1, 0, nullptr, nullptr, undefined, 2, 2, 1,
         "The values of the first column of table \"(2,2)\" are\nNOT STRICT monotonically increasing "
         "because\n"
         "   (1,1) (=  0.000000000000000e+00) >=\n   (2,1) (=                    nan).\n"},
        {2, 0, nullptr, nullptr, badRow, 2, 3, 0,
         "The values of the first row of table \"(2,3)\" are\nNOT STRICT monotonically increasing because\n"
         "   (1,2) (=  1.000000000000000e+00) >=\n   (1,3) (=  1.000000000000000e+00).\n"},
        {1, 0, "TestTable_9", nullptr, nullptr, 0, 0, 0,
         "The table matrix \"TestTable_9\" was not found in the user\nsupplied function \"usertab\" on file "
         "\"usertab\".\n"},
        {1, 0, "TestTable_3", nullptr, nullptr, 0, 0, 0,
         "1D-interpolation required for 2D-table \"TestTable_3\"\n"},
        {1, 0, nullptr, nullptr, nullptr, 4, 2, 0, "Table matrix \"(4,2)\" has no data.\n"},
    };
    for (const Case& c : cases) {
        const std::string text = error(
            [&] { vrdTableInit(c.kind, c.type, c.name, c.file, c.data, c.rows, c.columns, c.columnMajor); });
        EXPECT_EQ(text, c.message);
        EXPECT_STREQ(globalMessageBuffer, c.message);
        // A refusal uses up no id, so the entries do not depend on each other.
        EXPECT_EQ(tableLastId(), -1);
    }
    // The jump is allowed in a time table; 1D and 2D tables need strict order.
    EXPECT_EQ(vrdTableInit(0, 0, nullptr, nullptr, jump, 4, 2, 1), 0);
    EXPECT_EQ(tableRecord(0).columnMajor, 1);
}

TEST_F(TableRegistryTest, UserTablesComeRowByRow)
{
    // 7 is neither of the two orders, so a 0 found afterwards was written by the call.
    int32_t size[2] = {0, 0}, columnMajor = 7;
    const double* data = nullptr;
    EXPECT_EQ(usertab("TestTable_2", 1, size, &columnMajor, &data), 0);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 3);
    EXPECT_EQ(columnMajor, 0);
    EXPECT_EQ(data[3 * 3 + 2], 1.5);
    // "NoName" as the file name means no file, so the table comes from usertab. The 1 passed for
    // columnMajor gives way to the order that usertab reports, 0.
    EXPECT_EQ(vrdTableInit(2, 1, "TestTable_3", "NoName", nullptr, 0, 0, 1), 0);
    const TableRecord& t = tableRecord(0);
    EXPECT_EQ(t.rows, 4);
    EXPECT_EQ(t.columnMajor, 0);
    EXPECT_EQ(tableElement(t, 3, 4), 20);
}

TEST_F(TableRegistryTest, MatrixFilesOfBothFormsAreReadOnce)
{
    for (int format : {0, 1}) {
        // Starts each form without tables and without cached files, so the ids begin at 0 again
        // and the file has to be read.
        tableFreeAll();
        const std::string before = capture.messages();
        const std::string file = writeFile(format == 0 ? "tables.txt" : "tables.mat", format,
                                           {{"curve", doubleMatrix, 3, 2, {0, 1, 1, 3, 2, 7}},
                                            {"map", doubleMatrix, 3, 3, {0, 1, 2, 10, 1, 2, 20, 3, 4}},
                                            {"counts", integerMatrix, 2, 2, {1, 2, 3, 4}}});
        EXPECT_EQ(vrdTableInit(1, 0, "curve", file.c_str(), nullptr, 0, 0, 0), 0);
        EXPECT_EQ(vrdTableInit(2, 0, "map", file.c_str(), nullptr, 0, 0, 0), 1);
        const TableRecord& curve = tableRecord(0);
        // writeFile() was given the values row by row, but a matrix from a file is recorded column
        // by column. tableElement() takes one-based row and column and allows for the order, so
        // (3, 2) is still 7.
        EXPECT_EQ(curve.columnMajor, 1);
        EXPECT_EQ(curve.rows, 3);
        EXPECT_EQ(tableElement(curve, 3, 2), 7);
        EXPECT_EQ(tableElement(tableRecord(1), 3, 3), 4);
        EXPECT_EQ(capture.messages().substr(before.size()),
                  "... \"" + file + "\" loading (tables for interpolation)\n");

        // Matrix names are compared with their case. The file has been read by now, so this
        // failure comes from the search for the matrix.
        EXPECT_EQ(error([&] { vrdTableInit(1, 0, "Curve", file.c_str(), nullptr, 0, 0, 0); }),
                  "Matrix \"Curve\" not found on file \"" + file + "\".\n");
        EXPECT_EQ(error([&] { vrdTableInit(1, 0, "counts", file.c_str(), nullptr, 0, 0, 0); }),
                  "Table matrix \"counts\" has not the required datatype\n");
        // A reset keeps the cache: the file is not read again.
        tableReset();
        EXPECT_EQ(vrdTableInit(1, 1, "curve", file.c_str(), nullptr, 0, 0, 0), 0);
        EXPECT_EQ(count(capture.messages().substr(before.size()), "loading"), 1u);
    }
}

TEST_F(TableRegistryTest, FileNamesCompareExactly)
{
    // The two names differ only in case, which needs a file system that keeps them apart. The
    // second columns differ, starting with 1 and 5, and so show which file a table came from.
    const std::string upper = writeFile("Data.mat", 1, {{"t", doubleMatrix, 2, 2, {0, 1, 1, 2}}});
    const std::string lower = writeFile("data.mat", 1, {{"t", doubleMatrix, 2, 2, {0, 5, 1, 6}}});
    EXPECT_EQ(vrdTableInit(1, 0, "t", upper.c_str(), nullptr, 0, 0, 0), 0);
    EXPECT_EQ(vrdTableInit(1, 0, "t", lower.c_str(), nullptr, 0, 0, 0), 1);
    EXPECT_EQ(vrdTableInit(1, 0, "t", upper.c_str(), nullptr, 0, 0, 0), 2);
    EXPECT_EQ(loadings(), 2u);
    EXPECT_EQ(tableElement(tableRecord(0), 1, 2), 1);
    EXPECT_EQ(tableElement(tableRecord(1), 1, 2), 5);
    // tableFreeAll empties the cache: the next use reads the file again.
    tableFreeAll();
    EXPECT_EQ(vrdTableInit(1, 0, "t", upper.c_str(), nullptr, 0, 0, 0), 0);
    EXPECT_EQ(loadings(), 3u);
}

TEST_F(TableRegistryTest, UnreadableFilesFailWithTheLibrarysText)
{
    const std::string missing = folder.path("missing.mat");
    const std::string text = error([&] { vrdTableInit(1, 0, "t", missing.c_str(), nullptr, 0, 0, 0); });
    EXPECT_NE(text.find("Not possible to open file"), std::string::npos) << text;
    // A damaged file is not kept: a second use reports the failure again.
    const std::string damaged = folder.path("damaged.txt");
    {
        // The matrix is declared as 2 x 2, but the file ends after its first row. The unnamed
        // stream is closed at the end of the statement, so the text is written before the
        // registration reads it.
        std::ofstream(damaged) << "#1\ndouble t(2,2)\n0 1\n";
    }
    const std::string first = error([&] { vrdTableInit(1, 0, "t", damaged.c_str(), nullptr, 0, 0, 0); });
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(error([&] { vrdTableInit(1, 0, "t", damaged.c_str(), nullptr, 0, 0, 0); }), first);
    EXPECT_EQ(tableLastId(), -1);
}

TEST_F(TableRegistryTest, TimeTablesArePositionedAtTheirStart)
{
    const double times[] = {0, 1, 2, 3, 10, 20, 30, 40}; // column-major 4 x 2
    // The start time 1.5 lies in the interval from 1 to 2, whose lower end is row 2, and its upper
    // end is announced as the next event.
    EXPECT_EQ(tableTimeInit(1.5, 0, nullptr, nullptr, times, 4, 2, 1), 0);
    EXPECT_EQ(tableRecord(0).rowIndex, 2);
    EXPECT_EQ(nextEvent(), 2);
    // Clears the 2 announced by the first table, so that the reading below shows what the second
    // one does.
    resetTimeEvents();
    EXPECT_EQ(tableTimeInit(2.5, 0, nullptr, nullptr, times, 4, 2, 1), 1);
    EXPECT_EQ(tableRecord(1).rowIndex, 3); // the last interval: no event
    EXPECT_EQ(nextEvent(), 1e37);
}

TEST_F(TableRegistryTest, ExtrapolatedTimeTablesStartInTheirState)
{
    const double periodic[] = {0, 1, 2, 5, 6, 7}; // column-major 3 x 2
    // The shift is subtracted from the run time to get the table's time, and events are announced
    // in run time. Periodic: 5 with period 2 gives shift 4 and local time 1, so row 2 is taken and
    // 2 + 4 = 6 announced. Held from -0.5: local time 0 lies before the first point 0.5, which is
    // announced as 0.5 - 0.5 = 0. Past the last point of a held or linear table no event follows,
    // and 1e37 remains.
    struct Case {
        double runStart, startTime;
        int32_t extrapolation;
        int32_t state, rowIndex;
        double shift, announced;
    } cases[] = {
        {0, 10, teLinear, tsBeforeStart, 1, 10, 10},
        {5, 0, tePeriodic, tsInterpolate, 2, 4, 6}, // local time 1: the event at the period's end
        {0, 0, teHold, tsInterpolate, 1, 0, 1},
        {3, 0, teHold, tsHoldLast, 2, 0, 1e37},
        {-0.5, -0.5, teHold, tsHoldFirst, 1, -0.5, 0},
        {3, 0, teLinear, tsInterpolate, 2, 0, 1e37},
    };
    for (const Case& c : cases) {
        tableReset();
        resetTimeEvents();
        // The initialisation reads the start time of the run from the shared state, so it has to
        // be set before the table is registered.
        modelEvaluationState().startTime = c.runStart;
        const double* data = periodic;
        // The times begin at 0.5 so that local time 0 can lie before the first point. The array
        // ends with the loop pass, so the record made from it may be read within this pass only.
        const double before[] = {0.5, 1, 2, 5, 6, 7};
        if (c.state == tsHoldFirst)
            data = before;
        EXPECT_EQ(error([&] {
                      EXPECT_EQ(tableTimeInitExtrapolation(0, c.startTime, 0, c.extrapolation, nullptr,
                                                           nullptr, data, 3, 2, 1),
                                0);
                  }),
                  "");
        const TableRecord& t = tableRecord(0);
        EXPECT_EQ(t.state, c.state) << c.runStart << " " << c.extrapolation;
        EXPECT_EQ(t.rowIndex, c.rowIndex) << c.runStart << " " << c.extrapolation;
        EXPECT_EQ(t.shift, c.shift) << c.runStart << " " << c.extrapolation;
        EXPECT_EQ(nextEvent(), c.announced) << c.runStart << " " << c.extrapolation;
    }
    // A wrong extrapolation fails after the table was counted.
    tableReset();
    EXPECT_EQ(error([&] { tableTimeInitExtrapolation(0, 0, 0, 3, nullptr, nullptr, periodic, 3, 2, 1); }),
              "Extrapolation argument for table \"(3,2)\"\nis 3, which is wrong (should be 0, 1 or 2).\n");
    // Unlike the refusals of vrdTableInit(), this one leaves the id used up.
    EXPECT_EQ(tableLastId(), 0);
}

TEST_F(TableRegistryTest, AbscissaQueriesReportOnlyInTheBuffer)
{
    for (int k = 0; k < 3; ++k)
        vrdTableInit(1, 0, nullptr, nullptr, kSquares, 4, 2, 0);
    EXPECT_EQ(tableFirstAbscissa(1), 0);
    EXPECT_EQ(tableLastAbscissa(2), 3);
    std::snprintf(globalMessageBuffer, kGlobalMessageBufferSize, "No message.");
    // A bad id gives 0 and raises no error. As 0 is also a valid first abscissa, a caller has to
    // look into the buffer to tell the two apart.
    EXPECT_EQ(tableFirstAbscissa(5), 0);
    EXPECT_STREQ(globalMessageBuffer, "ID (= 5) of a table is not in the range 0 .. 2\n");
    EXPECT_EQ(tableLastAbscissa(-1), 0);
    EXPECT_STREQ(globalMessageBuffer, "ID (= -1) of a table is not in the range 0 .. 2\n");
}

TEST_F(TableRegistryTest, ListShowsEveryTable)
{
    tableList();
    EXPECT_EQ(capture.messages(), " file name  table\n ________________\n\n \n");
    const std::string before = capture.messages();
    vrdTableInit(1, 0, "TestTable_1", nullptr, nullptr, 0, 0, 0);
    vrdTableInit(1, 0, nullptr, nullptr, kSquares, 4, 2, 0);
    tableList();
    // The dimensions of both tables line up in one column: the unnamed one leaves the place of the
    // name blank.
    EXPECT_EQ(capture.messages().substr(before.size()), " file name  table\n ________________\n\n"
                                                        "            TestTable_1(6,2)\n"
                                                        "                       (4,2)\n \n");
}

} // namespace
