// Shared helpers of the matrix-file library: messages, error texts, field
// coding, size guard and the storage of a read.
#include "simrun/matfile/matfile_io.h"

#include "simrun/locale/c_locale.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Gives the matrix readers and writers their common ground: one current message text,
// little-endian field coding, recovery of a file written row by row, and the storage that a read
// fills. All messages go through one pointer shared by the whole process, so each new message
// replaces the last. allocateStorage sets the data and row bookkeeping of a matrix but not its
// type or dimensions; storeValue relies on both being set before the first value is stored.
char ownMessages[amatMessageSize] = "No message.";
char* messages = ownMessages;
} // namespace

char* amatGetMessage(void) { return messages; }

// The buffer is borrowed, not copied: it must hold amatMessageSize characters and stay alive until
// another call replaces it.
void amatUseMessageBuffer(char* buffer) { messages = buffer != nullptr ? buffer : ownMessages; }

namespace matfile {

void message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintfC(messages, amatMessageSize, format, args);
    va_end(args);
}

const char* streamError(FILE* stream)
{
    // Without a recorded stream error the answer is end of file, because errno may then be left
    // over from an unrelated call.
    if (stream == nullptr || std::feof(stream) || !std::ferror(stream) || errno == 0)
        return "End-Of-File reached.";
    return std::strerror(errno);
}

const char* systemError() { return std::strerror(errno ? errno : EIO); }

void cutAfterWholeRows(amatOutFile* O)
{
    const int saved = errno;
    // The purge must come before the cut: a later seek would otherwise flush the rest of the
    // failed row into the file again.
    __fpurge(O->file);
    std::clearerr(O->file);
    struct stat st;
    // Only a longer file is cut, since ftruncate would extend a shorter one with zero bytes.
    if (fstat(fileno(O->file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > O->rowEndPos &&
        ftruncate(fileno(O->file), static_cast<off_t>(O->rowEndPos)) != 0) {
        // The file keeps the bytes after the last row; the declaration
        // still counts whole rows only.
    }
    errno = saved;
}

int rowWriteFailed(const amatOutFile* O)
{
    message("Error when writing matrix \"%.400s\" row-wise to file \"%.400s\":\n%.400s\n", O->rowName,
            nameOf(O->name), systemError());
    return amatError;
}

int64_t bytesLeft(FILE* stream)
{
    struct stat st;
    // A pipe has no size to compare with, so a caller that takes the smaller of this and a
    // declared size keeps the declared one.
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return std::numeric_limits<int64_t>::max();
    const int64_t pos = ftello(stream);
    if (pos < 0)
        return std::numeric_limits<int64_t>::max();
    return st.st_size > pos ? st.st_size - pos : 0;
}

float getFloat(const unsigned char* p)
{
    const auto u = static_cast<uint32_t>(getInt32(p));
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

double getDouble(const unsigned char* p)
{
    // The low word comes first. Each half passes through uint32_t before it is widened, because a
    // negative int32_t would sign-extend into the upper 32 bits.
    const uint64_t u = static_cast<uint64_t>(static_cast<uint32_t>(getInt32(p))) |
                       static_cast<uint64_t>(static_cast<uint32_t>(getInt32(p + 4))) << 32;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void putFloat(unsigned char* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    putInt32(p, static_cast<int32_t>(u));
}

void putDouble(unsigned char* p, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    putInt32(p, static_cast<int32_t>(static_cast<uint32_t>(u)));
    putInt32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}

char* copyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

bool toInt32(double v, int32_t* out)
{
    // Truncation toward zero must land in [INT32_MIN, INT32_MAX].
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int32_t resultType(int32_t requested, int32_t fileElement, int precision)
{
    switch (requested) {
    case voidMatrix:
        if (fileElement == fileFloat || fileElement == fileDouble) {
            if (precision == 2)
                return realMatrix;
            if (precision == 3)
                return doubleMatrix;
        }
        return fileElement; // file element codes equal the block types
    // A request for double does not widen a float file, which stays in single precision; an
    // integer file does become double.
    case doubleMatrix:
        return fileElement == fileFloat ? realMatrix : doubleMatrix;
    case doubleRowMatrix:
        return fileElement == fileFloat ? realRowMatrix : doubleRowMatrix;
    default:
        return requested;
    }
}

bool allocateStorage(amatrix* m, int32_t type, int32_t nrow, int32_t ncol)
{
    const size_t n = static_cast<size_t>(nrow) * static_cast<size_t>(ncol);
    m->rowCapacity = 0;
    m->rowCursor = 0;
    switch (type) {
    case integerMatrix:
        // At least one byte is requested, so an empty matrix has non-null data and null means only
        // a failed allocation.
        m->data = std::malloc(n ? n * sizeof(int32_t) : 1);
        return m->data != nullptr;
    case realMatrix:
        m->data = std::malloc(n ? n * sizeof(float) : 1);
        return m->data != nullptr;
    case doubleMatrix:
        m->data = std::malloc(n ? n * sizeof(double) : 1);
        return m->data != nullptr;
    case charMatrix:
        // Only zeroed row pointers are made here; textReadChars allocates each row once its length
        // is known.
        m->data = std::calloc(nrow > 0 ? nrow : 1, sizeof(char*));
        return m->data != nullptr;
    case realRowMatrix:
    case doubleRowMatrix: {
        // There is room for at least ten row pointers: 3 rows give a capacity of 10 with seven
        // null entries.
        const int32_t cap = nrow > 10 ? nrow : 10;
        const size_t width = type == realRowMatrix ? sizeof(float) : sizeof(double);
        auto** rows = static_cast<void**>(std::calloc(cap, sizeof(void*)));
        if (!rows)
            return false;
        for (int32_t i = 0; i < nrow; ++i) {
            rows[i] = std::malloc(ncol > 0 ? ncol * width : 1);
            if (!rows[i]) {
                for (int32_t k = 0; k < i; ++k)
                    std::free(rows[k]);
                std::free(rows);
                return false;
            }
        }
        m->data = rows;
        m->rowCapacity = cap;
        return true;
    }
    default:
        return false;
    }
}

bool storeValue(amatrix* m, int32_t i, int32_t j, double v)
{
    // Blocks are stored column by column: with nrow 3, element (1,2) is at 1 + 2*3 = 7. The row
    // types ignore k.
    const size_t k = static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(m->nrow);
    auto toFloat = [](double x) {
        // Rounded to single precision; beyond the float range the infinity.
        if (x > std::numeric_limits<float>::max() || x < -std::numeric_limits<float>::max())
            return x > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        // NaN fails both comparisons above and passes through the cast as NaN.
        return static_cast<float>(x);
    };
    switch (m->type) {
    case integerMatrix: {
        int32_t n;
        if (!toInt32(v, &n))
            return false;
        static_cast<int32_t*>(m->data)[k] = n;
        return true;
    }
    case realMatrix:
        static_cast<float*>(m->data)[k] = toFloat(v);
        return true;
    case doubleMatrix:
        static_cast<double*>(m->data)[k] = v;
        return true;
    case realRowMatrix:
        static_cast<float**>(m->data)[i][j] = toFloat(v);
        return true;
    case doubleRowMatrix:
        static_cast<double**>(m->data)[i][j] = v;
        return true;
    default:
        return false;
    }
}

} // namespace matfile
