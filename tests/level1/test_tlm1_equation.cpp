// Equations: the set-once parts in both languages, the merge of a
// redefinition, the lookup by name, the XML element and the level-1 text.
#include "level1/kb/tlm1_equation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Tests of equations: parts that are meant to be set once, the merge of a redefinition into an
// inherited equation, the lookup by name and the two written forms. Zero stands for a part that is
// not set, which decides what merge takes over and what the XML leaves out. The setters report and
// count a second value, so tests that need to change a part quietly assign the field itself. The
// XML and the text treat the kind differently, and each has its own test.
class Equations : public KbItems {
protected:
    TLM1_EQUATION make(const char* name) { return TLM1_EQUATION(FILE_READ_ELT(sym("f.tk"), 7), sym(name)); }

    std::string text(const TLM1_EQUATION& e)
    {
        std::ostringstream os;
        e.write_text(os, names, expressions);
        return os.str();
    }

    // Written under a fresh parent that must end up with exactly one child. The string holds the
    // children in order, so a test on it also fixes their sequence.
    std::string xml_of(const TLM1_EQUATION& e)
    {
        XML_NODE parent("TYPE", nullptr);
        e.write_xml(&parent, names, expressions);
        EXPECT_EQ(parent.nb_children(), 1u);
        return children_of(parent.child(1));
    }
};

TEST_F(Equations, NewEquationHasOnlyPositionAndName)
{
    const TLM1_EQUATION e = make("E");
    EXPECT_EQ(e.file, sym("f.tk"));
    EXPECT_EQ(e.line, 7u);
    EXPECT_EQ(e.name, sym("E"));
    EXPECT_EQ(e.error_count + e.owner + e.origin + e.label + e.kind + e.formula + e.condition + e.system, 0u);
    EXPECT_EQ(e.linear_terms.nb_cur(), 0u);
}

TEST_F(Equations, PartGivenTwiceIsReportedCountedAndReplaced)
{
    // Each part is set and read as a number (the kind as the number of a kind).
    using SETTER = uint32_t (*)(TLM1_EQUATION&, uint32_t, const SYMBOL_TAB&);
    using PART = uint32_t (*)(const TLM1_EQUATION&);
    struct CASE {
        SETTER set;
        PART part;
        const char* french;
        const char* english;
    };
    const CASE cases[] = {
        {[](TLM1_EQUATION& e, uint32_t v, const SYMBOL_TAB& n) { return e.set_condition(v, n); },
         [](const TLM1_EQUATION& e) { return e.condition; }, "Duplication de la condition dans E.",
         "Condition duplication in E."},
        {[](TLM1_EQUATION& e, uint32_t v, const SYMBOL_TAB& n) { return e.set_kind(EQUATION_KIND(v), n); },
         [](const TLM1_EQUATION& e) { return uint32_t(e.kind); }, "Duplication du genre dans E.",
         "Kind duplication in E."},
        {[](TLM1_EQUATION& e, uint32_t v, const SYMBOL_TAB& n) { return e.set_formula(v, n); },
         [](const TLM1_EQUATION& e) { return e.formula; }, "Duplication de la formule dans E.",
         "Formula duplication in E."},
        {[](TLM1_EQUATION& e, uint32_t v, const SYMBOL_TAB& n) { return e.set_system(v, n); },
         [](const TLM1_EQUATION& e) { return e.system; }, "Duplication du systeme dans E.",
         "System duplication in E."},
    };
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        for (const CASE& c : cases) {
            SCOPED_TRACE(c.english);
            // A new equation for each part, because error_count belongs to the equation and would
            // otherwise carry over from one part to the next.
            TLM1_EQUATION e = make("E");
            EXPECT_EQ(c.set(e, expr(1), names), 0u);
            EXPECT_EQ(take_messages(), "");
            EXPECT_EQ(new_errors(), 0u);
            EXPECT_EQ(c.set(e, expr(2), names), 1u);
            const std::string m = take_messages();
            EXPECT_NE(m.find(language == LANGUAGE_FRENCH ? c.french : c.english), std::string::npos) << m;
            EXPECT_EQ(new_errors(), 1u);
            // The repeat is an error but still takes effect, so the equation ends with the value
            // given last.
            EXPECT_EQ(c.part(e), uint32_t(expr(2))); // the second value is kept
            EXPECT_EQ(e.error_count, 1u);
            // A third value is reported again: the count only grows.
            EXPECT_EQ(c.set(e, expr(3), names), 2u);
            take_messages();
            // Messages and errors are both drained, so the checks for an empty buffer and zero
            // errors hold at the start of the next case.
            new_errors();
        }
    }
}

TEST_F(Equations, MergeTakesWhatTheRedefinitionGives)
{
    TLM1_EQUATION inherited = make("E");
    inherited.kind = EQUATION_LINEAR;
    inherited.formula = expr(1);
    inherited.condition = expr(2);
    inherited.system = sym("S1");
    inherited.label = sym("old label");
    inherited.origin = sym("Base");
    inherited.owner = sym("obj");

    // A redefinition that gives nothing only moves the position.
    TLM1_EQUATION kept = inherited;
    TLM1_EQUATION bare(FILE_READ_ELT(sym("g.tk"), 30), sym("E"));
    // The parts of `bare` are zero, and zero means not given: formula, condition, system, kind,
    // label and origin all stay. File and line are taken over all the same.
    EXPECT_EQ(kept.merge(bare), 0u);
    EXPECT_EQ(kept.file, sym("g.tk"));
    EXPECT_EQ(kept.line, 30u);
    EXPECT_EQ(kept.formula, uint32_t(expr(1)));
    EXPECT_EQ(kept.condition, uint32_t(expr(2)));
    EXPECT_EQ(kept.system, sym("S1"));
    EXPECT_EQ(kept.kind, uint32_t(EQUATION_LINEAR));
    EXPECT_EQ(kept.label, sym("old label"));
    EXPECT_EQ(kept.origin, sym("Base"));

    // The kind is left at zero here too, so the inherited linear kind has to survive a merge that
    // replaces the formula, condition, system, label and origin.
    TLM1_EQUATION other = bare;
    other.formula = expr(3);
    other.condition = expr(4);
    other.system = sym("S2");
    other.label = sym("new label");
    other.origin = sym("Middle");
    other.owner = sym("someone else");
    EXPECT_EQ(inherited.merge(other), 0u);
    EXPECT_EQ(inherited.formula, uint32_t(expr(3)));
    EXPECT_EQ(inherited.condition, uint32_t(expr(4)));
    EXPECT_EQ(inherited.system, sym("S2"));
    EXPECT_EQ(inherited.kind, uint32_t(EQUATION_LINEAR));
    EXPECT_EQ(inherited.label, sym("new label"));
    EXPECT_EQ(inherited.origin, sym("Middle"));
    EXPECT_EQ(inherited.owner, sym("obj")); // the holder stays
    // Replacing parts in a merge is no duplication: both merges returned 0 and no message was
    // written.
    EXPECT_EQ(take_messages(), "");
}

TEST_F(Equations, FindEquationGivesTheFirstOfTheName)
{
    TLM1_EQUATION_LIST list(EQUATION_LIST_BLOCK);
    EXPECT_EQ(find_equation(list, sym("A")), nullptr);
    for (const char* n : {"A", "B", "A"}) {
        TLM1_EQUATION e = make(n);
        // The formula is numbered by position, so the two equations named A differ in content as
        // well as in place.
        e.formula = expr(static_cast<int32_t>(list.nb_cur()));
        list.add(e);
    }
    // Elements are counted from 1. A stands at 1 and 3, and the lookup stops at the first.
    EXPECT_EQ(find_equation(list, sym("A")), list.element(1));
    EXPECT_EQ(find_equation(list, sym("B")), list.element(2));
    EXPECT_EQ(find_equation(list, sym("C")), nullptr);
    // Past one block of the list.
    for (int i = 0; i < 12; ++i)
        list.add(make("filler"));
    list.add(make("late"));
    // The list now holds 3 + 12 + 1 = 16 equations, so `late` is element 16 and the search has to
    // pass everything before it.
    EXPECT_EQ(find_equation(list, sym("late")), list.element(list.nb_cur()));
}

TEST_F(Equations, XmlHoldsTheSetPartsInOrder)
{
    TLM1_EQUATION e = make("E");
    // The parts are set in another order than the one expected, so the output order (name, system,
    // kind, condition, formula) is that of the writer. Expression 1 prints as 1001 and expression
    // 2 as 1002.
    e.set_formula(expr(1), names);
    e.set_condition(expr(2), names);
    e.set_system(sym("S"), names);
    e.set_kind(EQUATION_LINEAR, names);
    EXPECT_EQ(xml_of(e), "NAME=E SYSTEM=S KIND=LINEAIRE CONDITION=1002 FORMULA=1001");
    // Assigned to the field, because set_kind would report a duplicate.
    e.kind = EQUATION_KIND(2); // any other kind
    EXPECT_EQ(xml_of(e), "NAME=E SYSTEM=S KIND=INCONNU CONDITION=1002 FORMULA=1001");
    set_language(LANGUAGE_ENGLISH);
    e.kind = EQUATION_LINEAR;
    EXPECT_EQ(xml_of(e), "NAME=E SYSTEM=S KIND=LINEAR CONDITION=1002 FORMULA=1001");
    e.kind = EQUATION_KIND(2);
    EXPECT_EQ(xml_of(e), "NAME=E SYSTEM=S KIND=UNKNOWN CONDITION=1002 FORMULA=1001");

    // Parts that are not set are left out, the name too.
    TLM1_EQUATION bare({}, 0);
    // A kind of 0 is unset and leaves no KIND child, unlike the kind 2 above, which is written as
    // unknown.
    EXPECT_EQ(xml_of(bare), "");
    bare.formula = expr(1);
    EXPECT_EQ(xml_of(bare), "FORMULA=1001");
}

TEST_F(Equations, TextAlwaysShowsTheLinearKind)
{
    TLM1_EQUATION e = make("E");
    e.set_system(sym("S"), names);
    e.set_condition(expr(2), names);
    e.label = sym("the \"flow\"");
    // The system, condition and label are set, but the formula decides whether there is any text
    // at all.
    EXPECT_EQ(text(e), ""); // nothing without a formula

    e.set_formula(expr(1), names);
    // Expressions print through their operators (nothing yet for literals).
    EXPECT_EQ(text(e), "\t  E\n\t\tGENRE LINEAIRE\n\t\tSYSTEME_EQUATIONS S\n\t\tLIBELLE \"the \"\"flow\"\"\""
                       "\n\t\tSI 1002\n\t\tFORMULE 1001;\n");

    set_language(LANGUAGE_ENGLISH);
    TLM1_EQUATION plain({}, 0);
    plain.formula = expr(1);
    // The XML calls this kind unknown, while the text prints it as linear.
    plain.kind = EQUATION_KIND(2);
    // Without a name or a system, the text keeps the empty first line and the system keyword with
    // nothing after it. Label and condition, when not set, drop out with their keywords.
    EXPECT_EQ(text(plain), "\n\t\tKIND LINEAR\n\t\tEQUATION_SYSTEM \n\t\tFORMULA 1001;\n");
}

} // namespace
