// OD algorithms read from their companion-document element and written back:
// the names and construction rules in both languages, the trace level with
// its bounds, repeated system names, the failures that keep a record from its
// type, and the element form that leaves out the equation systems, the trace
// level and, with a component type, the types' rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/io/algorithm_xml.h"
#include "level1/kb/od_records.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// Reads algorithm elements from XML text and writes them back, comparing records, messages and the
// resulting text. What is read goes to two places: names, systems and trace level stay in the
// algorithm, while construction rules go to the type they name in the shared kb. Writing collects
// those rules from the types again, so rules left by an earlier read would show up in a later
// result. Tests that read rules repeatedly therefore empty the list of "part" first, and the
// language must be set before reading.
const char* const base = "CLASS part ;\n"
                         " INTERFACE down KIND part ;\n"
                         "CLASS block ;\n"
                         " INTERFACE parts KIND part ;\n";

// Its helpers work on the fixture's kb, loaded anew for each test, so symbols from id() can be
// compared directly with those in the records read.
class AlgorithmDocument : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        set_language(LANGUAGE_ENGLISH);
        // The language comes first because the base is written with English keywords. A fatal
        // failure in SetUp keeps the test body from running, so no test works on a half-loaded
        // base.
        ASSERT_TRUE(load(base)) << messages();
        messages();
    }

    // The element of the text read into the algorithm; the messages are kept.
    bool read(const std::string& element, ALGORITHME_OD& algorithm)
    {
        XML_PARSER parser(&main_catalogue);
        std::istringstream in(element);
        // EXPECT is used because ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(parser.parse_stream(in, true)) << element;
        // The depth is noted after parsing and compared after reading. Several tests feed faulty
        // elements, so this also proves that a failed read closes the contexts it opened.
        const uint32_t depth = main_catalogue.context_depth();
        const bool ok = read_xml(*parser.root(), algorithm, kb.names, kb.types, kb.expressions);
        EXPECT_EQ(main_catalogue.context_depth(), depth);
        return ok;
    }

    std::string written(const ALGORITHME_OD& algorithm)
    {
        // The writer adds the algorithm's element under a parent, so a throwaway root receives it.
        // Children are numbered from 1, and the first is the element just written.
        XML_NODE root("x", nullptr);
        write_xml(&root, algorithm, kb.names, kb.types, kb.expressions);
        return xml(*root.child(1));
    }

    // Joins the names with single spaces, so that one comparison covers both the content and the
    // order of a list; an empty list gives an empty string.
    std::string names_of(const BLOCTAB<uint32_t>& list)
    {
        std::string s;
        for (uint32_t i = 1; i <= list.nb_cur(); ++i)
            s += (s.empty() ? "" : " ") + std::string(text(*list.element(i)));
        return s;
    }
};

// The same algorithm in either language's tags reads into the same record,
// and is written back in the fixed tags, without its systems and trace level.
TEST_F(AlgorithmDocument, AnAlgorithmReadsInEitherLanguageAndWritesBackInTheFixedTags)
{
    struct CASE {
        uint32_t language;
        const char* element;
        const char* written;
    };
    // The input has the exit rules before the starting rules and a system name between the two
    // built types; the output puts starting rules first and drops the system. Tags become the
    // fixed ones, but words inside expressions keep their language, as ET or AND. An equation's
    // condition comes back in parentheses, "(a ET b)", while a rule's condition doesn't.
    const CASE cases[] = {
        {LANGUAGE_FRENCH,
         "<ALGORITHME_OD><NOM_ALGO>blocs</NOM_ALGO><BOUCLE>tour</BOUCLE><TYPE_OD>block</TYPE_OD>"
         "<NOM_SYSTEME>s1</NOM_SYSTEME><NIVEAU_TRACE>3</NIVEAU_TRACE><TYPE_OD>part</TYPE_OD>"
         "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
         "<EQUATIONS><EQUATION><NOM_EQUATION>e1</NOM_EQUATION><CONDITION_CPP>N > 1</CONDITION_CPP>"
         "<NOM_SYSTEME>s1</NOM_SYSTEME><CONDITION>a ET b</CONDITION></EQUATION></EQUATIONS>"
         "<SORTIE><REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>a ET b</CONDITION></REGLE></SORTIE>"
         "<DEPART><REGLE><SINON>ARRET</SINON></REGLE></DEPART></REGLES_TYPE></ALGORITHME_OD>",
         "<ALGORITHME_OD><NOM_ALGO>blocs</NOM_ALGO><BOUCLE>tour</BOUCLE><TYPE_OD>block</TYPE_OD>"
         "<TYPE_OD>part</TYPE_OD><REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
         "<EQUATIONS><EQUATION><NOM_EQUATION>e1</NOM_EQUATION><CONDITION_CPP>(N &gt; 1)</CONDITION_CPP>"
         "<NOM_SYSTEME>s1</NOM_SYSTEME><CONDITION>(a ET b)</CONDITION></EQUATION></EQUATIONS>"
         "<DEPART><REGLE><SINON>ARRET</SINON></REGLE></DEPART>"
         "<SORTIE><REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>a ET b</CONDITION></REGLE></SORTIE>"
         "</REGLES_TYPE></ALGORITHME_OD>"},
        {LANGUAGE_ENGLISH,
         "<DO_ALGORITHM><ALGO_NAME>blocs</ALGO_NAME><LOOP>tour</LOOP><DO_CLASS>block</DO_CLASS>"
         "<SYSTEM_NAME>s1</SYSTEM_NAME><TRACE_LEVEL>3</TRACE_LEVEL><DO_CLASS>part</DO_CLASS>"
         "<CLASS_RULES><CLASS_NAME>part</CLASS_NAME>"
         "<EQUATIONS><EQUATION><EQUATION_NAME>e1</EQUATION_NAME><IF_CPP>N > 1</IF_CPP>"
         "<SYSTEM_NAME>s1</SYSTEM_NAME><IF>a AND b</IF></EQUATION></EQUATIONS>"
         "<EXIT><RULE><RULE_NAME>r1</RULE_NAME><IF>a AND b</IF></RULE></EXIT>"
         "<STARTING><RULE><ELSE>STOP</ELSE></RULE></STARTING></CLASS_RULES></DO_ALGORITHM>",
         "<ALGORITHME_OD><NOM_ALGO>blocs</NOM_ALGO><BOUCLE>tour</BOUCLE><TYPE_OD>block</TYPE_OD>"
         "<TYPE_OD>part</TYPE_OD><REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
         "<EQUATIONS><EQUATION><NOM_EQUATION>e1</NOM_EQUATION><CONDITION_CPP>(N &gt; 1)</CONDITION_CPP>"
         "<NOM_SYSTEME>s1</NOM_SYSTEME><CONDITION>(a AND b)</CONDITION></EQUATION></EQUATIONS>"
         "<DEPART><REGLE><SINON>STOP</SINON></REGLE></DEPART>"
         "<SORTIE><REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>a AND b</CONDITION></REGLE></SORTIE>"
         "</REGLES_TYPE></ALGORITHME_OD>"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.language);
        set_language(c.language);
        // Both rows give rules of the algorithm "blocs" to the same type. Without emptying the
        // list, the second read would be refused, because a type takes the rules of an algorithm
        // once.
        type("part")->od_rules.truncate(0);
        ALGORITHME_OD algorithm;
        ASSERT_TRUE(read(c.element, algorithm)) << messages();
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(text(algorithm.name), std::string("blocs"));
        EXPECT_EQ(text(algorithm.loop), std::string("tour"));
        EXPECT_EQ(names_of(algorithm.built_types), "block part");
        EXPECT_EQ(algorithm.trace_level, 3u);
        ASSERT_EQ(algorithm.equation_systems.nb_cur(), 1u);
        // The system is kept in the record even though the written form leaves it out, so it has
        // to be looked up here rather than in the text.
        EXPECT_NE(algorithm.find_equation_system(id("s1")), nullptr);

        // The rules went to their type, their parts in the read stage only.
        ASSERT_EQ(type("part")->od_rules.nb_cur(), 1u);
        const OD_TYPE_RULES& rules = *type("part")->od_rules.element(1);
        EXPECT_EQ(rules.name, id("blocs"));
        EXPECT_EQ(rules.owner, id("part"));
        ASSERT_EQ(rules.equations.nb_cur(), 1u);
        const OD_EQUATION& equation = *rules.equations.element(1);
        EXPECT_EQ(equation.system, id("s1"));
        EXPECT_NE(equation.precompilation_condition.read, 0u);
        // A sum of 0 shows that neither later stage has been filled: reading produces the first
        // form of the condition and leaves the rest to the verification.
        EXPECT_EQ(equation.condition.verified + equation.condition.resolved, 0u);
        EXPECT_EQ(rules.start_rules.nb_cur(), 1u);
        // Neither text has an entry section, so this list must be empty; a rule filed under the
        // wrong heading would show here or in the counts beside it.
        EXPECT_EQ(rules.input_rules.nb_cur(), 0u);
        EXPECT_EQ(rules.output_rules.nb_cur(), 1u);

        EXPECT_EQ(written(algorithm), c.written);
    }
}

// The block-building names are written in their fixed order whatever the
// order read; with a component type the types' rules are left out.
TEST_F(AlgorithmDocument, TheBlockFormWritesItsNamesInOrderAndLeavesOutTheRules)
{
    // The names come in nearly the reverse of the order expected in the output, so a writer that
    // merely repeated the input order would fail.
    const std::string names =
        "<INTERFACE_NOMMAGE>n</INTERFACE_NOMMAGE><TYPE_NOMMAGE>nt</TYPE_NOMMAGE>"
        "<COMP_INTERFACE_BO>cb</COMP_INTERFACE_BO><COMP_INTERFACE_AMONT>cu</COMP_INTERFACE_AMONT>"
        "<COMP_INTERFACE_AVAL>cd</COMP_INTERFACE_AVAL><BO_INTERFACE_AMONT>bu</BO_INTERFACE_AMONT>"
        "<BO_INTERFACE_AVAL>bd</BO_INTERFACE_AVAL><BO_INTERFACE_COMP>bc</BO_INTERFACE_COMP>"
        "<TYPE_OD>block</TYPE_OD><NOM_ALGO>blocs</NOM_ALGO>";
    const std::string rules = "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE><DEPART><REGLE><NOM_REGLE>r</NOM_REGLE>"
                              "</REGLE></DEPART></REGLES_TYPE>";
    ALGORITHME_OD without;
    ASSERT_TRUE(read("<ALGORITHME_OD>" + names + rules + "</ALGORITHME_OD>", without)) << messages();
    // The rules can be compared with their own source text because they hold a name alone; a
    // condition might come back with changed spacing or parentheses.
    EXPECT_EQ(written(without),
              "<ALGORITHME_OD><NOM_ALGO>blocs</NOM_ALGO><TYPE_OD>block</TYPE_OD>"
              "<BO_INTERFACE_COMP>bc</BO_INTERFACE_COMP><BO_INTERFACE_AVAL>bd</BO_INTERFACE_AVAL>"
              "<BO_INTERFACE_AMONT>bu</BO_INTERFACE_AMONT><COMP_INTERFACE_AVAL>cd</COMP_INTERFACE_AVAL>"
              "<COMP_INTERFACE_AMONT>cu</COMP_INTERFACE_AMONT><COMP_INTERFACE_BO>cb</COMP_INTERFACE_BO>"
              "<TYPE_NOMMAGE>nt</TYPE_NOMMAGE><INTERFACE_NOMMAGE>n</INTERFACE_NOMMAGE>" +
                  rules + "</ALGORITHME_OD>");
    // The record still stands in the type. It is the component type that makes the writer leave it
    // out, and the name itself appears between the built types and the block interfaces.
    without.component_type = id("part");
    EXPECT_EQ(written(without).find("REGLES_TYPE"), std::string::npos);
    EXPECT_NE(written(without).find("<TYPE_OD>block</TYPE_OD><TYPE_COMPOSANT>part</TYPE_COMPOSANT><BO_"),
              std::string::npos);

    // Rules a type took over from another (origin set) are the other's to write.
    without.component_type = 0;
    // The component type was set back to 0 just before, so the origin is now the one reason for
    // the rules to be missing from the text.
    type("part")->od_rules.element(1)->origin = id("block");
    EXPECT_EQ(written(without).find("REGLES_TYPE"), std::string::npos);
}

// A value that can't be used is no error here: the read succeeds without a message in every row,
// and the level alone shows what was understood.
TEST_F(AlgorithmDocument, TheTraceLevelIsItsDecimalValueBoundedTo32Bits)
{
    struct CASE {
        uint32_t language;
        const char* tag;
        const char* value;
        uint32_t level;
    };
    // Leading blanks are skipped and digits are taken up to the first other character, so " 7
    // niveaux" gives 7 and "deux" gives 0. A negative number gives 0. The largest 32-bit value,
    // 4294967295, is kept, and one more stays at that limit instead of wrapping round to 0, as
    // does a number of thirty digits.
    const CASE cases[] = {
        {LANGUAGE_FRENCH, "NIVEAU_TRACE", "12", 12},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "12", 12},
        {LANGUAGE_ENGLISH, "TRACE_LEVEL", "12", 12},
        {LANGUAGE_ENGLISH, "NIVEAU_TRACE", "12", 0}, // not a tag of English documents
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "", 0},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "deux", 0},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "-3", 0},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", " 7 niveaux", 7},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "4294967295", 4294967295u},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "4294967296", 4294967295u},
        {LANGUAGE_FRENCH, "TRACE_LEVEL", "123456789012345678901234567890", 4294967295u},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.value);
        set_language(c.language);
        ALGORITHME_OD algorithm;
        const std::string tag = c.tag;
        EXPECT_TRUE(read("<ALGORITHME_OD><NOM_ALGO>a</NOM_ALGO><" + tag + ">" + c.value + "</" + tag +
                             "></ALGORITHME_OD>",
                         algorithm));
        EXPECT_EQ(algorithm.trace_level, c.level);
        EXPECT_EQ(messages(), "");
    }
}

TEST_F(AlgorithmDocument, ASystemNamedTwiceIsKeptOnceWithAWarning)
{
    set_language(LANGUAGE_ENGLISH);
    ALGORITHME_OD algorithm;
    // A repeated name is a warning, so the read still succeeds. The list keeps the order of first
    // appearance, s1 then s2.
    EXPECT_TRUE(read("<ALGORITHME_OD><NOM_SYSTEME>s1</NOM_SYSTEME><NOM_SYSTEME>s2</NOM_SYSTEME>"
                     "<NOM_SYSTEME>s1</NOM_SYSTEME></ALGORITHME_OD>",
                     algorithm));
    EXPECT_EQ(messages(), "Warning : The name 's1' has already been used.\n");
    ASSERT_EQ(algorithm.equation_systems.nb_cur(), 2u);
    EXPECT_EQ(algorithm.equation_systems.element(1)->name, id("s1"));
    EXPECT_EQ(algorithm.equation_systems.element(2)->name, id("s2"));

    // A name with a blank in it is an error instead: the read fails and no system is added. A new
    // algorithm is used so that the two systems above don't blur the count.
    ALGORITHME_OD wrong;
    EXPECT_FALSE(read("<ALGORITHME_OD><NOM_SYSTEME>two words</NOM_SYSTEME></ALGORITHME_OD>", wrong));
    EXPECT_EQ(count_of(messages(), "isn't a TALMEK ID"), 1u);
    EXPECT_EQ(wrong.equation_systems.nb_cur(), 0u);
}

// Each failure makes the read fail; a record that failed, or that follows a
// failure, is not given to its type.
TEST_F(AlgorithmDocument, AFailedReadKeepsTheRulesFromTheirType)
{
    set_language(LANGUAGE_ENGLISH);
    // A valid record, placed after or beside faulty ones to see whether it still reaches its type.
    const std::string good = "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE><DEPART><REGLE><NOM_REGLE>r</NOM_REGLE>"
                             "</REGLE></DEPART></REGLES_TYPE>";
    struct CASE {
        const char* name;
        std::string body;
        bool ok;
        uint32_t records; // held by the type afterwards
        const char* message;
    };
    // Order decides what is kept. After the unknown type "ghost" the valid record is withheld,
    // leaving 0. When the same record comes twice, the first was stored before the failure and
    // stays, leaving 1. A record without a type name is no failure, so the valid one behind it is
    // stored.
    const CASE cases[] = {
        {"sound", good, true, 1, ""},
        {"no type name: passed over", "<REGLES_TYPE><DEPART/></REGLES_TYPE>" + good, true, 1, ""},
        {"unknown type", "<REGLES_TYPE><NOM_TYPE>ghost</NOM_TYPE></REGLES_TYPE>" + good, false, 0,
         "In the algorithm a,\n(1) : In the class ghost,\nError   : The class ghost is not defined in the "
         "model.\n"},
        {"the same type twice", good + good, false, 1,
         "In the algorithm a,\n(1) : In the class part,\n"
         "Error   : The construction rules of the algorithm a have already been defined.\n"},
        {"unparsable action",
         "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE><ENTREE><REGLE><NOM_REGLE>r</NOM_REGLE>"
         "<ALORS>)(</ALORS></REGLE></ENTREE></REGLES_TYPE>",
         false, 0, "In the slot THEN,"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The type outlives the rows; a record left from the row before would falsify the count
        // and make a valid one look repeated.
        type("part")->od_rules.truncate(0);
        ALGORITHME_OD algorithm;
        EXPECT_EQ(read("<ALGORITHME_OD><NOM_ALGO>a</NOM_ALGO>" + c.body + "</ALGORITHME_OD>", algorithm),
                  c.ok);
        const std::string out = messages();
        // An empty expectation means that nothing at all may be reported, whereas a text has to be
        // found somewhere in the output.
        if (*c.message == '\0')
            EXPECT_EQ(out, "");
        else
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(type("part")->od_rules.nb_cur(), c.records);
    }
}

TEST_F(AlgorithmDocument, TwoEquationsOfOneNameAreBothKeptAndCountOneError)
{
    set_language(LANGUAGE_ENGLISH);
    XML_PARSER parser(&main_catalogue);
    // The rules element is read by itself, without an algorithm around it or a type name in it, so
    // the record can be examined even though the read has errors.
    std::istringstream in("<REGLES_TYPE><EQUATIONS>"
                          "<EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s1</NOM_SYSTEME></EQUATION>"
                          "<EQUATION><NOM_EQUATION>f</NOM_EQUATION></EQUATION>"
                          "<EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s2</NOM_SYSTEME></EQUATION>"
                          "</EQUATIONS></REGLES_TYPE>");
    ASSERT_TRUE(parser.parse_stream(in, true));
    OD_TYPE_RULES rules(id("a"));
    // This form of the reader returns a number of errors, not a success flag: 1 for the second
    // "e", while "f" without a system counts nothing at this stage.
    EXPECT_EQ(read_xml(*parser.root(), rules, kb.names, kb.expressions), 1u);
    EXPECT_EQ(count_of(messages(), "The equation 'e' name has already been defined in"), 1u);
    ASSERT_EQ(rules.equations.nb_cur(), 3u);
    // The third equation keeps its own system s2, so the repeated one is neither dropped nor
    // merged into the first, which names s1.
    EXPECT_EQ(rules.equations.element(3)->system, id("s2"));
}

} // namespace
