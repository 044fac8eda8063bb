// The settings operations, the trace and the macro-file resolution of the
// message handler, in process.
#include "server/dialog/chrono.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"
#include "tests/common/temp_dir.h"
#include "tests/server/digit_pattern.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test_common::slurp;
using test_common::spit;

// The timing flag and the message catalogue are global, so the test restores the flag and resets
// the language. Standard error is captured in separate stretches because GoogleTest allows one
// capture at a time.
TEST(MessageHandler, TempoDebugAndLanguageSettings)
{
    MESSAGE_HANDLER h(dispatch_request);
    testing::internal::CaptureStderr();
    h.set_tempo("250");
    EXPECT_EQ(h.tempo(), 250);
    // A negative text is refused and the previous 250 stays.
    h.set_tempo("-5");
    EXPECT_EQ(h.tempo(), 250);
    // Zero is no error: it restores the default of 100.
    h.set_tempo("0");
    EXPECT_EQ(h.tempo(), 100);
    h.set_tempo(nullptr); // already 100: nothing
    // A number too large for the type is clamped to INT32_MAX, 2147483647, and reported as a
    // success.
    h.set_tempo("99999999999999999999");
    EXPECT_EQ(h.tempo(), INT32_MAX);
    // Five calls give four messages, since the null one changes nothing and stays silent.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\tInfo    : La temporisation est modifiee avec succes\n"
              "Erreur  : Parametre de temporisation errone\n"
              "\tInfo    : La temporisation est reinitialisee\n"
              "\tInfo    : La temporisation est modifiee avec succes\n");

    const bool timing = timing_enabled;
    timing_enabled = false;
    testing::internal::CaptureStderr();
    h.set_debug("3");
    EXPECT_TRUE(timing_enabled);
    EXPECT_EQ(h.debug_level(), 3);
    h.set_debug(nullptr);
    EXPECT_FALSE(timing_enabled);
    EXPECT_EQ(h.debug_level(), 0);
    h.set_debug(nullptr); // level 0: nothing, the flag stays
    EXPECT_FALSE(timing_enabled);
    // The flag was false just before, so it is this call that turns it on, although the level
    // remains 0.
    h.set_debug("-2");
    EXPECT_EQ(h.debug_level(), 0);
    EXPECT_TRUE(timing_enabled);
    testing::internal::GetCapturedStderr();
    timing_enabled = timing;

    struct CASE {
        const char* text;
        uint32_t language;
    };
    // Letter case counts: french gives 1, but French gives 2.
    const CASE cases[] = {{"english", 2}, {"francais", 1}, {"anglais", 2},
                          {"French", 2},  {"", 0},         {"french", 1}};
    testing::internal::CaptureStderr();
    for (const CASE& c : cases) {
        h.set_language(c.text);
        EXPECT_EQ(main_catalogue.language(), c.language) << c.text;
    }
    testing::internal::GetCapturedStderr();
    // The last row leaves the catalogue in French by choice; unsetting it keeps that from carrying
    // into later tests.
    main_catalogue.set_language(LANGUAGE_UNSET);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(h.set_message_level('3'));
    EXPECT_EQ(main_catalogue.minimum_severity(), 6);
    EXPECT_FALSE(h.set_message_level('4'));
    EXPECT_EQ(main_catalogue.minimum_severity(), 6);
    EXPECT_TRUE(h.set_message_level('0'));
    EXPECT_EQ(main_catalogue.minimum_severity(), 1);
    // Three calls give two messages. The new level applies before its own confirmation: raising it
    // to 6 hides that information line but not the error for '4', and lowering it to 1 lets the
    // last confirmation through.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Erreur  : Parametre de niveau d'affichage des message errone\n"
              "\tInfo    : Le niveau d'affichage des messages est modifie avec succes\n");
}

TEST(MessageHandler, TraceLines)
{
    test_common::TempDir dir;
    test_common::CurrentFolder here(dir.path());
    MESSAGE_HANDLER h(dispatch_request);
    h.print(true, msg::MH_LOAD_BDC_FILE, "kb.tk"); // no trace path yet: console only
    EXPECT_FALSE(std::filesystem::exists("process.log"));
    // The folder does not exist yet and is still accepted; the relative name is completed with the
    // current folder.
    ASSERT_TRUE(h.set_log_dir("logs"));
    EXPECT_EQ(h.trace_path(), dir.path() + "/logs/process.log");
    std::filesystem::create_directory("logs");
    testing::internal::CaptureStdout();
    // This line is missing from the expected log: texts with that indentation are not traced.
    h.print(false, msg::MH_READ_SECONDARY_TAG, "FILE"); // a text indented by two tabs
    h.print(false, msg::MH_INIT_SOCKET, 4000);
    // Texts that are no key print as formats.
    h.print(true, MESSAGE_NAME{"NOT_A_KEY %d"}, 7);
    // The temporary string lives until the end of the full expression, so its pointer is valid
    // throughout the call.
    h.print(false, MESSAGE_NAME{std::string(3000, 'x').c_str()});
    // Of the prints made since the capture began, only the one whose first argument is true
    // reaches the console.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NOT_A_KEY 7\n");
    // Time-stamped lines; the warning that replaces a too long text has none.
    const std::string log = slurp("logs/process.log");
    // Each # stands for a digit of the time. The literal is split after \xe9 because a hexadecimal
    // escape takes every hex digit that follows, and the next letter, e, is one.
    const char* expected = "##:##:##\tSocket initialis\xe9"
                           "e sur le port 4000.\n"
                           "##:##:##\tNOT_A_KEY 7\n"
                           "ATTENTION ! message trop long non imprim\xe9\n";
    EXPECT_TRUE(server_test::matches_digits(log, expected)) << log;
}

TEST(MessageHandler, ResolveMacroFile)
{
    test_common::TempDir dir;
    std::filesystem::create_directory(dir.file("prog"));
    spit(dir.file("prog/macro.tk"), "");
    test_common::CurrentFolder here(dir.path());
    MESSAGE_HANDLER h(dispatch_request);
    h.set_program_folder((dir.path() + "/prog/").c_str());
    struct CASE {
        const char* name;
        bool no_mmi;
        bool result;
        std::string after;
    };
    const std::string prog = dir.path() + "/prog/";
    // A name without a slash gets the program folder; one with a slash is left alone. Without
    // no_mmi only the .xml name gives true, though no such file exists. With no_mmi the result
    // depends on a .tk file being there: macro.mac becomes macro.tk, while other.mac keeps its
    // extension and fails.
    const CASE cases[] = {
        {"macro.xml", false, true, prog + "macro.xml"}, {"macro.h", false, false, prog + "macro.h"},
        {"macro.c", false, false, prog + "macro.c"},    {"macro", false, false, prog + "macro"},
        {"./a.b/macro", false, false, "./a.b/macro"},   {"sub/m.hpp", false, false, "sub/m.hpp"},
        {"macro.mac", true, true, prog + "macro.tk"},   {"macro", true, true, prog + "macro.tk"},
        {"other.mac", true, false, prog + "other.mac"}, {"", false, false, ""},
    };
    for (const CASE& c : cases) {
        h.set_no_mmi(c.no_mmi);
        // The name is rewritten in place, so each row needs its own copy.
        ZSTRING name(c.name);
        EXPECT_EQ(h.resolve_macro_file(name), c.result) << c.name;
        // text() may be null for an empty name, which std::string must not receive.
        EXPECT_EQ(std::string(name.text() ? name.text() : ""), c.after) << c.name;
    }
}

} // namespace

namespace {

TEST(MessageHandler, ParameterFileForms)
{
    test_common::TempDir dir;
    test_common::CurrentFolder here(dir.path());
    struct CASE {
        const char* text;
        bool read;
        std::string request_file;
        std::string root_type;
    };
    // INIT_PARAMETERS is accepted as the root or inside REQUESTS. The folder "in" need not exist
    // to be put in the path, and an empty one gives the bare file name. Refused rows leave their
    // paths blank because the loop does not check them.
    const CASE cases[] = {
        {"<REQUESTS><INIT_PARAMETERS><DIR_REQUEST>in</DIR_REQUEST><TALMEK>BASE</TALMEK></INIT_PARAMETERS>"
         "</REQUESTS>",
         true, dir.path() + "/in/request.xml", "BASE"},
        {"<INIT_PARAMETERS><DIR_REQUEST></DIR_REQUEST></INIT_PARAMETERS>", true, "request.xml", "TALMEK"},
        {"<REQUESTS><VERSION_PROCESS/></REQUESTS>", false, "", ""},
        {"<PARAMETERS/>", false, "", ""},
        {"<INIT_PARAMETERS>", false, "", ""},
    };
    for (const CASE& c : cases) {
        spit("params.xml", c.text);
        // A new handler for each row keeps BASE from the first row from hiding a missing default
        // in the second.
        MESSAGE_HANDLER h(dispatch_request);
        testing::internal::CaptureStderr();
        EXPECT_EQ(h.read_parameters("params.xml"), c.read) << c.text;
        testing::internal::GetCapturedStderr();
        if (!c.read)
            continue;
        EXPECT_EQ(h.request_file_path(), c.request_file);
        EXPECT_EQ(h.root_type_name(), c.root_type);
        // Neither accepted row gives these paths, so they must be the defaults.
        EXPECT_EQ(h.answer_path(), "result.xml");
        EXPECT_EQ(h.trace_path(), "process.log");
    }
}

} // namespace
