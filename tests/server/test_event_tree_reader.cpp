// Reading an event tree into a loaded study: the tree objects, the gate
// variables and rules with their generated conditions and actions in both
// keyword languages, the manual rules and each refusal.
#include "server/study/event_tree_reader.h"

#include "level0/scan/scanner.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_variable.h"
#include "server/study/config_reader.h"
#include "tests/server/loaded_study.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_common::spit;

// Feeds event tree documents to the reader and looks up what they become in the study: a tree
// object named with the __ARBRE__ prefix, a variable for each gate, and rules that compute the
// gates. The lookups go from the study's name table to the object and then to its variable or rule
// table. Expected conditions are written as text, parsed into the same study and compared by
// expression index. Reads add to the current study, so tests that need a clean start call
// fresh_study() first.
class EventTreeReader : public server_test::LoadedStudy {
protected:
    static bool read(const std::string& text)
    {
        spit("tree.xml", text);
        return read_event_tree("tree.xml");
    }
    static TLM1_OBJECT* object(const char* name) { return study().find_object(study().names.find(name)); }
    // Gives null both when the holder is missing and when it has no such variable. A test that
    // expects null must therefore first make sure that the holder exists, or it would pass for the
    // wrong reason.
    static TLM1_VARIABLE* variable(const char* holder, const char* name)
    {
        TLM1_OBJECT* o = object(holder);
        return o != nullptr ? o->variable_table().find(study().names.find(name)) : nullptr;
    }
    // Same lookup and same double meaning of null as variable(), but in the holder's rule table.
    static TLM1_INTER_RULE* rule(const char* holder, const char* name)
    {
        TLM1_OBJECT* o = object(holder);
        return o != nullptr ? o->inter_rule_table().find(study().names.find(name)) : nullptr;
    }
};

// One tree with each kind of gate, and with French and English words mixed. Gate 9a is used as a
// daughter before it is defined, and its name starts with a digit, so it is stored as __ARBRE__9a.
// A gate with a TREE element belongs to that other tree: it gets a variable there and no rule
// here. Its type is not checked, which is why ext2 may have the type maybe and the read still
// succeeds.
const char* const gates_tree =
    "<TREE><NAME>loss</NAME>\n"
    " <GATE><NAME>top</NAME><TYPE>OU</TYPE><LABEL>top event</LABEL><PAGE>STANDARD</PAGE>\n"
    "  <DAUGHTERS><GATE><NAME>9a</NAME></GATE>\n"
    "   <TEST><VARIABLE>level</VARIABLE><OBJECT>basin</OBJECT><OPERATOR>=</OPERATOR>"
    "<VALUE>'dry'</VALUE><NEGATED>VRAI</NEGATED></TEST>\n"
    "  </DAUGHTERS></GATE>\n"
    " <GATE><NAME>9a</NAME><TYPE>K_SUR_N</TYPE><K>2</K><STAGE>first</STAGE><PAGE>EI</PAGE>\n"
    "  <DAUGHTERS><TEST><EXPR>working(p1)</EXPR></TEST>"
    "<TEST><EXPR>working(p2)</EXPR><NEGATED>FAUX</NEGATED></TEST>"
    "<FLAG><NAME>winter</NAME></FLAG></DAUGHTERS></GATE>\n"
    " <GATE><NAME>both</NAME><TYPE>ET</TYPE>\n"
    "  <DAUGHTERS><GATE><NAME>ext</NAME><TREE>other</TREE></GATE>"
    "<GATE><NAME>always</NAME></GATE></DAUGHTERS></GATE>\n"
    " <GATE><NAME>always</NAME><TYPE>VRAI</TYPE></GATE>\n"
    " <GATE><NAME>never</NAME><TYPE>FALSE</TYPE></GATE>\n"
    " <GATE><NAME>ext</NAME><TREE>other</TREE><TYPE>FAUX</TYPE></GATE>\n"
    " <GATE><NAME>ext2</NAME><TREE>other</TREE><TYPE>maybe</TYPE><LABEL>x</LABEL></GATE>\n"
    "</TREE>\n";

TEST_F(EventTreeReader, GatesBecomeVariablesAndRulesInEitherKeywordLanguage)
{
    struct WORDS {
        uint32_t language;
        const char *or_word, *and_word, *not_word, *at_least, *within;
    };
    // The document is the same in both rounds; only the words expected in the generated conditions
    // change. OU in the XML must therefore be understood in the English round, and FALSE in the
    // French one.
    for (const WORDS& w : {WORDS{LANGUAGE_FRENCH, "OU", "ET", "NON", "AU_MOINS", "PARMI"},
                           WORDS{LANGUAGE_ENGLISH, "OR", "AND", "NOT", "AT_LEAST", "WITHIN"}}) {
        fresh_study();
        // The words are generated in the keyword language and read in the scanner's.
        keyword_catalogue.language = w.language;
        yy_set_parse_mode(static_cast<int32_t>(w.language));
        ASSERT_TRUE(read(gates_tree)) << messages();
        EXPECT_EQ(messages(), "");

        const TLM1_OBJECT* tree = object("__ARBRE__loss");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->kind(), 4);
        EXPECT_STREQ(text(tree->type_name), "TALMEK");
        // No document defines this tree. Being named in a TREE element is enough for its object to
        // be created, with the same kind as the tree that is read.
        const TLM1_OBJECT* other = object("__ARBRE__other");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->kind(), 4);

        // Gate variables: effects of the tree, failures of the other tree.
        const TLM1_VARIABLE* top = variable("__ARBRE__loss", "top");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->kind, VARIABLE_EFFECT);
        EXPECT_EQ(top->domain(), 1u);
        // The stored label is the gate's label behind a prefix: PAGE for this gate with a STANDARD
        // page, EXTR for the gate ext2 of the other tree.
        EXPECT_STREQ(text(top->label), "PAGEtop event");
        ASSERT_NE(variable("__ARBRE__loss", "__ARBRE__9a"), nullptr);
        // The prefix is added only to an existing label. This gate has a PAGE element but no
        // LABEL, so its label stays 0.
        EXPECT_EQ(variable("__ARBRE__loss", "__ARBRE__9a")->label, 0u);
        EXPECT_EQ(variable("__ARBRE__loss", "9a"), nullptr);
        const TLM1_VARIABLE* ext = variable("__ARBRE__other", "ext");
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->kind, VARIABLE_FAILURE);
        EXPECT_EQ(ext->label, 0u);
        const TLM1_VARIABLE* ext2 = variable("__ARBRE__other", "ext2");
        ASSERT_NE(ext2, nullptr);
        EXPECT_STREQ(text(ext2->label), "EXTRx");
        EXPECT_EQ(variable("__ARBRE__loss", "ext"), nullptr);
        EXPECT_EQ(rule("__ARBRE__other", "ext"), nullptr);

        // Gate rules and their generated conditions.
        const TLM1_INTER_RULE* top_rule = rule("__ARBRE__loss", "top");
        ASSERT_NE(top_rule, nullptr);
        // The TEST parts are joined into level(basin)='dry', and NEGATED set to VRAI wraps it in
        // the negation; the gate type OU then links it to the first daughter. Comparing indexes
        // works because the same expression parsed twice gives the same node.
        EXPECT_EQ(top_rule->condition(), parsed(std::string("__ARBRE__9a ") + w.or_word + " " + w.not_word +
                                                "(level(basin)='dry')"));
        EXPECT_EQ(top_rule->then_part(), parsed("top", TEXT_ACTION));
        EXPECT_EQ(top_rule->line, 2u);
        const TLM1_INTER_RULE* k_rule = rule("__ARBRE__loss", "__ARBRE__9a");
        ASSERT_NE(k_rule, nullptr);
        // K gives the 2, and the three daughters become the list. NEGATED set to FAUX leaves
        // working(p2) as it is, and the flag appears by its bare name.
        EXPECT_EQ(k_rule->condition(),
                  parsed(std::string(w.at_least) + " 2 " + w.within + "(working(p1), working(p2), winter)"));
        ASSERT_EQ(k_rule->stages().nb(), 1u);
        EXPECT_STREQ(text(*k_rule->stages().element(1)), "first");
        const TLM1_INTER_RULE* both = rule("__ARBRE__loss", "both");
        ASSERT_NE(both, nullptr);
        // A daughter from another tree is written with that tree's object as its argument,
        // ext(__ARBRE__other), while a gate of this tree needs only its name.
        EXPECT_EQ(both->condition(), parsed(std::string("ext(__ARBRE__other) ") + w.and_word + " always"));
        EXPECT_EQ(rule("__ARBRE__loss", "always")->condition(), study().expressions.true_node().index());
        EXPECT_EQ(rule("__ARBRE__loss", "never")->condition(), study().expressions.false_node().index());
    }
}

TEST_F(EventTreeReader, AnAssignmentMakesAManualRuleOfTheGate)
{
    // Has to be read before the tree, which takes both the flag winter and the call of the manual
    // rule restart from the study's configurations. The root is named C here: the configuration
    // reader does not insist on a root name.
    spit("c.xml", "<C><CONFIGURATION><NAME>winter</NAME><TYPE>DRAPEAU</TYPE>"
                  "<MANUAL_RULE>restart</MANUAL_RULE></CONFIGURATION></C>");
    ASSERT_TRUE(read_xml_configuration("c.xml")) << messages();
    ASSERT_TRUE(read("<TREE><NAME>loss</NAME><CLASS>component</CLASS><FLAG_STAGE>__ARBRE__</FLAG_STAGE>\n"
                     " <GATE><NAME>restart</NAME><TYPE>ET</TYPE><PAGE>RM</PAGE>\n"
                     "  <DAUGHTERS><TEST><EXPR>working(p1)</EXPR></TEST></DAUGHTERS>\n"
                     "  <ASSIGN><OBJECT>p2</OBJECT><VARIABLE>working</VARIABLE><EXPR>VRAI</EXPR></ASSIGN>\n"
                     " </GATE>\n"
                     "</TREE>\n"))
        << messages();
    const TLM1_OBJECT* tree = object("__ARBRE__loss");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(text(tree->type_name), "component");
    // The configuration's flag variable is declared on the tree object.
    EXPECT_NE(variable("__ARBRE__loss", "winter"), nullptr);
    // The manual rule takes the gate's name; the true word of the base's language.
    const TLM1_INTER_RULE* manual = rule("__ARBRE__loss", "restart");
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->then_part(), parsed("working(p2) <-- TRUE", TEXT_ACTION));
    // The exact condition is left open. It has to exist and must not be the constant false, which
    // would keep the rule from ever applying.
    EXPECT_NE(manual->condition(), 0u);
    EXPECT_NE(manual->condition(), study().expressions.false_node().index());
    // The gate rule under another name still sets the gate.
    uint32_t gate_rules = 0;
    const TLM1_INTER_RULE_TAB& rules = tree->inter_rule_table();
    // The gate rule's name is not known here, since the manual rule took the gate's, so it is
    // searched for by its conclusion. Elements count from 1 and may be null, hence the test before
    // each use.
    for (uint32_t i = 1; i <= rules.nb_cur(); ++i)
        if (const TLM1_INTER_RULE* r = rules.element(i);
            r != nullptr && r != manual && r->then_part() == parsed("restart", TEXT_ACTION))
            ++gate_rules;
    EXPECT_EQ(gate_rules, 1u);
}

TEST_F(EventTreeReader, AGateWithoutTypeStopsTheRulesOfTheGatesAfterIt)
{
    EXPECT_FALSE(read("<TREE><NAME>loss</NAME>\n"
                      " <GATE><NAME>a</NAME><TYPE>VRAI</TYPE></GATE>\n"
                      " <GATE><NAME>b</NAME></GATE>\n"
                      " <GATE><NAME>c</NAME><TYPE>VRAI</TYPE><PAGE>RM</PAGE></GATE>\n"
                      "</TREE>\n"));
    const std::string said = messages();
    EXPECT_TRUE(has(said, "Line 3 : Gates must have a type")) << said;
    EXPECT_TRUE(has(said, "Line 4 : Manual rules must have an assignment order")) << said;
    // All three gates have their variables although the read failed: variables do not depend on
    // the rules being built. Only a, which comes before the faulty gate, also has its rule.
    for (const char* gate : {"a", "b", "c"})
        EXPECT_NE(variable("__ARBRE__loss", gate), nullptr) << gate;
    EXPECT_NE(rule("__ARBRE__loss", "a"), nullptr);
    EXPECT_EQ(rule("__ARBRE__loss", "b"), nullptr);
    EXPECT_EQ(rule("__ARBRE__loss", "c"), nullptr);
}

// Each refusal: its message and a failed read.
TEST_F(EventTreeReader, RefusalsAreReportedAndFailTheRead)
{
    struct CASE {
        const char* tree;
        const char* message;
    };
    const CASE cases[] = {
        {"<FOREST><NAME>x</NAME></FOREST>", "Node 'TREE' not found."},
        {"<TREE><GATE><NAME>a</NAME><TYPE>VRAI</TYPE></GATE></TREE>", "Line 1 : The UE/MR tree has no name"},
        {"<TREE><NAME>t</NAME>\n<GATE><TYPE>VRAI</TYPE></GATE></TREE>", "Line 2 : Gates must have a name"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>VRAI</TYPE><PAGE>SIDE</PAGE></GATE></TREE>",
         "Line 2 : Unknown page jump : SIDE"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>VRAI</TYPE><STAGE>nowhere</STAGE></GATE></TREE>",
         "Line 2 : The step nowhere is not defined in KB"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>XOR</TYPE>\n<DAUGHTERS><FLAG><NAME>f</NAME></FLAG>"
         "</DAUGHTERS></GATE></TREE>",
         "Line 3 : Unknown gate type : XOR"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>OU</TYPE><DAUGHTERS>\n<BOX/><FLAG><NAME>f</NAME></"
         "FLAG>"
         "</DAUGHTERS></GATE></TREE>",
         "Line 3 : BOX tag is not allowed"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>OU</TYPE></GATE></TREE>",
         "Line 2 : the gate a has no daughter"},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>OU</TYPE><DAUGHTERS><TEST><EXPR>((</EXPR></TEST>"
         "</DAUGHTERS></GATE></TREE>",
         "Line 2 : Impossible to create TALMEK1 condition : (("},
        {"<TREE><NAME>t</NAME>\n<GATE><NAME>a</NAME><TYPE>VRAI</TYPE><ASSIGN><OBJECT>p1</OBJECT>"
         "<VARIABLE>working</VARIABLE><EXPR>+</EXPR></ASSIGN></GATE></TREE>",
         "Line 2 : Impossible to create TALMEK1 a manual rule conclusion : working(p1) <-- +"},
        {"<TREE><NAME>t</NAME><FLAG_STAGE>first</FLAG_STAGE></TREE>",
         "Line 1 : The step first is not defined in KB"},
        {"<TREE><NAME>a b</NAME></TREE>", "a b"},
        {"<TREE><NAME>t</NAME><CLASS>nothing_of_the_kind</CLASS></TREE>", ""},
    };
    for (const CASE& c : cases) {
        // A failed read can leave its tree object and gate variables behind, and several cases use
        // the same tree name t, so each starts from a new study.
        fresh_study();
        EXPECT_FALSE(read(c.tree)) << c.tree;
        const std::string said = messages();
        EXPECT_TRUE(has(said, c.message)) << c.tree << "\n" << said;
        EXPECT_TRUE(has(said, "While loading UE/MR file")) << said;
    }
    EXPECT_FALSE(read_event_tree("missing.xml"));
    // As with configurations, an empty or null name is a success with nothing read, and only a
    // named file that cannot be loaded fails.
    EXPECT_TRUE(read_event_tree(""));
    EXPECT_TRUE(read_event_tree(nullptr));
}

TEST_F(EventTreeReader, AnObjectOfAnotherClassCannotBeTheTree)
{
    // A tree without gates is accepted and still creates its object, here __ARBRE__t of class
    // pump. The second read runs on the same study on purpose: it meets that object and fails
    // because tank is not its class. A fresh_study() between the two would remove the conflict.
    ASSERT_TRUE(read("<TREE><NAME>t</NAME><CLASS>pump</CLASS></TREE>")) << messages();
    EXPECT_FALSE(read("<TREE><NAME>t</NAME><CLASS>tank</CLASS></TREE>"));
    const std::string said = messages();
    EXPECT_TRUE(has(
        said, "Error   : Line 1 : Unable to create the object __ARBRE__t of class tank for the UE/MR tree"))
        << said;
}

} // namespace
