// The line writer of the block utilities: storage-and-dialogue messages 6
// (an empty line) and 7 ("%s\n") of the catalogue, and the 80-column wrap.
#include "simrun/messages/line_writer.h"

#include <cstring>

#include "simrun/messages/message_catalogue.h"
#include "simrun/storage/typed_storage.h"

namespace {

// Sends the catalogue's empty-line message count times; a zero or negative count writes nothing.
void emptyLines(int32_t count)
{
    const int32_t level = msgPlain, number = storeMsgEmptyLine, one = 1;
    for (int32_t i = 0; i < count; ++i)
        qxerrr_(&level, &number, nullptr, nullptr, " ", &one);
}

// The text needs no terminator as long as length is positive. With a length of 0 or less the
// catalogue's expansion would read on to a terminator instead. Trailing white space is dropped
// there.
void textLine(const char* text, int32_t length)
{
    const int32_t level = msgPlain, number = storeMsgText;
    qxerrr_(&level, &number, nullptr, nullptr, text, &length);
}

// strchr also finds the terminator of its own list, so a null character has to be excluded first.
bool isBreak(char ch) { return ch != '\0' && std::strchr(", .:;!+-_)*&", ch) != nullptr; }

} // namespace

void writeLines(const int32_t* kind, const int32_t* count, const char* text, int32_t* status,
                const int32_t* flag, int32_t textLength)
{
    if (status != nullptr)
        *status = 0;
    // A missing kind means text only, and a missing count means no empty lines.
    const int32_t k = kind != nullptr ? *kind : 4;
    const int32_t n = count != nullptr ? *count : 0;
    // A suppressed call still leaves status at 0, since that was set above.
    if (k == 1 && (flag == nullptr || *flag != 1))
        return;
    if (k == 1 || k == 2 || k == 3)
        emptyLines(n);
    if (k == 1 || k == 2 || k == 4)
        textLine(text, textLength);
}

void writeLine(const int32_t* count, const char* text, int32_t* status, int32_t textLength)
{
    const int32_t kind = 2;
    writeLines(&kind, count, text, status, nullptr, textLength);
}

void writeLineIf(const int32_t* flag, const int32_t* count, const char* text, int32_t* status,
                 int32_t textLength)
{
    const int32_t kind = 1;
    writeLines(&kind, count, text, status, flag, textLength);
}

void writeLineAfter(const int32_t* count, const char* text, int32_t* status, int32_t textLength)
{
    writeLine(count, text, status, textLength);
}

void writeBlankLines(const int32_t* count, int32_t* status)
{
    const int32_t kind = 3;
    writeLines(&kind, count, " ", status, nullptr, 1);
}

void writeText(const char* text, int32_t* status, int32_t textLength)
{
    const int32_t kind = 4, zero = 0;
    writeLines(&kind, &zero, text, status, nullptr, textLength);
}

void writeWrapped(const int32_t* flag, const int32_t* count, const char* text, const int32_t* column,
                  int32_t* status, int32_t textLength)
{
    const int32_t col = column != nullptr ? *column : 0;
    if (col < 1 || col > 80) {
        const int32_t kind = 1;
        writeLines(&kind, count, text, status, flag, textLength);
        return;
    }
    if (status != nullptr)
        *status = 0;
    // The length is bounded by 255 and by a terminator if one comes earlier, so blank-padded and
    // terminated texts both work.
    int32_t length = textLength < 255 ? textLength : 255;
    if (text != nullptr)
        length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
    length = text != nullptr ? lastNonBlank(text, length) : 0;
    // An empty or missing text still produces one line, and textLine always gets a positive
    // length, which the unterminated line buffer relies on.
    if (length < 1)
        length = 1;
    emptyLines(count != nullptr ? *count : 0);
    char line[81];
    int32_t start = 0;
    int32_t firstColumn = 1;
    while (start < length) {
        if (status != nullptr && *status > 0)
            return;
        // The first line has all 80 columns; with column 5 the continuation lines have room for 76
        // characters. As the column is at most 80, room is at least 1 and the loop always
        // advances.
        const int32_t room = 80 - firstColumn + 1;
        int32_t end = start + room; // one past the line's last character
        if (end >= length) {
            end = length;
        } else {
            // Searches backwards from the last character that fits, but leaves at least 16
            // characters on the line. From start 0 it tries positions 79 down to 15; a blank at 72
            // gives end 73, so the blank stays on this line. With no break found, or a column
            // above 65, the line is cut at its full width.
            for (int32_t b = end - 1; b >= start + 15; --b)
                if (isBreak(text[b])) {
                    end = b + 1;
                    break;
                }
        }
        int32_t used = 0;
        for (; used < firstColumn - 1; ++used)
            line[used] = ' ';
        for (int32_t i = start; i < end; ++i)
            line[used++] = text != nullptr ? text[i] : ' ';
        textLine(line, used);
        start = end;
        // Only the first line begins in column 1; later ones are indented to the requested column.
        firstColumn = col;
    }
}

void reportInputSignals(int32_t* status)
{
    if (status != nullptr)
        *status = 0;
    const char* text =
        getRuntimeContext()->nu > 0 ? "... All U signals are zero." : "... No signal U defined";
    textLine(text, static_cast<int32_t>(std::strlen(text)));
}

void nodeText(const int32_t* flag, char* buffer, int32_t* length, int32_t bufferLength)
{
    if (buffer == nullptr || bufferLength <= 0) {
        if (length != nullptr)
            *length = 0;
        return;
    }
    // The buffer is blank-padded over its whole length and gets no terminator, so callers must go
    // by length.
    std::memset(buffer, ' ', static_cast<size_t>(bufferLength));
    if (flag != nullptr && *flag != 0) {
        // A short buffer takes only what fits: with bufferLength 2 it holds "++" and length is 2.
        int32_t n = bufferLength < 4 ? bufferLength : 4;
        std::memcpy(buffer, "++++", static_cast<size_t>(n));
        if (length != nullptr)
            *length = n;
    } else if (length != nullptr) {
        *length = 1;
    }
}

int32_t terminalSize(int32_t* rows, int32_t* columns)
{
    if (rows != nullptr)
        *rows = 25;
    if (columns != nullptr)
        *columns = 80;
    return 0;
}

int32_t blankNameQuery(char* name, int32_t nameLength)
{
    // Fills the whole field with blanks and adds no terminator.
    if (name != nullptr && nameLength > 0)
        std::memset(name, ' ', static_cast<size_t>(nameLength));
    return 0;
}

int32_t statusQuery(int32_t* status)
{
    if (status != nullptr)
        *status = 0;
    return 0;
}
