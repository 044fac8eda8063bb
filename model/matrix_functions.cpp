// Matrix-file functions that model code calls: reading a text matrix of a
// matrix file into a String array or a single text, and writing named arrays
// into a new matrix file.  The results live on the array runtime's work
// buffers and the character buffer; every failure is a model error raised
// through modelAssert.
//
// Matrix files hold column-major data, array records are row-major: the
// writer converts on the work buffers and puts the mark back afterwards.
#include <cstdarg>
#include <algorithm>
#include <cstring>

#include "model/array_buffers.h"
#include "model/string_buffer.h"
#include "simrun/amatrix.h"

namespace {

// A file open for reading, closed on every way out (model errors included).
class InputFile {
 public:
  explicit InputFile(const char* fileName) {
    const int32_t ret = amatGetOpen(fileName, "NoClass", nullptr, &file_);
    open_ = ret == 0;
    modelAssert(ret == 0, "ret==0", amatGetMessage());
  }
  ~InputFile() {
    if (open_) amatGetClose(&file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  amatInFile* get() { return &file_; }

 private:
  amatInFile file_{};
  bool open_ = false;
};

// A matrix record freed at the end of its scope.
struct OwnedMatrix {
  amatrix m{};
  OwnedMatrix() { amatInit(&m); }
  ~OwnedMatrix() { amatFree(&m); }
  OwnedMatrix(const OwnedMatrix&) = delete;
  OwnedMatrix& operator=(const OwnedMatrix&) = delete;
};

// Reads matrix after matrix until the one of that name (the first match);
// the record holds it on return.  Not found: "Read of matrix failed".
void findMatrix(InputFile& file, const char* name, OwnedMatrix& found) {
  for (;;) {
    amatFree(&found.m);
    const int32_t ret = amatGetNext(file.get(), &found.m);
    if (ret == 3) break;
    modelAssert(ret <= 1, "ret<=1", amatGetMessage());
    if (ret == 0 && found.m.name != nullptr && std::strcmp(found.m.name, name) == 0) return;
  }
  modelAssert(0, "found", "Read of matrix failed");
}

// A file open for writing, closed on every way out.
class OutputFile {
 public:
  explicit OutputFile(const char* fileName) {
    // An empty name would make the library write to the standard output.
    const bool named = fileName != nullptr && fileName[0] != '\0';
    open_ = named && amatPutOpen(fileName, 1, 0, nullptr, nullptr, nullptr, &file_) == 0;
    modelAssert(open_, "false", "failed to open output file");
  }
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void put(const amatrix& m) {
    const int ret = m.type == charMatrix ? amatPutPad(&file_, m, ' ') : amatPut(&file_, m);
    modelAssert(ret == 0, "ret==0", "Write of matrix must succeed");
  }
  void close() {
    if (open_) amatPutClose(&file_);
    open_ = false;
  }

 private:
  amatOutFile file_{};
  bool open_ = false;
};

int32_t longestText(char* const* texts, int32_t n) {
  size_t longest = 0;
  for (int32_t i = 0; i < n; ++i)
    if (texts[i] != nullptr) longest = std::max(longest, std::strlen(texts[i]));
  return static_cast<int32_t>(longest);
}

// Rows and columns of an array of 1 (one column) or 2 dimensions.
void matrixShape(int32_t ndims, const int32_t* dims, int32_t* rows, int32_t* columns) {
  *rows = dims[0];
  *columns = ndims == 2 ? dims[1] : 1;
}

// Writes one array entry (1 or 2 dimensions) given by its record.
void putArray(OutputFile& out, char* name, int32_t type, int32_t ndims, va_list* args) {
  ArrayMark mark = PushMark();
  int32_t rows = 0, columns = 0;
  amatrix m{};
  m.name = name;
  if (type == 1) {
    const IntegerArray* a = va_arg(*args, const IntegerArray*);
    matrixShape(ndims, a->dims, &rows, &columns);
    int32_t* data = IntegerAllocate(rows * columns);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j) data[i + j * rows] = a->data[i * columns + j];
    m.type = integerMatrix;
    m.data = data;
  } else if (type == 3) {
    const RealArray* a = va_arg(*args, const RealArray*);
    matrixShape(ndims, a->dims, &rows, &columns);
    double* data = RealAllocate(rows * columns);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j) data[i + j * rows] = a->data[i * columns + j];
    m.type = doubleMatrix;
    m.data = data;
  } else if (type == 4) {
    // A text matrix holds one text per row: the elements in column-major order.
    const StringArray* a = va_arg(*args, const StringArray*);
    int32_t r = 0, c = 0;
    matrixShape(ndims, a->dims, &r, &c);
    char** data = StringAllocate(r * c);
    for (int32_t i = 0; i < r; ++i)
      for (int32_t j = 0; j < c; ++j) data[i + j * r] = a->data[i * c + j];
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
void putScalar(OutputFile& out, char* name, int32_t type, va_list* args) {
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

}  // namespace

extern "C" {

// One text per row of the named text matrix; ndims must be 1.
StringArray readStringVector(const char* fileName, const char* variableName, int32_t ndims) {
  modelAssert(ndims <= 1 && ndims >= 1, "(ndims<=1)&&(ndims>=1)",
              "Current version can only read scalars and vectors");
  InputFile file(fileName);
  OwnedMatrix found;
  findMatrix(file, StringOrEmpty(variableName), found);
  const amatrix& m = found.m;
  modelAssert(m.type == charMatrix, "amatrix.type==charMatrix", "Only string matrices allowed");
  StringArray a = StringCopyDims(1, &m.nrow);
  a.data = StringAllocate(m.nrow);
  char* const* rows = static_cast<char* const*>(m.data);
  for (int32_t i = 0; i < m.nrow; ++i) {
    const char* row = rows != nullptr ? StringOrEmpty(rows[i]) : "";
    const size_t length = std::strlen(row);
    char* copy = AllocateSimpleString(length < kSimplestringSize ? static_cast<int32_t>(length)
                                                                  : kSimplestringSize);
    std::memcpy(copy, row, length + 1);
    a.data[i] = copy;
  }
  return a;
}

const char* readStringScalar(const char* fileName, const char* variableName) {
  const StringArray a = readStringVector(fileName, variableName, 1);
  modelAssert(StringNrElements(a) == 1, "StringNrElements(a)==1",
              "scalar requires exactly one element");
  return a.data[0];
}

int32_t writeNamedArrays(const char* fileName, int32_t count, ...) {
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

}  // extern "C"
