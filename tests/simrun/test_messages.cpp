// Message output: catalogue printers, headings, log echo, prefix mode, the
// by-reference printers of the nonlinear solver, RPERRT and name look-up.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "simrun/integrator_services.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/model_interface.h"
#include "tests/simrun/message_capture.h"

namespace {

// Reads the file byte for byte in one go. A file that cannot be opened gives an empty string and
// no failure here, so a caller notices it only in its own comparison.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The four section starts hold the same text, so a wrong number reads alike in each section. The
// index functions turn a section's own numbers into catalogue indices, and the last number of a
// section pins where it ends. A message added to one section moves the indices expected here for
// that section and the ones behind it.
TEST(MessageCatalogue, SectionsOpenWithTheUnknownEntry)
{
    const char* unknown = "No error text available (wrong error number %d).\n";
    for (int index :
         {kIntegratorUnknownEntry, kSimulatorUnknownEntry, kUserUnknownEntry, kStorageUnknownEntry})
        EXPECT_STREQ(kMessageCatalogue[index], unknown) << index;
    EXPECT_STREQ(kMessageCatalogue[51], "");
    EXPECT_EQ(integratorMessageIndex(kIntegratorMessageLast), 50);
    EXPECT_EQ(simulatorMessageIndex(kSimulatorMessageLast), 133);
    EXPECT_EQ(userMessageIndex(kUserMessageLast), 187);
    EXPECT_EQ(storageMessageIndex(kStorageMessageLast), 195);
    EXPECT_STREQ(kMessageCatalogue[simulatorMessageIndex(simMsgSymbolicJacobianUnused)],
                 "Only numeric calculation of Jacobian possible, therefore\ncode for symbolic "
                 "Jacobian will not be used.\n");
    EXPECT_STREQ(kMessageCatalogue[userMessageIndex(userMsgBlockUndefined)], "QXblock %s is not defined.\n");
}

// The caller of rpderr_ passes no level, yet the output has the heading of a warning: the level
// comes with the message number. The doubles fill the places in order, 1.5 as T and 2e-20 as H.
TEST(MessageCatalogue, IntegratorMessagesCarryTheirLevel)
{
    MessageCapture cap;
    const double reals[2] = {1.5, 2e-20};
    const int32_t integers[1] = {0};
    int32_t number = integMsgStepSizeTooSmall;
    EXPECT_EQ(rpderr_(&number, reals, integers), 1);
    EXPECT_EQ(cap.errors(), "\n... Warning message from mevrun\n"
                            "At time T (=1.500000e+00) next step size H (=2.000000e-20) too small\n"
                            "(T + H = T on the next step).\n");
    EXPECT_EQ(cap.messages(), "");
}

// The singular projection or multiplier matrix of the projecting
// integrator, an error with the time.
TEST(MessageCatalogue, SingularProjectionIsAnError)
{
    MessageCapture cap;
    const double reals[1] = {0.25};
    int32_t number = integMsgProjectionSingular;
    // The integer array may be null because this text prints only a time.
    EXPECT_EQ(rpderr_(&number, reals, nullptr), 1);
    EXPECT_EQ(cap.errors(),
              "\n... Error message from mevrun\n"
              "At time T (=2.500000e-01), the projection or multiplier matrix is singular.\n\n");
}

// The unknown entry prints the message number itself, not a value from the caller's arrays, so
// null arrays will do. The range depends on the printer: rpderr_ refuses 51, qxerrs_ 82, qxerru_
// 1000 and qxerrr_ 0. rpderr_ then prints an error, while the other three keep the level they are
// given, here a warning.
TEST(MessageCatalogue, OutOfRangeNumbersPrintTheUnknownEntry)
{
    MessageCapture cap;
    int32_t number = 51;
    EXPECT_EQ(rpderr_(&number, nullptr, nullptr), 1);
    const int32_t level = msgWarning, len = 1;
    number = 82;
    EXPECT_EQ(qxerrs_(&level, &number, nullptr, nullptr, " ", &len), 0);
    number = 1000;
    qxerru_(&level, &number, nullptr, nullptr, " ", &len);
    number = 0;
    qxerrr_(&level, &number, nullptr, nullptr, " ", &len);
    const std::string w = "\n... Warning message from mevrun\n";
    EXPECT_EQ(cap.errors(), "\n... Error message from mevrun\n"
                            "No error text available (wrong error number 51).\n\n" +
                                w + "No error text available (wrong error number 82).\n\n" + w +
                                "No error text available (wrong error number 1000).\n\n" + w +
                                "No error text available (wrong error number 0).\n\n");
}

// With msgPlain the texts go to the message stream without a heading. Values are taken from the
// front of the arrays, and those a text has no place for are ignored.
TEST(MessageCatalogue, PlaceholdersTakeValuesAndBlankPaddedTexts)
{
    MessageCapture cap;
    const int32_t plain = msgPlain;
    const double reals[2] = {3.0, 1.0};
    const int32_t integers[3] = {1, 2, 3};
    int32_t number = simMsgSimulationEndBeforeStart, len = 1;
    qxerrs_(&plain, &number, reals, integers, " ", &len);
    number = userMsgBlockUndefined;
    // Length 12 covers the blanks behind qxblock. They are dropped before the name goes into the
    // text, otherwise a gap would stand before "is".
    len = 12;
    qxerru_(&plain, &number, reals, integers, "qxblock     ", &len);
    number = storeMsgText;
    // With length 0 the text is taken up to its NUL, so all of "free text" is printed.
    len = 0;
    qxerrr_(&plain, &number, nullptr, nullptr, "free text", &len);
    // Of the integers 1, 2 and 3 this text uses two: nwiter becomes 1 and niter 2.
    number = simMsgInlineUnknownsExceeded;
    len = 1;
    qxerrs_(&plain, &number, nullptr, integers, " ", &len);
    EXPECT_EQ(cap.messages(), "Final simulation time tEnd (=3.000000e+00) must be greater than or\n"
                              "equal to initial time t0 (=1.000000e+00).\n"
                              "QXblock qxblock is not defined.\n"
                              "free text\n"
                              "Programming error in aaqxfi: nwiter (=1) > niter (2).\n");
}

TEST(MessageCatalogue, ExpansionNeverReadsMissingFields)
{
    char out[64];
    // Length 7 reaches beyond the NUL, but the field ends at whichever comes first, so "ab"
    // remains and the z characters stay out.
    MessageText field{"ab\0zzzz", 7};
    MessageArgs args;
    args.texts = &field;
    args.nTexts = 1;
    const int32_t one[1] = {42};
    args.integers = one;
    args.nIntegers = 1;
    // The second %s, the second %d and the %e have nothing to take and expand to nothing, which
    // leaves three blanks after 42. The unknown %q and the lone % at the end are copied as they
    // stand.
    expandMessageText(out, sizeof out, "[%s][%s] %d %d %e %q 100%", args);
    EXPECT_STREQ(out, "[ab][] 42   %q 100%");
    // A field with trailing white space and a NUL-terminated field.
    MessageText fields[2] = {{"name  \t ", 8}, {"second", 0}};
    args = MessageArgs{};
    args.texts = fields;
    args.nTexts = 2;
    expandMessageText(out, sizeof out, "<%s|%s>", args);
    EXPECT_STREQ(out, "<name|second>");
    // A long expansion is cut to the buffer.
    char small[8];
    // Eight bytes hold seven characters and the NUL, so "789" is lost but the result is still
    // terminated.
    expandMessageText(small, sizeof small, "0123456789", MessageArgs{});
    EXPECT_STREQ(small, "0123456");
}

// While the log is open, a text goes both to the file and to the console stream of its level.
// Capturing starts after openLog, so nothing printed during opening could enter the comparison.
TEST(MessageOutput, LogReceivesEverythingAndEchoesToTheConsole)
{
    initRuntimeState();
    // mkdtemp replaces the X characters in place, so this has to be a writable array, not a
    // pointer to a literal.
    char dir[] = "/tmp/mevlogXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string log = std::string(dir) + "/qxlog.txt";
    ASSERT_EQ(openLog("/some/where/mevrun", log.c_str()), 1);
    // programName keeps only the part behind the last slash, and the headings print that name; the
    // header of the log repeats the whole path.
    EXPECT_EQ(getRuntimeContext()->programName, "mevrun");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    printMessage(msgPlain, "plain\n");
    printMessage(msgError, "bad");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // The log is closed before it is read, so that no text is still waiting in the stream's
    // buffer.
    closeLog(0);
    EXPECT_EQ(out, "plain\n");
    EXPECT_EQ(err, "\n... Error message from mevrun\nbad\n");
    std::string text = fileText(log);
    // The generation time differs from run to run, so only the start of the header is compared;
    // rfind with position 0 looks nowhere else. The messages begin behind the closing bracket and
    // two line feeds, three characters in all.
    EXPECT_EQ(text.rfind("Log-file of program /some/where/mevrun\n(generated: ", 0), 0u) << text;
    size_t close = text.find(")\n\n");
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(text.substr(close + 3), "plain\n\n... Error message from mevrun\nbad\n");
    // After closing, output is back on the console streams.
    EXPECT_EQ(getRuntimeContext()->messageStream, stdout);
    std::filesystem::remove_all(dir);
}

// The name "nolog" and a path that cannot be opened end alike: openLog returns 0 and the messages
// stay on stdout. "nolog" is still stored as logFileName.
TEST(MessageOutput, NologOpensNoLog)
{
    initRuntimeState();
    EXPECT_EQ(openLog("mevrun", "nolog"), 0);
    EXPECT_EQ(getRuntimeContext()->messageStream, stdout);
    EXPECT_EQ(getRuntimeContext()->errorStream, stderr);
    EXPECT_EQ(getRuntimeContext()->logFileName, "nolog");
    EXPECT_EQ(openLog("mevrun", "/nonexistent-dir/qxlog.txt"), 0);
    EXPECT_EQ(getRuntimeContext()->messageStream, stdout);
}

// A prefix is due at the start of a printMessage call, and after a line feed only if more text
// follows in the same call. The first text therefore gets two prefixes, not three.
TEST(MessageOutput, PrefixPrecedesEveryLine)
{
    MessageCapture cap;
    setOutputPrefix();
    printMessage(msgPlain, "one\ntwo\n");
    printMessage(msgPlain, "three");
    // The call before ended without a line feed, and that is not taken into account: even an empty
    // text gets its prefix, which lands right behind "three".
    printMessage(msgPlain, "");
    EXPECT_EQ(cap.messages(), "mevrun | one\nmevrun | two\nmevrun | threemevrun | ");
    // An error: every line of the heading, the text and the closing line feed.
    printMessage(msgError, "bad\n");
    // Heading, text and closing line feed are output one after the other, so each starts with a
    // prefix. The heading has two, because it begins with a line feed.
    EXPECT_EQ(cap.errors(), "mevrun | \nmevrun | ... Error message from mevrun\nmevrun | bad\nmevrun | \n");
}

TEST(MessageOutput, HookSeesEveryTextAndNoStreamMeansHookOnly)
{
    MessageCapture cap;
    // Being static, the string can be used in a lambda without captures. It also keeps its
    // contents if the test is repeated in the same process, hence the clear.
    static std::string seen;
    seen.clear();
    getRuntimeContext()->messageHook = [](int32_t level, const char* text) {
        seen += std::to_string(level) + ":" + text;
    };
    // This takes away the plain stream only: "x" reaches the hook alone, while the warning still
    // arrives on the error stream. The hook is called three times for the warning, with heading,
    // text and closing line feed, and once for "x".
    getRuntimeContext()->messageStream = nullptr;
    printMessage(msgPlain, "x");
    printMessage(msgWarning, "y");
    EXPECT_EQ(seen, "0:x1:\n... Warning message from mevrun\n1:y1:\n");
    EXPECT_EQ(cap.errors(), "\n... Warning message from mevrun\ny\n");
}

// The count limits the text, and a line feed is added even to an empty one. Long text is cut as
// well: of 1200 characters 998 are printed, then the line feed.
TEST(MessageOutput, PrintTextNCutsAndAddsALineFeed)
{
    MessageCapture cap;
    EXPECT_EQ(printTextN("abcdef", 3), 0);
    printTextN("", 0);
    std::string longText(1200, 'x');
    printTextN(longText.c_str(), 1200);
    EXPECT_EQ(cap.messages(), "abc\n\n" + std::string(998, 'x') + "\n");
}

// The lengths of the texts follow behind the other arguments. Trailing blanks are dropped, but a
// text of blanks only keeps one. A single blank is put before the value, so "n =  " and -7 give "n
// = -7".
TEST(SolverPrinters, TextsValuesAndVectors)
{
    MessageCapture cap;
    msgtxt_("hello     ", 10);
    msgtxt_("    ", 4);
    double v = 0.25;
    msgdbl_("x =", &v, 3);
    int32_t i = -7;
    msgint_("n =  ", &i, 5);
    // Nothing is inserted behind the value; the blank before the bracket is the first of the
    // second text's 8 characters.
    msgdbltxt_("Expression", &v, " ( > 0).", 10, 8);
    const double values[7] = {1, 2, 3, 4, 5, 6, 7};
    const int32_t n = 7;
    // A line takes five values and the rest continues below, indented by two blanks, so seven
    // values split into 5 and 2. With n = 0 only the braces are printed.
    msgvec_("v", values, &n);
    const int32_t zero = 0;
    msgvec_("", values, &zero);
    // The level, passed by value, only chooses the stream here: the line goes to the error stream
    // without the heading that printMessage would add.
    msgintl_(msgWarning, "warn", &i, 4);
    EXPECT_EQ(cap.messages(), "hello\n \nx = 0.25\nn = -7\nExpression 0.25 ( > 0).\n"
                              "v{ 1, 2, 3, 4, 5,\n  6, 7 }\n{ }\n");
    EXPECT_EQ(cap.errors(), "warn -7\n");
}

// RPERRT stores the code and formats the text, but prints nothing. The next call overwrites the
// buffer, so a caller that needs the text has to use it before then.
TEST(Rperrt, FormatsIntoTheMessageBufferAndKeepsTheCode)
{
    MessageCapture cap;
    int32_t code = 8;
    // Length 15 ends behind "limit", so " extra" is left out.
    EXPECT_EQ(RPERRT(&code, "Iteration limit reached extra", 15), 1);
    EXPECT_STREQ(globalMessageBuffer, "\nRPERRT ERROR 8: Iteration limit\n");
    EXPECT_EQ(getRuntimeContext()->optimizerError, 8);
    // The text is shorter than the stated length 5: it ends at its NUL and three blanks fill the
    // rest.
    RPERRT(&code, "ab", 5);
    EXPECT_STREQ(globalMessageBuffer, "\nRPERRT ERROR 8: ab   \n");
    EXPECT_EQ(cap.messages() + cap.errors(), "");
}

// The matrix-file library reports into the runtime's buffer, where the
// runtime's callers read its failures.
TEST(MessageBuffer, HoldsTheMatrixFileFailures)
{
    // On two char pointers EXPECT_EQ compares addresses, so this demands one shared buffer and not
    // merely equal contents.
    EXPECT_EQ(amatGetMessage(), globalMessageBuffer);
    amatInFile in{};
    EXPECT_NE(amatGetOpen("/nonexistent/folder/none.mat", "NoClass", nullptr, &in), 0);
    const std::string text = globalMessageBuffer;
    EXPECT_EQ(text.rfind("Not possible to open file \"/nonexistent/folder/none.mat\"", 0), 0u) << text;
}

TEST(NameLookup, ExactPrefixSeveralNone)
{
    // Five entries of eight characters, blank-padded and without separators. The position alone
    // separates them, so a new name must fill exactly eight. Reported indices start at 1.
    const char* list = "DASSL   IDASSL  DEABM   DOPRI5  DOPRI8  ";
    struct Case {
        const char* name;
        int32_t status, index;
    } cases[] = {
        {"DAS     ", luPrefix, 1}, {"DASSL", luExact, 1},    {"DOPRI", luSeveral, 0},
        {"X", luNone, 0},          {"DASSLXXXX", luNone, 0}, {"IDASSL  ", luExact, 2},
    };
    // Trailing blanks of the name do not count, so "DAS" is a prefix of DASSL; IDASSL contains it
    // but does not start with it. DOPRI fits both DOPRI5 and DOPRI8, which gives luSeveral and
    // index 0. DASSLXXXX is longer than the entry it begins with and matches nothing.
    for (const Case& c : cases) {
        int32_t status = 0, index = -1;
        lookupName(c.name, list, 5, &status, &index, static_cast<int32_t>(std::strlen(c.name)), 8);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // The ninth byte is a NUL that the eight-byte copies below leave in place, so the field can be
    // compared as a string.
    char name[9] = "DE      ";
    int32_t index = 0, status = -1;
    completeName(name, 1, 5, &index, &status, list, 8, 8);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(name, "DEABM   ");
    // With -1 a complete name is replaced by the entry after it: DEABM is entry 3, so DOPRI5 with
    // index 4 follows.
    completeName(name, -1, 5, &index, &status, list, 8, 8);
    EXPECT_EQ(index, 4);
    EXPECT_STREQ(name, "DOPRI5  ");
    std::memcpy(name, "DOPRI8  ", 8);
    completeName(name, -1, 5, &index, &status, list, 8, 8);
    EXPECT_EQ(index, 1); // after the last comes the first
    std::memcpy(name, "ZZ      ", 8);
    completeName(name, 1, 5, &index, &status, list, 8, 8);
    EXPECT_EQ(status, 2);
}

TEST(Fields, IntegerFieldsAndBlankPaddedCopies)
{
    char field[6];
    int32_t len = 0;
    integerToField(-42, field, &len, 6);
    // The field has no room for a NUL, so the string is built from exactly six characters.
    EXPECT_EQ(std::string(field, 6), "-42   ");
    EXPECT_EQ(len, 3);
    // Seven digits do not fit into six places; the field is filled with stars rather than a cut
    // number, and the length is the full width.
    integerToField(1234567, field, &len, 6);
    EXPECT_EQ(std::string(field, 6), "******");
    EXPECT_EQ(len, 6);
    char out[8];
    copyBlankPadded(5, "ab   ", out);
    EXPECT_STREQ(out, "ab");
    copyBlankPadded(3, "   ", out);
    EXPECT_STREQ(out, "");
    // A field of blanks counts as length 1, not 0.
    trimmedLength("    ", &len, 4);
    EXPECT_EQ(len, 1);
    int32_t code = 5, ask = 1, got = 0;
    // The code is stored without a text, so reading with ask = 1 gives 5 and a text field of
    // blanks. Reading with ask = 0 gives 0.
    communicateError(&code, nullptr);
    char msg[4];
    getCommunicatedError(&ask, &got, msg, 4);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(std::string(msg, 4), "    ");
    ask = 0;
    getCommunicatedError(&ask, &got, msg, 4);
    EXPECT_EQ(got, 0);
}

#include "simrun/messages/line_writer.h"

// Kind 1 prints only if its flag is nonzero. The other kinds get a null flag and so must not read
// it. Trailing blanks are dropped, and the text passed with kind 3 does not appear.
TEST(LineWriter, KindsOfLines)
{
    MessageCapture cap;
    int32_t status = -1;
    const int32_t two = 2, one = 1, zero = 0;
    const int32_t kinds[4] = {1, 2, 3, 4};
    writeLines(&kinds[0], &two, "skipped ", &status, &zero, 8); // kind 1 without the flag
    writeLines(&kinds[0], &one, "a   ", &status, &one, 4);
    writeLines(&kinds[1], &one, "b", &status, nullptr, 1);
    writeLines(&kinds[2], &two, "unused", &status, nullptr, 6);
    writeLines(&kinds[3], &two, "d ", &status, nullptr, 2);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cap.messages(), "\na\n\nb\n\n\nd\n");
}

TEST(LineWriter, WrapsAtBreakCharactersWithinEightyColumns)
{
    MessageCapture cap;
    // 70 letters, a comma, then 30 letters: the first line ends after the comma.
    std::string text = std::string(70, 'a') + "," + std::string(30, 'b');
    int32_t status = 0;
    const int32_t flag = 1, count = 1, column = 5;
    // The count of 1 puts one empty line in front. The text has 101 characters, and its only break
    // lies behind the comma in column 71. Column 5 means four blanks before the continuation.
    writeWrapped(&flag, &count, text.c_str(), &column, &status, static_cast<int32_t>(text.size()));
    // Without a break character: exactly 80 columns, then 76 from column 5.
    std::string plain(200, 'x');
    const int32_t none = 0;
    // Count 0 leaves out the empty line. The 200 characters split into 80, 76 and 44.
    writeWrapped(&flag, &none, plain.c_str(), &column, &status, 200);
    EXPECT_EQ(cap.messages(), "\n" + std::string(70, 'a') + ",\n    " + std::string(30, 'b') + "\n" +
                                  std::string(80, 'x') + "\n    " + std::string(76, 'x') + "\n    " +
                                  std::string(44, 'x') + "\n");
}

TEST(LineWriter, NodeTextAndInputSignals)
{
    MessageCapture cap;
    char buffer[8];
    int32_t length = 0;
    const int32_t on = 1, off = 0;
    nodeText(&on, buffer, &length, 8);
    EXPECT_EQ(std::string(buffer, 8), "++++    ");
    EXPECT_EQ(length, 4);
    nodeText(&off, buffer, &length, 8);
    EXPECT_EQ(length, 1);
    int32_t status = 1;
    reportInputSignals(&status);
    // Until here nu is 0, which selects the first text; two inputs select the second.
    getRuntimeContext()->nu = 2;
    reportInputSignals(&status);
    EXPECT_EQ(cap.messages(), "... No signal U defined\n... All U signals are zero.\n");
}

// The outputs start at -1, so a 0 shows that the routine wrote them. A refused type sets the value
// to 0 and ierr to 1 and prints a warning. The two routines accept different types: 5 gives 1e-4
// in BLO3SID but is refused by BLO3SII.
TEST(BlockOptions, DefaultsAndWrongTypes)
{
    MessageCapture cap;
    int32_t type = 3, ival = -1, ierr = -1;
    BLO3SII(&type, &ival, &ierr);
    EXPECT_EQ(ival, 20);
    EXPECT_EQ(ierr, 0);
    double dval = -1;
    type = 5;
    BLO3SID(&type, &dval, &ierr);
    EXPECT_EQ(dval, 1e-4);
    type = 0;
    BLO3SID(&type, &dval, &ierr);
    EXPECT_EQ(dval, 0.0);
    EXPECT_EQ(ierr, 1);
    type = 5;
    BLO3SII(&type, &ival, &ierr);
    EXPECT_EQ(ival, 0);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(cap.errors(),
              "\n... Warning message from mevrun\nWarning in QXblock utility subroutine BLO3SID:\n"
              "Input argument TYPE (=0) has to be 0, 1, 2, 3 or 4.\n"
              "Output arguments are set according to: DVAL=0.0D0, IERR=1.\n\n"
              "\n... Warning message from mevrun\nWarning in QXblock utility subroutine BLO3SII:\n"
              "Input argument TYPE (=5) has to be 1, 2 or 3.\n"
              "Output arguments are set according to: IVAL=0, IERR=1.\n\n");
}
