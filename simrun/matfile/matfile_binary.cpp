// Reader and writer of the MATLAB version 4 binary form (layout in
// matfile_binary.h). Every count read from a header is checked against the
// bytes left in the file before anything is allocated for it.
#include "simrun/matfile/matfile_binary.h"

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/matfile_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace matfile {

namespace {

// Five 4-byte integers: type code, stored rows, stored columns, imaginary flag and name length.
// The name follows directly, then the elements.
constexpr int headerBytes = 20;
// A longer name is cut to this many characters before it is compared with the name asked for.
constexpr int nameKeep = 100; // characters of a name kept when one is asked for

// Numeric elements have a fixed width, so precision counts for text alone: digit 0 means each
// character is stored as an 8-byte double, other digits mean one byte per character.
int elementBytes(int32_t fileElement, int precision)
{
    switch (fileElement) {
    case fileInteger:
    case fileFloat:
        return 4;
    case fileDouble:
        return 8;
    default:
        return precision == 0 ? 8 : 1;
    }
}

// Hands code back unchanged so that a caller can report and return in one statement. Without a
// reason the text comes from the state of the stream, so it has to be called before another
// operation on that stream changes it.
int headerEndOfFile(amatInFile* F, int code, const char* reason = nullptr)
{
    message("Error reading matrix header from file \"%.400s\":\n%.400s\n", nameOf(F->name),
            reason ? reason : streamError(F->file));
    return code;
}

// Buffered writer of one matrix: collects bytes and writes them in runs.
class ByteSink {
public:
    // The stream is borrowed: the sink neither closes it nor flushes the stream's own buffer.
    explicit ByteSink(FILE* f) : file_(f) {}
    // A failure in this last flush reaches nobody, so a writer has to ask ok() while the sink
    // still exists.
    ~ByteSink() { flush(); }
    // A full buffer is emptied when the next byte arrives, not when it fills. With 8190 bytes
    // used, a 4-byte value puts 2 bytes in, flushes, and puts the other 2 at the start.
    void put(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        while (n > 0) {
            if (used_ == sizeof buf_)
                flush();
            size_t k = sizeof buf_ - used_;
            if (k > n)
                k = n;
            std::memcpy(buf_ + used_, b, k);
            used_ += k;
            b += k;
            n -= k;
        }
    }
    void putByte(unsigned char c)
    {
        if (used_ == sizeof buf_)
            flush();
        buf_[used_++] = c;
    }
    void putInt(int32_t v)
    {
        unsigned char b[4];
        putInt32(b, v);
        put(b, 4);
    }
    void putFloat(float v)
    {
        unsigned char b[4];
        // The qualifier is needed: inside the class the plain name finds this member, not the
        // encoding function of the namespace.
        matfile::putFloat(b, v);
        put(b, 4);
    }
    void putDouble(double v)
    {
        unsigned char b[8];
        matfile::putDouble(b, v);
        put(b, 8);
    }
    // Flushes first, so the answer covers all bytes put so far. They have then been handed to the
    // stream, which may still hold them in its own buffer.
    bool ok()
    {
        flush();
        return ok_;
    }

private:
    void flush()
    {
        if (used_ > 0 && std::fwrite(buf_, 1, used_, file_) != used_)
            ok_ = false;
        // Emptied after a failure as well, so that put() finds room again and its loop ends; the
        // bytes of the failed run are dropped.
        used_ = 0;
    }
    FILE* file_;
    unsigned char buf_[8192];
    size_t used_ = 0;
    // Once false it stays false, so one check after the last value covers the whole matrix.
    bool ok_ = true;
};

void putHeader(ByteSink& out, const int32_t* h)
{
    for (int k = 0; k < 5; ++k)
        out.putInt(h[k]);
}

// The tens digit is the precision and the units digit the kind, as binaryReadHeader takes them
// apart: 20 is 32-bit integers, 10 is floats, 51 is text with one byte per character. The default
// 0, doubles, serves both double types.
int32_t writtenTypeCode(int32_t type)
{
    switch (type) {
    case integerMatrix:
        return 20;
    case realMatrix:
    case realRowMatrix:
        return 10;
    case charMatrix:
        return 51;
    default:
        return 0;
    }
}

} // namespace

// Reads the fixed fields and the name and leaves the stream at the first element. F->header is
// replaced after the last check has passed, so a failed call keeps the former header although the
// stream has moved on. With askName the stored name must equal it, otherwise the result is
// amatWrongContent.
int binaryReadHeader(amatInFile* F, const char* askName)
{
    unsigned char h[headerBytes];
    const size_t got = std::fread(h, 1, headerBytes, F->file);
    if (got != headerBytes) {
        // A clean end lies exactly between matrices; anything else is a cut header.
        if (got == 0 && std::feof(F->file))
            return headerEndOfFile(F, amatEndOfFile);
        return headerEndOfFile(F, amatReadError); // a cut header, or a read error
    }
    const int32_t code = getInt32(h);
    const int32_t mrows = getInt32(h + 4);
    const int32_t ncols = getInt32(h + 8);
    const int32_t imaginary = getInt32(h + 12);
    const int32_t nameLength = getInt32(h + 16);
    // The code is read in decimal digits, and the thousands digit has to be 0. The hundreds digit
    // plays no part in the decoding further down.
    if (code / 1000 != 0) {
        message("Cannot read matrix from file \"%.400s\".\nThe file has incorrect format (note that "
                "binary files must be saved with '-v4' in MATLAB).\n",
                nameOf(F->name));
        return amatReadError;
    }

    // The name: never more than the file holds. Without a name asked for, the
    // name would be allocated at its stated length: that storage is refused.
    if (nameLength > 0 && nameLength > bytesLeft(F->file)) {
        if (askName != nullptr)
            return headerEndOfFile(F, amatReadError, "End-Of-File reached.");
        message("Error when reading matrix from file \"%.400s\",\nbecause it is not possible to "
                "allocate storage for\nthe matrix name (length = %ld)\n:%.400s\n",
                nameOf(F->name), static_cast<long>(nameLength), "End-Of-File reached.");
        return amatReadError;
    }
    char* name = nullptr;
    if (askName != nullptr) {
        // Room for nameKeep characters, one more stored byte and a terminator. Zero filling makes
        // a name of length 0 an empty text.
        char buf[nameKeep + 2] = {0};
        if (nameLength > 0) {
            // A stored length normally counts the terminator, so 101 bytes still hold a name of
            // 100 characters and are read whole. A length of 150 reads 100 bytes and leaves 50 to
            // be skipped.
            const int32_t keep = nameLength <= nameKeep + 1 ? nameLength : nameKeep;
            if (std::fread(buf, 1, keep, F->file) != static_cast<size_t>(keep))
                return headerEndOfFile(F, amatReadError);
            // The rest of a long name must be passed over, or its bytes would be taken for the
            // first elements.
            if (nameLength > keep && std::fseek(F->file, nameLength - keep, SEEK_CUR) != 0)
                return headerEndOfFile(F, amatReadError);
            // For a stored length of 101 this overwrites byte 100, so the text never exceeds
            // nameKeep characters; a shorter name gets its end right after the bytes read.
            buf[keep < nameKeep ? keep : nameKeep] = '\0';
        }
        if (std::strcmp(buf, askName) != 0) {
            message("Error when reading matrix \"%.400s\" from file \"%.400s\",\nbecause "
                    "matrix-name = \"%.400s\" required.\n",
                    buf, nameOf(F->name), askName);
            return amatWrongContent;
        }
        name = copyText(buf);
    } else {
        // A length of zero or below gives an empty name. The extra byte allocated below ends names
        // that were stored without a terminator.
        const int32_t size = nameLength > 0 ? nameLength : 1;
        name = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
        if (name != nullptr && nameLength > 0 &&
            std::fread(name, 1, nameLength, F->file) != static_cast<size_t>(nameLength)) {
            std::free(name);
            return headerEndOfFile(F, amatReadError);
        }
        if (name != nullptr)
            name[nameLength > 0 ? nameLength : 0] = '\0';
    }
    // Both branches meet here: null means that the copy or the allocation failed. From here on
    // name is owned locally, so each error return has to free it until F->header takes it over.
    if (name == nullptr) {
        message("Error when reading matrix from file \"%.400s\",\nbecause it is not possible to "
                "allocate storage for\nthe matrix name (length = %ld)\n:%.400s\n",
                nameOf(F->name), static_cast<long>(nameLength), systemError());
        return amatReadError;
    }

    // For code 51, digits is 51, precision 5 and kind 1; for code 20, precision is 2 and kind 0.
    const int32_t digits = code % 1000 % 100;
    const int precision = digits / 10;
    const int kind = digits % 10;
    int32_t element = 0;
    if (kind == 0) {
        if (precision == 0)
            element = fileDouble;
        else if (precision == 1)
            element = fileFloat;
        else if (precision == 2)
            element = fileInteger;
        else {
            message("Wrong precision flag (= %d) of numeric matrix \"%.400s\" on file \"%.400s\"\n"
                    "Flag must be 0 (= 64-bit) or 1 (32-bit).\n",
                    precision, name, nameOf(F->name));
            std::free(name);
            return amatReadError;
        }
    } else if (kind == 1) {
        // The precision of a text matrix is not judged here; binaryReadChars does that with the
        // digit it is given.
        element = fileChar;
    } else {
        message("Wrong type flag (= %d) of matrix \"%.400s\" on file \"%.400s\".\nThe type flag "
                "must be 0 (= numeric matrix) or 1 (= character matrix).\n",
                kind, name, nameOf(F->name));
        std::free(name);
        return amatReadError;
    }
    if (imaginary != 0) {
        // The imaginary part would follow the real one; it is not read as the next header.
        message("Matrix \"%.400s\" on file \"%.400s\" has an imaginary part.\n"
                "Complex matrices are not supported.\n",
                name, nameOf(F->name));
        std::free(name);
        return amatReadError;
    }

    // Releases the name of the previous header before the new one takes its place.
    amatFree(&F->header);
    F->header.name = name;
    F->header.type = element;
    // A transposed file stores the columns count first. A matrix of 3 rows and 5 columns has 5 and
    // 3 in its header there and comes out as nrow 3, ncol 5.
    F->header.nrow = F->transposed ? ncols : mrows;
    F->header.ncol = F->transposed ? mrows : ncols;
    F->peekedPrecision = precision;
    return amatOk;
}

// Number of whole elements that fit in the bytes from the current position to the end of the file:
// 20 bytes left hold 2 doubles. Following matrices are included, so this is an upper limit for the
// matrix being read.
int64_t binaryCapacity(amatInFile* F, int32_t fileElement, int precision)
{
    return bytesLeft(F->file) / elementBytes(fileElement, precision);
}

// The caller has set the dimensions of m and provided storage for its type; storeValue converts
// each value to that type. After a failure the values stored before it remain in m.
int binaryReadNumbers(amatInFile* F, amatrix* m, int32_t fileElement, int32_t firstRow)
{
    // The precision argument has no effect on numeric elements, so 0 will do.
    const int width = elementBytes(fileElement, 0);
    const int64_t nrow = m->nrow;
    const int64_t ncol = m->ncol;
    // Value k of the stored matrix, counted from 0, is (k mod nrow, k / nrow)
    // in a normal file and (k / ncol, k mod ncol) in a transposed one.
    int64_t k = F->transposed ? firstRow * ncol : 0;
    const int64_t total = nrow * ncol;
    unsigned char buf[8192];
    while (k < total) {
        // Counted in whole elements, 1024 doubles or 2048 four-byte values, so that no element is
        // split between two buffers.
        int64_t run = static_cast<int64_t>(sizeof buf) / width;
        if (run > total - k)
            run = total - k;
        if (std::fread(buf, width, run, F->file) != static_cast<size_t>(run)) {
            message("Error when reading numeric data of matrix \"%.400s(%ld,%ld)\" from file\n"
                    "\"%.400s\"\n",
                    nameOf(m->name), static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name));
            return amatReadError;
        }
        for (int64_t r = 0; r < run; ++r, ++k) {
            const unsigned char* p = buf + r * width;
            double v;
            if (fileElement == fileInteger)
                v = getInt32(p);
            else if (fileElement == fileFloat)
                v = getFloat(p);
            else
                v = getDouble(p);
            // With 2 rows and 3 columns, value 3 goes to (1,1) from a normal file and to (1,0)
            // from a transposed one. An empty matrix never gets here, so neither divisor is 0.
            const auto i = static_cast<int32_t>(F->transposed ? k / ncol : k % nrow);
            const auto j = static_cast<int32_t>(F->transposed ? k % ncol : k / nrow);
            // Reached with a double that has a fraction or lies outside the 32-bit range when the
            // target holds integers.
            if (!storeValue(m, i, j, v)) {
                message("Error when reading numeric data of matrix \"%.400s(%ld,%ld)\" from file\n"
                        "\"%.400s\":\nvalue %.17g at (%ld,%ld) is not a 32-bit integer.\n",
                        nameOf(m->name), static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name), v,
                        static_cast<long>(i) + 1, static_cast<long>(j) + 1);
                return amatReadError;
            }
        }
    }
    return amatOk;
}

// Takes the dimensions from F->header, which must still describe this matrix, and expects m->data
// to hold header.nrow row addresses. All characters are gathered in one block first, because a
// normal file delivers them column by column; then each row is cut and copied to a text of its
// own, which m owns.
int binaryReadChars(amatInFile* F, amatrix* m, int precision, int trim)
{
    const int32_t nrow = F->header.nrow;
    const int32_t ncol = F->header.ncol;
    const char* name = nameOf(F->header.name);
    if (precision != 0 && precision != 5) {
        message("Wrong precision flag (= %d) of character matrix \"%.400s(%ld,%ld)\"\non file "
                "\"%.400s\".\nFlag must be 0 (= 64-bit) or 5 (= 8-bit unsigned integer).\n",
                precision, name, static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name));
        return amatReadError;
    }
    const int width = precision == 0 ? 8 : 1;
    const int64_t count = static_cast<int64_t>(nrow) * ncol;
    auto** rows = static_cast<char**>(m->data);
    // At least one byte is requested, since malloc(0) may return null and would look like a failed
    // allocation.
    auto* block = static_cast<unsigned char*>(std::malloc(count > 0 ? count : 1));
    if (block == nullptr) {
        message("Error when reading text matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nsince it "
                "is not possible to allocate storage for\n%ld characters.\n",
                name, static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name),
                static_cast<long>(count));
        return amatReadError;
    }
    // The characters in the record's orientation: block[i*ncol + j] is (i, j).
    unsigned char buf[8192];
    int64_t k = 0;
    while (k < count) {
        int64_t run = static_cast<int64_t>(sizeof buf) / width;
        if (run > count - k)
            run = count - k;
        if (std::fread(buf, width, run, F->file) != static_cast<size_t>(run)) {
            message("Error reading data of text matrix \"%.40s(%ld,%ld)\" from file \"%.400s\":\n"
                    "%.400s\n",
                    name, static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name),
                    streamError(F->file));
            std::free(block);
            return amatReadError;
        }
        for (int64_t r = 0; r < run; ++r, ++k) {
            int32_t c;
            if (width == 1) {
                c = buf[r];
            } else if (!toInt32(getDouble(buf + 8 * r), &c) || c < 0 || c > 255) {
                message("Error reading data of text matrix \"%.40s(%ld,%ld)\" from file \"%.400s\":\n"
                        "%.400s\n",
                        name, static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name),
                        "character code out of range");
                std::free(block);
                return amatReadError;
            }
            // With 2 rows and 3 columns, character 1 of a normal file is (1,0) and lands at
            // block[3]; from a transposed file it is (0,1) and lands at block[1].
            const int64_t i = F->transposed ? k / ncol : k % nrow;
            const int64_t j = F->transposed ? k % ncol : k / nrow;
            block[i * ncol + j] = static_cast<unsigned char>(c);
        }
    }
    int32_t longest = 0;
    for (int32_t i = 0; i < nrow; ++i) {
        const unsigned char* row = block + static_cast<int64_t>(i) * ncol;
        int32_t len = ncol;
        // Without trim just the zero bytes at the end go, so blanks used as padding stay: "ab"
        // followed by two blanks has length 4, and length 2 with trim.
        while (len > 0 && (trim ? isspaceC(row[len - 1]) : row[len - 1] == '\0'))
            --len;
        if (len == 0) {
            rows[i] = nullptr; // a null row, also in storage the caller supplied
            continue;
        }
        rows[i] = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
        if (rows[i] == nullptr) {
            // Undoes the rows made so far and nulls them, so that a later release of the matrix
            // does not free them twice. Row i is null already.
            for (int32_t r = 0; r < i; ++r) {
                std::free(rows[r]);
                rows[r] = nullptr;
            }
            message("Error when reading text matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nsince "
                    "it is not possible to allocate storage for\n%ld characters.\n",
                    name, static_cast<long>(nrow), static_cast<long>(ncol), nameOf(F->name),
                    static_cast<long>(len) + 1);
            std::free(block);
            return amatReadError;
        }
        std::memcpy(rows[i], row, len);
        rows[i][len] = '\0';
        if (len > longest)
            longest = len;
    }
    std::free(block);
    // The width after cutting, which may be smaller than the column count in the header.
    m->ncol = longest;
    return amatOk;
}

// Writes header, name with terminator, then the elements: column by column in a normal file, row
// by row in a transposed one. Dimensions are settled before the header goes out, because the
// header must agree with the number of elements that follow. Short text rows are filled with pad.
int binaryWrite(amatOutFile* O, const amatrix& m, char pad)
{
    const bool trans = O->bstruct == 1;
    const char* name = nameOf(m.name);
    int32_t nrow = m.nrow > 0 ? m.nrow : 0;
    int32_t ncol = m.ncol > 0 ? m.ncol : 0;
    size_t* lengths = nullptr;
    if (m.type == charMatrix) {
        // The width of a text matrix is its longest row.
        auto** rows = static_cast<char**>(m.data);
        // At least one entry, so that a matrix without rows is not mistaken for a lack of memory.
        lengths = static_cast<size_t*>(std::calloc(nrow > 0 ? nrow : 1, sizeof(size_t)));
        if (lengths == nullptr) {
            message("Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\n%.400s\n", name,
                    static_cast<long>(m.nrow), static_cast<long>(m.ncol), nameOf(O->name),
                    "not enough memory");
            return amatError;
        }
        // The ncol of the record is not relied on for texts; it is measured again from the rows.
        ncol = 0;
        for (int32_t i = 0; i < nrow; ++i) {
            // A null row, or a text matrix without data, counts as length 0 and is written as
            // padding alone.
            lengths[i] = rows && rows[i] ? std::strlen(rows[i]) : 0;
            if (static_cast<int64_t>(lengths[i]) > ncol)
                ncol = static_cast<int32_t>(lengths[i]);
        }
    }
    // A numeric matrix without data is written as 0 by 0, so that the header announces no
    // elements. A text matrix without data keeps its row count and gets width 0.
    if (m.data == nullptr && m.type != charMatrix)
        nrow = ncol = 0;
    O->binHeader[0] = writtenTypeCode(m.type);
    // For 2 rows and 3 columns a transposed file gets 3 and 2 here, which binaryReadHeader swaps
    // back.
    O->binHeader[1] = trans ? ncol : nrow;
    O->binHeader[2] = trans ? nrow : ncol;
    O->binHeader[3] = 0;
    // The terminator is counted, matching the bytes put after the header.
    O->binHeader[4] = static_cast<int32_t>(std::strlen(name) + 1);

    {
        ByteSink out(O->file);
        putHeader(out, O->binHeader);
        out.put(name, std::strlen(name) + 1);
        const int64_t nr = nrow, nc = ncol;
        switch (m.type) {
        case integerMatrix:
        case realMatrix:
        case doubleMatrix:
            for (int64_t a = 0; a < (trans ? nr : nc); ++a)
                for (int64_t b = 0; b < (trans ? nc : nr); ++b) {
                    // Memory is ordered by columns in either case. With 2 rows and 3 columns a
                    // transposed file takes the positions 0, 2, 4, 1, 3, 5, a normal one 0 to 5.
                    const int64_t k = trans ? a + b * nr : b + a * nr;
                    if (m.type == integerMatrix)
                        out.putInt(static_cast<const int32_t*>(m.data)[k]);
                    else if (m.type == realMatrix)
                        out.putFloat(static_cast<const float*>(m.data)[k]);
                    else
                        out.putDouble(static_cast<const double*>(m.data)[k]);
                }
            break;
        case realRowMatrix:
        case doubleRowMatrix:
            for (int64_t a = 0; a < (trans ? nr : nc); ++a)
                for (int64_t b = 0; b < (trans ? nc : nr); ++b) {
                    // Each row has its own address here, so the row and column indexes are needed
                    // separately and not as one position.
                    const int64_t i = trans ? a : b, j = trans ? b : a;
                    if (m.type == realRowMatrix)
                        out.putFloat(static_cast<float* const*>(m.data)[i][j]);
                    else
                        out.putDouble(static_cast<double* const*>(m.data)[i][j]);
                }
            break;
        case charMatrix: {
            auto** rows = static_cast<char**>(m.data);
            // The length test comes first, so a null row is never dereferenced. Rows "ab" and "c"
            // padded with a blank give "acb " in a normal file and "abc " in a transposed one.
            auto at = [&](int64_t i, int64_t j) {
                return static_cast<size_t>(j) < lengths[i] ? static_cast<unsigned char>(rows[i][j])
                                                           : static_cast<unsigned char>(pad);
            };
            for (int64_t a = 0; a < (trans ? nr : nc); ++a)
                for (int64_t b = 0; b < (trans ? nc : nr); ++b)
                    out.putByte(trans ? at(a, b) : at(b, a));
            break;
        }
        default:
            break;
        }
        // Asked before the sink goes out of scope, so that a failure of the final run is still
        // reported.
        const bool ok = out.ok();
        std::free(lengths);
        if (!ok) {
            message("Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\n%.400s\n", name,
                    static_cast<long>(m.nrow), static_cast<long>(m.ncol), nameOf(O->name), systemError());
            return amatError;
        }
    }
    return amatOk;
}

// The row-wise matrix is written with positioned writes on the file's
// descriptor, past the stream: a row costs one write of the row and one of
// the header's row count, and the stream, flushed when the matrix begins, is
// brought back to the end of the last row when it ends.  A reader sees a
// valid file after every row.
int binaryRowInit(amatOutFile* O)
{
    // Kept for the later rewriting of the header; a failure of ftello is tested together with the
    // writes below.
    O->rowHeaderPos = ftello(O->file);
    O->binHeader[0] = O->rowType == realMatrix ? 10 : 0;
    // In the transposed layout the first dimension is the number of values per row and the second
    // the number of rows. A new row therefore goes at the end of the data and moves nothing
    // already written.
    O->binHeader[1] = O->rowNcol;
    O->binHeader[2] = 0;
    O->binHeader[3] = 0;
    O->binHeader[4] = static_cast<int32_t>(std::strlen(O->rowName) + 1);
    {
        ByteSink out(O->file);
        putHeader(out, O->binHeader);
        out.put(O->rowName, std::strlen(O->rowName) + 1);
        // The fflush has to follow ok(): header and name must be in the file before positioned
        // writes go around the stream, or the stream would write them out later.
        if (O->rowHeaderPos < 0 || !out.ok() || std::fflush(O->file) != 0)
            return rowWriteFailed(O);
    }
    // The first row starts here, after the 20 header bytes and the name: for the name "x" this is
    // 22 bytes past rowHeaderPos.
    O->rowEndPos = ftello(O->file);
    if (O->rowEndPos < 0)
        return rowWriteFailed(O);
    return amatOk;
}

namespace {

// All n bytes at the position; false (errno set) when they could not all be
// written.
bool writeAt(int fd, const unsigned char* bytes, size_t n, int64_t at)
{
    // One pwrite may take fewer bytes than asked for, so the loop goes on with the remainder; an
    // interrupted call is repeated.
    while (n > 0) {
        const ssize_t k = pwrite(fd, bytes, n, static_cast<off_t>(at));
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            // A result of 0 sets no errno, so one is supplied for the caller's message.
            if (k == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += k;
        n -= static_cast<size_t>(k);
        at += k;
    }
    return true;
}

// The header's row count (its third field) as it stands.
bool writeRowCount(const amatOutFile* O)
{
    unsigned char count[4];
    putInt32(count, O->binHeader[2]);
    // Two 4-byte fields precede the count, hence offset 8.
    return writeAt(fileno(O->file), count, sizeof count, O->rowHeaderPos + 8);
}

} // namespace

// One of floats and doubles has to be non-null; its values are converted to the element type of
// the matrix. The row is written before the count, so a reader between the two writes sees the
// former count and ignores the new bytes.
int binaryRowAppend(amatOutFile* O, const float* floats, const double* doubles)
{
    // Keeps its storage from call to call and is shared by all files, so two calls must not run at
    // the same time.
    static std::vector<unsigned char> row;
    const bool single = O->rowType == realMatrix;
    const size_t width = single ? 4 : 8;
    row.resize(width * static_cast<size_t>(O->rowNcol));
    unsigned char* at = row.data();
    for (int32_t j = 0; j < O->rowNcol; ++j, at += width) {
        if (single)
            putFloat(at, floats ? floats[j] : static_cast<float>(doubles[j]));
        else
            putDouble(at, doubles ? doubles[j] : floats[j]);
    }
    const int fd = fileno(O->file);
    if (!writeAt(fd, row.data(), row.size(), O->rowEndPos)) {
        message("Error when writing row %ld of matrix \"%.400s\" row-wise\nto file \"%.400s\": "
                "%.400s\n",
                static_cast<long>(O->binHeader[2]) + 1, O->rowName, nameOf(O->name), systemError());
        // The file stays valid up to its last whole row: what was written of
        // this one goes, and the header counts the rows on file.
        const int error = errno;
        // The count in binHeader has not been raised yet and rowEndPos has not moved, so the
        // header gets the old count and a further append starts at the same place.
        if (ftruncate(fd, static_cast<off_t>(O->rowEndPos)) == 0)
            writeRowCount(O);
        errno = error;
        return amatError;
    }
    // Moved on only after the whole row is written: a row of 3 doubles adds 24 bytes.
    O->rowEndPos += static_cast<int64_t>(row.size());
    ++O->binHeader[2];
    return writeRowCount(O) ? amatOk : rowWriteFailed(O);
}

// Writes the complete header again from binHeader, whose third field now holds the final row
// count.
int binaryRowClose(amatOutFile* O)
{
    unsigned char h[headerBytes];
    for (int k = 0; k < 5; ++k)
        putInt32(h + 4 * k, O->binHeader[k]);
    // Positioned writes do not move the stream, which still stands where the first row began.
    // Without the seek, anything written through it next would overwrite the rows.
    if (!writeAt(fileno(O->file), h, headerBytes, O->rowHeaderPos) ||
        fseeko(O->file, O->rowEndPos, SEEK_SET) != 0)
        return rowWriteFailed(O);
    return amatOk;
}

} // namespace matfile
