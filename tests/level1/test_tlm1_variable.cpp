// Variables and characteristics: construction, the set-once parts and their
// reports, reliability data on failures, merges, copies and assignment, the
// table, the XML element under each selection flag and the level-1 text.
#include "level1/kb/tlm1_variable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::count_of;
using kbtest::KnowledgeBaseItems;

// The tests work through the symbol, expression and domain tables of the base fixture, because a
// variable holds indexes into them and not text. An expected index must therefore come from the
// same tables as the variable. GoogleTest builds a new fixture for each test, so nothing carries
// over from one test to the next.
class Variables : public KnowledgeBaseItems {
protected:
    TLM1_VARIABLE make(const char* name, VARIABLE_KIND kind)
    {
        return TLM1_VARIABLE(FILE_READ_ELT(sym("f.tk"), 7), sym(name), kind);
    }
    // Tests call this again for the same integer and compare the indexes, so equal integers must
    // share one node: value(2) stored in a variable has to equal a later value(2).
    uint32_t value(int32_t v) { return expressions.make_integer_constant(v).index(); }

    // One GLM use with its parameter 2 set, the one written as LAMBDA; the other parameters stay
    // unset and print as 0. Different lambdas let a test see which data survived a set, a merge or
    // a copy.
    TLM_FIAB_DATA glm_data(int32_t lambda)
    {
        TLM_FIAB_DATA data(FILE_READ_ELT(sym("f.tk"), 8));
        data.add_model_use(FILE_READ_ELT(), FIAB_MODEL_GLM)->set_parameter(2, value(lambda), false);
        return data;
    }

    // The variable writes itself below a parent T, so a variable that leaves no element shows as
    // an empty T element and not as an empty string.
    std::string xml_of(const TLM1_VARIABLE& v, uint32_t flags)
    {
        XML_NODE parent("T", nullptr);
        TLM1_ENVIRONNEMENT env(tables());
        v.write_xml(&parent, env.tables(), flags);
        return xml(parent);
    }

    // The object's symbol is passed in object mode and is 0 otherwise, so callers choose a mode
    // with the two booleans alone.
    std::string text(const TLM1_VARIABLE& v, bool object_mode, bool type_mode)
    {
        std::ostringstream os;
        v.write_text(os, names, expressions, domains, object_mode ? sym("obj") : 0, object_mode, type_mode);
        return os.str();
    }
};

TEST_F(Variables, ConstructedAsDeclared)
{
    const TLM1_VARIABLE v = make("pressure", VARIABLE_ATTRIBUTE);
    EXPECT_EQ(v.file, sym("f.tk"));
    EXPECT_EQ(v.source_line(), 7u);
    EXPECT_EQ(v.name, sym("pressure"));
    EXPECT_EQ(v.kind, VARIABLE_ATTRIBUTE);
    // The level-0 index starts at -1, unlike the other numbers, which start at 0.
    EXPECT_EQ(v.level0_index, -1);
    EXPECT_EQ(v.state, VARIABLE_DECLARED);
    // One sum stands for seven checks: it is 0 when all the fields are 0. A failure tells that a
    // field was set, but not which one.
    EXPECT_EQ(v.error_count + v.owner + v.origin + v.label + v.edition + v.role + v.reserved, 0u);
    EXPECT_EQ(v.flags + v.domain() + v.reinitialisation, 0u);
    EXPECT_EQ(v.value, DEFERRED_EXPRESSION());
    EXPECT_EQ(v.value_position.file + v.value_position.line, 0u);
    EXPECT_EQ(v.fiab_data(), nullptr);
    EXPECT_EQ(v.instantiated_fiab_data(), nullptr);
}

// A second label counts as one error but still wins. Reading messages() also empties them, which
// is why the English pass can expect none after its first label.
TEST_F(Variables, LabelGivenTwiceIsReportedAndReplaced)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_VARIABLE v = make("pressure", VARIABLE_ATTRIBUTE);
        EXPECT_EQ(v.set_label(sym("first"), names), 0u);
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(v.set_label(sym("second"), names), 1u);
        EXPECT_NE(messages().find(language == LANGUAGE_FRENCH ? "Duplication du libelle dans pressure."
                                                              : "Label duplication in pressure."),
                  std::string::npos);
        EXPECT_EQ(v.label, sym("second"));
    }
}

// A merge takes the fields that are set in the other characteristic and keeps its own where the
// other has 0. Completing the defaults and the edition bits are checked after it.
TEST_F(Variables, CharacteristicMergeAndDefaults)
{
    TLM1_ED_CHARACTERISTIC mine(sym("x"));
    mine.origin = sym("base");
    mine.label = sym("mine");
    mine.edition = 3;
    mine.role = 2;
    TLM1_ED_CHARACTERISTIC other(sym("x"));
    // The other one has nothing but its name here, so this merge must change nothing.
    mine.merge(other);
    EXPECT_EQ(mine.origin, sym("base"));
    EXPECT_EQ(mine.label, sym("mine"));
    EXPECT_EQ(mine.edition, 3);
    EXPECT_EQ(mine.role, 2);
    other.origin = sym("parent");
    other.label = sym("theirs");
    other.edition = 15;
    other.role = 8;
    other.reserved = 4;
    other.owner = sym("somebody");
    // Now the other's fields are set, and they win over those already there: edition 3 becomes 15
    // and role 2 becomes 8.
    mine.merge(other);
    EXPECT_EQ(mine.origin, sym("parent"));
    EXPECT_EQ(mine.label, sym("theirs"));
    EXPECT_EQ(mine.edition, 15);
    EXPECT_EQ(mine.role, 8);
    EXPECT_EQ(mine.reserved, 4u);
    EXPECT_EQ(mine.owner, 0u); // the owner is the holder's business
    // Unlike a second label, a second role is no error: 8 is replaced by 4 and the count stays 0.
    EXPECT_EQ(mine.set_role(4), 0u);
    EXPECT_EQ(mine.role, 4);

    struct Case {
        uint8_t edition, expected;
    };
    // Pairs of given and completed edition. 0 becomes 7; 5, 8 and 9 become 1; 2 and 10 become 3;
    // and 1, 3, 6, 7 and 15 stay as they are. Each result is itself one of the unchanged values,
    // so completing twice gives the same as completing once.
    const Case editions[] = {{0, 7}, {5, 1}, {8, 1},   {9, 1}, {2, 3}, {10, 3},
                             {6, 6}, {7, 7}, {15, 15}, {1, 1}, {3, 3}};
    for (const Case& c : editions) {
        TLM1_ED_CHARACTERISTIC ch;
        ch.edition = c.edition;
        // The row with edition 0 also leaves the role at 0 and so checks both defaults, edition 7
        // and role 1. The other rows give role 4, which must be kept.
        ch.role = c.edition == 0 ? 0 : 4;
        ch.complete_defaults();
        // The cast matters in the trace: a uint8_t sent to a stream prints as a character, not as
        // a number.
        EXPECT_EQ(ch.edition, c.expected) << int(c.edition);
        EXPECT_EQ(ch.role, c.edition == 0 ? 1 : 4) << int(c.edition);
    }
    TLM1_ED_CHARACTERISTIC ch;
    ch.set_all_editions();
    EXPECT_EQ(ch.edition, 7);
    // Editions are bits: 7 is 4 + 2 + 1, and clearing 4 leaves 3.
    ch.clear_editions(4);
    EXPECT_EQ(ch.edition, 3);
}

// The kind, the domain and the value share one rule: the same thing given again is accepted in
// silence, a different one adds an error and a message and then replaces the old one.
TEST_F(Variables, PartsGivenAgainAreReportedAndReplaced)
{
    struct Case {
        const char* what;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {"kind", "Modification du type de la variable v.", "Modification of the variable class v."},
        {"domain", "Duplication du domaine dans v.", "Domain duplication in v."},
        {"value", "Duplication de la valeur dans v.", "Value duplication in v."},
    };
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        for (const Case& c : cases) {
            // A new variable for each part keeps the error count at 1 for the part under test.
            TLM1_VARIABLE v = make("v", VARIABLE_ATTRIBUTE);
            const std::string what = c.what;
            // Given, given again the same, then given differently.
            auto give = [&](uint32_t n) {
                // The variable is made as an attribute, so even the first call repeats a kind it
                // already has, and must not be reported.
                if (what == "kind")
                    return v.set_var_type(n == 1 ? VARIABLE_ATTRIBUTE : VARIABLE_CONSTANT, names);
                if (what == "domain")
                    return v.set_domain(n == 1 ? DOMAIN_INTEGER : DOMAIN_REAL, names);
                // The number n serves as both the line and the constant, so the third call changes
                // the position and the expression together.
                return v.set_value(FILE_READ_ELT(sym("g.tk"), n), value(static_cast<int32_t>(n)), names);
            };
            EXPECT_EQ(give(1), 0u) << c.what;
            EXPECT_EQ(give(1), 0u) << c.what;
            EXPECT_EQ(messages(), "") << c.what;
            EXPECT_EQ(give(2), 1u) << c.what;
            EXPECT_NE(messages().find(language == LANGUAGE_FRENCH ? c.french : c.english), std::string::npos)
                << c.what;
            // The two accepted calls must have added nothing, so the one error comes from the
            // third.
            EXPECT_EQ(v.error_count, 1u);
            if (what == "kind")
                EXPECT_EQ(v.kind, VARIABLE_CONSTANT);
            else if (what == "domain")
                EXPECT_EQ(v.domain(), DOMAIN_REAL);
            else
                EXPECT_EQ(v.value.read, value(2));
        }
    }
    // A domain first given, or cleared, is no repeat.
    TLM1_VARIABLE v = make("v", VARIABLE_ATTRIBUTE);
    // Code 0 means no domain. Going from 0 to BOOLEAN repeats nothing, and going back to 0 clears,
    // so neither counts although the code changes both times.
    v.set_domain(0, names);
    v.set_domain(DOMAIN_BOOLEAN, names);
    v.set_domain(0, names);
    EXPECT_EQ(v.error_count, 0u);
    EXPECT_EQ(messages(), "");
}

// A value has three stages, in the order of the braces below: read from the source, verified, and
// resolved. A new source value resets the two later stages, while a configured value fills the
// resolved one alone.
TEST_F(Variables, ValueStages)
{
    TLM1_VARIABLE v = make("v", VARIABLE_ATTRIBUTE);
    v.set_value(FILE_READ_ELT(sym("f.tk"), 9), value(1), names);
    // The later stages are filled by hand with other constants, so that any that survived the next
    // call would show.
    v.value.verified = value(2);
    v.value.resolved = value(3);
    v.set_value(FILE_READ_ELT(sym("f.tk"), 10), value(1), names);
    EXPECT_EQ(v.value, (DEFERRED_EXPRESSION{value(1), 0, 0}));
    EXPECT_EQ(v.value_position.line, 10u);

    EXPECT_EQ(v.set_configured_value(FILE_READ_ELT(sym("c.tk"), 4), value(5)), 0u);
    // A configured value sits beside the source value 1 and does not replace it, so it is no
    // duplicate either. The position does change, to the place of the configuration.
    EXPECT_EQ(v.value, (DEFERRED_EXPRESSION{value(1), 0, value(5)}));
    EXPECT_EQ(v.value_position.file, sym("c.tk"));
    EXPECT_EQ(v.flags, uint32_t{VARIABLE_CONFIGURED});

    v.set_reinitialised(true);
    EXPECT_EQ(v.reinitialisation, uint32_t{REINIT_TRUE});
    v.set_reinitialised(false);
    // The second call simply replaces the first; changing the reinitialisation is not reported, as
    // the empty messages below confirm.
    EXPECT_EQ(v.reinitialisation, uint32_t{REINIT_FALSE});
    EXPECT_EQ(messages(), "");
}

// The list is stored with its repeats, and they are reported when the domain is given to a
// variable: one error for each symbol already met earlier in the list.
TEST_F(Variables, RepeatedSymbolsOfAnEnumeratedDomainAreReported)
{
    BLOCTAB<uint32_t> list(4);
    for (const char* s : {"on", "off", "on", "stuck", "off", "on"})
        list.add(sym(s));
    const uint32_t code = domains.find_or_add(list);
    TLM1_VARIABLE v = make("v", VARIABLE_ATTRIBUTE);
    EXPECT_EQ(v.set_enumerated_domain(code, names, domains), 3u); // on, off, then on again
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "Ce nom 'on' a deja ete cite dans l'enumeration."), 2u);
    EXPECT_EQ(count_of(m, "Ce nom 'off' a deja ete cite dans l'enumeration."), 1u);
    EXPECT_EQ(v.domain(), code);

    // Another list with other repeats is another domain: its own repeats are the ones reported.
    BLOCTAB<uint32_t> other(4);
    for (const char* s : {"on", "off", "stuck", "stuck", "off", "off"})
        other.add(sym(s));
    const uint32_t other_code = domains.find_or_add(other);
    // Both lists have six entries, the same three symbols and three repeats. They differ in order
    // and in how often each symbol occurs, and that must be enough to give them different codes.
    EXPECT_NE(other_code, code);
    TLM1_VARIABLE w = make("w", VARIABLE_ATTRIBUTE);
    // In on, off, stuck, stuck, off, off the repeats are the fourth, fifth and sixth entries:
    // stuck once and off twice.
    EXPECT_EQ(w.set_enumerated_domain(other_code, names, domains), 3u);
    const std::string again = messages();
    EXPECT_EQ(count_of(again, "'off'"), 2u);
    EXPECT_EQ(count_of(again, "'stuck'"), 1u);
}

// The setters return the variable's running error count, not the errors of the one call. This
// explains the returns of 2 and 1 below, where earlier errors are counted in.
TEST_F(Variables, ReliabilityDataOnFailuresOnly)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_VARIABLE attribute = make("a", VARIABLE_ATTRIBUTE);
        EXPECT_EQ(attribute.set_fiab_data(glm_data(1)), 1u);
        EXPECT_NE(
            messages().find(french ? registered_text("Les données fiabilistes ne peuvent être définies que "
                                                     "sur des pannes.")
                                   : "The reliability data are only defined on failures."),
            std::string::npos);
        EXPECT_EQ(attribute.fiab_data(), nullptr);
        const TLM_FIAB_DATA data = glm_data(1);
        // Refused like the declared data: this second error brings the count from 1 to 2, and
        // nothing is stored.
        EXPECT_EQ(attribute.set_instantiated_fiab_data(&data), 2u);
        EXPECT_EQ(attribute.instantiated_fiab_data(), nullptr);
        // Reads the message of the refused instantiated data in order to discard it; otherwise the
        // failure's first check for no message would find it.
        messages();

        TLM1_VARIABLE failure = make("p", VARIABLE_FAILURE);
        EXPECT_EQ(failure.set_fiab_data(glm_data(1)), 0u);
        EXPECT_EQ(messages(), "");
        // Data given twice are reported and replaced, as for a label: the lambda read back below
        // is 2, not 1.
        EXPECT_EQ(failure.set_fiab_data(glm_data(2)), 1u);
        EXPECT_NE(messages().find(french ? registered_text("Les données fiabilistes sont déjà définies.")
                                         : "The reliability data have already been defined."),
                  std::string::npos);
        ASSERT_NE(failure.fiab_data(), nullptr);
        EXPECT_EQ(failure.fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2], value(2));

        TLM0_FIAB_DATA modified(glm_data(3));
        modified.modified = 1;
        // The 1 is still the error from the repeated declared data. This call succeeds and writes
        // no message, as the last check of the loop shows.
        EXPECT_EQ(failure.set_instantiated_fiab_data(&modified), 1u);
        ASSERT_NE(failure.instantiated_fiab_data(), nullptr);
        EXPECT_EQ(failure.instantiated_fiab_data()->modified, 0); // a new instantiated copy
        EXPECT_EQ(failure.instantiated_fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2], value(3));
        // Null is a valid argument and removes the instantiated data, again without a message.
        failure.set_instantiated_fiab_data(nullptr);
        EXPECT_EQ(failure.instantiated_fiab_data(), nullptr);
        EXPECT_EQ(messages(), "");
    }
}

// A variable owns its declared and instantiated data, so copying or assigning one must duplicate
// both. Sharing them would let a change in one variable reach the other.
TEST_F(Variables, CopiesAndAssignmentOwnTheirData)
{
    TLM1_VARIABLE original = make("p", VARIABLE_FAILURE);
    original.set_fiab_data(glm_data(1));
    original.set_instantiated_fiab_data(original.fiab_data());
    // A mark to follow: copying a whole variable keeps it, whereas giving data through the setter
    // resets it to 0.
    original.instantiated_fiab_data()->modified = 1;
    original.set_value(FILE_READ_ELT(), value(4), names);

    TLM1_VARIABLE copy(original);
    ASSERT_NE(copy.fiab_data(), nullptr);
    EXPECT_NE(copy.fiab_data(), original.fiab_data());
    EXPECT_EQ(copy.instantiated_fiab_data()->modified, 1);
    // Writing through the copy and then reading the original proves that the model uses inside the
    // data are separate too, not just the outer objects.
    copy.fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2] = value(9);
    EXPECT_EQ(original.fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2], value(1));

    TLM1_VARIABLE assigned = make("q", VARIABLE_FAILURE);
    // The target already has data of its own, which the assignment must replace: lambda 5 gives
    // way to 1.
    assigned.set_fiab_data(glm_data(5));
    assigned = original;
    EXPECT_EQ(assigned.name, sym("p"));
    EXPECT_EQ(assigned.value.read, value(4));
    EXPECT_NE(assigned.instantiated_fiab_data(), original.instantiated_fiab_data());
    EXPECT_EQ(assigned.fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2], value(1));
    const TLM1_VARIABLE& same = assigned;
    // Self-assignment: an operator that released its own data before copying would have nothing
    // left to copy.
    assigned = same;
    EXPECT_EQ(assigned.fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2], value(1));

    // Without data, a copy has none.
    TLM1_VARIABLE plain = make("a", VARIABLE_ATTRIBUTE);
    // The opposite case: the target has data and the source has none, so both pointers must end up
    // null and not keep the old data.
    assigned = plain;
    EXPECT_EQ(assigned.fiab_data(), nullptr);
    EXPECT_EQ(assigned.instantiated_fiab_data(), nullptr);
}

// Merging a redefinition follows two rules. The position, state and flags are taken from the
// newcomer whatever they are; the domain, reinitialisation, value and label are taken when the
// newcomer gives them.
TEST_F(Variables, MergeOfARedefinition)
{
    TLM1_VARIABLE mine = make("v", VARIABLE_ATTRIBUTE);
    mine.set_domain(DOMAIN_INTEGER, names);
    mine.set_value(FILE_READ_ELT(sym("f.tk"), 3), value(1), names);
    mine.value.verified = value(1);
    mine.set_reinitialised(true);
    mine.label = sym("mine");

    TLM1_VARIABLE bare(FILE_READ_ELT(sym("g.tk"), 20), sym("v"), VARIABLE_ATTRIBUTE);
    bare.state = VARIABLE_VERIFIED;
    bare.flags = VARIABLE_STUDY_VALUE;
    // A copy takes the first merge, so that the second one below starts from the same variable as
    // it was declared.
    TLM1_VARIABLE kept = mine;
    kept.merge(bare);
    EXPECT_EQ(kept.file, sym("g.tk")); // position, state and flags taken as they are
    EXPECT_EQ(kept.line, 20u);
    EXPECT_EQ(kept.state, VARIABLE_VERIFIED);
    EXPECT_EQ(kept.flags, uint32_t{VARIABLE_STUDY_VALUE});
    EXPECT_EQ(kept.domain(), DOMAIN_INTEGER);
    EXPECT_EQ(kept.reinitialisation, uint32_t{REINIT_TRUE});
    // Without a new value all the stages stay, the verified one included.
    EXPECT_EQ(kept.value, (DEFERRED_EXPRESSION{value(1), value(1), 0}));
    EXPECT_EQ(kept.label, sym("mine"));

    TLM1_VARIABLE other = make("v", VARIABLE_ATTRIBUTE);
    other.set_domain(DOMAIN_REAL, names);
    other.set_value(FILE_READ_ELT(sym("h.tk"), 30), value(2), names);
    other.set_reinitialised(false);
    mine.merge(other);
    EXPECT_EQ(mine.domain(), DOMAIN_REAL);
    // An explicit false overrides true, while a newcomer that says nothing left true in place
    // above. So REINIT_FALSE must differ from the 0 a new variable starts with.
    EXPECT_EQ(mine.reinitialisation, uint32_t{REINIT_FALSE});
    // A new value replaces all the stages at once: the verified value 1 belonged to the old
    // expression and must not stay beside the new one.
    EXPECT_EQ(mine.value, (DEFERRED_EXPRESSION{value(2), 0, 0}));
    EXPECT_EQ(mine.value_position.line, 30u);
}

TEST_F(Variables, MergeOfReliabilityData)
{
    TLM1_VARIABLE mine = make("p", VARIABLE_FAILURE);
    TLM1_VARIABLE other = make("p", VARIABLE_FAILURE);
    other.set_fiab_data(glm_data(2));
    // With no data of its own, the variable gets a copy of the other's and not its pointer.
    mine.merge(other);
    ASSERT_NE(mine.fiab_data(), nullptr);
    EXPECT_NE(mine.fiab_data(), other.fiab_data());

    mine.set_instantiated_fiab_data(mine.fiab_data());
    TLM1_VARIABLE third = make("p", VARIABLE_FAILURE);
    TLM_FIAB_DATA g;
    g.add_model_use(FILE_READ_ELT(), FIAB_MODEL_G);
    third.set_fiab_data(g);
    // The declared data now hold GLM and G. The instantiated copy was made from GLM alone, so it
    // no longer matches and is dropped.
    mine.merge(third);
    EXPECT_EQ(mine.instantiated_fiab_data(), nullptr);    // stale: verification makes a new one
    EXPECT_EQ(mine.fiab_data()->model_uses.nb_cur(), 2u); // merged, not exact
    // Merging a variable with itself must neither lose its data nor add its models a second time:
    // the count stays at 2.
    mine.merge(mine);
    EXPECT_EQ(mine.fiab_data()->model_uses.nb_cur(), 2u);
}

TEST_F(Variables, ObjectMayNotChangeTheDomain)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_VARIABLE v = make("v", VARIABLE_ATTRIBUTE);
        v.set_domain(DOMAIN_INTEGER, names);
        // Errors from before, there to show that overload_by_object counts its own errors alone:
        // it returns 0 and then 1, not 5 and 6.
        v.error_count = 5;
        TLM1_VARIABLE same = make("v", VARIABLE_ATTRIBUTE);
        same.set_domain(DOMAIN_INTEGER, names);
        same.set_value(FILE_READ_ELT(), value(3), names);
        // The same domain given again is allowed, and the object's value 3 is taken.
        EXPECT_EQ(v.overload_by_object(same, names), 0u);
        EXPECT_EQ(v.value.read, value(3));
        EXPECT_EQ(messages(), "");

        TLM1_VARIABLE other = make("v", VARIABLE_ATTRIBUTE);
        other.set_domain(DOMAIN_REAL, names);
        EXPECT_EQ(v.overload_by_object(other, names), 1u);
        EXPECT_NE(
            messages().find(language == LANGUAGE_FRENCH
                                ? "La surcharge de la variable du type par celle de l'objet est interdite."
                                : "The overload of the class value by the object value is prohibited."),
            std::string::npos);
        EXPECT_EQ(v.domain(), DOMAIN_REAL); // reported, then merged all the same
    }
}

// The result is 2 for a constant of role 2, 1 for a constant of one of the other roles tested, and
// 0 for an attribute or a failure whatever its role here. The attribute row with role 2 shows that
// the kind decides first.
TEST_F(Variables, ConstantKind)
{
    struct Case {
        VARIABLE_KIND kind;
        uint8_t role;
        uint32_t expected;
    };
    const Case cases[] = {{VARIABLE_CONSTANT, 2, 2}, {VARIABLE_CONSTANT, 1, 1},  {VARIABLE_CONSTANT, 0, 1},
                          {VARIABLE_CONSTANT, 8, 1}, {VARIABLE_ATTRIBUTE, 2, 0}, {VARIABLE_FAILURE, 1, 0}};
    for (const Case& c : cases) {
        TLM1_VARIABLE v = make("c", c.kind);
        v.role = c.role;
        EXPECT_EQ(v.constant_kind(), c.expected) << c.kind << " " << int(c.role);
    }
}

// The table holds its own variables, and copying it copies their reliability data too, so a change
// or a removal in one table leaves the other as it was.
TEST_F(Variables, TableFindsByNameAndCopiesDeeply)
{
    TLM1_VARIABLE_TAB table;
    EXPECT_EQ(table.nb_buckets(), 53u);
    TLM1_VARIABLE p = make("p", VARIABLE_FAILURE);
    p.set_fiab_data(glm_data(1));
    table.add(p);
    table.add(make("q", VARIABLE_ATTRIBUTE));
    ASSERT_NE(table.find(sym("p")), nullptr);
    EXPECT_NE(table.find(sym("p"))->fiab_data(), nullptr);
    EXPECT_EQ(table.find(sym("r")), nullptr);

    TLM1_VARIABLE_TAB copy(table);
    // Changed through the copy and then read in the first table, where the default model must
    // still be 0.
    copy.find(sym("p"))->fiab_data()->default_model = FIAB_MODEL_GLM;
    EXPECT_EQ(table.find(sym("p"))->fiab_data()->default_model, 0);
    // Entries are released by index, so the pointer found by name is first turned back into one.
    table.release(table.find_index(table.find(sym("p"))));
    EXPECT_EQ(table.find(sym("p")), nullptr);
    EXPECT_NE(copy.find(sym("p")), nullptr);
}

// Each flag adds one part to the element, and a variable left with nothing but its name is
// removed. The rows use one flag at a time to tie each part to its flag.
TEST_F(Variables, XmlUnderEachSelection)
{
    set_language(LANGUAGE_ENGLISH); // XML keywords stay French
    BLOCTAB<uint32_t> onoff(4);
    onoff.add(sym("on"));
    onoff.add(sym("off"));
    TLM1_VARIABLE a = make("a", VARIABLE_ATTRIBUTE);
    a.edition = 1;
    a.role = 2;
    // The angle brackets check that label text is escaped, here as &lt;A&gt;.
    a.label = sym("<A>");
    a.set_domain(domains.find_or_add(onoff), names);
    a.set_reinitialised(true);
    const std::string name = "<NAME>a</NAME>";
    const std::string domain =
        "<DOMAIN><TYPE>ENUM</TYPE><ENUM_VALUE>on</ENUM_VALUE><ENUM_VALUE>off</ENUM_VALUE></DOMAIN>";
    struct Case {
        uint32_t flags;
        std::string expected;
    };
    // The last two rows differ by one flag: asking for the reliability models keeps an attribute
    // as a bare name, but adding XML_FIAB_GROUP_COND removes it again.
    const Case cases[] = {
        {0, "<T/>"}, // nothing but the name: removed
        {XML_EDITION, "<T><ATTRIBUT>" + name + "<EDITION>INVISIBLE</EDITION></ATTRIBUT></T>"},
        {XML_ROLE, "<T><ATTRIBUT>" + name + "<ROLE>CONCEPTION</ROLE></ATTRIBUT></T>"},
        {XML_LABEL, "<T><ATTRIBUT>" + name + "<LABEL>&lt;A&gt;</LABEL></ATTRIBUT></T>"},
        {XML_VARIABLE_DOMAIN, "<T><ATTRIBUT>" + name + domain + "</ATTRIBUT></T>"},
        {XML_VARIABLE_REINIT, "<T><ATTRIBUT>" + name + "<REINIT>VRAI</REINIT></ATTRIBUT></T>"},
        {XML_FIAB_MODELS, "<T><ATTRIBUT>" + name + "</ATTRIBUT></T>"}, // kept bare
        {XML_FIAB_MODELS | XML_FIAB_GROUP_COND, "<T/>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xml_of(a, c.flags), c.expected) << c.flags;

    // Domain and reinitialisation belong to attributes (and the domain to constants).
    TLM1_VARIABLE e = make("e", VARIABLE_EFFECT);
    e.set_domain(DOMAIN_BOOLEAN, names);
    e.set_reinitialised(true);
    e.set_value(FILE_READ_ELT(), value(1), names);
    EXPECT_EQ(xml_of(e, XML_VARIABLE_DOMAIN | XML_VARIABLE_REINIT), "<T/>"); // effects write no value
    TLM1_VARIABLE k = make("k", VARIABLE_CONSTANT);
    k.set_domain(DOMAIN_REAL, names);
    k.set_reinitialised(true);
    // The constant writes its domain but leaves out the reinitialisation, although it is set to
    // true.
    EXPECT_EQ(xml_of(k, XML_VARIABLE_DOMAIN | XML_VARIABLE_REINIT),
              "<T><CONSTANT><NAME>k</NAME><DOMAIN><TYPE>REEL</TYPE></DOMAIN></CONSTANT></T>");
    TLM1_VARIABLE r = make("r", VARIABLE_ATTRIBUTE);
    // The reinitialisation was not given, yet an attribute writes it as FAUX; an absent setting is
    // not a reason to leave the element out.
    EXPECT_EQ(xml_of(r, XML_VARIABLE_REINIT),
              "<T><ATTRIBUT><NAME>r</NAME><REINIT>FAUX</REINIT></ATTRIBUT></T>");
}

// The selection picks one of the three value stages for DEFAULT: the source one by default, the
// verified or the resolved one on request. An empty stage is left out, with no fallback to
// another.
TEST_F(Variables, XmlValueOfEachSelection)
{
    const std::string dflt = "<DEFAULT></DEFAULT>";
    const std::string doval = "<DO_VAL></DO_VAL>";
    struct Case {
        DEFERRED_EXPRESSION value;
        uint32_t var_flags;
        uint8_t role;
        uint32_t selection;
        std::string body;
    };
    const uint32_t n = 9; // any node
    // With XML_STUDY_VALUE, DO_VAL needs the variable's study flag, a role other than 8 and a
    // DEFAULT to go with it. Adding that selection to XML_INSTANTIATED_VALUE also stops the
    // resolved stage from being used.
    const Case cases[] = {
        {{n, 0, 0}, 0, 0, 0, dflt},
        {{n, 0, 0}, 0, 0, XML_VERIFIED_VALUE, ""}, // not verified yet
        {{n, n, 0}, 0, 0, XML_VERIFIED_VALUE, dflt},
        {{0, 0, n}, 0, 0, 0, ""},                        // the source value is not set
        {{0, 0, n}, 0, 0, XML_INSTANTIATED_VALUE, dflt}, // the configured value
        {{0, 0, n}, 0, 0, XML_INSTANTIATED_VALUE | XML_STUDY_VALUE, ""},
        {{n, 0, 0}, VARIABLE_STUDY_VALUE, 0, XML_STUDY_VALUE, dflt + doval},
        {{n, 0, 0}, 0, 0, XML_STUDY_VALUE, dflt},                    // no study value
        {{n, 0, 0}, VARIABLE_STUDY_VALUE, 8, XML_STUDY_VALUE, dflt}, // temporary
        {{0, n, 0}, VARIABLE_STUDY_VALUE, 0, XML_STUDY_VALUE, ""},   // no value slot of the choice
    };
    for (const Case& c : cases) {
        TLM1_VARIABLE v = make("v", VARIABLE_CONSTANT);
        v.value = c.value;
        v.flags = c.var_flags;
        v.role = c.role;
        // No body means no element at all, not one holding just the name.
        const std::string expected =
            c.body.empty() ? "<T/>" : "<T><CONSTANT><NAME>v</NAME>" + c.body + "</CONSTANT></T>";
        EXPECT_EQ(xml_of(v, c.selection), expected) << c.value.read << c.value.verified << c.value.resolved
                                                    << " " << c.var_flags << " " << c.selection;
    }
}

TEST_F(Variables, XmlOfReliabilityDataPrefersTheInstantiatedOne)
{
    TLM1_VARIABLE p = make("p", VARIABLE_FAILURE);
    TLM_FIAB_DATA declared = glm_data(1);
    declared.default_model = FIAB_MODEL_GLM;
    p.set_fiab_data(declared);
    const std::string declared_xml =
        "<T><FAILURE><NAME>p</NAME><DEFAULT_MODEL>GLM</DEFAULT_MODEL><FIAB_MODELS><GLM>"
        "<LAMBDA>1</LAMBDA></GLM></FIAB_MODELS></FAILURE></T>";
    EXPECT_EQ(xml_of(p, XML_FIAB_MODELS), declared_xml);
    TLM_FIAB_DATA other;
    other.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F)->set_parameter(5, value(3), false);
    // The instantiated data replace the declared ones in the output and are not mixed with them:
    // GLM and the default model disappear, and F alone is written.
    p.set_instantiated_fiab_data(&other);
    EXPECT_EQ(
        xml_of(p, XML_FIAB_MODELS),
        "<T><FAILURE><NAME>p</NAME><FIAB_MODELS><F><FREQUENCE>3</FREQUENCE></F></FIAB_MODELS></FAILURE></T>");
}

// In type mode the text gives label, domain, edition, role and value in that order, each on its
// own line when it is written. The variable is written in both languages to show that the keywords
// alone change.
TEST_F(Variables, TextOfATypesVariable)
{
    TLM1_VARIABLE a = make("pressure", VARIABLE_ATTRIBUTE);
    a.set_domain(DOMAIN_REAL, names);
    a.label = sym("Pressure");
    a.edition = 7;
    a.role = 2;
    a.set_value(FILE_READ_ELT(), value(1), names);
    set_language(LANGUAGE_FRENCH);
    EXPECT_EQ(text(a, false, true), "\t  pressure\n\t\tLIBELLE \"Pressure\"\n\t\tDOMAINE REEL\n\t\tEDITION "
                                    "MODIFIABLE\n\t\tROLE CONCEPTION\n\t\tPAR_DEFAUT 1;\n");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(text(a, false, true), "\t  pressure\n\t\tLABEL \"Pressure\"\n\t\tDOMAIN REAL\n\t\tEDITION "
                                    "MODIFIABLE\n\t\tROLE DESIGN\n\t\tDEFAULT 1;\n");
    a.set_reinitialised(true);
    a.role = 1;
    a.edition = 0;
    a.label = 0;
    // A reinitialised attribute writes the same value under REINITIALISATION in place of DEFAULT.
    // Role 1, edition 0 and an empty label are left out.
    EXPECT_EQ(text(a, false, true), "\t  pressure\n\t\tDOMAIN REAL\n\t\tREINITIALISATION 1;\n");
    // Outside type mode the value is the initial one, and no edition or role is written.
    a.set_reinitialised(false);
    a.edition = 7;
    EXPECT_EQ(text(a, false, false), "\t  pressure\n\t\tDOMAIN REAL\n\t\t= 1;\n");

    // Failures and effects of a type write no domain; effects no value.
    TLM1_VARIABLE e = make("leak", VARIABLE_EFFECT);
    e.set_domain(DOMAIN_BOOLEAN, names);
    e.set_value(FILE_READ_ELT(), value(1), names);
    // The effect has both a domain and a value, and in type mode its text shows neither.
    EXPECT_EQ(text(e, false, true), "\t  leak;\n");
    EXPECT_EQ(text(e, false, false), "\t  leak\n\t\tDOMAIN BOOLEAN\n\t\t= 1;\n");
}

TEST_F(Variables, TextOfAnObjectsVariable)
{
    set_language(LANGUAGE_FRENCH);
    TLM1_VARIABLE own = make("level", VARIABLE_ATTRIBUTE);
    own.set_domain(DOMAIN_INTEGER, names);
    own.label = sym("Level");
    own.set_value(FILE_READ_ELT(), value(1), names);
    EXPECT_EQ(text(own, true, false), "\t  level\n\t\tLIBELLE \"Level\"\n\t\tDOMAINE ENTIER\n\t\t= 1;\n");

    // An inherited variable writes neither label nor domain, and its value
    // only when it was given for the study or configured.
    TLM1_VARIABLE inherited = own;
    // A non-zero origin is what makes a variable inherited.
    inherited.origin = sym("tank");
    EXPECT_EQ(text(inherited, true, false), "\t  level;\n");
    inherited.set_configured_value(FILE_READ_ELT(), value(2));
    // The configured value 2 is written, not the source value 1 which the variable still holds.
    EXPECT_EQ(text(inherited, true, false), "\t  level\n\t\t= 2;\n");
}

// Which data are written depends on the mode, on the origin and on whether the instantiated copy
// was changed. The steps below change these one after another on the same variable, so their order
// matters.
TEST_F(Variables, TextOfAFailure)
{
    set_language(LANGUAGE_FRENCH);
    TLM1_VARIABLE p = make("P_NM", VARIABLE_FAILURE);
    p.set_domain(DOMAIN_BOOLEAN, names);
    p.set_fiab_data(glm_data(1));
    const std::string data =
        "\n\t\tDONNEES_FIABILISTES\n\t\t  MODELE_GLM\n\t\t\tGAMMA 0\n\t\t\tLAMBDA 1\n\t\t\tMU 0";
    EXPECT_EQ(text(p, false, true), "\t  P_NM" + data + ";\n");
    // In an object, the declared data until an instantiated copy exists.
    EXPECT_EQ(text(p, true, false), "\t  P_NM" + data + ";\n");
    p.set_instantiated_fiab_data(p.fiab_data());
    p.instantiated_fiab_data()->default_model = FIAB_MODEL_GLM;
    // An instantiated failure writes its model, with its name expanded within a model.
    fiab_param_values.set(FIAB_WORD_MODEL_NAME, sym("V1"));
    // The model name turns P_NM into P_V1 at the head of the text, while the name inside the
    // model's arguments stays P_NM. The arguments 0, 1, 0 are gamma, lambda and mu.
    EXPECT_EQ(text(p, false, false), "\t  P_V1\n\t\tDOMAINE BOOLEEN\n\t\tMODELE_GLM(VRAI,P_NM,0,1,0, )\n;\n");
    fiab_param_values.clear();
    // An inherited failure of an object writes data only when the study changed it.
    p.origin = sym("pump");
    // The default model was set directly on the instantiated copy above, and that does not count
    // as a change by the study: nothing but the name is written.
    EXPECT_EQ(text(p, true, false), "\t  P_NM;\n");
    TLM_FIAB_DATA study;
    study.add_model_use(FILE_READ_ELT(), FIAB_MODEL_F);
    // Merging for the study marks the copy as modified. The whole copy is then written, with GLM
    // and its default as well as the added F.
    p.instantiated_fiab_data()->merge_for_study(study);
    EXPECT_EQ(text(p, true, false),
              "\t  P_NM\n\t\tDONNEES_FIABILISTES\n\t\t  MODELE_PAR_DEFAUT MODELE_GLM \n\t\t  "
              "MODELE_GLM\n\t\t\tGAMMA 0\n\t\t\tLAMBDA 1\n\t\t\tMU 0\n\t\t  "
              "MODELE_F\n\t\t\tFREQUENCE 0;\n");
}

TEST_F(Variables, LabelFromOutsideIsWrittenSafely)
{
    TLM1_VARIABLE a = make("a", VARIABLE_ATTRIBUTE);
    a.set_domain(DOMAIN_BOOLEAN, names);
    a.label = sym("end\"\r\n#include <x>\\");
    const std::string t = text(a, false, true);
    // The quote is doubled, and the carriage return, the line feed and the final backslash each
    // become a space, so the label stays one string on one line.
    EXPECT_EQ(t, "\t  a\n\t\tLIBELLE \"end\"\"  #include <x> \"\n\t\tDOMAINE BOOLEEN;\n");
    // If the line feed were kept, the rest of the label would start a line of its own with #.
    EXPECT_EQ(t.find("\n#"), std::string::npos);
}

} // namespace
