// Loading a knowledge base and a study: in process, the constants that reach
// the preprocessor, the working file that never is a file of the user's, the
// companion document looked for or named, and each refusal and failure with
// the status it leaves; through the built tlmp, the batch load, the argument
// forms of LOAD_BDC_TK and LOAD_BDF_TK and the statuses the loads reach.
#include "server/study/study_load.h"

#include "level1/study/tlm0_model.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "server/study/session.h"
#include "support/xml/xml_node.h"
#include "tests/common/temp_dir.h"
#include "tests/server/captured_messages.h"
#include "tests/server/fixture_session.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_common::slurp;
using test_common::spit;

// Ends with a slash, so a file name is appended to it directly.
const std::string fixture = TLM_TEST_DATA "/kb/";

// The files of a folder, by name.
std::set<std::string> files_of(const std::string& folder)
{
    // A set compares equal whatever order the folder is read in. The listing is not recursive: a
    // subfolder counts as one entry, so a test that expects {"kb"} says nothing about what kb
    // holds.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ------------------------------------------------------------ in process

class LoadInProcess : public server_test::CapturedMessages {
protected:
    // here_ takes its path from dir_, which works because dir_ is declared first and so is built
    // first. Members are destroyed in reverse order, so here_ also goes before the folder it was
    // given.
    LoadInProcess() : here_(dir_.path()) {}
    void SetUp() override
    {
        CapturedMessages::SetUp();
        keyword_catalogue.language = LANGUAGE_UNSET; // found from the base's first keyword
        // Every test starts with a session of its own, since a session takes one knowledge-base
        // load. Tests that loop over cases call new_session() again for each case for the same
        // reason.
        ASSERT_TRUE(new_session());
    }
    // A copy of a fixture file under the name, in the current folder.
    static void copy(const std::string& from, const std::string& to)
    {
        // A bare name such as "cooling.tk" has an empty parent path and needs no folder;
        // "kb/cooling.tk" has its folder made first.
        if (fs::path(to).has_parent_path())
            fs::create_directories(fs::path(to).parent_path());
        spit(to, slurp(fixture + from));
    }
    // The messages since the last call, each line without the indentation
    // that a message handler of an earlier test may have asked for.
    std::string said()
    {
        const std::string text = messages();
        std::string out;
        bool line_start = true;
        for (char c : text) {
            // The continue leaves line_start true, so a whole run of blanks is dropped and not
            // just the first. Blanks after the first other character stay: "\t\t\t Mode Status :
            // X" becomes "Mode Status : X", while the two blanks inside "Error   :  STATUS" are
            // kept.
            if (line_start && (c == ' ' || c == '\t'))
                continue;
            line_start = c == '\n';
            out += c;
        }
        return out;
    }
    // The fixture's knowledge base loaded from kb/, its messages dropped.
    void load_fixture()
    {
        copy("cooling.tk", "kb/cooling.tk");
        // The null companion asks for none, so tests built on this base don't depend on a document
        // lying beside it.
        load_knowledge_base(nullptr, "kb/cooling.tk", "TALMEK");
        ASSERT_EQ(study().status(), STATUS_KB_VERIFIED) << said();
        // Empties what has been captured, so that the caller's next said() holds its own messages
        // alone.
        said();
    }
    // Fetched again at each call, so the helpers follow the session in place after new_session().
    // A reference kept from before that call would not.
    static TLM0_MODEL& study() { return *current_study(); }
    static std::string description()
    {
        // Index 0 stands for no description and is turned into an empty string without asking the
        // name table for it.
        return study().description != 0 ? study().names.text(study().description) : "";
    }
    static bool shows(const char* visualisation)
    {
        // find gives 0 for a name the study doesn't know. That is tested first, so a visualisation
        // that no document mentioned is simply not shown.
        const uint32_t name = study().names.find(visualisation);
        return name != 0 && study().visualisation_set.find(name);
    }

    // Must stay declared before here_, whose constructor argument comes from it.
    test_common::TempDir dir_;
    test_common::CurrentFolder here_;
};

TEST_F(LoadInProcess, LoadsVerifiesAndNamesTheBase)
{
    copy("cooling.tk", "kb/cooling.tk");
    copy("cooling.bdc", "kb/cooling.bdc");
    // The empty companion name asks for the document beside the base, here kb/cooling.bdc. The
    // null pointer used further down asks for none. The flows_view checks tell the two apart.
    load_knowledge_base("", "kb/cooling.tk", "TALMEK");
    EXPECT_EQ(said(), "Info    : Knowledge base successfully loaded and verified : 'kb/cooling.tk'\n");
    EXPECT_EQ(study().status(), STATUS_KB_VERIFIED);
    EXPECT_STREQ(study().names.text(study().kb_name), "cooling");
    EXPECT_STREQ(study().names.text(study().root_type), "TALMEK");
    EXPECT_EQ(description(), "Cooling plant");
    EXPECT_TRUE(shows("flows_view"));
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
    // The load works through a file in the current folder, so finding kb alone shows that this
    // file has been removed again.
    EXPECT_EQ(files_of("."), (std::set<std::string>{"kb"}));

    // With an answer the language of the base answers instead.
    ASSERT_TRUE(new_session());
    XML_NODE answer("ANSWER", nullptr);
    main_catalogue.answer_node = &answer;
    load_knowledge_base(nullptr, "kb/cooling.tk", "TALMEK");
    // Cleared before the first ASSERT, which may leave the test at once: the catalogue is global
    // and would otherwise keep pointing at a node of this stack frame.
    main_catalogue.answer_node = nullptr;
    ASSERT_EQ(answer.nb_children(), 1u);
    EXPECT_STREQ(answer.child(1)->name(), "BDC_LANGUAGE");
    EXPECT_STREQ(answer.child(1)->value(), "en");
    EXPECT_FALSE(shows("flows_view")); // no companion asked for
}

TEST_F(LoadInProcess, EachConstantReachesThePreprocessorAsOneDefinition)
{
    // The base lies in a subfolder, so the current folder holds nothing but cooling_src and any
    // file that a case writes there stands out.
    copy("cooling.tk", "cooling_src/cooling.tk");
    struct CASE {
        std::vector<std::pair<const char*, const char*>> constants;
        bool loads;
        const char* title;
    };
    // Each row gives the constants in the order they are defined, whether the base then loads, and
    // the description expected if it does. In the second row the later value would break the
    // parse, as the third row shows, so a successful load proves that the first value was used.
    const CASE cases[] = {
        // Quotes and blanks stay in the value.
        {{{"PLANT_TITLE", "\"two pumps, one tank\""}}, true, "two pumps, one tank"},
        // The first value of a name is the one kept.
        {{{"PLANT_TITLE", "\"first\""}, {"PLANT_TITLE", "\"t\" -o injected.txt"}}, true, "first"},
        // Options inside a value stay in the macro: the text fails to parse,
        // and the preprocessor writes no file of its choosing.
        {{{"PLANT_TITLE", "\"t\" -o injected.txt"}}, false, ""},
        {{{"PUMP_RATE", "-o injected.txt"}}, false, ""},
        {{{"PLANT_TITLE", "\"t\"\" -imacros /etc/passwd"}}, false, ""},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(new_session());
        for (const auto& [name, value] : c.constants)
            define_precompiled_constant(name, value);
        // Defining a constant is silent, even when the name is already defined.
        EXPECT_EQ(said(), "");
        const TLM1_PRECOMP_CST& first = *study().precomputed_constants.element(1);
        // One entry in every row, including the row with two definitions of PLANT_TITLE: the
        // second is dropped, not added beside the first.
        EXPECT_EQ(study().precomputed_constants.nb_cur(), 1u);
        EXPECT_EQ(first.domain, PRECOMP_SYMBOLIC);
        load_knowledge_base(nullptr, "cooling_src/cooling.tk", "TALMEK");
        const std::string text = said();
        // The success and failure messages are both checked against the same flag, so a load that
        // says neither, or both, fails the test.
        EXPECT_EQ(has(text, "successfully loaded"), c.loads) << text;
        EXPECT_EQ(has(text, "Error during the loading of the knowledge base cooling_src/cooling.tk."),
                  !c.loads)
            << text;
        if (c.loads) {
            EXPECT_EQ(description(), c.title);
        }
        // An option taken out of a value would create injected.txt here. The same comparison
        // catches a working file left behind by a parse that failed.
        EXPECT_EQ(files_of("."), (std::set<std::string>{"cooling_src"})) << c.constants[0].second;
    }
}

TEST_F(LoadInProcess, ConstantsOnlyBeforeTheLoad)
{
    load_fixture();
    define_precompiled_constant("LATE", "1");
    // The handler's indentation has been removed by said(), which is why "Mode Status" and "BDC
    // status" start their lines here.
    EXPECT_EQ(said(), "Error   :  STATUS ERROR : \nMode Status : NO_MODE, \nBDC status : "
                      "BDC_VERIFIED\nError   : The knowledge base has already been loaded.\n");
    EXPECT_EQ(study().precomputed_constants.find(study().names.find("LATE")), nullptr);
}

// The working file is a name that did not exist: the base name with .tk in
// the current folder, else tmpgcc.txt, else a private temporary file.  A
// line of the base that the parser refuses names it (the preprocessor writes
// no line markers under the workbench), and the load leaves exactly the
// files there were, unchanged.
TEST_F(LoadInProcess, WorkingFileIsNeverAFileOfTheUser)
{
    // The environment belongs to the whole process, so the saving object is created before the
    // variable is changed.
    test_common::SavedVariable workbench("MMI_SIMU");
    setenv("MMI_SIMU", "1", 1);
    // The fixture stays valid up to the added last line, so the parser gets through all of it and
    // its error names the file it was reading. That name is how the test learns which working file
    // was chosen.
    const std::string broken = slurp(fixture + "cooling.tk") + "CLASS ;\n";
    struct CASE {
        const char* base;                 // the knowledge-base file
        std::vector<const char*> present; // other files of the current folder
        mode_t mode;                      // of the base
        const char* working;              // the file the parser read
    };
    // Each row blocks one more choice. With sub/cooling.tk the name cooling.tk is free in the
    // current folder and is taken. A base that is itself ./cooling.tk, read-only or not, blocks
    // that name and leaves tmpgcc.txt. When both names exist, a temporary file is used, recognised
    // by "/tmpgcc" in its path.
    const CASE cases[] = {
        {"sub/cooling.tk", {}, 0644, "cooling.tk"},
        {"cooling.tk", {}, 0644, "tmpgcc.txt"},
        {"cooling.tk", {}, 0444, "tmpgcc.txt"},
        {"sub/cooling.tk", {"cooling.tk"}, 0444, "tmpgcc.txt"},
        {"cooling.tk", {"tmpgcc.txt"}, 0644, "/tmpgcc"},
        {"sub/cooling.tk", {"cooling.tk", "tmpgcc.txt"}, 0444, "/tmpgcc"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(c.present.size()));
        // The names are collected in full before the loop starts, so deleting doesn't disturb a
        // directory walk. remove_all is needed because sub is a folder with a file in it.
        for (const std::string& name : files_of("."))
            fs::remove_all(name);
        if (fs::path(c.base).has_parent_path())
            fs::create_directories(fs::path(c.base).parent_path());
        spit(c.base, broken);
        for (const char* name : c.present)
            if (!fs::exists(name))
                spit(name, std::string("kept ") + name);
        // The mode is set after the text is written, since a base of mode 0444 could not be opened
        // for writing by an ordinary user.
        chmod(c.base, c.mode);
        // Taken once the case's files are in place and before the load, so equality afterwards
        // rules out both a file added and a file lost.
        const std::set<std::string> before = files_of(".");
        ASSERT_TRUE(new_session());
        load_knowledge_base(nullptr, c.base, "TALMEK");
        const std::string text = said();
        // The line of the parse error, after its context line.
        const std::string line = text.substr(text.find('\n') + 1);
        if (c.working[0] == '/') { // a private temporary file
            EXPECT_EQ(line[0], '/') << text;
            // The search stops at the "(" that opens the line number, so "/tmpgcc" has to be part
            // of the file name and can't come from the rest of the message.
            EXPECT_TRUE(has(line.substr(0, line.find('(')), c.working)) << text;
        } else {
            // rfind from position 0 tests for a prefix. The 30 is the line of the added "CLASS ;",
            // so it has to change whenever the fixture cooling.tk gains or loses a line.
            EXPECT_EQ(line.rfind(std::string(c.working) + "(30) : ", 0), 0u) << text;
        }
        EXPECT_TRUE(has(text, "Error during the loading of the knowledge base")) << text;
        EXPECT_EQ(files_of("."), before);
        EXPECT_EQ(slurp(c.base), broken);
        struct stat info {};
        ASSERT_EQ(stat(c.base, &info), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions to compare.
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        for (const char* name : c.present)
            if (std::string(name) != c.base) {
                EXPECT_EQ(slurp(name), std::string("kept ") + name);
            }
    }
}

TEST_F(LoadInProcess, CompanionNoneBesideOrNamed)
{
    copy("cooling.tk", "kb/cooling.tk");
    // The two documents differ in the visualisation they declare, so the name found in the study
    // tells which one was read.
    const std::string bdc = "<KB><VISUALISATION>from_bdc</VISUALISATION></KB>";
    const std::string xml = "<KB><VISUALISATION>from_xml</VISUALISATION></KB>";
    struct CASE {
        const char* name;
        const char* companion;
        bool with_bdc, with_xml, bdc_read_only;
        const char* read; // the visualisation read; null: none
    };
    const CASE cases[] = {
        {"none asked for", nullptr, true, true, false, nullptr},
        {"beside: the .bdc before the .xml", "", true, true, false, "from_bdc"},
        {"beside: the .xml", "", false, true, false, "from_xml"},
        {"beside: a .bdc that may not be written is passed over", "", true, true, true, "from_xml"},
        {"beside: neither, no message", "", false, false, false, nullptr},
        {"named", "kb/cooling.xml", true, true, false, "from_xml"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that is not there is no error, so the first case needs no exception. The
        // read-only .bdc of an earlier case goes too, since deletion depends on the folder's
        // permissions and not on the file's.
        fs::remove("kb/cooling.bdc");
        fs::remove("kb/cooling.xml");
        if (c.with_bdc)
            spit("kb/cooling.bdc", bdc);
        if (c.with_xml)
            spit("kb/cooling.xml", xml);
        if (c.bdc_read_only)
            chmod("kb/cooling.bdc", 0444);
        ASSERT_TRUE(new_session());
        load_knowledge_base(c.companion, "kb/cooling.tk", "TALMEK");
        // The same single message is expected in every row: neither a missing companion nor one
        // passed over is reported.
        EXPECT_EQ(said(), "Info    : Knowledge base successfully loaded and verified : 'kb/cooling.tk'\n");
        // Both names are checked in each row, so a load that read the two documents together would
        // fail even though the expected one is there.
        EXPECT_EQ(shows("from_bdc"), c.read != nullptr && std::string(c.read) == "from_bdc");
        EXPECT_EQ(shows("from_xml"), c.read != nullptr && std::string(c.read) == "from_xml");
    }
}

TEST_F(LoadInProcess, FailuresAndTheStatusTheyLeave)
{
    copy("cooling.tk", "kb/cooling.tk");
    spit("kb/notes.txt", "");
    // The next files each stop the load at a different step: parse.tk in the parser, verify.tk in
    // the control because its parent class doesn't exist, and cpp.tk in the preprocessor because
    // its #if is never closed.
    spit("kb/parse.tk", "CLASS ;\n");
    spit("kb/verify.tk", "CLASS a KIND_OF nowhere ;\n");
    spit("kb/cpp.tk", "#if 1\nCLASS a ;\n");
    // This one is not well-formed XML, while refused.bdc is well-formed and fails on its content.
    // The two leave different statuses.
    spit("kb/bad.bdc", "<KB><unclosed></KB>");
    spit("kb/refused.bdc", "<KB><TYPE><NAME>valve</NAME></TYPE></KB>");
    struct CASE {
        const char* companion;
        const char* file;
        uint32_t status;
        std::vector<const char*> said;
    };
    // The status shows how far the load got. A wrong extension is refused before the load begins
    // and leaves STATUS_NO_KB. A missing file, a parse error or an unreadable companion comes
    // later and leaves STATUS_KB_LOADED. A refusal in the control, or of a companion's content,
    // gives STATUS_KB_FATAL.
    const CASE cases[] = {
        {nullptr, "kb/notes.txt", STATUS_NO_KB, {"The file 'kb/notes.txt' has not a .tk extension."}},
        {nullptr, "kb/cooling", STATUS_NO_KB, {"has not a .tk extension"}},
        {nullptr,
         "kb/absent.tk",
         STATUS_KB_LOADED,
         {"The file 'kb/absent.tk' doesn't exist.",
          "Error during the loading of the knowledge base kb/absent.tk."}},
        {nullptr,
         "kb/parse.tk",
         STATUS_KB_LOADED,
         {"Error during the loading of the knowledge base kb/parse.tk."}},
        {nullptr,
         "kb/cpp.tk",
         STATUS_KB_LOADED,
         {"Error during the loading of the knowledge base kb/cpp.tk."}},
        {nullptr,
         "kb/verify.tk",
         STATUS_KB_FATAL,
         {"nowhere", "Error during the control of the knowledge base."}},
        // A companion that is no document leaves the state as it was; one
        // whose content is refused fails the base.
        {"kb/bad.bdc",
         "kb/cooling.tk",
         STATUS_KB_LOADED,
         {"Error during the loading of the knowledge base kb/cooling.tk."}},
        {"kb/absent.bdc",
         "kb/cooling.tk",
         STATUS_KB_LOADED,
         {"Error during the loading of the knowledge base kb/cooling.tk."}},
        {"kb/refused.bdc",
         "kb/cooling.tk",
         STATUS_KB_FATAL,
         {"valve", "Error during the loading of the knowledge base kb/cooling.tk."}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(new_session());
        load_knowledge_base(c.companion, c.file, "TALMEK");
        const std::string text = said();
        for (const char* part : c.said)
            EXPECT_TRUE(has(text, part)) << text;
        EXPECT_FALSE(has(text, "successfully")) << text;
        EXPECT_EQ(study().status(), c.status);
        // A failing load must close each message context it opened; one left open would be
        // attached to the messages of later work.
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
        EXPECT_EQ(files_of("."), (std::set<std::string>{"kb"}));

        // Once a load has begun, none other may follow, even after a failure.
        if (c.status != STATUS_NO_KB) {
            // The second attempt uses a base that is good by itself, so the refusal can only come
            // from the earlier load. Rows that end in STATUS_NO_KB are left out because there the
            // load would be accepted.
            load_knowledge_base(nullptr, "kb/cooling.tk", "TALMEK");
            EXPECT_TRUE(has(said(), "Error   : The knowledge base has already been loaded.\n"));
        }
    }

    // The extension is compared in lower case.
    spit("kb/upper.TK", slurp("kb/cooling.tk"));
    ASSERT_TRUE(new_session());
    load_knowledge_base(nullptr, "kb/upper.TK", "TALMEK");
    EXPECT_EQ(said(), "Info    : Knowledge base successfully loaded and verified : 'kb/upper.TK'\n");
    // The extension is cut from the name whatever its case.
    EXPECT_STREQ(study().names.text(study().kb_name), "upper");
}

// Only failing study loads run in process: a successful one is once per
// process, and the built tlmp shows it below.
TEST_F(LoadInProcess, StudyRefusalsAndFailures)
{
    load_study("study.tk");
    EXPECT_EQ(said(), "Error   : No knowledge base is loaded !\n");

    // One base serves all the cases below, with no new session between them, because most of these
    // failures leave it verified.
    load_fixture();
    copy("cooling_study.tk", "kb/study.txt");
    copy("cooling_study.tk", "kb/read_only.tk");
    // The copy is a valid study, so its mode is the one reason for refusal. The expected message
    // is the same as for a file that doesn't exist.
    chmod("kb/read_only.tk", 0444);
    spit("kb/unknown_type.tk", "OBJECT p9 IS_A valve ;\n");
    spit("kb/refused.tk", "CLASS valve ;\n");
    struct CASE {
        const char* file;
        const char* said;
        uint32_t status;
    };
    // The order matters: kb/unknown_type.tk leaves STATUS_STUDY_FATAL, so it has to be last. A row
    // placed after it would no longer start from STATUS_KB_VERIFIED.
    const CASE cases[] = {
        {"kb/study.txt", "The file 'kb/study.txt' has not a .tk extension.", STATUS_KB_VERIFIED},
        {"kb/absent.tk", "The file 'kb/absent.tk' doesn't exist.", STATUS_KB_VERIFIED},
        {"kb/read_only.tk", "The file 'kb/read_only.tk' doesn't exist.", STATUS_KB_VERIFIED},
        {"kb/refused.tk", "Error during the loading of the study.", STATUS_KB_VERIFIED},
        {"kb/unknown_type.tk", "Error during the control of the study.", STATUS_STUDY_FATAL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        load_study(c.file);
        const std::string text = said();
        EXPECT_TRUE(has(text, c.said)) << text;
        EXPECT_FALSE(has(text, "successfully")) << text;
        EXPECT_EQ(study().status(), c.status);
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
        EXPECT_EQ(files_of("."), (std::set<std::string>{"kb"}));
    }
    // None of the failed attempts counts as the one successful load that a process may have.
    EXPECT_FALSE(study_loaded());
}

// The guards of the two requests, in process, where the test can hold the
// study in a mode: a refusal in a mode status carries the mode prefix.
TEST_F(LoadInProcess, RequestsRefusedInAModeStatus)
{
    load_fixture();
    // A non-zero value is enough for the status to be shown as EVAL, while the base stays
    // BDC_VERIFIED. No instantiation is run.
    study().instantiation_options = 1; // as a treatment holds it
    // kb/study.tk is never created. The answer speaks of the status and not of a missing file, so
    // the guard acts before the file is looked for.
    spit("req.xml",
         requests("<LOAD_BDF_TK FILE=\"kb/study.tk\"/>\n<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n"));
    MESSAGE_HANDLER handler(dispatch_request);
    handler.read_parameters(nullptr);
    handler.set_answer_path("answers.xml");
    handler.set_language("english");
    EXPECT_FALSE(handler.process_requests("req.xml"));
    // The tabs are expected here because the answers are read straight from the file and don't
    // pass through said().
    const std::string refused =
        error(" STATUS MODE ERROR : \n\t\t\t Mode Status : EVAL, \n\t\t\t BDC status : "
              "BDC_VERIFIED",
              "Error   : ");
    // Both requests get the same refusal, one answer each.
    EXPECT_EQ(slurp("answers.xml"), answers_document({refused, refused}));
    // Put back so that the study doesn't stay in a mode after the test. The checks above are
    // EXPECTs, which don't leave the function, so a mismatch there still reaches this line.
    study().instantiation_options = 0;
}

// ------------------------------------------------------------ the built tlmp

// A tlmp folder holding the knowledge base, its companion and the study in kb/.
class LoadedTlmp : public server_test::FixtureSession {
protected:
    LoadedTlmp() : FixtureSession({"cooling.tk", "cooling.bdc", "cooling_study.tk"}) {}
};

// The two tabs are the indentation of the element inside the answers document, which is compared
// character by character.
const std::string language_answer = "\t\t<BDC_LANGUAGE>en</BDC_LANGUAGE>\n";

TEST_F(LoadedTlmp, BatchLoadWithConstantsAndStudy)
{
    // The command line loads the base and the study before the first request is handled, so both
    // load requests come too late. They are refused differently: the study by its own message, the
    // base by its status. The -D without a value doesn't prevent the load.
    const std::string out = serve("<STATUS/>\n<LOAD_BDF_TK FILE=\"kb/cooling_study.tk\"/>\n"
                                  "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n",
                                  {"-D", "PLANT_TITLE=\"two pumps, one tank\"", "-D", "IGNORED",
                                   "kb/cooling.tk", "-bdf", "kb/cooling_study.tk"});
    EXPECT_EQ(out, answers_document({status_answer("NO_MODE", "BDC_VERIFIED"),
                                     error("The study has already been loaded.", "Error   : "),
                                     status_error("NO_MODE", "BDC_VERIFIED")}));
    // The messages of the batch load go to the error stream, which is why the answers compared
    // above hold nothing about it.
    EXPECT_TRUE(has(tlmp_.err(), "Knowledge base successfully loaded and verified : 'kb/cooling.tk'"))
        << tlmp_.err();
    EXPECT_TRUE(has(tlmp_.err(), "Study successfully loaded and verified : 'kb/cooling_study.tk'"));
    EXPECT_EQ(files_of(tlmp_.dir()), (std::set<std::string>{"kb", "process.log", "req.xml"}));

    // A -D value with options in it stays one definition: the base fails to
    // parse and no file is written.
    TlmpRunner injected;
    // A separate runner gives a folder with the base alone, and a command line that loads without
    // serving requests. That is why req.xml is missing from the listing below.
    fs::create_directory(injected.path("kb"));
    injected.write("kb/cooling.tk", slurp(fixture + "cooling.tk"));
    // A base that fails to load on the command line ends the program with exit status 1.
    EXPECT_EQ(injected.run({"-lang", "english", "-D", "PLANT_TITLE=\"t\" -o injected.txt", "kb/cooling.tk"}),
              1);
    EXPECT_TRUE(has(injected.err(), "Error during the loading of the knowledge base kb/cooling.tk."))
        << injected.err();
    EXPECT_EQ(files_of(injected.dir()), (std::set<std::string>{"kb", "process.log"}));
}

TEST_F(LoadedTlmp, FilesInTheCurrentFolderAreLeftAsTheyAre)
{
    const std::string text = slurp(fixture + "cooling.tk");
    const std::string study = slurp(fixture + "cooling_study.tk");
    // The base now sits in the current folder under the very name the working file would take
    // first, and is read-only as well. The program has to work elsewhere and leave text, mode and
    // file list as they were.
    tlmp_.write("cooling.tk", text);
    tlmp_.write("cooling_study.tk", study);
    chmod(tlmp_.path("cooling.tk").c_str(), 0444);
    const std::string out = serve("<STATUS/>\n", {"cooling.tk", "-bdf", "cooling_study.tk"});
    EXPECT_EQ(out, answers_document({status_answer("NO_MODE", "BDC_VERIFIED")}));
    EXPECT_TRUE(has(tlmp_.err(), "Study successfully loaded and verified : 'cooling_study.tk'"))
        << tlmp_.err();
    EXPECT_EQ(tlmp_.file("cooling.tk"), text);
    EXPECT_EQ(tlmp_.file("cooling_study.tk"), study);
    struct stat info {};
    ASSERT_EQ(stat(tlmp_.path("cooling.tk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(files_of(tlmp_.dir()),
              (std::set<std::string>{"cooling.tk", "cooling_study.tk", "kb", "process.log", "req.xml"}));
}

TEST_F(LoadedTlmp, ArgumentFormsOfLoadBdcTk)
{
    // A companion read makes the load fail: FILE tells whether one is read.
    tlmp_.write("kb/cooling.bdc", "<KB><unclosed></KB>");
    tlmp_.write("kb/good.xml", "<KB/>");
    const std::string loaded = language_answer;
    // The error of a load that failed after it began. In this test it means that the broken
    // companion was read, or that a constant spoiled the base.
    const std::string not_read =
        error("Error during the loading of the knowledge base kb/cooling.tk.", "Error   : ");
    // An empty answer means that the row checks the status and not the full document; where the
    // status is BDC_LOADED the failure message is looked for as well.
    struct CASE {
        const char* name;
        std::string request;
        std::string answer;      // of the load
        const char* status_word; // after it
    };
    // FILE has three meanings. Absent, no companion is read and the load succeeds. Empty, the
    // broken kb/cooling.bdc beside the base is read and the load fails. Named, kb/good.xml is read
    // instead. In the second row the attribute form ignores both child elements: kb/other.tk
    // doesn't exist, and the empty FILE would have brought in the broken companion.
    const CASE cases[] = {
        {"elements, FILE absent", "<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK></LOAD_BDC_TK>", loaded,
         "BDC_VERIFIED"},
        {"attributes, FILE absent, a FILE_TK element ignored",
         "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"><FILE_TK>kb/other.tk</FILE_TK><FILE/></LOAD_BDC_TK>", loaded,
         "BDC_VERIFIED"},
        {"elements, FILE empty", "<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK><FILE/></LOAD_BDC_TK>", "",
         "BDC_LOADED"},
        {"attributes, FILE empty", "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\" FILE=\"\"/>", "", "BDC_LOADED"},
        {"elements, FILE named",
         "<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK><FILE>kb/good.xml</FILE></LOAD_BDC_TK>", loaded,
         "BDC_VERIFIED"},
        {"attributes, FILE named", "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\" FILE=\"kb/good.xml\"/>", loaded,
         "BDC_VERIFIED"},
        {"constant with quotes and blanks",
         "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\">"
         "<PRECOMP_CST NAME=\"PLANT_TITLE\" VALUE=\"&quot;two pumps, one tank&quot;\"/></LOAD_BDC_TK>",
         loaded, "BDC_VERIFIED"},
        {"the first value of a name, an empty value skipped",
         "<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK>"
         "<PRECOMP_CST NAME=\"PUMP_RATE\" VALUE=\"\"/><PRECOMP_CST NAME=\"PUMP_RATE\"/>"
         "<PRECOMP_CST NAME=\"PLANT_TITLE\" VALUE=\"&quot;t&quot;\"/>"
         "<PRECOMP_CST NAME=\"PLANT_TITLE\" VALUE=\"-o injected.txt\"/></LOAD_BDC_TK>",
         loaded, "BDC_VERIFIED"},
        {"a constant with options in it",
         "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\">"
         "<PRECOMP_CST NAME=\"PLANT_TITLE\" VALUE=\"&quot;t&quot; -o injected.txt\"/></LOAD_BDC_TK>",
         "", "BDC_LOADED"},
        {"FILE_TK absent", "<LOAD_BDC_TK><FILE>kb/good.xml</FILE></LOAD_BDC_TK>",
         error("Node 'FILE_TK' not found.", "Error   : ") +
             error("Error in reading the request 'LOAD_BDC_TK'.", "Error   : "),
         "BDC_NOT_LOADED"},
        {"a constant without NAME",
         "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"><PRECOMP_CST VALUE=\"1\"/></LOAD_BDC_TK>", "",
         "BDC_NOT_LOADED"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call starts with no base loaded, so the rows don't depend on one another. STATUS is
        // asked in the same run, after the load.
        const std::string out = serve(c.request + "\n<STATUS/>\n");
        if (!c.answer.empty() || std::string(c.status_word) == "BDC_VERIFIED") {
            EXPECT_EQ(out, answers_document({c.answer, status_answer("NO_MODE", c.status_word)}));
        } else {
            EXPECT_TRUE(has(out, status_answer("NO_MODE", c.status_word))) << out;
        }
        if (std::string(c.status_word) == "BDC_LOADED") {
            EXPECT_TRUE(has(out, not_read)) << out;
        }
        EXPECT_EQ(files_of(tlmp_.dir()), (std::set<std::string>{"kb", "process.log", "req.xml"}));
        // Without SUPPRESSION the request leaves its files in place, whether the load succeeds or
        // fails.
        EXPECT_EQ(files_of(tlmp_.path("kb")),
                  (std::set<std::string>{"cooling.bdc", "cooling.tk", "cooling_study.tk", "good.xml"}));
    }
    // The table checked just the status of this request; here its whole answer is compared. The
    // missing attribute is named first, then the request that could not be read.
    const std::string out =
        serve("<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"><PRECOMP_CST VALUE=\"1\"/></LOAD_BDC_TK>\n");
    EXPECT_EQ(out, answers_document({error("Attribute 'NAME' not found.", "Error   : ") +
                                     error("Error in reading the request 'LOAD_BDC_TK'.", "Error   : ")}));
}

TEST_F(LoadedTlmp, SuppressionRemovesTheLoadedFilesAfterTheDocument)
{
    tlmp_.write("kb/good.xml", "<KB/>");
    // FILE empty: the companion found beside is no file given, and stays.
    serve("<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\" FILE=\"\" SUPPRESSION=\"VRAI\"/>\n");
    // The base is gone but cooling.bdc stays, although it was read: a companion is removed when
    // the request names it.
    EXPECT_EQ(files_of(tlmp_.path("kb")),
              (std::set<std::string>{"cooling.bdc", "cooling_study.tk", "good.xml"}));

    // The previous run removed the base, so it has to be written again before the next one.
    tlmp_.write("kb/cooling.tk", slurp(fixture + "cooling.tk"));
    serve("<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK><FILE>kb/good.xml</FILE>"
          "<SUPPRESSION>TRUE</SUPPRESSION></LOAD_BDC_TK>\n");
    // Here FILE names good.xml, so the companion goes together with the base.
    EXPECT_EQ(files_of(tlmp_.path("kb")), (std::set<std::string>{"cooling.bdc", "cooling_study.tk"}));

    tlmp_.write("kb/cooling.tk", slurp(fixture + "cooling.tk"));
    // "yes" is not taken as true, unlike "VRAI" and "TRUE" above: the load runs and both named
    // files stay.
    serve("<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\" FILE=\"kb/cooling.bdc\" SUPPRESSION=\"yes\"/>\n");
    EXPECT_EQ(files_of(tlmp_.path("kb")),
              (std::set<std::string>{"cooling.bdc", "cooling.tk", "cooling_study.tk"}));

    // A load that failed keeps its files: the user still needs them.
    tlmp_.write("kb/broken.tk", "CLASS valve KIND_OF nothing ;\n");
    tlmp_.write("kb/broken.xml", "<KB/>");
    const std::string failed = serve("<LOAD_BDC_TK><FILE_TK>kb/broken.tk</FILE_TK><FILE>kb/broken.xml</FILE>"
                                     "<SUPPRESSION>TRUE</SUPPRESSION></LOAD_BDC_TK>\n");
    EXPECT_TRUE(has(failed, "<ERROR>")) << failed;
    EXPECT_EQ(files_of(tlmp_.path("kb")), (std::set<std::string>{"broken.tk", "broken.xml", "cooling.bdc",
                                                                 "cooling.tk", "cooling_study.tk"}));
}

TEST_F(LoadedTlmp, LoadBdfTkOnceAndTwice)
{
    const std::string study_loaded =
        info("Info    : Study successfully loaded and verified : 'kb/cooling_study.tk'");
    // Before any knowledge base the status refuses it.
    EXPECT_EQ(serve("<LOAD_BDF_TK FILE=\"kb/cooling_study.tk\"/>\n"),
              answers_document({status_error("NO_MODE", "BDC_NOT_LOADED")}));

    tlmp_.write("kb/broken_study.tk", "OBJECT p9 IS_A valve ;\n");
    // The five requests share one process. The two wrong extensions, the first from an empty
    // request, don't use up the single study load. In the third the attribute wins over the
    // element, or broken_study.tk would have failed. The fourth names the same good study and is
    // refused because one is already loaded.
    const std::string out =
        serve("<LOAD_BDF_TK/>\n"
              "<LOAD_BDF_TK><FILE>kb/cooling_study.txt</FILE></LOAD_BDF_TK>\n"
              "<LOAD_BDF_TK FILE=\"kb/cooling_study.tk\"><FILE>kb/broken_study.tk</FILE></LOAD_BDF_TK>\n"
              "<LOAD_BDF_TK><FILE>kb/cooling_study.tk</FILE></LOAD_BDF_TK>\n"
              "<STATUS/>\n",
              {"kb/cooling.tk"});
    EXPECT_EQ(out, answers_document(
                       {error("The file '' has not a .tk extension.", "Error   : "),
                        error("The file 'kb/cooling_study.txt' has not a .tk extension.", "Error   : "),
                        study_loaded, error("The study has already been loaded.", "Error   : "),
                        status_answer("NO_MODE", "BDC_VERIFIED")}));

    // A study whose objects the control refuses leaves the session fatal.
    const std::string fatal = serve("<LOAD_BDF_TK FILE=\"kb/broken_study.tk\"/>\n<STATUS/>\n"
                                    "<LOAD_BDF_TK FILE=\"kb/cooling_study.tk\"/>\n",
                                    {"kb/cooling.tk"});
    EXPECT_TRUE(has(fatal, "Error during the control of the study.")) << fatal;
    EXPECT_TRUE(has(fatal, status_answer("NO_MODE", "BDF_FATAL"))) << fatal;
    EXPECT_TRUE(has(fatal, status_error("NO_MODE", "BDF_FATAL"))) << fatal;
    EXPECT_EQ(files_of(tlmp_.dir()), (std::set<std::string>{"kb", "process.log", "req.xml"}));
}

} // namespace
