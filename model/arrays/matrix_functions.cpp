// Matrix-file functions that model code calls: reading a text matrix of a
// matrix file into a String array or a single text, and writing named arrays
// into a new matrix file.  The results live on the array runtime's work
// buffers and the character buffer; every failure is a model error raised
// through modelAssert.
//
// Matrix files hold column-major data, array records are row-major: the
// writer converts on the work buffers and puts the mark back afterwards.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "model/arrays/matrix_functions.h"

#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/arrays/array_layout.h"
#include "model/strings/string_buffer.h"
#include "simrun/matfile/amatrix.h"

namespace {

// A file open for reading, closed on every way out (model errors included).
class InputFile {
public:
    explicit InputFile(const char* fileName)
    {
        const int32_t ret = amatGetOpen(fileName, "NoClass", nullptr, &file_);
        open_ = ret == 0;
        modelAssert(ret == 0, "ret==0", amatGetMessage());
    }
    ~InputFile()
    {
        if (open_)
            amatGetClose(&file_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    amatInFile* get() { return &file_; }

private:
    amatInFile file_{};
    bool open_ = false;
};

// Reads matrix after matrix until the one of that name (the first match);
// the record holds it on return.  A matrix without elements (result 1) is
// a matrix like any other: 0 x 0, no data.  Not found: "Read of matrix
// failed".
void findMatrix(InputFile& file, const char* name, amatHandle& found)
{
    for (;;) {
        found.reset();
        const int32_t ret = amatGetNext(file.get(), found.get());
        if (ret == amatEndOfFile)
            break;
        modelAssert(ret <= 1, "ret<=1", amatGetMessage());
        if (found->name != nullptr && std::strcmp(found->name, name) == 0)
            return;
    }
    modelAssert(0, "found", "Read of matrix failed");
}

// A file open for writing.  It is complete only after close(); on any other
// way out (a failed write unwinds through it) the partial file is removed.
class OutputFile {
public:
    explicit OutputFile(const char* fileName)
    {
        // An empty name would make the library write to the standard output.
        const bool named = fileName != nullptr && fileName[0] != '\0';
        open_ = named && amatPutOpen(fileName, 1, 0, nullptr, nullptr, nullptr, &file_) == 0;
        modelAssert(open_, "false", "failed to open output file");
    }
    ~OutputFile()
    {
        if (open_)
            amatPutDiscard(&file_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    void put(const amatrix& m)
    {
        const int ret = m.type == charMatrix ? amatPutPad(&file_, m, ' ') : amatPut(&file_, m);
        modelAssert(ret == 0, "ret==0", "Write of matrix must succeed");
    }
    // Writes out what is buffered; a failure is a failed write of a matrix.
    void close()
    {
        open_ = false;
        modelAssert(amatPutFinish(&file_) == 0, "ret==0", "Write of matrix must succeed");
    }

private:
    amatOutFile file_{};
    bool open_ = false;
};

int32_t longestText(char* const* texts, int32_t n)
{
    size_t longest = 0;
    for (int32_t i = 0; i < n; ++i)
        if (texts[i] != nullptr)
            longest = std::max(longest, std::strlen(texts[i]));
    return static_cast<int32_t>(longest);
}

// rows x columns for an allocation: a negative size stays negative and a
// product past the 32-bit range becomes the largest count, so that the
// allocator refuses both instead of receiving a wrapped size.
int32_t elementCount(int32_t rows, int32_t columns)
{
    if (rows < 0 || columns < 0)
        return rows < 0 ? rows : columns;
    const int64_t n = static_cast<int64_t>(rows) * columns;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// Rows and columns of an array of 1 (one column) or 2 dimensions.
void matrixShape(int32_t ndims, const int32_t* dims, int32_t* rows, int32_t* columns)
{
    *rows = dims[0];
    *columns = ndims == 2 ? dims[1] : 1;
}

// The elements of a, seen as a rows x columns matrix, into data in
// column-major order (the array layout's copy with the sizes reversed).
template <class A, class E>
void columnMajorInto(void (*into)(A, A), E* elements, int32_t rows, int32_t columns, E* data)
{
    int32_t shape[2] = {rows, columns}, reversed[2] = {columns, rows};
    into(A{2, reversed, data}, A{2, shape, elements});
}

// Writes one array entry (1 or 2 dimensions) given by its record.
void putArray(OutputFile& out, char* name, int32_t type, int32_t ndims, va_list* args)
{
    ArrayMark mark = PushMark();
    int32_t rows = 0, columns = 0;
    amatrix m{};
    m.name = name;
    if (type == 1) {
        const IntegerArray* a = va_arg(*args, const IntegerArray*);
        matrixShape(ndims, a->dims, &rows, &columns);
        int32_t* data = IntegerAllocate(elementCount(rows, columns));
        columnMajorInto(IntegerToColumnMajorInto, a->data, rows, columns, data);
        m.type = integerMatrix;
        m.data = data;
    } else if (type == 3) {
        const RealArray* a = va_arg(*args, const RealArray*);
        matrixShape(ndims, a->dims, &rows, &columns);
        double* data = RealAllocate(elementCount(rows, columns));
        columnMajorInto(RealToColumnMajorInto, a->data, rows, columns, data);
        m.type = doubleMatrix;
        m.data = data;
    } else if (type == 4) {
        // A text matrix holds one text per row: the elements in column-major order.
        const StringArray* a = va_arg(*args, const StringArray*);
        int32_t r = 0, c = 0;
        matrixShape(ndims, a->dims, &r, &c);
        char** data = StringAllocate(elementCount(r, c));
        columnMajorInto(StringToColumnMajorInto, a->data, r, c, data);
        rows = r * c;
        columns = longestText(data, rows);
        m.type = charMatrix;
        m.data = data;
    } else {
        modelAssert(0, "ret==0", "Write of matrix must succeed");
    }
    m.nrow = rows;
    m.ncol = columns;
    out.put(m);
    PopMark(mark);
}

// Writes one scalar entry (0 dimensions) as a 1 x 1 matrix of its type.
void putScalar(OutputFile& out, char* name, int32_t type, va_list* args)
{
    amatrix m{};
    m.name = name;
    m.nrow = 1;
    m.ncol = 1;
    int32_t integer = 0;
    double real = 0;
    char* text[1] = {nullptr};
    if (type == 1) {
        integer = va_arg(*args, int);
        m.type = integerMatrix;
        m.data = &integer;
    } else if (type == 3) {
        real = va_arg(*args, double);
        m.type = doubleMatrix;
        m.data = &real;
    } else if (type == 4) {
        text[0] = const_cast<char*>(StringOrEmpty(va_arg(*args, const char*)));
        m.type = charMatrix;
        m.ncol = static_cast<int32_t>(std::strlen(text[0]));
        m.data = text;
    } else {
        modelAssert(0, "ret==0", "Write of matrix must succeed");
    }
    out.put(m);
}

// The numeric element (i, j), from 0, of a block matrix of integers, singles
// or doubles.
double numericElement(const amatrix& m, int32_t i, int32_t j)
{
    const int64_t k = i + static_cast<int64_t>(j) * m.nrow;
    switch (m.type) {
    case integerMatrix:
        return static_cast<const int32_t*>(m.data)[k];
    case realMatrix:
        return static_cast<const float*>(m.data)[k];
    default:
        return static_cast<const double*>(m.data)[k];
    }
}

void checkNumeric(const amatrix& m)
{
    modelAssert(m.type == doubleMatrix || m.type == realMatrix || m.type == integerMatrix,
                "amatrix.type==doubleMatrix || amatrix.type==realMatrix || "
                "amatrix.type==integerMatrix",
                "No string matrices allowed");
}

void checkNumericDims(int32_t ndims)
{
    modelAssert(ndims <= 2 && ndims >= 1, "(ndims<=2)&&(ndims>=1)",
                "Current version can only read scalars, vectors, and matrices");
}

// Sizes of the array read from an nrow x ncol matrix with ndims dimensions.
int32_t* arrayDims(int32_t ndims, const amatrix& m)
{
    int32_t* dims = SizeAllocate(ndims);
    if (ndims == 1) {
        dims[0] = elementCount(m.nrow, m.ncol);
    } else {
        dims[0] = m.nrow;
        dims[1] = m.ncol;
    }
    return dims;
}

// The matrix's elements row by row into data (the transposing copy).
template <typename T> void copyRowMajor(const amatrix& m, T* data)
{
    for (int32_t i = 0; i < m.nrow; ++i)
        for (int32_t j = 0; j < m.ncol; ++j)
            data[static_cast<int64_t>(i) * m.ncol + j] = static_cast<T>(numericElement(m, i, j));
}

const char* keepText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy =
        AllocateSimpleString(length < kSimplestringSize ? static_cast<int32_t>(length) : kSimplestringSize);
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

extern "C" {

// One text per row of the named text matrix; ndims must be 1.
StringArray readStringVector(const char* fileName, const char* variableName, int32_t ndims)
{
    modelAssert(ndims <= 1 && ndims >= 1, "(ndims<=1)&&(ndims>=1)",
                "Current version can only read scalars and vectors");
    InputFile file(fileName);
    amatHandle found;
    findMatrix(file, StringOrEmpty(variableName), found);
    const amatrix& m = *found;
    modelAssert(m.type == charMatrix, "amatrix.type==charMatrix", "Only string matrices allowed");
    StringArray a = StringCopyDims(1, &m.nrow);
    a.data = StringAllocate(m.nrow);
    char* const* rows = static_cast<char* const*>(m.data);
    for (int32_t i = 0; i < m.nrow; ++i) {
        a.data[i] = const_cast<char*>(keepText(rows != nullptr ? StringOrEmpty(rows[i]) : ""));
    }
    return a;
}

const char* readStringScalar(const char* fileName, const char* variableName)
{
    const StringArray a = readStringVector(fileName, variableName, 1);
    modelAssert(StringNrElements(a) == 1, "StringNrElements(a)==1", "scalar requires exactly one element");
    return a.data[0];
}

RealArray readRealMatrix(const char* fileName, const char* name, int32_t rows, int32_t columns)
{
    InputFile file(fileName);
    amatHandle found;
    findMatrix(file, StringOrEmpty(name), found);
    const amatrix& m = *found;
    modelAssert(rows == m.nrow && columns == m.ncol, "rows==amatrix.nrow && cols==amatrix.ncol",
                "Matrix dimension incorrect");
    checkNumeric(m);
    RealArray a = RealCopyDims(2, arrayDims(2, m));
    a.data = RealAllocate(elementCount(rows, columns));
    copyRowMajor(m, a.data);
    return a;
}

IntegerArray readMatrixSize(const char* fileName, const char* name)
{
    InputFile file(fileName);
    amatHandle found;
    findMatrix(file, StringOrEmpty(name), found);
    const int32_t two = 2;
    IntegerArray a = IntegerCopyDims(1, &two);
    a.data = IntegerAllocate(2);
    a.data[0] = found->nrow;
    a.data[1] = found->ncol;
    return a;
}

RealArray readRealArray(const char* fileName, const char* name, int32_t ndims)
{
    checkNumericDims(ndims);
    InputFile file(fileName);
    amatHandle found;
    findMatrix(file, StringOrEmpty(name), found);
    checkNumeric(*found);
    RealArray a{ndims, arrayDims(ndims, *found), nullptr};
    a.data = RealAllocate(elementCount(found->nrow, found->ncol));
    copyRowMajor(*found, a.data);
    return a;
}

IntegerArray readIntegerArray(const char* fileName, const char* name, int32_t ndims)
{
    checkNumericDims(ndims);
    InputFile file(fileName);
    amatHandle found;
    findMatrix(file, StringOrEmpty(name), found);
    modelAssert(found->type == integerMatrix, "amatrix.type==integerMatrix", "Integer matrix required");
    IntegerArray a{ndims, arrayDims(ndims, *found), nullptr};
    a.data = IntegerAllocate(elementCount(found->nrow, found->ncol));
    copyRowMajor(*found, a.data);
    return a;
}

double readRealScalar(const char* fileName, const char* name)
{
    const RealArray a = readRealArray(fileName, name, 2);
    modelAssert(RealNrElements(a) == 1, "RealNrElements(a)==1", "scalar requires exactly one element");
    return a.data[0];
}

int32_t readIntegerScalar(const char* fileName, const char* name)
{
    const IntegerArray a = readIntegerArray(fileName, name, 2);
    modelAssert(IntegerNrElements(a) == 1, "IntegerNrElements(a)==1", "scalar requires exactly one element");
    return a.data[0];
}

StringArray listMatrixNames(const char* fileName)
{
    InputFile file(fileName);
    std::vector<const char*> names, kinds;
    amatHandle m;
    for (;;) {
        m.reset();
        if (amatGetNext(file.get(), m.get()) != 0)
            break; // the end, or a matrix it cannot read
        names.push_back(keepText(StringOrEmpty(m->name)));
        kinds.push_back(m->type == integerMatrix                           ? "Integer"
                        : m->type == realMatrix || m->type == doubleMatrix ? "Real"
                                                                           : "Unknown");
    }
    const int32_t n = static_cast<int32_t>(names.size());
    const int32_t dims[2] = {n, 2};
    StringArray a = StringCopyDims(2, dims);
    a.data = StringAllocate(2 * n);
    for (int32_t i = 0; i < 2 * n; ++i)
        a.data[i] = const_cast<char*>("");
    for (int32_t i = 0; i < n; ++i) {
        a.data[2 * i] = const_cast<char*>(names[static_cast<size_t>(i)]);
        a.data[2 * i + 1] = const_cast<char*>(kinds[static_cast<size_t>(i)]);
    }
    return a;
}

int32_t writeRealMatrix(const char* fileName, const char* name, int32_t ndims, const int32_t* dims,
                        const double* elements, int32_t append)
{
    // Everything is checked before the file is touched.
    modelAssert(ndims == 2, "mat.ndims==2", "Only writing of matrices");
    modelAssert(dims != nullptr && dims[0] >= 0 && dims[1] >= 0 &&
                    (elements != nullptr || dims[0] == 0 || dims[1] == 0),
                "mat.dims[0]>=0 && mat.dims[1]>=0", "Only writing of matrices");
    const int32_t rows = dims[0], columns = dims[1];
    ArrayMark mark = PushMark();
    double* data = RealAllocate(elementCount(rows, columns));
    columnMajorInto(RealToColumnMajorInto, const_cast<double*>(elements), rows, columns, data);
    amatrix m{const_cast<char*>(StringOrEmpty(name)), rows, columns, doubleMatrix, data, 0, 0};
    int32_t result = 1;
    const bool named = fileName != nullptr && fileName[0] != '\0'; // never the standard output
    if (!named) {
        result = 1;
    } else if (append == 0) {
        result = amatWriteMatrix(fileName, 1, m) == 0 ? 0 : 1;
    } else {
        // The matrices of the existing file that stay: up to 19, other names.
        // A matrix without elements (result 1) stays too, and the ones behind it.
        constexpr int kKept = 19;
        std::vector<amatHandle> kept(kKept);
        int count = 0;
        amatInFile in{};
        if (amatGetOpen(fileName, "NoClass", "0.0", &in) == 0) {
            while (count < kKept &&
                   amatGetNext(&in, kept[static_cast<size_t>(count)].get()) <= amatNoElements) {
                amatrix& k = *kept[static_cast<size_t>(count)];
                if (k.name != nullptr && std::strcmp(k.name, m.name) == 0)
                    amatFree(&k);
                else
                    ++count;
            }
            amatGetClose(&in);
        }
        amatOutFile out{};
        if (amatPutOpen(fileName, 1, 0, nullptr, nullptr, nullptr, &out) == 0) {
            result = 0;
            for (int i = 0; i < count && result == 0; ++i)
                if (amatPut(&out, *kept[static_cast<size_t>(i)]) != 0)
                    result = 1;
            if (result == 0 && amatPut(&out, m) != 0)
                result = 1;
            if (result != 0)
                amatPutDiscard(&out);
            else
                result = amatPutFinish(&out) == 0 ? 0 : 1;
        }
    }
    PopMark(mark);
    return result;
}

int32_t writeNamedArrays(const char* fileName, int32_t count, ...)
{
    OutputFile out(fileName);
    va_list args;
    va_start(args, count);
    struct ArgsEnd {
        va_list* list;
        ~ArgsEnd() { va_end(*list); }
    } end{&args};
    for (int32_t k = 0; k < count; ++k) {
        char* name = const_cast<char*>(StringOrEmpty(va_arg(args, const char*)));
        const int32_t type = va_arg(args, int);
        const int32_t ndims = va_arg(args, int);
        modelAssert(ndims >= 0 && ndims <= 2, "ndims>=0 && ndims<=2",
                    "Current version can only write scalars, vectors and matrices");
        if (ndims == 0)
            putScalar(out, name, type, &args);
        else
            putArray(out, name, type, ndims, &args);
    }
    out.close();
    return 0;
}

} // extern "C"
