// The verification of interface definitions: small bases read as level-1
// text, each definition of the type "pompe" verified in a verification
// environment of the base, with the messages in both languages, the error
// count and the characteristics' defaults.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_interface_verify.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_type.h"
#include "support/keywords/keywords.h"

#include "tests/level1/item_verify_fixture.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// The definition of the interface in each base.
using CASE = kbtest::VERIFY_CASE;

// Each row gives the definition in both languages, the number of errors expected and the message
// in both languages. An empty message means that nothing may be reported. A message with 0 errors
// is a warning, as for the interface named like the type moteur.
const CASE cases[] = {
    {"m GENRE moteur CARDINAL 1", "m KIND moteur CARDINAL 1", 0, "", ""},
    {"m CARDINAL 0 JUSQUA 2", "m CARDINAL 0 TO 2", 1, "Definition du GENRE obligatoire pour l'interface m",
     "The KIND definition is mandatory for the interface m."},
    {"m GENRE absent", "m KIND absent", 1, "Le type absent n'existe pas dans le modele.",
     "The class absent is not defined in the model."},
    {"moteur GENRE moteur", "moteur KIND moteur", 0, "L'interface moteur a le meme nom qu'un type.",
     "The interface moteur has the same name as a class."},
    {"m GENRE moteur ROLE CONCEPTION", "m KIND moteur ROLE DESIGN", 1,
     "L'interface 'm' ne peut pas avoir une facette ROLE a CONCEPTION.",
     "The interface 'm' slot ROLE can't be defined as DESIGN."},
    {"m GENRE moteur ROLE PROVISOIRE", "m KIND moteur ROLE TEMPORARY", 0, "", ""},
};

class InterfaceVerification : public kbtest::KnowledgeBaseText {
protected:
    // Loads the base (which must parse without a message): "moteur", and
    // "pompe" with the definition given.
    void base(bool french, const std::string& definition)
    {
        // The definition falls on the third line of the text, which is where the position kb.tk(3)
        // in the expected messages comes from.
        const std::string text = french ? "TYPE moteur ;\nTYPE pompe ;\n INTERFACE " + definition + " ;\n"
                                        : "CLASS moteur ;\nCLASS pompe ;\n INTERFACE " + definition + " ;\n";
        ASSERT_TRUE(load(text)) << messages();
        ASSERT_EQ(messages(), "");
    }

    TLM1_INTERFACE* definition(const char* name) { return type("pompe")->interfaces.find(id(name)); }

    // Verification writes defaults into the definition, so it is passed by reference to the one
    // held in the base. The environment is new for each call and must be told the current type
    // first.
    uint32_t verify(TLM1_INTERFACE& i)
    {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        env.current_type = type("pompe");
        // The leading colons are needed because this member hides the free function of the same
        // name.
        return ::verify(env, i);
    }
};

class InterfaceCases : public InterfaceVerification,
                       public ::testing::WithParamInterface<kbtest::ROW_IN_LANGUAGE> {};

TEST_P(InterfaceCases, ReportExactlyTheirMessage)
{
    const auto [row, language] = GetParam();
    const CASE& c = cases[row];
    const bool french = language == LANGUAGE_FRENCH;
    set_language(language);
    base(french, french ? c.french_text : c.english_text);
    // Only the row whose interface is called moteur starts with that word; the others start with
    // "m " and mention moteur later, as the kind.
    const char* name = std::string(c.french_text).starts_with("moteur") ? "moteur" : "m";
    TLM1_INTERFACE* i = definition(name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(verify(*i), c.errors);
    const std::string context =
        french ? "Lors de la verification de l'interface " : "During the control of the interface ";
    kbtest::expect_only_message(messages(), french ? c.french : c.english,
                                "kb.tk(3) : " + context + name + ",");
}

INSTANTIATE_TEST_SUITE_P(Table, InterfaceCases, kbtest::rows_in_both_languages(std::size(cases)));

// An origin marks a definition as inherited. Both definitions lack a kind, and one is named like a
// type, so without an origin they would be reported as in the second and fourth rows of the table;
// with one, both pass silently.
TEST_F(InterfaceVerification, AnInheritedDefinitionSkipsTheKindButNotTheRole)
{
    // The semicolon inside the argument ends the first definition, so the base gets two of them
    // without facets.
    base(true, "m ; moteur");
    for (const char* name : {"m", "moteur"}) {
        TLM1_INTERFACE& i = *definition(name);
        i.origin = id("moteur"); // as inheritance copies it into an heir
        EXPECT_EQ(verify(i), 0u) << name;
        EXPECT_EQ(messages(), "") << name;
    }
    TLM1_INTERFACE& m = *definition("m");
    // A role of design is refused whatever the origin, so inheriting a definition does not exempt
    // it from the role check.
    m.role = ROLE_DESIGN;
    EXPECT_EQ(verify(m), 1u);
    EXPECT_EQ(count_of(messages(), "L'interface 'm' ne peut pas avoir une facette ROLE a CONCEPTION."), 1u);
}

TEST_F(InterfaceVerification, TheCharacteristicsGetTheirDefaults)
{
    base(true, "m GENRE moteur ; v GENRE moteur EDITION NON VISIBLE ROLE REFERENCE");
    TLM1_INTERFACE& m = *definition("m");
    TLM1_INTERFACE& v = *definition("v");
    EXPECT_EQ(verify(m), 0u);
    EXPECT_EQ(verify(v), 0u);
    // m gave neither characteristic, so verification fills in both. v gave both, and its values
    // must come through unchanged.
    EXPECT_EQ(m.edition, EDITION_CHANGEABLE);
    EXPECT_EQ(m.role, ROLE_STANDARD);
    EXPECT_EQ(v.edition, EDITION_NOT_VISIBLE);
    EXPECT_EQ(v.role, ROLE_REFERENCE);
}

} // namespace
