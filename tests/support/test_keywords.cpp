// Keyword tables: code to keyword in both languages, text to code, and the
// state before the tables are filled.
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks keywords up in both directions after filling the tables. SetUp fills them and fixes the
// shared keyword_catalogue on language 1, and TearDown puts the earlier language back, because
// that catalogue is global and outlives the test. Lookups that take no language follow the
// catalogue's current one.
struct Keywords : ::testing::Test {
    void SetUp() override
    {
        fill_keyword_tables();
        saved = keyword_catalogue.language;
        keyword_catalogue.language = 1;
    }
    void TearDown() override { keyword_catalogue.language = saved; }
    uint32_t saved = 0;
};

TEST(KeywordTables, BeforeFillingEveryLookupIsUndefined)
{
    // The tables are global and another test may have filled them, so the unfilled state has to be
    // made here. An unknown boolean gives -1 rather than 0, since 0 is the code of FAUX. The
    // catalogue's own texts survive the clearing, as the last check shows.
    clear_keyword_tables();
    EXPECT_STREQ(domain_keyword(1, 1), "Undefined message");
    EXPECT_STREQ(law_keyword(2), "Undefined message");
    EXPECT_STREQ(boolean_keyword(1, 2), "Undefined message");
    EXPECT_EQ(law_code("EXP"), 0);
    EXPECT_EQ(boolean_code("TRUE"), -1);
    EXPECT_STREQ(keyword_catalogue.text(MESSAGE_KEY::from_symbol(graphic_rule_keys[0]), 2), "UNKNOWN");
}

TEST_F(Keywords, CodeToKeyword)
{
    struct Case {
        std::string got;
        const char* expected;
    };
    // For edition_keyword the second argument 0 is a form of its own: code 1 gives NON VISIBLE
    // with 0 but INVISIBLE with 1. A code outside a table gives INCONNU or UNKNOWN, whereas the
    // unused slot 2 of the characteristics gives the undefined message.
    const Case cases[] = {
        {domain_keyword(7, 1), "ENUM"},
        {domain_keyword(-1, 1), "INCONNU"},
        {domain_keyword(0, 2), "UNKNOWN"},
        {domain_keyword(3, 2), "REAL"},
        {edition_keyword(6, 0), "MODIFIABLE"},
        {edition_keyword(1, 0), "NON VISIBLE"},
        {edition_keyword(1, 1), "INVISIBLE"},
        {edition_keyword(1, 2), "UNVISIBLE"},
        {edition_keyword(0, 0), "INCONNU"},
        {edition_keyword(16, 2), "UNKNOWN"},
        {edition_keyword(12, 2), "MANDATORY"},
        {role_keyword(3, 1), "INCONNU"},
        {role_keyword(4, 1), "REFERENCE"},
        {role_keyword(0x12, 2), "DESIGN"}, // only the low four bits count
        {role_keyword(15, 1), "INCONNU"},
        {boolean_keyword(1, 2), "TRUE"},
        {boolean_keyword(2, 1), "FAUX"},
        {characteristic_keyword(5), "PANNE"},
        {characteristic_keyword(2), "Undefined message"},
        {characteristic_keyword(6), "INCONNU"},
        {linear_keyword(1), "LINEAIRE"},
        {linear_keyword(0), "INCONNU"},
        {transition_kind_keyword(2), "DEFAILLANCE"},
        {law_keyword(3), "T_C"},
        {law_keyword(39), "BETA_C"},
        {law_keyword(40), "INCONNU"},
        {fiab_param_keyword(7), "GAMMA_NON_DETECTION"},
        {fiab_model_keyword(1), "FIGE"},
        {xml_fiab_param_name(4), "TM"},
        {xml_fiab_param_name(16), "UNKNOWN"},
        {xml_fiab_model_name(8), "WB"},
        {config_kind_name(5), "DRAPEAU"},
        {config_kind_name(0), "UNKNOWN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // The tables are not filled again: a change of language shows at the next lookup, also in the
    // form 0 of edition_keyword.
    keyword_catalogue.language = 2;
    EXPECT_STREQ(law_keyword(3), "C_T");
    EXPECT_STREQ(edition_keyword(1, 0), "NOT VISIBLE");
    EXPECT_STREQ(fiab_model_keyword(1), "FROZEN");
    keyword_catalogue.language = 0; // unset prints French
    EXPECT_STREQ(law_keyword(3), "T_C");
}

TEST_F(Keywords, TextToCode)
{
    struct Case {
        int32_t got, expected;
    };
    // Matching respects case, and several texts may share a code, as WEIBULL and WEI do. The two
    // directions are not inverses: code 12 prints MANDATORY, but MANDATORY reads back as 8. FROZEN
    // gives 0 although FIGE, the same model in the other language, gives 1.
    const Case cases[] = {
        {edition_code("UNVISIBLE"), 1},
        {edition_code("NOT VISIBLE"), 1},
        {edition_code("INVISIBLE"), 1},
        {edition_code(msg::INST_ed_invisible_keyword), 1},
        {edition_code("visible"), 0},
        {edition_code("MANDATORY"), 8},
        {edition_code("MODIFIABLE"), 4},
        {role_code("DESIGN"), 2},
        {role_code("PROVISOIRE"), 8},
        {role_code("nothing"), 0},
        {characteristic_code("EFFECT"), 3},
        {characteristic_code(""), 2}, // the empty slot matches the empty text
        {law_code("EXPONENTIELLE"), 2},
        {law_code("WEIBULL"), 4},
        {law_code("WEI"), 4},
        {law_code("WEI_C"), 32},
        {law_code("C_T_M"), 17},
        {law_code("exp"), 0},
        {xml_fiab_model_code("FROZEN"), 0},
        {xml_fiab_model_code("FIGE"), 1},
        {xml_fiab_param_code("FREQUENCY"), 5},
        {xml_fiab_param_code("T0"), 15},
        {xml_fiab_param_code("nothing"), 0},
        {config_kind_code("SURCHARGE"), 3},
        {config_kind_code("surcharge"), 0},
        {boolean_code("TRUE"), 1},
        {boolean_code("VRAI"), 1},
        {boolean_code("FAUX"), 0},
        {boolean_code("true"), -1},
        {boolean_code(nullptr), -1},
    };
    // The cases hold bare numbers, so the index is what identifies a failing one.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

} // namespace
