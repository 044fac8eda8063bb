// The verification of members that types inherit along chains and trees of
// parents: whatever way the control of a type comes by the verified form of
// a member it holds as a copy of its parent's, every type ends with the
// tables and the messages that verifying each member in the type itself
// gives.  The oracle is the same base with its types declared heirs first,
// so that every type is controlled before its parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "level1/check/kb_verify.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

class InheritedVerification : public kbtest::KnowledgeBaseText {
protected:
    // One line per variable and interaction rule of every type, sorted: the
    // holder, the member, its owner and origin, its state or error count and
    // the texts of its verified expressions.
    static std::string tables(TLM1_MODEL& base)
    {
        const SYMBOL_TAB& names = base.names;
        auto name = [&](uint32_t s) { return std::string(s != 0 ? names.text(s) : "-"); };
        auto node = [&](uint32_t n) {
            if (n == 0)
                return std::string("-");
            const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(base.expressions.node(n), &names);
            return std::string(text.text() != nullptr ? text.text() : "");
        };
        std::vector<std::string> lines;
        for (uint32_t t = 1; t <= base.types.nb_cur(); ++t) {
            TLM1_TYPE& type = *base.types.element(t);
            const std::string holder = name(type.name) + " state " + std::to_string(type.state) + ": ";
            for (uint32_t i = 1; i <= type.variables.nb_cur(); ++i) {
                const TLM1_VARIABLE& v = *type.variables.element(i);
                lines.push_back(holder + "variable " + name(v.name) + " owner " + name(v.owner) + " origin " +
                                name(v.origin) + " state " + std::to_string(v.state) + " errors " +
                                std::to_string(v.error_count) + " domain " + std::to_string(v.domain_code) +
                                " value " + node(v.value.verified) + " reinit " +
                                std::to_string(v.reinitialisation));
            }
            for (uint32_t i = 1; i <= type.interaction_rules.nb_cur(); ++i) {
                TLM1_INTER_RULE& r = *type.interaction_rules.element(i);
                lines.push_back(holder + "rule " + name(r.name_id()) + " owner " + name(r.owner) +
                                " origin " + name(r.origin) + " errors " + std::to_string(r.error_count) +
                                " if " + node(r.condition_stages().verified) + " then " +
                                node(r.then_stages().verified) + " else " + node(r.else_stages().verified));
            }
        }
        std::sort(lines.begin(), lines.end());
        std::string s;
        for (const std::string& line : lines)
            s += line + "\n";
        return s;
    }

    // The messages of the verification without their places, cut at
    // each type control and sorted by block, so that neither the order of
    // the types nor their place in the text counts.
    static std::string blocks(const std::string& with_lines, const std::string& marker)
    {
        std::string messages = std::regex_replace(with_lines, std::regex("kb\\.tk\\([0-9]+\\) : "), "");
        messages = std::regex_replace(messages, std::regex("\\([0-9]+\\)"), "(_)");
        std::vector<std::string> parts;
        size_t at = 0;
        while (at < messages.size()) {
            size_t next = messages.find(marker, at + 1);
            if (next == std::string::npos)
                next = messages.size();
            parts.push_back(messages.substr(at, next - at));
            at = next;
        }
        std::sort(parts.begin(), parts.end());
        std::string s;
        for (const std::string& p : parts)
            s += p;
        return s;
    }

    struct OUTCOME {
        bool verified = false;
        std::string tables;
        std::string messages;
    };

    OUTCOME verify_text(const std::string& text)
    {
        TLM1_MODEL base;
        OUTCOME out;
        EXPECT_TRUE(load_into(base, text)) << messages();
        messages();
        out.verified = verify_knowledge_base(base);
        out.messages = messages();
        out.tables = tables(base);
        return out;
    }
};

// The types of a tree, parents first: each entry is a type's declaration.
struct TYPE_TEXT {
    const char* name;
    const char* text;
};

std::string base_of(const std::vector<TYPE_TEXT>& types, bool heirs_first)
{
    std::string s;
    if (heirs_first)
        for (auto t = types.rbegin(); t != types.rend(); ++t)
            s += t->text;
    else
        for (const TYPE_TEXT& t : types)
            s += t.text;
    return s;
}

TEST_F(InheritedVerification, EveryTypeEndsAsIfItVerifiedEachMemberItself)
{
    const std::vector<TYPE_TEXT> tree = {
        {"root", "TYPE root ;\n"
                 "  CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 3 ;\n"
                 "  ATTRIBUT x DOMAINE ENTIER PAR_DEFAUT k * 2 + 1 ;\n"
                 "  ATTRIBUT w DOMAINE REEL PAR_DEFAUT 0.5 ;\n"
                 "  EFFET e ;\n"
                 "  INTERACTION r1 SI x > 0 ET NON e ALORS x <-- x - 1 SINON e <-- VRAI ;\n"
                 "  INTERACTION r2 SI w < 1.0 ALORS w <-- w + k ;\n"},
        // Takes everything over unchanged and adds a member of its own.
        {"plain", "TYPE plain SORTE_DE root ;\n"
                  "  ATTRIBUT y DOMAINE ENTIER PAR_DEFAUT x + k ;\n"},
        // An interface named like an inherited variable: the inherited
        // members that read the name no longer read a variable.
        {"shadow", "TYPE shadow SORTE_DE root ;\n  INTERFACE x GENRE root ;\n"},
        // Below a type that takes the name away: reports again.
        {"under_shadow", "TYPE under_shadow SORTE_DE shadow ;\n"},
        // Redefines the constant that inherited members read: it is now real.
        {"redefined", "TYPE redefined SORTE_DE plain ;\n"
                      "  CONSTANTE k PAR_DEFAUT 2.5 ;\n"},
        // A rule of its own reading an inherited name, and a chain below it.
        {"deep1", "TYPE deep1 SORTE_DE plain ;\n"
                  "  INTERACTION r3 SI y > x ALORS y <-- 0 ;\n"},
        {"deep2", "TYPE deep2 SORTE_DE deep1 ;\n"},
        {"deep3", "TYPE deep3 SORTE_DE deep2 ;\n  ATTRIBUT z DOMAINE BOOLEEN PAR_DEFAUT x > y ;\n"},
    };
    const OUTCOME parents_first = verify_text(base_of(tree, false));
    const OUTCOME heirs_first = verify_text(base_of(tree, true));

    EXPECT_EQ(parents_first.verified, heirs_first.verified);
    EXPECT_EQ(parents_first.tables, heirs_first.tables);
    const std::string marker = "Lors de la verification du type";
    EXPECT_EQ(blocks(parents_first.messages, marker), blocks(heirs_first.messages, marker));

    // What the oracle itself says: the inherited members are held by every
    // heir, the heirs of the shadowing type report what reads x, and no
    // other type reports anything.
    for (const char* line : {"deep3 state 7: rule r1 owner deep3 origin root",
                             "deep3 state 7: variable y owner deep3 origin plain",
                             "deep3 state 7: variable k owner deep3 origin root",
                             "plain state 7: rule r2 owner plain origin root", "shadow state 0: rule r1"})
        EXPECT_NE(parents_first.tables.find(line), std::string::npos) << line << "\n" << parents_first.tables;
    EXPECT_NE(parents_first.messages.find("shadow"), std::string::npos) << parents_first.messages;
    EXPECT_NE(parents_first.messages.find("under_shadow"), std::string::npos) << parents_first.messages;
    for (const char* quiet : {"type plain", "type deep1", "type deep2", "type deep3", "type root"})
        EXPECT_EQ(parents_first.messages.find(quiet), std::string::npos) << quiet << "\n"
                                                                         << parents_first.messages;
}

// A long chain, each type adding members that read its parent's: the last
// type holds and has verified the members of all the others.
TEST_F(InheritedVerification, AChainHoldsEveryAncestorsMembersVerified)
{
    std::vector<TYPE_TEXT> chain;
    std::vector<std::string> texts;
    const int length = 30;
    texts.reserve(length);
    for (int t = 0; t < length; ++t) {
        const std::string n = std::to_string(t);
        std::string s =
            "TYPE t" + n + (t > 0 ? " SORTE_DE t" + std::to_string(t - 1) : std::string()) + " ;\n";
        s += "  ATTRIBUT a" + n + " DOMAINE ENTIER PAR_DEFAUT " +
             (t > 0 ? "a" + std::to_string(t - 1) : "1") + " + 1 ;\n";
        s += "  INTERACTION r" + n + " SI a" + n + " > 0 ALORS a" + n + " <-- a" + n + " - 1 ;\n";
        texts.push_back(s);
    }
    for (int t = 0; t < length; ++t)
        chain.push_back({"", texts[t].c_str()});
    const OUTCOME parents_first = verify_text(base_of(chain, false));
    const OUTCOME heirs_first = verify_text(base_of(chain, true));
    EXPECT_TRUE(parents_first.verified) << parents_first.messages;
    EXPECT_EQ(parents_first.tables, heirs_first.tables);
    EXPECT_EQ(parents_first.messages, "");
    EXPECT_NE(parents_first.tables.find("t29 state 7: rule r0 owner t29 origin t0 errors 0 if "),
              std::string::npos)
        << parents_first.tables;
}

// The merged tables of a short chain and a fork, each line checked: what
// each type holds, who defined it, how it was verified.
TEST_F(InheritedVerification, TheMergedTablesOfAShortTree)
{
    const OUTCOME out = verify_text("TYPE a ;\n"
                                    "  CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 1 ;\n"
                                    "  EFFET e ;\n"
                                    "  INTERACTION r SI k > 0 ALORS e <-- VRAI ;\n"
                                    "TYPE b SORTE_DE a ;\n"
                                    "  ATTRIBUT v DOMAINE REEL PAR_DEFAUT k ;\n"
                                    "TYPE c SORTE_DE b ;\n"
                                    "  CONSTANTE k PAR_DEFAUT 2 ;\n"
                                    "  INTERACTION s SI v > k ALORS v <-- 0.0 ;\n"
                                    "TYPE d SORTE_DE a ;\n"
                                    "  INTERACTION r SINON e <-- FAUX ;\n");
    EXPECT_TRUE(out.verified) << out.messages;
    EXPECT_EQ(out.messages, "");
    // c redefines k (its own again) and reads v, which it holds from b; d
    // gives r its ELSE part.  The real v reads k through a conversion.
    EXPECT_EQ(out.tables,
              "a state 7: rule r owner a origin - errors 0 if k > 0 then e <-- VRAI else -\n"
              "a state 7: variable e owner a origin - state 2 errors 0 domain 1 value FAUX reinit 1\n"
              "a state 7: variable k owner a origin - state 2 errors 0 domain 2 value 1 reinit 0\n"
              "b state 7: rule r owner b origin a errors 0 if k > 0 then e <-- VRAI else -\n"
              "b state 7: variable e owner b origin a state 2 errors 0 domain 1 value FAUX reinit 1\n"
              "b state 7: variable k owner b origin a state 2 errors 0 domain 2 value 1 reinit 0\n"
              "b state 7: variable v owner b origin - state 2 errors 0 domain 3 value  k reinit 0\n"
              "c state 7: rule r owner c origin a errors 0 if k > 0 then e <-- VRAI else -\n"
              "c state 7: rule s owner c origin - errors 0 if v >  k then v <-- 0 else -\n"
              "c state 7: variable e owner c origin a state 2 errors 0 domain 1 value FAUX reinit 1\n"
              "c state 7: variable k owner c origin - state 2 errors 0 domain 2 value 2 reinit 0\n"
              "c state 7: variable v owner c origin b state 2 errors 0 domain 3 value  k reinit 0\n"
              "d state 7: rule r owner d origin - errors 0 if k > 0 then e <-- VRAI else e <-- FAUX\n"
              "d state 7: variable e owner d origin a state 2 errors 0 domain 1 value FAUX reinit 1\n"
              "d state 7: variable k owner d origin a state 2 errors 0 domain 2 value 1 reinit 0\n");
}

} // namespace
