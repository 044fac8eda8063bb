// The file dialog in process, on dialogue services that the test controls:
// taking request.xml with its retries and bounds, and delivering the answer
// file with its retries and bounds, all without waiting.
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "tests/common/temp_dir.h"
#include "tests/server/fake_dialog_system.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

namespace {

using test_common::slurp;
using test_common::spit;

class FileDialog : public ::testing::Test {
protected:
    FileDialog() : here_(dir_.path())
    {
        handler_.read_parameters(nullptr);
        handler_.set_log_dir(nullptr);
    }
    bool exists(const char* name) { return std::filesystem::exists(name); }
    std::vector<std::string> trace() { return lines(slurp("process.log")); }
    // Cuts the text at its line feeds. Characters after the last line feed are dropped, so an
    // unterminated final line is not returned and an empty text gives no lines.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }
    // Compares what follows the first nine characters of a trace line, and in full, so a longer
    // line that merely starts with the text does not count. The size test comes first because
    // substr(9) throws on a line shorter than nine characters.
    bool trace_has(const std::string& text)
    {
        for (const std::string& l : trace())
            if (l.size() > 9 && l.substr(9) == text)
                return true;
        return false;
    }

    // The order of the members matters: here_ is built from the path of dir_, and on destruction
    // handler_ goes first and dir_ last.
    test_common::TempDir dir_;
    test_common::CurrentFolder here_;
    // Nothing here hands this object to handler_; constructing the fake is what puts it in place,
    // as the fresh one for each case in DeliveryBounds shows. It is declared before handler_ and
    // so outlives it.
    FakeDialogSystem system_;
    MESSAGE_HANDLER handler_{dispatch_request};
};

const std::string version = requests("<VERSION_PROCESS/>");
const std::string version_answer = answers_document({info("1.0.0.0")});

TEST_F(FileDialog, WaitsForTheRequestsFileAndTakesIt)
{
    // The count already includes the sleep in progress: the file appears during the third one, and
    // the total is still 3 at the end.
    system_.on_sleep = [&] {
        if (system_.sleeps == 3)
            spit("request.xml", version);
    };
    // The result is false although the exchange succeeds, so the checks on the files below are
    // what prove the delivery.
    EXPECT_FALSE(handler_.process_requests(nullptr));
    EXPECT_EQ(system_.sleeps, 3u); // three periods of polling, then taken at once
    EXPECT_EQ(slurp("result.xml"), version_answer);
    EXPECT_FALSE(exists("request.xml"));
    EXPECT_FALSE(exists("temp_xv.txt"));
    EXPECT_TRUE(trace_has("Fichier de requetes detecte"));
    // The three polling sleeps are not part of this figure, which counts the waits for the rename;
    // it worked at the first try.
    EXPECT_TRUE(trace_has("Fichier de requetes detecte et renomme apres 0 periodes d'attente"));
}

TEST_F(FileDialog, AStaleWorkingFileIsRemovedBeforeTheFirstRetry)
{
    spit("temp_xv.txt", "left from an earlier run");
    spit("request.xml", version);
    // Calls the taking step alone, so the working file is still there to be inspected. The single
    // sleep lies between the failed first rename and the retry that succeeds once the old file is
    // removed.
    EXPECT_TRUE(handler_.wait_request_file());
    EXPECT_EQ(system_.sleeps, 1u);
    EXPECT_EQ(slurp("temp_xv.txt"), version);
}

TEST_F(FileDialog, TakingEndsAfter200RetriesWhenTheWorkingFileStays)
{
    spit("temp_xv.txt", "stuck");
    spit("request.xml", version);
    system_.unremovable.insert("temp_xv.txt");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(handler_.wait_request_file());
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());
    // One first attempt and 200 retries make 201 renames, with one sleep before each retry. The
    // console also gets 201 lines, from the first failed removal at index 0 to the final failed
    // rename at index 200.
    EXPECT_EQ(system_.renames, 201u);
    EXPECT_EQ(system_.sleeps, 200u);
    ASSERT_EQ(out.size(), 201u);
    EXPECT_EQ(out[0], "Impossible de supprimer le fichier \"temp_xv.txt\"");
    EXPECT_EQ(out[200], "Impossible de renommer le fichier \"request.xml\" vers \"temp_xv.txt\"");
    // The document gets no answer; the end-of-document steps drop it.
    handler_.finish_answer();
    EXPECT_FALSE(exists("request.xml"));
    EXPECT_FALSE(exists("result.xml"));
}

TEST_F(FileDialog, ATakenFileOutOfReachIsDroppedAfter200Periods)
{
    spit("request.xml", version);
    // The rename itself works, but the file cannot be seen under its new name, so the wait tested
    // here is the one after the taking.
    system_.hidden.insert("temp_xv.txt");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(handler_.process_requests(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Fichier de requetes renomme \"temp_xv.txt\" inaccessible\n");
    EXPECT_EQ(system_.sleeps, 200u);
    // The taken requests document is not delivered as its own answer.
    EXPECT_FALSE(exists("result.xml"));
}

TEST_F(FileDialog, AnAnswerLeftByTheWorkbenchIsReplacedWithoutAWait)
{
    spit("request.xml", version);
    spit("sem_in.txt", "");
    spit("result.xml", "the previous answer");
    EXPECT_FALSE(handler_.process_requests(nullptr));
    EXPECT_EQ(system_.sleeps, 0u);
    EXPECT_EQ(slurp("result.xml"), version_answer);
    EXPECT_FALSE(exists("sem_in.txt"));
}

TEST_F(FileDialog, DeliveryBounds)
{
    struct CASE {
        const char* name;
        // Runs on the new fake before the requests are processed; it may also put real files in
        // the folder, as the last case does with result.xml.
        std::function<void(FakeDialogSystem&)> set_up;
        uint32_t sleeps;
        std::string console;
    };
    // Every failed delivery is reported with the reason of the last rename.
    const std::string not_moved = "Impossible de renommer le fichier \"temp_xv.txt\" vers \"result.xml\"\n";
    const auto not_delivered = [&](const std::string& reason) {
        return not_moved + "Reponse \"result.xml\" non livree : " + reason + "\n";
    };
    const CASE cases[] = {
        // Nothing at the answer path: more than 20 retries, one period each.
        {"rename fails", [](FakeDialogSystem& s) { s.failing_targets.insert("result.xml"); }, 21,
         not_delivered("Permission denied")},
        // A file that keeps coming back: all retries capped together.
        {"answer reappears", [](FakeDialogSystem& s) { s.reappearing.insert("result.xml"); }, 0,
         not_delivered("File exists")},
        {"answer stays",
         [](FakeDialogSystem& s) {
             spit("result.xml", "old");
             s.unremovable.insert("result.xml");
         },
         0, "Impossible de supprimer le fichier \"result.xml\"\n" + not_delivered("File exists")},
    };
    for (const CASE& c : cases) {
        // Hides nothing of the fixture's by name, but replaces system_ as the services in use, so
        // the counters start at 0 for each case.
        FakeDialogSystem system;
        c.set_up(system);
        spit("request.xml", version);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(handler_.process_requests(nullptr)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.name;
        EXPECT_EQ(system.sleeps, c.sleeps) << c.name;
        // The folder and handler_ are shared by the cases, so what an undelivered answer leaves
        // must go before the next one. Removing a file that does not exist is no error here.
        std::filesystem::remove("result.xml");
        std::filesystem::remove("temp_xv.txt");
    }
}

TEST_F(FileDialog, ConsoleAnswersTouchNoDialogueFile)
{
    handler_.set_answer_path("");
    spit("request.xml", "workbench's");
    spit("sem_in.txt", "");
    spit("req.xml", version);
    testing::internal::CaptureStdout();
    // A path given by the caller is read where it stands, without the renaming step, so the
    // request.xml and sem_in.txt laid out above must survive.
    EXPECT_FALSE(handler_.process_requests("req.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), version_answer);
    EXPECT_TRUE(exists("request.xml"));
    EXPECT_TRUE(exists("sem_in.txt"));
    EXPECT_EQ(system_.renames, 0u);
}

} // namespace
