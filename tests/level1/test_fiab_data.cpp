// Reliability data: the parameters of each kind, model uses, set-once parts,
// merges (exact or not), the instantiated form, the parameter record, the
// expansion of "NM", and the text and XML of the data.
#include "level1/kb/fiab_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "level1/text/display_text.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_names.h"
#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::KnowledgeBaseItems;

// Adds the sample data and the readers that the tests share. The data store expressions as table
// indices, so the helpers turn small integers into constants whose index serves as a recognisable
// parameter value, and turn data back into kinds or text for comparison.
class FiabData : public KnowledgeBaseItems {
protected:
    void TearDown() override
    {
        // The record is global, and name expansion reads the failure name from it. Left filled, it
        // would make "NM" expand in a later test that expects names to stay as they are.
        fiab_param_values = FIAB_PARAM_VALUES();
        KnowledgeBaseItems::TearDown();
    }

    // Gives the index of the constant's node, not the number itself. Calls with the same number
    // give the same index, so tests may call it again for the expected value, and value(11) later
    // prints as 11.
    uint32_t value(int32_t v) { return expressions.make_integer_constant(v).index(); }

    // Data with a GLM use (gamma, lambda given) and a G use (gamma given).
    TLM_FIAB_DATA two_uses()
    {
        TLM_FIAB_DATA data(FILE_READ_ELT(sym("f.tk"), 3));
        TLM_FIAB_MODEL_USE* glm = data.add_model_use(FILE_READ_ELT(sym("f.tk"), 4), FIAB_MODEL_GLM);
        // Parameters 1 and 2 are given but 3 is left out on purpose: the text tests then see how a
        // missing parameter is written, as "MU 0".
        glm->set_parameter(1, value(11), false);
        glm->set_parameter(2, value(12), false);
        data.add_model_use(FILE_READ_ELT(sym("f.tk"), 5), FIAB_MODEL_G)->set_parameter(1, value(41), false);
        return data;
    }

    // Lists the kinds in storage order, so a test can check where a merge put a new use as well as
    // whether it is there.
    static std::vector<uint8_t> kinds(const TLM_FIAB_DATA& data)
    {
        std::vector<uint8_t> k;
        // Elements are numbered from 1 to nb_cur() inclusive, not from 0.
        for (uint32_t i = 1; i <= data.model_uses.nb_cur(); ++i)
            k.push_back(data.model_uses.element(i)->kind);
        return k;
    }

    // The keywords come out in the current language, so a test must choose the language before it
    // calls this.
    std::string text(const TLM_FIAB_DATA& data)
    {
        std::ostringstream os;
        data.write_text(os, names, expressions);
        return os.str();
    }
};

TEST_F(FiabData, ParametersOfEachKind)
{
    // The position in the list is the kind: kind 2 takes parameters 1, 2 and 3, kind 5 takes
    // parameter 5 alone, and kinds 0, 1 and 9 take none.
    const std::vector<std::vector<uint8_t>> expected = {
        {},           {}, {1, 2, 3}, {1, 2, 4}, {1}, {5}, {1, 2, 3, 9}, {1, 2, 3, 6, 7, 8, 10, 11, 12},
        {13, 14, 15}, {},
    };
    for (uint32_t kind = 0; kind < expected.size(); ++kind) {
        const BLOCTAB<uint8_t> codes = fiab_model_parameters(kind);
        // The block size is 10 for each kind, even one without parameters; the longest list, that
        // of kind 7 with nine codes, fits in one block.
        EXPECT_EQ(codes.size_of_block(), 10u);
        std::vector<uint8_t> got;
        for (uint32_t i = 1; i <= codes.nb_cur(); ++i)
            got.push_back(*codes.element(i));
        EXPECT_EQ(got, expected[kind]) << kind;
    }
    // A kind outside the table is no error: it gives an empty list, so a loop over the codes
    // simply does nothing.
    EXPECT_EQ(fiab_model_parameters(200).nb_cur(), 0u);
}

TEST_F(FiabData, ParameterCodeOfANameInAModel)
{
    struct Case {
        const char* text;
        bool name_form;
        uint32_t code;
    };
    // "NM" has two codes, and the flag picks between them: 16 without the name form, 17 with it.
    // Words that are not parameters, among them "condition", and a null text all give 0.
    const Case cases[] = {
        {"NM", false, 16}, {"NM", true, 17},        {"condition", false, 0}, {"LAMBDA", false, 2},
        {"T0", true, 15},  {"FREQUENCY", false, 5}, {"unknown", false, 0},   {nullptr, false, 0},
    };
    // A null pointer must not be streamed as a C string, so the failure output puts the word null
    // in its place.
    for (const Case& c : cases)
        EXPECT_EQ(fiab_parameter_code(c.text, c.name_form), c.code) << (c.text ? c.text : "null");
}

// Each setter returns 0 when it succeeds and 1 when it refuses; the last argument says whether an
// existing value may be replaced. The same sequence is run on a parameter, the default model and
// the replaced failure, in both languages because the refusal is also checked by its text.
TEST_F(FiabData, SetOncePartsKeepTheFirstUnlessOverwritten)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM_FIAB_MODEL_USE use(FILE_READ_ELT(), FIAB_MODEL_GLM);
        EXPECT_EQ(use.set_parameter(2, value(1), false), 0u);
        // The second set without overwriting is refused: it counts one error, leaves a message and
        // keeps value(1).
        EXPECT_EQ(use.set_parameter(2, value(2), false), 1u);
        EXPECT_NE(messages().find(french ? registered_text("Le parametre LAMBDA est déjà défini.")
                                         : "The parameter LAMBDA has already been defined."),
                  std::string::npos);
        EXPECT_EQ(use.parameters[2], value(1));
        // With overwriting allowed the new value goes in without any message, which the empty
        // check further down confirms.
        EXPECT_EQ(use.set_parameter(2, value(2), true), 0u);
        EXPECT_EQ(use.parameters[2], value(2));
        // Codes outside 1..15 are ignored.
        EXPECT_EQ(use.set_parameter(16, value(3), true), 0u);
        EXPECT_EQ(use.set_parameter(0, value(3), true), 0u);
        // Code 0 does have a place in the array, so an ignored write must be seen to have left it
        // at 0.
        EXPECT_EQ(use.parameters[0], 0u);
        EXPECT_EQ(messages(), "");

        TLM_FIAB_DATA data;
        EXPECT_EQ(data.set_default_model(FIAB_MODEL_GLM, false), 0u);
        EXPECT_EQ(data.set_default_model(FIAB_MODEL_G, false), 1u);
        EXPECT_NE(messages().find(french ? registered_text("Le modèle par défaut est déjà défini")
                                         : "The default model has already been defined."),
                  std::string::npos);
        EXPECT_EQ(data.default_model, FIAB_MODEL_GLM);
        EXPECT_EQ(data.set_default_model(FIAB_MODEL_G, true), 0u);
        EXPECT_EQ(data.default_model, FIAB_MODEL_G);

        // The replaced failure is an expression index, where 0 means none, so the first call finds
        // nothing to protect and succeeds.
        EXPECT_EQ(data.set_replace_failure(value(5), false), 0u);
        EXPECT_EQ(data.set_replace_failure(value(6), false), 1u);
        EXPECT_NE(messages().find(french ? registered_text("La panne de remplacement est déjà définie.")
                                         : "The replace failure has already been defined."),
                  std::string::npos);
        EXPECT_EQ(data.replaced_failure, value(5));
        EXPECT_EQ(data.set_replace_failure(value(6), true), 0u);
        EXPECT_EQ(data.replaced_failure, value(6));
    }
}

// Follows how the kind in force is chosen: 0 with no use, the kind of the use when there is just
// one, and the default model once there are several.
TEST_F(FiabData, ModelUsesOnePerKind)
{
    TLM_FIAB_DATA data;
    EXPECT_EQ(data.chosen_kind(), 0);
    TLM_FIAB_MODEL_USE* glm = data.add_model_use(FILE_READ_ELT(sym("f.tk"), 4), FIAB_MODEL_GLM);
    glm->set_parameter(3, value(7), false);
    EXPECT_EQ(data.add_model_use(FILE_READ_ELT(sym("f.tk"), 9), FIAB_MODEL_GLM), glm);
    EXPECT_EQ(glm->position.line, 4u);
    EXPECT_EQ(data.find_model_use(FIAB_MODEL_GLM), glm);
    EXPECT_EQ(data.find_model_use(FIAB_MODEL_G), nullptr);
    // No default model has been set yet; being the single use is enough to be chosen.
    EXPECT_EQ(data.chosen_kind(), FIAB_MODEL_GLM);
    data.add_model_use(FILE_READ_ELT(), FIAB_MODEL_WB);
    EXPECT_EQ(kinds(data), (std::vector<uint8_t>{FIAB_MODEL_GLM, FIAB_MODEL_WB}));
    data.default_model = FIAB_MODEL_WB;
    EXPECT_EQ(data.chosen_kind(), FIAB_MODEL_WB);
    // Clearing puts parameters back to 0, the value that means not given; the use itself stays in
    // the data.
    glm->clear_parameters();
    EXPECT_EQ(glm->parameters[3], 0u);
}

// In this form of merge the other data win where they give something, and what they leave out
// stays as it was.
TEST_F(FiabData, MergeNotExactOverlaysTheOther)
{
    TLM_FIAB_DATA mine = two_uses();
    mine.set_replace_failure(value(90), false);
    mine.set_condition(value(91));
    mine.groups().add(sym("g1"));

    TLM_FIAB_DATA other;
    TLM_FIAB_MODEL_USE* glm = other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_GLM);
    // Mine already has parameter 2 and lacks 3, so the two calls cover replacement and addition
    // within one use, while parameter 1 tests what is left alone.
    glm->set_parameter(2, value(22), false);
    glm->set_parameter(3, value(23), false);
    other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F)->set_parameter(5, value(55), false);
    other.default_model = FIAB_MODEL_F;

    mine.merge(other, false);
    // Kinds already present keep their places and new ones go to the end, so the order can be
    // checked directly here.
    EXPECT_EQ(kinds(mine), (std::vector<uint8_t>{FIAB_MODEL_GLM, FIAB_MODEL_G, FIAB_MODEL_F}));
    const TLM_FIAB_MODEL_USE* merged = mine.find_model_use(FIAB_MODEL_GLM);
    EXPECT_EQ(merged->parameters[1], value(11)); // kept
    EXPECT_EQ(merged->parameters[2], value(22)); // replaced
    EXPECT_EQ(merged->parameters[3], value(23)); // added
    EXPECT_EQ(mine.find_model_use(FIAB_MODEL_F)->parameters[5], value(55));
    EXPECT_EQ(mine.default_model, FIAB_MODEL_F);
    EXPECT_EQ(mine.replaced_failure, value(90)); // the other gives none
    EXPECT_EQ(mine.condition(), value(91));
    // An empty group list in the other data counts as not given and does not clear mine.
    ASSERT_EQ(mine.groups().nb_cur(), 1u);

    TLM_FIAB_DATA heads;
    heads.set_condition(value(92));
    heads.groups().add(sym("g2"));
    heads.groups().add(sym("g3"));
    mine.merge(heads, false);
    EXPECT_EQ(mine.condition(), value(92));
    // A group list that is given replaces the old one as a whole: g1 disappears and g2, g3 remain,
    // where appending would have left three.
    ASSERT_EQ(mine.groups().nb_cur(), 2u);
    EXPECT_EQ(*mine.groups().element(1), sym("g2"));
    // The other's list is copied, not shared.
    heads.groups().add(sym("g4"));
    EXPECT_EQ(mine.groups().nb_cur(), 2u);
}

// With the exact flag the result has the other's set of kinds and no more, and a part the other
// lacks is cleared instead of kept.
TEST_F(FiabData, MergeExactKeepsOnlyTheOthersKinds)
{
    TLM_FIAB_DATA mine = two_uses();
    mine.add_model_use(FILE_READ_ELT(), FIAB_MODEL_WB);
    mine.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F);
    mine.set_replace_failure(value(90), false);

    TLM_FIAB_DATA other;
    other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_G)->set_parameter(1, value(44), false);
    other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_TA);
    other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F);

    mine.merge(other, true);
    // GLM and WB go (the last use moves into each hole); G and F stay; TA is added.
    std::vector<uint8_t> got = kinds(mine);
    // Filling holes with the last use disturbs the order, so the kinds are sorted before
    // comparison. The expected list must therefore be written in ascending order of kind value.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<uint8_t>{FIAB_MODEL_G, FIAB_MODEL_F, FIAB_MODEL_TA}));
    // A kind present on both sides takes the other's parameter: 44 replaces the 41 set by
    // two_uses().
    EXPECT_EQ(mine.find_model_use(FIAB_MODEL_G)->parameters[1], value(44));
    EXPECT_EQ(mine.replaced_failure, 0u); // cleared: the other has none
    // Merging data into itself changes nothing.
    mine.merge(mine, true);
    // The three kinds of the merge above must survive, although the data being changed are also
    // the data being read.
    EXPECT_EQ(mine.model_uses.nb_cur(), 3u);
}

// The instantiated form starts as a copy of the declared data plus a flag that records a change
// made by a study. The test follows the flag through construction, merge, copy and assignment.
TEST_F(FiabData, InstantiatedDataRemembersStudyChanges)
{
    const TLM_FIAB_DATA declared = two_uses();
    TLM0_FIAB_DATA instantiated(declared);
    EXPECT_EQ(instantiated.modified, 0);
    EXPECT_EQ(instantiated.model_uses.nb_cur(), 2u);
    EXPECT_EQ(instantiated.file, sym("f.tk"));

    TLM_FIAB_DATA study;
    study.add_model_use(FILE_READ_ELT(), FIAB_MODEL_GLM)->set_parameter(3, value(33), false);
    // This merge works like the one that is not exact, so the G use stays although the study has
    // GLM alone, and it also raises the flag.
    instantiated.merge_for_study(study);
    EXPECT_EQ(instantiated.modified, 1);
    EXPECT_EQ(instantiated.model_uses.nb_cur(), 2u); // not exact
    EXPECT_EQ(instantiated.find_model_use(FIAB_MODEL_GLM)->parameters[3], value(33));
    // The declared data must not see the study's value: the uses were copied at construction and
    // not shared.
    EXPECT_EQ(declared.find_model_use(FIAB_MODEL_GLM)->parameters[3], 0u);

    const TLM0_FIAB_DATA copy(instantiated);
    EXPECT_EQ(copy.modified, 1);
    // The cast selects construction from the declared type, which starts with the flag at 0.
    // Without it the copy constructor would run and carry the 1 over, as in the line above.
    const TLM0_FIAB_DATA rebuilt(static_cast<const TLM_FIAB_DATA&>(instantiated));
    EXPECT_EQ(rebuilt.modified, 0);
    TLM0_FIAB_DATA assigned;
    // Assignment must carry the flag as well as the base part, even into an object built empty.
    assigned = copy;
    EXPECT_EQ(assigned.modified, 1);
    EXPECT_EQ(assigned.model_uses.nb_cur(), 2u);
}

TEST_F(FiabData, ParameterRecord)
{
    FIAB_PARAM_VALUES record;
    // With a single value, word 17 takes the same value as word 16; the three-argument form below
    // gives the two words separate values.
    record.set(16, 7);
    EXPECT_EQ(record[16], 7u);
    EXPECT_EQ(record[17], 7u);
    record.set(16, 8, 9);
    EXPECT_EQ(record[16], 8u);
    EXPECT_EQ(record[17], 9u);
    record.set(0, 1);
    record.set(2, 2);
    record.set(18, 3);
    record.set(40, 4); // no such word
    record.clear();
    // Clearing spares word 17, which keeps the 9 set earlier, while the others read 0 again.
    for (uint32_t word = 0; word < FIAB_NB_WORDS; ++word)
        EXPECT_EQ(record[word], word == 17 ? 9u : 0u) << word;
    // A word number beyond the record is ignored on writing and reads as 0.
    EXPECT_EQ(record[40], 0u);
}

// Each "NM" is replaced by the failure's name, and a name without any gets it appended, so
// distinct failures always lead to distinct names in the cases shown.
TEST_F(FiabData, NmExpansion)
{
    const uint32_t failure = sym("P1");
    struct Case {
        const char* name;
        const char* expanded;
    };
    // The search runs from left to right over pairs: "NNMM" holds one "NM" in its middle and
    // becomes N, P1, M, while "NMNM" holds two. "N" is no pair, so P1 is appended.
    const Case cases[] = {
        {"lambda_NM", "lambda_P1"}, {"NMNM", "P1P1"}, {"lambda", "lambdaP1"},
        {"NNMM", "NP1M"},           {"N", "NP1"},     {"", "P1"},
    };
    // Without a failure, no name is expanded.
    EXPECT_EQ(expand_nm(sym("lambda_NM"), names), "lambda_NM");
    EXPECT_EQ(expand_nm_symbol(sym("lambda_NM"), names), sym("lambda_NM"));
    EXPECT_EQ(expand_nm(0, names), "");
    // The failure's name reaches the expansion through the global record and not as an argument,
    // which is why the same calls left names unchanged before this line.
    fiab_param_values.set(FIAB_WORD_MODEL_NAME, failure);
    // The free functions and the operator's versions must agree, and the symbol form must give the
    // symbol of the expanded text.
    for (const Case& c : cases) {
        EXPECT_EQ(expand_nm(sym(c.name), names), c.expanded) << c.name;
        EXPECT_EQ(TLM1_OPERATOR::expand_nm(sym(c.name), names), c.expanded) << c.name;
        EXPECT_EQ(expand_nm_symbol(sym(c.name), names), sym(c.expanded)) << c.name;
    }
    EXPECT_EQ(TLM1_OPERATOR::expand_nm_symbol(sym("mu_NM"), names), sym("mu_P1"));
    // No cut, so long names stay distinct.
    const std::string stem(1100, 'x');
    // The two names differ only in their last letter, after more than 1100 characters, so any cut
    // of the result before that point would make them equal.
    const std::string a = expand_nm(sym((stem + "NM_a").c_str()), names);
    const std::string b = expand_nm(sym((stem + "NM_b").c_str()), names);
    EXPECT_EQ(a, stem + "P1_a");
    EXPECT_NE(a, b);
}

TEST_F(FiabData, TextOfTheData)
{
    TLM_FIAB_DATA data = two_uses();
    // A use whose parameters are not all given writes "0" for the missing ones.
    struct Case {
        uint32_t language;
        const char* expected;
    };
    // The kind decides which lines appear: GLM writes three although MU was not given, and G
    // writes one because GAMMA is its sole parameter.
    const Case cases[] = {
        {LANGUAGE_FRENCH,
         "\n\t\tDONNEES_FIABILISTES\n\t\t  MODELE_GLM\n\t\t\tGAMMA 11\n\t\t\tLAMBDA 12\n\t\t\tMU 0"
         "\n\t\t  MODELE_G\n\t\t\tGAMMA 41"},
        {LANGUAGE_ENGLISH,
         "\n\t\tRELIABILITY_DATA\n\t\t  MODEL_GLM\n\t\t\tGAMMA 11\n\t\t\tLAMBDA 12\n\t\t\tMU 0"
         "\n\t\t  MODEL_G\n\t\t\tGAMMA 41"},
    };
    for (const Case& c : cases) {
        set_language(c.language);
        EXPECT_EQ(text(data), c.expected);
    }

    data.groups().add(sym("g1"));
    data.groups().add(sym("g2"));
    data.set_condition(value(1));
    data.default_model = FIAB_MODEL_G;
    data.set_replace_failure(value(2), false);
    set_language(LANGUAGE_FRENCH);
    // The head parts have a fixed order, whatever the order of the calls above: groups, condition,
    // default model, replaced failure, then the uses.
    EXPECT_EQ(text(data),
              "\n\t\tDONNEES_FIABILISTES\n\t\t  GROUPE g1 g2\n\t\t  SI 1\n\t\t  MODELE_PAR_DEFAUT MODELE_G "
              "\n\t\tMODELE_REMPLACE REMPLACE 2\n\t\t  MODELE_GLM\n\t\t\tGAMMA 11\n\t\t\tLAMBDA 12"
              "\n\t\t\tMU 0\n\t\t  MODELE_G\n\t\t\tGAMMA 41");
    // With a single use the default model is not written.
    TLM_FIAB_DATA single;
    // The default is set to the kind of the only use, yet it must not appear: with one use there
    // is nothing to choose between.
    single.default_model = FIAB_MODEL_F;
    single.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F);
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(text(single), "\n\t\tRELIABILITY_DATA\n\t\t  MODEL_F\n\t\t\tFREQUENCY 0");
}

// The chosen use is written as a call whose arguments are the condition, the failure's name, the
// parameters in the order of the kind, and the groups.
TEST_F(FiabData, InstantiatedTextIsAMacroCall)
{
    const uint32_t failure = sym("P1");
    auto text_of = [&](const TLM_FIAB_DATA& data) {
        std::ostringstream os;
        data.write_instantiated_text(os, failure, names, expressions);
        return os.str();
    };
    TLM_FIAB_DATA data = two_uses();
    set_language(LANGUAGE_FRENCH);
    // Two uses and no default model: no use is chosen.
    EXPECT_EQ(text_of(data), "\n");
    data.default_model = FIAB_MODEL_GLM;
    // Missing parts keep their argument places: no condition becomes the keyword for true, the
    // absent MU becomes 0 and the absent groups a blank.
    EXPECT_EQ(text_of(data), "\n\t\tMODELE_GLM(VRAI,P1,11,12,0, )\n");
    data.groups().add(sym("g1"));
    data.groups().add(sym("g2"));
    data.set_condition(value(1));
    data.set_replace_failure(value(2), false);
    set_language(LANGUAGE_ENGLISH);
    // The condition 1 now stands in place of the true keyword, and the replaced failure appears as
    // a comment ahead of the call, not as an argument.
    EXPECT_EQ(text_of(data), "(*REPLACED BY 2*)\n\t\tMODEL_GLM(1,P1,11,12,0,GROUP g1 g2)\n");

    TLM_FIAB_DATA single;
    single.add_model_use(FILE_READ_ELT(), FIAB_MODEL_WB);
    // One use is enough to be chosen without a default model. None of its parameters is given, so
    // each place holds 0.
    EXPECT_EQ(text_of(single), "\n\t\tMODEL_WB(TRUE,P1,0,0,0, )\n");
}

TEST_F(FiabData, XmlUnderEachSelection)
{
    TLM_FIAB_DATA data = two_uses();
    data.groups().add(sym("g1"));
    data.set_condition(value(1));
    data.default_model = FIAB_MODEL_G;
    data.set_replace_failure(value(2), false);
    set_language(LANGUAGE_ENGLISH); // fixed names, not keywords
    const std::string head = "<GROUP><NAME>g1</NAME></GROUP><CONDITION>1</CONDITION>";
    const std::string replaced = "<REPLACE_FAILURE>2</REPLACE_FAILURE>";
    // Only the parameters that were given appear here: GLM has no MU element, whereas the text
    // form writes "MU 0" for it.
    const std::string models =
        "<DEFAULT_MODEL>G</DEFAULT_MODEL><FIAB_MODELS><GLM><GAMMA>11</GAMMA><LAMBDA>12</"
        "LAMBDA></GLM><G><GAMMA>41</GAMMA></G></FIAB_MODELS>";
    struct Case {
        uint32_t flags;
        std::string body;
    };
    // With both flags the default model comes before the replaced failure, between the two pieces.
    // It is therefore written by hand, and substr() cuts it from the front of the models so that
    // it is not expected twice.
    const Case cases[] = {
        {0, ""},
        {XML_FIAB_GROUP_COND, head + replaced},
        {XML_FIAB_MODELS, models},
        {XML_FIAB_MODELS | XML_FIAB_GROUP_COND,
         head + "<DEFAULT_MODEL>G</DEFAULT_MODEL>" + replaced +
             models.substr(std::string("<DEFAULT_MODEL>G</DEFAULT_MODEL>").size())},
    };
    for (const Case& c : cases) {
        // A new node for each row, because write_xml() adds to the node it is given and the parts
        // of one selection would otherwise show up in the next.
        XML_NODE node("FAILURE", nullptr);
        data.write_xml(&node, names, expressions, c.flags);
        // A node that received nothing prints as a single closed tag, so the empty selection needs
        // its own expected form.
        EXPECT_EQ(xml(node), c.body.empty() ? "<FAILURE/>" : "<FAILURE>" + c.body + "</FAILURE>") << c.flags;
    }
}

TEST_F(FiabData, DisplayTextOfAKey)
{
    // The key is made once, before either language is set. Both texts come from it, so the
    // language counts when the key is printed and not when it is made.
    const uint32_t key = MESSAGE_KEY(msg::INST_fiab_data_keyword).symbol;
    std::ostringstream os;
    // With no language set the text falls back to the French one.
    set_language(LANGUAGE_UNSET);
    print_display_text(os, key);
    set_language(LANGUAGE_ENGLISH);
    os << ' ';
    print_display_text(os, key);
    EXPECT_EQ(os.str(), "DONNEES_FIABILISTES RELIABILITY_DATA");
}

} // namespace
