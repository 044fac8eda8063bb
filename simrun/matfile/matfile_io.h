// Shared helpers of the matrix-file library (not for other callers): the
// message setter (into the message buffer, "C" locale), the
// system error texts, little-endian field coding and the size guard that
// keeps a damaged header from asking for more than the file holds.
#pragma once

#include "simrun/matfile/amatrix.h"

#include <cstdint>
#include <cstdio>

namespace matfile {

// Formats one message into the runtime's message buffer (bounded, "C" locale).
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of the stream's failure: "End-Of-File reached." at end of file,
// else the system error text.
const char* streamError(FILE* stream);
// The system error text of errno.
const char* systemError();

// A name for messages: "" for null.
inline const char* nameOf(const char* name) { return name ? name : ""; }

// Leaves the message of a failed row-wise write of O's row matrix (with the
// system error text) and returns 1.
int rowWriteFailed(const amatOutFile* O);
// Goes back to the declaration or header of O's row matrix, lets write(file)
// store it again there, then returns to the end: 0, or rowWriteFailed when
// the write returns false or a seek or the flush fails.
// The end of the file after it is recorded as the end of the last whole row.
template <class Write> int rewriteRowHeader(amatOutFile* O, Write write)
{
    const int64_t here = ftello(O->file);
    if (here < 0 || fseeko(O->file, O->rowHeaderPos, SEEK_SET) != 0 || !write(O->file) ||
        fseeko(O->file, here, SEEK_SET) != 0 || std::fflush(O->file) != 0)
        return rowWriteFailed(O);
    O->rowEndPos = here;
    return 0;
}

// Drops what is buffered and cuts the file after the last whole row
// (rowEndPos) of O's row matrix.  Part of a failed row may stand in the
// file, or a row may be lost that its declaration counts already.
void cutAfterWholeRows(amatOutFile* O);

// After a failed row write: the file is cut after its last whole row and
// write(file) stores the declaration or header of the rows that stand in it
// (the caller has set the count back), so that the file stays readable up
// to that row.  The message of the failure is kept.
template <class Write> void keepWholeRows(amatOutFile* O, Write write)
{
    if (O->rowEndPos <= 0)
        return;
    cutAfterWholeRows(O);
    if (fseeko(O->file, O->rowHeaderPos, SEEK_SET) == 0 && write(O->file))
        std::fflush(O->file);
    fseeko(O->file, O->rowEndPos, SEEK_SET);
    std::clearerr(O->file);
}

// Bytes from the current position to the end of a regular file; INT64_MAX
// when the stream is not a regular file.
int64_t bytesLeft(FILE* stream);

// Little-endian fields.
inline int32_t getInt32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline void putInt32(unsigned char* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}
float getFloat(const unsigned char* p);
double getDouble(const unsigned char* p);
void putFloat(unsigned char* p, float v);
void putDouble(unsigned char* p, double v);

// Duplicates a text with malloc (null for null or on failure).
char* copyText(const char* text);

// Converts a value read from a file to a 32-bit integer by truncation toward
// zero; false when it is not finite or out of range.
bool toInt32(double v, int32_t* out);

// Element types of a matrix on file (the header's `type` field).
enum FileElement : int32_t { fileInteger = 1, fileFloat = 2, fileDouble = 3, fileChar = 4 };

// The memory type that a read produces from the requested type and the file's
// element type (precision 0, 2 or 3).
int32_t resultType(int32_t requested, int32_t fileElement, int precision);

// Storage for a read into memory of type `type`: a block, or the row array and
// rows. Returns false after releasing what it made.
bool allocateStorage(amatrix* m, int32_t type, int32_t nrow, int32_t ncol);
// Stores value v at (i, j) of m (numeric types), converting as reading does.
// False when v cannot become an integer.
bool storeValue(amatrix* m, int32_t i, int32_t j, double v);
inline bool isRowType(int32_t t) { return t == realRowMatrix || t == doubleRowMatrix; }

} // namespace matfile
