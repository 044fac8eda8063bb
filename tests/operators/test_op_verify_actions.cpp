// Verification of the operators that act: assignments with their domains,
// constants and reinitialised attributes, lists, formatted texts and their
// conversions, and every action of rules and algorithms, inside and outside
// an algorithm.  A source text (or a node made by hand where the grammar
// cannot write it) is verified on a small base; the verified node printed,
// its record and the exact messages are compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

#include "tests/level1/kb_writer_fixture.h"

namespace {

// Where an expression is verified.
enum PLACE : uint8_t {
    // With this place `enter` sets type T as current, leaves the occurrence flag at 0 and names no
    // algorithm, so actions reserved to algorithms are refused here.
    IN_TYPE,     // a rule of type T
    IN_RULE,     // an occurrence rule of type T
    BUILDING_T,  // an algorithm that builds T
    // The current type is still T here; only the algorithm differs from BUILDING_T. An action on
    // an object of T is thus refused because of what the algorithm builds, not because of the type
    // being verified.
    BUILDING_U,  // an algorithm that builds U only
    IN_OBJECT_Q, // a rule of object q (type U)
};

// What one verification leaves behind, copied out of the environment so that a test can compare it
// after the environment is gone.
struct OUTCOME {
    std::string printed;
    // The value returned by `verify`. Warnings are not in it: a case may expect 0 errors and still
    // one message.
    uint32_t errors = 0;
    // Read from the environment after the call. Actions are expected to leave DOMAIN_NONE, values
    // their own domain.
    uint32_t domain = 0;
    // Items of a list, nested separations counted flat: ((1, VRAI), 0.5) gives 3.
    uint32_t items = 0;
    std::string messages;
};

// Fixture shared by the whole suite. It fills a small base, then offers one path from a text or a
// hand-made node to an OUTCOME, so that each test is mostly a table of cases.
class ActionVerification : public kbtest::KnowledgeBaseWriters {
protected:
    // Runs before each test. The names entered here (T, T2, U, p, p2, q and the two algorithms)
    // are the ones the source texts use, so renaming or retyping one changes the expected
    // messages.
    void SetUp() override
    {
        // The inherited set-up comes first, before anything is added to the base.
        KnowledgeBaseWriters::SetUp();
        // T: every kind of variable, an interface to one U; T2 a sub-type of T;
        // U: an interface to any number of T.
        TLM1_TYPE t(at(1), id("T"));
        // One attribute per value domain, so that a table can pair each kind of target with a
        // narrower, equal or wider value.
        add_variable(t, "n", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
        add_variable(t, "x", VARIABLE_ATTRIBUTE, DOMAIN_REAL);
        add_variable(t, "b", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN);
        add_variable(t, "o", VARIABLE_ATTRIBUTE, DOMAIN_OBJECT);
        // A constant is a legal target only inside an algorithm; the assignment tests use it for
        // both answers.
        add_variable(t, "c", VARIABLE_CONSTANT, DOMAIN_INTEGER);
        add_variable(t, "e", VARIABLE_EFFECT, DOMAIN_INTEGER);
        // The flag is set on the reference that `add_variable` returns, which is the entry in the
        // type's own table. Setting it on a local variable would leave the declared attribute
        // unmarked.
        add_variable(t, "r", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER).set_reinitialised(true);
        add_interface(t, "lien", "U", 1, 1);
        // The link between T and T2 is written on both sides: here as a sub-type, below as a
        // parent of T2.
        t.sub_types.add(id("T2"));
        kb.add_type(t);
        TLM1_TYPE t2(at(2), id("T2"));
        t2.set_parents(list({"T"}), kb.names);
        add_interface(t2, "lien", "U", 1, 1);
        kb.add_type(t2);
        TLM1_TYPE u(at(3), id("U"));
        add_variable(u, "m", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
        // The unbounded cardinality matters: TRANSFERT_VERS accepts one object only, and the
        // refusal of "membres DE q" quotes INFINI.
        add_interface(u, "membres", "T", 0, TLM1_INTERFACE::INFINITE);
        kb.add_type(u);
        // The second character chooses the type: "p" ends there and becomes a T, while "p2" goes
        // on and becomes a T2.
        for (const char* name : {"p", "p2"}) {
            TLM1_OBJECT object(at(4), id(name), id(name[1] == 0 ? "T" : "T2"), false);
            object.add_interface_content(TLM0_INTERFACE(id("lien")), kb.names);
            kb.add_object(object);
        }
        TLM1_OBJECT q(at(6), id("q"), id("U"), false);
        // q carries a content for its interface as well as the definition held by U; a later test
        // checks that an action marks both.
        q.add_interface_content(TLM0_INTERFACE(id("membres")), kb.names);
        kb.add_object(q);
        // Each algorithm builds a single type. The same action on p can therefore be accepted in
        // one and refused in the other.
        add_algorithm("construit_T", "T");
        add_algorithm("construit_U", "U");
    }

    // Declares the variable complete with its domain, then looks it up again in the type. The
    // caller gets the declared entry and may still change it, as is done for the reinitialised
    // attribute.
    TLM1_VARIABLE& add_variable(TLM1_TYPE& type, const char* name, VARIABLE_KIND kind, uint32_t domain)
    {
        TLM1_VARIABLE v = variable(name, kind, 1, names_of(type));
        v.set_domain(domain, kb.names);
        type.declare_variable(v, kb.names);
        return *type.variables.find(id(name));
    }
    // `least` and `most` bound the number of linked objects: 1 and 1 for "lien", 0 and INFINITE
    // for "membres". The owner, the kind and the cardinality are filled in before the interface is
    // declared.
    void add_interface(TLM1_TYPE& type, const char* name, const char* kind, int32_t least, int32_t most)
    {
        TLM1_INTERFACE link(at(1), id(name));
        link.owner = type.name;
        link.set_kind(id(kind), kb.names);
        link.set_cardinality(least, most, kb.names);
        type.declare_interface(link, kb.names);
    }
    // The algorithm has no body; its list of built types, with one entry, is what the tests rely
    // on.
    void add_algorithm(const char* name, const char* built)
    {
        ALGORITHME_OD algorithm(at(20), id(name));
        algorithm.built_types.add(id(built));
        kb.add_algorithm(algorithm);
    }
    const char* names_of(const TLM1_TYPE& type) { return kb.names.text(type.name); }

    // Puts a new environment in one of the places. It must run before `verify`, since the same
    // expression may be accepted, warned about or refused depending on the current type, rule and
    // algorithm.
    void enter(TLM1_VERIF_ENVIRONNEMENT& env, PLACE place)
    {
        // The current owner is either type T or object q. For q the type is left null and the
        // object is set instead.
        env.current_type = place == IN_OBJECT_Q ? nullptr : kb.types.find(id("T"));
        if (place == IN_OBJECT_Q)
            env.set_current_object(kb.objects.find(id("q")));
        // Occurrence rules turn the assignment of an effect or of a reinitialised attribute into a
        // warning, so the flag is raised for IN_RULE alone.
        env.in_occurrence_rule = place == IN_RULE ? 1 : 0;
        if (place == BUILDING_T)
            env.set_current_algorithm(id("construit_T"));
        if (place == BUILDING_U)
            env.set_current_algorithm(id("construit_U"));
    }

    // The single path to an OUTCOME: new environment, old messages dropped, node verified, results
    // read. As the environment is new on each call, neither the domain nor the item count can come
    // from an earlier case.
    OUTCOME verify_node(const TLM1_EXPRESSION& node, PLACE place = IN_TYPE)
    {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        enter(env, place);
        // The returned text is dropped on purpose. What was reported while building or parsing the
        // node would otherwise be counted among the messages of the verification.
        messages();
        // The result starts as the node itself, and `verify` may replace it, for instance when an
        // operand has to be widened.
        TLM1_EXPRESSION out = node;
        OUTCOME o;
        o.errors = node.verify(env, out);
        // Prints the verified node, not the one given. An inserted conversion shows as one more
        // space: "x <-- 2" comes back as "x <--  2".
        o.printed = text_of(out);
        o.domain = env.result_domain;
        o.items = env.item_count;
        o.messages = messages();
        // Every verification made through this helper, failed or not, must bring this counter back
        // to zero. The printed expression identifies the case that broke the rule.
        EXPECT_EQ(env.defining_access, 0) << o.printed;
        return o;
    }
    // Parses the text in the given mode, then verifies the node. The check on the node is not
    // fatal, because a fatal googletest assertion needs a function returning void; verification
    // therefore still runs after a failed parse.
    OUTCOME verify(const char* text, TEXT_MODE mode, PLACE place = IN_TYPE)
    {
        const TLM1_EXPRESSION node = parse_expression_node(kb.expressions, text, &kb.names, mode);
        EXPECT_TRUE(node) << text << ": " << messages();
        return verify_node(node, place);
    }
    std::string text_of(const TLM1_EXPRESSION& node)
    {
        // A null text is turned into an empty string, as a std::string may not be built from a
        // null pointer.
        const ZSTRING z = TLM1_EXPRESSION_TAB::expression_text(node, &kb.names);
        return z.text() != nullptr ? z.text() : "";
    }

    TLM1_EXPRESSION integer(int32_t v) { return kb.expressions.make_integer_constant(v); }
    TLM1_EXPRESSION real(double v) { return kb.expressions.make_real_constant(v); }
    TLM1_EXPRESSION boolean(bool v) { return kb.expressions.make_boolean_constant(v ? 1 : 0); }
    // Makes a binary node directly, with no grammar involved, so that operand pairs no source text
    // can produce may be verified too.
    TLM1_EXPRESSION pair(const TLM1_OPERATOR& op, const TLM1_EXPRESSION& a, const TLM1_EXPRESSION& b)
    {
        return kb.expressions.make_binary(&op, a, b);
    }
};

// The reports of a case: each expected text in order, and nothing else.
void expect_messages(const OUTCOME& o, std::initializer_list<const char*> expected, const std::string& what)
{
    // The part of the messages not yet matched. It shrinks from the front, which is what enforces
    // the order of the expected texts.
    std::string rest = o.messages;
    for (const char* source : expected) {
        const std::string text = registered_text(source); // as the catalogue writes it
        const size_t at = rest.find(text);
        // A fatal assertion leaves this helper only; the calling test goes on with its next case.
        ASSERT_NE(at, std::string::npos) << what << ": missing \"" << source << "\" in\n" << o.messages;
        // Everything up to the end of the match is removed, so two equal expected texts need two
        // separate reports.
        rest.erase(0, at + text.size());
    }
    // Counts reports, not lines. A continuation line starts with a tab, so its line break is taken
    // off: a domain report with its expected and obtained lines has 3 breaks, 2 of them before a
    // tab, hence 1 report. An unexpected extra report makes the count differ.
    EXPECT_EQ(kbtest::count_of(o.messages, "\n") - kbtest::count_of(o.messages, "\n\t"), expected.size())
        << what << ":\n"
        << o.messages;
}

// ---------------------------------------------------------------- formatted texts

TEST_F(ActionVerification, FormatConversionsAgainstTheirArguments)
{
    struct CASE {
        const char* text;
        const char* printed;
        uint32_t errors;
        // Fragments are enough, as each is searched for inside the report. An empty list demands
        // complete silence.
        std::initializer_list<const char*> messages;
    };
    // In the printed form, a space before an argument marks a widening. For "%8.3f %e %E %g %G"
    // the values 1, 3 and FAUX gain one, while 2.5 and 4.5 are already real. A refused conversion
    // does not stop the scan: "%q et %y" gives 2 errors, the first quoting the text from "%q" on.
    // It does cancel the count: in "%%%k %d" the pair of percents is skipped, "%k" is refused, and
    // the missing argument of "%d" is not reported.
    const CASE cases[] = {
        // Each letter asks for its domain; narrower arguments are widened.
        {"ECRIRE \"%d et %i\" (1, 2)", "ECRIRE  \"%d et %i\"(1, 2)", 0, {}},
        {"ECRIRE \"%d\" (VRAI)", "ECRIRE  \"%d\"( VRAI)", 0, {}},
        {"ECRIRE \"%8.3f %e %E %g %G\" (1, 2.5, 3, FAUX, 4.5)",
         "ECRIRE  \"%8.3f %e %E %g %G\"( 1, 2.5,  3,  FAUX, 4.5)",
         0,
         {}},
        {"ECRIRE \"%s\" ('texte')", "ECRIRE  \"%s\"('texte')", 0, {}},
        // A doubled percent asks for nothing, the limit itself is accepted.
        {"ECRIRE \"100%% de %d\" (1)", "ECRIRE  \"100%% de %d\"(1)", 0, {}},
        {"ECRIRE \"%%d\" ()", "ECRIRE  \"%%d\"()", 0, {}},
        {"ECRIRE \"%1024.1024f\" (1.5)", "ECRIRE  \"%1024.1024f\"(1.5)", 0, {}},
        // An argument wider than its conversion.
        {"ECRIRE \"%d\" (2.5)",
         "ECRIRE  \"%d\"(2.5)",
         1,
         {"Le domaine de 2.5, 1er operande de %d est incorrect.\n\tDomaine attendu : ENTIER.\n\t Domaine "
          "obtenu : REEL."}},
        {"ECRIRE \"%s %d\" ('a', 1.5)",
         "ECRIRE  \"%s %d\"('a', 1.5)",
         1,
         {"Le domaine de 1.5, 2eme operande de %s %d est incorrect."}},
        // Counts: too few is an error, too many a warning.
        {"ECRIRE \"%d %s\" (1)",
         "ECRIRE  \"%d %s\"(1)",
         1,
         {"Pas assez d'expressions compte tenu du format : '%d %s'."}},
        {"ECRIRE \"%d\" ()",
         "ECRIRE  \"%d\"()",
         1,
         {"Pas assez d'expressions compte tenu du format : '%d'."}},
        {"ECRIRE \"%d\" (1, 2, 3)",
         "ECRIRE  \"%d\"(1, 2, 3)",
         0,
         {"Trop d'expressions compte tenu du format : '%d'."}},
        // Items past the conversions are not checked.
        {"ECRIRE \"%d\" (1, 2.5)",
         "ECRIRE  \"%d\"(1, 2.5)",
         0,
         {"Trop d'expressions compte tenu du format : '%d'."}},
        {"ECRIRE \"sans conversion\" (1)",
         "ECRIRE  \"sans conversion\"(1)",
         0,
         {"Trop d'expressions compte tenu du format : 'sans conversion'."}},
        // Refused conversions: the rest of the text from the "%", and no count check.
        {"ECRIRE \"v=%x\" (1)",
         "ECRIRE  \"v=%x\"(1)",
         1,
         {"Format inconnu : '%x' ; les formats supportes sont : %largeur[.precision]dieEfgG."}},
        {"ECRIRE \"%-5d fin\" (1)", "ECRIRE  \"%-5d fin\"(1)", 1, {"Format inconnu : '%-5d fin'"}},
        {"ECRIRE \"%2000d\" (1)", "ECRIRE  \"%2000d\"(1)", 1, {"Format inconnu : '%2000d'"}},
        {"ECRIRE \"%5.1025f\" (1.5)", "ECRIRE  \"%5.1025f\"(1.5)", 1, {"Format inconnu : '%5.1025f'"}},
        {"ECRIRE \"fin %\" ()", "ECRIRE  \"fin %\"()", 1, {"Format inconnu : '%'"}},
        {"ECRIRE \"%q et %y\" ()",
         "ECRIRE  \"%q et %y\"()",
         2,
         {"Format inconnu : '%q et %y'", "Format inconnu : '%y'"}},
        {"ECRIRE \"%%%k %d\" ()", "ECRIRE  \"%%%k %d\"()", 1, {"Format inconnu : '%k %d'"}},
    };
    // The text, the error count and the reports are compared separately, so a surplus of
    // arguments, which gives a report but no error, is told apart from a shortage.
    for (const CASE& c : cases) {
        const OUTCOME o = verify(c.text, TEXT_ACTION_KEYWORDS);
        EXPECT_EQ(o.printed, c.printed) << c.text;
        EXPECT_EQ(o.errors, c.errors) << c.text;
        expect_messages(o, c.messages, c.text);
    }
}

TEST_F(ActionVerification, FormatMessagesInEnglish)
{
    // The language is changed before the texts are parsed: the keywords (WRITE) as well as the
    // messages are the English ones.
    set_language(LANGUAGE_ENGLISH);
    struct CASE {
        const char* text;
        const char* message;
    };
    const CASE cases[] = {
        {"WRITE \"%d %s\" (1)", "Not enough expressions with regard to format : '%d %s'."},
        {"WRITE \"%d\" (1, 2)", "Too many expressions with regard to format : '%d'."},
        {"WRITE \"%+d\" (1)", "Unknown format : '%+d' ; supported formats are %width[.precision]dieEfgG."},
    };
    for (const CASE& c : cases)
        expect_messages(verify(c.text, TEXT_ACTION_KEYWORDS), {c.message}, c.text);
}

// A formatted text is checked in two ways: as the argument of a stop, which accepts it, and alone,
// where its own domain can be read.
TEST_F(ActionVerification, AFormattedTextIsASymbol)
{
    const OUTCOME o = verify("ARRET_ERREUR \"code %d\" (1)", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(o.printed, "ARRET( \"code %d\"(1))");
    EXPECT_EQ(o.errors, 0u);
    EXPECT_EQ(o.domain, DOMAIN_NONE); // a stop has no value
    // The write action is parsed only to obtain its operand, the format node with its arguments.
    const TLM1_EXPRESSION format =
        parse_expression_node(kb.expressions, "ECRIRE \"%d\" (1)", &kb.names, TEXT_ACTION_KEYWORDS);
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    TLM1_EXPRESSION out;
    // The operand is verified directly, because the domain left by an enclosing action would hide
    // that of the text.
    EXPECT_EQ(format.operand1().verify(env, out), 0u);
    EXPECT_EQ(env.result_domain, DOMAIN_ENUMERATED);
}

// ---------------------------------------------------------------- lists

TEST_F(ActionVerification, ListsCountTheirItemsAndCombineTheirDomains)
{
    const TLM1_EXPRESSION one = integer(1);
    const TLM1_EXPRESSION half = real(0.5);
    const TLM1_EXPRESSION yes = boolean(true);
    const TLM1_EXPRESSION symbol = kb.expressions.make_leaf(&qop_symbol_access, id("a"));
    // This sum reports one error by itself. Used as a list item, it checks that the list takes the
    // error domain and still counts both items, without a second report.
    const TLM1_EXPRESSION failed = pair(qop_gen_plus, integer(1), symbol); // reported, domain -1
    struct CASE {
        TLM1_EXPRESSION node;
        uint32_t domain;
        uint32_t items;
        uint32_t errors;
        const char* message;
    };
    // A free list takes the widest domain of its items: integer with real gives real. A boolean
    // list keeps DOMAIN_BOOLEAN even when refused, and its two integers cost one error, not two. A
    // list of actions has no domain, whatever its items are.
    const CASE cases[] = {
        {pair(qop_free_separation, one, half), DOMAIN_REAL, 2, 0, nullptr},
        {pair(qop_free_separation, pair(qop_free_separation, one, yes), half), DOMAIN_REAL, 3, 0, nullptr},
        {pair(qop_free_separation, failed, half), DOMAIN_ERROR, 2, 1, "Domaine"},
        {pair(qop_bool_separation, yes, boolean(false)), DOMAIN_BOOLEAN, 2, 0, nullptr},
        {pair(qop_bool_separation, one, integer(2)), DOMAIN_BOOLEAN, 2, 1, "incompatible avec l'operateur"},
        {pair(qop_action_separation, one, half), DOMAIN_NONE, 2, 0, nullptr},
    };
    for (const CASE& c : cases) {
        const OUTCOME o = verify_node(c.node);
        EXPECT_EQ(o.domain, c.domain) << o.printed;
        EXPECT_EQ(o.items, c.items) << o.printed;
        EXPECT_EQ(o.errors, c.errors) << o.printed;
        // No message given means that nothing at all may be reported, warnings included.
        if (c.message == nullptr) {
            EXPECT_EQ(o.messages, "") << o.printed;
        } else {
            EXPECT_NE(o.messages.find(c.message), std::string::npos) << o.printed << "\n" << o.messages;
        }
    }
}

TEST_F(ActionVerification, ASequenceOfActionsIsVerifiedItemByItem)
{
    // Both actions are faulty, for different reasons: a real for "%d", and no argument for "%s".
    // Getting 2 errors shows that a failure in the first item does not stop the verification of
    // the second.
    const OUTCOME o = verify("ECRIRE \"%d\" (1.5) , ECRIRE \"%s\" ()", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(o.printed, "ECRIRE  \"%d\"(1.5),\nECRIRE  \"%s\"()");
    EXPECT_EQ(o.errors, 2u);
    EXPECT_EQ(o.items, 2u);
    EXPECT_EQ(o.domain, DOMAIN_NONE);
    expect_messages(o, {"Le domaine de 1.5, 1er operande de %d", "Pas assez d'expressions"}, "sequence");
}

// ---------------------------------------------------------------- one-operand actions

TEST_F(ActionVerification, StopCodes)
{
    struct CASE {
        TLM1_EXPRESSION node;
        const char* printed;
        uint32_t errors;
        const char* message;
    };
    // Inserted as a raw node with both operands at 0, which is a stop without any code. It must
    // print as the bare keyword.
    const TLM1_EXPRESSION bare = kb.expressions.insert_node({qop_stop_id, 0, 0});
    const CASE cases[] = {
        {bare, "ARRET", 0, nullptr},
        {kb.expressions.make_unary(&qop_stop, integer(2)), "ARRET(2)", 0, nullptr},
        {kb.expressions.make_unary(&qop_stop, boolean(true)), "ARRET( VRAI)", 0, nullptr}, // widened
        {kb.expressions.make_unary(&qop_stop, real(2.5)), "ARRET(2.5)", 1,
         "Domaine REEL incompatible avec l'operateur dans l'expression ARRET(2.5)."},
    };
    for (const CASE& c : cases) {
        const OUTCOME o = verify_node(c.node);
        EXPECT_EQ(o.printed, c.printed);
        EXPECT_EQ(o.errors, c.errors) << c.printed;
        EXPECT_EQ(o.domain, DOMAIN_NONE) << c.printed;
        // A braced list is not an expression and cannot be a branch of the conditional operator,
        // so both branches name their type.
        expect_messages(o,
                        c.message != nullptr ? std::initializer_list<const char*>{c.message}
                                             : std::initializer_list<const char*>{},
                        c.printed);
    }
    const OUTCOME widened = verify_node(kb.expressions.make_unary(&qop_stop, boolean(true)));
    // The printed form shows the widening only as a space. This looks for the conversion node
    // itself in the expression table, under the index of the constant VRAI; 0 would mean that no
    // such node was made.
    EXPECT_NE(kb.expressions.find({qop_bool_into_integer_id, boolean(true).index(), 0}), 0u);
    EXPECT_EQ(widened.errors, 0u);
    // A stop takes a formatted text as well as an integer code, here one without arguments.
    const OUTCOME text = verify("ARRET ( \"fin\" () )", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(text.errors, 0u);
    EXPECT_EQ(text.messages, "");
}

TEST_F(ActionVerification, ASystemSolvedInsideAnAlgorithmIsOneOfItsSystems)
{
    // Only construit_T receives s1. The name is thus known in one algorithm and refused in the
    // other, while outside an algorithm even s2 passes, as there is no list to compare it with.
    kb.algorithms.find(id("construit_T"))->equation_systems.add(TLM_EQUATION_SYSTEM(id("s1")));
    struct CASE {
        const char* system;
        PLACE place;
        uint32_t errors;
        const char* messages;
    };
    const CASE cases[] = {
        {"s1", BUILDING_T, 0, ""},
        {"s2", BUILDING_T, 1, "Erreur  : Le systeme s2 n'est pas defini dans l'algorithme construit_T\n"},
        {"s1", BUILDING_U, 1, "Erreur  : Le systeme s1 n'est pas defini dans l'algorithme construit_U\n"},
        {"s2", IN_TYPE, 0, ""},
    };
    for (const CASE& c : cases) {
        const std::string system(c.system);
        // The joined string is a temporary that lives until the end of the full expression, so its
        // character pointer stays valid during the call.
        const OUTCOME o =
            verify(("RESOUDRE_SYSTEME ( " + system + " )").c_str(), TEXT_ACTION_KEYWORDS, c.place);
        EXPECT_EQ(o.errors, c.errors) << system;
        // The whole text is compared, severity prefix and final line break included, which is
        // stricter than the search for fragments used elsewhere.
        EXPECT_EQ(o.messages, c.messages) << system;
        EXPECT_EQ(o.printed, "RESOUDRE_SYSTEME(" + system + ")");
    }
}

TEST_F(ActionVerification, WriteNeedsASymbol)
{
    // The operand is a plain integer, set by hand under the write operator. The report speaks of a
    // conversion from ENTIER that cannot be made, and counts as one error.
    const OUTCOME number = verify_node(kb.expressions.make_unary(&qop_write, integer(3)));
    EXPECT_EQ(number.errors, 1u);
    EXPECT_NE(number.messages.find("La conversion ENTIER vers"), std::string::npos) << number.messages;
    const OUTCOME text = verify("ECRIRE \"bonjour\" ()", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(text.errors, 0u);
    EXPECT_EQ(text.messages, "");
}

// ---------------------------------------------------------------- with names

class NamedActionVerification : public ActionVerification {
protected:
    struct CASE {
        TEXT_MODE mode;
        const char* text;
        PLACE place;
        // Null when the printed form is not part of the case; `check` then skips that comparison.
        const char* printed;
        uint32_t errors;
        std::initializer_list<const char*> messages;
    };
    // Takes a pointer and a count because the tables differ in length; callers pass `std::size` of
    // their array.
    void check(const CASE* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const CASE& c = cases[i];
            const OUTCOME o = verify(c.text, c.mode, c.place);
            // The same text often appears at several places, so the place is added as its number
            // in PLACE: "at place 2" is BUILDING_T.
            const std::string what = std::string(c.text) + " at place " + std::to_string(c.place);
            if (c.printed != nullptr) {
                EXPECT_EQ(o.printed, c.printed) << what;
            }
            EXPECT_EQ(o.errors, c.errors) << what << "\n" << o.messages;
            expect_messages(o, c.messages, what);
        }
    }
};

TEST_F(NamedActionVerification, AssignmentDomains)
{
    // Widening goes one way: VRAI may be assigned to the integer n, but 1 may not be assigned to
    // the boolean b. A boolean written alone is an action too, and becomes "b <-- VRAI".
    const CASE cases[] = {
        {TEXT_ACTION, "n <-- 2", IN_TYPE, "n <-- 2", 0, {}},
        {TEXT_ACTION, "x <-- 2", IN_TYPE, "x <--  2", 0, {}},       // widened to real
        {TEXT_ACTION, "n <-- VRAI", IN_TYPE, "n <--  VRAI", 0, {}}, // widened to integer
        {TEXT_ACTION, "b", IN_TYPE, "b <-- VRAI", 0, {}},
        {TEXT_ACTION,
         "n <-- 2.5",
         IN_TYPE,
         "n <-- 2.5",
         1,
         {"Le domaine de l'operande droit de l'assignation n <-- 2.5 est incorrect.\n\tDomaine attendu : "
          "ENTIER.\n\t Domaine obtenu : REEL."}},
        {TEXT_ACTION,
         "b <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"Domaine attendu : BOOLEEN.\n\t Domaine obtenu : ENTIER."}},
        {TEXT_ACTION,
         "n <-- p",
         IN_TYPE,
         nullptr,
         1,
         {"Domaine attendu : ENTIER.\n\t Domaine obtenu : OBJET."}},
        {TEXT_ACTION,
         "o <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"Domaine attendu : OBJET.\n\t Domaine obtenu : ENTIER."}},
        {TEXT_ACTION, "o <-- p", IN_TYPE, "o <-- p", 0, {}},
        // A value without value domain is reported whatever the target.
        {TEXT_ACTION, "n <-- T", IN_TYPE, nullptr, 1, {"Domaine attendu : ENTIER."}},
        // A value already reported is not reported again.
        {TEXT_ACTION, "n <-- inconnu", IN_TYPE, nullptr, 1, {"inconnu"}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, AssignmentTargets)
{
    // The same target changes its answer with the place. "r <-- 1" is a warning in an occurrence
    // rule (0 errors, 1 report) and an error in an algorithm. For "p <-- 1" there are 2 errors: p
    // is no variable, and its object domain is still compared with that of the value.
    const CASE cases[] = {
        // Constants: only an algorithm may set them.
        {TEXT_ACTION,
         "c <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"L'assignation a une constante est interdite dans l'expression c <-- 1."}},
        {TEXT_ACTION, "c <-- 1", BUILDING_T, nullptr, 0, {}},
        // Effects and reinitialised attributes: a warning in an occurrence rule, an error in an algorithm.
        {TEXT_ACTION, "e <-- 1", IN_TYPE, nullptr, 0, {}},
        {TEXT_ACTION,
         "e <-- 1",
         IN_RULE,
         nullptr,
         0,
         {"Assignation d'un attribut reinitialise dans une regle d'occurrence : e <-- 1."}},
        {TEXT_ACTION, "r <-- 1", IN_RULE, nullptr, 0, {"regle d'occurrence : r <-- 1."}},
        {TEXT_ACTION,
         "r <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"L'attribut reinitialisé r <-- 1 ne peut être modifié."}},
        {TEXT_ACTION,
         "e <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"L'attribut reinitialisé e <-- 1 ne peut être modifié."}},
        {TEXT_ACTION, "n <-- 1", IN_RULE, nullptr, 0, {}},
        // A plain attribute assigned inside an algorithm: the target is no read.
        {TEXT_ACTION, "n <-- 1", BUILDING_T, nullptr, 0, {}},
        // Targets that are no variables.
        {TEXT_ACTION,
         "p <-- 1",
         IN_TYPE,
         nullptr,
         2,
         {"L'expression p n'est pas un acces à une variable.",
          "Domaine attendu : OBJET.\n\t Domaine obtenu : ENTIER."}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, AssignmentMessagesInEnglish)
{
    set_language(LANGUAGE_ENGLISH);
    // One case for each kind of assignment report: wrong domain, constant, occurrence rule,
    // algorithm. The expected number of errors follows the same rules as in French.
    const CASE cases[] = {
        {TEXT_ACTION,
         "n <-- 2.5",
         IN_TYPE,
         nullptr,
         1,
         {"The right operand domain of the assignment n <-- 2.5 is unsuitable.\n\tRequired domain : "
          "INTEGER.\n\tResulted domain : REAL."}},
        {TEXT_ACTION,
         "c <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"The assignment to a constant is prohibited in the expression c <-- 1."}},
        {TEXT_ACTION,
         "r <-- 1",
         IN_RULE,
         nullptr,
         0,
         {"The assignment of a reinitialised attribute in an occurrence rule : r <-- 1."}},
        {TEXT_ACTION,
         "r <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"The reinitialised attribute r <-- 1 cannot be modified."}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, ObjectActions)
{
    // The type of the object must itself be in the algorithm's list. p2 is a T2, so construit_T
    // may not destroy it although T2 is a sub-type of T. Outside an algorithm nothing is built,
    // hence every destruction, naming or creation is refused. With the unknown type W only the
    // type is reported: the body, which uses k, adds no second error.
    const CASE cases[] = {
        // Transfer: any one object.
        {TEXT_ACTION_KEYWORDS, "TRANSFERT_VERS p", IN_TYPE, "TRANSFERT_VERS p", 0, {}},
        {TEXT_ACTION_KEYWORDS,
         "TRANSFERT_VERS T",
         IN_TYPE,
         nullptr,
         1,
         {"L'expression T n'est pas un acces objet"}},
        {TEXT_ACTION_KEYWORDS,
         "TRANSFERT_VERS membres DE q",
         IN_TYPE,
         nullptr,
         1,
         {"La cardinalite INFINI de l'interface membres DE q est trop elevee. Cardinalite requise : 1"}},
        {TEXT_ACTION_KEYWORDS,
         "TRANSFERT_VERS n",
         IN_TYPE,
         nullptr,
         1,
         {"L'élément n n'est ni un alias, ni un objet, ni une interface"}},
        // Destruction, naming and creation: only of the types the algorithm builds.
        {TEXT_ACTION_KEYWORDS, "DETRUIRE p", BUILDING_T, "DETRUIRE p", 0, {}},
        {TEXT_ACTION_KEYWORDS,
         "DETRUIRE p2",
         BUILDING_T,
         nullptr,
         1,
         {"La suppression d'objets du type T2 est interdite"}},
        {TEXT_ACTION_KEYWORDS,
         "DETRUIRE p",
         BUILDING_U,
         nullptr,
         1,
         {"La suppression d'objets du type T est interdite"}},
        {TEXT_ACTION_KEYWORDS,
         "DETRUIRE p",
         IN_TYPE,
         nullptr,
         1,
         {"La suppression d'objets du type T est interdite, car ce type n'est pas construit par "
          "l'algorithme."}},
        {TEXT_ACTION_KEYWORDS,
         "DETRUIRE T",
         BUILDING_T,
         nullptr,
         1,
         {"L'expression T n'est pas un acces objet"}},
        {TEXT_ACTION_KEYWORDS, "NOMMER p \"p%d\" (1)", BUILDING_T, "(NOMMER p   \"p%d\"(1))", 0, {}},
        {TEXT_ACTION_KEYWORDS,
         "NOMMER p \"p%d\" (1)",
         IN_TYPE,
         nullptr,
         1,
         {"Le renommage d'objet du type T est interdit, car ce type n'est pas construit par l'algorithme."}},
        {TEXT_ACTION_KEYWORDS,
         "NOMMER p \"p%d\" (1.5)",
         BUILDING_T,
         nullptr,
         1,
         {"Le domaine de 1.5, 1er operande"}},
        {TEXT_ACTION_KEYWORDS,
         "CONSTRUIRE k UN OBJET DE_TYPE T FAIRE n DE k <-- 1",
         BUILDING_T,
         nullptr,
         0,
         {}},
        {TEXT_ACTION_KEYWORDS,
         "CONSTRUIRE k UN OBJET DE_TYPE T FAIRE n DE k <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"Aucun objet du type T ne peut être créé, car ce type n'est pas construit par l'algorithme."}},
        {TEXT_ACTION_KEYWORDS,
         "CONSTRUIRE k UN OBJET DE_TYPE U FAIRE m DE k <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"Aucun objet du type U ne peut être créé"}},
        {TEXT_ACTION_KEYWORDS,
         "CONSTRUIRE k UN membres DE q FAIRE n DE k <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"Seul le type de l'objet doit etre defini dans l'operateur CONTRUIRE."}},
        // The body of a creation is not checked when the set is not verified.
        {TEXT_ACTION_KEYWORDS,
         "CONSTRUIRE k UN OBJET DE_TYPE W FAIRE n DE k <-- 1",
         BUILDING_T,
         nullptr,
         1,
         {"Le type W n'existe pas dans le modele."}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, ActionMessagesInEnglish)
{
    set_language(LANGUAGE_ENGLISH);
    // Destruction, naming and creation each have their own wording, so each is provoked once,
    // outside any algorithm.
    const CASE cases[] = {
        {TEXT_ACTION_KEYWORDS,
         "DESTROY p",
         IN_TYPE,
         nullptr,
         1,
         {"It's forbidden to destroy objects of the class T because this class is not built by the "
          "algorithm."}},
        {TEXT_ACTION_KEYWORDS,
         "NAME p \"p%d\" (1)",
         IN_TYPE,
         nullptr,
         1,
         {"Naming of objects of the class T is forbidden because this class is not built by the algorithm."}},
        {TEXT_ACTION_KEYWORDS,
         "BUILD k AN OBJECT OF_CLASS T DO n OF k <-- 1",
         IN_TYPE,
         nullptr,
         1,
         {"No object of the class T may be created because this class is not built by the algorithm."}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, InterfaceActions)
{
    // Unlike destruction, adding to an interface does not depend on the built types: construit_T
    // may change the interface of q, a U. Sub-types are accepted here, so p2 fits an interface to
    // T while q does not. Both operands are checked even if the first fails, which gives 2 errors
    // for "SUPPRIMER T DANS q".
    const CASE cases[] = {
        {TEXT_ACTION_KEYWORDS,
         "AJOUTER p DANS membres DE q",
         IN_TYPE,
         "(AJOUTER p DANS membres DE q)",
         0,
         {}},
        {TEXT_ACTION_KEYWORDS,
         "SUPPRIMER p2 DANS membres DE q",
         IN_TYPE,
         nullptr,
         0,
         {}}, // a sub-type of the interface's type
        {TEXT_ACTION_KEYWORDS,
         "AJOUTER q DANS membres DE q",
         IN_TYPE,
         nullptr,
         1,
         {"Le type U n'est pas un sous-type du type T."}},
        {TEXT_ACTION_KEYWORDS, "AJOUTER p DANS membres DE q", BUILDING_T, nullptr, 0, {}},
        {TEXT_ACTION_KEYWORDS,
         "AJOUTER p DANS q",
         IN_TYPE,
         nullptr,
         1,
         {"L'expression q n'est pas un acces interface pour l'operateur AJOUTER"}},
        {TEXT_ACTION_KEYWORDS,
         "AJOUTER T DANS membres DE q",
         IN_TYPE,
         nullptr,
         1,
         {"L'expression T n'est pas un acces objet"}},
        {TEXT_ACTION_KEYWORDS,
         "SUPPRIMER T DANS q",
         IN_TYPE,
         nullptr,
         2,
         {"L'expression T n'est pas un acces objet", "L'expression q n'est pas un acces interface"}},
    };
    check(cases, std::size(cases));
}

TEST_F(NamedActionVerification, AnInterfaceActionMarksTheDefinitionItReaches)
{
    // The definition belongs to type U and the content to object q. Both pointers are taken from
    // the base before the verification, so the marks read afterwards are those left on the base
    // itself.
    TLM1_INTERFACE* definition = kb.types.find(id("U"))->interface_table().find(id("membres"));
    TLM0_INTERFACE* content = kb.objects.find(id("q"))->interfaces.find(id("membres"));
    ASSERT_NE(content, nullptr);
    const OUTCOME o = verify("SUPPRIMER p DANS membres DE q", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(o.errors, 0u) << o.messages;
    // Only the one bit is tested, as the role may hold others.
    EXPECT_NE(definition->role & ROLE_ACTION_MODIFIED, 0);
    EXPECT_NE(content->role & ROLE_ACTION_MODIFIED, 0);

    // An element already in error met on the way counts one error, once.
    kb.objects.find(id("p2"))->interfaces.find(id("lien"))->error_count = 1;
    const OUTCOME first = verify("AJOUTER q DANS lien DE p", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(first.errors, 1u) << first.messages;
    EXPECT_EQ(first.messages, ""); // the element reported its own errors
    const OUTCOME again = verify("AJOUTER q DANS lien DE p", TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(again.errors, 0u) << again.messages;
}

TEST_F(NamedActionVerification, UnknownsAreRefusedInLists)
{
    // A list that holds the unknown "? x" stands on the right of the equation. Only the presence
    // of the report is checked; other messages and the error count are left open.
    const OUTCOME o = verify("? x = 1 ?= ( 2 , ? x )", TEXT_FORMULA);
    EXPECT_NE(o.messages.find("L'emploi d'inconnues est interdit dans l'expression : "), std::string::npos)
        << o.messages;
}

} // namespace
