// Value domains: the enumerated domains found or added, their combinations,
// their display text and their XML element.
#include "level1/kb/tlm_domain_tab.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::KnowledgeBaseItems;

// Checks how a domain table numbers enumerated domains, combines them and turns them into text and
// XML. The helpers turn strings into a list of symbols and hand it to find_or_add, whose code then
// goes to the other calls. Codes 1 to 4 are built in, so the first list a test adds gets 5, and
// the literal codes expected below depend on the order of the adds.
class Domains : public KnowledgeBaseItems {
protected:
    BLOCTAB<uint32_t> list(std::initializer_list<const char*> values)
    {
        BLOCTAB<uint32_t> l(4);
        for (const char* v : values)
            l.add(sym(v));
        return l;
    }
    uint32_t add(std::initializer_list<const char*> values) { return domains.find_or_add(list(values)); }
};

TEST_F(Domains, BuiltInCodesHoldEmptyLists)
{
    EXPECT_EQ(domains.nb_domains(), 4u);
    for (uint32_t code = 1; code <= 4; ++code) {
        ASSERT_NE(domains.values(code), nullptr);
        EXPECT_EQ(domains.values(code)->nb_cur(), 0u);
    }
    // Code 0 and the first code past the table give null, while a built-in code gives a real list
    // without values, so the two can be told apart.
    EXPECT_EQ(domains.values(0), nullptr);
    EXPECT_EQ(domains.values(5), nullptr);
}

TEST_F(Domains, FindOrAddMatchesTheSameValuesInAnyOrderAndCountsRepeats)
{
    const uint32_t ab = add({"a", "b"});
    EXPECT_EQ(ab, 5u);
    EXPECT_EQ(add({"b", "a"}), ab);
    const uint32_t a = add({"a"});
    EXPECT_EQ(a, 6u);
    // A list with a repeat is a domain of its own, and no other list takes it.
    const uint32_t aab = add({"a", "a", "b"});
    EXPECT_EQ(aab, 7u);
    EXPECT_EQ(add({"a", "b", "c"}), 8u);
    // This has the length and the distinct values of aab but repeats b, so comparing only length
    // and membership would wrongly return 7.
    EXPECT_EQ(add({"a", "b", "b"}), 9u);
    EXPECT_EQ(add({"b", "a", "a"}), aab);
    // The stored list is a copy, in declaration order.
    const BLOCTAB<uint32_t>* stored = domains.values(aab);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->nb_cur(), 3u);
    EXPECT_EQ(*stored->element(1), sym("a"));
    EXPECT_EQ(*stored->element(3), sym("b"));
    // The empty enumeration is a domain too.
    EXPECT_EQ(add({}), 10u);
    // Codes 1 to 4 hold empty lists too, yet the empty enumeration got a new code, and this second
    // call must find that one again.
    EXPECT_EQ(add({}), 10u);
}

TEST_F(Domains, PromoteLowerAndIntersect)
{
    const uint32_t ab = add({"a", "b"});
    const uint32_t bc = add({"b", "c"});
    const uint32_t cd = add({"c", "d"});
    const uint32_t X = DOMAIN_ERROR;
    struct Case {
        uint32_t a, b, promoted, lower;
    };
    // Here ab is 5, bc 6 and cd 7. Integer and real promote to real (3) and lower to integer (2).
    // Enumerations ab and bc promote because they share b; ab and cd share nothing and give
    // DOMAIN_ERROR. From lower_domain, 5 means an enumeration in general: 3 with 7 gives 5, not 7.
    // An unknown or error code on either side gives 0 from both calls.
    const Case cases[] = {
        {2, 3, 3, 2},  {3, 2, 3, 2},   {1, 1, 1, 1},   {4, 2, 4, 2},  {1, ab, X, 5},
        {ab, 1, X, 5}, {ab, bc, 5, 5}, {ab, cd, X, 5}, {3, 7, X, 5},  {0, 2, 0, 0},
        {2, 0, 0, 0},  {X, 2, 0, 0},   {ab, X, 0, 0},  {0, ab, 0, 0}, {ab, ab, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(domains.promote_domains(c.a, c.b), c.promoted) << c.a << " " << c.b;
        EXPECT_EQ(lower_domain(c.a, c.b), c.lower) << c.a << " " << c.b;
    }
    EXPECT_TRUE(domains.intersects(ab, bc));
    EXPECT_FALSE(domains.intersects(ab, cd));
    EXPECT_FALSE(domains.intersects(ab, 2));
    EXPECT_FALSE(domains.intersects(ab, 99));
}

TEST_F(Domains, DomainTextInBothLanguages)
{
    const uint32_t ab = add({"a", "b"});
    const uint32_t cd = add({"c", "d"});
    const uint32_t empty = add({});
    struct Case {
        uint32_t code;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {0, "INCONNU", "UNKNOWN"},  {1, "BOOLEEN", "BOOLEAN"}, {2, "ENTIER", "INTEGER"},
        {3, "REEL", "REAL"},        {4, "OBJET", "OBJECT"},    {DOMAIN_ERROR, "INCONNU", "UNKNOWN"},
        {ab, "'a' 'b'", "'a' 'b'"}, {empty, "", ""},
    };
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        for (const Case& c : cases)
            EXPECT_EQ(domains.domain_text(c.code, &names), language == LANGUAGE_FRENCH ? c.french : c.english)
                << c.code;
    }
    // The loop left the language at English, so this word does not follow it; without names the
    // values cannot be spelled out.
    EXPECT_EQ(domains.domain_text(ab, nullptr), "ENUMERE");
    EXPECT_EQ(domains.domain_text(99, &names), ""); // a code the table does not hold has no values
    // Two texts held at once (a message takes the expected and the obtained domain).
    const std::string first = domains.domain_text(ab, &names);
    const std::string second = domains.domain_text(cd, &names);
    EXPECT_EQ(first + " / " + second, "'a' 'b' / 'c' 'd'");
    // No piece is cut, however long a value.
    const std::string long_value(3000, 'v');
    const uint32_t long_code = domains.find_or_add(list({long_value.c_str()}));
    EXPECT_EQ(domains.domain_text(long_code, &names), "'" + long_value + "'");
    // A value read from XML cannot start a line of the level-1 text.
    const uint32_t odd = domains.find_or_add(list({"on\n#include \"x\"", "off\\"}));
    // The newline and the backslash each become one space, and the inner double quotes stay.
    EXPECT_EQ(domains.domain_text(odd, &names), "'on #include \"x\"' 'off '");
}

TEST_F(Domains, XmlElementTakesTheFrenchKeyword)
{
    // English is set to show that the XML ignores the display language: code 2 must still give
    // ENTIER, not INTEGER.
    set_language(LANGUAGE_ENGLISH);
    const uint32_t ab = add({"a", "b"});
    struct Case {
        uint32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {0, "<V/>"},
        {2, "<V><DOMAIN><TYPE>ENTIER</TYPE></DOMAIN></V>"},
        {DOMAIN_ERROR, "<V><DOMAIN><TYPE>INCONNU</TYPE></DOMAIN></V>"},
        {ab, "<V><DOMAIN><TYPE>ENUM</TYPE><ENUM_VALUE>a</ENUM_VALUE><ENUM_VALUE>b</ENUM_VALUE></DOMAIN></V>"},
    };
    for (const Case& c : cases) {
        XML_NODE node("V", nullptr);
        domains.write_xml(c.code, &node, names);
        EXPECT_EQ(xml(node), c.expected) << c.code;
    }
}

TEST_F(Domains, CopyIsDeep)
{
    const uint32_t ab = add({"a", "b"});
    TLM_DOMAIN_TAB copy(domains);
    EXPECT_EQ(copy.find_or_add(list({"b", "a"})), ab);
    EXPECT_EQ(copy.find_or_add(list({"z"})), 6u);
    // Adding z took the copy to 6 domains; the original keeps its four built-in ones and ab.
    EXPECT_EQ(domains.nb_domains(), 5u);
}

} // namespace
