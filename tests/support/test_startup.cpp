// Start-up registration: the catalogues work before main, the request texts
// appear once add_request_messages has run, the part-word keys are cached,
// and the objects built at start-up outlive the ones built after them.
#include "support/startup/request_messages.h"
#include "support/startup/startup.h"

#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reports a key through main_catalogue in a language; returns the text form.
std::string report_text(MESSAGE_KEY key, uint32_t language, const char* argument = "x")
{
    std::ostringstream out;
    std::ostream* old_stream = main_catalogue.stream;
    uint32_t old_language = main_catalogue.language();
    main_catalogue.stream = &out;
    main_catalogue.set_language(language);
    main_catalogue.report(key, argument, argument);
    main_catalogue.stream = old_stream;
    main_catalogue.set_language(old_language);
    return out.str();
}

// What code running before main saw; built after every start-up step.
struct BEFORE_MAIN {
    BEFORE_MAIN()
    {
        known = report_text(msg::ALL_error_in_open_file, 2, "base.tk");
        request = report_text(msg::XML_no_bdc_loaded, 2);
        keyword = domain_keyword(1, 2);
    }
    ~BEFORE_MAIN()
    {
        // At exit the catalogues built before this object still work.
        if (exit_pipe >= 0) {
            std::string text = report_text(msg::ALL_error_in_open_file, 2, "at_exit.tk");
            // Everything, also after a short write; a failed write ends it.
            for (size_t done = 0; done < text.size();) {
                ssize_t n = write(exit_pipe, text.data() + done, text.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
        }
    }
    std::string known, request, keyword;
    int exit_pipe = -1;
};
BEFORE_MAIN before_main;

} // namespace

TEST(Startup, CataloguesWorkBeforeMainAndRequestTextsWaitForTheHandler)
{
    EXPECT_NE(before_main.known.find("Can't open file base.tk"), std::string::npos) << before_main.known;
    EXPECT_NE(before_main.request.find("Undefined message"), std::string::npos) << before_main.request;
    EXPECT_STREQ(before_main.keyword.c_str(), "Undefined message");
}

TEST(Startup, PartWordKeysAreCachedInTheMessageKeyTable)
{
    EXPECT_NE(op_name_condition_key.symbol, 0u);
    EXPECT_EQ(op_name_condition_key, msg::INST_op_name_condition);
    EXPECT_EQ(op_name_given_key, msg::INST_op_name_given);
    EXPECT_EQ(op_name_then_key, msg::INST_op_name_then);
    EXPECT_EQ(op_name_else_key, msg::INST_op_name_else);
    EXPECT_EQ(op_name_formula_key, msg::INST_op_name_formula);
    EXPECT_STREQ(op_name_formula_key.text(), msg::INST_op_name_formula);
    EXPECT_FALSE(process_binary_file.is_open());
}

TEST(Startup, HashStatisticsFlagFollowsTheEnvironment)
{
    const char* old = getenv("TALMEK_HINFO");
    std::string saved = old ? old : "";
    setenv("TALMEK_HINFO", "", 1);
    EXPECT_TRUE(read_hash_statistics_flag());
    unsetenv("TALMEK_HINFO");
    EXPECT_FALSE(read_hash_statistics_flag());
    if (old)
        setenv("TALMEK_HINFO", saved.c_str(), 1);
    // The start-up step read the environment this process started with.
    EXPECT_EQ(hash_statistics_enabled(), old != nullptr);
}

TEST(Startup, ObjectsBuiltAtStartUpOutliveLaterOnes)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        before_main.exit_pipe = fds[1];
        exit(0); // runs the exit steps in reverse order of construction
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(text.find("Error   : Can't open file at_exit.tk"), std::string::npos) << text;
}
