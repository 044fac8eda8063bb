// The list requests served by the built tlmp over the cooling-plant fixture:
// what each list answers, its filters, the class and object selections in
// front of it, and where each request checks the status against its
// arguments.
#include "tests/server/answer_tree.h"
#include "tests/server/fixture_session.h"

#include <gtest/gtest.h>

namespace {

using server_test::FixtureSession;
using server_test::tree;

// Sends batches of requests through one session and compares the whole answers document, so a
// lost, added or reordered answer fails a test as surely as a wrong value. The expected answers
// are written in a compact nested notation that tree() turns into answer text, and the strings
// below hold the pieces several lists share. Requests of one batch act on the same session, so a
// deletion is placed before the list that must show its effect. The tests run from a loaded plant,
// except the last, which mainly uses a session with nothing loaded.
class QueryRequests : public FixtureSession {};

// The reliability data of the pumps' failure: the class names its default
// model, the objects hold their own copy of the model's use.
const std::string stuck_data =
    "GROUP(NAME=mechanical),DEFAULT_MODEL=GLM,FIAB_MODELS(GLM(GAMMA=0,LAMBDA=0.001,MU=0.1))";
// Differs from stuck_data only by the absence of DEFAULT_MODEL. Keeping the two apart makes a list
// that answers the class's data for an object, or the reverse, fail.
const std::string object_data = "GROUP(NAME=mechanical),FIAB_MODELS(GLM(GAMMA=0,LAMBDA=0.001,MU=0.1))";
// Expected unchanged for the classes pump and tank and for the object p1, so a change here touches
// three lists.
const std::string working =
    "ATTRIBUT(NAME=working,EDITION=MODIFIABLE,ROLE=STANDARD,DOMAIN(TYPE=BOOLEEN),REINIT=FAUX,"
    "DEFAULT=TRUE)";
// Expected identically in the list of the class pump and in that of its object p1.
const std::string rate =
    "CONSTANT(NAME=rate,EDITION=MODIFIABLE,ROLE=STANDARD,DOMAIN(TYPE=REEL),DEFAULT=0.001)";
// The long form, as LIST_VARIABLES gives it among the other variables of the class.
const std::string stuck =
    "FAILURE(NAME=stuck,EDITION=MODIFIABLE,ROLE=STANDARD,DEFAULT=FALSE," + stuck_data + ")";
// The form of LIST_FAILURES, which leaves out EDITION and ROLE but keeps the reliability data.
const std::string stuck_alone = "FAILURE(NAME=stuck,DEFAULT=FALSE," + stuck_data + ")";
// The long form for an object: LIST_OBJECT_VARIABLES keeps EDITION and ROLE, with the object's own
// data.
const std::string object_stuck =
    "FAILURE(NAME=stuck,EDITION=MODIFIABLE,ROLE=STANDARD,DEFAULT=FALSE," + object_data + ")";
// The short form for an object, which LIST_FAILURES_OBJ answers.
const std::string object_stuck_alone = "FAILURE(NAME=stuck,DEFAULT=FALSE," + object_data + ")";

TEST_F(QueryRequests, KnowledgeBaseAndClassLists)
{
    // The class lists are asked for both a class that has entries and one that has none: component
    // has children and pump has not, pump has an interface and tank has not.
    const std::string out =
        serve_loaded("<LIST_STAGES/>\n<LIST_GROUPS/>\n<LIST_CLASSES/>\n<LIST_TERMINAL_CLASSES/>\n"
                     "<LIST_FATHERS_CLASSES><CLASS>pump</CLASS></LIST_FATHERS_CLASSES>\n"
                     "<LIST_CHILDREN_CLASSES><CLASS>component</CLASS></LIST_CHILDREN_CLASSES>\n"
                     "<LIST_CHILDREN_CLASSES><CLASS>pump</CLASS></LIST_CHILDREN_CLASSES>\n"
                     "<LIST_VARIABLES><CLASS>pump</CLASS></LIST_VARIABLES>\n"
                     "<LIST_VARIABLES><CLASS>tank</CLASS></LIST_VARIABLES>\n"
                     "<LIST_INTERFACES><CLASS>pump</CLASS></LIST_INTERFACES>\n"
                     "<LIST_INTERFACES><CLASS>tank</CLASS></LIST_INTERFACES>\n");
    // Answers pair with requests by position. The terminal classes are the listed ones without
    // children, so TALMEK and component drop out. The fathers of pump run from the root down to
    // the direct father. A known class with nothing to list answers the bare element and no error.
    EXPECT_EQ(
        out,
        answers_document(
            {tree("LIST_STAGES(STAGE=__ARBRE__,STAGE=first)"),
             tree("LIST_GROUPS(GROUP=mechanical,GROUP=hydraulic)"),
             tree("LIST_CLASSES(CLASS=TALMEK,CLASS=GLOBAL_TYPE_OBJ,CLASS=component,CLASS=pump,CLASS=tank)"),
             tree("LIST_TERMINAL_CLASSES(CLASS=GLOBAL_TYPE_OBJ,CLASS=pump,CLASS=tank)"),
             tree("LIST_FATHERS_CLASSES(CLASS=TALMEK,CLASS=component)"),
             tree("LIST_CHILDREN_CLASSES(CLASS=pump,CLASS=tank)"), tree("LIST_CHILDREN_CLASSES"),
             tree("LIST_VARIABLES(" + working + "," + rate + "," + stuck + ")"),
             tree("LIST_VARIABLES(" + working +
                  ",ATTRIBUT(NAME=level,EDITION=MODIFIABLE,ROLE=STANDARD,DOMAIN(TYPE=ENUM,ENUM_VALUE=full,"
                  "ENUM_VALUE=low,ENUM_VALUE=dry),REINIT=FAUX,DEFAULT='full'),"
                  "EFFECT(NAME=dry,EDITION=MODIFIABLE,ROLE=STANDARD))"),
             tree("LIST_INTERFACES(INTERFACE(NAME=feeds,ROLE=STANDARD,EDITION=MODIFIABLE,KIND=tank,"
                  "CARDINALITY_MIN=1,CARDINALITY_MAX=INFINI))"),
             tree("LIST_INTERFACES")}))
        << out;
}

// A FAILURE filter compares whole names, case included; one that names no
// failure gives an empty list, for the class and for its object alike.
TEST_F(QueryRequests, FailureListsAndTheirFilter)
{
    // Each case drives two requests, one for the class pump and one for the object p1, with the
    // same filter.
    struct CASE {
        // Raw XML pasted behind the CLASS or OBJECT element, so a case can also test the form of
        // the filter element itself.
        const char* filter_element;
        // Whether the failure stuck is expected, in the class's answer and in the object's alike.
        bool listed;
    };
    // The <FAILURE/> row shows that an element without text does not filter. The 'stuc' row rules
    // out a match on the beginning of a name.
    const CASE cases[] = {
        {"", true},
        {"<FAILURE/>", true},
        {"<FAILURE>stuck</FAILURE>", true},
        {"<FAILURE>rate</FAILURE>", false},  // a constant, no failure
        {"<FAILURE>Stuck</FAILURE>", false}, // case counts
        {"<FAILURE>stuc</FAILURE>", false},
    };
    std::string body;
    std::vector<std::string> answers;
    // Adds two requests and two answers per case, in the same order, so the six cases make twelve
    // answers to compare.
    for (const CASE& c : cases) {
        // The first filter is made a std::string because a literal and a char pointer cannot be
        // added. The second needs no conversion, as everything to its left is a string by then.
        body += "<LIST_FAILURES><CLASS>pump</CLASS>" + std::string(c.filter_element) + "</LIST_FAILURES>\n" +
                "<LIST_FAILURES_OBJ><OBJECT>p1</OBJECT>" + c.filter_element + "</LIST_FAILURES_OBJ>\n";
        // Both requests answer under the element LIST_FAILURES, the object's one too. They differ
        // only in the reliability data.
        answers.push_back(tree(c.listed ? "LIST_FAILURES(" + stuck_alone + ")" : "LIST_FAILURES"));
        answers.push_back(tree(c.listed ? "LIST_FAILURES(" + object_stuck_alone + ")" : "LIST_FAILURES"));
    }
    EXPECT_EQ(serve_loaded(body), answers_document(answers));
    // A failure that a request creates is listed with the object's variables.
    const std::string out = serve_loaded(
        "<CREATE_FAILURE><OBJECT>p1</OBJECT><VARIABLE>leak</VARIABLE></CREATE_FAILURE>\n"
        "<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT><VARIABLE>leak</VARIABLE></LIST_OBJECT_VARIABLES>\n");
    // Looks for the list inside the output, since the answer to the creation stands there as well.
    // The new failure has a default of FALSE and neither group nor models, because the request
    // gave none.
    EXPECT_TRUE(
        has(out, tree("LIST_VARIABLES(FAILURE(NAME=leak,EDITION=MODIFIABLE,ROLE=STANDARD,DEFAULT=FALSE))")))
        << out;
}

TEST_F(QueryRequests, ObjectsByClassDeducedAndDeleted)
{
    const std::string global = "CLASS(NAME=GLOBAL_TYPE_OBJ,OBJECT=GLOBAL_TYPE_OBJ)";
    const std::string plant = "CLASS(NAME=component,OBJECT=plant)";
    const std::string pumps = "CLASS(NAME=pump,OBJECT=p1,OBJECT=p2)";
    const std::string tank = "CLASS(NAME=tank,OBJECT=basin)";
    // Selecting component also brings the objects of pump and tank, as the class selection
    // includes subclasses. An unknown class is an error, not an empty list. The deletion comes
    // after the full lists, which still need p2.
    const std::string out =
        serve_loaded("<LIST_OBJECTS/>\n<LIST_OBJECTS><CLASS/></LIST_OBJECTS>\n"
                     "<LIST_OBJECTS><CLASS>component</CLASS></LIST_OBJECTS>\n"
                     "<LIST_OBJECTS><CLASS>tank</CLASS></LIST_OBJECTS>\n"
                     "<LIST_OBJECTS><DEDUCED_OBJECT>FALSE</DEDUCED_OBJECT></LIST_OBJECTS>\n"
                     "<LIST_OBJECTS><CLASS>valve</CLASS></LIST_OBJECTS>\n"
                     "<DELETE_OBJECT><OBJECT>p2</OBJECT></DELETE_OBJECT>\n"
                     "<LIST_OBJECTS><CLASS>pump</CLASS></LIST_OBJECTS>\n");
    EXPECT_EQ(out,
              answers_document({tree("LIST_OBJECTS(" + global + "," + plant + "," + pumps + "," + tank + ")"),
                                tree("LIST_OBJECTS(" + global + "," + plant + "," + pumps + "," + tank + ")"),
                                tree("LIST_OBJECTS(" + plant + "," + pumps + "," + tank + ")"),
                                tree("LIST_OBJECTS(" + tank + ")"), tree("LIST_OBJECTS"),
                                error("The class 'valve' is not defined.", "Error   : "),
                                info("Info    : The object 'p2' successfully deleted "),
                                tree("LIST_OBJECTS(CLASS(NAME=pump,OBJECT=p1))")}))
        << out;
}

TEST_F(QueryRequests, VariablesAndInterfacesOfAnObject)
{
    // The filters name things that exist elsewhere: level belongs to tank, so p1 answers an empty
    // list. The inverse lists go the other way, from basin to the objects whose interface holds
    // it. Only the unknown object p9 gives an error.
    const std::string out = serve_loaded(
        "<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT></LIST_OBJECT_VARIABLES>\n"
        "<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT><VARIABLE>working</VARIABLE></LIST_OBJECT_VARIABLES>\n"
        "<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT><VARIABLE>level</VARIABLE></LIST_OBJECT_VARIABLES>\n"
        "<LIST_OBJECT_INTERFACES><OBJECT>p1</OBJECT></LIST_OBJECT_INTERFACES>\n"
        "<LIST_OBJECT_INTERFACES><OBJECT>p1</OBJECT><INTERFACE>fills</INTERFACE></LIST_OBJECT_INTERFACES>\n"
        "<LIST_OBJECT_INTERFACES><OBJECT>basin</OBJECT></LIST_OBJECT_INTERFACES>\n"
        "<LIST_INVERSES_INTERFACES><OBJECT>basin</OBJECT></LIST_INVERSES_INTERFACES>\n"
        "<LIST_INVERSES_INTERFACES><OBJECT>basin</OBJECT><INTERFACE>feeds</INTERFACE>"
        "</LIST_INVERSES_INTERFACES>\n"
        "<LIST_INVERSES_INTERFACES><OBJECT>p1</OBJECT><INTERFACE>feeds</INTERFACE>"
        "</LIST_INVERSES_INTERFACES>\n"
        "<LIST_INVERSES_INTERFACES><OBJECT>basin</OBJECT><INTERFACE>no_such_name</INTERFACE>"
        "</LIST_INVERSES_INTERFACES>\n"
        "<LIST_OBJECT_VARIABLES><OBJECT>p9</OBJECT></LIST_OBJECT_VARIABLES>\n");
    // One entry per object that points at basin. Filtering on feeds changes nothing, as both pumps
    // reach basin through that interface.
    const std::string feeders = "OBJECT(NAME=p1,INTERFACE=feeds),OBJECT(NAME=p2,INTERFACE=feeds)";
    EXPECT_EQ(out,
              answers_document(
                  {tree("LIST_VARIABLES(" + working + "," + rate + "," + object_stuck + ")"),
                   tree("LIST_VARIABLES(" + working + ")"), tree("LIST_VARIABLES"),
                   tree("LIST_INTERFACES(INTERFACE(NAME=feeds,EDITION=MODIFIABLE,KIND=tank,CARDINALITY_MIN=1,"
                        "CARDINALITY_MAX=INFINI,OBJECT=basin))"),
                   tree("LIST_INTERFACES"), tree("LIST_INTERFACES"),
                   tree("LIST_INVERSES_INTERFACES(" + feeders + ")"),
                   tree("LIST_INVERSES_INTERFACES(" + feeders + ")"), tree("LIST_INVERSES_INTERFACES"), "",
                   error("The object 'p9' is not defined.", "Error   : ")}))
        << out;
}

// Per list request: its answer before any knowledge base is loaded (status
// 2), which tells whether the status check comes before or after the
// arguments, and whether a missing argument is a request error.
TEST_F(QueryRequests, StatusCheckAgainstMissingArguments)
{
    const std::string refused = status_error("NO_MODE", "BDC_NOT_LOADED");
    // Builds the two errors in the order they are answered: for CLASS and LIST_VARIABLES, first
    // "Node 'CLASS' not found.", then "Error in reading the request 'LIST_VARIABLES'."
    const auto missing = [](const char* argument, const char* tag) {
        return error(std::string("Node '") + argument + "' not found.", "Error   : ") +
               error(std::string("Error in reading the request '") + tag + "'.", "Error   : ");
    };
    struct CASE {
        std::string request;
        std::string answer;
    };
    // Where a request must name a class or object, the missing argument is reported before the
    // status. The two LIST_VARIABLES rows show both sides: without CLASS it reports the node, with
    // CLASS=pump it reaches the status check and is refused.
    const CASE cases[] = {
        {"<LIST_STAGES/>", refused},
        {"<LIST_GROUPS/>", refused},
        {"<LIST_CLASSES/>", refused},
        {"<LIST_TERMINAL_CLASSES/>", refused},
        {"<LIST_OBJECTS/>", refused},
        {"<LIST_FATHERS_CLASSES/>", missing("CLASS", "LIST_FATHERS_CLASSES")},
        {"<LIST_CHILDREN_CLASSES/>", missing("CLASS", "LIST_CHILDREN_CLASSES")},
        {"<LIST_VARIABLES/>", missing("CLASS", "LIST_VARIABLES")},
        {"<LIST_VARIABLES><CLASS>pump</CLASS></LIST_VARIABLES>", refused},
        {"<LIST_INTERFACES/>", missing("CLASS", "LIST_INTERFACES")},
        {"<LIST_FAILURES><FAILURE>stuck</FAILURE></LIST_FAILURES>", missing("CLASS", "LIST_FAILURES")},
        {"<LIST_OBJECT_VARIABLES><VARIABLE>working</VARIABLE></LIST_OBJECT_VARIABLES>",
         missing("OBJECT", "LIST_OBJECT_VARIABLES")},
        {"<LIST_OBJECT_VARIABLES><OBJECT>p1</OBJECT></LIST_OBJECT_VARIABLES>", refused},
        {"<LIST_FAILURES_OBJ/>", missing("OBJECT", "LIST_FAILURES_OBJ")},
        {"<LIST_OBJECT_INTERFACES/>", missing("OBJECT", "LIST_OBJECT_INTERFACES")},
        {"<LIST_INVERSES_INTERFACES/>", missing("OBJECT", "LIST_INVERSES_INTERFACES")},
    };
    std::string body;
    std::vector<std::string> answers;
    for (const CASE& c : cases) {
        body += c.request + "\n";
        answers.push_back(c.answer);
    }
    // Uses serve and not serve_loaded, since a loaded knowledge base would make the refusals
    // disappear.
    EXPECT_EQ(serve(body), answers_document(answers));
    // A missing argument is a request error in a verified session too.
    EXPECT_EQ(serve_loaded("<LIST_VARIABLES/>\n"), answers_document({missing("CLASS", "LIST_VARIABLES")}));
}

} // namespace
