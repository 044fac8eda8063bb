/*
 * Runs a table of simulations: multiSimReadRow puts one row of start values into the caller's
 * InputRecord, the caller runs the model, and multiSimWriteRow appends the results. The first read
 * also turns both name lines into column lists, and from then on numbers and results are matched
 * to columns by position alone. The state between calls is in the MultiSimRecord, so the same
 * record must go through the whole sequence. When the input ends, multiSimReadRow closes the files
 * itself; multiSimClose also serves an earlier stop and readies the record for another table.
 */
#include "simrun/multisim/multi_simulation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simrun/block/value_access.h"
#include "simrun/messages/message_numbers.h"
#include "simrun/registry/variable_registry.h"

namespace {

// Room for one name of a first line, terminating NUL included.
constexpr int32_t kNameRoom = 900;

bool isLineBreak(int c) { return c == '\n' || c == '\r'; }
bool isSeparator(int c) { return c == '\t' || c == ' ' || c == ',' || c == ';'; }

// "#n" opens descriptor n, anything else the named file.
FILE* openTableFile(const char* name, const char* mode, bool* byName)
{
    // "#3" opens descriptor 3; "#", "#3x" and "#-1" give null, which openOrReport reports like a
    // file that does not open.
    if (name[0] == '#') {
        char* end = nullptr;
        const long fd = std::strtol(name + 1, &end, 10);
        *byName = false;
        if (end == name + 1 || *end != '\0' || fd < 0 || fd > 0x7fffffff)
            return nullptr;
        return fdopen(static_cast<int>(fd), mode);
    }
    *byName = true;
    return std::fopen(name, mode);
}

// Opens one of the three files; a file that cannot be opened is reported
// by its name (or "#n").
FILE* openOrReport(const char* name, const char* mode, bool* byName)
{
    FILE* file = openTableFile(name, mode, byName);
    if (file == nullptr) {
        const int32_t level = msgError, number = simMsgMultiSimFileNotOpened, length = 0;
        const double reals[1] = {0};
        const int32_t integers[1] = {0};
        qxerrs_(&level, &number, reals, integers, name, &length);
    }
    return file;
}

void closeIfByName(FILE*& file, bool byName)
{
    if (file != nullptr && byName)
        std::fclose(file);
    // The pointer is cleared for a descriptor too, so a second close does nothing and later calls
    // see the file as gone.
    file = nullptr;
}

void closeFiles(MultiSimRecord* ms)
{
    closeIfByName(ms->input, ms->inputByName);
    closeIfByName(ms->header, ms->headerByName);
    // An output opened by descriptor is not closed here, so rows still in its buffer have to be
    // flushed before the pointer is dropped.
    if (ms->output != nullptr && !ms->outputByName)
        std::fflush(ms->output);
    closeIfByName(ms->output, ms->outputByName);
}

// Linear search for the first row with exactly this name; of duplicate names the later ones cannot
// be reached.
int32_t startValueRow(const InputRecord* record, const char* name)
{
    for (int32_t i = 0; i < record->nRows; ++i)
        if (record->names != nullptr && record->names[i] != nullptr &&
            std::strcmp(record->names[i], name) == 0)
            return i;
    return mcUnknown;
}

// Tells which rows multiSimReadRow sets back before each further run; other rows keep the value of
// the last row applied.
bool keepsDefault(const StartValueRow& row)
{
    return row.category == svOutput || row.category == svAuxiliary;
}

// The input table's names: start-value rows, "linearize:" or unknown.
void readInputColumns(MultiSimRecord* ms, const InputRecord* record)
{
    char name[kNameRoom];
    int32_t quoted = 0;
    while (readTableToken(&quoted, ms->input, name, kNameRoom) != 0) {
        int32_t column = mcUnknown;
        if (std::strcmp(name, "linearize:") == 0) {
            ms->linearize = true;
            column = mcSpecial;
        } else {
            column = startValueRow(record, name);
            if (column == mcUnknown)
                printMessage(msgPlain, "Ignoring unknown parameter for multi-simulation\n");
        }
        // Unknown names get an entry as well. Their numbers must still be read from each row, or
        // the columns after them would shift.
        ms->inputColumns.push_back(column);
    }
}

// The header's names, each written to the output table's first line.
void readOutputColumns(MultiSimRecord* ms)
{
    char name[kNameRoom];
    int32_t quoted = 0;
    bool first = true;
    while (readTableToken(&quoted, ms->header, name, kNameRoom) != 0) {
        std::fputs(first ? "" : ";", ms->output);
        first = false;
        // Quotes are written back, so that a name holding separators stays one column in the
        // output.
        if (quoted != 0)
            std::fprintf(ms->output, "\"%s\"", name);
        else
            std::fputs(name, ms->output);
        MultiSimOutput out;
        if (std::strcmp(name, "terminal") == 0) {
            ms->terminal = true;
            out.kind = mcSpecial;
        } else if (registryVariableLookup(name, &out.kind, &out.index, &out.factor) == 0) {
            // The column stays in the list as mcUnknown and reports 0.0, which keeps the rows in
            // line with the names already written.
            out = MultiSimOutput{};
            printMessage(msgPlain, "Ignoring unknown output for multi-simulation\n");
        }
        ms->outputs.push_back(out);
    }
    std::fputc('\n', ms->output);
}

// Separators after a number, up to and including the end of its line.
void skipAfterNumber(FILE* file)
{
    int c = std::fgetc(file);
    while (isSeparator(c))
        c = std::fgetc(file);
    // Takes "\r\n" as one line end; after a lone '\r' the next character is put back. For "1.5
    // ;\r\n2" the file is left at the 2.
    if (c == '\r')
        c = std::fgetc(file);
    if (c != '\n' && c != EOF)
        std::ungetc(c, file);
}

} // namespace

int32_t readTableToken(int32_t* quoted, FILE* file, char* buffer, int32_t length)
{
    *quoted = 0;
    if (length < 3)
        return 0;
    int c = std::fgetc(file);
    if (c == EOF)
        return 0;
    if (isLineBreak(c)) {
        // Takes the whole run of line breaks, so blank lines after the names are skipped and the
        // next read starts at the first row of numbers.
        while (isLineBreak(c))
            c = std::fgetc(file);
        if (c != EOF)
            std::ungetc(c, file);
        return 0;
    }
    int32_t n = 0;
    const auto store = [&](int ch) {
        // Keeps room for the terminating NUL. With a length of 900, 898 characters fit and the
        // 899th ends the process.
        if (n >= length - 2) {
            printMessage(msgError, "Too long variable name for multi-simulation\n");
            std::exit(1);
        }
        buffer[n++] = static_cast<char>(ch);
    };
    if (c == '"') {
        *quoted = 1;
        // Line breaks count as part of a quoted name; without a closing quote the name runs to the
        // end of the file.
        for (c = std::fgetc(file); c != '"' && c != EOF; c = std::fgetc(file))
            store(c);
        c = std::fgetc(file);
    } else {
        for (; c != EOF && !isLineBreak(c) && !isSeparator(c); c = std::fgetc(file))
            store(c);
    }
    buffer[n] = '\0';
    // Skips the whole run of separators, so "a; ,b" gives two names and no empty one between them.
    // A line break is put back for the next call to take as the end.
    while (isSeparator(c))
        c = std::fgetc(file);
    if (c != EOF)
        std::ungetc(c, file);
    return 1;
}

int32_t multiSimReadRow(const char* inputFile, const char* headerFile, const char* outputFile,
                        InputRecord* record, MultiSimRecord* ms)
{
    if (ms == nullptr || record == nullptr)
        return 0;
    if (!ms->setUp) {
        // The output table is opened (and emptied) only once both tables
        // it is made from are open: a missing input leaves an earlier
        // result as it was.
        ms->input = openOrReport(inputFile, "r", &ms->inputByName);
        if (ms->input != nullptr)
            ms->header = openOrReport(headerFile, "r", &ms->headerByName);
        if (ms->header != nullptr)
            ms->output = openOrReport(outputFile, "w", &ms->outputByName);
        if (ms->input == nullptr || ms->header == nullptr || ms->output == nullptr) {
            // setUp is still false here, so a later call with the same record tries to open the
            // files again.
            closeFiles(ms);
            return -1;
        }
        printMessage(msgPlain, "Files opened\n");
        readInputColumns(ms, record);
        readOutputColumns(ms);
        ms->defaults.assign(static_cast<size_t>(record->nRows), 0.0);
        for (int32_t i = 0; i < record->nRows; ++i)
            if (keepsDefault(record->rows[i]))
                ms->defaults[static_cast<size_t>(i)] = record->rows[i].value;
        ms->setUp = true;
    } else {
        // The record may have come back with another number of rows; only rows present both then
        // and now are restored.
        const int32_t n = std::min<int32_t>(record->nRows, static_cast<int32_t>(ms->defaults.size()));
        for (int32_t i = 0; i < n; ++i)
            if (keepsDefault(record->rows[i]))
                record->rows[i].value = ms->defaults[static_cast<size_t>(i)];
    }
    // A table that names no column would apply the same empty row for ever:
    // it gives one run.
    if (ms->inputColumns.empty()) {
        if (ms->rowApplied || ms->input == nullptr) {
            closeFiles(ms);
            return 0;
        }
        ms->rowApplied = true;
        return 1;
    }
    // Takes one number per column and does not look at line ends, so a row may span lines. If the
    // numbers run out in mid-row, the values already stored stay in the record and the call
    // returns 0.
    for (int32_t column : ms->inputColumns) {
        double value = 0;
        if (ms->input == nullptr || fscanfDoubleC(ms->input, &value) != 1) {
            closeFiles(ms);
            return 0;
        }
        // The range is tested before the cast, because converting an out-of-range double is
        // undefined. 2.9 gives 2; 1e10 and NaN give 0.
        if (column == mcSpecial)
            ms->linearizeNumber =
                value >= -2147483648.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : 0;
        else if (column >= 0 && column < record->nRows)
            record->rows[column].value = value;
        skipAfterNumber(ms->input);
    }
    ms->rowApplied = true;
    return 1;
}

int32_t multiSimWriteRow(MultiSimRecord* ms, int32_t success)
{
    if (ms == nullptr)
        return 0;
    printMessage(msgPlain, "Completed one simulation.\n");
    if (ms->output == nullptr)
        return 1;
    bool first = true;
    for (const MultiSimOutput& out : ms->outputs) {
        std::fputs(first ? "" : ";", ms->output);
        first = false;
        // After a failed run the columns are still written, as 0, so that output rows stay matched
        // to input rows.
        double value = 0.0;
        if (out.kind == mcSpecial)
            value = success != 0 ? 1.0 : 0.0;
        else if (out.kind != mcUnknown && success != 0) {
            const double* v = slotValueAddress(out.kind, out.index);
            value = v != nullptr ? out.factor * *v : 0.0;
        }
        // 17 significant digits are enough to read back the same double.
        fprintfC(ms->output, "%.17g", value);
    }
    std::fputc('\n', ms->output);
    // A descriptor gets each row as soon as it is complete; a named file is left to its buffer
    // until it is closed.
    if (!ms->outputByName)
        std::fflush(ms->output);
    return 1;
}

void multiSimClose(MultiSimRecord* ms)
{
    if (ms == nullptr)
        return;
    // The files must be closed first, since the assignment below overwrites the pointers. With
    // setUp false again, the next multiSimReadRow starts from the name lines.
    closeFiles(ms);
    *ms = MultiSimRecord{};
}
