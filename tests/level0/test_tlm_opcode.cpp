// The level-0 operator table and the law table: rows, translated texts and
// lookups by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_law.h"
#include "level0/engine/tlm_opcode.h"
#include "support/messages/message_names.h"

namespace {

// The member initialiser reads the current language before the constructor body changes it, and
// the destructor puts it back. Each guard therefore acts until the end of its block, even when an
// assertion leaves the test early.
struct LanguageGuard {
    unsigned saved = l0_language();
    explicit LanguageGuard(unsigned language) { l0_set_language(language); }
    ~LanguageGuard() { l0_set_language(saved); }
};

// Building a std::string from a null pointer is undefined, so null becomes a visible text that
// also differs from an empty one.
std::string text_or_null(const char* t) { return t ? t : "<null>"; }

} // namespace

TEST(OpcodeTable, RowsAreIndexedByOpcodeAndGenericRowsUntyped)
{
    for (unsigned op = 0; op < TLM_OPCODE_COUNT; ++op) {
        EXPECT_EQ(tlm_opcode_code(op), op);
        EXPECT_LE(tlm_opcode_operand_count(op), 3);
        if (op >= TLM_FIRST_GENERIC_OPCODE) {
            EXPECT_EQ(tlm_opcode_result_nature(op), 0) << op;
            EXPECT_EQ(tlm_opcode_operand_nature(op), 0) << op;
        } else {
            // Only the result is checked for typed rows, because a row without operands, such as
            // OPC_RAND, has operand nature 0.
            EXPECT_NE(tlm_opcode_result_nature(op), 0) << op;
        }
    }
    // A few rows that the file format and the evaluator depend on.
    struct {
        // The columns are result nature, operand nature and operand count. OPC_REAL_NINT, for
        // example, takes one operand of nature 3 and gives nature 2.
        unsigned op;
        int32_t result, operand, count;
    } rows[] = {
        {OPC_AT_LEAST, 1, 2, 2},     {OPC_BOOLEAN_SELECT, 1, 2, 3}, {OPC_INTEGER_LNFACT, 3, 2, 1},
        {OPC_REAL_NINT, 2, 3, 1},    {OPC_SYMBOL_SELECT, 5, 2, 3},  {OPC_RAND, 3, 0, 0},
        {OPC_SOJOURN_TIME, 3, 1, 1}, {OPC_RAND_BETA, 3, 3, 1},      {OPC_GEN_SELECT, 0, 0, 2},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(tlm_opcode_result_nature(r.op), r.result) << r.op;
        EXPECT_EQ(tlm_opcode_operand_nature(r.op), r.operand) << r.op;
        EXPECT_EQ(tlm_opcode_operand_count(r.op), r.count) << r.op;
    }
    // Fixes the numbers themselves: a row inserted in the middle would shift the later opcodes
    // while the table stayed consistent with itself.
    EXPECT_EQ(OPC_RAND_EXP, 70);
    EXPECT_EQ(OPC_GEN_EMPTY, 84);
    EXPECT_EQ(OPC_GEN_RAND_BETA, 138);
}

TEST(OpcodeTable, PrintingTextsTranslateKeysInTheCurrentLanguage)
{
    {
        LanguageGuard french(1);
        EXPECT_STREQ(tlm_opcode_text(OPC_AT_LEAST), "PARMI");
        EXPECT_STREQ(tlm_opcode_prefix_text(OPC_AT_LEAST), "AU_MOINS");
        EXPECT_STREQ(tlm_opcode_text(OPC_BOOLEAN_NOT), "NON");
        EXPECT_EQ(tlm_generic_opcode_by_prefix("NON"), OPC_GEN_NOT);
        // The lookup compares with the texts of the current language only, so the English word is
        // unknown while French is set.
        EXPECT_EQ(tlm_generic_opcode_by_prefix("NOT"), -1);
    }
    {
        LanguageGuard english(2);
        EXPECT_STREQ(tlm_opcode_text(OPC_BOOLEAN_NOT), "NOT");
        EXPECT_STREQ(tlm_opcode_infix_text(OPC_BOOLEAN_AND), "AND");
        EXPECT_EQ(tlm_generic_opcode_by_prefix("NOT"), OPC_GEN_NOT);
        EXPECT_EQ(tlm_generic_opcode_by_infix("OR"), OPC_GEN_OR);
    }
    // Checked outside both guards, since these texts must not depend on the language.
    EXPECT_STREQ(tlm_opcode_text(OPC_RAND), "RAND");
    EXPECT_STREQ(tlm_opcode_text(OPC_BOOLEAN_SELECT), "?=");
    // A row without a prefix form gives null, whereas the next check expects an empty text, so
    // callers must tell the two apart.
    EXPECT_EQ(tlm_opcode_prefix_text(OPC_BOOLEAN_ACCESS), nullptr);
    EXPECT_EQ(text_or_null(tlm_opcode_infix(OPC_GEN_EMPTY)), "");
}

TEST(OpcodeTable, GenericLookupUsesTheParserNamesOfTheDrawRows)
{
    // The draw rows have two spellings: the lookup takes the shorter parser name, while the
    // printing text is the long one. A printed name can therefore not be handed back to this
    // lookup.
    EXPECT_EQ(tlm_generic_opcode_by_prefix("RAND_TRIANGLE"), -1);
    EXPECT_EQ(tlm_generic_opcode_by_prefix("RAND_TRIANG"), OPC_GEN_RAND_TRIANGLE);
    EXPECT_STREQ(tlm_opcode_prefix_text(OPC_RAND_TRIANGLE), "RAND_TRIANGLE");
    EXPECT_EQ(tlm_generic_opcode_by_prefix("RAND_ERL"), OPC_GEN_RAND_ERLANG);
    EXPECT_EQ(tlm_generic_opcode_by_prefix("RAND_ERLANG"), -1);
    EXPECT_STREQ(tlm_opcode_prefix_text(OPC_RAND_ERLANG), "RAND_ERLANG");
    EXPECT_EQ(tlm_generic_opcode_by_prefix("MIN"), OPC_GEN_MIN);
    EXPECT_EQ(tlm_generic_opcode_by_prefix("-"), OPC_GEN_UNARY_MINUS);
    EXPECT_EQ(tlm_generic_opcode_by_prefix("sin"), -1);
    EXPECT_EQ(tlm_generic_opcode_by_infix("**"), OPC_GEN_POWER);
    EXPECT_EQ(tlm_generic_opcode_by_infix(""), OPC_GEN_EMPTY);
}

TEST(LawTable, NamesResolveExactlyInEitherLanguage)
{
    // With English set, the French names T_C and EXPONENTIELLE must still resolve, unlike operator
    // names. Case matters, and 0 stands for no match.
    LanguageGuard english(2);
    struct {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"T_C", 3}, {"C_T", 3},           {msg::TLM0_ctm, 3}, {"T_C_M", 17},  {"C_T_M", 17},
        {"EXP", 2}, {"EXPONENTIELLE", 2}, {"exp", 0},         {"Weibull", 0}, {"WEIBULL", 4},
        {"INS", 1}, {"CONSTANT_TIME", 3}, {"BETA_C", 39},     {"INCONNU", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tlm_law_by_name(c.name), c.code) << c.name;
}

TEST(LawTable, NamesCountsAndDrawKinds)
{
    {
        LanguageGuard french(1);
        EXPECT_STREQ(tlm_law_name(3), "T_C");
    }
    {
        LanguageGuard english(2);
        EXPECT_STREQ(tlm_law_name(3), "C_T");
        EXPECT_STREQ(tlm_law_name(17), "C_T_M");
    }
    // Codes without a law, below or above the table, give this name instead of null.
    EXPECT_STREQ(tlm_law_name(40), "INCONNU");
    EXPECT_STREQ(tlm_law_name(0), "INCONNU");
    EXPECT_EQ(tlm_law_parameter_count(40), 0);
    EXPECT_EQ(tlm_law_parameter_count(32), 5);
    // These laws take their parameters in pairs: 2 and 6 are accepted, 0 and 3 are not.
    for (uint32_t code : {6u, 13u, 19u, 27u}) {
        EXPECT_FALSE(tlm_law_accepts_count(code, 0));
        EXPECT_TRUE(tlm_law_accepts_count(code, 2));
        EXPECT_FALSE(tlm_law_accepts_count(code, 3));
        EXPECT_TRUE(tlm_law_accepts_count(code, 6));
    }
    // Law 4 has a fixed count, so one parameter fewer is refused.
    EXPECT_TRUE(tlm_law_accepts_count(4, 4));
    EXPECT_FALSE(tlm_law_accepts_count(4, 3));
    // Draw kinds match the random-draw opcodes: opcode 69 + kind.
    EXPECT_EQ(tlm_law_draw_kind(1), 0);
    EXPECT_EQ(tlm_law_draw_kind(3), 0);
    EXPECT_EQ(tlm_law_draw_kind(17), 0);
    // OPC_RAND_EXP is 70, so the kind of law 2 is 1.
    EXPECT_EQ(tlm_law_draw_kind(2), OPC_RAND_EXP - 69);
    EXPECT_EQ(tlm_law_draw_kind(8), OPC_RAND_TRIANGLE - 69);
    EXPECT_EQ(tlm_law_draw_kind(16), OPC_RAND_BETA - 69);
    // Kind 2 corresponds to opcode 71.
    EXPECT_EQ(tlm_law_draw_kind(32), 2);
    // Rows are found by using the law code as index, so each row must stand at the position of its
    // own code.
    for (uint32_t code = 0; code < TLM_LAW_COUNT; ++code)
        EXPECT_EQ(TLM_LAW_TABLE[code].code, static_cast<int32_t>(code));
}
