// The editing requests served by the built tlmp: for every tag, the status it
// needs and where its check sits against a missing argument (and so whether
// the loop adds XML_request_error); then one session over the cooling plant
// whose answers show each edit committed or discarded for the requests that
// follow it.
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using test_common::slurp;

const std::string fixture = TLM_TEST_DATA "/kb/";

class EditRequests : public ::testing::Test {
protected:
    EditRequests()
    {
        for (const char* name : {"cooling.tk", "cooling_study.tk"})
            tlmp_.write(name, slurp(fixture + name));
    }
    // Serves the requests in batch, English messages, answers on standard
    // output; with loaded, on the fixture's base and study (status 5).
    std::string serve(const std::string& body, bool loaded)
    {
        tlmp_.write("req.xml", requests(body));
        std::vector<std::string> args{"-lang", "english", "-testxml", "req.xml", "-answer", "_"};
        if (loaded)
            args.insert(args.end(), {"cooling.tk", "-bdf", "cooling_study.tk"});
        // 1 when a request failed, as many here mean to.
        const int code = tlmp_.run(args);
        EXPECT_TRUE(code == 0 || code == 1) << code << tlmp_.err();
        return tlmp_.out();
    }

    TlmpRunner tlmp_;
};

std::string error_of(const std::string& label) { return error(label, "Error   : "); }
std::string info_of(const std::string& label) { return info("Info    : " + label); }
// An error under the contexts of the interface control of p2's feeds.
std::string feeds_error(const std::string& label)
{
    std::string item;
    for (const auto& [line, text] : {std::pair{"6", "object p2"}, std::pair{"8", "interface feeds"}})
        item +=
            std::string("\t\t\t<ERROR_ITEM>\n\t\t\t\t<FILENAME>cooling_study.tk</FILENAME>\n\t\t\t\t<LINE>") +
            line + "</LINE>\n\t\t\t\t<TEXT_ERROR>During the control of the " + text +
            ",</TEXT_ERROR>\n\t\t\t</ERROR_ITEM>\n";
    std::string e = error_of(label);
    return e.insert(e.rfind("\t\t</ERROR>"), item);
}

const std::string not_loaded =
    error_of(" STATUS ERROR : \n\t\t\t Mode Status : NO_MODE, \n\t\t\t BDC status : BDC_NOT_LOADED");

std::string not_found(const char* node) { return error_of(std::string("Node '") + node + "' not found."); }
std::string request_error(const char* tag)
{
    return error_of(std::string("Error in reading the request '") + tag + "'.");
}

// Where a request checks the status against its missing argument.
enum class CHECK {
    first,          // before reading anything: a refused status hides the missing argument
    after,          // after reading: a missing argument is a request error in any status
    before_failing, // after reading, but a missing argument fails only once the status passed
};

struct TAG_CASE {
    const char* tag;
    std::string full;    // every required argument
    std::string missing; // one required argument left out
    const char* absent;  // its name
    CHECK check;
};

std::string request(const char* tag, const std::string& body)
{
    return std::string("<") + tag + ">" + body + "</" + tag + ">\n";
}

TEST_F(EditRequests, StatusAndMissingArgumentOfEachTag)
{
    const std::string object = "<OBJECT>p1</OBJECT>";
    const TAG_CASE cases[] = {
        {"CREATE_OBJECT", "<OBJECT>p9</OBJECT><CLASS>pump</CLASS>", "<OBJECT>p9</OBJECT>", "CLASS",
         CHECK::first},
        {"DELETE_OBJECT", "<OBJECT>p9</OBJECT>", "", "OBJECT", CHECK::after},
        {"MODIFY_NAME_OBJECT", "<OLD_NAME>p9</OLD_NAME><NEW_NAME>p8</NEW_NAME>", "<OLD_NAME>p9</OLD_NAME>",
         "NEW_NAME", CHECK::after},
        {"MODIFY_NAME_VARIABLE", object + "<OLD_NAME>a</OLD_NAME><NEW_NAME>b</NEW_NAME>",
         object + "<NEW_NAME>b</NEW_NAME>", "OLD_NAME", CHECK::after},
        {"DELETE_VARIABLE", object + "<VARIABLE>a</VARIABLE>", "<VARIABLE>a</VARIABLE>", "OBJECT",
         CHECK::after},
        {"CREATE_ATTRIBUT", object + "<VARIABLE>a</VARIABLE>", object, "VARIABLE", CHECK::after},
        {"CREATE_CONSTANT", object + "<VARIABLE>a</VARIABLE>", object, "VARIABLE", CHECK::after},
        {"CREATE_EFFECT", object + "<VARIABLE>a</VARIABLE>", object, "VARIABLE", CHECK::after},
        {"CREATE_FAILURE", object + "<VARIABLE>a</VARIABLE>", "<VARIABLE>a</VARIABLE>", "OBJECT",
         CHECK::after},
        {"SET_VARIABLE", object + "<VARIABLE>a</VARIABLE>", object, "VARIABLE", CHECK::after},
        {"DELETE_OBJECT_INTERFACE", object + "<INTERFACE>feeds</INTERFACE>", object, "INTERFACE",
         CHECK::after},
        {"REPLACE_OBJECT_INTERFACE", object + "<INTERFACE>feeds</INTERFACE>", "<INTERFACE>feeds</INTERFACE>",
         "OBJECT", CHECK::after},
        {"ADD_OBJECT_INTERFACE", object + "<INTERFACE>feeds</INTERFACE>", object, "INTERFACE", CHECK::after},
        {"SET_FAILURE", object + "<FAILURE>stuck</FAILURE>", object, "FAILURE", CHECK::before_failing},
    };
    std::string body;
    std::vector<std::string> unloaded, loaded;
    for (const TAG_CASE& c : cases) {
        body += request(c.tag, c.full) + request(c.tag, c.missing);
        unloaded.push_back(not_loaded);
        switch (c.check) {
        case CHECK::first:
            unloaded.push_back(not_loaded);
            break;
        case CHECK::after:
            unloaded.push_back(not_found(c.absent) + request_error(c.tag));
            break;
        case CHECK::before_failing:
            unloaded.push_back(not_found(c.absent) + not_loaded);
            break;
        }
        loaded.push_back("");
        loaded.push_back(not_found(c.absent) + request_error(c.tag));
    }
    EXPECT_EQ(serve(body, false), answers_document(unloaded));

    // Loaded, only the missing arguments are compared: the full requests
    // answer what their edits do.
    const std::string served = serve(body, true);
    size_t at = 0;
    for (size_t i = 0; i < loaded.size(); ++i) {
        at = served.find("\t<ANSWER", at);
        ASSERT_NE(at, std::string::npos) << i;
        const size_t end =
            served.find(served.compare(at, 10, "\t<ANSWER/>") == 0 ? "/>\n" : "\t</ANSWER>\n", at);
        const std::string answer = served.substr(at, end - at);
        at = end;
        if (i % 2 == 1)
            EXPECT_EQ(answer, "\t<ANSWER>\n" + loaded[i]) << cases[i / 2].tag;
        else
            EXPECT_FALSE(answer.find("Error in reading the request") != std::string::npos ||
                         answer.find("STATUS ERROR") != std::string::npos)
                << cases[i / 2].tag << answer;
    }
}

TEST_F(EditRequests, EditsCommittedOrDiscardedForTheRequestsThatFollow)
{
    const std::string body =
        // A variable made twice: the first stays.  A refused domain leaves none.
        request("CREATE_ATTRIBUT", "<OBJECT>p1</OBJECT><VARIABLE>speed</VARIABLE><DOMAIN><TYPE>ENUM</TYPE>"
                                   "<ENUM_VALUE>slow</ENUM_VALUE><ENUM_VALUE>fast</ENUM_VALUE></DOMAIN>") +
        request("CREATE_ATTRIBUT", "<OBJECT>p1</OBJECT><VARIABLE>speed</VARIABLE>") +
        request("CREATE_CONSTANT",
                "<OBJECT>p1</OBJECT><VARIABLE>k</VARIABLE><DOMAIN><TYPE>COMPLEX</TYPE></DOMAIN>") +
        request("CREATE_CONSTANT",
                "<OBJECT>p1</OBJECT><VARIABLE>k</VARIABLE><DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
        // The failed edit sets no label: the label of the next one is no second label.
        request("SET_VARIABLE",
                "<OBJECT>p1</OBJECT><VARIABLE>speed</VARIABLE><ROLE>ODD</ROLE><LABEL>first</LABEL>") +
        request("SET_VARIABLE", "<OBJECT>p1</OBJECT><VARIABLE>speed</VARIABLE><DEFAULT>'fast'</DEFAULT>"
                                "<LABEL>second</LABEL><REINIT>FAUX</REINIT><EDITION>MANDATORY</EDITION>") +
        // Renamed, the variable answers to its new name only.
        request("MODIFY_NAME_VARIABLE",
                "<OBJECT>p1</OBJECT><OLD_NAME>k</OLD_NAME><NEW_NAME>gain</NEW_NAME>") +
        request("DELETE_VARIABLE", "<OBJECT>p1</OBJECT><VARIABLE>k</VARIABLE>") +
        request("DELETE_VARIABLE", "<OBJECT>p1</OBJECT><VARIABLE>gain</VARIABLE>") +
        // An object made, renamed, linked and deleted.
        request("CREATE_OBJECT", "<OBJECT>pool</OBJECT><CLASS>tank</CLASS>") +
        request("MODIFY_NAME_OBJECT", "<OLD_NAME>pool</OLD_NAME><NEW_NAME>pond</NEW_NAME>") +
        request("ADD_OBJECT_INTERFACE", "<OBJECT>p2</OBJECT><INTERFACE>feeds</INTERFACE>"
                                        "<INT_OBJECT>pool</INT_OBJECT>") +
        request("ADD_OBJECT_INTERFACE", "<OBJECT>p2</OBJECT><INTERFACE>feeds</INTERFACE>"
                                        "<INT_OBJECT>pond</INT_OBJECT>") +
        request("ADD_OBJECT_INTERFACE", "<OBJECT>p2</OBJECT><INTERFACE>feeds</INTERFACE>"
                                        "<INT_OBJECT>pond</INT_OBJECT>") +
        request("REPLACE_OBJECT_INTERFACE", "<OBJECT>p2</OBJECT><INTERFACE>feeds</INTERFACE>"
                                            "<INT_OBJECT>pond</INT_OBJECT><INT_OBJECT>p1</INT_OBJECT>") +
        request("DELETE_OBJECT_INTERFACE", "<OBJECT>p2</OBJECT><INTERFACE>feeds</INTERFACE>"
                                           "<INT_OBJECT>pond</INT_OBJECT>") +
        request("DELETE_OBJECT", "<OBJECT>pond</OBJECT>") +
        request("DELETE_OBJECT", "<OBJECT>pond</OBJECT>") +
        // A failure and its reliability data.
        request("CREATE_FAILURE", "<OBJECT>p2</OBJECT><VARIABLE>leak</VARIABLE>") +
        request("SET_FAILURE",
                "<OBJECT>p2</OBJECT><FAILURE>leak</FAILURE><DEFAULT_MODEL>GLM</DEFAULT_MODEL>"
                "<REPLACE_FAILURE>stuck</REPLACE_FAILURE>"
                "<LIST_GROUPS><GROUP>mechanical</GROUP></LIST_GROUPS><FIAB_MODELS>"
                "<GLM><GAMMA>0.0</GAMMA><LAMBDA>1.0e-4</LAMBDA><MU>0.2</MU></GLM></FIAB_MODELS>") +
        request("SET_FAILURE",
                "<OBJECT>p2</OBJECT><FAILURE>leak</FAILURE><FIAB_MODELS><GLM><ALPHA>1.0</ALPHA>"
                "</GLM></FIAB_MODELS>");
    const std::string feeds_modified = info_of("The interface feeds objects successfully modified");
    const std::string out = serve(body, true);
    EXPECT_EQ(answers_document({
                  info_of("The variable 'speed' successfully created"),
                  error_of("The object p1 has an attribute already named speed."),
                  error_of("The domain 'COMPLEX' type is unsuitable."),
                  info_of("The variable 'k' successfully created"),
                  error_of("The ROLE value 'ODD' is unsuitable."),
                  info_of("The variable 'speed' successfully modified"),
                  info_of("The variable 'k' successfully renamed in 'gain'"),
                  error_of("The object p1 has no attribute k."),
                  info_of("The variable 'gain' successfully deleted"),
                  info_of("Object 'pool' successfully created "),
                  info_of("The object name 'pool' successfully modified"),
                  // Known to the name table, the old name fails in the control.
                  feeds_error("The object pool is not defined in model"),
                  feeds_modified,
                  error_of("The object 'pond' has already been defined in the interface feeds"),
                  feeds_error("The object p1 has not a suitable class for the interface feeds kind.\n"
                              "\tRequired class : tank\n\tResulted class : pump"),
                  feeds_modified,
                  info_of("The object 'pond' successfully deleted "),
                  error_of("The object 'pond' is not defined."),
                  info_of("The variable 'leak' successfully created"),
                  info_of("The variable 'leak' successfully modified"),
              }),
              out.substr(0, out.rfind("\t<ANSWER>")) + "</ANSWERS>\n");
    // A parameter that the model does not have fails the verification of the copy.
    EXPECT_NE(
        out.find("The class 'GLM' model doesn't accept the parameter 'ALPHA'.", out.rfind("\t<ANSWER>")),
        std::string::npos);
}

} // namespace
