// The verification of OD algorithms against the types of a verified base:
// built types and loop algorithm, the interfaces of blocks and components
// with their kinds and cardinalities, the naming type and its interface; and
// of the construction rules a type carries for an algorithm: equations and
// their systems, rules with their local names, precompilation conditions
// that leave an item out.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "level1/check/algorithm_verify.h"
#include "level1/check/kb_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/io/algorithm_xml.h"
#include "level1/kb/od_records.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// Checks that verifying an algorithm, and the rules that types hold for it, gives exactly the
// expected reports. The base text below declares one well-formed interface for every role an
// algorithm can name, beside variants wrong in kind or cardinality. A test loads it into a model,
// changes a sound algorithm or reads one from XML, runs the verification and compares the captured
// messages with the expected ones. Messages gather in one shared catalogue and are taken out by
// messages(), so a test empties them after set-up and before the step it measures.
const char* const base = "CLASS part ;\n"
                         " INTERFACE down KIND part ;\n"
                         " INTERFACE up KIND part ;\n"
                         " INTERFACE to_other KIND other ;\n"
                         " INTERFACE in_block KIND block CARDINAL 0 TO 1 ;\n"
                         " INTERFACE in_blocks KIND block CARDINAL 0 TO INFINITY ;\n"
                         " INTERFACE in_one_block KIND block CARDINAL 1 TO 1 ;\n"
                         " INTERFACE in_other KIND other CARDINAL 0 TO 1 ;\n"
                         "CLASS valve KIND_OF part ;\n"
                         "CLASS other ;\n"
                         " ATTRIBUTE a DOMAIN INTEGER ;\n"
                         "CLASS block ;\n"
                         " INTERFACE parts KIND part CARDINAL 1 TO INFINITY ;\n"
                         " INTERFACE some_parts KIND part CARDINAL 2 TO INFINITY ;\n"
                         " INTERFACE few_parts KIND part CARDINAL 1 TO 5 ;\n"
                         " INTERFACE any_parts KIND part ;\n"
                         " INTERFACE valves KIND valve CARDINAL 1 TO INFINITY ;\n"
                         " INTERFACE next KIND block ;\n"
                         " INTERFACE bound_next KIND block CARDINAL 0 TO 3 ;\n"
                         " INTERFACE next_other KIND other ;\n"
                         "CLASS namer ;\n"
                         " INTERFACE names KIND part CARDINAL 1 TO 1 ;\n"
                         " INTERFACE extra KIND other ;\n"
                         "CLASS single_namer ;\n"
                         " INTERFACE named KIND part CARDINAL 1 TO 1 ;\n"
                         "CLASS loose_namer ;\n"
                         " INTERFACE named KIND part CARDINAL 0 TO 1 ;\n"
                         "CLASS other_namer ;\n"
                         " INTERFACE named KIND other CARDINAL 1 TO 1 ;\n";

// The messages' severity and text lines, one per message, without their contexts.
std::string reports(const std::string& messages)
{
    // Lines are judged one by one, so a context line such as "During the control of ..." is
    // dropped, and so would be the second line of a message broken over two. Two errors A and B
    // come out as "Error   : A | Error   : B", and no message at all gives an empty string, which
    // the tables use for a clean result.
    std::istringstream in(messages);
    std::string line, out;
    // A backward search limited to position 0 can match at the start of the line alone, so the
    // word Error inside a text doesn't count.
    while (std::getline(in, line))
        if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0)
            out += (out.empty() ? "" : " | ") + line;
    return out;
}

// Gives the tests a base that is loaded but not yet verified, either in the fixture's own kb or in
// a model of the test. Verification changes the states of the types, so a test that needs several
// runs from the same start takes a new model for each.
class AlgorithmVerification : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        // Both the keywords of the base and the expected reports are English, so the language must
        // be set before anything is loaded or verified.
        set_language(LANGUAGE_ENGLISH);
    }

    // The ASSERT macros leave the function they stand in, which must return void. A failed load
    // therefore ends this helper and marks the test as failed, but the calling test goes on to its
    // next line.
    void load_base(TLM1_MODEL& model)
    {
        ASSERT_TRUE(load_into(model, base)) << messages();
        // Takes out whatever the load reported, so that the next call of messages() returns the
        // output of the verification alone.
        messages();
    }
    void load_base() { load_base(kb); }

    // The block-building algorithm that every check accepts.
    ALGORITHME_OD sound_algorithm()
    {
        // The names go by position, so exchanging two of them still compiles. Here "next" serves
        // as both the downstream and the upstream link of the blocks, "down" and "up" link the
        // components, and "in_block" leads from a component back to its block. A 0 is a name not
        // given: the component type is one of these, and the check is expected to find it from the
        // interface "parts".
        return ALGORITHME_OD(FILE_READ_ELT(id("kb.xml"), 3), id("blocks"), 0, id("block"), 0, id("parts"),
                             id("next"), id("next"), id("down"), id("up"), id("in_block"), 0, 0);
    }

    // The element read into an algorithm given to the base, with its rules.
    void add_algorithm(TLM1_MODEL& model, const std::string& element)
    {
        // The base must already be in the model, because reading the element hands its rules to
        // the types it names and reports a type it can't find. The names are interned in the table
        // of the same model, so the symbols in the algorithm agree with those of its types.
        XML_PARSER parser(&main_catalogue);
        std::istringstream in(element);
        ASSERT_TRUE(parser.parse_stream(in, true)) << element;
        ALGORITHME_OD algorithm;
        ASSERT_TRUE(read_xml(*parser.root(), algorithm, model.names, model.types, model.expressions))
            << messages();
        // Reading has filled the types' rules but the model doesn't know the algorithm yet; this
        // step makes it known, so that the verification of the base can match the rules with it.
        ASSERT_EQ(model.add_algorithm(algorithm), 0u);
        messages();
    }
};

TEST_F(AlgorithmVerification, TheChecksOfAnAlgorithm)
{
    load_base();
    // The base is verified before any algorithm is in it, so the types reach their final state and
    // a later report can't come from them. The algorithm "tour" is added afterwards, just to give
    // the loop cases a name that exists.
    ASSERT_TRUE(verify_knowledge_base(kb)) << messages();
    messages();
    kb.add_algorithm(ALGORITHME_OD(FILE_READ_ELT(), id("tour")));

    using CHANGE = std::function<void(ALGORITHME_OD&)>;
    // Builds a change that writes one field of the algorithm, chosen by a pointer to member. A
    // null value stores 0, the name not given, while a text stores its symbol. The inner lambda
    // copies the field and the value because they are parameters of the outer one and are gone
    // when the change is applied.
    auto set = [&](uint32_t ALGORITHME_OD::*field, const char* value) {
        return [=, this](ALGORITHME_OD& a) { a.*field = value != nullptr ? id(value) : 0; };
    };
    // One row is one departure from the sound algorithm with the full list of errors and warnings
    // it must cause, so an extra report fails the row as surely as a missing one.
    struct CASE {
        const char* name;
        CHANGE change;
        const char* reports;
    };
    // Most rows alter a single field, which ties the report to that field. The accepted rows
    // matter as much as the refused ones: "any_parts" declares no cardinality and passes, while
    // "some_parts" starts at 2 and "few_parts" stops at 5, and both break the range from 1 to
    // unbounded.
    const CASE cases[] = {
        {"sound", [](ALGORITHME_OD&) {}, ""},
        {"built types only",
         [&](ALGORITHME_OD& a) {
             // Replaces the whole algorithm, so no block interface is named any more. Two existing
             // types to build are then enough, and no report about blocks or components may
             // appear.
             a = ALGORITHME_OD(FILE_READ_ELT(), id("plain"));
             a.built_types.add(id("other"));
             a.built_types.add(id("valve"));
         },
         ""},
        {"no name", set(&ALGORITHME_OD::name, nullptr), "Error   : Algorithm name is not defined."},
        {"a missing built type after the block type: no further check",
         [&](ALGORITHME_OD& a) {
             // Two faults are planted but one report is expected. The wrong component interface is
             // a probe: if the block checks still ran after the missing type "ghost", a second
             // error about that interface would show up.
             a.built_types.add(id("ghost"));
             a.block_component_interface = id("nowhere");
         },
         "Error   : Object classe 'ghost' which must be built is not defined."},
        {"a missing block type: the block checks are skipped",
         [&](ALGORITHME_OD& a) {
             // The same probe with the order turned round: the missing type now comes first and
             // the valid "block" second. The result must again be the one error about "ghost",
             // without a word on the interface "nowhere".
             a.built_types.truncate(0);
             a.built_types.add(id("ghost"));
             a.built_types.add(id("block"));
             a.block_component_interface = id("nowhere");
         },
         "Error   : Object classe 'ghost' which must be built is not defined."},
        {"block interfaces without built type", [](ALGORITHME_OD& a) { a.built_types.truncate(0); },
         "Error   : Built object class is not defined."},
        {"loop algorithm known", set(&ALGORITHME_OD::loop, "tour"), ""},
        {"loop algorithm unknown", set(&ALGORITHME_OD::loop, "ghost"),
         "Error   : The loop algorithme 'ghost' is not defined."},
        // The component interface of blocks, its cardinality within [1, unbounded[.
        {"component interface missing", set(&ALGORITHME_OD::block_component_interface, "nowhere"),
         "Error   : The component interface  in  obstruction blocks is not defined."},
        {"component interface 2 to unbounded", set(&ALGORITHME_OD::block_component_interface, "some_parts"),
         "Error   : The component interface cardinality must be within [1,INFINITY[."},
        {"component interface 1 to 5", set(&ALGORITHME_OD::block_component_interface, "few_parts"),
         "Error   : The component interface cardinality must be within [1,INFINITY[."},
        {"component interface without cardinality",
         set(&ALGORITHME_OD::block_component_interface, "any_parts"), ""},
        // The links between blocks: of the block type, without cardinality.
        {"downstream missing", set(&ALGORITHME_OD::block_downstream_interface, "nowhere"),
         "Error   : The down interface of obstruction blocks is not defined."},
        {"downstream of another kind", set(&ALGORITHME_OD::block_downstream_interface, "next_other"),
         "Error   : The down interface must match the obstruction block class."},
        {"downstream bounded", set(&ALGORITHME_OD::block_downstream_interface, "bound_next"),
         "Error   : The down interface of obstruction blocks must not include cardinality constraints."},
        {"upstream missing", set(&ALGORITHME_OD::block_upstream_interface, "nowhere"),
         "Error   : The up interface of obstruction blocks doesn't exist."},
        {"upstream of another kind and bounded",
         [&](ALGORITHME_OD& a) {
             // The type "other" is also made a built type here, and the link to it is still
             // refused. Being one of the types the algorithm builds is thus not enough for a link
             // between blocks.
             a.block_upstream_interface = id("next_other");
             a.built_types.add(id("other"));
         },
         "Error   : The up interface must match the obstruction block class."},
        {"no links between blocks",
         [](ALGORITHME_OD& a) { a.block_downstream_interface = a.block_upstream_interface = 0; }, ""},
        // The components.
        {"component type not a kind of the component interface's",
         [&](ALGORITHME_OD& a) {
             // The interface "valves" accepts valves, and a valve is a kind of part but not the
             // reverse. Asking for "part" as component type would put objects into the block that
             // its interface can't hold, hence the report.
             a.block_component_interface = id("valves");
             a.component_type = id("part");
         },
         "Error   : The component interface KIND of obstruction blocks must match component classes included "
         "in "
         "obstruction blocks."},
        {"component type of no type", set(&ALGORITHME_OD::component_type, "ghost"),
         "Error   : The class ghost is not defined in the model."},
        {"component downstream missing", set(&ALGORITHME_OD::component_downstream_interface, "nowhere"),
         "Error   : The down interface of obstruction blocks is not defined."},
        {"component downstream not given", set(&ALGORITHME_OD::component_downstream_interface, nullptr),
         "Error   : The down interface of obstruction blocks is not defined."},
        {"component downstream of another kind",
         set(&ALGORITHME_OD::component_downstream_interface, "to_other"),
         "Error   : The down interface must include only component sub-classes of the component class."},
        {"component upstream missing", set(&ALGORITHME_OD::component_upstream_interface, "nowhere"),
         "Error   : The up interface must be defined in all components."},
        {"component upstream of another kind", set(&ALGORITHME_OD::component_upstream_interface, "to_other"),
         "Error   : The up interface must include only component sub-classes of the component class."},
        {"component block interface 0 to unbounded",
         set(&ALGORITHME_OD::component_block_interface, "in_blocks"), ""},
        {"component block interface not given", set(&ALGORITHME_OD::component_block_interface, nullptr), ""},
        {"component block interface 1 to 1", set(&ALGORITHME_OD::component_block_interface, "in_one_block"),
         "Error   : The obstruction block interface cardinality in components must be within [1,INFINITY[."},
        {"component block interface of another kind",
         set(&ALGORITHME_OD::component_block_interface, "in_other"),
         "Error   : The obstruction block interface in components must be able to include obstruction "
         "blocks."},
        {"component block interface missing", set(&ALGORITHME_OD::component_block_interface, "nowhere"),
         "Error   : The obstruction block interface in components must be defined in all components."},
        // Naming.
        {"naming type of no type", set(&ALGORITHME_OD::naming_type, "ghost"),
         "Error   : The naming object class is defined but doesn't exist in the knowledge base."},
        {"naming type with two interfaces, none named", set(&ALGORITHME_OD::naming_type, "namer"),
         "Error   : The naming interface must be explicitly defined when naming components contain more than "
         "one "
         "interface."},
        {"naming interface named",
         [&](ALGORITHME_OD& a) {
             // The type "namer" has the interfaces "names" and "extra", so the check can't choose
             // by itself. Naming the first settles it, and its kind part and cardinality 1 to 1
             // satisfy the remaining checks.
             a.naming_type = id("namer");
             a.naming_interface = id("names");
         },
         ""},
        {"naming interface missing",
         [&](ALGORITHME_OD& a) {
             // An explicit name is looked up in the naming type and must exist there; the check
             // doesn't fall back on one of the two interfaces that "namer" does have.
             a.naming_type = id("namer");
             a.naming_interface = id("nowhere");
         },
         "Error   : The naming interface must be defined in naming components."},
        {"naming interface 0 to 1", set(&ALGORITHME_OD::naming_type, "loose_namer"),
         "Error   : The naming interface cardinality must be equal to 1."},
        {"naming interface of another kind", set(&ALGORITHME_OD::naming_type, "other_namer"),
         "Error   : The naming interface must include components."},
        {"component type of no type, reported once with a naming type",
         [&](ALGORITHME_OD& a) {
             // The type "single_namer" is faultless by itself, so the single error must come from
             // the component type. The naming checks, which need that type for their comparison,
             // may not report it a second time.
             a.component_type = id("ghost");
             a.naming_type = id("single_namer");
         },
         "Error   : The class ghost is not defined in the model."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a new algorithm, since the check writes into the one it is given
        // and a completed name would otherwise leak into the next row.
        ALGORITHME_OD algorithm = sound_algorithm();
        // A leftover built object is put in before the change, to see below that the check empties
        // the list.
        algorithm.built_objects.add(id("BO_1"));
        c.change(algorithm);
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        const uint32_t errors = verify(env, algorithm);
        const std::string out = messages();
        EXPECT_EQ(reports(out), c.reports) << out;
        // The returned number must agree with the errors written. Warnings are left out of it, as
        // the count looks for the error prefix.
        EXPECT_EQ(errors, count_of(out, "Error   :"));
        // Holds for faulty algorithms too, including those where the check gives up early.
        EXPECT_EQ(algorithm.built_objects.nb_cur(), 0u);
        if (*c.reports != '\0') {
            EXPECT_NE(out.find("During the control of the algorithm "), std::string::npos) << out;
        }
        // The contexts opened during the check must all be closed again, on the early exits as
        // well; one left open would head the messages of the following rows.
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }
}

// What the check completes: the component type from the component interface,
// the naming interface when the naming type has only one.
TEST_F(AlgorithmVerification, TheCheckCompletesTheComponentTypeAndTheNamingInterface)
{
    load_base();
    ASSERT_TRUE(verify_knowledge_base(kb)) << messages();
    ALGORITHME_OD algorithm = sound_algorithm();
    // The naming interface stays unset on purpose: "single_namer" has one interface, "named", so
    // there is just one possible choice.
    algorithm.naming_type = id("single_namer");
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    EXPECT_EQ(verify(env, algorithm), 0u) << messages();
    // The value comes from the kind of the interface "parts", which is part.
    EXPECT_EQ(algorithm.component_type, id("part"));
    EXPECT_EQ(algorithm.naming_interface, id("named"));

    // An explicit component type stays, and is the one checked: the valves'
    // links hold parts, which are no valves.
    algorithm.component_type = id("valve");
    // The same algorithm is checked again, now with the names filled in by the first run. A valve
    // is a kind of part, so "parts" still suits it, but "down" and "up" accept any part. That
    // makes one error for each of the two links.
    EXPECT_EQ(verify(env, algorithm), 2u);
    EXPECT_EQ(count_of(messages(), "must include only component sub-classes"), 2u);
    // The check fills in a component type that is missing and doesn't replace a given one, even
    // when that one leads to errors.
    EXPECT_EQ(algorithm.component_type, id("valve"));
}

// A faulty algorithm fails the verification of the base.
TEST_F(AlgorithmVerification, AFaultyAlgorithmFailsTheBase)
{
    // Unlike the tests above, the base isn't verified first: the algorithm has to be in it when
    // the verification runs, so that its fault counts in the overall result.
    load_base();
    ALGORITHME_OD algorithm = sound_algorithm();
    algorithm.block_component_interface = id("nowhere");
    kb.add_algorithm(algorithm);
    EXPECT_FALSE(verify_knowledge_base(kb));
    const std::string out = messages();
    // The context line and the error are searched as one text, which also proves that the error
    // stands directly under the name of its algorithm.
    EXPECT_NE(out.find("During the control of the algorithm blocks,\n"
                       "Error   : The component interface  in  obstruction blocks is not defined."),
              std::string::npos)
        << out;
    EXPECT_EQ(kb.state, MODEL_VERIFICATION_FAILED);
}

// The construction rules of the types, checked in the types' control.
TEST_F(AlgorithmVerification, TheConstructionRulesOfATypeForItsAlgorithm)
{
    // A row gives the rules of one type in the fixed tags; the test wraps them in an algorithm
    // element named "blocks".
    struct CASE {
        const char* name;
        const char* type;  // of no sub-type: a sub-type checks again the rules it takes over
        const char* rules; // the content of the REGLES_TYPE element
        const char* reports;
    };
    // The rows on precompilation conditions work in pairs. With "1 > 2" the equation is left out,
    // so neither its missing system nor the unknown name "nothing_here" is reported. With "2 > 1"
    // an equation that also lacks a system is kept, and the error returns. The last row gives a
    // warning alone, and there the base must still pass.
    const CASE cases[] = {
        {"an equation of a system of the algorithm", "other",
         "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s1</NOM_SYSTEME></EQUATION></"
         "EQUATIONS>",
         ""},
        {"an equation of no system", "other",
         "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION></EQUATION></EQUATIONS>",
         "Error   : The equation e doesn't belong to any equations system."},
        {"an equation of a system the algorithm lacks", "other",
         "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s9</NOM_SYSTEME></EQUATION></"
         "EQUATIONS>",
         "Error   : The system s9 is not defined in the algorithme blocks."},
        {"an equation left out by a false precompilation condition", "other",
         "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><CONDITION_CPP>1 > 2</CONDITION_CPP>"
         "<CONDITION>nothing_here</CONDITION></EQUATION></EQUATIONS>",
         ""},
        {"an equation kept by a true precompilation condition", "other",
         "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><CONDITION_CPP>2 > 1</CONDITION_CPP>"
         "</EQUATION></EQUATIONS>",
         "Error   : The equation e doesn't belong to any equations system."},
        {"a rule left out by a false precompilation condition", "other",
         "<DEPART><REGLE><CONDITION_CPP>FALSE</CONDITION_CPP><CONDITION>nothing_here</CONDITION></REGLE></"
         "DEPART>",
         ""},
        {"a system solved that the algorithm lacks", "other",
         "<SORTIE><REGLE><ALORS>SOLVE_SYSTEM(s9)</ALORS></REGLE></SORTIE>",
         "Error   : The system s9 is not defined in the algorithme blocks."},
        {"rules in a built type", "block", "<ENTREE><REGLE><CONDITION>TRUE</CONDITION></REGLE></ENTREE>",
         "Warning : It is not advisable to describe building rules in the class block because this class may "
         "be "
         "built by the algorithm."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, as the rules are stored in the types and the verification
        // leaves its states there. In a shared model the rules of one row would be checked again
        // in the next.
        TLM1_MODEL model;
        load_base(model);
        // The algorithm declares the single system "s1" and builds "block". That is why "s1" is
        // accepted in the rows, "s9" is not, and rules for "block" bring the warning about built
        // types.
        add_algorithm(model, std::string("<ALGORITHME_OD><NOM_ALGO>blocks</NOM_ALGO><TYPE_OD>block</TYPE_OD>"
                                         "<NOM_SYSTEME>s1</NOM_SYSTEME><REGLES_TYPE><NOM_TYPE>") +
                                 c.type + "</NOM_TYPE>" + c.rules + "</REGLES_TYPE></ALGORITHME_OD>");
        const bool verified = verify_knowledge_base(model);
        const std::string out = messages();
        EXPECT_EQ(reports(out), c.reports) << out;
        // Ties the result to the messages: true exactly when no error was written, whatever the
        // warnings.
        EXPECT_EQ(verified, count_of(out, "Error   :") == 0) << out;
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }
}

// The first rule declares x and assigns to its attribute, which is valid. The second uses x
// without declaring it, so it must fail although the first has just been checked. Were the local
// names kept from one rule to the next, the second would pass and no error would appear. In the
// XML text "&lt;--" stands for the assignment sign "<--".
TEST_F(AlgorithmVerification, AGivenPartBindsForItsOwnRuleOnly)
{
    load_base();
    add_algorithm(kb,
                  "<ALGORITHME_OD><NOM_ALGO>blocks</NOM_ALGO><TYPE_OD>block</TYPE_OD><REGLES_TYPE>"
                  "<NOM_TYPE>other</NOM_TYPE><DEPART>"
                  "<REGLE><SOIT>GIVEN x AN OBJECT OF_CLASS other</SOIT><ALORS>a OF x &lt;-- 1</ALORS></REGLE>"
                  "<REGLE><ALORS>a OF x &lt;-- 2</ALORS></REGLE></DEPART></REGLES_TYPE></ALGORITHME_OD>");
    EXPECT_FALSE(verify_knowledge_base(kb));
    const std::string out = messages();
    // One report, under the second rule of the list.
    EXPECT_EQ(count_of(out, "Error   :"), 1u) << out;
    // The context appears once, so the valid first rule has written nothing under its own heading.
    EXPECT_EQ(count_of(out, "During the control of the STARTING rule,"), 1u) << out;
    // An error in the rules fails the type that holds them, not just the algorithm they were
    // written for.
    EXPECT_EQ(type("other")->state, TYPE_FAILED);
}

// Rules for an algorithm that does not exist: the record's check has no
// current algorithm, and an equation naming a system finds none.
TEST_F(AlgorithmVerification, RulesOfAnAlgorithmThatDoesNotExist)
{
    load_base();
    // The record is built by hand and put straight into the type, because no algorithm "ghost" is
    // ever added to the model.
    OD_TYPE_RULES rules(id("ghost"));
    OD_EQUATION equation;
    equation.name = id("e");
    equation.system = id("s1");
    rules.equations.add(equation);
    type("other")->od_rules.add(rules);
    EXPECT_FALSE(verify_knowledge_base(kb));
    // Both errors are expected, in this order: the missing algorithm doesn't stop the check of the
    // equations. The second text ends in "algorithme ." because there is no current algorithm
    // whose name could be printed.
    EXPECT_EQ(reports(messages()), "Error   : The algorithme 'ghost' is not defined. | "
                                   "Error   : The system s1 is not defined in the algorithme .");
    // The record keeps its own number of errors, here one for the algorithm and one for the
    // system.
    EXPECT_EQ(type("other")->od_rules.element(1)->error_count, 2u);
}

} // namespace
