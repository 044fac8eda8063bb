// Matrix-file library: the records, opening and identifying files, reading a
// matrix or a whole list of them, writing, row-wise appending and the
// text-matrix helpers. The two file forms are in matfile_binary.cpp and
// matfile_text.cpp.
#include "simrun/matfile/amatrix.h"

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/matfile_binary.h"
#include "simrun/matfile/matfile_io.h"
#include "simrun/matfile/matfile_text.h"
#include "simrun/matfile/replaced_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace matfile;

namespace {

const char* nullPointer = "Unexpected null-pointer";

// A null row counts as an empty text, but a null text to compare with matches nothing. That is why
// amatGetOpen() with a null class name fails its class check, and "NoClass" has to be passed to
// skip it.
bool textEqual(const char* row, const char* text)
{
    return text != nullptr && std::strcmp(row ? row : "", text) == 0;
}

// The name printed for a file element type in the type-check messages.
const char* fileTypeWord(int32_t element)
{
    switch (element) {
    case fileInteger:
        return "integer";
    case fileFloat:
        return "real";
    case fileDouble:
        return "double";
    case fileChar:
        return "char";
    default:
        return "unknown";
    }
}

// A copy of the path, kept as the file's name for later messages; null, with
// the message, when no storage is left. `use` is "reading" or "writing".
char* copyFileName(const char* path, const char* use)
{
    char* name = copyText(path);
    if (name == nullptr)
        message("Not possible to allocate enough storage in order to open\nfile \"%.400s\" for "
                "%s of matrices:\n%.400s\n",
                path, use, systemError());
    return name;
}

// True when the stream writes to a regular file (which may be removed after
// a failed write; a device such as /dev/full never is).
bool isRegularFile(FILE* f)
{
    // The open stream is asked, not the path, so this has to be called before the stream is
    // closed.
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// Releases the rows and the array of a row type or char matrix.
void freeRows(void* data, int32_t n)
{
    // Null rows are harmless to free. With n = 0 only the array of pointers is released and the
    // rows are left alone.
    auto** rows = static_cast<void**>(data);
    if (rows == nullptr)
        return;
    for (int32_t i = 0; i < n; ++i)
        std::free(rows[i]);
    std::free(rows);
}

// Reads the next header of F in its form.
int readHeader(amatInFile* F, const char* askName)
{
    return F->format == 1 ? binaryReadHeader(F, askName) : textReadHeader(F, askName);
}

// element is the type stored on file and m->type the type wanted in memory. Reading goes on from
// the current file position, so successive calls deliver successive values.
int readNumbers(amatInFile* F, amatrix* m, int32_t element, int32_t firstRow)
{
    return F->format == 1 ? binaryReadNumbers(F, m, element, firstRow)
                          : textReadNumbers(F, m, element, firstRow);
}

// Elements of the file's element type that the rest of the file can hold.
int64_t capacity(amatInFile* F, int32_t element)
{
    // The bound lets callers refuse a damaged header before allocating: a text header that claims
    // 1000000 x 1000 numbers with 200 bytes left is turned down at once.
    if (F->format == 1)
        return binaryCapacity(F, element, F->peekedPrecision);
    return bytesLeft(F->file); // every number or line takes a character at least
}

// Also used when the header claims more elements than the rest of the file can hold, so this
// message does not always mean that memory ran out.
void allocationMessage(amatInFile* F, const amatrix& h, int64_t count)
{
    if (h.type == fileChar)
        message("Error when reading text matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nsince it "
                "is not possible to allocate storage for\n%ld characters.\n",
                nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), nameOf(F->name),
                static_cast<long>(count));
    else
        message("Error when reading numeric matrix \"%.400s(%ld,%ld)\" from file\n\"%.400s\", since "
                "it is not possible to allocate storage for\n%ld numeric elements.\n",
                nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), nameOf(F->name),
                static_cast<long>(count));
}

// The update read of a growing row matrix: the rows after rowCursor, from
// *position on. In window mode (rowCapacity < 0) the matrix keeps its nrow most
// recent rows.
int updateRows(amatInFile* F, amatrix* M, const int64_t* position)
{
    const amatrix& h = F->header;
    const int32_t total = h.nrow;
    const bool window = M->rowCapacity < 0;
    const size_t width = M->type == realRowMatrix ? sizeof(float) : sizeof(double);
    // All conditions for appending are checked before the matrix is touched. New rows must have
    // the old width, and the file may not have fewer rows than were already read. A binary file
    // that is not transposed stores column after column, so added rows do not lie together at its
    // end and growth is refused. The seek comes last and runs only when the rest holds.
    if (!isRowType(M->type) || h.type == fileChar || h.ncol != M->ncol || total < M->rowCursor ||
        (F->format == 1 && !F->transposed && total > M->rowCursor) ||
        fseeko(F->file, *position, SEEK_SET) != 0) {
        message("Error when reading numeric data of matrix \"%.400s(%ld,%ld)\" from file\n"
                "\"%.400s\"\n",
                nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), nameOf(F->name));
        return amatReadError;
    }
    // Multiplied in 64 bits: 100000 new rows of 30000 columns are 3000000000 elements, more than
    // an int32_t holds.
    const int64_t fresh = static_cast<int64_t>(total - M->rowCursor) * M->ncol;
    if (fresh > capacity(F, h.type)) {
        allocationMessage(F, h, fresh);
        return amatReadError;
    }
    auto** rows = static_cast<void**>(M->data);
    if (!window && total > M->rowCapacity) {
        // Doubling keeps repeated updates from reallocating for each row: capacity 4 with 5 rows
        // on file grows to 8. When doubling is not enough, the file's row count is taken, as for
        // capacity 0 with 3 rows, which becomes 3.
        int64_t cap = 2 * static_cast<int64_t>(M->rowCapacity);
        if (cap < total)
            cap = total;
        if (cap > INT32_MAX)
            cap = INT32_MAX;
        auto** grown = static_cast<void**>(std::realloc(rows, cap * sizeof(void*)));
        // A failed realloc() leaves the old array valid, and M still points to it, so the matrix
        // stays usable with the rows it had.
        if (grown == nullptr) {
            allocationMessage(F, h, fresh);
            return amatReadError;
        }
        for (int64_t i = M->rowCapacity; i < cap; ++i)
            grown[i] = nullptr;
        rows = grown;
        // Stored at once, because the old array is gone after a successful realloc(); a failure
        // further down would otherwise leave M with a dangling pointer.
        M->data = rows;
        M->rowCapacity = static_cast<int32_t>(cap);
    }
    for (int32_t r = M->rowCursor; r < total; ++r) {
        void* row;
        if (!window) {
            // One byte is requested for a matrix without columns, so that a null result can only
            // mean missing memory.
            row = std::malloc(M->ncol > 0 ? M->ncol * width : 1);
            if (row == nullptr) {
                allocationMessage(F, h, fresh);
                return amatReadError;
            }
            // The row joins the matrix before its numbers are read. If that read fails, the row is
            // already counted in nrow and amatFree() releases it.
            rows[M->nrow] = row;
            ++M->nrow;
        } else if (M->nrow > 0) {
            // The oldest row's storage takes the newest row at the end.
            row = rows[0];
            // The pointers move up by one: rows A, B, C become B, C, A, and A's storage is then
            // overwritten. With 10 new rows and a window of 3, each new row is read in turn and
            // the last three remain, without any allocation.
            std::memmove(rows, rows + 1, (M->nrow - 1) * sizeof(void*));
            rows[M->nrow - 1] = row;
        } else {
            row = nullptr;
        }
        void* slot = row;
        // A matrix of one row whose row array is the single variable slot. The readers can thus
        // fill a row wherever it lives, without knowing about the window or the growing array.
        amatrix one = {h.name, 1, M->ncol, M->type, &slot, 1, 0};
        double scratch; // holds one value of either row type, suitably aligned
        if (row == nullptr) {
            // Nothing is kept: read the values into a scratch row.
            for (int32_t j = 0; j < M->ncol; ++j) {
                // One value at a time is enough, since the aim is to move the file past the row;
                // the scratch variable is overwritten by each value.
                one.ncol = 1;
                slot = &scratch;
                if (readNumbers(F, &one, h.type, 0) != 0)
                    return amatReadError;
            }
        } else if (readNumbers(F, &one, h.type, 0) != 0) {
            return amatReadError;
        }
        // Moved on after each complete row, so it marks how far the file has been taken over when
        // a later row fails.
        M->rowCursor = r + 1;
    }
    return amatOk;
}

// Hands a text of the class matrix over to the caller, who must release it with free(). The row is
// set to null, so amatGetClose() does not release it too and a second request gives null. It has
// to be called before the file is closed, which drops the rows nobody took.
char* takeClassRow(amatInFile* F, int32_t row)
{
    if (F == nullptr || F->classMatrix.data == nullptr || F->classMatrix.nrow <= row)
        return nullptr;
    auto** rows = static_cast<char**>(F->classMatrix.data);
    char* text = rows[row];
    rows[row] = nullptr;
    return text;
}

} // namespace

// ---- records -------------------------------------------------------------

amatrix* amatInit(amatrix* m)
{
    // Overwrites the fields without releasing anything, so a matrix that holds storage has to go
    // through amatFree() instead.
    if (m != nullptr)
        *m = amatrix{nullptr, 0, 0, voidMatrix, nullptr, 0, 0};
    return m;
}

// Stores the pointers without copying. If the matrix is later given to amatFree(), the name and
// the data must come from malloc().
void amatSet(char* name, int32_t nrow, int32_t ncol, int32_t type, void* data, amatrix* m)
{
    if (m == nullptr)
        return;
    *m = amatrix{name, nrow, ncol, type, data, 0, 0};
}

// The name may be a literal and the data belong to the caller, so a view must not be passed to
// amatFree().
amatrix amatView(const char* name, int32_t nrow, int32_t ncol, int32_t type, void* data)
{
    return amatrix{const_cast<char*>(name), nrow, ncol, type, data, 0, 0};
}

// Null entries of the caller's vector are replaced by an empty literal. The view points into the
// vector, which must therefore outlive it and keep its size. The rows "a" and "abc" give a 2 x 3
// matrix, as ncol is the longest length without the NUL.
amatrix amatTextView(const char* name, std::vector<char*>& rows)
{
    int32_t longest = 0;
    for (char*& r : rows) {
        if (r == nullptr)
            r = const_cast<char*>("");
        longest = std::max(longest, static_cast<int32_t>(std::strlen(r)));
    }
    return amatView(name, static_cast<int32_t>(rows.size()), longest, charMatrix,
                    rows.empty() ? nullptr : rows.data());
}

// The record itself comes from malloc(). amatFree() releases its contents and clears it but does
// not release the record, which is left to the caller.
amatrix* amatNew(void)
{
    auto* m = static_cast<amatrix*>(std::malloc(sizeof(amatrix)));
    if (m == nullptr) {
        message("Not possible to allocate storage for a matrix.\n");
        return nullptr;
    }
    return amatInit(m);
}

void amatFree(amatrix* m)
{
    if (m == nullptr)
        return;
    std::free(m->name);
    // Char and row types hold an array of separately allocated rows, the others one block. Type
    // and nrow must therefore describe the data truthfully, or rows are lost or the wrong memory
    // is released.
    switch (m->type) {
    case charMatrix:
    case realRowMatrix:
    case doubleRowMatrix:
        freeRows(m->data, m->nrow > 0 ? m->nrow : 0);
        break;
    default:
        std::free(m->data);
        break;
    }
    // The cleared record makes a second amatFree() harmless.
    amatInit(m);
}

const char* amatTypeName(int32_t type)
{
    // The type value is the index, so this order must follow the numbering of the type constants.
    static const char* const names[] = {"voidMatrix", "integerMatrix", "realMatrix",     "doubleMatrix",
                                        "charMatrix", "realRowMatrix", "doubleRowMatrix"};
    return type >= 0 && type <= 6 ? names[type] : "unknown";
}

// ---- reading -------------------------------------------------------------

int32_t amatGetOpen(const char* path, const char* className, const char* version, amatInFile* file)
{
    // The record is cleared before anything can fail, so amatGetClose() accepts it after every
    // outcome. A record that is still open must be closed beforehand, because its stream and texts
    // are overwritten here.
    if (file != nullptr) {
        *file = amatInFile{};
        amatInit(&file->classMatrix);
        amatInit(&file->header);
    }
    if (file == nullptr || path == nullptr) {
        message("%s", nullPointer);
        return amatNullArgument; // the record, when given, is left closed
    }
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        message("Not possible to open file \"%.400s\": %.400s\n", path, systemError());
        return amatUnusableFile;
    }
    // Cleared so that an error left by an earlier call cannot be taken for one of this read;
    // reaching the end of an empty file does not set errno.
    errno = 0;
    const int first = std::fgetc(f);
    if (first == EOF) {
        message("Error reading first character from file \"%.400s\":\n%.400s\n", path, streamError(f));
        std::fclose(f);
        return amatUnusableFile;
    }
    // The first character decides the form: '#' starts a text file, anything else is taken as the
    // start of a binary matrix header.
    if (first == '#') {
        const int second = std::fgetc(f);
        if (second == EOF) {
            message("Error reading matrix header from file \"%.400s\":\n%.400s\n", path,
                    "End-Of-File reached.");
            std::fclose(f);
            return amatReadError;
        }
        // One character of the version is checked; the rest of the first line stays in the stream
        // for the text header reader.
        if (second != '1') {
            message("Error reading format and version information in first line of \nfile "
                    "\"%.400s\": \"#%.400s\" expected, but \"#%c\" found.\n",
                    path, "1", second);
            std::fclose(f);
            return amatUnusableFile;
        }
        file->format = 0;
    } else {
        // The byte just read belongs to the first matrix header, as the binary form has no mark of
        // its own. Opening the file again starts at byte 0.
        std::fclose(f);
        f = std::fopen(path, "rb");
        if (f == nullptr) {
            message("Not possible to open file \"%.400s\": %.400s\n", path, systemError());
            return amatUnusableFile;
        }
        file->format = 1;
    }
    // From here on the record owns the stream, so failures go through amatGetClose() and no longer
    // through fclose().
    file->file = f;
    file->name = copyFileName(path, "reading");
    if (file->name == nullptr) {
        amatGetClose(file);
        return amatUnusableFile;
    }
    // No class matrix is read in this case: the stream still stands before the first matrix, the
    // transposed flag is not set from the file, and amatTakeClassName() and its companions give
    // null.
    if (className != nullptr && std::strcmp(className, "NoClass") == 0)
        return amatOk;

    amatrix* cls = &file->classMatrix;
    // Asking for a char matrix makes amatGetMatrix() refuse a file whose first matrix is numeric.
    cls->type = charMatrix;
    const int rc = amatGetNext(file, cls);
    if (rc != 0) {
        amatGetClose(file);
        // A class matrix without elements is as useless as one of the wrong type, so both give
        // amatError. A file that ends before it counts as a read error, and other failures make
        // the file unusable.
        return rc == amatNoElements || rc == amatWrongContent ? amatError
               : rc == amatEndOfFile                          ? amatReadError
                                                              : amatUnusableFile;
    }
    auto** rows = static_cast<char**>(cls->data);
    int code = amatOk;
    if (std::strcmp(cls->name, "class") != 0 && std::strcmp(cls->name, "Aclass") != 0) {
        message("Not possible to read matrices from file \"%.400s\",\nbecause the first matrix on "
                "file (=\"%.400s\")\nhas not the name \"class\" or \"Aclass\".\n",
                path, cls->name);
        code = amatWrongContent;
    } else if (cls->nrow < 3) {
        message("Not possible to read matrices from file \"%.400s\",\nbecause matrix \"Aclass\" has "
                "less than 3 rows.\n(in the first row the class-name, in the second row\nthe "
                "version-number and in the third row the description text\nmust be stored)\n",
                path);
        code = amatUnusableFile;
    } else if (!textEqual(rows[0], className)) {
        message("Not possible to read matrices from file \"%.400s\",\nbecause the class name (= "
                "\"%.400s\") does not correspond to\nthe required class name (= \"%.400s\").\nNote, "
                "that the class name is stored in the first row\nof the first matrix \"Aclass\" on "
                "file.\n",
                path, nameOf(rows[0]), nameOf(className));
        code = amatWrongContent;
    } else if (version != nullptr && !textEqual(rows[1], version)) {
        // Versions are compared as texts, not numbers: "1.0" and "1.00" differ. A null version
        // accepts whatever the file has.
        message("Not possible to read matrices from file \"%.400s\",\nbecause the version number  "
                "(= \"%.400s\") does not correspond to\nthe required version number (= "
                "\"%.400s\").\nNote, that the version number is stored in the second row\nof the "
                "first matrix \"Aclass\" on file.\n",
                path, nameOf(rows[1]), version);
        code = amatWrongVersion;
    }
    if (code != 0) {
        // Closing releases the class rows and the matrix name that the messages above print, so it
        // has to follow them.
        amatGetClose(file);
        return code;
    }
    // The fourth row is optional, and without it the matrices are read as not transposed. The flag
    // is set after the class matrix has been read, just as putOpen() writes that matrix before it
    // stores the caller's bstruct.
    if (cls->nrow >= 4 && rows[3] != nullptr && std::strcmp(rows[3], "binTrans") == 0)
        file->transposed = 1;
    return amatOk;
}

char* amatGetNextName(amatInFile* file, int* eof)
{
    if (eof != nullptr)
        *eof = 0;
    if (file == nullptr || file->file == nullptr) {
        message("%s", nullPointer);
        return nullptr;
    }
    // The header stays in the record with peeked set, so asking again gives the same name and the
    // next amatGetMatrix() uses this header instead of reading another.
    if (!file->peeked) {
        const int rc = readHeader(file, nullptr);
        // A null result with *eof = 1 is the regular end of the file; with *eof = 0 it is an
        // error.
        if (rc == amatEndOfFile && eof != nullptr)
            *eof = 1;
        if (rc != 0)
            return nullptr;
        file->peeked = 1;
    }
    // The caller gets a copy of its own and must release it with free(); the header keeps its name
    // for the read that follows.
    char* name = copyText(file->header.name);
    if (name == nullptr)
        message("Not possible to allocate storage for a matrix.\n");
    return name;
}

// M is request and result in one. A type other than voidMatrix must agree with the file on text or
// numbers. A positive dimension must be met exactly, a negative one is an upper limit and 0
// accepts any size. Data that is not null is storage to be filled. On success the fields describe
// what was read, so a record used again asks for the same dimensions and supplies the same
// storage.
int amatGetMatrix(amatInFile* F, amatrix* M, int precision, const int64_t* U, int trim)
{
    if (F == nullptr || M == nullptr || F->file == nullptr) {
        message("%s", nullPointer);
        return amatNullArgument;
    }
    // 1. The header.
    if (F->peeked) {
        // The kept header serves one read, whether that read succeeds or not; the next call
        // fetches a new one.
        F->peeked = 0;
    } else {
        const int rc = readHeader(F, M->name);
        if (rc != 0)
            return rc;
    }
    amatrix& h = F->header;
    const char* fileName = nameOf(F->name);
    // An update skips the checks below, because here M's dimensions describe rows already held and
    // are no limits for the file. updateRows() makes its own checks.
    if (U != nullptr)
        return updateRows(F, M, U);

    // 2. The header against what M asks for.
    const bool numeric = h.type != fileChar;
    // True in both cases of disagreement: text wanted but numbers stored, or numbers wanted but
    // text stored.
    if (M->type != voidMatrix && (M->type == charMatrix) == numeric) {
        if (M->type == charMatrix)
            message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "matrix should be of type \"char\" and not of type \"%.400s\".\n",
                    nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), fileName,
                    fileTypeWord(h.type));
        else
            message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                    "matrix should be of type \"integer\", \"real\" or \"double\"\nand not of type "
                    "\"%.400s\".\n",
                    nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), fileName,
                    fileTypeWord(h.type));
        return amatWrongContent;
    }
    if (h.nrow < 0 || h.ncol < 0) {
        if (h.nrow < 0)
            message("Wrong row dimension (= %ld) of matrix \"%.400s\" on file \"%.400s\".\nDimension "
                    "must be >= 0.\n",
                    static_cast<long>(h.nrow), nameOf(h.name), fileName);
        else
            message("Wrong column dimension (= %ld) of matrix \"%.400s\" on file \"%.400s\".\n"
                    "Dimension must be >= 0.\n",
                    static_cast<long>(h.ncol), nameOf(h.name), fileName);
        return amatReadError;
    }
    const int32_t type = resultType(M->type, h.type, precision);
    // 64 bits are needed: 70000 x 70000 is 4900000000.
    const int64_t count = static_cast<int64_t>(h.nrow) * h.ncol;
    // An empty matrix sets a message and returns its own code, but it is still taken over: name,
    // type and zero dimensions go to M. amatReadAll() relies on this to go on with the next
    // matrix.
    if (count == 0) {
        message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause number "
                "of matrix elements is zero.\n",
                nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), fileName);
        if (!numeric && F->format == 0 && h.nrow > 0) {
            // A text char matrix with rows and no columns still has its lines.
            char saved[amatMessageSize];
            // Reading the lines may store a message of its own, while the caller should find the
            // one about zero elements. For a matrix of 3 rows and 0 columns, three lines have to
            // be consumed before the next header can be found.
            std::memcpy(saved, amatGetMessage(), amatMessageSize);
            amatrix lines = {h.name, h.nrow, 0, charMatrix, nullptr, 0, 0};
            if (textReadChars(F, &lines) != 0)
                return amatReadError;
            std::memcpy(amatGetMessage(), saved, amatMessageSize);
        }
        if (M->name == nullptr) {
            // The text moves from the header to M, and the header's pointer is nulled so that
            // closing the file does not release it as well.
            M->name = h.name;
            h.name = nullptr;
        }
        M->nrow = M->ncol = 0;
        M->type = type;
        M->rowCapacity = M->rowCursor = 0;
        return amatNoElements;
    }
    // The first two entries are exact dimensions, used when the request is positive; the last two
    // are upper limits, used when it is negative. Zero passes all four.
    const struct {
        int32_t want, have;
        const char* text;
    } limits[] = {
        {M->nrow, h.nrow, "because row dimension = %ld required.\n"},
        {M->ncol, h.ncol, "because column dimension = %ld required.\n"},
        {M->nrow, h.nrow, "because row dimension <= %ld required.\n"},
        {M->ncol, h.ncol, "because column dimension <= %ld required.\n"},
    };
    for (int k = 0; k < 4; ++k) {
        const auto& c = limits[k];
        // With nrow = 3, a file matrix of 4 rows fails in the first pass. With nrow = -10, 10 rows
        // pass and 12 fail in the third. The limit is negated in 64 bits, because the smallest
        // int32_t has no positive counterpart.
        const bool bad =
            k < 2 ? (c.want > 0 && c.want != c.have) : (c.want < 0 && c.have > -static_cast<int64_t>(c.want));
        if (bad) {
            char text[160];
            // The text from the table contains one "%ld", which is filled in first; the finished
            // line then goes into the message as a plain string.
            snprintfC(text, sizeof text, c.text,
                      static_cast<long>(k < 2 ? c.want : -static_cast<int64_t>(c.want)));
            message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\n%s", nameOf(h.name),
                    static_cast<long>(h.nrow), static_cast<long>(h.ncol), fileName, text);
            return amatWrongContent;
        }
    }

    // 3./4. Storage of the resulting type, never more than the file can fill.
    const int64_t needed = numeric || F->format == 1 ? count : h.nrow;
    if (needed > capacity(F, h.type)) {
        allocationMessage(F, h, count);
        return amatReadError;
    }
    // The read works on this copy, so after a failure M still has the name, dimensions and data
    // pointer it came with.
    amatrix work = {h.name, h.nrow, h.ncol, type, M->data, M->rowCapacity, 0};
    const bool ownStorage = M->data == nullptr;
    // Supplied storage must come with its dimensions and type, and a row type
    // with room for every row.
    if (!ownStorage && (M->nrow == 0 || M->ncol == 0 || M->type == voidMatrix ||
                        (isRowType(type) && M->rowCapacity < h.nrow))) {
        // With both dimensions given, the limits above have already made sure that the file's
        // matrix is no larger than the one announced by the caller.
        message("Programming error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\".\n"
                "Function amatGetMatrix is called with storage supplied for the\nmatrix data "
                "(matrix.data != NULL), but row dimension, column dimension\nand matrix type are "
                "not all predefined\n(matrix.nrow = %ld, matrix.ncol = %ld, matrix.type = %.400s)\n",
                nameOf(h.name), static_cast<long>(h.nrow), static_cast<long>(h.ncol), fileName,
                static_cast<long>(M->nrow), static_cast<long>(M->ncol), amatTypeName(M->type));
        return amatReadError;
    }
    if (ownStorage && !allocateStorage(&work, type, h.nrow, h.ncol)) {
        allocationMessage(F, h, count);
        return amatReadError;
    }

    // 5. The elements.
    int rc;
    // trim reaches the reader of binary char matrices only; the other three ways of reading do not
    // use it.
    if (numeric)
        rc = readNumbers(F, &work, h.type, 0);
    else if (F->format == 1)
        rc = binaryReadChars(F, &work, F->peekedPrecision, trim);
    else
        rc = textReadChars(F, &work);
    if (rc != 0) {
        // Supplied storage stays with the caller, who may find it partly overwritten. For a char
        // matrix freeRows() is called with 0 rows and releases the pointer array alone, so a char
        // reader that fails has to release its rows itself.
        if (ownStorage) {
            if (type == charMatrix || isRowType(type))
                freeRows(work.data, type == charMatrix ? 0 : h.nrow);
            else
                std::free(work.data);
        }
        return rc == amatEndOfFile ? amatEndOfFile : amatReadError;
    }

    // 6. The record takes what was read.
    if (M->name == nullptr) {
        // A name that M brought along is kept, and the header then keeps its own text. Otherwise
        // ownership passes to M, and amatFree() releases it later.
        M->name = h.name;
        h.name = nullptr;
    }
    M->nrow = work.nrow;
    M->ncol = work.ncol;
    M->type = type;
    M->data = work.data;
    M->rowCapacity = work.rowCapacity;
    // For a row type the cursor marks the rows already taken, which is where a later
    // amatGetMatrixUpdate() goes on.
    M->rowCursor = isRowType(type) ? work.nrow : 0;
    return amatOk;
}

int32_t amatGetNext(amatInFile* file, amatrix* m) { return amatGetMatrix(file, m, 0, nullptr, 1); }

int amatGetMatrixPrec(amatInFile* file, amatrix* m, int precision)
{
    return amatGetMatrix(file, m, precision, nullptr, 1);
}

// position is where the first row not yet read begins. The header is read first, from the stream's
// current position unless it was peeked, and only then does the read move to position. A null
// position makes this an ordinary read.
int amatGetMatrixUpdate(amatInFile* file, amatrix* m, int precision, const int64_t* position)
{
    return amatGetMatrix(file, m, precision, position, 1);
}

// Works in three passes: check the entries, read every matrix into the entry of its name, then
// check presence and dimensions. The file is closed on every way out, so the caller must not count
// on it afterwards. Matrices read before an error stay in their entries for the caller to release.
int amatReadAll(amatInFile* F, amatItem* L, int n)
{
    if (F == nullptr || (L == nullptr && n > 0)) {
        message("%s", nullPointer);
        amatGetClose(F);
        return amatNullArgument;
    }
    const char* fileName = nameOf(F->name);
    int code = amatOk;
    for (int k = 0; k < n && code == 0; ++k) {
        const amatrix* m = L[k].matrix;
        if (m == nullptr) {
            message("%s", nullPointer);
            code = amatNullArgument;
            break;
        }
        // Limits count by their size, so -3 x 4 asks for room for 12 elements. An entry that gives
        // both dimensions must bring its storage; one with a zero dimension gives 0 here and may
        // leave the allocation to the read.
        const int64_t need = static_cast<int64_t>(m->nrow < 0 ? -static_cast<int64_t>(m->nrow) : m->nrow) *
                             (m->ncol < 0 ? -static_cast<int64_t>(m->ncol) : m->ncol);
        if (need > 0 && m->data == nullptr) {
            message("Programming error detected when reading file \"%.400s\":\nFunction amatReadAll "
                    "is called, without providing storage for\narray \"%.400s\", (although %ld "
                    "number of elements required).\n",
                    fileName, m->name ? m->name : "????", static_cast<long>(need));
            code = amatUnusableFile;
        } else if (L[k].rowDim > 0 && m->nrow != 0) {
            // A dimension tied to another matrix must start at 0, as it is compared after reading
            // and not prescribed beforehand.
            message("Programming error detected when reading file \"%.400s\":\nFunction amatReadAll "
                    "is called with m[%ld].matrix.nrow = %ld (!= 0),\nalthough m[%ld].rowDim > 0. "
                    "This is not allowed.\n",
                    fileName, static_cast<long>(k), static_cast<long>(m->nrow), static_cast<long>(k));
            code = amatUnusableFile;
        } else if (L[k].colDim > 0 && m->ncol != 0) {
            message("Programming error detected when reading file \"%.400s\":\nFunction amatReadAll "
                    "is called with m[%ld].matrix.ncol = %ld (!= 0),\nalthough m[%ld].colDim > 0. "
                    "This is not allowed.\n",
                    fileName, static_cast<long>(k), static_cast<long>(m->ncol), static_cast<long>(k));
            code = amatUnusableFile;
        }
    }
    for (int k = 0; k < n && code == 0; ++k)
        L[k].found = 0;

    // 2. Every remaining matrix into the entry of its name.
    while (code == 0) {
        int eof = 0;
        char* name = amatGetNextName(F, &eof);
        if (name == nullptr) {
            // Only the regular end of the file leaves the loop without an error code.
            if (!eof)
                code = amatReadError;
            break;
        }
        int k = 0;
        // Entries without a name are passed over, and of two entries with the same name the first
        // receives the matrix.
        while (k < n && !(L[k].matrix->name && std::strcmp(L[k].matrix->name, name) == 0))
            ++k;
        if (k == n) {
            // A matrix nobody asked for is an error and is not skipped, so the entries have to
            // cover all matrices on the file.
            message("Matrix \"%.400s\" is not expected on file \"%.400s\".\n", name, fileName);
            std::free(name);
            code = amatUnusableFile;
            break;
        }
        std::free(name);
        // A char matrix stored twice: the rows of the first were made by this
        // call and are replaced by the second's.
        amatrix* m = L[k].matrix;
        // After the first read the entry holds positive dimensions and storage, so amatGetMatrix()
        // accepts a second matrix of this name only with the same size and fills the same array.
        // Nulling the released rows keeps stale pointers out of it if that read fails.
        if (L[k].found && m->type == charMatrix && m->data != nullptr) {
            auto** rows = static_cast<char**>(m->data);
            for (int32_t r = 0; r < m->nrow; ++r) {
                std::free(rows[r]);
                rows[r] = nullptr;
            }
        }
        // An empty matrix counts as found at this point so that reading goes on; the last pass
        // withdraws the mark. A file that ends inside a matrix is a read error here, not a regular
        // end.
        const int rc = amatGetMatrix(F, m, 0, nullptr, 1);
        if (rc == amatOk || rc == amatNoElements)
            L[k].found = 1;
        else
            code = rc == amatEndOfFile ? amatReadError : amatUnusableFile;
    }

    // 3. Presence and dimensions.
    for (int k = 0; k < n && code == 0; ++k) {
        const amatrix* m = L[k].matrix;
        // A matrix without elements is treated as absent: it is an error when required and skipped
        // when optional.
        if (m->nrow == 0 || m->ncol == 0)
            L[k].found = 0;
        if (!L[k].found) {
            if (L[k].required) {
                message("Matrix \"%.400s\" has to be present on file \"%.400s\"\nwhich is not the "
                        "case.\n",
                        nameOf(m->name), fileName);
                code = amatUnusableFile;
            }
            continue;
        }
        // The first round compares rows, the second columns. dim selects the side of the other
        // matrix: 1 is its rows, any other positive value its columns. With colDim = 1, a 2 x 3
        // matrix agrees with a 3 x 5 one, because 3 columns meet 3 rows.
        for (int side = 0; side < 2 && code == 0; ++side) {
            const int32_t dim = side == 0 ? L[k].rowDim : L[k].colDim;
            const int32_t index = side == 0 ? L[k].rowIndex : L[k].colIndex;
            if (dim <= 0)
                continue;
            if (index < 0 || index >= n) {
                message("Programming error detected when reading file \"%.400s\":\nIndex "
                        "rowIndex/colIndex (= %ld) stored in %ld-th matrix \"%.400s\"\nis not in "
                        "the required range 0 <= Index < %ld.\n",
                        fileName, static_cast<long>(index), static_cast<long>(k), nameOf(m->name),
                        static_cast<long>(n));
                code = amatUnusableFile;
                break;
            }
            const amatrix* o = L[index].matrix;
            // The other matrix has to be on the file once something is tied to it, even if its own
            // entry is optional.
            if (!L[index].found) {
                message("Error when reading matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                        "matrix \"%.400s\" is not stored in this file (which is required)\n",
                        nameOf(m->name), static_cast<long>(m->nrow), static_cast<long>(m->ncol), fileName,
                        nameOf(o->name));
                code = amatUnusableFile;
                break;
            }
            const int32_t mine = side == 0 ? m->nrow : m->ncol;
            const int32_t theirs = dim == 1 ? o->nrow : o->ncol;
            if (mine != theirs) {
                message("Error when reading matrix \"%.100s(%ld,%ld)\" from file \"%.400s\",\nbecause "
                        "%.100s dimension does not agree with %.100s dimension of\nmatrix "
                        "\"%.100s(%ld,%ld)\".\n",
                        nameOf(m->name), static_cast<long>(m->nrow), static_cast<long>(m->ncol), fileName,
                        side == 0 ? "row" : "column", dim == 1 ? "row" : "column", nameOf(o->name),
                        static_cast<long>(o->nrow), static_cast<long>(o->ncol));
                code = amatUnusableFile;
            }
        }
    }
    // Not earlier, because fileName points into the record and is printed by the messages above.
    amatGetClose(F);
    return code;
}

// Accepts null, a half-opened record and one already closed, as the final reset leaves nothing to
// release twice. The record must have been through amatGetOpen(), which gives its pointers defined
// values.
void amatGetClose(amatInFile* file)
{
    if (file == nullptr)
        return;
    if (file->file != nullptr)
        std::fclose(file->file);
    std::free(file->name);
    amatFree(&file->classMatrix);
    amatFree(&file->header);
    *file = amatInFile{};
}

char* amatTakeClassName(amatInFile* file) { return takeClassRow(file, 0); }
char* amatTakeVersion(amatInFile* file) { return takeClassRow(file, 1); }
char* amatTakeDescription(amatInFile* file) { return takeClassRow(file, 2); }

int amatReadMatrix(const char* path, amatrix* m)
{
    amatInFile file;
    if (amatGetOpen(path, "NoClass", nullptr, &file) != 0)
        return amatCannotOpen;
    const int rc = amatGetNext(&file, m);
    amatGetClose(&file);
    // All reading failures become one code, and an empty matrix is among them.
    return rc == amatOk ? amatOk : amatCannotRead;
}

int amatReadFile(const char* path, const char* className, const char* version, amatItem* items, int count)
{
    amatInFile file;
    const int rc = amatGetOpen(path, className, version, &file);
    if (rc != 0)
        return rc;
    // No close is needed here: amatReadAll() closes the file itself, and a failed amatGetOpen()
    // leaves nothing open.
    return amatReadAll(&file, items, count);
}

// ---- writing -------------------------------------------------------------

namespace {

// amatPutOpen; with `whole`, a named regular file is written under a
// temporary name beside it, which takes the name when the file is finished.
int putOpen(const char* path, int format, int bstruct, const char* className, const char* version,
            const char* description, amatOutFile* O, bool whole)
{
    if (O == nullptr) {
        message("%s", nullPointer);
        return amatNullArgument;
    }
    *O = amatOutFile{};
    O->format = format;
    // Without a path the output goes to stdout. isFile then stays unset, which makes
    // amatPutRinit() refuse row-wise writing and keeps closeOutput() from removing anything.
    if (path != nullptr && path[0] != '\0') {
        ReplacedFile replaced;
        const char* written = path;
        if (whole) {
            const int error = replacedFileBegin(&replaced, path);
            if (error != 0) {
                // The error arrives as a return value and is put into errno, from where
                // systemError() takes its text. The message names the final path and not the
                // temporary one.
                errno = error;
                message("Error opening file \"%.400s\": %.400s\n", path, systemError());
                return amatError;
            }
            written = replaced.temporary.c_str();
        }
        O->file = std::fopen(written, format == 1 ? "wb" : "w");
        if (O->file == nullptr) {
            message("Error opening file \"%.400s\": %.400s\n", path, systemError());
            replacedFileDiscard(&replaced);
            return amatError;
        }
        O->isFile = 1;
        O->name = copyFileName(path, "writing");
        // The temporary name is recorded only if a replacement is really under way; closeOutput()
        // takes its presence as the sign that a rename is due.
        if (whole && !replaced.inPlace && O->name != nullptr) {
            O->temporary = copyFileName(written, "writing");
            if (O->temporary == nullptr) {
                // Dropping the name lets the check below handle both failed copies in one place.
                std::free(O->name);
                O->name = nullptr;
            }
        }
        if (O->name == nullptr) {
            // Asked before fclose(), since fstat() needs the open stream. The file just created is
            // removed by the name it was opened under.
            const bool regular = isRegularFile(O->file);
            std::fclose(O->file);
            if (regular)
                std::remove(written);
            *O = amatOutFile{};
            return amatError;
        }
    } else {
        O->file = stdout;
    }
    bool ok = true;
    // The mark by which amatGetOpen() recognises the text form.
    if (format == 0)
        ok = fprintfC(O->file, "#1\n") >= 0;
    if (ok && className != nullptr && className[0] != '\0') {
        // The rows are in the order amatGetOpen() expects: class, version, description. The fourth
        // one tells how binary matrices are laid out and is written to binary files only, hence
        // the 4 or 3 rows below.
        char* rows[4] = {const_cast<char*>(className), const_cast<char*>(version),
                         const_cast<char*>(description),
                         const_cast<char*>(bstruct == 1 ? "binTrans" : "binNormal")};
        char name[] = "Aclass";
        amatrix cls = {name, format == 1 ? 4 : 3, 0, charMatrix, rows, 0, 0};
        ok = amatPut(O, cls) == 0;
    }
    if (!ok) {
        // Reported before the discard, whose own file operations could change errno.
        message("Error writing class description of class \"%.400s\" to\nfile \"%.400s\":\n%.400s\n",
                nameOf(className), nameOf(path), systemError());
        amatPutDiscard(O);
        return amatError;
    }
    // Set only now, so the class matrix above is written with the cleared record's setting and can
    // be read before the layout is known.
    O->bstruct = bstruct;
    return amatOk;
}

} // namespace

int amatPutOpen(const char* path, int format, int bstruct, const char* className, const char* version,
                const char* description, amatOutFile* O)
{
    return putOpen(path, format, bstruct, className, version, description, O, false);
}

// The record takes over the stream: the closing functions will fclose() it. As isFile is not set,
// they do not remove a file by the display name, and row-wise writing is refused.
void amatPutOpenStream(FILE* stream, const char* displayName, amatOutFile* O)
{
    if (O == nullptr)
        return;
    *O = amatOutFile{};
    O->file = stream;
    O->name = copyText(displayName);
}

int amatPutAnnotatedPad(amatOutFile* O, amatrix m, const char* heading, char** rowComments, int commentColumn,
                        char pad);

int amatPut(amatOutFile* O, amatrix m) { return amatPutAnnotatedPad(O, m, nullptr, nullptr, 0, ' '); }

int amatPutPad(amatOutFile* O, amatrix m, char pad)
{
    return amatPutAnnotatedPad(O, m, nullptr, nullptr, 0, pad);
}

int amatPutAnnotated(amatOutFile* O, amatrix m, const char* heading, char** rowComments, int commentColumn)
{
    return amatPutAnnotatedPad(O, m, heading, rowComments, commentColumn, ' ');
}

int amatPutAnnotatedPad(amatOutFile* O, amatrix m, const char* heading, char** rowComments, int commentColumn,
                        char pad)
{
    if (O == nullptr || O->file == nullptr) {
        message("%s", nullPointer);
        return amatNullArgument;
    }
    if (m.type == voidMatrix) {
        message("Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\nThe datatype of "
                "the matrix is not specified (matrix.type = voidMatrix).\n",
                nameOf(m.name), static_cast<long>(m.nrow), static_cast<long>(m.ncol), nameOf(O->name));
        return amatError;
    }
    if (m.type < 0 || m.type > 6 || (O->format != 0 && O->format != 1)) {
        message("Error should never occur when writing matrix \"%.400s(%ld,%ld)\" to\nfile "
                "\"%.400s\" (matrix.type = %ld)\n",
                nameOf(m.name), static_cast<long>(m.nrow), static_cast<long>(m.ncol), nameOf(O->name),
                static_cast<long>(m.type));
        return amatError;
    }
    // pad matters to the binary form alone; heading, row comments and comment column matter to the
    // text form alone.
    return O->format == 1 ? binaryWrite(O, m, pad) : textWrite(O, m, heading, rowComments, commentColumn);
}

// Starts a matrix whose row count is not yet known. The order is amatPutRinit(), then
// amatPutRfloat() or amatPutRdouble() for each row, then amatPutRclose(), and only then closing
// the file.
int amatPutRinit(amatOutFile* O, const char* name, int32_t ncol, int32_t type)
{
    if (O == nullptr || O->file == nullptr || name == nullptr) {
        message("%s", nullPointer);
        return amatNullArgument;
    }
    if (!O->isFile) {
        message("Not possible to use functions amatPutRxxx, in order to write\nmatrix \"%.400s\" "
                "row-wise, because output stream is no file, but stdout.\n",
                name);
        return amatError;
    }
    if (type != realMatrix && type != doubleMatrix && !isRowType(type)) {
        message("Wrong argument \"type\" (= %ld) in function amatPutRinit,\nwhen initializing writing "
                "of matrix \"%.400s\" to file \"%.400s\".\n(type = realMatrix or doubleMatrix "
                "required).\n",
                static_cast<long>(type), name, nameOf(O->name));
        return amatError;
    }
    // Rows can be added at the end of the file only when it is stored row after row; updateRows()
    // has the same condition on the reading side.
    if (O->bstruct != 1) {
        message("In order to write matrix \"%.400s\" row-wise to file \"%.400s\",\nthe file has to be "
                "opened with \"bstruct = binTrans\" and not\nwith \"bstruct = binNormal\" (function "
                "amatPutOpen).\n",
                name, nameOf(O->name));
        return amatError;
    }
    if (O->format != 0 && O->format != 1) {
        message("Error should never occur when writing matrix \"%.400s\" to\nfile \"%.400s\" "
                "(file.format = %ld)\n",
                name, nameOf(O->name), static_cast<long>(O->format));
        return amatError;
    }
    // A name left from a matrix that was not closed is released and replaced by the new one.
    std::free(O->rowName);
    O->rowName = copyText(name);
    if (O->rowName == nullptr) {
        message("Not possible to allocate enough storage in order to open\nfile \"%.400s\" for "
                "writing of matrix \"%.400s\":\n%.400s\n",
                nameOf(O->name), name, systemError());
        return amatError;
    }
    O->rowNcol = ncol > 0 ? ncol : 0;
    // The row types describe storage in memory, so they are reduced to the plain type with the
    // same elements: realRowMatrix becomes realMatrix and doubleRowMatrix becomes doubleMatrix.
    O->rowType = type == realMatrix || type == realRowMatrix ? realMatrix : doubleMatrix;
    O->rowCount = 0;
    return O->format == 1 ? binaryRowInit(O) : textRowInit(O);
}

namespace {

// The two public functions pass one pointer each and null for the other, so both being null means
// that the caller gave no row. The row must hold the number of columns given to amatPutRinit().
int appendRow(amatOutFile* O, const float* floats, const double* doubles)
{
    if (O == nullptr || O->file == nullptr || (floats == nullptr && doubles == nullptr)) {
        message("%s", nullPointer);
        return amatNullArgument;
    }
    if (O->rowName == nullptr) {
        message("Not possible to use functions amatPutRxxx on file \"%.400s\",\nbecause no matrix is "
                "initialized for row-wise writing (function amatPutRinit).\n",
                nameOf(O->name));
        return amatError;
    }
    if (O->format != 0 && O->format != 1) {
        message("Error should never occur when writing matrix \"%.400s\" to\nfile \"%.400s\" "
                "(file.format = %ld)\n",
                O->rowName, nameOf(O->name), static_cast<long>(O->format));
        return amatError;
    }
    return O->format == 1 ? binaryRowAppend(O, floats, doubles) : textRowAppend(O, floats, doubles);
}

} // namespace

int amatPutRfloat(amatOutFile* O, const float* row) { return appendRow(O, row, nullptr); }

int amatPutRdouble(amatOutFile* O, const double* row) { return appendRow(O, nullptr, row); }

int amatPutRclose(amatOutFile* O)
{
    // Without a matrix in progress there is nothing to finish and the call succeeds, so it may be
    // repeated. Closing the file does not do this step: closeOutput() merely releases the name.
    if (O == nullptr || O->file == nullptr || O->rowName == nullptr)
        return amatOk;
    if (O->format != 0 && O->format != 1) {
        message("Error should never occur when writing matrix \"%.400s\" to\nfile \"%.400s\" "
                "(file.format = %ld)\n",
                O->rowName, nameOf(O->name), static_cast<long>(O->format));
        return amatError;
    }
    const int rc = O->format == 1 ? binaryRowClose(O) : textRowClose(O);
    // The matrix ends here even if the form's closing step failed; another amatPutRinit() is
    // needed before more rows are accepted.
    std::free(O->rowName);
    O->rowName = nullptr;
    return rc;
}

namespace {

// What closeOutput does with a named regular file that the library created.
enum class CloseMode {
    keep,            // leave it whatever happens
    removeOnFailure, // remove it when the buffered data could not be written
    discard,         // remove it; the caller has reported the failure already
};

// Flushes and closes the stream and releases the texts; false when the
// buffered data could not be written, with the message unless discarding.
bool closeOutput(amatOutFile* O, CloseMode mode)
{
    // Determined while the stream is open, as fstat() no longer works after fclose().
    const bool regular = O->isFile && O->name != nullptr && isRegularFile(O->file);
    errno = 0;
    // Output is buffered, so a full disk may show up only now. Flushing apart from closing keeps
    // the errno of the failed write, which fclose() could overwrite.
    const bool flushed = std::fflush(O->file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(O->file) == 0;
    bool ok = flushed && closed;
    if (!ok && mode != CloseMode::discard) {
        // Brings back the error of the flush, the earlier of the two, for systemError() to print.
        if (!flushed)
            errno = flushError;
        message("Error when writing file \"%.400s\":\n%.400s\n", nameOf(O->name), systemError());
    }
    if (O->temporary != nullptr) {
        // The whole file takes its name; a failed one leaves the old file.
        ReplacedFile replaced{O->name, O->temporary, false};
        if (ok && mode != CloseMode::discard) {
            const int error = replacedFileCommit(&replaced);
            if (error != 0) {
                errno = error;
                message("Error when writing file \"%.400s\":\n%.400s\n", nameOf(O->name), systemError());
                // The data were written but did not get their final name, so the caller must see a
                // failure all the same.
                ok = false;
            }
        } else {
            replacedFileDiscard(&replaced);
        }
    } else if (regular && (mode == CloseMode::discard || (mode == CloseMode::removeOnFailure && !ok))) {
        std::remove(O->name);
    }
    // Released last, because the messages and the removal above still use the names.
    std::free(O->name);
    std::free(O->temporary);
    std::free(O->rowName);
    O->file = nullptr;
    O->name = nullptr;
    O->temporary = nullptr;
    O->rowName = nullptr;
    return ok;
}

int closeWith(amatOutFile* O, CloseMode mode)
{
    // A closed record counts as success, so closing again after amatPutDiscard() does nothing.
    if (O == nullptr || O->file == nullptr)
        return amatOk;
    return closeOutput(O, mode) ? amatOk : amatError;
}

} // namespace

int amatPutClose(amatOutFile* O) { return closeWith(O, CloseMode::keep); }

int amatPutFinish(amatOutFile* O) { return closeWith(O, CloseMode::removeOnFailure); }

// No result, because the caller is already returning its own error.
void amatPutDiscard(amatOutFile* O) { closeWith(O, CloseMode::discard); }

int amatWriteMatrix(const char* path, int format, amatrix m)
{
    amatOutFile O;
    // No class matrix is written, so the result has to be read with "NoClass", as amatReadMatrix()
    // does.
    if (putOpen(path, format, 0, nullptr, nullptr, nullptr, &O, true) != 0)
        return amatError;
    if (amatPut(&O, m) != amatOk) {
        amatPutDiscard(&O);
        return amatError;
    }
    return amatPutFinish(&O);
}

int amatWriteAll(const char* path, int format, const char* className, const char* version,
                 const char* description, amatWriteEntry* entries, int count)
{
    if (entries == nullptr && count > 0) {
        message("%s", nullPointer);
        return amatError;
    }
    amatOutFile O;
    if (putOpen(path, format, 0, className, version, description, &O, true) != 0)
        return amatError;
    for (int k = 0; k < count; ++k) {
        const amatWriteEntry& e = entries[k];
        if (e.matrix == nullptr) {
            message("%s", nullPointer);
            amatPutDiscard(&O);
            return amatError;
        }
        // One failing entry gives up the whole file: the discard drops the temporary, and a
        // regular file already at path keeps its content. With count = 0 the file holds the class
        // matrix alone.
        if (amatPutAnnotated(&O, *e.matrix, e.heading, e.rowComments, e.commentColumn) != 0) {
            amatPutDiscard(&O);
            return amatError;
        }
    }
    return amatPutFinish(&O);
}

// ---- text matrices -------------------------------------------------------

char** amatTextGen(const char* prefix, int32_t n)
{
    // At least one pointer is allocated, so that n = 0 gives an empty array and null keeps its
    // meaning of failure.
    auto** rows = static_cast<char**>(std::calloc(n > 0 ? n : 1, sizeof(char*)));
    if (rows == nullptr) {
        message("Not possible to allocate storage for %ld character pointers\nin order to generate a "
                "default text matrix.\n",
                static_cast<long>(n));
        return nullptr;
    }
    return amatTextGenElem(0, rows, prefix, n);
}

// Fills rows first to n - 1 with the prefix and the row number counted from 1: prefix "x", first =
// 0 and n = 3 give "x1", "x2", "x3". Old pointers in these rows are overwritten without being
// released. On failure the whole array is released, including the rows before first, so the caller
// must not touch it again.
char** amatTextGenElem(int32_t first, char** rows, const char* prefix, int32_t n)
{
    if (rows == nullptr)
        return nullptr;
    const char* p = nameOf(prefix);
    const size_t plen = std::strlen(p);
    for (int32_t i = first; i < n; ++i) {
        const long number = static_cast<long>(i) + 1;
        // With size 0, snprintfC() writes nothing and returns the length needed. Prefix "par" and
        // number 12 give 3 + 2 = 5 characters, and 6 bytes are allocated.
        const size_t len = plen + snprintfC(nullptr, 0, "%ld", number);
        rows[i] = static_cast<char*>(std::malloc(len + 1));
        if (rows[i] == nullptr) {
            message("Not possible to allocate storage for %ld characters, in\norder to generate a "
                    "default name for text matrix element %ld.\n",
                    static_cast<long>(len + 1), number);
            amatTextFree(rows, i);
            return nullptr;
        }
        const int written = snprintfC(rows[i], len + 1, "%s%ld", p, number);
        if (written != static_cast<int>(len)) {
            message("Error should never occur when generating default text matrix\nwith procedure "
                    "amatTextGenElem (number of written characters = %ld,should be %ld).\n",
                    static_cast<long>(written), static_cast<long>(len));
            // Unlike the failure above, row i has been allocated by now, so i + 1 rows are
            // released.
            amatTextFree(rows, i + 1);
            return nullptr;
        }
    }
    return rows;
}

char** amatTextResize(char** rows, int32_t n, int32_t newN, const char* prefix)
{
    if (newN < 0)
        newN = 0;
    if (n < 0)
        n = 0;
    // Rows beyond the new size are released before realloc(), which would cut off the pointers to
    // them. Going from 5 to 3 rows releases rows 3 and 4; going from 5 to 7 releases none and
    // generates numbers 6 and 7 below.
    for (int32_t i = newN; rows && i < n; ++i) {
        std::free(rows[i]);
        rows[i] = nullptr;
    }
    const int32_t kept = newN < n ? newN : n;
    // Never zero bytes, for which realloc() may release the array and return null, which would
    // look like a failure.
    auto** grown = static_cast<char**>(std::realloc(rows, (newN > 0 ? newN : 1) * sizeof(char*)));
    if (grown == nullptr) {
        message("Not possible to resize text matrix from %ld rows to %ld rows.\n", static_cast<long>(n),
                static_cast<long>(newN));
        // After a failed realloc() the old array still exists and is released here with its
        // remaining rows. A null result therefore means that the old texts are gone too.
        amatTextFree(rows, kept);
        return nullptr;
    }
    for (int32_t i = kept; i < newN; ++i)
        grown[i] = nullptr;
    // amatTextGenElem() has already released the array when it fails, so only the message is left
    // to do.
    if (amatTextGenElem(kept, grown, prefix, newN) == nullptr) {
        message("Not possible to resize text matrix from %ld rows to %ld rows.\n", static_cast<long>(n),
                static_cast<long>(newN));
        return nullptr;
    }
    return grown;
}

void amatTextFree(char** rows, int32_t n)
{
    if (rows == nullptr)
        return;
    for (int32_t i = 0; i < n; ++i)
        std::free(rows[i]);
    std::free(rows);
}

int32_t amatTextFind(amatrix m, const char* name)
{
    auto** rows = static_cast<char**>(m.data);
    if (name == nullptr || rows == nullptr || m.nrow <= 0)
        return -1;
    // The search starts at rowCursor and wraps around: with 5 rows and cursor 3 the order is 3, 4,
    // 0, 1, 2. The cursor is limited to 0..nrow; at nrow the first loop is empty and the second
    // covers all rows. As m is passed by value, a caller that wants the next search to go on from
    // a hit has to move the cursor itself.
    const int32_t start = m.rowCursor < 0 ? 0 : m.rowCursor < m.nrow ? m.rowCursor : m.nrow;
    for (int32_t i = start; i < m.nrow; ++i)
        if (rows[i] && std::strcmp(rows[i], name) == 0)
            return i;
    for (int32_t i = 0; i < start; ++i)
        if (rows[i] && std::strcmp(rows[i], name) == 0)
            return i;
    return -1;
}

// Gives the row number in ref for each row of list. A name that is not found gives -1, or ends the
// call with null when allRequired is set. The array comes from malloc() and belongs to the caller;
// it has room for one number even for an empty list, so null means failure.
int32_t* amatTextIndices(amatrix ref, amatrix list, int allRequired)
{
    const int32_t n = list.nrow > 0 ? list.nrow : 0;
    auto* index = static_cast<int32_t*>(std::malloc((n > 0 ? n : 1) * sizeof(int32_t)));
    if (index == nullptr) {
        message("Not possible to allocate storage for %ld integer pointers.\n", 4 * static_cast<long>(n));
        return nullptr;
    }
    auto** names = static_cast<char**>(list.data);
    auto** rows = static_cast<char**>(ref.data);
    // A reference without data has no rows to compare, so no name is found.
    const int32_t nref = rows ? ref.nrow : 0;
    int32_t previous = -1;
    auto matches = [&](int32_t i, const char* name) {
        return rows[i] != nullptr && std::strcmp(rows[i], name) == 0;
    };
    for (int32_t k = 0; k < n; ++k) {
        const char* name = names ? names[k] : nullptr;
        int32_t found = -1;
        if (name != nullptr) {
            // Lists often follow the order of the reference, so a search starts right behind the
            // last hit: in a, b, c, d, after c at row 2, d is found with one comparison. Before
            // the first hit, or after one in the last row, it starts at row 0.
            if (previous < 0 || previous >= nref - 1) {
                for (int32_t i = 0; i < nref && found < 0; ++i)
                    if (matches(i, name))
                        found = i;
            } else {
                for (int32_t i = previous + 1; i < nref && found < 0; ++i)
                    if (matches(i, name))
                        found = i;
                for (int32_t i = 0; i < previous && found < 0; ++i)
                    if (matches(i, name))
                        found = i;
            }
        }
        if (found < 0 && allRequired) {
            message("Name \"%.400s\" in matrix \"%.400s\" is unknown.\n", nameOf(name), nameOf(list.name));
            std::free(index);
            return nullptr;
        }
        // After a miss the last hit stays the starting point.
        if (found >= 0)
            previous = found;
        index[k] = found;
    }
    return index;
}
