// The mode and simulation requests served by the built tlmp over the
// cooling-plant fixture: the arguments and status checks of START_MODE,
// END_MODE and the simulation requests, the EVAL mode with its evaluations,
// the SIMU mode started by both routes and stepped through, and the starts
// that fail.
#include "tests/server/answer_tree.h"
#include "tests/server/fixture_session.h"

#include <gtest/gtest.h>

namespace {

using server_test::FixtureSession;
using server_test::tree;

class SimulationRequests : public FixtureSession {};

std::string request_error(const char* tag)
{
    return error(std::string("Error in reading the request '") + tag + "'.", "Error   : ");
}
std::string missing(const char* argument, const char* tag)
{
    return error(std::string("Node '") + argument + "' not found.", "Error   : ") + request_error(tag);
}

const char* const simulation_tags[] = {
    "LIST_TRANSITIONS", "FIRE_TRANSITION", "CHOOSE_TRANSITION", "BACKTRACK",       "BACKTRACK_ALL",
    "SHOW_STATE",       "SHOW_OBJECT",     "SHOW_MODIF_VAR",    "SHOW_USED_RULES", "PRINT_TLM0_MODEL",
};

// Where each request checks the status against its arguments, before any
// knowledge base is loaded and in a verified session without a mode.
TEST_F(SimulationRequests, ArgumentsAndStatusChecks)
{
    const std::string unknown_mode = error("Error on mode requested : simu ", "Error   : ");
    const std::string start = "<START_MODE><MODE>SIMU</MODE><NB_RULE_TURNS>x</NB_RULE_TURNS></START_MODE>\n";
    std::string body = "<START_MODE/>\n"
                       "<START_MODE><MODE>simu</MODE></START_MODE>\n"
                       "<END_MODE/>\n"
                       "<END_MODE><MODE>simu</MODE></END_MODE>\n"
                       "<END_MODE><MODE>EVAL</MODE></END_MODE>\n"
                       "<END_MODE><MODE>SIMU</MODE></END_MODE>\n";
    for (const char* tag : simulation_tags)
        body +=
            std::string("<") + tag + "><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></" + tag + ">\n";

    const auto answers = [&](const std::string& knowledge_base) {
        const std::string mode_refused = status_error("NO_MODE", knowledge_base, true);
        std::vector<std::string> all = {missing("MODE", "START_MODE"),
                                        unknown_mode,
                                        missing("MODE", "END_MODE"),
                                        unknown_mode,
                                        mode_refused,
                                        mode_refused};
        all.insert(all.end(), std::size(simulation_tags), mode_refused);
        return all;
    };
    std::vector<std::string> before_load = answers("BDC_NOT_LOADED");
    before_load.push_back(status_error("NO_MODE", "BDC_NOT_LOADED"));
    EXPECT_EQ(serve(body + start), answers_document(before_load));
    EXPECT_EQ(serve_loaded(body), answers_document(answers("BDC_VERIFIED")));
}

} // namespace
