// Transitions: the law table (parameter domains, keywords, value checks), the
// parts set once, copies, XML and level-1 text.
#include "level1/kb/tlm1_transition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Spells the parameter domains of a law as letters, so that a whole row of the table compares as
// one string: domain 2 becomes I, 3 becomes R, and anything else a question mark that matches no
// expected text. Law 13 yields the domains 3 and 2 with the repeat flag set, hence "(RI)+".
std::string domains_text(uint32_t code)
{
    DYNTAB<uint32_t> domains;
    bool repeat = law_parameter_domains(code, domains);
    std::string s;
    for (uint32_t i = 1; i <= domains.nb(); ++i)
        s += domains.item(i) == 2 ? 'I' : domains.item(i) == 3 ? 'R' : '?';
    // The repeat flag concerns the list as a whole, so the parentheses enclose all the letters and
    // not just the last one.
    return repeat ? "(" + s + ")+" : s;
}

TEST(LawTable, ParameterDomainsOfEveryFamily)
{
    // Codes left out of the table, such as 18 or 20, are still reached by the loop at the end,
    // which asks for a non-empty text. The rows 0, 40 and 0xFFFFFFFF lie outside the known codes
    // and expect neither a parameter nor the repeat flag.
    const struct {
        uint32_t code;
        const char* domains;
    } cases[] = {
        {0, ""},           {1, "R"},      {2, "R"},      {3, "R"},      {4, "IRRR"},   {5, "RR"},
        {6, "(RR)+"},      {7, "RR"},     {8, "RRR"},    {9, "RR"},     {10, "RRR"},   {11, "RRRR"},
        {12, "RR"},        {13, "(RI)+"}, {14, "IRR"},   {15, "IRRR"},  {16, "RRRR"},  {17, "R"},
        {19, "(RR)+"},     {22, "IRRR"},  {27, "(RI)+"}, {29, "IRRR"},  {31, "RRRR"},  {32, "IRRRR"},
        {33, "RRR"},       {35, "RRRRR"}, {37, "IRRR"},  {38, "IRRRR"}, {39, "RRRRR"}, {40, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(domains_text(c.code), c.domains) << c.code;
    // Every known code expects at least one parameter.
    for (uint32_t code = 1; code <= LAW_LAST; ++code)
        EXPECT_NE(domains_text(code), "") << code;
}

// The expectations before set_language rely on the fixture starting in French. The keyword follows
// the language in force at the call: code 3 gives T_C first and C_T after the switch.
TEST_F(KbItems, LawKeywordsFollowTheLanguage)
{
    EXPECT_STREQ(law_keyword(3), "T_C");
    EXPECT_STREQ(law_keyword(38), "GAMMA_C");
    EXPECT_STREQ(law_keyword(0), "INCONNU");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_STREQ(law_keyword(3), "C_T");
    EXPECT_STREQ(law_keyword(17), "C_T_M");
    EXPECT_STREQ(law_keyword(1), "INS"); // no English word: the French one serves
    EXPECT_STREQ(law_keyword(40), "UNKNOWN");
}

TEST_F(KbItems, LawValueChecks)
{
    // Each value pairs a domain with a number, using the codes that domains_text reads: 2 for an
    // integer, 3 for a real. The domain decides whether a bound applies, so it matters as much as
    // the number.
    const LAW_VALUE real_1_5[] = {{3, 1.5}};
    const LAW_VALUE real_minus[] = {{3, -0.5}};
    const LAW_VALUE integer_2[] = {{2, 2.0}};
    const LAW_VALUE weibull_bad_shape[] = {{2, 4.0}, {3, 1.0}, {3, 1.0}, {3, 1.0}};
    // Position 3 may be negative, positions 2 and 4 may not: of -1, -2 and -3 just two are
    // reported, -1 at position 2 and -3 at position 4.
    const LAW_VALUE weibull_negatives[] = {{2, 2.0}, {3, -1.0}, {3, -2.0}, {3, -3.0}};
    // 7 lies outside [1 ; 3], but it is given as a real and the shape bound applies to an integer,
    // so law 4 accepts it.
    const LAW_VALUE weibull_real_shape[] = {{3, 7.0}, {3, 1.0}};
    // Law 15 limits its first integer to [1 ; 2] and reports 3; law 14 also starts with an integer
    // but accepts the same value.
    const LAW_VALUE gamma_3[] = {{2, 3.0}};
    const LAW_VALUE gumbel[] = {{3, -1.0}, {3, -2.0}};
    const struct {
        uint32_t code;
        const LAW_VALUE* values;
        uint32_t count;
        // A fragment to look for, not the full text. The row of law 33 splits its literal because
        // a hexadecimal escape takes in all the hex digits that follow it, and would swallow the
        // 1.
        const char* message; // "" for none
        uint32_t errors;
    } cases[] = {
        {1, real_1_5, 1, "1 est hors de l'intervalle [0 ; 1] : 1.5", 1},
        {1, real_minus, 1, "hors de l'intervalle [0 ; 1] : -0.5", 1},
        {1, integer_2, 1, "", 0}, // a real bound checks real values only
        {1, real_1_5, 0, "", 0},  // a missing position is not checked
        {2, real_minus, 1, "La valeur de loi est negative : -0.5", 1},
        {3, real_minus, 1, "La valeur de loi est negative : -0.5", 1},
        {17, real_minus, 1, "", 0},
        {4, weibull_bad_shape, 4, "1 est hors de l'intervalle [1 ; 3] : 4", 1},
        {22, weibull_bad_shape, 4, "[1 ; 3] : 4", 1},
        {32, weibull_bad_shape, 4, "[1 ; 3] : 4", 1},
        {4, weibull_negatives, 4, "2 est negatif : -1", 2},
        {4, weibull_negatives, 4, "4 est negatif : -3", 2},
        {4, weibull_real_shape, 2, "", 0},
        {15, gamma_3, 1, "1 est hors de l'intervalle [1 ; 2] : 3", 1},
        {14, gamma_3, 1, "", 0},
        {37, weibull_bad_shape, 1, "[1 ; 3] : 4", 1},
        {9, gumbel, 2, "2 est negatif : -2", 2},
        {33, gumbel, 2,
         "n\xb0"
         "1 est negatif : -1",
         2},
        {12, real_minus, 1, "", 0},
        {0, real_minus, 1, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_law_values(c.code, c.values, c.count), c.errors) << c.code;
        // Taking the messages also clears them, so they are taken once per case and kept for both
        // the comparison and the failure output.
        const std::string messages = take_messages();
        // The empty case needs its own test: find("") succeeds on any text and would hide an
        // unexpected message.
        if (*c.message == '\0')
            EXPECT_EQ(messages, "") << c.code;
        else
            EXPECT_NE(messages.find(c.message), std::string::npos) << c.code << ": " << messages;
        // The errors reported since the last call must agree with the returned count, so a check
        // that counts without reporting, or the reverse, fails here.
        EXPECT_EQ(new_errors(), c.errors) << c.code;
    }
}

// The setters return the transition's running error count, not the result of one call: the second
// action gives 1 and the second law then gives 2.
TEST_F(KbItems, TransitionPartsSetOnceKeepTheSecondValue)
{
    TLM1_TRANSITION t({sym("f.tk"), 4}, sym("T"), TRANSITION_PLAIN);
    EXPECT_EQ(t.set_action(expr(1), names), 0u);
    EXPECT_EQ(t.set_law(2, expr(2), names), 0u);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(t.set_action(expr(3), names), 1u);
    EXPECT_NE(take_messages().find("Duplication du PROVOQUE dans T."), std::string::npos);
    EXPECT_EQ(t.set_law(5, expr(4), names), 2u);
    EXPECT_NE(take_messages().find("Duplication de la facette LOI dans T."), std::string::npos);
    EXPECT_EQ(t.action(), expr(3));
    EXPECT_EQ(t.law_code(), 5u);
    EXPECT_EQ(t.law_parameter(), expr(4));
    EXPECT_EQ(new_errors(), 2u);

    set_language(LANGUAGE_ENGLISH);
    t.set_action(expr(5), names);
    EXPECT_NE(take_messages().find("INDUCING duplication in T"), std::string::npos);
}

// Errors are counted per pair of equal names, not per repeated name: FA at positions 1, 3 and 4
// forms the pairs 1-3, 1-4 and 3-4, so 3 errors.
TEST_F(KbItems, RepairedNamesReportEachEqualPair)
{
    TLM1_TRANSITION t({}, sym("R"), TRANSITION_REPAIR);
    EXPECT_EQ(t.set_repaired(list({"FA", "FB", "FA", "FA"}), names), 3u);
    const std::string messages = take_messages();
    EXPECT_NE(messages.find("Ce nom 'FA' a deja ete cite dans l'enumeration."), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("'FB'"), std::string::npos) << messages;
    EXPECT_EQ(list_text(t.repaired()), "FA FB FA FA");
    // Replacing the list is not itself an error; the 3 is the count carried over from the first
    // call.
    EXPECT_EQ(t.set_repaired(list({"FC"}), names), 3u);
    EXPECT_EQ(list_text(t.repaired()), "FC");
}

// Both ways of copying are followed by a change on one side. Were the list shared, FC or FD would
// show up in another transition.
TEST_F(KbItems, TransitionCopiesOwnTheirRepairedList)
{
    TLM1_TRANSITION t({}, sym("R"), TRANSITION_REPAIR);
    t.set_repaired(list({"FA", "FB"}), names);
    TLM1_TRANSITION copy(t);
    copy.set_repaired(list({"FC"}), names);
    TLM1_TRANSITION assigned;
    assigned = t;
    t.set_repaired(list({"FD"}), names);
    EXPECT_EQ(list_text(copy.repaired()), "FC");
    EXPECT_EQ(list_text(assigned.repaired()), "FA FB");
    EXPECT_EQ(assigned.name_id(), sym("R"));
}

// The order of the children is fixed by write_xml and not by the setters: the law is set before
// the action, yet TYPE comes between them. The fixture writes expression 1 as 1001 and expression
// 2 as 1002.
TEST_F(KbItems, TransitionXmlChildrenInOrder)
{
    TLM1_TRANSITION t({}, sym("R"), TRANSITION_REPAIR);
    t.set_label(sym("fix"), names);
    t.set_law(3, expr(1), names);
    t.set_action(expr(2), names);
    t.set_repaired(list({"FA", "FB"}), names);
    XML_NODE parent("OCCURRENCE", nullptr);
    t.write_xml(&parent, names, expressions);
    ASSERT_EQ(parent.nb_children(), 1u);
    EXPECT_STREQ(parent.child(1)->name(), "ALTERNATIVE");
    EXPECT_EQ(children_of(parent.child(1)), "NAME=R LABEL=fix DIST=T_C PARAMETER=1001 TYPE=REPARATION "
                                            "INDUCING=1002 REPAIR=FA REPAIR=FB");

    set_language(LANGUAGE_ENGLISH);
    TLM1_TRANSITION bare({}, sym("U"), TRANSITION_UNAVAILABILITY);
    // A kind outside the enumeration must still produce a TYPE element, with the word for unknown.
    TLM1_TRANSITION odd({}, sym("V"), TRANSITION_KIND(9));
    bare.write_xml(&parent, names, expressions);
    odd.write_xml(&parent, names, expressions);
    EXPECT_EQ(children_of(parent.child(2)), "NAME=U TYPE=UNAVAILABILITY");
    EXPECT_EQ(children_of(parent.child(3)), "NAME=V TYPE=UNKNOWN");
}

// The text puts the repaired names right after the heading, unlike the XML, which ends with them.
// Passing true as the last argument leaves that line out and keeps the rest.
TEST_F(KbItems, TransitionText)
{
    TLM1_TRANSITION t({}, sym("R"), TRANSITION_REPAIR);
    t.set_label(sym("fix"), names);
    t.set_law(2, expr(1), names);
    t.set_action(expr(2), names);
    t.set_repaired(list({"FA", "FB"}), names);
    std::ostringstream fr;
    t.write_text(fr, names, expressions, false);
    EXPECT_EQ(fr.str(),
              "\n\t\t  REPARATION R\n\t\t  REPARE FA FB\n\t\t  LIBELLE \"fix\"\n\t\t  LOI EXP (1001)\n"
              "\t\t  PROVOQUE 1002");

    set_language(LANGUAGE_ENGLISH);
    std::ostringstream en;
    t.write_text(en, names, expressions, true);
    EXPECT_EQ(en.str(), "\n\t\t  REPAIR R\n\t\t  LABEL \"fix\"\n\t\t  DIST EXP (1001)\n\t\t  INDUCING 1002");

    // Parts that were not set leave no line behind, not even an empty one.
    TLM1_TRANSITION f({}, sym("F"), TRANSITION_FAILURE);
    std::ostringstream bare;
    f.write_text(bare, names, expressions, false);
    EXPECT_EQ(bare.str(), "\n\t\t  FAULT F");
}

// Quotes are doubled, while the line break and the backslash each become a space. Otherwise
// #include would begin a line of its own, and the final backslash would stand directly before the
// closing quote.
TEST_F(KbItems, TransitionLabelIsWrittenSafely)
{
    TLM1_TRANSITION t({}, sym("T"), TRANSITION_PLAIN);
    t.set_label(sym("say \"hi\"\n#include \"x\"\\"), names);
    std::ostringstream os;
    t.write_text(os, names, expressions, false);
    EXPECT_EQ(os.str(), "\n\t\t  TRANSITION T\n\t\t  LIBELLE \"say \"\"hi\"\" #include \"\"x\"\" \"");
}

} // namespace
