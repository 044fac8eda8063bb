// Editing the knowledge base by requests, served in process on the cooling
// plant's study so that the test can read what each edit left in the study:
// objects created, renamed and deleted with their refusals, variables created
// with their domains, modified through a working copy that is committed only
// when every setter succeeded and the copy verified, renamed and deleted;
// interface contents replaced, added to and removed from; reliability data of
// failures; and the editing context, which no request inherits.
#include "server/study/kb_edit.h"

#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/xml/xml_node.h"
#include "tests/server/loaded_study.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_common::slurp;
using test_common::spit;

// Edits are reached in two ways. Most tests send XML through serve() and answers(), while a few
// call the edit_* functions directly and read their messages with messages(). The static helpers
// then look into study() by name, so a check sees what an edit left there and not just what the
// answer claims.
class KbEdit : public server_test::LoadedStudy {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the helpers below need its loaded study.
        LoadedStudy::SetUp();
        handler_.read_parameters(nullptr);
        handler_.set_answer_path("answers.xml");
        // The expected texts throughout are the English ones, prefixes included, so the language
        // must be set before any request is served.
        handler_.set_language("english");
        // Reading the messages also empties them; this call drops what the setup produced, so that
        // a later messages() returns just the test's own.
        messages();
    }
    // Serves the requests; the answers document.
    std::string serve(const std::string& body)
    {
        spit("req.xml", requests(body));
        // A refused edit is not a failure of the run: process_requests is expected to return false
        // here even when the answers hold errors. EXPECT is used because ASSERT needs a function
        // returning void.
        EXPECT_FALSE(handler_.process_requests("req.xml"));
        return slurp("answers.xml");
    }
    // The answers of the requests, each request's answer elements in order.
    std::vector<std::string> answers(const std::string& body)
    {
        const std::string document = serve(body);
        std::vector<std::string> out;
        // The opening line is 10 characters long, as is the empty form with its slash but without
        // its newline, which is why the 10 below fits that form.
        const std::string open = "\t<ANSWER>\n", close = "\t</ANSWER>\n";
        // The search leaves out the closing bracket so that it stops at both forms, the empty
        // element and the one with content.
        for (size_t at = 0; (at = document.find("\t<ANSWER", at)) != std::string::npos;) {
            if (document.compare(at, 10, "\t<ANSWER/>") == 0) {
                // An empty answer still takes a place, which keeps out[i] aligned with the i-th
                // request.
                out.emplace_back();
                at += 10;
                continue;
            }
            const size_t end = document.find(close, at);
            // The text kept runs from after the opening line to before the tab of the closing one.
            // It is therefore a plain sequence of message lines, comparable with info_of() and
            // error_of() results joined by +.
            out.push_back(document.substr(at + open.size(), end - at - open.size()));
            at = end + close.size();
        }
        return out;
    }
    static TLM1_OBJECT* object(const char* name)
    {
        // Id 0 means the name is not in the name table, so it is never passed on to find_object. A
        // name that is known but belongs to no object also ends up as null.
        const uint32_t id = study().names.find(name);
        return id != 0 ? study().find_object(id) : nullptr;
    }
    static TLM1_VARIABLE* variable(const char* object_name, const char* name)
    {
        // A missing object, an unknown name and a variable the object lacks all give null, so
        // tests can assert absence with this helper. Variables inherited from the class are found
        // too, such as rate on p1.
        TLM1_OBJECT* o = object(object_name);
        const uint32_t id = study().names.find(name);
        return o != nullptr && id != 0 ? o->variables.find(id) : nullptr;
    }
    // The names of an object's content of the interface, in order.
    static std::vector<std::string> content(const char* object_name, const char* interface)
    {
        std::vector<std::string> names;
        // Neither lookup is checked for null: the object and its interface must exist when this is
        // called.
        const TLM0_INTERFACE* c = object(object_name)->interfaces.find(study().names.find(interface));
        // Elements are numbered from 1, so the loop includes nb_cur() itself.
        for (uint32_t i = 1; i <= c->objects().nb_cur(); ++i)
            names.push_back(text(*c->objects().element(i)));
        return names;
    }
    static std::string value_text(const TLM1_VARIABLE& v)
    {
        // The value is held as the index of an expression node, and 0 stands for no value.
        if (v.value.read == 0)
            return "";
        // The text is rebuilt from the expression tree, so comparing it with "2.5" checks the
        // parsed value and not a stored copy of the request.
        const ZSTRING shown =
            TLM1_EXPRESSION_TAB::expression_text(study().expressions.node(v.value.read), &study().names);
        // An empty ZSTRING is answered separately, because building a std::string from a null
        // pointer is undefined.
        return shown.empty() ? "" : shown.text();
    }
    static std::string info_of(const std::string& label) { return info("Info    : " + label); }
    static std::string error_of(const std::string& label) { return error(label, "Error   : "); }

    // GoogleTest builds a new fixture object for each test, so the handler's own settings start
    // afresh and SetUp has to give them again.
    MESSAGE_HANDLER handler_{dispatch_request};
};

// Builds one creation request, with the tag naming the kind of variable. The arguments go in
// unescaped, so they must hold no XML markup except domain, which is a ready-made element or empty
// to send none.
std::string create(const char* tag, const char* object, const char* variable, const std::string& domain = "")
{
    return std::string("<") + tag + "><OBJECT>" + object + "</OBJECT><VARIABLE>" + variable + "</VARIABLE>" +
           domain + "</" + tag + ">\n";
}

// The parts are raw XML elements placed after the names. All parts of one call belong to a single
// edit, so they are committed or discarded together.
std::string set(const char* object, const char* variable, const std::string& parts)
{
    return std::string("<SET_VARIABLE><OBJECT>") + object + "</OBJECT><VARIABLE>" + variable + "</VARIABLE>" +
           parts + "</SET_VARIABLE>\n";
}

const std::string speed_domain =
    "<DOMAIN><TYPE>ENUM</TYPE><ENUM_VALUE>slow</ENUM_VALUE><ENUM_VALUE>fast</ENUM_VALUE>"
    "<ENUM_VALUE>off</ENUM_VALUE></DOMAIN>";

TEST_F(KbEdit, CreatedVariablesTakeTheirKindDomainAndOrigin)
{
    // The requests share one document and are served in order, so later ones see the earlier
    // results: the sixth repeats the first and is refused because speed exists by then.
    const std::vector<std::string> out =
        answers(create("CREATE_ATTRIBUT", "p1", "speed", speed_domain) +
                create("CREATE_ATTRIBUT", "p2", "gear",
                       "<DOMAIN><TYPE>ENUMERE</TYPE><ENUM_VALUE>slow</ENUM_VALUE></DOMAIN>"
                       "<DOMAIN><ENUM_VALUE>fast</ENUM_VALUE><ENUM_VALUE>off</ENUM_VALUE></DOMAIN>") +
                create("CREATE_CONSTANT", "p1", "k", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
                create("CREATE_EFFECT", "basin", "overflow", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
                create("CREATE_FAILURE", "basin", "crack", "<DOMAIN><TYPE>ENTIER</TYPE></DOMAIN>") +
                create("CREATE_ATTRIBUT", "p1", "speed", speed_domain) +
                create("CREATE_ATTRIBUT", "p1", "rate", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
                create("CREATE_ATTRIBUT", "p1", "two words", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
                create("CREATE_ATTRIBUT", "p1", "size", "<DOMAIN><TYPE>STRING</TYPE></DOMAIN>") +
                create("CREATE_ATTRIBUT", "p1", "size", "") + create("CREATE_ATTRIBUT", "ghost", "size", ""));
    // The indexing below relies on this count, so a mismatch ends the test here.
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[0], info_of("The variable 'speed' successfully created"));
    EXPECT_EQ(out[4], info_of("The variable 'crack' successfully created"));
    EXPECT_EQ(out[5], error_of("The object p1 has an attribute already named speed."));
    // rate was never created on p1; it comes from the class pump, and an inherited name counts as
    // taken.
    EXPECT_EQ(out[6], error_of("The object p1 has an attribute already named rate."));
    // The answers are compared as raw XML, hence the escaped quotes around the name.
    EXPECT_EQ(out[7], error_of("The string &quot;two words&quot; isn't a TALMEK ID"));
    EXPECT_EQ(out[8], error_of("The domain 'STRING' type is unsuitable."));
    // Without a domain the verification refuses the copy: nothing is declared.
    EXPECT_TRUE(has(out[9], "The variable size domain is not defined.")) << out[9];
    EXPECT_EQ(out[10], error_of("The object 'ghost' is not defined."));

    const TLM1_VARIABLE* speed = variable("p1", "speed");
    // gear gave its values in two DOMAIN elements, the second without a TYPE. It can share the
    // domain of speed only if both elements were gathered into one list, slow, fast, off, and
    // ENUMERE was taken like ENUM.
    const TLM1_VARIABLE* gear = variable("p2", "gear");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(speed->kind, VARIABLE_ATTRIBUTE);
    // Enumerated domains are numbered from this constant upwards, so the test asks for the range
    // and not for an exact number.
    EXPECT_GE(speed->domain(), DOMAIN_FIRST_ENUMERATED);
    EXPECT_EQ(study().domains.values(speed->domain())->nb_cur(), 3u);
    EXPECT_EQ(gear->domain(), speed->domain()); // the same values share one domain
    EXPECT_EQ(speed->file, origin_name());
    EXPECT_EQ(speed->line, 0u);
    EXPECT_STREQ(text(speed->owner), "p1");
    EXPECT_EQ(variable("p1", "k")->kind, VARIABLE_CONSTANT);
    EXPECT_EQ(variable("p1", "k")->domain(), DOMAIN_REAL);
    // Effects and failures read no domain: they are boolean.
    EXPECT_EQ(variable("basin", "overflow")->domain(), DOMAIN_BOOLEAN);
    EXPECT_EQ(variable("basin", "crack")->domain(), DOMAIN_BOOLEAN);
    EXPECT_EQ(variable("basin", "crack")->kind, VARIABLE_FAILURE);
    // Both attempts at size were refused, one for its domain type and one for having no domain,
    // and neither may leave a half-made variable behind.
    EXPECT_EQ(variable("p1", "size"), nullptr);
    EXPECT_EQ(variable("p1", "two words"), nullptr);
    EXPECT_EQ(variable("p1", "rate")->origin, study().names.find("pump")); // still the class's
}

TEST_F(KbEdit, SetVariableCommitsOnlyWhenEverySetterSucceeded)
{
    serve(create("CREATE_CONSTANT", "p1", "k", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>"));
    std::vector<std::string> out = answers(
        set("p1", "k",
            "<DEFAULT>2.5</DEFAULT><ROLE>CONCEPTION</ROLE><LABEL>gain</LABEL><EDITION>VISIBLE</EDITION>"));
    EXPECT_EQ(out[0], info_of("The variable 'k' successfully modified"));
    TLM1_VARIABLE* k = variable("p1", "k");
    EXPECT_EQ(value_text(*k), "2.5");
    EXPECT_EQ(k->role, ROLE_DESIGN);
    EXPECT_STREQ(text(k->label), "gain");
    // Kept to be compared later, when an edit that gives no EDITION must leave it as it is.
    const uint8_t edition = k->edition;

    // An unknown role: the label is still set on the copy, and every setter
    // runs, but the whole edit is discarded.
    out = answers(set("p1", "k",
                      "<DEFAULT>7.0</DEFAULT><ROLE>SIMPLE</ROLE><REINIT>true</REINIT><LABEL>other</LABEL>"
                      "<EDITION>SOMETIMES</EDITION>"));
    // The errors follow the order of the elements ROLE, REINIT, EDITION. The valid DEFAULT and
    // LABEL add no text, and the exact comparison also rules out a success line.
    EXPECT_EQ(out[0], error_of("The ROLE value 'SIMPLE' is unsuitable.") +
                          error_of("The reinitialisation 'true' is unsuitable.") +
                          error_of("The edition value 'SOMETIMES' is unsuitable."));
    // The variable is looked up again after each edit, so the checks do not depend on the old
    // pointer surviving a commit.
    k = variable("p1", "k");
    EXPECT_EQ(value_text(*k), "2.5");
    EXPECT_STREQ(text(k->label), "gain");
    EXPECT_EQ(k->role, ROLE_DESIGN);

    // A value that does not parse, or of the wrong domain, fails the same way.
    for (const char* value : {"2.5 +", "'slow'", "working"}) {
        out = answers(set("p1", "k", std::string("<DEFAULT>") + value + "</DEFAULT><LABEL>third</LABEL>"));
        EXPECT_FALSE(has(out[0], "successfully modified")) << value << out[0];
        EXPECT_EQ(value_text(*variable("p1", "k")), "2.5") << value;
        EXPECT_STREQ(text(variable("p1", "k")->label), "gain") << value;
    }

    // A label alone changes the label only: the role, the edition, the value
    // and the domain stay (an empty DEFAULT is no DEFAULT).
    out = answers(set("p1", "k", "<DEFAULT></DEFAULT><ROLE/><LABEL>third</LABEL>"));
    EXPECT_EQ(out[0], info_of("The variable 'k' successfully modified"));
    k = variable("p1", "k");
    EXPECT_STREQ(text(k->label), "third");
    EXPECT_EQ(k->role, ROLE_DESIGN);
    EXPECT_EQ(k->edition, edition);
    EXPECT_EQ(value_text(*k), "2.5");
    EXPECT_EQ(k->domain(), DOMAIN_REAL);
    EXPECT_EQ(k->file, origin_name());

    // A domain given replaces the domain.
    serve(set("p1", "k", "<DOMAIN><TYPE>ENTIER</TYPE></DOMAIN><DEFAULT>3</DEFAULT>"));
    EXPECT_EQ(variable("p1", "k")->domain(), DOMAIN_INTEGER);
    EXPECT_EQ(value_text(*variable("p1", "k")), "3");
}

TEST_F(KbEdit, SettersOfTheWorkingCopy)
{
    // Creation and edit travel together: the second request finds the variable the first one has
    // just committed. French and English words are mixed on purpose, as both forms are accepted
    // for DEFAULT and REINIT.
    serve(create("CREATE_ATTRIBUT", "p1", "on", "<DOMAIN><TYPE>BOOLEEN</TYPE></DOMAIN>") +
          set("p1", "on", "<DEFAULT>TRUE</DEFAULT><REINIT>VRAI</REINIT><EDITION>NOT VISIBLE</EDITION>"));
    TLM1_VARIABLE* on = variable("p1", "on");
    // Comparing node indexes shows that TRUE refers to the shared literal node and not to a new
    // node with the same text.
    EXPECT_EQ(on->value.read, study().expressions.true_node().index()); // the standard literal
    EXPECT_EQ(on->reinitialisation, REINIT_TRUE);
    // Only this flag is tested; the mask ignores the other bits of the edition.
    EXPECT_EQ(on->edition & EDITION_NOT_VISIBLE, EDITION_NOT_VISIBLE);
    serve(set("p1", "on", "<DEFAULT>FAUX</DEFAULT><REINIT>FALSE</REINIT>"));
    EXPECT_EQ(variable("p1", "on")->value.read, study().expressions.false_node().index());
    EXPECT_EQ(variable("p1", "on")->reinitialisation, REINIT_FALSE);

    // The setter itself clears the value on an empty text, as the domain
    // setter leaves the domain on an empty word.
    ASSERT_TRUE(edit_select_object("p1", nullptr));
    ASSERT_TRUE(edit_select_variable("on", true, VARIABLE_NO_KIND));
    EXPECT_TRUE(set_pending_domain("", BLOCTAB<ZSTRING>(1)));
    EXPECT_TRUE(edit_set_default(""));
    // Ending the object request is what commits the working copy; until then the setters have
    // changed the copy alone.
    EXPECT_TRUE(end_object_request(false));
    EXPECT_EQ(variable("p1", "on")->value.read, 0u);
    EXPECT_EQ(variable("p1", "on")->domain(), DOMAIN_BOOLEAN);
    // The end also clears the context, so a following edit must select its object and variable
    // again.
    EXPECT_EQ(edit_current_object(), nullptr);
    EXPECT_EQ(edit_working_copy(), nullptr);
    EXPECT_TRUE(has(messages(), "The variable 'on' successfully modified"));
}

TEST_F(KbEdit, VariablesOfTheClassAreNotEdited)
{
    // The unsuitable role in the first request draws no message of its own: the refusal comes when
    // the variable is selected, before any setter runs.
    const std::vector<std::string> out =
        answers(set("p1", "rate", "<ROLE>NONSENSE</ROLE><LABEL>x</LABEL>") +
                "<DELETE_VARIABLE><OBJECT>p1</OBJECT><VARIABLE>rate</VARIABLE></DELETE_VARIABLE>\n"
                "<MODIFY_NAME_VARIABLE><OBJECT>p1</OBJECT><OLD_NAME>rate</OLD_NAME><NEW_NAME>r</NEW_NAME>"
                "</MODIFY_NAME_VARIABLE>\n" +
                set("p1", "nothing", "<LABEL>x</LABEL>") + set("p1", "", "<LABEL>x</LABEL>"));
    const std::string refused = error_of(
        "The variable rate is defined in the class pump of the object p1, thus it shouldn't be modified.");
    // Comparing whole vectors checks the number and order of the answers as well as their texts.
    EXPECT_EQ(out, (std::vector<std::string>{refused, refused, refused,
                                             error_of("The object p1 has no attribute nothing."),
                                             error_of("Undefined message")}));
    EXPECT_NE(variable("p1", "rate"), nullptr);
    // A label of 0 means none was ever set.
    EXPECT_EQ(variable("p1", "rate")->label, 0u);
}

TEST_F(KbEdit, RenameAndDeleteVariables)
{
    serve(create("CREATE_CONSTANT", "p1", "k", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>") +
          create("CREATE_CONSTANT", "p1", "j", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>"));
    const auto rename = [](const char* from, const char* to) {
        return std::string("<MODIFY_NAME_VARIABLE><OBJECT>p1</OBJECT><OLD_NAME>") + from +
               "</OLD_NAME><NEW_NAME>" + to + "</NEW_NAME></MODIFY_NAME_VARIABLE>\n";
    };
    // The order matters: j must still exist for the second rename to collide, and the fourth
    // rename finds k only because the three before it left the name alone. The second deletion of
    // j shows that the first took effect.
    const std::vector<std::string> out =
        answers(rename("k", "k") + rename("k", "j") + rename("k", "1k") + rename("k", "gain") +
                "<DELETE_VARIABLE><OBJECT>p1</OBJECT><VARIABLE>j</VARIABLE></DELETE_VARIABLE>\n"
                "<DELETE_VARIABLE><OBJECT>p1</OBJECT><VARIABLE>j</VARIABLE></DELETE_VARIABLE>\n");
    ASSERT_EQ(out.size(), 6u);
    // Renaming to the same name is neither an error nor a change, and gives an empty answer.
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], error_of("The object p1 has an attribute already named j."));
    EXPECT_EQ(out[2], error_of("The string &quot;1k&quot; isn't a TALMEK ID"));
    EXPECT_EQ(out[3], info_of("The variable 'k' successfully renamed in 'gain'"));
    EXPECT_EQ(out[4], info_of("The variable 'j' successfully deleted"));
    EXPECT_EQ(out[5], error_of("The object p1 has no attribute j."));
    EXPECT_EQ(variable("p1", "k"), nullptr);
    // Lookup goes by the id of the name, so finding gain shows that the table knows the new key,
    // while the next check covers the name held in the variable itself.
    ASSERT_NE(variable("p1", "gain"), nullptr);
    EXPECT_STREQ(text(variable("p1", "gain")->name), "gain");
    EXPECT_EQ(variable("p1", "j"), nullptr);
}

TEST_F(KbEdit, CreateRenameAndDeleteObjects)
{
    const auto create_object = [](const char* name, const char* type) {
        return std::string("<CREATE_OBJECT><OBJECT>") + name + "</OBJECT><CLASS>" + type +
               "</CLASS></CREATE_OBJECT>\n";
    };
    const auto rename = [](const char* from, const char* to) {
        return std::string("<MODIFY_NAME_OBJECT><OLD_NAME>") + from + "</OLD_NAME><NEW_NAME>" + to +
               "</NEW_NAME></MODIFY_NAME_OBJECT>\n";
    };
    const auto remove = [](const char* name) {
        return std::string("<DELETE_OBJECT><OBJECT>") + name + "</OBJECT></DELETE_OBJECT>\n";
    };
    // Each request builds on those before it. p3 must be created before it can be renamed, p2 must
    // still exist to block the rename of p3, and removing p2 twice gives first a success and then
    // an unknown object.
    const std::vector<std::string> out =
        answers(create_object("p3", "pump") + create_object("p1", "pump") + create_object("v1", "valve") +
                create_object("v2", "working") + create_object("3v", "pump") + rename("p3", "p3") +
                rename("p3", "p2") + rename("plant", "works") + rename("basin", "pool") + remove("plant") +
                remove("p2") + remove("p2") + create_object("", "pump"));
    ASSERT_EQ(out.size(), 13u);
    // The space at the end belongs to the message text; without it the comparison fails. The
    // deletion messages have one as well.
    EXPECT_EQ(out[0], info_of("Object 'p3' successfully created "));
    EXPECT_EQ(out[1], error_of("The object 'p1' has already been defined in the study."));
    EXPECT_EQ(out[2], error_of("The class 'valve' is not defined."));
    // A name of the base that is no class: refused by the inheritance, and the object removed again.
    EXPECT_TRUE(has(out[3], "Error in resolving inheritance for the object 'v2' of the class 'working'."))
        << out[3];
    EXPECT_EQ(out[4], error_of("The string &quot;3v&quot; isn't a TALMEK ID"));
    EXPECT_EQ(object("3v"), nullptr);
    EXPECT_EQ(out[5], "");
    EXPECT_EQ(out[6], error_of("The object 'p2' has already been defined in the study."));
    EXPECT_EQ(out[7], error_of("The system object plant can't be modified."));
    // The message quotes the old name, basin, and not the new one.
    EXPECT_EQ(out[8], info_of("The object name 'basin' successfully modified"));
    EXPECT_EQ(out[9], error_of("The system object plant can't be deleted."));
    EXPECT_EQ(out[10], info_of("The object 'p2' successfully deleted "));
    EXPECT_EQ(out[11], error_of("The object 'p2' is not defined."));
    // An empty name has its own message, different from that of an unknown object, even though the
    // class given is valid.
    EXPECT_EQ(out[12], error_of("The object name is not defined."));

    // The new object is built from its class; the rename reached the references.
    ASSERT_NE(object("p3"), nullptr);
    // Neither rate nor feeds was in the request: p3 has them because its class pump gives them to
    // it.
    EXPECT_NE(variable("p3", "rate"), nullptr);
    EXPECT_NE(object("p3")->interfaces.find(study().names.find("feeds")), nullptr);
    EXPECT_EQ(object("p3")->file, origin_name());
    EXPECT_EQ(object("v2"), nullptr);
    EXPECT_EQ(object("basin"), nullptr);
    EXPECT_NE(object("pool"), nullptr);
    // The interface of p1 held basin before the rename and was not edited itself.
    EXPECT_EQ(content("p1", "feeds"), (std::vector<std::string>{"pool"}));
    EXPECT_EQ(object("p2"), nullptr);
    EXPECT_NE(object("plant"), nullptr);

    // A deleted object leaves the contents that named it.
    EXPECT_EQ(answers(remove("pool"))[0], info_of("The object 'pool' successfully deleted "));
    EXPECT_EQ(content("p1", "feeds"), std::vector<std::string>{});
}

TEST_F(KbEdit, InterfaceContents)
{
    // Each name becomes its own INT_OBJECT element. An empty list yields a request without any,
    // which is how the last case empties the interface.
    const auto edit = [](const char* tag, const std::vector<const char*>& names,
                         const char* interface = "feeds") {
        std::string body =
            std::string("<") + tag + "><OBJECT>p1</OBJECT><INTERFACE>" + interface + "</INTERFACE>";
        for (const char* n : names)
            body += std::string("<INT_OBJECT>") + n + "</INT_OBJECT>";
        return body + "</" + tag + ">\n";
    };
    // pool is a tank and is accepted by feeds, whereas p2, a pump, is not; the cases need one
    // object of each sort.
    serve("<CREATE_OBJECT><OBJECT>pool</OBJECT><CLASS>tank</CLASS></CREATE_OBJECT>\n");
    const std::string modified = info_of("The interface feeds objects successfully modified");
    struct CASE {
        std::string request;
        bool accepted;
        std::vector<std::string> after;
    };
    // The cases build on one another and cannot be reordered: each starts from the content the
    // previous one left. From basin, adding pool gives basin, pool; deleting basin leaves pool. A
    // refused case therefore repeats the content of the row above it.
    const CASE cases[] = {
        {edit("ADD_OBJECT_INTERFACE", {"pool"}), true, {"basin", "pool"}},
        // Nothing there to remove is still a modification.
        {edit("DELETE_OBJECT_INTERFACE", {"p2"}), true, {"basin", "pool"}},
        {edit("DELETE_OBJECT_INTERFACE", {"basin"}), true, {"pool"}},
        {edit("REPLACE_OBJECT_INTERFACE", {"basin", "pool"}), true, {"basin", "pool"}},
        // An unknown name fails before any change; so does an object of another class.
        {edit("ADD_OBJECT_INTERFACE", {"ghost"}), false, {"basin", "pool"}},
        {edit("REPLACE_OBJECT_INTERFACE", {"basin", "ghost"}), false, {"basin", "pool"}},
        {edit("ADD_OBJECT_INTERFACE", {"p2"}), false, {"basin", "pool"}},
        {edit("ADD_OBJECT_INTERFACE", {"basin"}), false, {"basin", "pool"}},
        {edit("ADD_OBJECT_INTERFACE", {"basin"}, "drains"), false, {"basin", "pool"}},
        {edit("REPLACE_OBJECT_INTERFACE", {}), true, {}},
    };
    for (const CASE& c : cases) {
        const std::vector<std::string> out = answers(c.request);
        // For a refused case this shows only that the answer is not the success text; two of the
        // exact error texts are checked after the loop.
        EXPECT_EQ(out[0] == modified, c.accepted) << c.request << out[0];
        // The content read is that of feeds even for the case that names drains, which shows that
        // the refusal did not touch another interface.
        EXPECT_EQ(content("p1", "feeds"), c.after) << c.request;
    }
    EXPECT_EQ(answers(edit("ADD_OBJECT_INTERFACE", {"ghost"}))[0],
              error_of("The object 'ghost' is not defined."));
    EXPECT_EQ(answers(edit("ADD_OBJECT_INTERFACE", {"pool"}, "drains"))[0],
              error_of("The object 'p1' has no interface named 'drains'."));
}

TEST_F(KbEdit, ReliabilityDataOfAFailure)
{
    // leak can be created without a domain because failures are boolean anyway. flow is an
    // attribute, needed at the end to show that reliability data are refused on it.
    serve(create("CREATE_FAILURE", "p1", "leak", "") +
          create("CREATE_ATTRIBUT", "p1", "flow", "<DOMAIN><TYPE>REEL</TYPE></DOMAIN>"));
    const auto set_failure = [](const char* failure, const std::string& parts) {
        return std::string("<SET_FAILURE><OBJECT>p1</OBJECT><FAILURE>") + failure + "</FAILURE>" + parts +
               "</SET_FAILURE>\n";
    };
    std::vector<std::string> out = answers(set_failure(
        "leak", "<DEFAULT_MODEL>GLM</DEFAULT_MODEL><LIST_GROUPS><GROUP>mechanical</GROUP></LIST_GROUPS>"
                "<FIAB_MODELS><GLM><GAMMA>0.0</GAMMA><LAMBDA>0.01</LAMBDA><MU>0.5</MU></GLM></FIAB_MODELS>"));
    EXPECT_EQ(out[0], info_of("The variable 'leak' successfully modified"));
    const TLM_FIAB_DATA* data = variable("p1", "leak")->fiab_data();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->default_model, FIAB_MODEL_GLM);
    ASSERT_EQ(data->groups().nb_cur(), 1u);
    EXPECT_STREQ(text(*data->groups().element(1)), "mechanical");
    const TLM_FIAB_MODEL_USE* glm = data->find_model_use(FIAB_MODEL_GLM);
    ASSERT_NE(glm, nullptr);
    EXPECT_EQ(glm->position.file, origin_name());
    // Counts the parameters that were given: GAMMA, LAMBDA and MU make 3. GAMMA counts although
    // its value is 0.0, since a 0 entry means not given and not a value of zero.
    uint32_t given = 0;
    for (uint32_t code = 1; code <= FIAB_LAST_PARAMETER; ++code)
        given += glm->parameters[code] != 0 ? 1 : 0;
    EXPECT_EQ(given, 3u);

    // A model without parameters adds its use alone, merged into the data.
    out = answers(set_failure("leak", "<FIAB_MODELS><FIGE/></FIAB_MODELS>"));
    EXPECT_EQ(out[0], info_of("The variable 'leak' successfully modified"));
    data = variable("p1", "leak")->fiab_data();
    ASSERT_NE(data->find_model_use(FIAB_MODEL_FIGE), nullptr);
    // The earlier GLM use and the default model must survive, although this request mentions
    // neither.
    EXPECT_NE(data->find_model_use(FIAB_MODEL_GLM), nullptr);
    EXPECT_EQ(data->default_model, FIAB_MODEL_GLM);

    // An unknown default model skips the rest but the parameters, whose
    // messages still come, and the edit is discarded.
    out =
        answers(set_failure("leak", "<DEFAULT_MODEL>XYZ</DEFAULT_MODEL><LIST_GROUPS><GROUP>hydraulic</GROUP>"
                                    "</LIST_GROUPS><FIAB_MODELS><WB><SPEED>1.0</SPEED></WB></FIAB_MODELS>"));
    EXPECT_EQ(out[0], error_of("The reliability model XYZ type is unknown.") +
                          error_of("The reliability parameter SPEED type is unknown."));
    data = variable("p1", "leak")->fiab_data();
    // WB is a known model, as the only complaint about it concerns SPEED, yet its use must not
    // reach the failure because the edit was discarded.
    EXPECT_EQ(data->find_model_use(FIAB_MODEL_WB), nullptr);
    EXPECT_STREQ(text(*data->groups().element(1)), "mechanical");
    out = answers(set_failure("leak", "<FIAB_MODELS><NOTHING/></FIAB_MODELS>"));
    EXPECT_EQ(out[0], error_of("The reliability model NOTHING type is unknown."));

    // Reliability data only go on failures; a failure of the class is not edited.
    out = answers(set_failure("flow", "<DEFAULT_MODEL>GLM</DEFAULT_MODEL>") +
                  set_failure("stuck", "<DEFAULT_MODEL>GLM</DEFAULT_MODEL>"));
    EXPECT_EQ(out[0], error_of("The reliability data are only defined on failures."));
    EXPECT_EQ(variable("p1", "flow")->fiab_data(), nullptr);
    EXPECT_TRUE(has(out[1], "thus it shouldn't be modified")) << out[1];
}

TEST_F(KbEdit, NoRequestInheritsTheEditingContext)
{
    // An object left selected by whatever ran before (here: by hand) is not
    // what a name unknown to the name table selects in the next request.
    ASSERT_TRUE(edit_select_object("p1", nullptr));
    ASSERT_TRUE(edit_select_variable("working", true, VARIABLE_NO_KIND));
    const std::vector<std::string> out =
        answers(set("never_named_before", "working", "<LABEL>x</LABEL>") +
                create("CREATE_ATTRIBUT", "never_named_either", "speed", speed_domain));
    EXPECT_EQ(out[0], error_of("The object 'never_named_before' is not defined."));
    EXPECT_EQ(out[1], error_of("The object 'never_named_either' is not defined."));
    // If the old selection had been kept, the first request would have put its label on working of
    // p1 and the second would have created speed there. Both places must be untouched.
    EXPECT_EQ(variable("p1", "working")->label, 0u);
    EXPECT_EQ(variable("p1", "speed"), nullptr);
    EXPECT_EQ(edit_current_object(), nullptr);
    EXPECT_EQ(edit_working_copy(), nullptr);
}

TEST_F(KbEdit, ClassListsAndExpressionVerification)
{
    XML_NODE answer("ANSWER", nullptr);
    // The lists are written under the catalogue's answer node, so one has to be supplied when no
    // request is being served.
    main_catalogue.answer_node = &answer;
    ASSERT_TRUE(edit_select_class("pump"));
    list_father_classes();
    list_child_classes();
    EXPECT_TRUE(end_class_request());
    EXPECT_EQ(edit_current_class(), nullptr);
    // The lists appear in the order of the two calls, and children are numbered from 1 like the
    // elements of tables.
    ASSERT_EQ(answer.nb_children(), 2u);
    EXPECT_STREQ(answer.child(1)->name(), "LIST_FATHERS_CLASSES");
    EXPECT_GE(answer.child(1)->nb_children(), 1u);
    EXPECT_STREQ(answer.child(2)->name(), "LIST_CHILDREN_CLASSES");
    // The node is local to this test while the catalogue is global, so the pointer must not
    // outlive it.
    main_catalogue.answer_node = nullptr;
    EXPECT_FALSE(edit_select_class(""));
    EXPECT_FALSE(edit_select_class("valve"));
    // Kept in a variable because two checks need the text, and a second messages() would find it
    // already emptied.
    const std::string refused = messages();
    EXPECT_TRUE(has(refused, "The class name is not defined.")) << refused;
    EXPECT_TRUE(has(refused, "The class 'valve' is not defined.")) << refused;

    // A class's variables are selected without an object to name.
    ASSERT_TRUE(edit_select_class("pump"));
    EXPECT_TRUE(edit_select_variable("rate", false, VARIABLE_NO_KIND));
    EXPECT_FALSE(edit_select_variable("nothing", false, VARIABLE_NO_KIND));
    // The failed selection also drops the earlier one: rate, selected just before, is no longer
    // current.
    EXPECT_EQ(edit_selected_variable(), nullptr);
    end_class_request();
    EXPECT_TRUE(has(messages(), "The object ERROR_INDEX_NULL has no attribute nothing."));

    // In the class, in the object, for a variable, and in the root type:
    // each verifies but the boolean check of a real.
    const std::string verified = "Info    : Verifying successfully finished";
    ASSERT_TRUE(edit_select_class("pump"));
    edit_verify_expression("rate * 2.0", DOMAIN_REAL);
    EXPECT_TRUE(has(messages(), verified));
    // The success message of the line before has already been read and emptied, so its absence
    // below really concerns this call, in which a real is checked as a boolean.
    edit_verify_expression("rate", DOMAIN_BOOLEAN);
    EXPECT_FALSE(has(messages(), verified));
    end_class_request();
    ASSERT_TRUE(edit_select_object("p1", nullptr));
    ASSERT_TRUE(edit_select_variable("working", false, VARIABLE_NO_KIND));
    edit_verify_expression("NOT working", 0);
    EXPECT_TRUE(has(messages(), verified));
    end_object_request(true);
    // No class or object is selected any more, so the name mission_time has to be found in the
    // root type.
    edit_verify_expression("mission_time", 0);
    EXPECT_TRUE(has(messages(), verified));
}

} // namespace
