// The session in process: the current study made by the new session, the
// status text, both guard prefixes, the STATUS answer, the knowledge-base
// guard, the name check, and the temporary files of the modes.
#include "server/study/session.h"

#include "level1/study/tlm0_model.h"
#include "support/xml/xml_node.h"
#include "tests/common/temp_dir.h"
#include "tests/server/captured_messages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using test_common::spit;

// The tests call the session functions directly on the study that current_study() gives, then
// check its fields and the captured messages. SetUp starts each test on an empty study, reach sets
// the fields from which status() is derived, and new_session discards them, which is why the loops
// call it between cases. The checks also rely on messages() giving only what was reported since it
// was last read. This text is what status_text yields for the empty study.
const std::string no_knowledge_base = "\n\t\t\t Mode Status : NO_MODE, \n\t\t\t BDC status : BDC_NOT_LOADED";

class ServerSession : public server_test::CapturedMessages {
protected:
    void SetUp() override
    {
        CapturedMessages::SetUp();
        ASSERT_TRUE(new_session());
    }
    // The current study put in the given status through its inputs.
    void reach(uint32_t status)
    {
        // STATUS_NO_KB cannot be reached here, since a root type is set whatever the status asked
        // for. Callers that want it keep the new session as it is.
        TLM0_MODEL& study = *current_study();
        study.set_root_type("TALMEK");
        // The model state alone separates a failed and a merely loaded knowledge base. The
        // remaining statuses share MODEL_VERIFIED and are told apart by the three fields below.
        study.state = status == STATUS_KB_FATAL    ? MODEL_VERIFICATION_FAILED
                      : status == STATUS_KB_LOADED ? MODEL_MODIFIED
                                                   : MODEL_VERIFIED;
        study.study_fatal = status == STATUS_STUDY_FATAL ? 1 : 0;
        // Both modes need an instantiated study, and the comparison relies on them being the
        // highest statuses. STATUS_EVAL_MODE gets these options with simulation_mode 0,
        // STATUS_SIMU_MODE the same options with simulation_mode 1.
        study.instantiation_options = status >= STATUS_EVAL_MODE ? 0x21u : 0u;
        study.simulation_mode = status == STATUS_SIMU_MODE ? 1 : 0;
        // A fatal assertion leaves only this function: the calling test is marked as failed but
        // goes on.
        ASSERT_EQ(study.status(), status);
    }
};

TEST_F(ServerSession, NewSessionReplacesTheStudyByAnEmptyOneWithItsOriginName)
{
    TLM0_MODEL* first = current_study();
    ASSERT_NE(first, nullptr);
    // Gives the first study some content, so that the zero counts checked below prove it was
    // replaced.
    first->set_root_type("TALMEK");
    EXPECT_STREQ(first->names.text(origin_name()), registered_text("Elément créé par API"));

    // The language counts at the moment the session is made, since the origin name is put in the
    // study's name table then. It must be set before new_session.
    keyword_catalogue.language = LANGUAGE_ENGLISH;
    ASSERT_TRUE(new_session());
    const TLM0_MODEL& study = *current_study();
    EXPECT_EQ(study.types.nb_cur(), 0u);
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_EQ(study.status(), STATUS_NO_KB);
    EXPECT_STREQ(study.names.text(origin_name()), "API defined element");

    keyword_catalogue.language = LANGUAGE_UNSET; // the French text
    ASSERT_TRUE(new_session());
    EXPECT_STREQ(current_study()->names.text(origin_name()), registered_text("Elément créé par API"));
    EXPECT_EQ(messages(), "");
}

TEST_F(ServerSession, NewSessionOnAKnowledgeBaseHoldsACopyOfIt)
{
    TLM1_MODEL base(true);
    base.set_root_type("TALMEK");
    base.kb_name = base.names.intern("cooling");
    base.state = MODEL_VERIFIED;
    const uint32_t types = base.types.nb_cur();
    // With an empty base, the comparison of the type counts below would pass without proving any
    // copy.
    ASSERT_NE(types, 0u);

    ASSERT_TRUE(new_session(base));
    TLM0_MODEL& study = *current_study();
    EXPECT_EQ(study.status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(study.types.nb_cur(), types);
    // kb_name is a number in a name table, so the copy must hold the names under the same numbers
    // for it to give "cooling" here.
    EXPECT_STREQ(study.names.text(study.kb_name), "cooling");
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_STREQ(study.names.text(origin_name()), registered_text("Elément créé par API"));
    // The copy is the study's own: changing it leaves the base as it was,
    // and the next session starts from the base again.
    study.state = MODEL_VERIFICATION_FAILED;
    study.names.intern("changed");
    EXPECT_EQ(base.state, MODEL_VERIFIED);
    // find gives 0 for a text that the table does not hold.
    EXPECT_EQ(base.names.find("changed"), 0u);
    ASSERT_TRUE(new_session(base));
    EXPECT_EQ(current_study()->status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(current_study()->names.find("changed"), 0u);
    EXPECT_EQ(messages(), "");
}

TEST_F(ServerSession, StatusTextOfEachStatus)
{
    struct CASE {
        uint32_t status;
        const char* mode;
        const char* knowledge_base;
    };
    for (const CASE& c :
         {CASE{STATUS_KB_FATAL, "NO_MODE", "BDC_FATAL"}, CASE{STATUS_NO_KB, "NO_MODE", "BDC_NOT_LOADED"},
          CASE{STATUS_KB_LOADED, "NO_MODE", "BDC_LOADED"}, CASE{STATUS_STUDY_FATAL, "NO_MODE", "BDF_FATAL"},
          CASE{STATUS_KB_VERIFIED, "NO_MODE", "BDC_VERIFIED"}, CASE{STATUS_EVAL_MODE, "EVAL", "BDC_VERIFIED"},
          CASE{STATUS_SIMU_MODE, "SIMU", "BDC_VERIFIED"}}) {
        // STATUS_NO_KB comes second, after a case that has set a root type, so only a new session
        // can bring the empty study back.
        ASSERT_TRUE(new_session());
        if (c.status != STATUS_NO_KB)
            reach(c.status);
        char text[STATUS_TEXT_SIZE];
        EXPECT_EQ(status_text(text), c.status);
        EXPECT_EQ(std::string(text), std::string("\n\t\t\t Mode Status : ") + c.mode +
                                         ", \n\t\t\t BDC status : " + c.knowledge_base);
        // Without a buffer the function still returns the status and writes no text.
        EXPECT_EQ(status_text(nullptr), c.status);
    }
}

TEST_F(ServerSession, GuardsPassOrReportOneErrorWithTheirPrefix)
{
    struct CASE {
        uint32_t status;
        uint32_t required;
        // True asks for this very status, false accepts a higher one too. STATUS_SIMU_MODE is
        // therefore refused for an exact STATUS_KB_VERIFIED and passes when exact is false.
        bool exact;
        const char* prefix; // null: the request proceeds
    };
    // The mode prefix appears when either the required status or the current one is a mode; a
    // refusal between two statuses without a mode has the plain prefix. So STATUS_KB_VERIFIED
    // against STATUS_EVAL_MODE is a mode error, while STATUS_KB_FATAL against STATUS_KB_LOADED is
    // not.
    for (const CASE& c : {
             CASE{STATUS_NO_KB, STATUS_NO_KB, true, nullptr},
             CASE{STATUS_NO_KB, STATUS_KB_LOADED, false, " STATUS ERROR : "},
             CASE{STATUS_KB_LOADED, STATUS_NO_KB, true, " STATUS ERROR : "},
             CASE{STATUS_KB_VERIFIED, STATUS_KB_LOADED, false, nullptr},
             CASE{STATUS_KB_VERIFIED, STATUS_KB_VERIFIED, true, nullptr},
             CASE{STATUS_KB_VERIFIED, STATUS_EVAL_MODE, false, " STATUS MODE ERROR : "}, // asks for a mode
             CASE{STATUS_SIMU_MODE, STATUS_KB_VERIFIED, true, " STATUS MODE ERROR : "},  // in a mode
             CASE{STATUS_SIMU_MODE, STATUS_KB_VERIFIED, false, nullptr},
             CASE{STATUS_EVAL_MODE, STATUS_SIMU_MODE, false, " STATUS MODE ERROR : "},
             CASE{STATUS_KB_FATAL, STATUS_KB_LOADED, false, " STATUS ERROR : "},
             CASE{STATUS_STUDY_FATAL, STATUS_KB_VERIFIED, true, " STATUS ERROR : "},
         }) {
        ASSERT_TRUE(new_session());
        if (c.status != STATUS_NO_KB)
            reach(c.status);
        char text[STATUS_TEXT_SIZE];
        status_text(text);
        EXPECT_EQ(require_status(c.required, c.exact), c.prefix == nullptr) << c.status << " " << c.required;
        // The prefixes begin with a space of their own, which gives two spaces after the colon.
        const std::string expected =
            c.prefix == nullptr ? "" : std::string("Error   : ") + c.prefix + text + "\n";
        EXPECT_EQ(messages(), expected) << c.status << " " << c.required;
    }
    // The loop builds its expected text with status_text itself, so this last case compares the
    // message with a text written out in full.
    ASSERT_TRUE(new_session());
    EXPECT_FALSE(require_status(STATUS_KB_VERIFIED, false));
    EXPECT_EQ(messages(), "Error   :  STATUS ERROR : " + no_knowledge_base + "\n");
}

TEST_F(ServerSession, KnowledgeBaseGuard)
{
    EXPECT_FALSE(require_knowledge_base());
    EXPECT_EQ(messages(), "Error   : No knowledge base is loaded !\n");
    // A knowledge base that failed its verification is refused like an absent one, but only the
    // presence of a message is checked, not its wording.
    for (const uint32_t status : {STATUS_KB_FATAL}) {
        reach(status);
        EXPECT_FALSE(require_knowledge_base());
        EXPECT_NE(messages(), "");
    }
    // STATUS_STUDY_FATAL passes: the failure is that of the study, and the knowledge base under it
    // remains usable.
    for (const uint32_t status :
         {STATUS_KB_LOADED, STATUS_STUDY_FATAL, STATUS_KB_VERIFIED, STATUS_SIMU_MODE}) {
        ASSERT_TRUE(new_session());
        reach(status);
        EXPECT_TRUE(require_knowledge_base()) << status;
        EXPECT_EQ(messages(), "");
    }
}

TEST_F(ServerSession, StatusGoesIntoTheAnswerOrOutAsAPlainMessage)
{
    // No answer node is set yet, so the status goes out as a message, without the "Error" or
    // "Info" heading.
    report_status();
    EXPECT_EQ(messages(), no_knowledge_base + "\n");

    XML_NODE answer("ANSWER", nullptr);
    // From here on the same call adds a STATUS node with a LABEL child to this answer and sends no
    // message.
    main_catalogue.answer_node = &answer;
    reach(STATUS_EVAL_MODE);
    report_status();
    ASSERT_EQ(answer.nb_children(), 1u);
    // Children are numbered from 1, so child(1) is the first and here the only one.
    const XML_NODE* status = answer.child(1);
    EXPECT_STREQ(status->name(), "STATUS");
    ASSERT_EQ(status->nb_children(), 1u);
    EXPECT_STREQ(status->child(1)->name(), "LABEL");
    EXPECT_STREQ(status->child(1)->value(),
                 "\n\t\t\t Mode Status : EVAL, \n\t\t\t BDC status : BDC_VERIFIED");
    EXPECT_EQ(messages(), "");
}

TEST_F(ServerSession, NameCheckAnswersEveryTextInEveryStatus)
{
    struct CASE {
        const char* text;
        bool identifier;
    };
    // No knowledge base, a failed one and a running mode: verify_name must answer in each, as it
    // makes no check of the status.
    for (const uint32_t status : {STATUS_NO_KB, STATUS_KB_FATAL, STATUS_SIMU_MODE}) {
        ASSERT_TRUE(new_session());
        if (status != STATUS_NO_KB)
            reach(status);
        for (const CASE& c : {CASE{"pump_1", true}, CASE{"two words", false}, CASE{"a#b", false},
                              CASE{"", false}, CASE{" x", false}, CASE{"12", false}}) {
            verify_name(c.text);
            const std::string m = messages();
            if (c.identifier) {
                EXPECT_NE(m.find("Info    : Verifying successfully finished\n"), std::string::npos) << m;
                EXPECT_EQ(m.find("Error"), std::string::npos) << m;
            } else
                EXPECT_NE(m.find("Error   : "), std::string::npos) << "[" << c.text << "] " << m;
        }
        // A null text is reported as an error, like the empty one.
        verify_name(nullptr);
        EXPECT_NE(messages().find("Error   : "), std::string::npos);
        EXPECT_EQ(current_study()->names.find("pump_1"), 0u); // the study is not touched
    }
}

TEST_F(ServerSession, OnlyTheModesTemporaryFilesThatMayBeWrittenAreRemoved)
{
    test_common::TempDir dir;
    test_common::CurrentFolder here(dir.path());
    remove_temporary_files(); // none there: nothing to do
    // Only the first two are to go. The third shares their base name and the fourth an extension,
    // so a removal by either pattern would be caught.
    for (const char* name : {"tmptlm0.rir", "tmptlm0.tk", "tmptlm0.txt", "other.tk"})
        spit(name, "x");
    remove_temporary_files();
    EXPECT_FALSE(std::filesystem::exists("tmptlm0.rir"));
    EXPECT_FALSE(std::filesystem::exists("tmptlm0.tk"));
    EXPECT_TRUE(std::filesystem::exists("tmptlm0.txt"));
    EXPECT_TRUE(std::filesystem::exists("other.tk"));

    spit("tmptlm0.rir", "x");
    // On POSIX systems deleting a file takes write permission on its folder, not on the file, so a
    // plain removal could succeed here. The file stays only because its own permission is looked
    // at first.
    ASSERT_EQ(chmod("tmptlm0.rir", 0444), 0);
    // The folder is empty, and the standard remove functions delete an empty folder too, so its
    // survival is worth checking.
    std::filesystem::create_directory("tmptlm0.tk");
    remove_temporary_files();
    EXPECT_TRUE(std::filesystem::exists("tmptlm0.rir")); // read-only: left in place
    EXPECT_TRUE(std::filesystem::is_directory("tmptlm0.tk"));
}

TEST_F(ServerSession, EndOfAModeResetsTheStudyToItsVerifiedState)
{
    test_common::TempDir dir;
    test_common::CurrentFolder here(dir.path());
    reach(STATUS_SIMU_MODE);
    TLM0_MODEL& study = *current_study();
    const uint32_t name = study.names.intern("secours");
    study.add_configuration(TLM0_CONFIGURATION(0, 1, name));
    study.selected_groups.add(0);
    study.tree_object = name;
    study.output_form = 5;
    // The mark records where the lasting expressions end. The constant made after it is dropped by
    // the reset, which brings the count back to the value of nodes and clears the mark to 0.
    study.expressions.set_mark();
    const uint32_t nodes = study.expressions.nb_cur();
    study.expressions.make_real_constant(2.5); // a temporary of an instantiation
    remove_temporary_files();                  // no file there: only the reset
    // Reaching this status from STATUS_SIMU_MODE means that the instantiation options and the
    // simulation mode were cleared, while the verified knowledge base was kept.
    EXPECT_EQ(study.status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_FALSE(study.selected_groups.find(0));
    EXPECT_EQ(study.tree_object, 0u);
    EXPECT_EQ(study.expressions.nb_cur(), nodes);
    EXPECT_EQ(study.expressions.mark(), 0u);
    EXPECT_EQ(study.output_form, 5u); // left as it is
    EXPECT_EQ(messages(), "");
}

} // namespace
