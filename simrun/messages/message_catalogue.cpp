// Expansion of catalogue texts and the numbered printers rpderr_, qxerrs_,
// qxerru_ and qxerrr_, with the report helpers built on them and RPERRT.
#include "simrun/messages/message_catalogue.h"

#include <cassert>
#include <cstring>

#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

namespace {

// Appends to a bounded buffer; keeps it terminated.
struct Appender {
    char* out;
    // Size of the whole buffer, terminator included; it must be at least 1.
    int32_t size;
    int32_t used = 0;
    // Stops one byte short of size to leave room for the terminator, so a buffer of 5 holds 4
    // characters. What does not fit is dropped without any sign to the caller.
    void put(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && used + 1 < size; ++i)
            out[used++] = s[i];
        out[used] = '\0';
    }
    void put(const char* s) { put(s, std::strlen(s)); }
};

// The characters a text field contributes.
std::string_view fieldText(const MessageText& field)
{
    if (field.text == nullptr)
        return {};
    // Without a positive length the text must be terminated, and it is taken whole, trailing
    // blanks included.
    if (field.length <= 0)
        return std::string_view(field.text);
    // With a length the field may be blank-padded and unterminated: "AB" padded to 8 characters
    // contributes just "AB".
    size_t n = strnlen(field.text, static_cast<size_t>(field.length));
    while (n > 0 && isspaceC(static_cast<unsigned char>(field.text[n - 1])) != 0)
        --n;
    return std::string_view(field.text, n);
}

} // namespace

// rpderr_ compares the result with kIntegratorUnknownEntry to recognise a number that has no text
// of its own.
int32_t integratorMessageIndex(int32_t number)
{
    return catalogueEntry(number, kIntegratorMessageFirst, kIntegratorMessageLast, kIntegratorUnknownEntry);
}
// As with the user and storage lookups below, printSection recognises an unknown number by
// comparing the result with the section's unknown entry.
int32_t simulatorMessageIndex(int32_t number)
{
    return catalogueEntry(number, kSimulatorMessageFirst, kSimulatorMessageLast, kSimulatorUnknownEntry);
}
int32_t userMessageIndex(int32_t number)
{
    return catalogueEntry(number, kUserMessageFirst, kUserMessageLast, kUserUnknownEntry);
}
int32_t storageMessageIndex(int32_t number)
{
    return catalogueEntry(number, kStorageMessageFirst, kStorageMessageLast, kStorageUnknownEntry);
}

// Walks the format once, with a separate position for reals, integers and texts, so each kind is
// used up in its own order. "%d %s %d" with integers 3 and 7 and the text "AB" gives "3 AB 7".
// Output beyond size - 1 characters is cut.
void expandMessageText(char* out, int32_t size, const char* format, const MessageArgs& args)
{
    assert(out != nullptr && size > 0);
    Appender a{out, size};
    // Terminated before anything else, so a null or empty format yields an empty string.
    out[0] = '\0';
    if (format == nullptr)
        return;
    int32_t nextReal = 0, nextInteger = 0, nextText = 0;
    char number[64];
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            a.put(p, 1);
            continue;
        }
        char kind = p[1];
        // "%ld" takes an integer like "%d": one simulator text is written with it,
        // and copying it as it stands would lose the values it reports.
        bool longInteger = kind == 'l' && p[2] == 'd';
        if (longInteger)
            kind = 'd';
        if (kind == 'd') {
            // A negative count switches the bound off; the array must then hold as many integers
            // as the format asks for. Reals follow the same rule, while texts always need a real
            // count.
            if (args.integers != nullptr && (args.nIntegers < 0 || nextInteger < args.nIntegers)) {
                snprintfC(number, sizeof number, "%ld", static_cast<long>(args.integers[nextInteger]));
                a.put(number);
            }
            // Advances even when the value is missing: the field is left out and the others keep
            // their positions. One integer 5 with "%d/%d" and a count of 1 gives "5/".
            ++nextInteger;
            // Steps over the conversion letters only; the loop's own increment passes the last
            // one.
            p += longInteger ? 2 : 1;
        } else if (kind == 'e') {
            if (args.reals != nullptr && (args.nReals < 0 || nextReal < args.nReals)) {
                snprintfC(number, sizeof number, "%e", args.reals[nextReal]);
                a.put(number);
            }
            ++nextReal;
            ++p;
        } else if (kind == 's') {
            if (args.texts != nullptr && nextText < args.nTexts) {
                std::string_view t = fieldText(args.texts[nextText]);
                a.put(t.data(), t.size());
            }
            ++nextText;
            ++p;
        } else if (kind == '\0') {
            // A percent sign at the very end is copied, and p stays on it so that the loop still
            // meets the terminator.
            a.put("%");
        } else {
            // Any other conversion is copied as it stands and uses up no argument.
            a.put(p, 2);
            ++p;
        }
    }
}

void expandMessage(int32_t level, const char* format, const MessageArgs& args)
{
    // Messages are cut at 1999 characters.
    char text[2000];
    expandMessageText(text, sizeof text, format, args);
    printMessage(level, text);
}

void printCatalogueMessage(int32_t level, int32_t index, const MessageArgs& args)
{
    // An index outside the table falls back to entry 0, so the array is never read out of bounds.
    if (index < 0 || index >= kMessageCatalogueSize)
        index = 0;
    expandMessage(level, kMessageCatalogue[index], args);
}

namespace {

// One printer for the three caller-level sections.
void printSection(int32_t index, int32_t number, const int32_t* level, const double* reals,
                  const int32_t* integers, const char* text, const int32_t* textLength)
{
    // A missing length becomes 0, which makes fieldText read the text up to its terminator. The
    // field is a local that args only points to, which holds because printing finishes before the
    // return.
    MessageText field{text, textLength != nullptr ? *textLength : 0};
    MessageArgs args;
    args.reals = reals;
    args.integers = integers;
    args.texts = &field;
    args.nTexts = 1;
    // The caller's integers belong to a message that was not found, so they are replaced by the
    // number itself.
    if (index == kSimulatorUnknownEntry || index == kUserUnknownEntry ||
        index == kStorageUnknownEntry) { // unknown number: print it
        args.integers = &number;
        args.nIntegers = 1;
    }
    printCatalogueMessage(level != nullptr ? *level : msgError, index, args);
}

} // namespace

extern "C" {

// Unlike the three printers below, it takes no level: the three numbers tested here are warnings
// and all others errors. It returns 1 where those return 0.
int32_t rpderr_(const int32_t* number, const double* reals, const int32_t* integers)
{
    int32_t n = number != nullptr ? *number : 0;
    int32_t index = integratorMessageIndex(n);
    const bool warning = n == integMsgWeightBecameNotPositive || n == integMsgStepSizeTooSmall ||
                         n == integMsgWarningSuppressed;
    int32_t level = warning ? msgWarning : msgError;
    // fieldText strips this to nothing, so a %s in an integrator text leaves no trace.
    MessageText blank{" ", 1};
    MessageArgs args;
    args.reals = reals;
    args.integers = integers;
    args.texts = &blank;
    args.nTexts = 1;
    if (index == kIntegratorUnknownEntry) {
        args.integers = &n;
        args.nIntegers = 1;
    }
    printCatalogueMessage(level, index, args);
    return 1;
}

// The caller-level printers differ only in the section that number is looked up in; a missing
// number counts as 0.
int32_t qxerrs_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength)
{
    int32_t n = number != nullptr ? *number : 0;
    printSection(simulatorMessageIndex(n), n, level, reals, integers, text, textLength);
    return 0;
}

int32_t qxerru_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength)
{
    int32_t n = number != nullptr ? *number : 0;
    printSection(userMessageIndex(n), n, level, reals, integers, text, textLength);
    return 0;
}

int32_t qxerrr_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength)
{
    int32_t n = number != nullptr ? *number : 0;
    printSection(storageMessageIndex(n), n, level, reals, integers, text, textLength);
    return 0;
}

// Prints nothing itself: the message is left in globalMessageBuffer and the number in the run-time
// context's optimizerError.
int32_t RPERRT(const int32_t* number, const char* text, int32_t width)
{
    int32_t n = number != nullptr ? *number : 0;
    // A negative width would turn into a huge bound for strnlen below.
    if (width < 0)
        width = 0;
    int32_t available = text != nullptr ? static_cast<int32_t>(strnlen(text, static_cast<size_t>(width))) : 0;
    // The precision keeps the read within the available characters, as the text may be
    // unterminated, and the width pads with blanks on the right. "ABC" with width 8 is followed by
    // five blanks.
    snprintfC(globalMessageBuffer, sizeof globalMessageBuffer, "\nRPERRT ERROR %d: %-*.*s\n", n, width,
              available, text != nullptr ? text : "");
    getRuntimeContext()->optimizerError = n;
    return 1;
}

int32_t traceRoutine(const char*, int32_t) { return 0; }

int32_t defaultStopHook(const int32_t*) { return 0; }

} // extern "C"

// The printers expect a level one higher than the caller's, hence the addition. The short text is
// not used.
void reportSimulatorMessage(int32_t number, const char*, int32_t callerLevel, const int32_t* integers,
                            const double* reals, const char* text, int32_t textLength)
{
    int32_t level = callerLevel + 1;
    qxerrs_(&level, &number, reals, integers, text, &textLength);
}

// For messages without values of their own. Just one zero of each kind is passed, so the message's
// text may hold at most one %d and one %e; the blank text expands to nothing.
void reportSimulatorNumber(int32_t number, const char* shortText, int32_t callerLevel)
{
    const double real = 0.0;
    const int32_t integer = 0;
    reportSimulatorMessage(number, shortText, callerLevel, &integer, &real, " ", 1);
}

void reportUserMessage(int32_t number, const char*, int32_t callerLevel, const int32_t* integers,
                       const double* reals, const char* text, int32_t textLength)
{
    int32_t level = callerLevel + 1;
    qxerru_(&level, &number, reals, integers, text, &textLength);
}

// The counterpart of reportSimulatorNumber for the user section, with the same limit of one
// integer and one real.
void reportUserNumber(int32_t number, const char* shortText, int32_t callerLevel)
{
    const double real = 0.0;
    const int32_t integer = 0;
    reportUserMessage(number, shortText, callerLevel, &integer, &real, " ", 1);
}

// The code fills the message's integer field and the routine name its text field; a nameLength of
// 0 or less requires a terminated name.
void reportStorageError(int32_t code, const char* routineName, int32_t nameLength)
{
    const int32_t level = msgError, number = storeMsgManagementError;
    qxerrr_(&level, &number, nullptr, &code, routineName, &nameLength);
}

void reportStorageShortage(const char* text)
{
    const int32_t level = msgError, zero = 0, one = 1;
    // Only the first three characters choose the message: a text starting with "NOT" reports
    // missing character space, anything else, null included, the address range. The text itself is
    // not printed.
    const int32_t number = text != nullptr && std::strncmp(text, "NOT", 3) == 0
                               ? storeMsgNoCharacterSpace
                               : storeMsgCharacterAddressRange;
    qxerrr_(&level, &number, nullptr, &zero, " ", &one);
}

void reportStorageLocation(const char* text)
{
    const int32_t level = msgError, zero = 0, one = 1;
    // Compares exactly the 13 characters of the prefix, so whatever follows it has no influence; a
    // null text reports the exceeded work space.
    const int32_t number = text != nullptr && std::strncmp(text, "***** ILLEGAL", 13) == 0
                               ? storeMsgIllegalLocation
                               : storeMsgWorkSpaceExceeded;
    qxerrr_(&level, &number, nullptr, &zero, " ", &one);
}
