// The graphic rule kinds (fixed texts and keywords in both languages) and the
// merge of a type's construction rules for an OD algorithm.
#include "level1/kb/graphic_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "level1/kb/od_records.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::KnowledgeBaseItems;

// Checks how graphic rule kinds map to fixed texts and to keywords that depend on the language,
// then how two sets of construction rules for one algorithm are merged and looked up. The fixture
// registers the keywords once the base set-up is done. The current language is shared state, so
// the keyword tests set it before they look anything up. The merge and lookup tests build their
// records directly in memory and compare positions, names and marker numbers.
class GraphicRules : public KnowledgeBaseItems {
protected:
    void SetUp() override
    {
        KnowledgeBaseItems::SetUp();
        init_graphic_rule_keywords();
    }
};

TEST_F(GraphicRules, KindOfATextInEachLanguage)
{
    struct Case {
        uint32_t language;
        const char* text;
        uint8_t kind;
    } cases[] = {
        // The fixed texts are kinds in every language.
        {LANGUAGE_FRENCH, "REGLE_NOEUD_LIEN", GR_RULE_NODE_LINK},
        {LANGUAGE_ENGLISH, "REGLE_DEPART_LIEN", GR_RULE_START_LINK},
        {LANGUAGE_UNSET, "REGLE_DEPART_ARRIVEE", GR_RULE_START_TARGET},
        // An English keyword only when English is the current language.
        {LANGUAGE_ENGLISH, "RULE_STARTING_LINK", GR_RULE_START_LINK},
        {LANGUAGE_FRENCH, "RULE_STARTING_LINK", GR_RULE_NONE},
        {LANGUAGE_UNSET, "RULE_STARTING_LINK", GR_RULE_NONE},
        {LANGUAGE_ENGLISH, "RULE_TARGET_STARTING", GR_RULE_TARGET_START},
        {LANGUAGE_ENGLISH, "RULE_LINK_NODE", GR_RULE_LINK_NODE},
        // Neither a text nor a keyword, nor the key itself.
        {LANGUAGE_ENGLISH, msg::GR_dep_link_keyword, GR_RULE_NONE},
        {LANGUAGE_FRENCH, "regle_noeud_lien", GR_RULE_NONE},
        {LANGUAGE_FRENCH, "", GR_RULE_NONE},
        {LANGUAGE_FRENCH, nullptr, GR_RULE_NONE},
    };
    for (const Case& c : cases) {
        // Set for each row, because the same text can change kind with the language:
        // RULE_STARTING_LINK is a kind in English and none in French.
        set_language(c.language);
        // The last row passes a null pointer, so the failure message prints a word in its place.
        EXPECT_EQ(graphic_rule_kind(c.text), c.kind) << (c.text ? c.text : "null") << " in " << c.language;
    }
}

TEST_F(GraphicRules, EveryKindReadsBackFromItsTextAndItsKeyword)
{
    // The round trip starts at 1 because 0 has no text or keyword of its own. It would fail if two
    // kinds shared a text, or a keyword within one language.
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH})
        for (uint32_t k = 1; k <= GR_RULE_LAST; ++k) {
            set_language(language);
            EXPECT_EQ(graphic_rule_kind(graphic_rule_text(k)), k);
            EXPECT_EQ(graphic_rule_kind(graphic_rule_keyword(k)), k) << graphic_rule_keyword(k);
        }
}

TEST_F(GraphicRules, KeywordsAndTexts)
{
    set_language(LANGUAGE_ENGLISH);
    EXPECT_STREQ(graphic_rule_keyword(GR_RULE_LINK_TARGET), "RULE_LINK_TARGET");
    // A number outside the kinds, such as 0 or 9, still gives a printable word in the current
    // language, while graphic_rule_text gives an empty string, not null.
    EXPECT_STREQ(graphic_rule_keyword(0), "UNKNOWN");
    EXPECT_STREQ(graphic_rule_keyword(9), "UNKNOWN");
    set_language(LANGUAGE_FRENCH);
    EXPECT_STREQ(graphic_rule_keyword(GR_RULE_LINK_TARGET), "REGLE_LIEN_ARRIVEE");
    EXPECT_STREQ(graphic_rule_keyword(1000), "INCONNU");
    EXPECT_STREQ(graphic_rule_text(GR_RULE_TARGET_LINK), "REGLE_ARRIVEE_LIEN");
    EXPECT_STREQ(graphic_rule_text(0), "");
    EXPECT_STREQ(graphic_rule_text(9), "");
}

// ---------------------------------------------------------------- OD_TYPE_RULES::merge

OD_EQUATION equation(uint32_t name, uint32_t formula)
{
    // The formula number is only a marker that shows which record an equation came from after the
    // merge; a name of 0 makes the equation unnamed.
    OD_EQUATION e;
    e.name = name;
    e.formula.read = formula;
    return e;
}

OD_RULE rule(uint32_t name)
{
    OD_RULE r;
    r.name = name;
    return r;
}

TEST_F(GraphicRules, MergeOfConstructionRules)
{
    OD_TYPE_RULES mine(sym("algo"));
    mine.file = sym("a.tk");
    mine.line = 3;
    mine.owner = sym("heir");
    mine.label = sym("mine");
    mine.equations.add(equation(sym("e1"), 11));
    mine.equations.add(equation(0, 12));
    mine.start_rules.add(rule(sym("s_mine")));
    mine.output_rules.add(rule(sym("o_mine")));

    // The label and the start rules are left unset here, so that the merge has something to keep
    // from the first record.
    OD_TYPE_RULES other(sym("algo"));
    other.file = sym("b.tk");
    other.line = 9;
    other.owner = sym("parent");
    other.origin = sym("parent");
    other.equations.add(equation(sym("e1"), 21)); // replaces e1
    other.equations.add(equation(0, 22));         // unnamed: appended
    other.equations.add(equation(sym("e2"), 23)); // appended
    other.input_rules.add(rule(sym("i_other")));
    other.input_rules.add(rule(sym("i_other2")));
    other.output_rules.add(rule(sym("o_other")));

    mine.merge(other);
    EXPECT_EQ(mine.name, sym("algo"));
    EXPECT_EQ(mine.owner, sym("heir")) << "the owner stays";
    EXPECT_EQ(mine.origin, sym("parent"));
    EXPECT_EQ(mine.label, sym("mine")) << "a label of 0 takes nothing";
    EXPECT_EQ(mine.file, sym("b.tk"));
    EXPECT_EQ(mine.line, 9u);

    ASSERT_EQ(mine.equations.nb_cur(), 4u);
    // Traced by position: e1 keeps first place but its formula goes from 11 to 21, the unnamed 12
    // stays, then 22 and 23 are appended. Elements count from 1, the array from 0.
    const uint32_t formulas[] = {21, 12, 22, 23};
    for (uint32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(mine.equations.element(i)->formula.read, formulas[i - 1]) << i;
    EXPECT_EQ(find_od_equation(mine.equations, sym("e2")), mine.equations.element(4));
    // Positions 2 and 3 are unnamed, yet searching for 0 finds neither.
    EXPECT_EQ(find_od_equation(mine.equations, 0), nullptr);

    // An empty list of the other keeps this one's; a full one replaces it whole.
    ASSERT_EQ(mine.start_rules.nb_cur(), 1u);
    EXPECT_EQ(mine.start_rules.element(1)->name, sym("s_mine"));
    ASSERT_EQ(mine.input_rules.nb_cur(), 2u);
    EXPECT_EQ(mine.input_rules.element(2)->name, sym("i_other2"));
    // Unlike equations, these rules are not matched by name: o_mine is gone although the other
    // record has no rule of that name.
    ASSERT_EQ(mine.output_rules.nb_cur(), 1u);
    EXPECT_EQ(mine.output_rules.element(1)->name, sym("o_other"));

    // The merged record is a copy: changing the other leaves it as it is.
    other.input_rules.element(1)->name = sym("changed");
    EXPECT_EQ(mine.input_rules.element(1)->name, sym("i_other"));
}

TEST_F(GraphicRules, FindTypeRulesTakesTheFirstOfTheAlgorithm)
{
    BLOCTAB<OD_TYPE_RULES> list(OD_TYPE_RULES::LIST_BLOCK);
    EXPECT_EQ(find_type_rules(list, sym("a")), nullptr);
    list.add(OD_TYPE_RULES(sym("b")));
    list.add(OD_TYPE_RULES(sym("a")));
    list.add(OD_TYPE_RULES(sym("a")));
    // Elements 2 and 3 have the same name, so the test compares addresses to prove that the
    // earlier one is returned.
    EXPECT_EQ(find_type_rules(list, sym("a")), list.element(2));
    EXPECT_EQ(find_type_rules(list, sym("c")), nullptr);
}

} // namespace
