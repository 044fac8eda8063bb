// The expression requests served by the built tlmp over the cooling-plant
// fixture: verification in the context of an object, a class or the root
// type, against a domain or as the value of a variable; name checks in any
// status; evaluation on the objects of the instantiated study.
#include "tests/server/answer_tree.h"
#include "tests/server/fixture_session.h"

#include <gtest/gtest.h>

namespace {

using server_test::FixtureSession;
using server_test::tree;

// Adds no member to FixtureSession; the derived name gives these tests a suite of their own, with
// serve and serve_loaded inherited.
class ExpressionRequests : public FixtureSession {};

const std::string verified = info("Info    : Verifying successfully finished");

std::string domain_error(const std::string& expression, const char* required, const char* resulted)
{
    return error("the domain of " + expression + " is unsuitable.\n\tRequired Domain : " + required +
                     ".\n\tResulted Domain : " + resulted + ".",
                 "Error   : ");
}

TEST_F(ExpressionRequests, VerificationInItsContext)
{
    // One verification request, arguments being the XML placed inside VERIFY_EXPR_TLM1. Fill
    // either answer or part: a non-empty answer makes the loop ignore part.
    struct CASE {
        const char* name;
        std::string arguments;
        std::string answer; // "" when only a part of it is checked (in part)
        std::string part = "";
    };
    // A DOMAIN word that is not recognised is no error: rate * 2.0 against boolean passes, while
    // against BOOLEAN it is refused as REAL. Rows may be moved freely, since answers are matched
    // to them by position.
    const CASE cases[] = {
        {"object", "<OBJECT>p1</OBJECT><EXPR>rate * 2.0</EXPR>", verified},
        {"domain checked", "<OBJECT>p1</OBJECT><EXPR>rate * 2.0</EXPR><DOMAIN>BOOLEAN</DOMAIN>",
         domain_error("rate * 2", "BOOLEAN", "REAL")},
        {"integer for boolean", "<OBJECT>p1</OBJECT><EXPR>1 + 2</EXPR><DOMAIN>BOOLEAN</DOMAIN>",
         domain_error("1 + 2", "BOOLEAN", "INTEGER")},
        {"domain words in capitals only",
         "<OBJECT>p1</OBJECT><EXPR>rate * 2.0</EXPR><DOMAIN>boolean</DOMAIN>", verified},
        {"unknown domain word", "<OBJECT>p1</OBJECT><EXPR>1 + 2</EXPR><DOMAIN>TEXT</DOMAIN>", verified},
        {"real domain", "<OBJECT>p1</OBJECT><EXPR>rate</EXPR><DOMAIN>REAL</DOMAIN>", verified},
        {"class", "<CLASS>tank</CLASS><EXPR>level = 'dry'</EXPR><DOMAIN>BOOLEAN</DOMAIN>", verified},
        {"a name the class does not have", "<CLASS>pump</CLASS><EXPR>level = 'dry'</EXPR>",
         error("The element level can't be accessed.", "Error   : ")},
        // A function that does not exist reads as a variable of the object
        // its argument names; an argument that is no object is reported.
        {"no such function", "<OBJECT>p1</OBJECT><EXPR>foo(2)</EXPR>",
         error("The alias, object or interface 2 can't be accessed.", "Error   : ")},
        {"root type", "<EXPR>mission_time * 2.0</EXPR><DOMAIN>REAL</DOMAIN>", verified},
        {"empty OBJECT and CLASS read as absent", "<OBJECT/><CLASS/><EXPR>mission_time</EXPR>", verified},
        {"does not parse", "<OBJECT>p1</OBJECT><EXPR>1 +</EXPR>", "", "parse error"},
        {"value of a variable", "<OBJECT>p1</OBJECT><EXPR>FALSE</EXPR><VARIABLE>working</VARIABLE>",
         verified},
        {"value of the wrong domain", "<OBJECT>p1</OBJECT><EXPR>3</EXPR><VARIABLE>working</VARIABLE>", "",
         "domain of the variable working"},
        {"variable of a class", "<CLASS>pump</CLASS><EXPR>1.0</EXPR><VARIABLE>rate</VARIABLE>", verified},
        {"variable the object does not have",
         "<OBJECT>p1</OBJECT><EXPR>TRUE</EXPR><VARIABLE>level</VARIABLE>",
         error("The object p1 has no attribute level.", "Error   : ")},
        // Without an object or a class the variable is one of the root type's.
        {"variable of the root type", "<EXPR>TRUE</EXPR><VARIABLE>working</VARIABLE>",
         error("The object ERROR_INDEX_NULL has no attribute working.", "Error   : ")},
        {"unknown object", "<OBJECT>p9</OBJECT><EXPR>TRUE</EXPR>",
         error("The object 'p9' is not defined.", "Error   : ")},
        {"unknown class", "<CLASS>valve</CLASS><EXPR>TRUE</EXPR>",
         error("The class 'valve' is not defined.", "Error   : ")},
        {"both OBJECT and CLASS", "<OBJECT>p1</OBJECT><CLASS>pump</CLASS><EXPR>1</EXPR>",
         error("Error in reading the request 'VERIFY_EXPR_TLM1'.", "Error   : ")},
        {"no EXPR", "<OBJECT>p1</OBJECT>",
         error("Node 'EXPR' not found.", "Error   : ") +
             error("Error in reading the request 'VERIFY_EXPR_TLM1'.", "Error   : ")},
    };
    std::string body;
    // Each case adds two requests, the verification and a STATUS, so case i owns answers 2 * i and
    // 2 * i + 1. They share one document, so a refused request must not stop those after it.
    for (const CASE& c : cases)
        body += "<VERIFY_EXPR_TLM1>" + c.arguments + "</VERIFY_EXPR_TLM1>\n<STATUS/>\n";
    const std::string out = serve_loaded(body);
    // One answer per request: split the document at its ANSWER elements.
    std::vector<std::string> answers;
    // Each piece runs from one opening ANSWER to just before the next, and what precedes the first
    // is dropped. The search resumes at at + 1 because from at it would find the same element
    // again and never advance.
    for (size_t at = out.find("\t<ANSWER"); at != std::string::npos;) {
        const size_t next = out.find("\t<ANSWER", at + 1);
        // The last piece also takes the closing text of the document. That does not disturb the
        // checks, because it belongs to a STATUS, which is searched for a text and not compared
        // whole.
        answers.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    // This has to be an ASSERT: the loop below indexes answers up to 2 * size - 1 and would read
    // past the end if one were missing.
    ASSERT_EQ(answers.size(), 2 * std::size(cases)) << out;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CASE& c = cases[i];
        SCOPED_TRACE(c.name);
        // The full comparison also catches an extra message in the answer. The rows for the parse
        // error and for the wrong domain of a variable leave answer empty and are checked for a
        // fragment.
        if (!c.answer.empty())
            EXPECT_EQ(answers[2 * i], "\t<ANSWER>\n" + c.answer + "\t</ANSWER>\n");
        else
            EXPECT_TRUE(has(answers[2 * i], c.part)) << answers[2 * i];
        // The verification leaves the knowledge base verified.
        EXPECT_TRUE(has(answers[2 * i + 1], "BDC status : BDC_VERIFIED")) << answers[2 * i + 1];
    }
}

TEST_F(ExpressionRequests, VerificationNeedsAKnowledgeBaseNamesDoNot)
{
    const std::string bad_name = error("The string &quot;two words&quot; isn't a TALMEK ID", "Error   : ");
    // A valid name, one with a blank, one with a # and a request without NAME; name_answers holds
    // the replies in the same order, so the two lists change together.
    const std::string names = "<VERIFY_ID_TLM1><NAME>pump_2</NAME></VERIFY_ID_TLM1>\n"
                              "<VERIFY_ID_TLM1><NAME>two words</NAME></VERIFY_ID_TLM1>\n"
                              "<VERIFY_ID_TLM1><NAME>a#b</NAME></VERIFY_ID_TLM1>\n"
                              "<VERIFY_ID_TLM1/>\n";
    const std::vector<std::string> name_answers = {
        verified,
        bad_name,
        error("The string &quot;a#b&quot; isn't a TALMEK ID", "Error   : "),
        error("Node 'NAME' not found.", "Error   : ") +
            error("Error in reading the request 'VERIFY_ID_TLM1'.", "Error   : "),
    };
    // Before any load: the name checks answer, the expression is refused
    // after its arguments were read.
    std::vector<std::string> answers = name_answers;
    answers.push_back(status_error("NO_MODE", "BDC_NOT_LOADED"));
    // The request with both OBJECT and CLASS gets this reading error and not the not-loaded status
    // of the one before it, which shows that the arguments are read before the status is
    // considered.
    answers.push_back(error("Error in reading the request 'VERIFY_EXPR_TLM1'.", "Error   : "));
    EXPECT_EQ(serve(names + "<VERIFY_EXPR_TLM1><EXPR>1</EXPR></VERIFY_EXPR_TLM1>\n"
                            "<VERIFY_EXPR_TLM1><OBJECT>p1</OBJECT><CLASS>pump</CLASS><EXPR>1</EXPR>"
                            "</VERIFY_EXPR_TLM1>\n"),
              answers_document(answers));
    // With a base loaded the same four replies are expected, so the name checks do not depend on
    // the status.
    EXPECT_EQ(serve_loaded(names), answers_document(name_answers));
}

TEST_F(ExpressionRequests, EvaluationNeedsAMode)
{
    // The first request is complete and is stopped by the missing mode. The second lacks OBJECT
    // and the third EXPR, and they report that instead, so here too the arguments come before the
    // mode.
    const std::string out = serve_loaded("<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>rate</EXPR>"
                                         "</EVALUATE_EXPR_TLM1>\n"
                                         "<EVALUATE_EXPR_TLM1><EXPR>rate</EXPR></EVALUATE_EXPR_TLM1>\n"
                                         "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT></EVALUATE_EXPR_TLM1>\n");
    // A missing argument gives two messages inside one answer, first the node and then the request
    // that could not be read.
    const auto missing = [](const char* argument) {
        return error(std::string("Node '") + argument + "' not found.", "Error   : ") +
               error("Error in reading the request 'EVALUATE_EXPR_TLM1'.", "Error   : ");
    };
    EXPECT_EQ(out, answers_document(
                       {status_error("NO_MODE", "BDC_VERIFIED", true), missing("OBJECT"), missing("EXPR")}));
}

} // namespace
