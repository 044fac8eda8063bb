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
#include "level1/io/display_text.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/parse/parse_trace.h"
#include "operators/op_verify_access.h"
#include "operators/operator_classes.h"
#include "support/message_catalogue.h"

#include "tests/level1/kb_writer_fixture.h"

namespace {

// What the verification of one text gave.
struct VERIFIED {
    std::string node; // the verified node as a term
    uint32_t errors = 0;
    uint32_t domain = 0;
    int constancy = 0;
    int has_unknown = 0;
    std::string type;   // static type
    std::string object; // the object named
    std::string messages;
};

class AccessVerification : public kbtest::KnowledgeBaseWriters {
protected:
    void SetUp() override
    {
        KnowledgeBaseWriters::SetUp();
        build_base();
    }

    TLM1_VARIABLE typed(const char* name, uint32_t kind, uint32_t domain, const char* owner, uint8_t role = 0)
    {
        TLM1_VARIABLE v = variable(name, kind, 1, owner);
        v.set_domain(domain, kb.names);
        v.role = role;
        return v;
    }
    TLM1_INTERFACE link(const char* name, const char* kind, int32_t min, int32_t max, const char* owner,
                        uint8_t role = 0)
    {
        TLM1_INTERFACE i(at(2), id(name));
        i.owner = id(owner);
        if (kind != nullptr)
            i.set_kind(id(kind), kb.names);
        i.set_cardinality(min, max, kb.names);
        i.role = role;
        return i;
    }
    TLM0_INTERFACE contents(const char* name, std::initializer_list<const char*> objects)
    {
        TLM0_INTERFACE c(at(3), id(name));
        for (const char* o : objects)
            c.add_object(id(o), kb.names);
        return c;
    }

    // composant > pompe > petite_pompe, and moteur.  A pump has a motor [1, 1],
    // an optional spare [0, 1], downstream components [0, INF], a temporary
    // helper [1, 1] and an untyped panel [1, 1]; attributes (one temporary),
    // a constant and a design constant.  p1 is a pump with its motor m1, m9 a
    // motor deduced by an algorithm; the global object holds g; the
    // reliability model "modele" holds taux.  Algorithm "algo" builds pumps.
    void build_base()
    {
        TLM1_TYPE component(at(1), id("composant"));
        component.declare_variable(typed("age", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, "composant"), kb.names);
        component.descendants.add(id("pompe"));
        component.descendants.add(id("petite_pompe"));
        kb.add_type(component);

        TLM1_TYPE pump(at(2), id("pompe"));
        pump.add_parent(id("composant"));
        pump.ancestors.add(id("composant"));
        pump.descendants.add(id("petite_pompe"));
        pump.declare_variable(typed("debit", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe"), kb.names);
        pump.declare_variable(typed("marche", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN, "pompe"), kb.names);
        pump.declare_variable(typed("compte", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, "pompe"), kb.names);
        pump.declare_variable(typed("brouillon", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe", ROLE_TEMPORARY),
                              kb.names);
        pump.declare_variable(typed("k", VARIABLE_CONSTANT, DOMAIN_INTEGER, "pompe"), kb.names);
        pump.declare_variable(typed("taille", VARIABLE_CONSTANT, DOMAIN_REAL, "pompe", ROLE_DESIGN),
                              kb.names);
        pump.declare_interface(link("moteur", "moteur", 1, 1, "pompe"), kb.names);
        pump.declare_interface(link("secours", "moteur", 0, 1, "pompe"), kb.names);
        pump.declare_interface(
            link("aval", "composant", TLM1_INTERFACE::NOT_GIVEN, TLM1_INTERFACE::INFINITE, "pompe"),
            kb.names);
        pump.declare_interface(link("aide", "composant", 1, 1, "pompe", ROLE_TEMPORARY), kb.names);
        pump.declare_interface(link("tableau", nullptr, 1, 1, "pompe"), kb.names);
        pump.declare_interface(link("vide", "moteur", 0, 0, "pompe"), kb.names);
        pump.declare_interface(link("paire", "moteur", 2, 3, "pompe"), kb.names);
        kb.add_type(pump);

        TLM1_TYPE small(at(3), id("petite_pompe"));
        small.add_parent(id("pompe"));
        small.ancestors.add(id("pompe"));
        small.ancestors.add(id("composant"));
        kb.add_type(small);

        TLM1_TYPE motor(at(4), id("moteur"));
        motor.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        motor.declare_variable(typed("puissance", VARIABLE_CONSTANT, DOMAIN_REAL, "moteur", ROLE_DESIGN),
                               kb.names);
        kb.add_type(motor);

        TLM1_OBJECT p1(at(10), id("p1"), id("pompe"), false);
        p1.declare_variable(typed("debit", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "pompe"), kb.names);
        p1.add_interface_content(contents("moteur", {"m1"}), kb.names);
        p1.add_interface_content(contents("tableau", {"m1", "m2"}), kb.names);
        kb.add_object(p1);
        TLM1_OBJECT m1(at(11), id("m1"), id("moteur"), false);
        m1.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        kb.add_object(m1);
        kb.add_object(TLM1_OBJECT(at(12), id("m2"), id("moteur"), false));
        TLM1_OBJECT deduced(at(13), id("m9"), id("moteur"), false);
        deduced.set_kind(OBJECT_OF_ALGORITHM);
        kb.add_object(deduced);
        // A name that is both an object and a variable of pumps.
        TLM1_OBJECT homonym(at(14), id("compte"), id("moteur"), false);
        homonym.declare_variable(typed("vitesse", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "moteur"), kb.names);
        kb.add_object(homonym);

        TLM1_OBJECT global(at(15), id(display_word("INST_GLOBAL_OBJ_keyword")), id("GLOBAL"), true);
        global.declare_variable(typed("g", VARIABLE_CONSTANT, DOMAIN_REAL, "GLOBAL"), kb.names);
        kb.add_object(global);

        model.declare_variable(typed("taux", VARIABLE_ATTRIBUTE, DOMAIN_REAL, "modele"), kb.names);

        kb.define_precomp_cst("MODE", "rapide", PRECOMP_SYMBOLIC);
        kb.define_precomp_cst("N", "12", PRECOMP_INTEGER);

        ALGORITHME_OD algorithm(at(20), id("algo"));
        algorithm.built_types.add(id("pompe"));
        kb.add_algorithm(algorithm);
    }

    // Where the text is verified.
    enum WHERE { IN_PUMP, IN_P1, IN_MODEL, NOWHERE, IN_PUMP_ALGORITHM };

    void place(TLM1_VERIF_ENVIRONNEMENT& env, WHERE where)
    {
        switch (where) {
        case IN_PUMP:
            env.current_type = kb.types.find(id("pompe"));
            break;
        case IN_P1:
            env.current_object = kb.objects.find(id("p1"));
            break;
        case IN_MODEL:
            env.current_fiab_model = &model;
            break;
        case NOWHERE:
            break;
        case IN_PUMP_ALGORITHM:
            env.current_type = kb.types.find(id("pompe"));
            env.current_algorithm = kb.algorithms.find(id("algo"));
            break;
        }
    }

    const char* name_text(uint32_t symbol) { return symbol != 0 ? kb.names.text(symbol) : ""; }

    // Verifies the node in env.
    VERIFIED verify_node(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& source)
    {
        TLM1_EXPRESSION out = source;
        VERIFIED v;
        v.errors = source.verify(env, out);
        v.node = expression_term(kb.expressions, &kb.names, out.index());
        v.domain = env.result_domain;
        v.constancy = env.constancy;
        v.has_unknown = env.has_unknown;
        v.type = name_text(env.object_type_name);
        v.object = name_text(env.object_name);
        v.messages = messages();
        return v;
    }
    // Parses the text (mode of parse_expression_text) and verifies it in env.
    VERIFIED verify_in(TLM1_VERIF_ENVIRONNEMENT& env, const std::string& text, uint32_t mode = 1)
    {
        const TLM1_EXPRESSION source = kb.expressions.parse_expression_text(text.c_str(), &kb.names, mode);
        EXPECT_TRUE(source) << text << "\n" << messages();
        messages();
        return verify_node(env, source);
    }
    VERIFIED verify(const std::string& text, WHERE where = IN_PUMP, uint32_t mode = 1)
    {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        place(env, where);
        return verify_in(env, text, mode);
    }

    TLM1_FIAB_MODEL_MODEL model{id("modele")};
};

constexpr uint32_t ERR = DOM_ERROR;

// Every lookup of a bare or prefixed name: the verified node, the record and
// the message.
TEST_F(AccessVerification, NamesResolveToWhatTheyDesignate)
{
    struct CASE {
        const char* text;
        AccessVerification::WHERE where;
        uint32_t mode;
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
        {"debit", IN_PUMP, 1, "variable_access(debit)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"k", IN_PUMP, 1, "variable_access(k)", DOMAIN_INTEGER, 1, "", "", 0, ""},
        {"taille", IN_PUMP, 1, "variable_access(taille)", DOMAIN_REAL, 2, "", "", 0, ""},
        {"moteur", IN_PUMP, 1, "interface_access(moteur)", DOMAIN_OBJECT, 2, "moteur", "", 0, ""},
        {"secours", IN_PUMP, 1, "interface_access(secours)", 0, 2, "moteur", "", 0, ""},
        {"aval", IN_PUMP, 1, "interface_access(aval)", 0, 2, "composant", "", 0, ""},
        {"p1", IN_PUMP, 1, "object_access(p1)", DOMAIN_OBJECT, 2, "pompe", "p1", 0, ""},
        {"moteur", NOWHERE, 1, "type_access(moteur)", 0, 2, "moteur", "", 0, ""},
        // A variable of the type wins over an object of the same name, except
        // where an object is expected.
        {"compte", IN_PUMP, 1, "variable_access(compte)", DOMAIN_INTEGER, 0, "", "", 0, ""},
        {"vitesse DE compte", IN_PUMP, 1, "variable_access(vitesse, object_access(compte))", DOMAIN_REAL, 0,
         "", "", 0, ""},
        {"compte", IN_PUMP, 5, "constant(compte)", ERR, 2, "", "", 1,
         "L'élément compte n'est pas une constante de précompilation"},
        // From an object: its own variables and its interface contents, whose
        // definition is that of the object's type.
        {"debit", IN_P1, 1, "variable_access(debit)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"moteur", IN_P1, 1, "interface_access(moteur)", DOMAIN_OBJECT, 2, "moteur", "", 0, ""},
        {"marche", IN_P1, 1, "name(marche)", ERR, 2, "", "", 1,
         "L'acces a cet element est impossible : marche"},
        // From a reliability model, and the global object from anywhere.
        {"taux", IN_MODEL, 1, "variable_access(taux)", DOMAIN_REAL, 0, "", "", 0, ""},
        {"g", NOWHERE, 1, "variable_access(g, object_access(GLOBAL_TYPE_OBJ))", DOMAIN_REAL, 1, "", "", 0,
         ""},
        {"g", IN_PUMP, 1, "variable_access(g, object_access(GLOBAL_TYPE_OBJ))", DOMAIN_REAL, 1, "", "", 0,
         ""},
        // Prefixes: an object, an interface of one object, a chain of them.
        {"debit DE p1", NOWHERE, 1, "variable_access(debit, object_access(p1))", DOMAIN_REAL, 0, "", "", 0,
         ""},
        {"vitesse DE moteur", IN_PUMP, 1, "variable_access(vitesse, interface_access(moteur))", DOMAIN_REAL,
         0, "", "", 0, ""},
        {"vitesse DE moteur DE p1", NOWHERE, 1,
         "variable_access(vitesse, interface_access(moteur, object_access(p1)))", DOMAIN_REAL, 0, "", "", 0,
         ""},
        {"vitesse DE secours", IN_PUMP, 1, "variable_access(vitesse, interface_access(secours))", DOMAIN_REAL,
         0, "", "", 1, "La cardinalite 0 de l'interface secours est trop petite. Cardinalite requise : 1"},
        {"vitesse DE vide", IN_PUMP, 1, "variable_access(vitesse, interface_access(vide))", DOMAIN_REAL, 0,
         "", "", 1, "La cardinalite 0 de l'interface vide est trop petite. Cardinalite requise : 1"},
        {"vitesse DE paire", IN_PUMP, 1, "variable_access(vitesse, interface_access(paire))", DOMAIN_REAL, 0,
         "", "", 1, "La cardinalite 3 de l'interface paire est trop elevee. Cardinalite requise : 1"},
        {"age DE aval", IN_PUMP, 1, "variable_access(age, interface_access(aval))", DOMAIN_INTEGER, 0, "", "",
         1, "La cardinalite INFINI de l'interface aval est trop elevee. Cardinalite requise : 1"},
        // A prefix that designates neither an object nor a type: one error, no message.
        {"debit DE tableau", IN_PUMP, 1, "name(debit, object(tableau))", DOMAIN_OBJECT, 2, "", "", 1, ""},
        {"debit DE inconnu", IN_PUMP, 1, "name(debit, object(inconnu))", ERR, 2, "", "", 1,
         "L'élément inconnu n'est ni un alias, ni un objet, ni une interface"},
        {"debit DE k", IN_PUMP, 1, "name(debit, object(k))", ERR, 2, "", "", 1,
         "L'élément k n'est ni un alias, ni un objet, ni une interface"},
        // Precompilation constants.
        {"MODE", NOWHERE, 5, "'rapide'", DOMAIN_FIRST_ENUMERATED, 1, "", "", 0, ""}, // the domain {'rapide'}
        {"N", NOWHERE, 5, "12", DOMAIN_INTEGER, 1, "", "", 0, ""},
        {"MODE", NOWHERE, 1, "name(MODE)", ERR, 2, "", "", 1, "L'acces a cet element est impossible : MODE"},
        // Deduced objects.
        {"m9", NOWHERE, 1, "object_access(m9)", DOMAIN_OBJECT, 2, "moteur", "m9", 1,
         "L'accès direct à l'objet déduit m9 est interdit."},
        // Nothing of that name.
        {"nulle_part", IN_PUMP, 1, "name(nulle_part)", ERR, 2, "", "", 1,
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
        if (*c.message != '\0')
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
        else
            EXPECT_EQ(v.messages, "");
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
        const VERIFIED v = verify(name, NOWHERE, 5);
        SCOPED_TRACE(std::string("'") + c.value + "'\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, DOMAIN_INTEGER);
        EXPECT_EQ(v.constancy, 1);
        EXPECT_EQ(v.errors, 0u);
    }
    // A qualified name is never a precompilation constant.
    EXPECT_EQ(verify("C1 DE p1", NOWHERE, 5).errors, 1u);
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
        {"aide", IN_PUMP, 1, "L'expression 'aide' fait reference a l'élément temporaire 'aide'"},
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
        if (*c.message != '\0')
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
        else
            EXPECT_EQ(v.messages, "");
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
        uint32_t mode;
        uint32_t errors;
        const char* message;
    };
    const CASE cases[] = {
        {"nulle_part", IN_PUMP, 1, 1, "The element nulle_part can't be accessed."},
        {"debit OF inconnu", IN_PUMP, 1, 1, "The alias, object or interface inconnu can't be accessed."},
        {"compte", IN_PUMP, 5, 1, "Element compte isn't a precompilation constant."},
        {"m9", NOWHERE, 1, 1, "Direct access to deduced object m9 is forbiden."},
        {"brouillon", IN_PUMP, 1, 1, "The expression 'brouillon' uses the temporary element 'brouillon'."},
        {"debit", IN_PUMP_ALGORITHM, 1, 1,
         "The expression debit use the variable debit which is neither design constant nor temporary."},
        {"taille", IN_PUMP_ALGORITHM, 1, 0,
         "use of variables of class pompe is not advisable because this class may be built by the "
         "algorithm."},
        {"vitesse OF paire", IN_PUMP, 1, 1,
         "The cardinality 3 of the interface paire is too big. Required cardinality : 1."},
        {"age OF aval", IN_PUMP, 1, 1,
         "The cardinality INFINITY of the interface aval is too big. Required cardinality : 1."},
        {"vitesse OF secours", IN_PUMP, 1, 1,
         "The cardinality 0 of the interface secours is too small. Required cardinality : 1."},
        {"CARDINAL OF p1", IN_PUMP, 1, 1, "p1 is not an interface access expression for CARDINAL operator."},
        {"debit INCLUDED_IN aval", IN_PUMP, 1, 1, "The expression debit is not an object access."},
        {"p1 INCLUDED_IN p1", IN_PUMP, 1, 1, "The expression p1 is not a set access."},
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
        if (*c.message != '\0')
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
        else
            EXPECT_EQ(v.messages, "");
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
        if (*c.message != '\0')
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
        else
            EXPECT_EQ(v.messages, "");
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
        const TLM1_EXPRESSION source = kb.expressions.parse_expression_text(text, &kb.names, 1);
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
        const TLM1_EXPRESSION formula = kb.expressions.parse_expression_text(c.formula, &kb.names, 2);
        ASSERT_TRUE(formula) << c.formula;
        const VERIFIED v = verify_node(env, formula.operand1());
        SCOPED_TRACE(std::string(c.formula) + "\n" + v.messages);
        EXPECT_EQ(v.node, c.node);
        EXPECT_EQ(v.domain, c.domain);
        EXPECT_EQ(v.has_unknown, 1);
        EXPECT_EQ(v.errors, c.errors);
        for (const char* m : c.messages)
            EXPECT_NE(v.messages.find(registered_text(m)), std::string::npos) << m;
        if (c.messages.empty())
            EXPECT_EQ(v.messages, "");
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
    const TLM1_EXPRESSION formula = kb.expressions.parse_expression_text("? debit = 0", &kb.names, 2);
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
        if (*c.message != '\0')
            EXPECT_NE(v.messages.find(registered_text(c.message)), std::string::npos);
        else
            EXPECT_EQ(v.messages, "");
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
    const TLM1_EXPRESSION deep = kb.expressions.parse_expression_text(
        "IL_EXISTE x UN aval TELLE_QUE ( p1 :: m1 :: p1 :: PANNE ( tableau ) )", &kb.names, 1);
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
    EXPECT_EQ(env.verify_expression("pompe", at(7), node, "TLM1_if_keyword", 0, 1), 1u);
    EXPECT_EQ(node, unknown.index());
    EXPECT_EQ(main_catalogue.context_depth(), depth);
    EXPECT_EQ(env.level, level);
    EXPECT_EQ(env.current_type, kb.types.find(id("pompe")));
    messages();
}

} // namespace
