// Trajectories: the record, writing (whole, or with one data matrix appended
// row by row), reading with validation of "dataInfo" and of the abscissae,
// direct row access and the update read of a growing file.
#include "simrun/trajectory/trajectory.h"

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/matfile_io.h"
#include "simrun/trajectory/trajectory_interp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace matfile;

namespace {

// The storage kind of a data matrix type.
int32_t atrajKindTypeToKind(int32_t type)
{
    // Searches the kinds 0 to 3 for the one that atrajKindType maps to this type, so the two
    // functions cannot drift apart. The result -1 is itself no valid kind, and atrajResize refuses
    // it with a message.
    for (int32_t k = 0; k < 4; ++k)
        if (atrajKindType(k) == type)
            return k;
    return -1;
}

// The heading written before "dataInfo" in text files.
const char* const infoHeading =
    "\n# Matrix with 4 columns defining the data of the signals:\n#\n"
    "# dataInfo(i,1)=    j: name i data is stored in matrix \"data_j\".\n"
    "#                      (1,1)=0, means that name(1) is used as abscissa\n"
    "#                      for ALL data matrices!\n#\n"
    "# dataInfo(i,2)=    k: name i data is stored in column abs(k) of matrix\n"
    "#                      data_j with sign(k) used as sign.\n#\n"
    "# dataInfo(i,3)=    0: Linear interpolation of the column data\n"
    "#              = 1..4: Piecewise convex hermite spline interpolation\n"
    "#                      of the column data. Curve is differentiable upto\n"
    "#                      order 1..4. The spline is defined by a polygon.\n"
    "#                      It touches the polygon in the middle of every segment\n"
    "#                      and at the beginning and final point. Between such\n"
    "#                      points the spline is convex. The polygon is also the\n"
    "#                      convex envelope of the spline.\n#\n"
    "# dataInfo(i,4)=   -1: name i is not defined outside of the defined time range\n"
    "#              =    0: Keep first/last value outside of time range\n"
    "#              =    1: Linear interpolation through first/last two points outside\n"
    "#                      of time range.\n#";

// Only reports the shortage; each caller still has to release what it holds and return its own
// failure value.
void allocationFailure()
{
    message("Not possible to allocate enough storage for a trajectory:\n%.400s\n", systemError());
}

// The elements lie column by column and both indexes count from 0: with 5 rows, row 2 of column 1
// is element 2 + 1 * 5 = 7. Nothing is range-checked here, so callers first make sure that the
// matrix has the row and the column.
int32_t infoAt(const Atrajectory* t, int32_t row, int32_t col)
{
    return static_cast<const int32_t*>(t->info.data)[row + col * t->info.nrow];
}

// Releases the elements of a matrix and keeps its name.
void freeKeepName(amatrix* m)
{
    // The name is detached during amatFree so that it cannot be released with the elements; name
    // and type are put back afterwards, and the matrix can be filled again under the same name.
    char* name = m->name;
    m->name = nullptr;
    const int32_t type = m->type;
    amatFree(m);
    m->name = name;
    m->type = type;
}

// The default "dataInfo": signal i is column i of data matrix 1, linear, undefined outside.
bool defaultInfo(Atrajectory* t, int32_t n)
{
    // At least one row is requested, because malloc of zero bytes may return null and would then
    // be taken for a memory shortage.
    auto* v = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n > 0 ? n : 1) * 4 * sizeof(int32_t)));
    if (v == nullptr) {
        allocationFailure();
        return false;
    }
    // Fills the four columns one behind the other. For n = 3 the vector becomes 1,1,1, 1,2,3,
    // 0,0,0, -1,-1,-1.
    for (int32_t i = 0; i < n; ++i) {
        v[i] = 1;
        v[i + n] = i + 1;
        v[i + 2 * n] = 0;
        v[i + 3 * n] = -1;
    }
    // The old table goes only after the new one has been allocated, so a shortage leaves
    // "dataInfo" as it was.
    freeKeepName(&t->info);
    t->info.type = integerMatrix;
    t->info.data = v;
    t->info.nrow = n;
    t->info.ncol = 4;
    return true;
}

// Copies first and frees afterwards, so the matrix keeps its old name when the copy fails. The
// matrix owns the copy.
bool rename(amatrix* m, const char* name)
{
    char* copy = copyText(name);
    if (copy == nullptr) {
        allocationFailure();
        return false;
    }
    std::free(m->name);
    m->name = copy;
    return true;
}

// Abscissae must not decrease (equal neighbours are a discontinuity).
bool checkAbscissae(const Atrajectory* t, const char* file)
{
    // Each data matrix has its own abscissa in column 1 and is checked by itself. Matrices with no
    // row or one row pass, since there is no pair to compare. The row numbers in the message count
    // from 0.
    for (int32_t d = 0; d < t->nData; ++d) {
        const amatrix& m = t->data[d];
        if (m.ncol < 1)
            continue;
        for (int32_t i = 0; i + 1 < m.nrow; ++i) {
            const double a = amatValueAt(m, i, 0), b = amatValueAt(m, i + 1, 0);
            if (a > b) {
                message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                        "the abscissa (column 1) decreases from row %ld (= %g) to row %ld (= %g).\n",
                        nameOf(m.name), static_cast<long>(m.nrow), static_cast<long>(m.ncol), file,
                        static_cast<long>(i), a, static_cast<long>(i + 1), b);
                return false;
            }
        }
    }
    return true;
}

// Reads a matrix into m by its name with the given type request.
int readNamed(amatInFile* in, amatrix* m, int32_t type)
{
    // The requested type travels in the matrix itself and has to be set before the call, as has
    // the name to look for.
    m->type = type;
    return amatGetMatrix(in, m, 0, nullptr, 1);
}

// Version 1.1: "name", "description", "dataInfo", the data matrices.
bool readVersion11(amatInFile* in, Atrajectory* t, int32_t type, atrajReader* reader)
{
    // The order of the reads is fixed: it is the order in which atrajWrite puts the matrices, and
    // each step needs the one before. The rows of "name" give the number of signals, and
    // "dataInfo" gives the number of data matrices to expect.
    const char* file = nameOf(in->name);
    int rc = readNamed(in, &t->name, charMatrix);
    if (rc != 0)
        return false;
    const int32_t n = t->name.nrow;
    // Two rows are the least that make sense: the abscissa and one signal. The loop below also
    // relies on this, because a second row forces at least one data matrix.
    if (n < 2) {
        message("Error when reading a trajectory object from file \"%.400s\",\nbecause matrix "
                "\"name\" does not have at least 2 rows.\n",
                file);
        return false;
    }
    rc = readNamed(in, &t->description, charMatrix);
    if (rc > amatNoElements)
        return false;
    if (rc == 0 && t->description.nrow != n) {
        message("Error when reading matrix \"description(%ld,%ld)\" from file \"%.400s\",\nbecause "
                "the number of rows is different to matrix \"name\" (= %ld rows).\n",
                static_cast<long>(t->description.nrow), static_cast<long>(t->description.ncol), file,
                static_cast<long>(n));
        return false;
    }
    t->info.ncol = 4;
    if (rc == amatNoElements || readNamed(in, &t->info, integerMatrix) != 0)
        return false; // the message of the failed read stays
    const long rows = t->info.nrow, cols = t->info.ncol;
    if (t->info.nrow != n) {
        message("Error when reading matrix \"dataInfo(%ld,%ld)\" from file \"%.400s\",\nbecause the "
                "number of rows is different to matrix \"name\" (= %ld rows).\n",
                rows, cols, file, static_cast<long>(n));
        return false;
    }
    // Every data matrix takes a header at least: bound their number by the file.
    const int64_t most = bytesLeft(in->file) / 16 + 1;
    // The file does not state the number of data matrices; it is the largest j found in column 1.
    // Rows with j = 0, 1, 2, 2 give nData = 2.
    int32_t nData = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = infoAt(t, i, 0), interp = infoAt(t, i, 2), extra = infoAt(t, i, 3);
        // Only the first row may carry j = 0, the mark of an abscissa shared by all data matrices.
        // The upper bound keeps a damaged number from making atrajResize allocate a huge array.
        if (j < (i == 0 ? 0 : 1) || j > most) {
            message("Error when reading matrix \"dataInfo(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "element (%ld,1) = %ld, is not valid.\n",
                    rows, cols, file, static_cast<long>(i) + 1, static_cast<long>(j));
            return false;
        }
        if (interp < 0 || interp > 4) {
            message("Error when reading matrix \"dataInfo(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "element dataInfo(%ld,3) = %ld (= interpolation method)\nmust be in the range "
                    "0..%ld.\n",
                    rows, cols, file, static_cast<long>(i) + 1, static_cast<long>(interp), 4L);
            return false;
        }
        if (extra < -1 || extra > 1) {
            message("Error when reading matrix \"dataInfo(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "element dataInfo(%ld,4) = %ld (= extrapolation method)\nhas to be in the range "
                    "-1..%ld.\n",
                    rows, cols, file, static_cast<long>(i) + 1, static_cast<long>(extra), 1L);
            return false;
        }
        if (j > nData)
            nData = j;
    }
    // Works because the object was created with nData = 0; atrajResize refuses one that already
    // has data matrices. From here on nData is at least 1, so a last matrix exists.
    if (atrajResize(t, nData, atrajKindTypeToKind(type)) != 0)
        return false;
    for (int32_t d = 0; d < nData; ++d) {
        const bool last = d == nData - 1;
        // Remembers where the header of this matrix starts, since atrajUpdate has to read that
        // header again to see a new row count.
        const int64_t before = ftello(in->file);
        rc = readNamed(in, &t->data[d], type);
        if (rc > amatNoElements)
            return false;
        // An earlier matrix may be empty, but the last one must have rows, as it is the one that
        // row access and updates work on.
        if (last && t->data[d].nrow == 0) {
            if (rc == 0)
                message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                        "number of matrix elements is zero.\n",
                        nameOf(t->data[d].name), 0L, 0L, file);
            return false;
        }
        // Positions are kept for the last matrix alone, because atrajUpdate appends rows to that
        // one only. endPos is the place behind the rows read so far.
        if (last && reader != nullptr && isRowType(type)) {
            reader->headerPos = before;
            reader->endPos = ftello(in->file);
        }
    }
    // Every row, the abscissa's included, names an existing column.
    for (int32_t i = 0; i < n; ++i) {
        // A shared abscissa (j = 0) is checked against the last data matrix, the one from which
        // rowSubset takes it.
        const int32_t j = infoAt(t, i, 0) == 0 ? nData : infoAt(t, i, 0);
        const int32_t k = infoAt(t, i, 1);
        const amatrix& m = t->data[j - 1];
        // Widened before the sign is changed, because the negative of the smallest 32-bit integer
        // does not fit in 32 bits. For k = -3 the column is 3; k = 0 names no column and is
        // refused below.
        const int64_t col = k < 0 ? -static_cast<int64_t>(k) : k;
        if (col < 1 || col > m.ncol) {
            message("Error when reading matrix \"dataInfo(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "element (%ld,1:2) = [%ld, %ld] references a column of\nmatrix \"data_%d(%ld,%ld)\" "
                    "which is outside of the\nmatrix column range\n",
                    rows, cols, file, static_cast<long>(i) + 1, static_cast<long>(infoAt(t, i, 0)),
                    static_cast<long>(k), j, static_cast<long>(m.nrow), static_cast<long>(m.ncol));
            return false;
        }
    }
    return true;
}

// Version 1.0: "names" and one data matrix "data" with a column per name.
bool readVersion10(amatInFile* in, Atrajectory* t, int32_t type, atrajReader* reader)
{
    // The matrix is called "names" in this version, so it is looked up under that name and then
    // renamed. The finished object looks the same as one read from version 1.1. After a failure
    // the name may be left changed, which does no harm because atrajRead deletes the object.
    if (!rename(&t->name, "names") || readNamed(in, &t->name, charMatrix) != 0 || !rename(&t->name, "name"))
        return false;
    if (atrajResize(t, 1, atrajKindTypeToKind(type)) != 0 || !rename(&t->data[0], "data"))
        return false;
    amatrix* d = &t->data[0];
    d->ncol = t->name.nrow;
    const int64_t before = ftello(in->file);
    const int rc = readNamed(in, d, type);
    if (rc != 0)
        return false;
    // Set for every matrix type, but used only when atrajRead hands the open file to the reader,
    // which it does for the row types.
    if (reader != nullptr) {
        reader->headerPos = before;
        reader->endPos = ftello(in->file);
    }
    if (d->ncol < 2) {
        message("Error when reading numeric matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                "the matrix for a trajectory object must have at least\n2 columns.\n",
                nameOf(d->name), static_cast<long>(d->nrow), static_cast<long>(d->ncol), nameOf(in->name));
        return false;
    }
    // This version has no "dataInfo", so the default table is built, with one signal per column of
    // the renamed matrix.
    return rename(d, "data_1") && defaultInfo(t, t->name.nrow);
}

// A plain matrix file: its first matrix is the data, its columns the signals.
bool readPlain(const char* path, amatInFile* in, Atrajectory* t, int32_t type)
{
    // Reached when opening the file as an "Atrajectory" gave amatError; the file is opened a
    // second time, now as one without a class.
    if (amatGetOpen(path, "NoClass", nullptr, in) != 0)
        return false;
    if (atrajResize(t, 1, atrajKindTypeToKind(type)) != 0)
        return false;
    amatrix* d = &t->data[0];
    // Without a name the read accepts the matrix whatever it is called on file; "data_1", set by
    // atrajResize, would restrict it to that name.
    std::free(d->name);
    d->name = nullptr;
    if (readNamed(in, d, type) != 0)
        return false;
    if (d->ncol < 2) {
        message("Error when reading numeric matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                "the matrix for a trajectory object must have at least\n2 columns.\n",
                nameOf(d->name), static_cast<long>(d->nrow), static_cast<long>(d->ncol), path);
        return false;
    }
    // The name found on file becomes the class description. The pointer is moved, not copied, so
    // it must be cleared in the matrix before rename frees the old name there.
    t->classDescription = d->name;
    d->name = nullptr;
    if (!rename(d, "data_1"))
        return false;
    char** rows = amatTextGen("col_", d->ncol);
    if (rows == nullptr)
        return false;
    freeKeepName(&t->name);
    // The generated texts now belong to the name matrix and are released with it. Its column count
    // is the length of the longest text, found by the loop below.
    t->name.data = rows;
    t->name.nrow = d->ncol;
    t->name.ncol = 0;
    for (int32_t i = 0; i < d->ncol; ++i)
        if (static_cast<int32_t>(std::strlen(rows[i])) > t->name.ncol)
            t->name.ncol = static_cast<int32_t>(std::strlen(rows[i]));
    return defaultInfo(t, d->ncol);
}

int rowSubset(const Atrajectory* t, int32_t irow, float* fv, double* dv, int32_t first, int32_t last)
{
    // Signals first to last - 1 are read, counted from 0, and stored from the start of the output:
    // first = 2 and last = 5 fill the elements 0 to 2. An empty range succeeds without storing
    // anything if the other checks pass. After a failure inside the loop the values already stored
    // remain.
    const int32_t n = atrajNSignals(t);
    if (last < first) {
        message("Index to atrajGetRow{D,R}sub %d..%d is must be increasing.\n", first, last);
        return 1;
    }
    if (first < 0 || last > n) {
        message("Index to atrajGetRow{D,R}sub %d..%d is not in range 0..%d.\n", first, last, n);
        return 1;
    }
    // Two layouts are understood: one matrix holding all signals, or a first matrix of which only
    // row 0 is used plus a second one with a row per point.
    if (t->nData != 1 && t->nData != 2) {
        message("Function atrajGetRow requires traj.nData=1 or 2 and not =%d.\n", t->nData);
        return 1;
    }
    if (t->info.data == nullptr || t->info.nrow < last || t->info.ncol < 2) {
        message("Function atrajGetRow: matrix \"dataInfo(%ld,%ld)\" does not describe the %d signals.\n",
                static_cast<long>(t->info.nrow), static_cast<long>(t->info.ncol), n);
        return 1;
    }
    // irow counts the rows of the last matrix, the same one that atrajGetNrow reports on.
    const amatrix& rowsOf = t->data[t->nData - 1];
    if (irow < 0 || irow >= rowsOf.nrow) {
        message("irow=%d of atrajGetRow is not in range 0..%d.\n", irow, rowsOf.nrow);
        return 1;
    }
    for (int32_t s = first; s < last; ++s) {
        // With nData = 2 and irow = 7, the entry (1,-3) gives the negated element of row 0, column
        // 2 of the first matrix; (2,4) gives row 7, column 3 of the second; (0,1) gives row 7,
        // column 0 of the second.
        const int32_t j = infoAt(t, s, 0), k = infoAt(t, s, 1);
        const int32_t col = (k < 0 ? -k : k) - 1;
        double v;
        const amatrix* m;
        int32_t r = irow;
        if (t->nData == 1 || j == 2) {
            m = &rowsOf;
        } else if (j == 1) {
            m = &t->data[0];
            r = 0;
        } else {
            m = &rowsOf; // j = 0: the shared abscissa
        }
        const int32_t c = t->nData == 2 && j == 0 ? 0 : col; // j = 0: the abscissa
        // Needed although the version 1.1 read validates the table, because an object may also be
        // filled by a program. An entry k = 0 leads to column -1 and ends here too.
        if (c < 0 || c >= m->ncol || r >= m->nrow) {
            message("Function atrajGetRow: dataInfo row %d refers to element (%d,%d) outside of matrix "
                    "\"%.400s(%ld,%ld)\".\n",
                    s + 1, r + 1, c + 1, nameOf(m->name), static_cast<long>(m->nrow),
                    static_cast<long>(m->ncol));
            return 1;
        }
        v = amatValueAt(*m, r, c);
        if (k < 0)
            v = -v;
        // Exactly one of the two output pointers is set by the callers, so a null fv means that dv
        // is meant.
        if (fv)
            fv[s - first] = static_cast<float>(v);
        else
            dv[s - first] = v;
    }
    return 0;
}

} // namespace

// The position in the table is the kind: 0 real, 1 double, 2 and 3 the same stored by rows. Any
// other kind gives voidMatrix, which atrajResize and atrajRead test to reject the argument.
int32_t atrajKindType(int32_t kind)
{
    static const int32_t types[] = {realMatrix, doubleMatrix, realRowMatrix, doubleRowMatrix};
    return kind >= 0 && kind <= 3 ? types[kind] : voidMatrix;
}

// Overwrites the whole record without releasing anything, so it may be given raw memory, as
// atrajNew does; an object in use has to go through atrajClear first. When a later step fails,
// what was obtained so far is released again.
int atrajInit(Atrajectory* t, int32_t nData, int32_t kind)
{
    if (t == nullptr) {
        message("Unexpected null-pointer");
        return 1;
    }
    *t = Atrajectory{};
    amatInit(&t->name);
    amatInit(&t->description);
    amatInit(&t->info);
    t->nCurvePoints = 201;
    if (nData < 0) {
        message("Input argument %.400s=%ld of function %.400s must be >= 0.\n", "nData",
                static_cast<long>(nData), "atrajInit");
        return 1;
    }
    t->name.name = copyText("name");
    t->description.name = copyText("description");
    t->info.name = copyText("dataInfo");
    // The three copies are tested together; atrajClear releases those that succeeded.
    if (!t->name.name || !t->description.name || !t->info.name) {
        allocationFailure();
        atrajClear(t);
        return 1;
    }
    t->name.type = charMatrix;
    t->description.type = charMatrix;
    t->info.type = integerMatrix;
    t->info.ncol = 4;
    if (atrajResize(t, nData, kind) != 0) {
        atrajClear(t);
        return 1;
    }
    return 0;
}

// Can only take an object from no data matrices to nDataNew of them, not enlarge or shrink an
// existing set. A request for 0 succeeds at once, before the kind is looked at, which lets
// atrajNew(0, kind) postpone the choice. The object changes only after everything has been
// allocated.
int atrajResize(Atrajectory* t, int32_t nDataNew, int32_t kind)
{
    if (t == nullptr) {
        message("Unexpected null-pointer");
        return 1;
    }
    if (nDataNew == 0)
        return 0;
    if (nDataNew < 0) {
        message("Input argument %.400s=%ld of function %.400s must be >= 0.\n", "nDataNew",
                static_cast<long>(nDataNew), "atrajResize");
        return 1;
    }
    if (t->nData != 0) {
        message("traj->nData (=%ld) of function %.400s must be zero.\n", static_cast<long>(t->nData),
                "atrajResize");
        return 1;
    }
    const int32_t type = atrajKindType(kind);
    if (type == voidMatrix) {
        message("Input argument %.400s=%ld of function %.400s must be 0, 1, 2 or 3.\n", "kind",
                static_cast<long>(kind), "atrajResize");
        return 1;
    }
    auto* data = static_cast<amatrix*>(std::calloc(nDataNew, sizeof(amatrix)));
    if (data == nullptr) {
        allocationFailure();
        return 1;
    }
    for (int32_t d = 0; d < nDataNew; ++d) {
        char name[32];
        snprintfC(name, sizeof name, "data_%d", d + 1);
        amatInit(&data[d]);
        data[d].name = copyText(name);
        data[d].type = type;
        if (data[d].name == nullptr) {
            // The failed entry has no name, so only the names of the entries before it are
            // released.
            for (int32_t k = 0; k < d; ++k)
                std::free(data[k].name);
            std::free(data);
            allocationFailure();
            return 1;
        }
    }
    t->data = data;
    t->nData = nDataNew;
    return 0;
}

// Returns null only when the record itself cannot be allocated. A failure inside atrajInit still
// returns the object, without its matrix names; atrajRead recognises this by the null name.name.
// The caller releases the object with atrajDelete.
Atrajectory* atrajNew(int32_t nData, int32_t kind)
{
    auto* t = static_cast<Atrajectory*>(std::malloc(sizeof(Atrajectory)));
    if (t == nullptr) {
        allocationFailure();
        return nullptr;
    }
    atrajInit(t, nData, kind);
    return t;
}

// Releases the contents but not the record, which may therefore be a local variable or part of
// another object. Pointers and nData are reset together, so the loop over the data matrices does
// not run again on a second call.
void atrajClear(Atrajectory* t)
{
    if (t == nullptr)
        return;
    std::free(t->classDescription);
    t->classDescription = nullptr;
    amatFree(&t->name);
    amatFree(&t->description);
    amatFree(&t->info);
    atrajEvalFree(t->eval);
    t->eval = nullptr;
    for (int32_t d = 0; t->data && d < t->nData; ++d)
        amatFree(&t->data[d]);
    std::free(t->data);
    t->data = nullptr;
    t->nData = 0;
}

// Frees the record with free, so it must come from atrajNew or from one of the read functions.
// Null is accepted.
void atrajDelete(Atrajectory* t)
{
    atrajClear(t);
    std::free(t);
}

// Values of 1 or less are ignored and the earlier number stays.
void atrajSetCurvePoints(Atrajectory* t, int32_t n)
{
    if (t != nullptr && n > 1)
        t->nCurvePoints = n;
}

int32_t atrajNSignals(const Atrajectory* t) { return t ? t->name.nrow : 0; }

// Counts from 0. The text remains the property of the trajectory and is valid only as long as its
// name matrix is.
const char* atrajSignalName(const Atrajectory* t, int32_t i)
{
    if (t == nullptr || i < 0 || i >= t->name.nrow || t->name.data == nullptr)
        return nullptr;
    return static_cast<char**>(t->name.data)[i];
}

// Checked against the rows of the description matrix rather than the number of signals, because
// files of version 1.0 and plain files bring no descriptions; the result is then null.
const char* atrajSignalDescription(const Atrajectory* t, int32_t i)
{
    if (t == nullptr || i < 0 || i >= t->description.nrow || t->description.data == nullptr)
        return nullptr;
    return static_cast<char**>(t->description.data)[i];
}

// Gives the upper limit for irow of the row access functions, taken from the last matrix. The
// result -1 stands for an object whose layout they do not support.
int32_t atrajGetNrow(const Atrajectory* t)
{
    if (t == nullptr || (t->nData != 1 && t->nData != 2)) {
        message("Function atrajGetRow requires traj.nData=1 or 2 and not =%d.\n", t ? t->nData : 0);
        return -1;
    }
    return t->data[t->nData - 1].nrow;
}

// Takes the first abscissa value of data matrix 1, and turns to matrix 2 only when matrix 1 has no
// elements. Later matrices are not consulted. The result 0 also stands for "no data", so it cannot
// be told from a start at 0.
double atrajFirstTime(const Atrajectory* t)
{
    for (int32_t d = 0; t && d < t->nData && d < 2; ++d)
        if (t->data[d].nrow > 0 && t->data[d].ncol > 0)
            return amatValueAt(t->data[d], 0, 0);
    return 0;
}

// Same choice of matrix as in atrajFirstTime: matrix 1 decides as soon as it has a row, even if
// matrix 2 reaches further.
double atrajLastTime(const Atrajectory* t)
{
    for (int32_t d = 0; t && d < t->nData && d < 2; ++d)
        if (t->data[d].nrow > 0 && t->data[d].ncol > 0)
            return amatValueAt(t->data[d], t->data[d].nrow - 1, 0);
    return 0;
}

int atrajGetRowRsub(const Atrajectory* t, int32_t irow, float* values, int32_t first, int32_t last)
{
    if (t == nullptr || values == nullptr) {
        message("Unexpected null-pointer");
        return 1;
    }
    return rowSubset(t, irow, values, nullptr, first, last);
}

int atrajGetRowDsub(const Atrajectory* t, int32_t irow, double* values, int32_t first, int32_t last)
{
    if (t == nullptr || values == nullptr) {
        message("Unexpected null-pointer");
        return 1;
    }
    return rowSubset(t, irow, nullptr, values, first, last);
}

// For a null t the signal count is 0 and the null pointer is then reported by atrajGetRowRsub.
int atrajGetRowR(const Atrajectory* t, int32_t irow, float* values)
{
    return atrajGetRowRsub(t, irow, values, 0, atrajNSignals(t));
}

int atrajGetRowD(const Atrajectory* t, int32_t irow, double* values)
{
    return atrajGetRowDsub(t, irow, values, 0, atrajNSignals(t));
}

// A negative r writes everything and finishes the file. With r >= 0 the matrices before r are
// written, matrix r is only begun, and O stays open: rows follow through atrajPutRowR or
// atrajPutRowD, and atrajWriteEnd with the same r completes the file. For nData = 2 and r = 1,
// data_1 is written whole and data_2 row by row.
int atrajWrite(const char* path, Atrajectory* t, int32_t r, int format, amatOutFile* O)
{
    if (t == nullptr || O == nullptr) {
        message("Unexpected null-pointer");
        return 1;
    }
    if (r >= t->nData) {
        message("Input argument %.400s=%ld of function %.400s must be < %ld.\n", "rowWiseIndex",
                static_cast<long>(r), "atrajWrite", static_cast<long>(t->nData));
        return 1;
    }
    if (amatPutOpen(path, format, r >= 0 ? 1 : 0, "Atrajectory", "1.1", t->classDescription, O) != 0)
        return 1;
    // The signal names are the row comments of "dataInfo".
    char** comments = t->name.nrow >= t->info.nrow ? static_cast<char**>(t->name.data) : nullptr;
    // The chain stops at the first failed write, and ok then skips all later ones, so nothing is
    // put behind an incomplete matrix.
    bool ok = amatPut(O, t->name) == 0 && amatPut(O, t->description) == 0 &&
              amatPutAnnotated(O, t->info, infoHeading, comments, 4) == 0;
    const int32_t before = r < 0 ? t->nData : r;
    for (int32_t d = 0; ok && d < before; ++d)
        ok = amatPut(O, t->data[d]) == 0;
    if (ok && r >= 0)
        ok = amatPutRinit(O, t->data[r].name, t->data[r].ncol, t->data[r].type) == 0;
    // An output that failed part way is discarded. On success with r >= 0 nothing is finished
    // here, because the rows are still to come.
    if (!ok)
        amatPutDiscard(O);
    else if (r < 0)
        ok = amatPutFinish(O) == 0;
    return ok ? 0 : 1;
}

// Usable between atrajWrite with r >= 0 and atrajWriteEnd; the row needs a value for each column
// of data matrix r.
int atrajPutRowR(amatOutFile* O, const float* row) { return amatPutRfloat(O, row); }

int atrajPutRowD(amatOutFile* O, const double* row) { return amatPutRdouble(O, row); }

int atrajWriteEnd(amatOutFile* O, Atrajectory* t, int32_t r)
{
    if (t == nullptr || O == nullptr) {
        message("Unexpected null-pointer");
        amatPutClose(O);
        return 1;
    }
    if (r < 0 || r >= t->nData) {
        message("Input argument %.400s=%ld of function %.400s must be in 0..%ld.\n", "rowWiseIndex",
                static_cast<long>(r), "atrajWriteEnd", static_cast<long>(t->nData) - 1);
        amatPutClose(O);
        return 1;
    }
    // The row matrix has to be closed before the matrices behind it can follow in the file.
    bool ok = amatPutRclose(O) == 0;
    for (int32_t d = r + 1; ok && d < t->nData; ++d)
        ok = amatPut(O, t->data[d]) == 0;
    // Matrices 0 to r lose their elements whether or not writing succeeded, but keep their names;
    // those after r stay complete. Values still needed must be copied before this call.
    for (int32_t d = 0; d <= r; ++d)
        freeKeepName(&t->data[d]);
    // The rows written so far are on disk already: a failed close is
    // reported, and the file stays.
    const bool closed = amatPutClose(O) == 0;
    return ok && closed ? 0 : 1;
}

// The negative index makes atrajWrite finish the file itself, so the local output record needs no
// closing call.
int atrajSave(const char* path, Atrajectory* t, int format)
{
    amatOutFile O;
    return atrajWrite(path, t, -1, format, &O);
}

Atrajectory* atrajRead(const char* path, int32_t kind, atrajReader* reader)
{
    const int32_t type = atrajKindType(kind);
    if (reader != nullptr)
        *reader = atrajReader{};
    if (type == voidMatrix) {
        message("Input argument %.400s=%ld of function %.400s must be 0, 1, 2 or 3.\n", "kind",
                static_cast<long>(kind), "atrajRead");
        return nullptr;
    }
    // Starts without data matrices, since their number is known only after "dataInfo" has been
    // read or the format has been recognised; the read functions then call atrajResize once.
    auto* t = atrajNew(0, kind);
    if (t == nullptr)
        return nullptr;
    if (t->name.name == nullptr) {
        atrajDelete(t);
        return nullptr;
    }
    amatInFile in;
    const int rc = amatGetOpen(path, "Atrajectory", nullptr, &in);
    bool ok;
    // Only amatError leads to the attempt as a plain matrix file; other failures of the open end
    // the read.
    if (rc == amatError) {
        ok = readPlain(path, &in, t, type);
    } else if (rc != 0) {
        ok = false;
    } else {
        // Version and description are taken over from the input record: the description passes to
        // the trajectory, while the version text is freed below after the choice of the format.
        char* version = amatTakeVersion(&in);
        t->classDescription = amatTakeDescription(&in);
        if (version && std::strcmp(version, "1.1") == 0) {
            ok = readVersion11(&in, t, type, reader);
        } else if (version && std::strcmp(version, "1.0") == 0) {
            ok = readVersion10(&in, t, type, reader);
        } else {
            message("Error when reading a trajectory object from file \"%.400s\",\nbecause the "
                    "version number (= %.400s) is not 1.0 or 1.1.\n",
                    path, nameOf(version));
            ok = false;
        }
        std::free(version);
    }
    ok = ok && checkAbscissae(t, path);
    if (!ok) {
        // The read functions release nothing on failure; file, object and reader are cleaned up
        // here for all formats. The reader is reset again because positions may already have been
        // stored in it.
        amatGetClose(&in);
        atrajDelete(t);
        if (reader != nullptr)
            *reader = atrajReader{};
        return nullptr;
    }
    // The open file passes to the reader and is therefore not closed here; atrajUpdateClose has to
    // do it. The reader only refers to the trajectory that the caller also receives, so that
    // object must not be deleted while updates are still made.
    if (reader != nullptr && isRowType(type)) {
        reader->file = in;
        reader->traj = t;
        // endPos is still 0 only when no read function has stored a position.
        if (reader->endPos == 0) {
            // A plain file: its data matrix is the first matrix of the file.
            reader->headerPos = 0;
            reader->endPos = ftello(in.file);
        }
    } else {
        amatGetClose(&in);
    }
    return t;
}

Atrajectory* atrajLoad(const char* path, int32_t kind) { return atrajRead(path, kind, nullptr); }

// Returns the number of rows added to the last data matrix, and 0 both when nothing is new and
// when the update failed. Positions and row cursor carry over from call to call, so only rows
// behind the last ones read are fetched: a cursor going from 100 to 130 gives 30.
int32_t atrajUpdate(atrajReader* reader)
{
    if (reader == nullptr || reader->file.file == nullptr || reader->traj == nullptr ||
        reader->traj->nData < 1)
        return 0;
    Atrajectory* t = reader->traj;
    amatrix* last = &t->data[t->nData - 1];
    const int32_t before = last->rowCursor;
    FILE* f = reader->file.file;
    // Drop what the stream buffered: the writer has changed the file since.
    if (std::fflush(f) != 0 || fseeko(f, reader->headerPos, SEEK_SET) != 0) {
        atrajUpdateClose(reader);
        return 0;
    }
    // What had been looked at ahead belongs to the old file position and would be mistaken for the
    // header after the seek.
    reader->file.peeked = 0;
    // The header at headerPos is this matrix's, whatever its name on file
    // ("data" in version 1.0, any name in a plain file).
    char* name = last->name;
    last->name = nullptr;
    const int rc = amatGetMatrixUpdate(&reader->file, last, 0, &reader->endPos);
    last->name = name;
    // Codes from amatReadError upwards end the updating and close the file. Smaller non-zero codes
    // leave it open, so the next call can try again.
    if (rc >= amatReadError) {
        atrajUpdateClose(reader);
        return 0;
    }
    if (rc != 0)
        return 0;
    // The next update continues behind the rows just read.
    reader->endPos = ftello(f);
    return last->rowCursor - before;
}

// Closes the file only; the trajectory stays with the caller, who deletes it separately.
void atrajUpdateClose(atrajReader* reader)
{
    if (reader == nullptr)
        return;
    amatGetClose(&reader->file);
}
