// The request vocabulary as a whole, through the built tlmp: per tag of the
// dispatch table, the session statuses in which it is served, whether its
// status check comes before or after its arguments, which of them a request
// without any argument misses, and when the loop adds XML_request_error.
#include "server/requests/request_table.h"
#include "tests/server/fixture_session.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the request vocabulary against a table that states, per tag, the statuses that serve it
// and how it treats missing arguments. The helpers turn a row into a request and into the expected
// outcome, and split the answers document so that answer i belongs to request i. serve_in brings a
// session to a status, proves it with a STATUS request and returns only the answers of the body.
// The first test ties the table to the dispatch table, the next two run it through each session,
// and the last sends a workbench script. Requests that change the session run alone or last, since
// they would alter the status for those behind them.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where a handler checks the session status.
enum class CHECK {
    // Goes with needs "none" in the table. The test without arguments expects no refusal from such
    // a row in whatever status.
    none,            // never
    // A refusal therefore hides the arguments: WRITE_BDC without FILE in status 2 is refused and
    // says nothing of the missing node.
    first,           // before it reads any argument
    // LIST_VARIABLES without CLASS in status 2 reports the missing node and no refusal; with CLASS
    // it is refused.
    after,           // after its arguments: a missing required one ends the request first
    // Used by SET_FAILURE alone. When refused it has already reported its missing nodes, but the
    // request error does not follow.
    read_then_check, // reads its first arguments, checks, then fails on a missing one
};

// One test sends the tag with args and reads needs; the other sends it bare and reads check and
// required as well.
struct ROW {
    // Must stand at the same position as in the dispatch table, as the first test compares the two
    // lists in order.
    const char* tag;
    // Parsed by accepts: "=5" serves in status 5 alone, ">=5" in 5 and above.
    const char* needs; // "none", "=n" or ">=n"
    CHECK check;
    // Each word must be reported, not just the first: "OBJECT CLASS" expects two missing nodes in
    // one answer.
    const char* required; // the arguments a request without any misses, blank-separated
    // A text may not hold a blank, which would start a new argument, nor characters that XML
    // reserves, since arguments() copies it unescaped.
    const char* args;     // arguments that get past the reading and change nothing when served:
                          // blank-separated NAME=text, each a child element
    bool changes;         // served with its arguments it changes the session: run it alone
};

// One line per tag, in the order of the dispatch table.
// clang-format off
const ROW rows[] = {
    // tag                       needs   check                   required                    args                            changes
    {"VERSION_PROCESS",          "none", CHECK::none,            "",                         "",                             false},
    {"STATUS",                   "none", CHECK::none,            "",                         "",                             false},
    {"START_MODE",               "=5",   CHECK::after,           "MODE",                     "MODE=EVAL",                    true},
    {"END_MODE",                 "=6",   CHECK::after,           "MODE",                     "MODE=EVAL",                    true},
    {"LOAD_BDC_TK",              "=2",   CHECK::first,           "FILE_TK",                  "FILE_TK=kb/absent.tk",         true},
    {"WRITE_BDC",                ">=3",  CHECK::first,           "FILE",                     "FILE=kb/out.xml",              false},
    {"WRITE_BDC_TK",             ">=3",  CHECK::first,           "FILE",                     "FILE=kb/out.txt",              false},
    {"LIST_STAGES",              ">=5",  CHECK::first,           "",                         "",                             false},
    {"LIST_GROUPS",              ">=5",  CHECK::first,           "",                         "",                             false},
    {"LIST_CLASSES",             ">=5",  CHECK::first,           "",                         "",                             false},
    {"LIST_TERMINAL_CLASSES",    ">=5",  CHECK::first,           "",                         "",                             false},
    {"LIST_FATHERS_CLASSES",     ">=5",  CHECK::after,           "CLASS",                    "CLASS=pump",                   false},
    {"LIST_CHILDREN_CLASSES",    ">=5",  CHECK::after,           "CLASS",                    "CLASS=pump",                   false},
    {"LIST_VARIABLES",           ">=5",  CHECK::after,           "CLASS",                    "CLASS=pump",                   false},
    {"LIST_INTERFACES",          ">=5",  CHECK::after,           "CLASS",                    "CLASS=pump",                   false},
    {"LIST_FAILURES",            ">=5",  CHECK::after,           "CLASS",                    "CLASS=pump",                   false},
    {"LOAD_BDF_TK",              "=5",   CHECK::first,           "",                         "FILE=kb/absent.tk",            false},
    {"WRITE_BDF_TK",             "=5",   CHECK::first,           "FILE",                     "FILE=kb/study.txt",            false},
    {"WRITE_BDF",                "=5",   CHECK::first,           "FILE",                     "FILE=kb/study.xml",            false},
    {"RUN_TREATMENT",            "=5",   CHECK::first,           "TREATMENT FILE",           "TREATMENT=NONE FILE=kb/l0.tk", false},
    {"CREATE_OBJECT",            "=5",   CHECK::first,           "OBJECT CLASS",             "OBJECT=x1 CLASS=valve",        false},
    {"DELETE_OBJECT",            "=5",   CHECK::after,           "OBJECT",                   "OBJECT=x1",                    false},
    {"MODIFY_NAME_OBJECT",       "=5",   CHECK::after,           "OLD_NAME NEW_NAME",        "OLD_NAME=x1 NEW_NAME=x2",      false},
    {"MODIFY_NAME_VARIABLE",     "=5",   CHECK::after,           "OBJECT OLD_NAME NEW_NAME", "OBJECT=x1 OLD_NAME=a NEW_NAME=b",false},
    {"DELETE_VARIABLE",          "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"CREATE_ATTRIBUT",          "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"CREATE_CONSTANT",          "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"CREATE_EFFECT",            "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"CREATE_FAILURE",           "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"SET_VARIABLE",             "=5",   CHECK::after,           "OBJECT VARIABLE",          "OBJECT=x1 VARIABLE=a",         false},
    {"DELETE_OBJECT_INTERFACE",  "=5",   CHECK::after,           "OBJECT INTERFACE",         "OBJECT=x1 INTERFACE=i",        false},
    {"REPLACE_OBJECT_INTERFACE", "=5",   CHECK::after,           "OBJECT INTERFACE",         "OBJECT=x1 INTERFACE=i",        false},
    {"ADD_OBJECT_INTERFACE",     "=5",   CHECK::after,           "OBJECT INTERFACE",         "OBJECT=x1 INTERFACE=i",        false},
    {"SET_FAILURE",              "=5",   CHECK::read_then_check, "OBJECT FAILURE",           "OBJECT=x1 FAILURE=f",          false},
    {"LIST_OBJECTS",             ">=5",  CHECK::first,           "",                         "",                             false},
    {"LIST_OBJECT_VARIABLES",    ">=5",  CHECK::after,           "OBJECT",                   "OBJECT=plant",                 false},
    {"LIST_OBJECT_INTERFACES",   ">=5",  CHECK::after,           "OBJECT",                   "OBJECT=plant",                 false},
    {"LIST_INVERSES_INTERFACES", ">=5",  CHECK::after,           "OBJECT",                   "OBJECT=plant",                 false},
    {"LIST_FAILURES_OBJ",        ">=5",  CHECK::after,           "OBJECT",                   "OBJECT=plant",                 false},
    {"EVALUATE_EXPR_TLM1",       ">=6",  CHECK::after,           "OBJECT EXPR",              "OBJECT=plant EXPR=1+1",        false},
    {"VERIFY_EXPR_TLM1",         ">=3",  CHECK::after,           "EXPR",                     "EXPR=1+1",                     false},
    {"VERIFY_ID_TLM1",           "none", CHECK::none,            "NAME",                     "NAME=x",                       false},
    {"LIST_TRANSITIONS",         ">=7",  CHECK::after,           "",                         "",                             false},
    {"FIRE_TRANSITION",          ">=7",  CHECK::after,           "",                         "",                             false},
    {"CHOOSE_TRANSITION",        ">=7",  CHECK::after,           "",                         "",                             false},
    {"BACKTRACK",                ">=7",  CHECK::after,           "",                         "",                             false},
    {"BACKTRACK_ALL",            ">=7",  CHECK::after,           "",                         "",                             false},
    {"SHOW_STATE",               ">=7",  CHECK::after,           "",                         "",                             false},
    {"SHOW_OBJECT",              ">=7",  CHECK::after,           "",                         "OBJECT=p1",                    false},
    {"SHOW_MODIF_VAR",           ">=7",  CHECK::after,           "",                         "",                             false},
    {"SHOW_USED_RULES",          ">=7",  CHECK::after,           "",                         "",                             false},
    {"PRINT_TLM0_MODEL",         ">=7",  CHECK::after,           "",                         "OBJECT=kb/model.txt",          false},
    {"STOP_PROCESS",             "none", CHECK::none,            "",                         "",                             true},
};
// clang-format on

bool accepts(const ROW& row, uint32_t status)
{
    // Made a string so that the comparison and the cutting below work on the text and not on a
    // pointer.
    const std::string needs = row.needs;
    // Must come before the number is read: std::stoul would get "ne" from "none" and throw.
    if (needs == "none")
        return true;
    const bool exact = needs[0] == '=';
    // Skips one character for "=" and two for ">=", so "=5" gives 5 and ">=3" gives 3.
    const uint32_t n = static_cast<uint32_t>(std::stoul(needs.substr(exact ? 1 : 2)));
    return exact ? status == n : status >= n;
}

// Declared ahead because arguments(), defined first, already calls it.
std::vector<std::string> words(const char* text);

// The child elements of a row's arguments.
std::string arguments(const ROW& row)
{
    // "OBJECT=x1 CLASS=valve" becomes <OBJECT>x1</OBJECT><CLASS>valve</CLASS>, in the order
    // written. A row without arguments yields no children.
    std::string children;
    for (const std::string& word : words(row.args)) {
        // Cuts at the first equals sign only, so a text could hold further ones.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        children += "<" + name + ">" + word.substr(equals + 1) + "</" + name + ">";
    }
    return children;
}

// Splits at blanks and keeps the order. A text without any word gives an empty list.
std::vector<std::string> words(const char* text)
{
    std::vector<std::string> list;
    std::string word;
    // Has no end condition because the terminating null must still pass through the body: it
    // closes the last word, and only then does the function return.
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\0') {
            // Drops the empty words that doubled, leading or trailing blanks would make.
            if (!word.empty())
                list.push_back(word);
            word.clear();
            if (*p == '\0')
                return list;
        } else {
            word += *p;
        }
    }
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The texts counted here cannot overlap themselves.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The ANSWER elements of an answers document, in order.
std::vector<std::string> answers_of(const std::string& document)
{
    std::vector<std::string> answers;
    // The line break and the single tab are part of the mark, so an element of that name nested
    // deeper, behind two tabs, does not start a new answer.
    for (size_t at = document.find("\n\t<ANSWER"); at != std::string::npos;) {
        // Searches from at + 1, as a search from at would find the same answer again and never
        // move on.
        const size_t next = document.find("\n\t<ANSWER", at + 1);
        // Starts behind the line break and runs up to the next mark. The last answer takes the
        // rest of the document, closing tag included.
        answers.push_back(document.substr(at + 1, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return answers;
}

// A refusal has two wordings, and either one counts. Other errors, such as an unknown object, are
// no refusal: the request got past its status check.
bool status_refused(const std::string& answer)
{
    return has(answer, " STATUS ERROR : ") || has(answer, " STATUS MODE ERROR : ");
}

// The quotes around the name keep OBJECT from matching a message about INT_OBJECT.
std::string missing(const std::string& name) { return "Node '" + name + "' not found."; }
// The message that follows the missing nodes when a request fails on its arguments. The tag in it
// ties the message to the request that was sent.
std::string request_error(const char* tag)
{
    return std::string("Error in reading the request '") + tag + "'.";
}

// A session brought to one status: tlmp's command line and the requests that
// come first.
struct SESSION {
    // The number accepts() holds against a row's needs. The session itself is checked by its
    // words, not by this number.
    uint32_t status;
    std::vector<std::string> args;
    // Each request must end with one line break and hold no other, because serve_in counts line
    // breaks to know how many answers the setup takes.
    std::string setup;
    // Spans the mode and the status of the knowledge base in one text, so both must be right:
    // statuses 5 and 6 are both BDC_VERIFIED and differ only by the mode.
    const char* status_words; // of the STATUS that follows the setup
};

// The statuses tried are 2, 4, 5, 6 and 7. A ">=3" row is thus seen refused in 2 and served from 4
// up, and an "=5" row is seen refused on both sides of 5.
const SESSION sessions[] = {
    {2, {}, "", "NO_MODE, \n\t\t\t BDC status : BDC_NOT_LOADED"},
    // A study that fails to load from the command line ends the batch: this
    // one is loaded by a request.
    {4,
     {"kb/cooling.tk"},
     "<LOAD_BDF_TK><FILE>kb/broken.tk</FILE></LOAD_BDF_TK>\n",
     "NO_MODE, \n\t\t\t BDC status : BDF_FATAL"},
    {5, {"kb/cooling.tk"}, "", "NO_MODE, \n\t\t\t BDC status : BDC_VERIFIED"},
    {6,
     {"kb/cooling.tk", "-bdf", "kb/cooling_study.tk"},
     "<START_MODE><MODE>EVAL</MODE></START_MODE>\n",
     "EVAL, \n\t\t\t BDC status : BDC_VERIFIED"},
    {7,
     {"kb/cooling.tk", "-bdf", "kb/cooling_study.tk"},
     "<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_macros.h</FILE_MACRO></START_MODE>\n",
     "SIMU, \n\t\t\t BDC status : BDC_VERIFIED"},
};

class RequestTable : public server_test::FixtureSession {
protected:
    // The fixture's knowledge base has no class valve, so loading this study fails, which is how
    // the session of status 4 gets there. It is written before any test body runs.
    RequestTable() { tlmp_.write("kb/broken.tk", "OBJECT p9 IS_A valve ;\n"); }
    // Serves the session's setup, a STATUS and the body; the answers of the
    // body.
    std::vector<std::string> serve_in(const SESSION& session, const std::string& body)
    {
        // STATUS goes between setup and body, so its answer shows the status the body starts from.
        std::vector<std::string> answers =
            answers_of(serve(session.setup + "<STATUS/>\n" + body, session.args));
        // The index of the STATUS answer: the answers that a document without requests already
        // holds, plus one per line of setup.
        const size_t setup = answers_of(answers_document({})).size() + count(session.setup, "\n");
        // The size is tested first, since answers[setup] would read past the end if the session
        // stopped early.
        if (answers.size() <= setup || !has(answers[setup], session.status_words)) {
            // ADD_FAILURE records the failure but does not leave the function. The empty result
            // then stops the caller at its own check of the size.
            ADD_FAILURE() << "status " << session.status << " not reached:\n" << tlmp_.out();
            return {};
        }
        // The extra 1 steps over the STATUS answer, so the first element belongs to the first
        // request of the body.
        return std::vector<std::string>(answers.begin() + static_cast<long>(setup) + 1, answers.end());
    }
};

TEST_F(RequestTable, EveryTagOfTheDispatchTableHasItsRow)
{
    // Vectors and not sets, so that a wrong order or a doubled tag fails as well as a missing one.
    std::vector<std::string> dispatched, listed;
    // The dispatch table carries no length; a row with a null tag ends it.
    for (const REQUEST_ROW* row = request_rows; row->tag != nullptr; ++row)
        dispatched.push_back(row->tag);
    for (const ROW& row : rows)
        listed.push_back(row.tag);
    EXPECT_EQ(listed, dispatched);
}

// Each tag with its arguments in each status: refused exactly where its
// row says.
TEST_F(RequestTable, EachTagIsServedInTheStatusesItNeeds)
{
    for (const SESSION& session : sessions) {
        // Adds the status to each failure message of this round, which otherwise would not tell
        // the session it came from.
        SCOPED_TRACE("status " + std::to_string(session.status));
        std::string body;
        // Filled in step with body, so served[i] is the row behind answers[i]. The pointers stay
        // valid because rows is a constant array.
        std::vector<const ROW*> served;
        // The requests that leave the session as it is share one run, which keeps the number of
        // started sessions low.
        for (const ROW& row : rows)
            if (!row.changes) {
                body += std::string("<") + row.tag + ">" + arguments(row) + "</" + row.tag + ">\n";
                served.push_back(&row);
            }
        const std::vector<std::string> answers = serve_in(session, body);
        // Must stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(answers.size(), served.size()) << tlmp_.out();
        // Compares only refused or not. CREATE_OBJECT with the unknown class valve may fail in
        // status 5 for its class, yet it counts as served.
        for (size_t i = 0; i < served.size(); ++i)
            EXPECT_EQ(status_refused(answers[i]), !accepts(*served[i], session.status))
                << served[i]->tag << "\n"
                << answers[i];
        // Each of these gets a session of its own, since START_MODE, for one, would move the rest
        // to another status. STOP_PROCESS drops out through its needs "none", as no status refuses
        // it.
        for (const ROW& row : rows)
            if (row.changes && row.needs != std::string("none")) {
                const std::vector<std::string> alone = serve_in(
                    session, std::string("<") + row.tag + ">" + arguments(row) + "</" + row.tag + ">\n");
                ASSERT_EQ(alone.size(), 1u) << tlmp_.out();
                // In status 6, START_MODE needs "=5" and must be refused, while END_MODE needs
                // "=6" and must not.
                EXPECT_EQ(status_refused(alone[0]), !accepts(row, session.status)) << row.tag << "\n"
                                                                                   << alone[0];
            }
    }
}

// Each tag without any argument in each status: what it reports missing,
// whether the status check answers first, and the request error.
TEST_F(RequestTable, ARequestWithoutArgumentsAnswersAsItsCheckSits)
{
    for (const SESSION& session : sessions) {
        SCOPED_TRACE("status " + std::to_string(session.status));
        std::string body;
        std::vector<const ROW*> served;
        // Rows marked as changing the session can join here: apart from STOP_PROCESS, each of them
        // misses a required argument and so changes nothing.
        for (const ROW& row : rows)
            if (std::strcmp(row.tag, "STOP_PROCESS") != 0) {
                body += std::string("<") + row.tag + "/>\n";
                served.push_back(&row);
            }
        // STOP_PROCESS comes last because it ends the session; anything behind it would get no
        // answer.
        const std::vector<std::string> answers = serve_in(session, body + "<STOP_PROCESS/>\n");
        // The 1 is the answer of STOP_PROCESS, which has no entry in served and is not looked at
        // below.
        ASSERT_EQ(answers.size(), served.size() + 1) << tlmp_.out();
        for (size_t i = 0; i < served.size(); ++i) {
            const ROW& row = *served[i];
            const std::string& answer = answers[i];
            // Puts the tag and its whole answer into the message of a failed check, since the
            // checks below print little more than true or false.
            SCOPED_TRACE(std::string(row.tag) + "\n" + answer);
            const bool accepted = accepts(row, session.status);
            const std::vector<std::string> required = words(row.required);
            // A check made first refuses before anything is read.
            const bool read = row.check != CHECK::first || accepted;
            // Each name is checked both ways: reported if the arguments were read, and absent if
            // the status check came before them.
            for (const std::string& name : required)
                EXPECT_EQ(has(answer, missing(name)), read) << name;
            // Catches missing nodes the row does not list. MODIFY_NAME_VARIABLE must give exactly
            // 3, and a refused WRITE_BDC exactly 0.
            EXPECT_EQ(count(answer, "not found."), read ? required.size() : 0u);
            // A request error needs arguments that were read and at least one required among them.
            // LIST_TRANSITIONS requires none and so never expects it.
            bool fails = read && !required.empty();
            if (row.check == CHECK::read_then_check && !accepted)
                fails = false; // the refusal answers, the missing arguments do not fail it
            EXPECT_EQ(has(answer, request_error(row.tag)), fails);
            // Tells whether the request gets as far as its status check. With CHECK::after, a
            // required argument that is missing ends it earlier: LIST_VARIABLES is not refused in
            // status 2, whereas LIST_TRANSITIONS, which requires nothing, is.
            const bool checked = row.check == CHECK::first ||
                                 (row.check == CHECK::after && required.empty()) ||
                                 row.check == CHECK::read_then_check;
            // Works both ways: no refusal where the check is not reached, and none where the
            // status is accepted.
            EXPECT_EQ(status_refused(answer), checked && !accepted);
        }
    }
}

// One session over the cooling plant that sends every tag of the dispatch
// table with its arguments, in the order a workbench would: each answer
// carries what its request is for and no error but the ones it asks for.
TEST_F(RequestTable, AScriptedSessionServesEveryTag)
{
    // The options file that the GENERER_ARBRE step names. It must exist before the session starts,
    // as the whole script is sent in one go.
    tlmp_.write("params.xml", "<HALVEK_PARAMETERS DEPTH=\"2\"/>\n");
    struct STEP {
        const char* request;
        // Matched anywhere in the answer, so one telling piece is enough and the layout around it
        // may change.
        const char* answer; // a text the answer holds
    };
    // The order carries the test. The knowledge base is loaded before the lists, the study before
    // the object requests, and the treatments run before a mode starts, as they need status 5. The
    // object p3 is created, edited, renamed to p4 and deleted under its new name. EVAL ends before
    // SIMU starts. PUMP_RATE is given as 2.0e-3 at loading and comes back as 0.002 in the
    // transition's law and in p1. The transition is chosen, then fired, and working reads FALSE
    // before the backtracking.
    const STEP steps[] = {
        {"<VERSION_PROCESS/>", "1.0.0.0"},
        {"<STATUS/>", "BDC_NOT_LOADED"},
        {"<VERIFY_ID_TLM1><NAME>p3</NAME></VERIFY_ID_TLM1>", "Verifying successfully finished"},
        {"<LOAD_BDC_TK><FILE_TK>kb/cooling.tk</FILE_TK><FILE>kb/cooling.bdc</FILE>"
         "<PRECOMP_CST NAME=\"PUMP_RATE\" VALUE=\"2.0e-3\"/></LOAD_BDC_TK>",
         "<BDC_LANGUAGE>en</BDC_LANGUAGE>"},
        {"<WRITE_BDC><FILE>kb.xml</FILE></WRITE_BDC>", "Knowledge file successfully generated"},
        {"<WRITE_BDC_TK><FILE>kb.txt</FILE></WRITE_BDC_TK>", "Knowledge file successfully generated"},
        {"<LIST_STAGES/>", "<STAGE>first</STAGE>"},
        {"<LIST_GROUPS/>", "<GROUP>hydraulic</GROUP>"},
        {"<LIST_CLASSES/>", "<CLASS>component</CLASS>"},
        {"<LIST_TERMINAL_CLASSES/>", "<CLASS>tank</CLASS>"},
        {"<LIST_FATHERS_CLASSES><CLASS>pump</CLASS></LIST_FATHERS_CLASSES>", "<CLASS>component</CLASS>"},
        {"<LIST_CHILDREN_CLASSES><CLASS>component</CLASS></LIST_CHILDREN_CLASSES>", "<CLASS>pump</CLASS>"},
        {"<LIST_VARIABLES><CLASS>pump</CLASS></LIST_VARIABLES>", "<NAME>rate</NAME>"},
        {"<LIST_INTERFACES><CLASS>pump</CLASS></LIST_INTERFACES>", "<KIND>tank</KIND>"},
        {"<LIST_FAILURES><CLASS>pump</CLASS><FAILURE>stuck</FAILURE></LIST_FAILURES>", "<NAME>stuck</NAME>"},
        {"<LOAD_BDF_TK FILE=\"kb/cooling_study.tk\"/>", "Study successfully loaded and verified"},
        {"<LIST_OBJECTS/>", "<OBJECT>basin</OBJECT>"},
        {"<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT><VARIABLE>working</VARIABLE></LIST_OBJECT_VARIABLES>",
         "<NAME>working</NAME>"},
        {"<LIST_OBJECT_INTERFACES><OBJECT>p1</OBJECT></LIST_OBJECT_INTERFACES>", "<OBJECT>basin</OBJECT>"},
        {"<LIST_INVERSES_INTERFACES><OBJECT>basin</OBJECT><INTERFACE>feeds</INTERFACE></"
         "LIST_INVERSES_INTERFACES>",
         "<NAME>p2</NAME>"},
        {"<LIST_FAILURES_OBJ><OBJECT>p1</OBJECT></LIST_FAILURES_OBJ>", "<NAME>stuck</NAME>"},
        {"<WRITE_BDF><FILE>study.xml</FILE></WRITE_BDF>", "Study file successfully generated"},
        {"<WRITE_BDF_TK><FILE>study.txt</FILE></WRITE_BDF_TK>", "Study file successfully generated"},
        {"<CREATE_OBJECT><OBJECT>p3</OBJECT><CLASS>pump</CLASS></CREATE_OBJECT>",
         "Object 'p3' successfully created"},
        {"<CREATE_ATTRIBUT><OBJECT>p3</OBJECT><VARIABLE>age</VARIABLE><DOMAIN><TYPE>ENTIER</TYPE></DOMAIN>"
         "</CREATE_ATTRIBUT>",
         "The variable 'age' successfully created"},
        {"<CREATE_CONSTANT><OBJECT>p3</OBJECT><VARIABLE>k</VARIABLE><DOMAIN><TYPE>REEL</TYPE></DOMAIN>"
         "</CREATE_CONSTANT>",
         "The variable 'k' successfully created"},
        {"<CREATE_EFFECT><OBJECT>p3</OBJECT><VARIABLE>wet</VARIABLE></CREATE_EFFECT>",
         "The variable 'wet' successfully created"},
        {"<CREATE_FAILURE><OBJECT>p3</OBJECT><VARIABLE>leak</VARIABLE></CREATE_FAILURE>",
         "The variable 'leak' successfully created"},
        {"<SET_VARIABLE><OBJECT>p3</OBJECT><VARIABLE>age</VARIABLE><DEFAULT>4</DEFAULT></SET_VARIABLE>",
         "The variable 'age' successfully modified"},
        {"<ADD_OBJECT_INTERFACE><OBJECT>p3</OBJECT><INTERFACE>feeds</INTERFACE><INT_OBJECT>basin</INT_OBJECT>"
         "</ADD_OBJECT_INTERFACE>",
         "The interface feeds objects successfully modified"},
        {"<REPLACE_OBJECT_INTERFACE><OBJECT>p3</OBJECT><INTERFACE>feeds</INTERFACE><INT_OBJECT>basin</"
         "INT_OBJECT>"
         "</REPLACE_OBJECT_INTERFACE>",
         "The interface feeds objects successfully modified"},
        {"<DELETE_OBJECT_INTERFACE><OBJECT>p3</OBJECT><INTERFACE>feeds</INTERFACE><INT_OBJECT>basin</"
         "INT_OBJECT>"
         "</DELETE_OBJECT_INTERFACE>",
         "The interface feeds objects successfully modified"},
        {"<SET_FAILURE><OBJECT>p3</OBJECT><FAILURE>leak</FAILURE><DEFAULT_MODEL>GLM</"
         "DEFAULT_MODEL><FIAB_MODELS><GLM>"
         "<GAMMA>0.0</GAMMA><LAMBDA>1.0e-4</LAMBDA><MU>0.2</MU></GLM></FIAB_MODELS>"
         "<LIST_GROUPS><GROUP>mechanical</GROUP></LIST_GROUPS></SET_FAILURE>",
         "The variable 'leak' successfully modified"},
        {"<MODIFY_NAME_VARIABLE><OBJECT>p3</OBJECT><OLD_NAME>age</OLD_NAME><NEW_NAME>years</NEW_NAME>"
         "</MODIFY_NAME_VARIABLE>",
         "The variable 'age' successfully renamed in 'years'"},
        {"<DELETE_VARIABLE><OBJECT>p3</OBJECT><VARIABLE>years</VARIABLE></DELETE_VARIABLE>",
         "The variable 'years' successfully deleted"},
        {"<MODIFY_NAME_OBJECT><OLD_NAME>p3</OLD_NAME><NEW_NAME>p4</NEW_NAME></MODIFY_NAME_OBJECT>",
         "The object name 'p3' successfully modified"},
        {"<DELETE_OBJECT><OBJECT>p4</OBJECT></DELETE_OBJECT>", "The object 'p4' successfully deleted"},
        {"<VERIFY_EXPR_TLM1><CLASS>pump</CLASS><EXPR>rate * 2</EXPR><DOMAIN>REAL</DOMAIN></VERIFY_EXPR_TLM1>",
         "Verifying successfully finished"},
        {"<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT><FILE>plant0.tk</FILE><INST_RULE>VRAI</INST_RULE>"
         "</RUN_TREATMENT>",
         "TALMEK0 file successfully generated"},
        {"<RUN_TREATMENT><TREATMENT>GENERER_BDF</TREATMENT><FILE>plant.bdf</FILE></RUN_TREATMENT>",
         "TALMEK0 file successfully generated"},
        {"<RUN_TREATMENT><TREATMENT>GENERER_ARBRE</TREATMENT><FILE>tree.txt</FILE>"
         "<FILE_TREE_OPTIONS>params.xml</FILE_TREE_OPTIONS><FILE_MACRO>kb/cooling_macros.h</FILE_MACRO></"
         "RUN_TREATMENT>",
         "Fault tree successfully generated"},
        {"<START_MODE><MODE>EVAL</MODE></START_MODE>", "EVAL mode successfully started"},
        {"<EVALUATE_EXPR_TLM1><OBJECT>plant</OBJECT><EXPR>mission_time / 2</EXPR></EVALUATE_EXPR_TLM1>",
         "4380"},
        {"<END_MODE><MODE>EVAL</MODE></END_MODE>", "'EVAL' mode sucessfully stopped"},
        {"<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_macros.h</FILE_MACRO></START_MODE>",
         "SIMU mode successfully started"},
        {"<LIST_TRANSITIONS/>", "LAW_VALUE=\"0.002\" TRANS_TYPE=\"FAILURE\">breaks</TRANSITION>"},
        {"<CHOOSE_TRANSITION><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></CHOOSE_TRANSITION>",
         "Action completed"},
        {"<FIRE_TRANSITION/>", "Action completed"},
        {"<SHOW_STATE/>", "<NAME>basin</NAME>"},
        {"<SHOW_OBJECT><OBJECT>p1</OBJECT></SHOW_OBJECT>", "<VALUE>0.002</VALUE>"},
        {"<SHOW_MODIF_VAR/>", "<NAME>working</NAME>\n\t\t\t\t\t<VALUE>FALSE</VALUE>"},
        {"<SHOW_USED_RULES/>", "<LIST_RULES"},
        {"<BACKTRACK/>", "Action completed"},
        {"<BACKTRACK_ALL/>", "Action completed"},
        {"<PRINT_TLM0_MODEL><OBJECT>model.txt</OBJECT></PRINT_TLM0_MODEL>", ""},
        {"<END_MODE><MODE>SIMU</MODE></END_MODE>", "'SIMU' mode sucessfully stopped"},
        {"<STATUS/>", "BDC_VERIFIED"},
        {"<STOP_PROCESS/>", "End of process.exe"},
    };
    std::string body;
    // A set, because STATUS, START_MODE, END_MODE and RUN_TREATMENT are sent more than once.
    std::set<std::string> sent;
    for (const STEP& step : steps) {
        body += std::string(step.request) + "\n";
        const std::string request = step.request;
        // Takes the text behind the opening bracket up to the first blank, slash or closing
        // bracket. In "<STATUS/>" the slash is at 7, so 6 characters from position 1 give STATUS;
        // the blank does the same for a tag with attributes.
        sent.insert(request.substr(1, request.find_first_of(" />", 1) - 1));
    }
    std::set<std::string> dispatched;
    for (const REQUEST_ROW* row = request_rows; row->tag != nullptr; ++row)
        dispatched.insert(row->tag);
    // A tag added to the dispatch table fails here until a step sends it. The order is not
    // compared, as the script follows its own.
    EXPECT_EQ(sent, dispatched);

    // Starts with no command line and no setup, so the script itself has to load the knowledge
    // base and the study.
    const std::vector<std::string> answers = serve_in(SESSION{2, {}, "", "BDC_NOT_LOADED"}, body);
    // Stops the test if the session ended early, since the loop below reads steps[i] for each
    // answer.
    ASSERT_EQ(answers.size(), std::size(steps)) << tlmp_.out();
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(has(answers[i], steps[i].answer)) << steps[i].request << "\n" << answers[i];
        // Errors are looked for separately, because an answer can hold the expected text and an
        // error next to it.
        EXPECT_FALSE(has(answers[i], "<ERROR>")) << steps[i].request << "\n" << answers[i];
    }
    // Looks at the files once the session is over. Only their existence is checked, not their
    // content. The name model.txt reached PRINT_TLM0_MODEL through its OBJECT element, the others
    // through FILE.
    for (const char* file :
         {"kb.xml", "kb.txt", "study.xml", "study.txt", "plant0.tk", "plant.bdf", "tree.txt", "model.txt"})
        EXPECT_TRUE(tlmp_.exists(file)) << file;
}

} // namespace
