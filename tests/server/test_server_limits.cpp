// The limits that keep a long-running server sound, through the built tlmp:
// the preprocessor's time and output limits and the source name that looks
// like an option, the number of requests of one document, and the refusal of
// every load after a failed one, which says that the server must restart;
// in process, where the test can lower it, the limit of the name pool.
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/text/tlm_symbol.h"
#include "tests/common/temp_dir.h"
#include "tests/server/fixture_session.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Most tests here write their input files through tlmp_, serve a body of requests to the server
// and check the returned text, either whole against answers_document or by the sentences it must
// hold. Limits travel as a params.xml that serve_with writes and passes with -config. The order of
// the requests in a body matters, because a failed load changes the answer to every load after it.
// The name pool test works differently: it drives a MESSAGE_HANDLER in process and lowers the
// limit of the shared name_table, which it must put back.
class ServerLimits : public server_test::FixtureSession {
protected:
    ServerLimits() : FixtureSession({"cooling.tk", "cooling.bdc", "cooling_study.tk"}) {}

    // The answers of the requests with the limits of the parameter file.
    std::string serve_with(const std::string& limits, const std::string& body)
    {
        // Each call writes params.xml anew, so one test can serve several documents under
        // different limits.
        tlmp_.write("params.xml", "<INIT_PARAMETERS>" + limits + "</INIT_PARAMETERS>");
        return serve(body, {"-config", "params.xml"});
    }
};

const std::string restart =
    "A knowledge-base load has failed : the server must be restarted to load another one.";

TEST_F(ServerLimits, ThePreprocessorIsEndedPastItsLimits)
{
    // Reading /dev/zero never meets an end of file, so this preprocessing cannot finish by itself:
    // the limit of 1 second has to end it.
    tlmp_.write("kb/zero.tk", "#include \"/dev/zero\"\n");
    std::string big;
    // Each line takes at least 56 bytes, so the header exceeds 112,000 bytes against a limit of
    // 4096. This counts only while the preprocessor keeps comments in its output; if it dropped
    // them, the case would no longer reach the limit.
    for (int i = 0; i < 2000; ++i)
        big += "// line " + std::to_string(i) + " of a long comment that the preprocessor keeps\n";
    tlmp_.write("kb/big.h", big);
    tlmp_.write("kb/big.tk", "#include \"big.h\"\n");
    struct CASE {
        const char* limits;
        const char* file;
        const char* said;
    };
    const CASE cases[] = {
        {"<PRECOMPILER_TIME_LIMIT>1</PRECOMPILER_TIME_LIMIT>", "kb/zero.tk",
         "The precompilation ran longer than 1 seconds : it is stopped"},
        {"<PRECOMPILER_OUTPUT_LIMIT>4096</PRECOMPILER_OUTPUT_LIMIT>", "kb/big.tk",
         "The precompilation wrote 4096 bytes or more : it is stopped"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        const auto start = std::chrono::steady_clock::now();
        // The second load names a sound knowledge base. It is there to show that a preprocessing
        // cut short counts as a failed load, after which the restart is asked for.
        const std::string out = serve_with(c.limits, "<LOAD_BDC_TK FILE_TK=\"" + std::string(c.file) +
                                                         "\"/>\n<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n");
        // The bound is loose on purpose of the check: it covers the whole run of the server and
        // tells a stopped preprocessor from a hanging one, not the exact second of the stop.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_TRUE(has(out, c.said)) << out;
        EXPECT_TRUE(has(out, "Error during the loading of the knowledge base " + std::string(c.file))) << out;
        EXPECT_TRUE(has(out, restart)) << out;
    }
}

TEST_F(ServerLimits, ASourceNamedLikeAnOptionIsReadAsASource)
{
    // The content is that of cooling.tk, so only the leading dash of the name can make this load
    // fail.
    tlmp_.write("-o.tk", test_common::slurp(std::string(TLM_TEST_DATA "/kb/cooling.tk")));
    const std::string out = serve("<LOAD_BDC_TK FILE_TK=\"-o.tk\"/>\n<STATUS/>\n");
    EXPECT_EQ(out, answers_document({"\t\t<BDC_LANGUAGE>en</BDC_LANGUAGE>\n", status_answer("NO_MODE")}));
}

TEST_F(ServerLimits, ADocumentWithTooManyRequestsIsRefusedWhole)
{
    const std::string limit = "<MAX_REQUESTS>3</MAX_REQUESTS>";
    const std::string status = status_answer("NO_MODE", "BDC_NOT_LOADED");
    // The limit is inclusive: 3 requests under a limit of 3 are all answered, and a fourth one
    // makes the document too long.
    EXPECT_EQ(serve_with(limit, "<STATUS/><STATUS/><STATUS/>"), answers_document({status, status, status}));
    const std::string out = serve_with(limit, "<STATUS/><STATUS/><STATUS/><STATUS/>");
    EXPECT_TRUE(has(out, "The document has more than 3 elements under its root &lt;REQUESTS&gt;.")) << out;
    // Not even the first three requests are answered, so the count is checked before any of them
    // is served.
    EXPECT_FALSE(has(out, "<STATUS>")) << out;
    // 0 sets no limit.
    EXPECT_EQ(serve_with("<MAX_REQUESTS>0</MAX_REQUESTS>", "<STATUS/><STATUS/><STATUS/><STATUS/>"),
              answers_document({status, status, status, status}));
}

TEST_F(ServerLimits, EveryLoadAfterAFailedOneAsksForARestart)
{
    tlmp_.write("kb/broken.tk", "CLASS ;\n");
    // After the failed load the session reports BDC_LOADED, not BDC_NOT_LOADED, and the refusals
    // carry that status.
    const std::string refused = status_error("NO_MODE", "BDC_LOADED");
    const std::string out = serve("<LOAD_BDC_TK FILE_TK=\"kb/broken.tk\"/>\n"
                                  "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n"
                                  "<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n");
    const size_t first_refusal = out.find(refused);
    ASSERT_NE(first_refusal, std::string::npos) << out;
    // The search begins at the first refusal, so the restart sentence must come with or after it
    // and not with the load that failed.
    EXPECT_NE(out.find(restart, first_refusal), std::string::npos) << out;
    EXPECT_NE(out.rfind(restart), out.find(restart)) << out; // both refusals say it

    // After a load that succeeded, the refusal is the status alone.
    const std::string loaded = serve("<LOAD_BDC_TK FILE_TK=\"kb/cooling.tk\"/>\n", {"kb/cooling.tk"});
    EXPECT_EQ(loaded, answers_document({status_error("NO_MODE", "BDC_VERIFIED")}));
}

TEST(NamePool, ADocumentPastTheLimitIsRefusedWithItsKey)
{
    test_common::TempDir dir("name_pool_");
    test_common::CurrentFolder here(dir.path());
    MESSAGE_HANDLER handler(dispatch_request);
    handler.read_parameters(nullptr);
    handler.set_answer_path("answers.xml");
    handler.set_language("english");
    const std::string huge(300000, 'n');
    test_common::spit("big.xml",
                      requests("<VERIFY_ID_TLM1><NAME>" + huge + "</NAME></VERIFY_ID_TLM1><STATUS/>"));
    test_common::spit("small.xml", requests("<VERIFY_ID_TLM1><NAME>small</NAME></VERIFY_ID_TLM1>"));
    const uint32_t limit = name_table.pool_limit();
    // The room is set relative to the present size because name_table is shared by the whole
    // process and may already hold names. With 100000 left, the name of 300000 characters cannot
    // fit, while "small" can.
    name_table.set_pool_limit(name_table.pool_size() + 100000);
    // The result is false for the refused document and for the served one alike, so only the
    // answers tell them apart. They are read after each call because both calls write to
    // answers.xml.
    EXPECT_FALSE(handler.process_requests("big.xml"));
    const std::string refused = test_common::slurp("answers.xml");
    EXPECT_FALSE(handler.process_requests("small.xml"));
    const std::string served = test_common::slurp("answers.xml");
    // The limit is restored before the checks, so a failing one cannot leave the lowered limit to
    // later tests.
    name_table.set_pool_limit(limit);
    EXPECT_NE(refused.find("The name table has reached its limit of"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("STATUS"), std::string::npos) << refused;
    EXPECT_EQ(refused.find(huge), std::string::npos);
    EXPECT_EQ(served.find("limit"), std::string::npos) << served;
    EXPECT_NE(served.find("<INFO>"), std::string::npos) << served;
}

} // namespace
