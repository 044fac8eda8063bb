// Table registry: registration and its checks, the table file cache, the
// time-table initialisation, the abscissa queries, the listing and the resets.
#include "model/tables/table_registry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "model/delays/time_events.h"
#include "model/frame/model_services.h"
#include "model/messages/model_messages.h"
#include "simrun/matfile/amatrix.h"

// Owns its matrices: the destructor calls amatFree on each one. An entry must therefore not be
// copied, because both copies would free the same data; loadTableFile builds it in place in the
// list.
struct TableFile {
    std::string fileName;
    std::vector<amatrix> matrices; // in file order; each owns its data
    ~TableFile()
    {
        for (amatrix& m : matrices)
            amatFree(&m);
    }
};

namespace {

// Records are not cleared on a reset; only ids up to lastId count. vrdTableInit relies on this
// when it carries over the old state of a reused slot.
TableRecord tables[kTableCount];
int32_t lastId = -1;
// A list, not a vector, so that TableFile pointers already returned, and the matrix data that
// records point to, stay valid when more files are added.
std::list<TableFile> tableFiles;

struct UserTable {
    const char* name;
    int32_t kind;
    int32_t rows, columns;
    const double* data; // row by row
};
const double kTestTable1[] = {0, 0, 1, 1, 2, 4, 3, 9, 4, 16, 5, 25};
const double kTestTable2[] = {0, 0, 0, 1, 2, 0.5, 2, 4, 1, 3, 6, 1.5};
// Row 1 holds the u2 values 0, 2, 4 after the unused corner element, and column 1 holds the u1
// values 0, 1, 2. The value at u1 = 1, u2 = 2 is 10.
const double kTestTable3[] = {0, 0, 2, 4, 0, 0, 5, 15, 1, 3, 10, 20, 2, 6, 15, 25};
const UserTable kUserTables[] = {{"TestTable_1", 1, 6, 2, kTestTable1},
                                 {"TestTable_2", 1, 4, 3, kTestTable2},
                                 {"TestTable_3", 2, 4, 4, kTestTable3}};

// Present, not "NoName", and holding a character other than a blank.
bool isDefinedName(const char* name)
{
    if (name == nullptr || std::strcmp(name, "NoName") == 0)
        return false;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p != ' ')
            return true;
    return false;
}

// Names in messages are cut as the matrix-file library cuts them.
#define TNAME "%.400s"

// Uses kind as an index into kPurpose, so the caller must have limited it to 0..2 first.
void checkSizes(const char* name, int32_t kind, int32_t nrow, int32_t ncol)
{
    static const char* const kPurpose[] = {"time interpolation", "1D interpolation", "2D interpolation"};
    // A 2-D table spends its first row on u2, so it needs a second row to hold any value. A time
    // or 1-D table may consist of a single point.
    const int32_t least = kind == tk2D ? 2 : 1;
    if (!(nrow >= least && ncol >= 2))
        tableError("Table matrix \"" TNAME "(%d,%d)\" does not have appropriate\ndimensions for %s.\n", name,
                   nrow, ncol, kPurpose[kind]);
}

void checkMonotonic(const TableRecord& t)
{
    const char* name = tableName(t);
    const int32_t nrow = t.rows, ncol = t.columns;
    if (t.kind == tkTime) {
        for (int32_t i = 1; i < nrow; ++i) {
            const double a = tableElement(t, i, 1), b = tableElement(t, i + 1, 1);
            // Equal neighbours are accepted here, so a time table can hold a jump as two rows with
            // the same time. The negated comparison also rejects NaN, for which b >= a is false.
            if (!(b >= a))
                tableError(
                    "The values of the first column of table \"" TNAME "(%d,%d)\" are\nNOT monotonically "
                    "increasing because\n   " TNAME "(%d,1) (=%23.15e) >\n   " TNAME "(%d,1) (=%23.15e).\n",
                    name, nrow, ncol, name, i, a, name, i + 1, b);
        }
        return;
    }
    // 2-D tables start at row 2 because element (1,1) is not an abscissa. Equal values are
    // refused, unlike in time tables.
    for (int32_t i = t.kind == tk2D ? 2 : 1; i < nrow; ++i) {
        const double a = tableElement(t, i, 1), b = tableElement(t, i + 1, 1);
        if (!(b > a))
            tableError(
                "The values of the first column of table \"" TNAME "(%d,%d)\" are\nNOT STRICT monotonically "
                "increasing because\n   " TNAME "(%d,1) (=%23.15e) >=\n   " TNAME "(%d,1) (=%23.15e).\n",
                name, nrow, ncol, name, i, a, name, i + 1, b);
    }
    if (t.kind != tk2D)
        return;
    for (int32_t j = 2; j < ncol; ++j) {
        const double a = tableElement(t, 1, j), b = tableElement(t, 1, j + 1);
        if (!(b > a))
            tableError(
                "The values of the first row of table \"" TNAME "(%d,%d)\" are\nNOT STRICT monotonically "
                "increasing because\n   " TNAME "(1,%d) (=%23.15e) >=\n   " TNAME "(1,%d) (=%23.15e).\n",
                name, nrow, ncol, name, j, a, name, j + 1, b);
    }
}

// The id of a query, or -1 with the range message in globalMessageBuffer.
int32_t queriedId(int32_t id)
{
    if (id >= 0 && id <= lastId)
        return id;
    std::snprintf(globalMessageBuffer, kGlobalMessageBufferSize,
                  "ID (= %d) of a table is not in the range 0 .. %d\n", id, lastId > 0 ? lastId : 0);
    return -1;
}

void announce(double t) { registerTimeEvent(t); }

} // namespace

TableRecord& tableRecord(int32_t id) { return tables[id]; }

// Needs at least two rows: with one row the clamp below would give interval 0. The index only
// moves forward from its cached value, so a caller that goes back in time, or starts a new period,
// has to set rowIndex back first.
void positionExtrapolated(TableRecord& r, double o)
{
    const int32_t nrow = r.rows, e = r.extrapolation;
    const double D = r.shift;
    auto x = [&](int32_t i) { return tableElement(r, i, 1); };
    const double x1 = x(1), xn = x(nrow);
    // The tolerance relative to an abscissa vanishes at 0, so periodic tables add a millionth of
    // the period.
    const double periodTolerance = e == tePeriodic ? (xn - x1) * 1e-6 : 0.0;
    int32_t i = r.rowIndex < 1 ? 1 : (r.rowIndex > nrow - 1 ? nrow - 1 : r.rowIndex);
    // An abscissa counts as reached slightly early, so an event time that rounding left just below
    // it does not announce the same point again. With abscissas 0, 1, 2, 3 and o = 1 the index
    // goes from 1 to 2, and the next event is the one at 2.
    while (i < nrow - 1 && o >= x(i + 1) - (std::fabs(x(i + 1)) * 1e-6 + periodTolerance))
        ++i;
    r.rowIndex = i;
    const double xnLow = xn - std::fabs(xn) * 1e-6;
    if (e == teHold) {
        if (o < x1 - std::fabs(x1) * 1e-6) {
            announce(D + x1);
            r.state = tsHoldFirst;
        } else if (o > xnLow) {
            // Past the last abscissa the value no longer changes, so no further event is
            // announced.
            r.state = tsHoldLast;
        } else {
            announce(D + x(i + 1));
            r.state = tsInterpolate;
        }
    } else if (e == teLinear) {
        // Linear mode leaves the state alone; the last interval goes on serving beyond the table,
        // where there is nothing left to announce.
        if (!(o > xnLow))
            announce(D + x(i + 1));
    } else {
        // In the last interval this announces D + xn, which is the end of the current period, so
        // periodic tables always have a next event.
        announce(D + x(i + 1));
    }
}
int32_t tableLastId() { return lastId; }

int32_t roundCarried(double value)
{
    const double r = std::round(value);
    // Written as a negated range test so that NaN fails it too. INT32_MIN itself is left out of
    // the range because it marks a bad value. 2.5 gives 3 and -2.5 gives -3.
    if (!(r >= INT32_MIN + 1.0 && r <= INT32_MAX))
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

const char* tableName(const TableRecord& t) { return t.name != nullptr ? t.name : ""; }

// Text longer than the buffer is cut by vsnprintf. As the call does not return, callers must
// release files and storage before they make it.
void tableError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(globalMessageBuffer, kGlobalMessageBufferSize, format, args);
    va_end(args);
    modelError(globalMessageBuffer);
}

TableFile* loadTableFile(const char* fileName)
{
    for (TableFile& f : tableFiles)
        if (f.fileName == fileName)
            return &f;
    char line[600];
    std::snprintf(line, sizeof line, "... \"" TNAME "\" loading (tables for interpolation)", fileName);
    modelMessage(line);
    amatInFile in;
    if (amatGetOpen(fileName, "NoClass", nullptr, &in) != 0)
        modelError(globalMessageBuffer);
    TableFile* entry = nullptr;
    try {
        // The entry joins the cache before its matrices are read, so each failure path below has
        // to take it out again with pop_back, which also frees the matrices read so far.
        entry = &tableFiles.emplace_back();
        entry->fileName = fileName;
    } catch (const std::bad_alloc&) {
        // entry is still null if emplace_back itself threw; then nothing was added, and pop_back
        // would remove another file.
        if (entry != nullptr)
            tableFiles.pop_back();
        amatGetClose(&in);
        tableError("Not enough storage available to read matrices\nfrom file \"" TNAME "\".\n", fileName);
    }
    for (;;) {
        amatrix m;
        amatInit(&m);
        const int32_t rc = amatGetNext(&in, &m);
        if (rc == amatEndOfFile)
            break;
        if (rc != amatOk) {
            // A file that failed to read is not kept: the next use reads it
            // again and reports the same failure.
            amatFree(&m);
            amatGetClose(&in);
            tableFiles.pop_back();
            modelError(globalMessageBuffer);
        }
        try {
            // The entry takes over the data of m, which is why m is not freed afterwards and is
            // initialised anew on each pass. If push_back throws, m still belongs to this function
            // and is freed in the handler.
            entry->matrices.push_back(m);
        } catch (const std::bad_alloc&) {
            amatFree(&m);
            amatGetClose(&in);
            tableFiles.pop_back();
            tableError("Not enough storage available to read matrix\nfrom file \"" TNAME "\".\n", fileName);
        }
    }
    amatGetClose(&in);
    return entry;
}

const amatrix* findTableMatrix(TableFile* file, const char* name, int32_t type)
{
    for (const amatrix& m : file->matrices) {
        if (m.name == nullptr || std::strcmp(m.name, name) != 0)
            continue;
        // The first matrix with the name decides: if its type is wrong this is an error, even if a
        // later matrix of the same name would fit.
        if (m.type != type)
            tableError("Table matrix \"" TNAME "\" has not the required datatype\n", name);
        return &m;
    }
    tableError("Matrix \"" TNAME "\" not found on file \"" TNAME "\".\n", name, file->fileName.c_str());
}

extern "C" {

// Builds and checks the new record in a local variable and stores it only at the end, so a failed
// check leaves the registered tables and lastId as they were. A file read on the way stays cached.
double vrdTableInit(double kindArgument, double interpolationArgument, const char* name, const char* fileName,
                    const double* data, int32_t nrow, int32_t ncol, double columnMajorArgument)
{
    const int32_t kind = roundCarried(kindArgument);
    if (kind < 0 || kind > 2)
        tableError("Argument 1 (nipo=%d) of function \"vrdTableInit\"\nhas to be 0 (time-interpolation), 1 "
                   "(1D-interpolation)\nor 2 (2D-interpolation).\n",
                   kind);
    const int32_t interpolation = roundCarried(interpolationArgument);
    if (interpolation < 0 || interpolation > 1)
        tableError(
            "Argument 1 (nipoType=%d) of function \"vrdTableInit\"\nhas to be 0 (linear), or 1 (spline)\n",
            interpolation);
    if (lastId >= kTableCount - 1)
        tableError("The maximum number of tables (= %d) is reached.\nNo more table memory is available\n",
                   kTableCount);
    const int32_t id = lastId + 1;

    int32_t columnMajor = 0;
    // The names choose the source: both give a matrix of a file, a table name alone a built-in
    // user table, neither the caller's array, and a file name alone is an error. Blank names and
    // "NoName" count as not given.
    if (isDefinedName(name) && isDefinedName(fileName)) {
        const amatrix* m = findTableMatrix(loadTableFile(fileName), name, doubleMatrix);
        // Points into the file cache without copying, so the table is usable only until
        // tableFreeAll.
        data = static_cast<const double*>(m->data);
        nrow = m->nrow;
        ncol = m->ncol;
        columnMajor = 1;
    } else if (isDefinedName(name)) {
        int32_t size[2] = {0, 0};
        if (usertab(name, kind, size, &columnMajor, &data) != 0)
            return -2;
        nrow = size[0];
        ncol = size[1];
    } else if (!isDefinedName(fileName)) {
        // Any nonzero rounded value means column by column: 0.4 gives row by row, 0.5 column by
        // column.
        columnMajor = roundCarried(columnMajorArgument) != 0 ? 1 : 0;
    } else {
        tableError("The file name for a table (= \"" TNAME
                   "\") is defined,\nbut not the corresponding table name "
                   "(tableName).\n",
                   fileName);
    }
    const char* shown = name != nullptr ? name : "";
    checkSizes(shown, kind, nrow, ncol);
    if (data == nullptr)
        tableError("Table matrix \"" TNAME "(%d,%d)\" has no data.\n", shown, nrow, ncol);

    TableRecord t{};
    t.name = name;
    t.fileName = fileName;
    t.data = data;
    t.columnMajor = columnMajor;
    t.kind = kind;
    t.extrapolation = teLinear;
    t.interpolation = interpolation;
    t.rows = nrow;
    t.columns = ncol;
    // Searches in a 2-D table start at 2, since row 1 and column 1 hold the abscissas.
    t.rowIndex = kind == tk2D ? 2 : 1;
    t.columnIndex = t.spareIndex = kind == tk2D ? 2 : 1;
    checkMonotonic(t);
    t.state = tables[id].state; // the state is not set by the registration
    tables[id] = t;
    lastId = id;
    return id;
}

double tableTimeInit(double t, double interpolation, const char* name, const char* fileName,
                     const double* data, int32_t nrow, int32_t ncol, double columnMajor)
{
    const double result = vrdTableInit(tkTime, interpolation, name, fileName, data, nrow, ncol, columnMajor);
    // Ids are never negative, so a value below -1 is the -2 of a failed registration and is passed
    // on before it could be used as an index.
    if (roundCarried(result) < -1)
        return result;
    TableRecord& r = tables[roundCarried(result)];
    int32_t i = 1;
    // Stops at rows - 1, the start of the last interval. Equal times are all passed: with
    // abscissas 0, 1, 1, 2 and t = 1 the index becomes 3, the interval after the jump.
    while (i < r.rows - 1 && tableElement(r, i + 1, 1) <= t)
        ++i;
    while (i > 1 && tableElement(r, i, 1) > t)
        --i;
    r.rowIndex = i;
    // In the last interval nothing is announced, as that interval also serves for times beyond the
    // table.
    if (i < r.rows - 1)
        announce(tableElement(r, i + 1, 1));
    return result;
}

int32_t tableTimeInitExtrapolation(double, double ts, int32_t interpolation, int32_t e, const char* name,
                                   const char* fileName, const double* data, int32_t nrow, int32_t ncol,
                                   int32_t columnMajor)
{
    const int32_t id =
        roundCarried(vrdTableInit(tkTime, interpolation, name, fileName, data, nrow, ncol, columnMajor));
    if (id < -1)
        return id;
    TableRecord& r = tables[id];
    if (e < 0 || e > 2)
        tableError("Extrapolation argument for table \"" TNAME
                   "(%d,%d)\"\nis %d, which is wrong (should be 0, 1 "
                   "or 2).\n",
                   tableName(r), r.rows, r.columns, e);
    r.startTime = ts;
    r.extrapolation = e;
    r.rowIndex = 1;
    // The registration does not set the state, so it has to be set here before the cases below
    // change it.
    r.state = tsInterpolate;
    const double t0 = modelStartTime();
    const double x1 = tableElement(r, 1, 1), xn = tableElement(r, r.rows, 1);
    double D = ts;
    // Moves the shift by whole periods so that the local time t0 - D falls within the table. With
    // ts = 0, abscissas from 0 to 4 and t0 = 10, floor(10 / 4) = 2 gives D = 8 and local time 2.
    // The test x1 < xn avoids dividing by a period of zero, which a single row or all-equal times
    // would give.
    if (e == tePeriodic && x1 < xn)
        D = ts + std::floor((t0 - ts - x1) / (xn - x1)) * (xn - x1);
    r.shift = D;
    // Before the start time the only event needed is the start itself; the row index stays at 1.
    if (t0 < ts - std::fabs(ts) * 1e-6) {
        r.state = tsBeforeStart;
        announce(ts);
        return id;
    }
    // A single row has no interval to position in, so such a table announces no abscissa.
    if (r.rows > 1)
        positionExtrapolated(r, t0 - D);
    return id;
}

// 0 can also be a genuine abscissa, so the result alone does not show that the id was refused.
double tableFirstAbscissa(int32_t id)
{
    const int32_t k = queriedId(id);
    return k < 0 ? 0 : tableElement(tables[k], 1, 1);
}

double tableLastAbscissa(int32_t id)
{
    const int32_t k = queriedId(id);
    return k < 0 ? 0 : tableElement(tables[k], tables[k].rows, 1);
}

void tableList(void)
{
    // The least file width is the length of the heading "file name".
    int32_t wFile = 9, wName = 1;
    for (int32_t id = 0; id <= lastId; ++id) {
        const TableRecord& t = tables[id];
        const int32_t f = t.fileName != nullptr ? static_cast<int32_t>(std::strlen(t.fileName)) : 0;
        const int32_t n = static_cast<int32_t>(std::strlen(tableName(t)));
        wFile = f > wFile ? f : wFile;
        wName = n > wName ? n : wName;
    }
    // Widths past the line length would only pad: the line is bounded.
    wFile = wFile > 400 ? 400 : wFile;
    wName = wName > 400 ? 400 : wName;
    char line[1000];
    // snprintf returns the heading's length, from which the underline is sized: width 9 gives 17
    // characters, hence a blank and 16 underscores.
    const int header = std::snprintf(line, sizeof line, " %-*s  table", wFile, "file name");
    modelMessage(line);
    std::string rule = " ";
    rule.append(static_cast<size_t>(header > 1 ? header - 1 : 0), '_');
    rule += "\n";
    modelMessage(rule.c_str());
    for (int32_t id = 0; id <= lastId; ++id) {
        const TableRecord& t = tables[id];
        const int n =
            std::snprintf(line, sizeof line, " %-*.400s  %-*.400s(%d,%d)", wFile,
                          t.fileName != nullptr ? t.fileName : "", wName, tableName(t), t.rows, t.columns);
        modelMessage(n >= 0 ? line : " ????");
    }
    modelMessage(" ");
}

// The next registration gets id 0 again and overwrites the old record. Tables from files already
// read find their data in the cache.
void tableReset(void) { lastId = -1; }

void tableFreeAll(void)
{
    // Records of file tables point into the cache, so lastId must be reset along with it; the old
    // ids must not be used afterwards.
    tableFiles.clear();
    lastId = -1;
}

int32_t usertab(const char* name, int32_t kind, int32_t* size, int32_t* columnMajor, const double** data)
{
    for (const UserTable& u : kUserTables) {
        if (name == nullptr || std::strcmp(name, u.name) != 0)
            continue;
        // The built-in tables are of kind 1 or 2, so asking for one of them as a time table (kind
        // 0) ends here.
        if (u.kind != kind)
            tableError("%dD-interpolation required for %dD-table \"" TNAME "\"\n", kind, u.kind, name);
        size[0] = u.rows;
        size[1] = u.columns;
        *columnMajor = 0;
        *data = u.data;
        return 0;
    }
    tableError("The table matrix \"" TNAME
               "\" was not found in the user\nsupplied function \"usertab\" on file "
               "\"usertab\".\n",
               name != nullptr ? name : "");
}

} // extern "C"
