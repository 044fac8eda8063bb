// Matrix-file library: named matrices in memory (amatrix), files of them in
// MATLAB version 4 binary form or in the runtime's own text form, and the
// operations that read and write them.
//
// Every operation reports a failure by a return code and leaves one message in
// the library's message buffer (amatGetMessage); nothing here prints.
// Return codes: 0 success; 1 error (writing, or a matrix without elements on
// reading); 2 wrong name or content; 3 end of file; 4 a null argument, a format
// or reading error, or an allocation failure; 5 a file that cannot be used
// (amatGetOpen, amatReadAll).
// The codes are named by AmatStatus below.
//
// The byte layout of the binary form is written down in matfile_binary.h, the
// grammar of the text form in matfile_text.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// The library stands alone: it uses the "C"-locale conversions of
// simrun/locale and nothing else of the runtime.  The runtime hands it its
// message buffer (amatUseMessageBuffer) so that both report in one place.

// Element types of a matrix in memory.
enum AmatType : int32_t {
    voidMatrix = 0,
    integerMatrix = 1,
    realMatrix = 2,
    doubleMatrix = 3,
    charMatrix = 4,
    realRowMatrix = 5,
    doubleRowMatrix = 6
};

// One matrix in memory.  Element (i, j) of a block type, from 0, is at
// i + j*nrow; charMatrix data is nrow row texts (null = empty row) and ncol
// the longest row; row types hold rowCapacity row addresses, of which the
// first nrow point to ncol values each.
struct amatrix {
    char* name; // owned; null when not yet known
    int32_t nrow;
    int32_t ncol; // char matrix: length of its longest row
    int32_t type; // AmatType
    void* data;
    int32_t rowCapacity; // row-pointer types; negative: window mode
    int32_t rowCursor;   // rows read so far / start row of amatTextFind
};

// A matrix file open for reading.
struct amatInFile {
    char* name; // copy of the path, owned
    FILE* file;
    int32_t format;     // 0 text, 1 binary
    int32_t transposed; // 1 for "binTrans"
    amatrix classMatrix;
    int32_t peeked;          // a header read ahead by amatGetNextName, not yet consumed
    int32_t peekedPrecision; // the precision digit of that binary header
    amatrix header;          // the header just read: name, dimensions, element type of the file
};

// Return codes of the operations; each operation says which it gives.
enum AmatStatus : int32_t {
    amatOk = 0,
    amatError = 1,        // writing failed
    amatNoElements = 1,   // on reading: the matrix has no elements (it is still read)
    amatWrongContent = 2, // wrong name or content
    amatEndOfFile = 3,
    amatReadError = 4,    // a format or reading error, or an allocation failure
    amatNullArgument = 4, // a null argument
    amatUnusableFile = 5, // a file that cannot be used (amatGetOpen, amatReadAll)
    // amatGetOpen alone: the class matrix holds another version than asked for.
    amatWrongVersion = 3,
    // amatReadMatrix alone.
    amatCannotOpen = 1,
    amatCannotRead = 2,
};

// A matrix file open for writing.
struct amatOutFile {
    char* name; // copy of the path, owned; null for stdout or an adopted stream
    FILE* file;
    int32_t format;       // 0 text, 1 binary
    int32_t bstruct;      // 0 "binNormal", 1 "binTrans"
    int32_t isFile;       // 1 when the library opened a named file
    int32_t binHeader[5]; // the binary header last written
    char* rowName;        // name of the matrix written row by row, owned
    int64_t rowHeaderPos; // position of that matrix's declaration or header
    int64_t rowEndPos;    // binary: position after its last whole row
    int32_t rowType;      // 2 or 3
    int32_t rowNcol;      // values per row
    int32_t rowCount;     // rows written so far (text form)
};

// One entry of the list read by amatReadAll.
struct amatItem {
    amatrix* matrix;
    int32_t required; // non-zero: the matrix must be present
    int32_t rowDim;   // 0 no check; 1 nrow == nrow of entry rowIndex; 2 nrow == its ncol
    int32_t colDim;   // the same for ncol, against entry colIndex
    int32_t rowIndex;
    int32_t colIndex;
    int32_t found; // set when the matrix was read
};

// One entry of the list written by amatWriteAll (see amatPutAnnotated).
struct amatWriteEntry {
    amatrix* matrix;
    int32_t commentColumn;
    char** rowComments;
    const char* heading;
};

// Size of the message buffer, terminator included.
constexpr int amatMessageSize = 1500;

// ---- records -------------------------------------------------------------
// amatInit, amatFree, amatGetOpen, amatGetNext and amatGetClose have C
// linkage: the runtime offers them to the model code as they are.

// A record that shows data it does not own (for writing): the name and the
// elements stay the caller's.  The text form takes one text per row (null
// rows become empty texts in place) and is as wide as the longest.
amatrix amatView(const char* name, int32_t nrow, int32_t ncol, int32_t type, void* data);
amatrix amatTextView(const char* name, std::vector<char*>& rows);

// Empties the record (all fields zero or null) and returns it; nothing for null.
extern "C" amatrix* amatInit(amatrix* m);
// Sets name (ownership passes), dimensions, type and data; clears rowCapacity and rowCursor.
void amatSet(char* name, int32_t nrow, int32_t ncol, int32_t type, void* data, amatrix* m);
// A new empty record, or null with the allocation message.
amatrix* amatNew(void);
// Releases the name and the data as the type says, then empties the record.
extern "C" void amatFree(amatrix* m);
// The message buffer: the text of the last failure ("No message." at start).
char* amatGetMessage(void);
// Makes buffer (amatMessageSize characters) the message buffer from now on;
// null returns to the library's own.  The runtime gives it its
// globalMessageBuffer.
void amatUseMessageBuffer(char* buffer);
// The printed name of a type code ("unknown" for any other code).
const char* amatTypeName(int32_t type);
// Element (i, j), counted from 0, of a matrix of one of the five numeric
// types, as a double; 0 for a char matrix. The indexes are not checked.
inline double amatValueAt(const amatrix& m, int64_t i, int64_t j)
{
    switch (m.type) {
    case integerMatrix:
        return static_cast<const int32_t*>(m.data)[i + j * m.nrow];
    case realMatrix:
        return static_cast<const float*>(m.data)[i + j * m.nrow];
    case doubleMatrix:
        return static_cast<const double*>(m.data)[i + j * m.nrow];
    case realRowMatrix:
        return static_cast<float* const*>(m.data)[i][j];
    case doubleRowMatrix:
        return static_cast<double* const*>(m.data)[i][j];
    default:
        return 0;
    }
}

// The one owner of a matrix record: empty from the start, released with
// amatFree when it goes out of scope or is reset.  The library's calls take
// the record from get() (or * and ->).
class amatHandle {
public:
    amatHandle() { amatInit(&m_); }
    ~amatHandle() { amatFree(&m_); }
    amatHandle(const amatHandle&) = delete;
    amatHandle& operator=(const amatHandle&) = delete;

    amatrix* get() { return &m_; }
    const amatrix* get() const { return &m_; }
    amatrix& operator*() { return m_; }
    const amatrix& operator*() const { return m_; }
    amatrix* operator->() { return &m_; }
    const amatrix* operator->() const { return &m_; }
    // Releases what the record holds and empties it.
    void reset() { amatFree(&m_); }

private:
    amatrix m_;
};

// ---- reading -------------------------------------------------------------

// Opens and identifies a matrix file; class "NoClass" means the file has no
// class matrix. Codes 0 to 5; every failure leaves the record closed.
extern "C" int32_t amatGetOpen(const char* path, const char* className, const char* version,
                               amatInFile* file);
// Reads the next header ahead and returns its name (owned by the caller), or
// null; *eof becomes 1 when the file holds no further matrix.
char* amatGetNextName(amatInFile* file, int* eof);
// Reads the next matrix into m (precision 0, 2 or 3; updatePos non-null for the
// update read of a growing row matrix; trim: cut trailing white space of binary
// text rows). Codes 0 to 4.
int amatGetMatrix(amatInFile* file, amatrix* m, int precision, const int64_t* updatePos, int trim);
extern "C" int32_t amatGetNext(amatInFile* file, amatrix* m);
int amatGetMatrixPrec(amatInFile* file, amatrix* m, int precision);
int amatGetMatrixUpdate(amatInFile* file, amatrix* m, int precision, const int64_t* position);
// Reads every remaining matrix into the entry of its name, checks presence and
// dimensions, and closes the file. Codes 0, 4 or 5.
int amatReadAll(amatInFile* file, amatItem* items, int count);
// Closes the stream, releases the path and the class matrix, empties the record.
extern "C" void amatGetClose(amatInFile* file);
// Row 1, 2 or 3 of the class matrix; the caller owns the text afterwards.
char* amatTakeClassName(amatInFile* file);
char* amatTakeVersion(amatInFile* file);
char* amatTakeDescription(amatInFile* file);
// The first matrix of a file of any class: 0, 1 (cannot open) or 2 (cannot read).
int amatReadMatrix(const char* path, amatrix* m);
// amatGetOpen followed by amatReadAll.
int amatReadFile(const char* path, const char* className, const char* version, amatItem* items, int count);

// ---- writing -------------------------------------------------------------

// Creates the file (null or empty path: standard output) and writes the class
// matrix when a class name is given. Codes 0, 1 or 4.
int amatPutOpen(const char* path, int format, int bstruct, const char* className, const char* version,
                const char* description, amatOutFile* file);
// A text writer on an open stream; writes nothing.
void amatPutOpenStream(FILE* stream, const char* displayName, amatOutFile* file);
// Writes one matrix in the file's form. Codes 0, 1 or 4.
int amatPut(amatOutFile* file, amatrix m);
int amatPutPad(amatOutFile* file, amatrix m, char pad);
int amatPutAnnotated(amatOutFile* file, amatrix m, const char* heading, char** rowComments,
                     int commentColumn);
// Row-wise writing of the last matrix of a file (binTrans files only).
int amatPutRinit(amatOutFile* file, const char* name, int32_t ncol, int32_t type);
int amatPutRfloat(amatOutFile* file, const float* row);
int amatPutRdouble(amatOutFile* file, const double* row);
int amatPutRclose(amatOutFile* file);
// Flushes and closes the stream and releases the texts: 0, or 1 with the
// message when the buffered data could not be written; 0 and nothing done
// when no stream is open.
int amatPutClose(amatOutFile* file);
// amatPutClose for a file written whole: a named regular file that could not
// be written completely is removed, so that no partial file is left.
int amatPutFinish(amatOutFile* file);
// Closes after a failed write, keeping the message of that failure, and
// removes the named regular file the library created.
void amatPutDiscard(amatOutFile* file);
// One matrix into a new file without class matrix: 0 or 1 (no file is left
// after a failure).
int amatWriteMatrix(const char* path, int format, amatrix m);
// A class matrix and the entries in order: 0 or 1 (no file is left after a
// failure).
int amatWriteAll(const char* path, int format, const char* className, const char* version,
                 const char* description, amatWriteEntry* entries, int count);

// ---- text matrices (arrays of row texts, as charMatrix data) --------------

// n rows: prefix followed by the row number from 1; null on failure.
char** amatTextGen(const char* prefix, int32_t n);
// Fills rows first .. n-1 with prefix and index+1; on failure releases all and returns null.
char** amatTextGenElem(int32_t first, char** rows, const char* prefix, int32_t n);
// Resizes to newN rows (new ones generated); on failure releases all and returns null.
char** amatTextResize(char** rows, int32_t n, int32_t newN, const char* prefix);
void amatTextFree(char** rows, int32_t n);
// Row index from 0 whose text equals name, searching from rowCursor round; -1 when none.
int32_t amatTextFind(amatrix m, const char* name);
// One index per row of list into ref (or -1); null on failure. Released with free().
int32_t* amatTextIndices(amatrix ref, amatrix list, int allRequired);
