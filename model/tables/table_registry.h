// The registry of the model's interpolation tables: at most 800 tables,
// registered at the model's initialisation from the model's own array, from
// the built-in user tables (usertab) or from a named matrix of a matrix file,
// with the checks of a new table (sizes, monotonic abscissas), the
// initialisation of time tables, the abscissa queries, the listing and the
// resets between runs.
//
// Matrix files are read once and kept (the table file cache) until
// tableFreeAll; a reset of the registry keeps them.  The registry keeps the
// names and data it is given by pointer: the model keeps them alive for the
// run.  Failures are formatted into globalMessageBuffer and raised as model
// errors (they do not return).
//
// Element (i, j) of a table (row i, column j, both from 1) is stored at
// (j-1)*nrow + (i-1) column by column, or at (i-1)*ncol + (j-1) row by row.
// Time and 1-D tables: column 1 holds the abscissas, columns 2..ncol the
// ordinates.  2-D tables: column 1 from row 2 holds u1, row 1 from column 2
// u2, element (1,1) is not used.
#pragma once

#include <cstdint>

#include "simrun/matfile/amatrix.h"
#include "simrun/model_interface.h"

enum TableKind : int32_t { tkTime = 0, tk1D = 1, tk2D = 2 };
enum TableInterpolation : int32_t { tiLinear = 0, tiSpline = 1 };
enum TableExtrapolation : int32_t { teHold = 0, teLinear = 1, tePeriodic = 2 };
// States of a time table with extrapolation.
enum TableTimeState : int32_t { tsInterpolate = 0, tsBeforeStart = 1, tsHoldFirst = 2, tsHoldLast = 3 };

struct TableRecord {
    const char* name;     // as given (may be absent for a model table)
    const char* fileName; // as given
    const double* data;   // not copied
    double startTime;
    double shift; // start time, or start of the current period
    int32_t columnMajor;
    int32_t kind;          // TableKind
    int32_t extrapolation; // TableExtrapolation (time tables)
    int32_t interpolation; // TableInterpolation
    int32_t state;         // TableTimeState (time tables)
    int32_t rows;
    int32_t columns;
    int32_t reserved;
    int32_t rowIndex;    // cached interval of the last lookup in column 1
    int32_t columnIndex; // 2-D tables: cached interval in row 1
    int32_t spareIndex;
};

enum : int32_t { kTableCount = 800 };

// The record of a registered id (0..tableLastId), unchecked.
TableRecord& tableRecord(int32_t id);
// The identifier of the last registered table (-1 when none).
int32_t tableLastId();
// Element (i, j), from 1, of the table's storage.
inline double tableElement(const TableRecord& t, int32_t i, int32_t j)
{
    return t.columnMajor != 0 ? t.data[static_cast<int64_t>(j - 1) * t.rows + (i - 1)]
                              : t.data[static_cast<int64_t>(i - 1) * t.columns + (j - 1)];
}
// Positions a time table with extrapolation (two or more rows) at the local
// time o = t - shift: the row index advances, hold mode sets the state, and
// the next abscissa (plus the shift) is announced as a time event.
void positionExtrapolated(TableRecord& t, double o);
// A double that carries an integer: rounded, halves away from zero; a value
// that is not finite or not in the 32-bit range gives INT32_MIN, which no
// argument accepts.
int32_t roundCarried(double value);
// The table's name for messages ("" when absent).
const char* tableName(const TableRecord& t);
// Formats into globalMessageBuffer and raises it as a model error.
[[noreturn]] void tableError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A matrix file read for tables: its name and its matrices in file order.
struct TableFile;
// The cached file of that name (compared exactly), read and announced at
// its first use.
TableFile* loadTableFile(const char* fileName);
// The first matrix of the file named `name` (letter case counts), which must
// have the element type `type`.
const amatrix* findTableMatrix(TableFile* file, const char* name, int32_t type);

extern "C" {

// Registers a table; the identifier as a double.
double vrdTableInit(double kind, double interpolation, const char* tableName, const char* fileName,
                    const double* data, int32_t nrow, int32_t ncol, double columnMajor);
// A time table positioned at time t (the next abscissa announced).
double tableTimeInit(double t, double interpolation, const char* tableName, const char* fileName,
                     const double* data, int32_t nrow, int32_t ncol, double columnMajor);
// A time table with a start time and an extrapolation mode; -2 or the id.
int32_t tableTimeInitExtrapolation(double unused, double startTime, int32_t interpolation,
                                   int32_t extrapolation, const char* tableName, const char* fileName,
                                   const double* data, int32_t nrow, int32_t ncol, int32_t columnMajor);
// Element (1,1) / the first-column element of the last row; an invalid id
// leaves the range message in globalMessageBuffer and gives 0.
double tableFirstAbscissa(int32_t id);
double tableLastAbscissa(int32_t id);
// Prints the list of the registered tables.
void tableList(void);
// tableLastId := -1 (the file cache stays).
void tableReset(void);
// Frees the file cache; tableLastId := -1.
void tableFreeAll(void);
// The built-in user table of that name and kind: 0 with its size (rows,
// columns), storage order (row by row) and data; a model error otherwise.
int32_t usertab(const char* tableName, int32_t kind, int32_t* size, int32_t* columnMajor,
                const double** data);

} // extern "C"
