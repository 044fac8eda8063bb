// Reader and writer of the text form of a matrix file (grammar in
// matfile_text.h).
#include "simrun/matfile/matfile_text.h"

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/matfile_io.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace matfile {

namespace {

// Reads and writes matrices as text, each a declaration line followed by its values or text rows.
// A read takes the declaration first, which fills F->header, and then the data from where the
// stream stands, so the two steps must follow each other. Writing is either whole, in textWrite,
// or row by row: init writes a declaration of zero rows with spare blanks, each append adds a row
// and rewrites the counts in place, and close ends the matrix. When an append fails, the count is
// kept at the last whole row and the file is cut back to it.
constexpr int declarationLine = 200; // 199 characters and the terminator

// Skips white space and comments; the next character stays in the stream.
// 0, 3 at the end of the file, 4 on a read error.
int skipBlanks(FILE* f)
{
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF)
            return std::ferror(f) ? amatReadError : amatEndOfFile;
        if (c == '#') {
            // This consumes the line end too. If the file ends inside the comment, the next fgetc
            // of the outer loop reports it.
            while ((c = std::fgetc(f)) != '\n' && c != EOF) {
            }
            continue;
        }
        if (!isspaceC(c)) {
            std::ungetc(c, f);
            return amatOk;
        }
    }
}

int numberDigits(int64_t magnitude)
{
    // Starting at 1 makes 0 count as one digit; 1234 is divided three times and gives 4.
    int n = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++n;
    }
    return n;
}

// The finite test is needed because an infinity equals its own truncation and would otherwise
// count as whole.
bool integral(double v) { return std::isfinite(v) && v == std::trunc(v); }

double clampFloat(double v)
{
    // An infinity is written as this bound with its sign, so the file holds an ordinary number.
    // NaN fails both comparisons and passes unchanged.
    const double big = 3.4028234663852886e38;
    return v > big ? big : v < -big ? -big : v;
}

double clampDouble(double v)
{
    const double big = 1.7976931348623157e308;
    return v > big ? big : v < -big ? -big : v;
}

// Writes the numeric rows of m; false on a failing write.
bool writeNumbers(amatOutFile* O, const amatrix& m, char** rowComments, int commentColumn, int* widths)
{
    FILE* f = O->file;
    const int32_t nrow = m.nrow, ncol = m.ncol;
    int intWidth = 1;
    if (m.type == integerMatrix) {
        int64_t largest = 0;
        bool negative = false;
        for (int64_t k = 0; k < static_cast<int64_t>(nrow) * ncol; ++k) {
            // Held in 64 bits so that negating INT32_MIN cannot overflow.
            const int64_t v = static_cast<const int32_t*>(m.data)[k];
            if (v < 0)
                negative = true;
            if ((v < 0 ? -v : v) > largest)
                largest = v < 0 ? -v : v;
        }
        // One width serves the whole matrix: 5 and -120 give three digits plus a sign, so 4.
        intWidth = numberDigits(largest) + (negative ? 1 : 0);
    }
    const bool isDouble = m.type == doubleMatrix || m.type == doubleRowMatrix;
    if (isDouble) {
        // An integral column is written in the width of its largest magnitude.
        for (int32_t j = 0; j < ncol; ++j) {
            double largest = 0;
            bool whole = true;
            for (int32_t i = 0; i < nrow && whole; ++i) {
                const double v = amatValueAt(m, i, j);
                if (!integral(v) || std::fabs(v) >= 10000000.0)
                    whole = false;
                else if (std::fabs(v) > largest)
                    largest = std::fabs(v);
            }
            // Zero marks a column with a fraction, a non-finite value or a magnitude of ten
            // million or more; its values then choose their format one by one. A column of 3 and
            // -42 gives 2, without a place for the sign.
            widths[j] = whole ? numberDigits(static_cast<int64_t>(largest)) : 0;
        }
    }
    for (int32_t i = 0; i < nrow; ++i) {
        int onLine = 0; // values (integer, float) or characters (double) on this line
        for (int32_t j = 0; j < ncol; ++j) {
            double v = amatValueAt(m, i, j);
            int n = 0;
            switch (m.type) {
            case integerMatrix:
                // The break is made before the eighth value, not after the seventh, so a row of
                // exactly seven leaves no empty line. The reader skips white space, so breaks
                // within a row carry no meaning.
                if (onLine == 7) {
                    n = fprintfC(f, "\n    ");
                    onLine = 0;
                }
                n = fprintfC(f, " %*ld", intWidth, static_cast<long>(v));
                ++onLine;
                break;
            case realMatrix:
            case realRowMatrix:
                if (onLine == 5) {
                    n = fprintfC(f, "\n    ");
                    onLine = 0;
                }
                // Clamping comes first so that both formats below see a finite number unless it is
                // NaN. The blanks after a short whole value fill it up to the 16 characters of the
                // exponent form, which keeps the columns aligned.
                v = clampFloat(v);
                // Nine significant digits: every float reads back as itself.
                if (integral(v) && std::fabs(v) <= 100000.0)
                    n = fprintfC(f, " %7ld        ", static_cast<long>(v));
                else
                    n = fprintfC(f, " %15.8E", v);
                ++onLine;
                break;
            default:
                // Characters are counted here because column widths differ. With 24 characters per
                // value, three values make 72 and the fourth starts a new line.
                if (onLine >= 71) {
                    n = fprintfC(f, "\n");
                    onLine = 0;
                }
                if (m.type == doubleMatrix)
                    v = clampDouble(v);
                if (widths[j] > 0) {
                    // The extra place is for a minus sign; with the leading blank a value takes
                    // widths[j] + 2 characters, which is what onLine adds.
                    n = fprintfC(f, " %*ld", widths[j] + 1, static_cast<long>(v));
                    onLine += widths[j] + 2;
                } else {
                    // The exponent form has 17 significant digits, enough for a finite double to
                    // read back as itself.
                    if (integral(v) && std::fabs(v) <= 100000.0)
                        n = fprintfC(f, " %7ld                ", static_cast<long>(v));
                    else
                        n = fprintfC(f, " %23.16E", v);
                    onLine += 24;
                }
                break;
            }
            if (n < 0)
                return false;
        }
        if (rowComments != nullptr && rowComments[i] != nullptr) {
            // The padding is counted from the last value, not from the start of the line. With a
            // commentColumn of 0 or less the text is written bare and must bring its own '#', or
            // the reader would take it for data.
            if (commentColumn > 0 && fprintfC(f, "%*s# ", commentColumn - 1, "") < 0)
                return false;
            if (fprintfC(f, "%s", rowComments[i]) < 0)
                return false;
        }
        if (fprintfC(f, "\n") < 0)
            return false;
    }
    return true;
}

// Writes the declaration's counts of the row matrix at the file's position.
auto declarationWriter(const amatOutFile* O)
{
    // The counts are read when the lambda runs, so rowCount must be set before that and O must
    // outlive it. The trailing blank matters: "(1,5) " exactly covers the initial " (0,5)", whose
    // closing parenthesis would otherwise remain.
    return [O](FILE* f) {
        return fprintfC(f, "(%ld,%ld) ", static_cast<long>(O->rowCount), static_cast<long>(O->rowNcol)) >= 0;
    };
}

int rewriteDeclaration(amatOutFile* O) { return rewriteRowHeader(O, declarationWriter(O)); }

} // namespace

int textReadHeader(amatInFile* F, const char* askName)
{
    int rc = skipBlanks(F->file);
    // The end of the file before a declaration has its own code, so a caller can tell that no
    // matrix follows from a failed read.
    if (rc != 0) {
        message("Error reading matrix header from file \"%.400s\":\n%.400s\n", nameOf(F->name),
                rc == amatEndOfFile ? "End-of-File reached" : streamError(F->file));
        return rc;
    }
    // The line with its line end when it fits; the rest of a longer line is
    // dropped (nothing after the counts is examined). Read by character so
    // that a NUL byte in the line is not taken for the end of what was read.
    char line[declarationLine];
    size_t len = 0;
    bool any = false;
    for (int c; (c = std::fgetc(F->file)) != EOF;) {
        any = true;
        // One place is kept for the terminator. The loop runs on to the line end even when the
        // buffer is full, so that the data read starts on the next line.
        if (len + 1 < sizeof line)
            line[len++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line[len] = '\0';
    if (!any || std::ferror(F->file)) {
        const bool eof = !std::ferror(F->file);
        message("Error reading matrix header from file \"%.400s\":\n%.400s\n", nameOf(F->name),
                eof ? "End-Of-File reached." : streamError(F->file));
        return eof ? amatEndOfFile : amatReadError;
    }

    // Each buffer is one longer than the field width in the scan format, 10 and 100, to hold the
    // terminator.
    char type[11] = {0};
    char name[101] = {0};
    long rows = 0, cols = 0;
    // For "int A(2,3)" this yields the type int, the name A, 2 rows and 3 columns, and all four
    // parts are required.
    const int parts = sscanf4C(line, "%10s %100[^( \t](%ld,%ld)", type, name, &rows, &cols);
    int32_t element = 0;
    if (parts == 4) {
        if (std::strcmp(type, "int") == 0)
            element = fileInteger;
        else if (std::strcmp(type, "float") == 0)
            element = fileFloat;
        else if (std::strcmp(type, "double") == 0)
            element = fileDouble;
        else if (std::strcmp(type, "char") == 0)
            element = fileChar;
    }
    // The element stays 0 both when a part is missing and when the type is none of the four words
    // compared above, so one test refuses both.
    if (element == 0) {
        message("Error scanning the following declaration on file \"%.400s\":\n%.400sExpected is: "
                "<type> <name> (<row_dimension>, <column_dimension>)\nwhere <type> is \"integer\", "
                "\"real\", \"double\" or \"char\" and\n<name> is the name of the matrix.\n",
                nameOf(F->name), line);
        return amatReadError;
    }
    // On a wrong name F->header keeps its former content, but the declaration line has already
    // been consumed.
    if (askName != nullptr && std::strcmp(name, askName) != 0) {
        message("Error scanning the following declaration on file \"%.400s\":\n%.400sName of matrix "
                "is wrong, should be \"%.400s\".\n",
                nameOf(F->name), line, askName);
        return amatWrongContent;
    }
    // Checked while the counts are still long, because the casts further down would silently
    // change a larger value. Negative counts within the range do reach F->header.
    if (rows > INT32_MAX || cols > INT32_MAX || rows < INT32_MIN || cols < INT32_MIN) {
        long count;
        // The product serves only the message; when it overflows, the largest long is shown
        // instead.
        if (__builtin_mul_overflow(rows, cols, &count))
            count = std::numeric_limits<long>::max();
        message("Error when reading numeric matrix \"%.400s(%ld,%ld)\" from file\n\"%.400s\", since "
                "it is not possible to allocate storage for\n%ld numeric elements.\n",
                name, rows, cols, nameOf(F->name), count);
        return amatReadError;
    }
    // Copied before the old header is freed, so a failed allocation leaves F->header as it was.
    char* copy = copyText(name);
    if (copy == nullptr) {
        message("Error when reading matrix from file \"%.400s\",\nbecause it is not possible to "
                "allocate storage for\nthe matrix name (length = %ld)\n:%.400s\n",
                nameOf(F->name), static_cast<long>(std::strlen(name) + 1), systemError());
        return amatReadError;
    }
    amatFree(&F->header);
    F->header.name = copy;
    F->header.type = element;
    F->header.nrow = static_cast<int32_t>(rows);
    F->header.ncol = static_cast<int32_t>(cols);
    F->peekedPrecision = 0;
    return amatOk;
}

int textReadNumbers(amatInFile* F, amatrix* m, int32_t fileElement, int32_t firstRow)
{
    // Scanning as float rounds the decimal text once, straight to single precision. Row types and
    // other file types go through double, and storeValue converts where needed.
    const bool scanFloat = fileElement == fileFloat && !isRowType(m->type);
    // Rows before firstRow are left alone, and the stream must already stand at the first value of
    // firstRow. The file runs row by row; storeValue finds the place for either memory layout.
    for (int32_t i = firstRow; i < m->nrow; ++i)
        for (int32_t j = 0; j < m->ncol; ++j) {
            // Called before each value because comments may stand between values, and a number
            // scan skips white space only.
            const int skip = skipBlanks(F->file);
            if (skip != 0) {
                message("Error reading matrix header from file \"%.400s\":\n%.400s\n", nameOf(F->name),
                        skip == 3 ? "End-of-File reached" : streamError(F->file));
                // Running out of data here is a read error rather than the end-of-file code, since
                // the declaration promised more values.
                return amatReadError;
            }
            double v;
            int got;
            if (scanFloat) {
                float x;
                got = fscanfFloatC(F->file, &x);
                v = x;
            } else {
                got = fscanfDoubleC(F->file, &v);
            }
            if (got != 1) {
                message("Error when reading numeric data of matrix \"%.400s(%ld,%ld)\" from file\n"
                        "\"%.400s\"\n",
                        nameOf(m->name), static_cast<long>(m->nrow), static_cast<long>(m->ncol),
                        nameOf(F->name));
                return got == EOF && !std::ferror(F->file) ? amatEndOfFile : amatReadError;
            }
            // The fraction is dropped according to the type on file, even when memory is double:
            // 2.7 in an int matrix is kept as 2.0.
            if (fileElement == fileInteger)
                v = std::trunc(v);
            // A non-finite value in an int matrix is refused whatever the memory type. storeValue
            // adds the range check for integer memory, where 3000000000 fails although double
            // memory would take it.
            if ((fileElement == fileInteger && !std::isfinite(v)) || !storeValue(m, i, j, v)) {
                message("Error when reading numeric data of matrix \"%.400s(%ld,%ld)\" from file\n"
                        "\"%.400s\":\nvalue %.17g at (%ld,%ld) is not a 32-bit integer.\n",
                        nameOf(m->name), static_cast<long>(m->nrow), static_cast<long>(m->ncol),
                        nameOf(F->name), v, static_cast<long>(i) + 1, static_cast<long>(j) + 1);
                return amatReadError;
            }
        }
    return amatOk;
}

int textReadChars(amatInFile* F, amatrix* m)
{
    const int32_t nrow = m->nrow;
    const int64_t declared = F->header.ncol > 0 ? F->header.ncol : 0;
    const char* name = nameOf(F->header.name);
    // A line holds at most what is left of the file.
    int64_t width = declared;
    // The buffer follows the file, not the declaration: with 2000000000 columns declared and 500
    // bytes left, it takes 502 bytes.
    if (width > bytesLeft(F->file))
        width = bytesLeft(F->file);
    // The two extra places are for the terminator and for a '\r' before the line end, so a row of
    // full width from a file with CR LF line ends is not cut.
    const size_t size = static_cast<size_t>(width) + 2;
    auto* line = static_cast<char*>(std::malloc(size));
    auto** rows = static_cast<char**>(m->data);
    // Frees the rows stored so far and clears their pointers, so none is left dangling in m. The
    // row array itself stays with m.
    auto release = [&](int32_t upTo) {
        for (int32_t r = 0; rows && r < upTo; ++r) {
            std::free(rows[r]);
            rows[r] = nullptr;
        }
    };
    if (line == nullptr) {
        message("Error when reading text matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nsince it "
                "is not possible to allocate storage for\n%ld characters.\n",
                name, static_cast<long>(nrow), static_cast<long>(declared), nameOf(F->name),
                static_cast<long>(size));
        return amatReadError;
    }
    int32_t longest = 0;
    for (int32_t i = 0; i < nrow; ++i) {
        // One line: at most width + 1 characters kept, the rest up to the line
        // end dropped. Read by character so that a NUL byte in the line is not
        // taken for the end of what was read.
        size_t len = 0;
        bool any = false;
        for (int c; (c = std::fgetc(F->file)) != EOF;) {
            any = true;
            if (c == '\n')
                break;
            if (len + 1 < size)
                line[len++] = static_cast<char>(c);
        }
        line[len] = '\0';
        // An empty line is a valid row, because its line end sets any. Only a line without a
        // single character means the file ended too early; a last row without a line end is
        // accepted.
        if (!any || std::ferror(F->file)) {
            message("Error reading data of text matrix \"%.40s(%ld,%ld)\" from file \"%.400s\":\n"
                    "%.400s\n",
                    name, static_cast<long>(nrow), static_cast<long>(declared), nameOf(F->name),
                    streamError(F->file));
            release(i);
            std::free(line);
            return amatReadError;
        }
        // Measured again because a NUL byte in the line ends the row there; the length must match
        // the text that is stored.
        len = std::strlen(line);
        if (len > 0 && line[len - 1] == '\r')
            line[--len] = '\0';
        if (static_cast<int64_t>(len) > longest)
            longest = static_cast<int32_t>(len);
        // Without a row array the lines are still read and measured, so m->ncol gets the longest
        // length and the stream moves past the data.
        if (rows == nullptr)
            continue;
        rows[i] = static_cast<char*>(std::malloc(len + 1));
        if (rows[i] == nullptr) {
            message("Error when reading text matrix \"%.400s(%ld,%ld)\" from file \"%.400s\",\nsince "
                    "it is not possible to allocate storage for\n%ld characters.\n",
                    name, static_cast<long>(nrow), static_cast<long>(declared), nameOf(F->name),
                    static_cast<long>(len + 1));
            release(i);
            std::free(line);
            return amatReadError;
        }
        std::memcpy(rows[i], line, len + 1);
    }
    std::free(line);
    // The longest row replaces the declared count: 80 declared columns with no row beyond 12
    // characters give 12. On failure m->ncol is left alone.
    m->ncol = longest;
    return amatOk;
}

int textWrite(amatOutFile* O, const amatrix& m, const char* heading, char** rowComments, int commentColumn)
{
    FILE* f = O->file;
    const char* name = nameOf(m.name);
    auto fail = [&](const char* why) {
        message("Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\n%.400s\n", name,
                static_cast<long>(m.nrow), static_cast<long>(m.ncol), nameOf(O->name), why);
        return amatError;
    };
    // Nothing is written that would read back differently.
    const size_t nameLength = std::strlen(name);
    // A blank, a tab or '(' would end the name on reading, a line break would end the declaration,
    // and the reader scans at most 100 characters. The test precedes all output, so a refusal
    // leaves the file unchanged.
    if (nameLength == 0 || nameLength > 100 || std::strpbrk(name, " \t(\n\r") != nullptr)
        return fail("The name cannot be stored in a text file (1 to 100 characters without blank, "
                    "tab or '(').");
    int32_t nrow = m.nrow > 0 ? m.nrow : 0;
    int32_t ncol = m.ncol > 0 ? m.ncol : 0;
    if (m.type == charMatrix) {
        auto** rows = static_cast<char**>(m.data);
        for (int32_t i = 0; rows && i < nrow; ++i) {
            const size_t len = rows[i] ? std::strlen(rows[i]) : 0;
            // A '\r' at the end of a row would be removed by textReadChars as part of the line
            // end; elsewhere in the row it survives.
            if (len > 0 && (std::strchr(rows[i], '\n') != nullptr || rows[i][len - 1] == '\r'))
                return fail("A row holds a line break, which a text file cannot store in a row.");
        }
    }
    // The heading is written as given, so each of its lines must start with '#' for the reader to
    // skip it.
    if (heading != nullptr && heading[0] != '\0' && fprintfC(f, "%s\n", heading) < 0)
        return fail(systemError());
    if (m.type == charMatrix) {
        auto** rows = static_cast<char**>(m.data);
        // Rows "ab" and "abcde" give 5. A larger m.ncol is declared as it is, and a matrix without
        // rows is declared as (0,0).
        int32_t longest = 0;
        for (int32_t i = 0; rows && i < nrow; ++i)
            if (rows[i] && static_cast<int64_t>(std::strlen(rows[i])) > longest)
                longest = static_cast<int32_t>(std::strlen(rows[i]));
        // Never declare fewer columns than a row holds: the reader would cut it.
        if (ncol < longest || nrow == 0)
            ncol = longest;
        if (fprintfC(f, "char %s(%ld,%ld)\n", name, static_cast<long>(nrow), static_cast<long>(ncol)) < 0)
            return fail(systemError());
        // A null row, or a missing row array, becomes empty lines, so the number of lines still
        // matches the declaration.
        for (int32_t i = 0; i < nrow; ++i)
            if (fprintfC(f, "%s\n", rows && rows[i] ? rows[i] : "") < 0)
                return fail(systemError());
        return fprintfC(f, "\n") < 0 ? fail(systemError()) : amatOk;
    }
    // A numeric matrix without data is declared as (0,0), so no values are expected after it.
    if (m.data == nullptr)
        nrow = ncol = 0;
    const char* word = m.type == integerMatrix                           ? "int"
                       : m.type == realMatrix || m.type == realRowMatrix ? "float"
                                                                         : "double";
    if (fprintfC(f, "%s %s(%ld,%ld)\n", word, name, static_cast<long>(nrow), static_cast<long>(ncol)) < 0)
        return fail(systemError());
    // Zeroed, and at least one entry long, so that null means only a failed allocation even for a
    // matrix without columns.
    int* widths = static_cast<int*>(std::calloc(ncol > 0 ? ncol : 1, sizeof(int)));
    if (widths == nullptr)
        return fail("not enough memory\n");
    // A shallow copy takes the corrected counts because m is const. The data still belongs to m
    // and must not be freed through the view.
    amatrix view = m;
    view.nrow = nrow;
    view.ncol = ncol;
    const bool ok = writeNumbers(O, view, rowComments, commentColumn, widths);
    std::free(widths);
    if (!ok || fprintfC(f, "\n") < 0)
        return fail(systemError());
    return amatOk;
}

int textRowInit(amatOutFile* O)
{
    FILE* f = O->file;
    // rowHeaderPos is taken right after the name, where later rewrites begin. The 29 blanks let
    // the counts grow without touching the first row: "(2147483647,5) " needs 15 characters, and "
    // (0,5)" with the blanks offers 35. rowEndPos then marks the start of the rows, the point to
    // cut back to if the first row fails.
    if (fprintfC(f, "%s %s", O->rowType == realMatrix ? "float" : "double", O->rowName) < 0 ||
        (O->rowHeaderPos = ftello(f)) < 0 ||
        fprintfC(f, " (0,%ld)%29s\n", static_cast<long>(O->rowNcol), "") < 0 || std::fflush(f) != 0 ||
        (O->rowEndPos = ftello(f)) < 0)
        return rowWriteFailed(O);
    return amatOk;
}

int textRowAppend(amatOutFile* O, const float* floats, const double* doubles)
{
    FILE* f = O->file;
    const bool isFloat = O->rowType == realMatrix;
    // Five floats of 16 characters or three doubles of 24 fill a line of 80 or 72.
    const int perLine = isFloat ? 5 : 3;
    bool ok = true;
    for (int32_t j = 0; j < O->rowNcol && ok; ++j) {
        if (j > 0 && j % perLine == 0)
            ok = fprintfC(f, "\n    ") >= 0;
        // The type on file decides the format, and a row given in the other precision is converted
        // value by value.
        if (isFloat)
            ok = ok && fprintfC(f, " %15.8E", floats ? floats[j] : static_cast<float>(doubles[j])) >= 0;
        else
            ok = ok && fprintfC(f, " %23.16E", doubles ? doubles[j] : floats[j]) >= 0;
    }
    if (!ok || fprintfC(f, "\n") < 0) {
        // The message is formatted before keepWholeRows, whose own file calls could change errno.
        // The row number shown counts from 1.
        message("Error when writing row %ld of matrix \"%.400s\" row-wise\nto file \"%.400s\": "
                "%.400s\n",
                static_cast<long>(O->rowCount) + 1, O->rowName, nameOf(O->name), systemError());
        keepWholeRows(O, declarationWriter(O));
        return amatError;
    }
    // Counted before the rewrite because the declaration writer reads rowCount as it runs. If the
    // rewrite fails, rowEndPos still stands before this row, so the count is taken back and the
    // row is cut off to match.
    ++O->rowCount;
    if (rewriteDeclaration(O) != 0) {
        --O->rowCount;
        keepWholeRows(O, declarationWriter(O));
        return amatError;
    }
    return amatOk;
}

int textRowClose(amatOutFile* O)
{
    // The empty line ends the matrix before the last rewrite, which flushes the file and records
    // the new end. The rewrite is also needed when no row was added: it moves the counts up to the
    // name, turning " (0,5)" into "(0,5) ".
    if (fprintfC(O->file, "\n") < 0)
        return rowWriteFailed(O);
    return rewriteDeclaration(O);
}

} // namespace matfile
