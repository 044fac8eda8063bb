// Verification of names and accesses: a source text parsed into the
// knowledge base's expression table and verified in an environment on a
// small base of pumps and motors; the verified node, its record and the
// messages are checked.  Names resolve in the three lookup modes from a
// type, an object, a reliability model and the global object, through
// prefixes and interfaces of each cardinality, to precompilation constants,
// deduced objects and temporary elements inside and outside an algorithm;
// then unknowns, contexts, typed sets, filters, inclusion and cardinal; and
// an abandoned verification leaves the environment as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "level1/text/display_text.h"
#include "operators/op_verify_access.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

#include "tests/operators/pump_base_fixture.h"

namespace {

using VERIFIED = kbtest::PUMP_VERIFIED;

class AccessVerification : public kbtest::PumpBase {};

constexpr uint32_t ERR = DOMAIN_ERROR;

// Every lookup of a bare or prefixed name: the verified node, the record and
// the message.
TEST_F(AccessVerification, NamesResolveToWhatTheyDesignate)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        TEXT_MODE mode;
        const char* node;
        uint32_t domain;
        int constancy;
        const char* type;
        const char* object;
        uint32_t errors;
        const char* message; // "" when none
    };
    const CASE cases[] = {
        // From a type: variables, interfaces of each cardinality, objects and types.
        {"debit", IN_PUMP, TEXT_TERM, "variable_access(debit)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"k", IN_PUMP, TEXT_TERM, "variable_access(k)", DOMAIN_INTEGER, 1, "", "", 0, ""},
        {"taille", IN_PUMP, TEXT_TERM, "variable_access(taille)", DOMAIN_REAL, 2, "", "", 0, ""},
        {"moteur", IN_PUMP, TEXT_TERM, "interface_access(moteur)", DOMAIN_OBJECT, 2, "moteur", "", 0, ""},
        {"secours", IN_PUMP, TEXT_TERM, "interface_access(secours)", 0, 2, "moteur", "", 0, ""},
        {"aval", IN_PUMP, TEXT_TERM, "interface_access(aval)", 0, 2, "composant", "", 0, ""},
        {"p1", IN_PUMP, TEXT_TERM, "object_access(p1)", DOMAIN_OBJECT, 2, "pompe", "p1", 0, ""},
        {"moteur", NOWHERE, TEXT_TERM, "type_access(moteur)", 0, 2, "moteur", "", 0, ""},
        // A variable of the type wins over an object of the same name, except
        // where an object is expected.
        {"compte", IN_PUMP, TEXT_TERM, "variable_access(compte)", DOMAIN_INTEGER, 0, "", "", 0, ""},
        {"vitesse DE compte", IN_PUMP, TEXT_TERM, "variable_access(vitesse, object_access(compte))",
         DOMAIN_REAL, 0, "", "", 0, ""},
        {"compte", IN_PUMP, TEXT_CONSTANT_TERM, "constant(compte)", ERR, 2, "", "", 1,
         "L'élément compte n'est pas une constante de précompilation"},
        // From an object: its own variables and its interface contents, whose
        // definition is that of the object's type.
        {"debit", IN_P1, TEXT_TERM, "variable_access(debit)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"moteur", IN_P1, TEXT_TERM, "interface_access(moteur)", DOMAIN_OBJECT, 2, "moteur", "", 0, ""},
        {"marche", IN_P1, TEXT_TERM, "name(marche)", ERR, 2, "", "", 1,
         "L'acces a cet element est impossible : marche"},
        // From a reliability model, and the global object from anywhere.
        {"taux", IN_MODEL, TEXT_TERM, "variable_access(taux)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"g", NOWHERE, TEXT_TERM, "variable_access(g, object_access(GLOBAL_TYPE_OBJ))", DOMAIN_REAL, 1, "",
         "", 0, ""},
        {"g", IN_PUMP, TEXT_TERM, "variable_access(g, object_access(GLOBAL_TYPE_OBJ))", DOMAIN_REAL, 1, "",
         "", 0, ""},
        // Prefixes: an object, an interface of one object, a chain of them.
        {"debit DE p1", NOWHERE, TEXT_TERM, "variable_access(debit, object_access(p1))", DOMAIN_REAL, 0, "",
         "", 0, ""},
        {"vitesse DE moteur", IN_PUMP, TEXT_TERM, "variable_access(vitesse, interface_access(moteur))",
         DOMAIN_REAL, 0, "", "", 0, ""},
        {"vitesse DE moteur DE p1", NOWHERE, TEXT_TERM,
         "variable_access(vitesse, interface_access(moteur, object_access(p1)))", DOMAIN_REAL, 0, "", "", 0,
         ""},
        {"vitesse DE secours", IN_PUMP, TEXT_TERM, "variable_access(vitesse, interface_access(secours))",
         DOMAIN_REAL, 0, "", "", 1,
         "La cardinalite 0 de l'interface secours est trop petite. Cardinalite requise : 1"},
        {"vitesse DE vide", IN_PUMP, TEXT_TERM, "variable_access(vitesse, interface_access(vide))",
         DOMAIN_REAL, 0, "", "", 1,
         "La cardinalite 0 de l'interface vide est trop petite. Cardinalite requise : 1"},
        {"vitesse DE paire", IN_PUMP, TEXT_TERM, "variable_access(vitesse, interface_access(paire))",
         DOMAIN_REAL, 0, "", "", 1,
         "La cardinalite 3 de l'interface paire est trop elevee. Cardinalite requise : 1"},
        {"age DE aval", IN_PUMP, TEXT_TERM, "variable_access(age, interface_access(aval))", DOMAIN_INTEGER, 0,
         "", "", 1, "La cardinalite INFINI de l'interface aval est trop elevee. Cardinalite requise : 1"},
        // A prefix that designates neither an object nor a type: one error, named.
        {"debit DE tableau", IN_PUMP, TEXT_TERM, "name(debit, object(tableau))", DOMAIN_OBJECT, 2, "", "", 1,
         "L'élément tableau n'est ni un alias, ni un objet, ni une interface"},
        {"debit DE inconnu", IN_PUMP, TEXT_TERM, "name(debit, object(inconnu))", ERR, 2, "", "", 1,
         "L'élément inconnu n'est ni un alias, ni un objet, ni une interface"},
        {"debit DE k", IN_PUMP, TEXT_TERM, "name(debit, object(k))", ERR, 2, "", "", 1,
         "L'élément k n'est ni un alias, ni un objet, ni une interface"},
        // Precompilation constants.
        {"MODE", NOWHERE, TEXT_CONSTANT_TERM, "'rapide'", DOMAIN_FIRST_ENUMERATED, 1, "", "", 0,
         ""}, // the domain {'rapide'}
        {"N", NOWHERE, TEXT_CONSTANT_TERM, "12", DOMAIN_INTEGER, 1, "", "", 0, ""},
        {"N + 1", NOWHERE, TEXT_CONSTANT_TERM, "integer_plus(12, 1)", DOMAIN_INTEGER, 1, "", "", 0, ""},
        {"MODE", NOWHERE, TEXT_TERM, "name(MODE)", ERR, 2, "", "", 1,
         "L'acces a cet element est impossible : MODE"},
        // Deduced objects.
        {"m9", NOWHERE, TEXT_TERM, "object_access(m9)", DOMAIN_OBJECT, 2, "moteur", "m9", 1,
         "L'accès direct à l'objet déduit m9 est interdit."},
        // Nothing of that name.
        {"nulle_part", IN_PUMP, TEXT_TERM, "name(nulle_part)", ERR, 2, "", "", 1,
         "L'acces a cet element est impossible : nulle_part"},
    };
    for (const CASE& c : cases) {
        const VERIFIED v = verify(c.text, c.where, c.mode);
        SCOPED_TRACE(std::string(c.text) + " (" + std::to_string(c.where) + ", mode " +
                     std::to_string(c.mode) + ")\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, c.domain);
        EXPECT_EQ(v.constancy, c.constancy);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.object, c.object);
        EXPECT_EQ(v.errors, c.errors);
        expect_message(v, c.message);
    }
}

// An integer precompilation constant reads its text as a decimal number:
// blanks, a sign and digits, the rest ignored, clamped to 32 bits; an empty
// text is -1.  Either kind is fixed per object.
TEST_F(AccessVerification, PrecompilationIntegers)
{
    const struct {
        const char* value;
        const char* node;
    } cases[] = {
        {"12", "12"},
        {"  -7 cm", "-7"},
        {"+3", "3"},
        {"abc", "0"},
        {"", "-1"},
        {"99999999999", "2147483647"},
        {"-99999999999", "-2147483648"},
        {"2147483648", "2147483647"},
        {"-", "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "C" + std::to_string(++n);
        kb.define_precomp_cst(name.c_str(), c.value, PRECOMP_INTEGER);
        const VERIFIED v = verify(name, NOWHERE, TEXT_CONSTANT_TERM);
        SCOPED_TRACE(std::string("'") + c.value + "'\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, DOMAIN_INTEGER);
        EXPECT_EQ(v.constancy, 1);
        EXPECT_EQ(v.errors, 0u);
    }
    // A qualified name is never a precompilation constant.
    EXPECT_EQ(verify("C1 DE p1", NOWHERE, TEXT_CONSTANT_TERM).errors, 1u);
}

// Temporary elements may only be read inside algorithms; inside one, only
// temporaries and design constants, and a design constant of a type the
// algorithm builds only with a warning.
TEST_F(AccessVerification, TemporaryElementsAndAlgorithms)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        uint32_t errors;
        const char* message; // "" when none
    };
    const CASE cases[] = {
        {"brouillon", IN_PUMP, 1,
         "L'expression 'brouillon' fait reference a l'élément temporaire 'brouillon'"},
        {"aide", IN_PUMP, TEXT_TERM, "L'expression 'aide' fait reference a l'élément temporaire 'aide'"},
        {"debit", IN_PUMP, 0, ""},
        {"taille", IN_PUMP, 0, ""},
        {"brouillon", IN_PUMP_ALGORITHM, 0, ""},
        {"aide", IN_PUMP_ALGORITHM, 0, ""},
        {"moteur", IN_PUMP_ALGORITHM, 0, ""},
        {"debit", IN_PUMP_ALGORITHM, 1,
         "L'expression debit utilise une variable debit qui n'est ni constante de conception ni temporaire."},
        {"k", IN_PUMP_ALGORITHM, 1,
         "L'expression k utilise une variable k qui n'est ni constante de conception ni temporaire."},
        {"vitesse DE m1", IN_PUMP_ALGORITHM, 1,
         "L'expression vitesse DE m1 utilise une variable vitesse qui n'est ni constante de conception ni "
         "temporaire."},
        {"taille", IN_PUMP_ALGORITHM, 0,
         "L'utilisation des variables non temporaires du type pompe est déconseillée, car ce type peut être "
         "construit par l'algorithme."},
        {"puissance DE moteur", IN_PUMP_ALGORITHM, 0, ""},
    };
    for (const CASE& c : cases) {
        const VERIFIED v = verify(c.text, c.where);
        SCOPED_TRACE(std::string(c.text) + " (" + std::to_string(c.where) + ")\n" + v.messages);
        EXPECT_EQ(v.errors, c.errors);
        expect_message(v, c.message);
        EXPECT_EQ(v.node.rfind("name(", 0), std::string::npos) << v.node; // the access is made all the same
    }
}

// The English texts of the messages, and their severities: a warning counts nothing.
TEST_F(AccessVerification, MessagesInEnglish)
{
    set_language(LANGUAGE_ENGLISH);
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        TEXT_MODE mode;
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"nulle_part", IN_PUMP, TEXT_TERM, 1, "The element nulle_part can't be accessed."},
        {"debit OF inconnu", IN_PUMP, TEXT_TERM, 1,
         "The alias, object or interface inconnu can't be accessed."},
        {"compte", IN_PUMP, TEXT_CONSTANT_TERM, 1, "Element compte isn't a precompilation constant."},
        {"m9", NOWHERE, TEXT_TERM, 1, "Direct access to deduced object m9 is forbiden."},
        {"brouillon", IN_PUMP, TEXT_TERM, 1,
         "The expression 'brouillon' uses the temporary element 'brouillon'."},
        {"debit", IN_PUMP_ALGORITHM, TEXT_TERM, 1,
         "The expression debit use the variable debit which is neither design constant nor temporary."},
        {"taille", IN_PUMP_ALGORITHM, TEXT_TERM, 0,
         "use of variables of class pompe is not advisable because this class may be built by the "
         "algorithm."},
        {"vitesse OF paire", IN_PUMP, TEXT_TERM, 1,
         "The cardinality 3 of the interface paire is too big. Required cardinality : 1."},
        {"age OF aval", IN_PUMP, TEXT_TERM, 1,
         "The cardinality INFINITY of the interface aval is too big. Required cardinality : 1."},
        {"vitesse OF secours", IN_PUMP, TEXT_TERM, 1,
         "The cardinality 0 of the interface secours is too small. Required cardinality : 1."},
        {"CARDINAL OF p1", IN_PUMP, TEXT_TERM, 1,
         "p1 is not an interface access expression for CARDINAL operator."},
        {"debit INCLUDED_IN aval", IN_PUMP, TEXT_TERM, 1, "The expression debit is not an object access."},
        {"p1 INCLUDED_IN p1", IN_PUMP, TEXT_TERM, 1, "The expression p1 is not a set access."},
    };
    for (const CASE& c : cases) {
        const VERIFIED v = verify(c.text, c.where, c.mode);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.errors, c.errors);
        EXPECT_NE(v.messages.find(c.message), std::string::npos);
    }
}

// A context verifies its expression inside the object (or type) its first
// operand designates, and gives back the current items.
TEST_F(AccessVerification, ContextsVerifyInsideTheirObject)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        const char* node;
        uint32_t domain;
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"p1 :: debit", NOWHERE, "context(object_access(p1), variable_access(debit))", DOMAIN_REAL, 0, ""},
        {"moteur :: vitesse", IN_PUMP, "context(interface_access(moteur), variable_access(vitesse))",
         DOMAIN_REAL, 0, ""},
        {"p1 :: moteur :: vitesse", NOWHERE,
         "context(object_access(p1), context(interface_access(moteur), variable_access(vitesse)))",
         DOMAIN_REAL, 0, ""},
        {"m1 :: debit", IN_PUMP, "context(object_access(m1), name(debit))", ERR, 1,
         "L'acces a cet element est impossible : debit"},
        {"k :: debit", IN_PUMP, "context(variable_access(k), name(debit))", ERR, 1,
         "L'élément k n'est ni un alias, ni un objet, ni une interface"},
        {"inconnu :: debit", IN_PUMP, "context(name(inconnu), name(debit))", ERR, 1,
         "L'acces a cet element est impossible : inconnu"},
    };
    for (const CASE& c : cases) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, c.where);
        TLM1_TYPE* type = env.current_type;
        TLM1_OBJECT* object = env.current_object;
        const VERIFIED v = verify_in(env, c.text);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, c.domain);
        EXPECT_EQ(v.errors, c.errors);
        expect_message(v, c.message);
        EXPECT_EQ(env.current_type, type);
        EXPECT_EQ(env.current_object, object);
    }
}

// An alias creation binds its name to the type of its set: an interface, a
// typed set, or a type written where a set is expected.
TEST_F(AccessVerification, AliasCreationsTypeTheirAlias)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        const char* node;
        const char* alias_type;
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"SOIT x UN aval", IN_PUMP, "alias_creation(x, of_type(interface_access(aval)))", "composant", 0, ""},
        {"SOIT x UN aval DE_TYPE pompe", IN_PUMP,
         "alias_creation(x, of_type(interface_access(aval), "
         "type_access(pompe)))",
         "pompe", 0, ""},
        {"SOIT x UN aval DE_TYPE petite_pompe", IN_PUMP,
         "alias_creation(x, of_type(interface_access(aval), "
         "type_access(petite_pompe)))",
         "petite_pompe", 0, ""},
        {"SOIT x UN OBJET DE_TYPE moteur", NOWHERE, "alias_creation(x, of_type(-, type_access(moteur)))",
         "moteur", 0, ""},
        {"SOIT x UN moteur", NOWHERE, "alias_creation(x, of_type(-, type_access(moteur)))", "moteur", 0,
         "L'acces au type moteur est sous une forme TALME0 obsolete, utilisez de préférence OBJET DE_TYPE"},
        {"SOIT x UN secours DE_TYPE pompe", IN_PUMP,
         "alias_creation(x, of_type(interface_access(secours), "
         "type_access(pompe)))",
         "pompe", 1, "Le type pompe n'est pas un sous-type du type moteur."},
        {"SOIT x UN OBJET DE_TYPE rien", NOWHERE, "alias_creation(x, of_type(-, type_access(rien)))", "", 1,
         "Le type rien n'existe pas dans le modele."},
        {"SOIT x UN p1", NOWHERE, "alias_creation(x, of_type(object_access(p1)))", "", 1,
         "L'expression p1 n'est pas un acces ensemble"},
        {"SOIT x UN rien", NOWHERE, "alias_creation(x, of_type(object(rien)))", "", 1,
         "L'élément rien n'est ni un alias, ni un objet, ni une interface"},
    };
    for (const CASE& c : cases) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, c.where);
        const VERIFIED v = verify_in(env, c.text);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.errors, c.errors);
        EXPECT_EQ(v.type, c.alias_type);
        ASSERT_NE(env.find_binding(id("x")), nullptr);
        EXPECT_STREQ(name_text(env.find_binding(id("x"))->value), c.alias_type);
        expect_message(v, c.message);
    }
}

// A bound alias, and "self" inside an object scope, resolve to alias accesses
// of the type they were given.
TEST_F(AccessVerification, AliasesResolveToTheirBinding)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    place(env, IN_PUMP);
    env.open_scope(id("pompe"), id("p1"));
    env.next_level();
    env.declare_name(id("x"));
    env.top_binding()->value = id("moteur");
    const struct {
        const char* text;
        const char* node;
        const char* type;
    } cases[] = {
        {"x", "alias_access(x)", "moteur"},
        {"vitesse DE x", "variable_access(vitesse, alias_access(x))", ""},
        {"MOI_MEME", "alias_access()", "pompe"},
        {"debit DE MOI_MEME", "variable_access(debit, alias_access())", ""},
        {"x INCLUS_DANS aval", "included_in(alias_access(x), interface_access(aval))", ""},
    };
    for (const auto& c : cases) {
        const VERIFIED v = verify_in(env, c.text);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.errors, 0u);
        EXPECT_EQ(v.messages, "");
    }
}

// Inclusion of one object in a set of objects, and the cardinal of an interface.
TEST_F(AccessVerification, InclusionAndCardinal)
{
    struct CASE {
        const char* text;
        const char* node;
        uint32_t domain;
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"p1 INCLUS_DANS aval", "included_in(object_access(p1), interface_access(aval))", DOMAIN_BOOLEAN, 0,
         ""},
        {"moteur INCLUS_DANS secours", "included_in(interface_access(moteur), interface_access(secours))",
         DOMAIN_BOOLEAN, 0, ""},
        {"debit INCLUS_DANS aval", "included_in(variable_access(debit), interface_access(aval))",
         DOMAIN_BOOLEAN, 1, "L'expression debit n'est pas un acces objet"},
        {"aval INCLUS_DANS aval", "included_in(interface_access(aval), interface_access(aval))",
         DOMAIN_BOOLEAN, 1,
         "La cardinalite INFINI de l'interface aval est trop elevee. Cardinalite requise : 1"},
        {"p1 INCLUS_DANS p1", "included_in(object_access(p1), object_access(p1))", DOMAIN_BOOLEAN, 1,
         "L'expression p1 n'est pas un acces ensemble"},
        {"p1 INCLUS_DANS tableau", "included_in(object_access(p1), interface_access(tableau))",
         DOMAIN_BOOLEAN, 1, "L'expression tableau n'est pas un acces ensemble"},
        {"rien INCLUS_DANS aval", "included_in(name(rien), interface_access(aval))", DOMAIN_BOOLEAN, 1,
         "L'acces a cet element est impossible : rien"},
        {"CARDINAL DE aval", "cardinal(interface_access(aval))", DOMAIN_INTEGER, 0, ""},
        {"CARDINAL DE p1", "cardinal(object_access(p1))", DOMAIN_INTEGER, 1,
         "L'expression p1 n'est pas un acces interface pour l'operateur CARDINAL"},
        {"CARDINAL DE rien", "cardinal(object(rien))", DOMAIN_INTEGER, 1,
         "L'élément rien n'est ni un alias, ni un objet, ni une interface"},
    };
    for (const CASE& c : cases) {
        const VERIFIED v = verify(c.text, IN_PUMP);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, c.domain);
        EXPECT_EQ(v.constancy, 2);
        EXPECT_EQ(v.type, "");
        EXPECT_EQ(v.errors, c.errors);
        if (*c.message != '\0') {
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
            EXPECT_EQ(l1test::count_of(v.messages, "\n"), 1u) << "one message only";
        } else {
            EXPECT_EQ(v.messages, "");
        }
    }
}

// The verified node is hash-consed: verifying the same source twice in the
// same context gives the very same node, and the source stays as it was.
TEST_F(AccessVerification, VerifyingTwiceGivesTheSameNode)
{
    for (const char* text : {"vitesse DE moteur DE p1", "g", "p1 :: moteur :: vitesse",
                             "SOIT x UN aval DE_TYPE pompe", "CARDINAL DE aval", "nulle_part"}) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, IN_PUMP);
        const TLM1_EXPRESSION source = parse_expression_node(kb.expressions, text, &kb.names, TEXT_TERM);
        ASSERT_TRUE(source) << text;
        const TLM1_EXPRESSION_KEY source_key = source.key();
        TLM1_EXPRESSION first = source, second = source;
        source.verify(env, first);
        const uint32_t count = kb.expressions.nb_cur();
        env.pop_to_level(0);
        source.verify(env, second);
        EXPECT_EQ(first, second) << text;
        EXPECT_EQ(kb.expressions.nb_cur(), count) << text << ": no node made the second time";
        EXPECT_EQ(source.key(), source_key) << text;
        messages();
    }
}

// An unknown is a real variable that varies; its variable is checked as the
// target of a definition (no algorithm rule on plain attributes) under the
// unknown's message context, and the flag and context are gone afterwards.
TEST_F(AccessVerification, UnknownsOfEquationSystems)
{
    struct CASE {
        const char* formula;
        AccessVerification::WHERE where;
        const char* node;
        uint32_t domain;
        uint32_t errors;
        std::vector<const char*> messages;
    };
    const CASE cases[] = {
        {"? debit = 0", IN_PUMP, "unknown_access(variable_access(debit))", DOMAIN_REAL, 0, {}},
        {"? debit = 0", IN_PUMP_ALGORITHM, "unknown_access(variable_access(debit))", DOMAIN_REAL, 0, {}},
        {"? taille = 0", IN_PUMP_ALGORITHM, "unknown_access(variable_access(taille))", DOMAIN_REAL, 0, {}},
        {"? compte = 0",
         IN_PUMP,
         "unknown_access(variable_access(compte))",
         DOMAIN_INTEGER,
         1,
         {"Lors de la verification de l'inconnue ? compte,",
          "L'inconnue compte n'est pas de domaine REEL. Domaine obtenu : ENTIER"}},
        {"? taille = 0",
         IN_PUMP,
         "unknown_access(variable_access(taille))",
         DOMAIN_REAL,
         1,
         {"L'expression taille n'est pas une expression variable."}},
        {"? brouillon = 0",
         IN_PUMP,
         "unknown_access(variable_access(brouillon))",
         DOMAIN_REAL,
         1,
         {"L'expression 'brouillon' fait reference a l'élément temporaire 'brouillon'"}},
        {"? nulle_part = 0",
         IN_PUMP,
         "unknown_access(name(nulle_part))",
         ERR,
         3,
         {"L'acces a cet element est impossible : nulle_part",
          "L'inconnue nulle_part n'est pas de domaine REEL. Domaine obtenu : \n",
          "L'expression nulle_part n'est pas une expression variable."}},
    };
    for (const CASE& c : cases) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, c.where);
        const TLM1_EXPRESSION formula =
            parse_expression_node(kb.expressions, c.formula, &kb.names, TEXT_FORMULA);
        ASSERT_TRUE(formula) << c.formula;
        const VERIFIED v = verify_node(env, formula.operand1());
        SCOPED_TRACE(std::string(c.formula) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, c.domain);
        EXPECT_EQ(v.has_unknown, 1);
        EXPECT_EQ(v.errors, c.errors);
        for (const char* m : c.messages)
            EXPECT_NE(v.messages.find(registered_text(m)), std::string::npos) << m;
        if (c.messages.empty()) {
            EXPECT_EQ(v.messages, "");
        }
        EXPECT_EQ(env.defining_access, 0);
    }
}

// Unknowns over what is no variable: a literal, an unknown again.
TEST_F(AccessVerification, UnknownsOverOtherExpressions)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    place(env, IN_PUMP);
    const TLM1_EXPRESSION literal = kb.expressions.make_integer_constant(2);
    VERIFIED v = verify_node(env, kb.expressions.make_unary(&qop_unknown_access, literal));
    EXPECT_EQ(v.errors, 2u) << v.messages;
    EXPECT_EQ(v.domain, DOMAIN_INTEGER);
    EXPECT_NE(v.messages.find("L'inconnue 2 n'est pas de domaine REEL."), std::string::npos) << v.messages;
    EXPECT_NE(v.messages.find("L'expression 2 n'est pas une expression variable."), std::string::npos);

    place(env, IN_PUMP_ALGORITHM);
    v = verify_node(env,
                    kb.expressions.make_unary(&qop_unknown_access, kb.expressions.make_real_constant(1.5)));
    EXPECT_EQ(v.errors, 1u) << v.messages;
    EXPECT_NE(v.messages.find(registered_text("L'expression 1.5 n'est pas un acces à une variable.")),
              std::string::npos)
        << v.messages;

    place(env, IN_PUMP);
    env.current_algorithm = nullptr;
    const TLM1_EXPRESSION formula =
        parse_expression_node(kb.expressions, "? debit = 0", &kb.names, TEXT_FORMULA);
    v = verify_node(env, kb.expressions.make_unary(&qop_unknown_access, formula.operand1()));
    EXPECT_EQ(v.errors, 1u) << v.messages;
    EXPECT_EQ(v.has_unknown, 1);
    EXPECT_NE(v.messages.find(registered_text("L'expression ? debit n'est pas un acces à une variable.")),
              std::string::npos)
        << v.messages;
    EXPECT_NE(v.messages.find("L'expression ? debit est deja une inconnue."), std::string::npos)
        << v.messages;
}

// A filter keeps the objects of its set that satisfy a condition fixed per
// object; the alias's binding records the verified condition.
TEST_F(AccessVerification, FiltersRecordTheirCondition)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        const char* condition; // the verified condition the binding records
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"SOIT x UN aval VERIFIANT k > 1", IN_PUMP, "integer_greater(variable_access(k), 1)", 0, ""},
        {"SOIT x UN aval VERIFIANT debit > 1", IN_PUMP,
         "real_greater(variable_access(debit), integer_into_real(1))", 1,
         "L'expression debit > 1 de VERIFIANT n'est pas constante,"},
        {"SOIT x UN aval VERIFIANT brouillon > 1", IN_PUMP_ALGORITHM,
         "real_greater(variable_access(brouillon), integer_into_real(1))", 0, ""},
    };
    for (const CASE& c : cases) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, c.where);
        const VERIFIED v = verify_in(env, c.text);
        SCOPED_TRACE(std::string(c.text) + "\n" + v.messages);
        EXPECT_EQ(v.errors, c.errors);
        EXPECT_EQ(v.type, "composant");
        const TLM1_BINDING* x = env.find_binding(id("x"));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(expression_term(kb.expressions, &kb.names, x->condition), c.condition);
        expect_message(v, c.message);
    }
}

// An object that cannot give its one object abandons the verification from
// deep inside an unknown, an aggregate and three contexts: everything those
// set on the way down is back as it was.
TEST_F(AccessVerification, AbandonmentRestoresTheEnvironment)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    place(env, IN_PUMP);
    env.next_level();
    env.declare_name(id("y"));
    env.in_occurrence_rule = 1;
    const uint32_t level = env.level;
    const uint32_t bindings = env.binding_count();
    const uint32_t depth = main_catalogue.context_depth();
    const TLM1_EXPRESSION deep = parse_expression_node(
        kb.expressions, "IL_EXISTE x UN aval TELLE_QUE ( p1 :: m1 :: p1 :: PANNE ( tableau ) )", &kb.names,
        TEXT_TERM);
    ASSERT_TRUE(deep) << messages();
    const TLM1_EXPRESSION unknown = kb.expressions.make_unary(&qop_unknown_access, deep);
    TLM1_EXPRESSION out = unknown;
    EXPECT_THROW(unknown.verify(env, out), TLM1_OBJECT_ABANDONED);
    EXPECT_NE(messages().find("Nombre incorrect d'objets dans l'interface tableau."), std::string::npos);
    EXPECT_EQ(main_catalogue.context_depth(), depth);
    EXPECT_EQ(env.level, level);
    EXPECT_EQ(env.binding_count(), bindings);
    EXPECT_EQ(env.current_type, kb.types.find(id("pompe")));
    EXPECT_EQ(env.current_object, nullptr);
    EXPECT_EQ(env.current_algorithm, nullptr);
    EXPECT_EQ(env.defining_access, 0);
    EXPECT_EQ(env.in_occurrence_rule, 1);
    EXPECT_EQ(env.numerator, 1);
    EXPECT_EQ(out, unknown);

    // Through the entry point: one error, and the environment as it was.
    uint32_t node = unknown.index();
    EXPECT_EQ(env.verify_expression("pompe", at(7), node, msg::TLM1_if_keyword, 0, 1), 1u);
    EXPECT_EQ(node, unknown.index());
    EXPECT_EQ(main_catalogue.context_depth(), depth);
    EXPECT_EQ(env.level, level);
    EXPECT_EQ(env.current_type, kb.types.find(id("pompe")));
    messages();
}

// An interface access answers from the definition it reaches (in the
// current type, or in the type of its object) and from the contents it reads
// (of the current object, or of its object): one object, or the report and
// the abandonment of the operation.
TEST_F(AccessVerification, InterfaceAccessesAnswerFromTheirDefinitionAndContents)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    const TLM1_EXPRESSION p1 = kb.expressions.make_access(&qop_object_access, id("p1"), 0);
    const struct {
        const char* name;
        bool of_p1; // else in the current object p1
        const char* type;
        int32_t least, most;
        const char* object; // "" when the contents do not hold one object
        int count;
    } cases[] = {
        {"moteur", true, "moteur", 1, 1, "m1", 1},  {"moteur", false, "moteur", 1, 1, "m1", 1},
        {"tableau", true, "", 1, 1, "", 2},         {"secours", true, "moteur", 0, 1, "", 0},
        {"aval", false, "composant", 0, -1, "", 0}, {"rien", true, "", 0, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.of_p1 ? " DE p1" : " in p1"));
        env.current_object = c.of_p1 ? nullptr : kb.objects.find(id("p1"));
        const TLM1_EXPRESSION access =
            kb.expressions.make_access(&qop_interface_access, id(c.name), c.of_p1 ? p1.index() : 0);
        EXPECT_STREQ(name_text(access.object_type(env)), c.type);
        EXPECT_EQ(access.min_cardinality(env), c.least);
        EXPECT_EQ(access.max_cardinality(env), c.most);
        if (*c.object != '\0') {
            EXPECT_STREQ(name_text(access.object_value(env)), c.object);
            EXPECT_EQ(messages(), "");
        } else {
            EXPECT_THROW(access.object_value(env), TLM1_OBJECT_ABANDONED);
            const std::string reported = messages();
            EXPECT_NE(reported.find(std::string("l'interface ") + c.name), std::string::npos) << reported;
            EXPECT_NE(reported.find("Obtenu : " + std::to_string(c.count)), std::string::npos) << reported;
        }
    }
}

} // namespace
