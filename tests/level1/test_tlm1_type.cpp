// Types and what they share with objects: the declarations with their clash
// reports in both languages, the rule holders named and unnamed, the system
// object restriction, the KIND_OF clause, the name-set queries and their XML
// lists, renaming and removing, the type table, deep copies and the
// overloading of variables.
#include "level1/kb/tlm1_type.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::count_of;
using kbtest::KnowledgeBaseItems;

// A holder that answers as a system object.
class SYSTEM_HOLDER : public TLM_TYPOBJ {
public:
    using TLM_TYPOBJ::TLM_TYPOBJ;
    TLM_INTER* find_interface(uint32_t) const override { return nullptr; }
    // This answer is what brings the declarations of SystemObjectRefusesEquationsAndRules under
    // the system object restriction; a TLM1_TYPE passes the same check.
    OBJECT_KIND kind() const override { return OBJECT_SYSTEM; }
};

// Builds the parts that the tests declare. The helpers give variables, interaction rules and
// occurrence rules different default lines (3, 5 and 6), so the position quoted in a clash message
// shows which declaration it refers to.
class Types : public KnowledgeBaseItems {
protected:
    FILE_READ_ELT at(uint32_t line) { return FILE_READ_ELT(sym("f.tk"), line); }

    // A domain of 0 stands for a variable declared without one. Such a variable can merge with a
    // held one of the same kind, whatever domain that one has.
    TLM1_VARIABLE variable(const char* name, VARIABLE_KIND kind, uint32_t domain = 0, uint32_t line = 3)
    {
        TLM1_VARIABLE v(at(line), sym(name), kind);
        v.domain_code = domain;
        return v;
    }

    // The then part is needed: declare_inter_rule drops a rule with no content and only warns, so
    // a test that declares a bare rule would find nothing stored.
    TLM1_INTER_RULE inter_rule(const char* name, uint32_t line = 5)
    {
        TLM1_INTER_RULE r(at(line), sym(name));
        r.set_then(expressions.true_node().index(), names);
        return r;
    }

    // The condition plays the part that the then part has in inter_rule: it keeps the rule from
    // being dropped as empty.
    TLM1_OCCUR_RULE occ_rule(const char* name, uint32_t line = 6)
    {
        TLM1_OCCUR_RULE r(at(line), sym(name));
        r.set_condition(expressions.true_node().index(), names);
        return r;
    }

    // Keeps the order given and any repeated name, which the duplicate check in set_parents and
    // the order of the XML lists depend on.
    TLM_NAME_LIST list(std::initializer_list<const char*> texts)
    {
        TLM_NAME_LIST l(4);
        for (const char* t : texts)
            l.add(sym(t));
        return l;
    }

    // Uses a new root node for each query, so the returned text holds the answer to this selector
    // alone and can be compared as a whole.
    std::string classes(const TLM1_TYPE& t, int32_t selector)
    {
        XML_NODE node("ANSWER", nullptr);
        t.write_class_list_xml(&node, names, selector);
        return xml(node);
    }
};

TEST_F(Types, VariableDeclarationsMergeOrReportInBothLanguages)
{
    // The type is built anew for each language. With the first one kept, the second pass would
    // meet the names already declared.
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_TYPE t(at(1), sym("Pump"));
        EXPECT_EQ(t.declare_variable(variable("x", VARIABLE_ATTRIBUTE, DOMAIN_REAL), names), 0u);
        // The variable was built without an owner; declaring it writes the holder's name into the
        // stored copy.
        EXPECT_EQ(t.variables.find(sym("x"))->owner, sym("Pump"));

        // Same kind, no domain: merged into the first, which records the holder as origin.
        TLM1_VARIABLE again = variable("x", VARIABLE_ATTRIBUTE, 0, 9);
        again.label = sym("speed");
        EXPECT_EQ(t.declare_variable(again, names), 0u);
        EXPECT_EQ(t.variables.nb_cur(), 1u);
        EXPECT_EQ(t.variables.find(sym("x"))->label, sym("speed"));
        EXPECT_EQ(t.variables.find(sym("x"))->origin, sym("Pump"));
        EXPECT_EQ(messages(), "");

        // Another kind, or another domain: refused (the merge took the second position), the result returned
        // and not counted.
        for (const TLM1_VARIABLE& clash : {variable("x", VARIABLE_CONSTANT, DOMAIN_REAL),
                                           variable("x", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER)}) {
            EXPECT_EQ(t.declare_variable(clash, names), 1u);
            EXPECT_NE(messages().find(french ? "Le nom de cette variable 'x' est deja defini en f.tk(9)"
                                             : "The variable 'x' name has already been defined in f.tk(9)."),
                      std::string::npos);
        }
        EXPECT_EQ(t.variables.find(sym("x"))->domain_code, DOMAIN_REAL);
        EXPECT_EQ(t.variables.find(sym("x"))->kind, VARIABLE_ATTRIBUTE);
        EXPECT_EQ(t.error_count, 0u);

        // Variables and interfaces share one name space.
        EXPECT_EQ(t.declare_interface(TLM1_INTERFACE(at(7), sym("link")), names), 0u);
        EXPECT_EQ(t.interfaces.find(sym("link"))->owner, sym("Pump"));
        EXPECT_EQ(t.declare_variable(variable("link", VARIABLE_ATTRIBUTE), names), 1u);
        EXPECT_NE(messages().find(french
                                      ? "Le nom de cette variable link est identique a celui de l'interface "
                                        "en f.tk(7)"
                                      : "The variable link name has already been used for an interface in "
                                        "f.tk(7)."),
                  std::string::npos);
        // A refused variable must leave no trace, or the name would stand for both a variable and
        // an interface.
        EXPECT_EQ(t.variables.find(sym("link")), nullptr);
        // The same conflict from the other side. The position is 9 and not 3 because x took over
        // the place of the declaration merged into it.
        EXPECT_EQ(t.declare_interface(TLM1_INTERFACE(at(8), sym("x")), names), 1u);
        EXPECT_NE(
            messages().find(french ? "Le nom de cette interface x est identique a celui de la variable en "
                                     "f.tk(9)"
                                   : "The interface x name has already been used for a variable in f.tk(9)."),
            std::string::npos);
        EXPECT_EQ(t.declare_interface(TLM1_INTERFACE(at(8), sym("link")), names), 1u);
        EXPECT_NE(messages().find(french ? "Le nom de cette interface 'link' est deja defini en f.tk(7)"
                                         : "The interface 'link' name has already been defined in f.tk(7)."),
                  std::string::npos);
        EXPECT_EQ(t.interfaces.nb_cur(), 1u);
        // Refused variables and interfaces show up in the return value alone. A caller that looks
        // only at error_count would miss them, unlike the clashes of equations and rules.
        EXPECT_EQ(t.error_count, 0u);
    }
}

// Here the return value is the holder's running count: the second equation gives 1, and the second
// rule gives 2 because the equation's error is still included.
TEST_F(Types, EquationOrRuleOfAHeldNameIsReportedInBothLanguages)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_TYPE t(at(1), sym("Pump"));
        TLM1_EQUATION q(at(4), sym("balance"));
        q.formula = expressions.true_node().index();
        EXPECT_EQ(t.declare_equation(q, names), 0u);
        TLM1_EQUATION second(at(9), sym("balance"));
        EXPECT_EQ(t.declare_equation(second, names), 1u);
        EXPECT_NE(messages().find(french
                                      ? "Le nom de cette equation 'balance' est deja defini en f.tk(4)"
                                      : "The equation 'balance' name has already been defined in f.tk(4)."),
                  std::string::npos);
        ASSERT_EQ(t.equations.nb_cur(), 1u);
        EXPECT_EQ(t.equations.element(1)->formula, expressions.true_node().index());
        EXPECT_EQ(t.equations.element(1)->owner, sym("Pump"));

        t.declare_inter_rule(inter_rule("r", 5), names);
        EXPECT_EQ(t.declare_inter_rule(inter_rule("r", 8), names), 2u);
        EXPECT_NE(messages().find(french ? "Le nom de cette regle 'r' est deja defini en f.tk(5)"
                                         : "The rule 'r' name has already been defined in f.tk(5)."),
                  std::string::npos);
    }
}

TEST_F(Types, SystemObjectRefusesEquationsAndRules)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        SYSTEM_HOLDER system(at(1), sym("GLOBAL"));
        // A new name still counts one error, and the equation is stored.
        EXPECT_EQ(system.declare_equation(TLM1_EQUATION(at(4), sym("q")), names), 1u);
        EXPECT_NE(
            messages().find(language == LANGUAGE_FRENCH
                                ? "Il n'est pas possible de definir de caracteristique sur un objet systeme."
                                : "No characteristic can be defined on a system object."),
            std::string::npos);
        EXPECT_EQ(system.equations.nb_cur(), 1u);
        // The count goes on from the equation's error, so one refusal for each declaration gives
        // 1, 2 and 3.
        EXPECT_EQ(system.declare_inter_rule(inter_rule("r"), names), 2u);
        EXPECT_EQ(system.declare_occ_rule(occ_rule("o"), names), 3u);
        // Called for its effect: it empties the message buffer, so the texts of the two rules do
        // not reach the next pass.
        messages();
        TLM1_TYPE type(at(1), sym("T"));
        EXPECT_EQ(type.check_system_object(at(2), names), 0u);
    }
}

// The holder's name decides what happens to a repeated rule. A named holder reports it and stores
// both; an unnamed one merges silently and also ends up with two.
TEST_F(Types, RulesOfAHeldNameInNamedAndUnnamedHolders)
{
    TLM1_TYPE named(at(1), sym("Pump"));
    EXPECT_EQ(named.declare_inter_rule(inter_rule("r", 5), names), 0u);
    EXPECT_EQ(named.declare_inter_rule(inter_rule("r", 8), names), 1u);
    EXPECT_NE(messages().find("Le nom de cette regle 'r' est deja defini en f.tk(5)"), std::string::npos);
    EXPECT_EQ(named.interaction_rules.nb_cur(), 2u); // stored next to the first
    EXPECT_EQ(named.interaction_rules.element(2)->owner, sym("Pump"));
    // An occurrence rule is compared with occurrence rules only.
    EXPECT_EQ(named.declare_occ_rule(occ_rule("r"), names), 1u);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(named.declare_occ_rule(occ_rule("r", 9), names), 2u);
    EXPECT_NE(messages().find("'r' est deja defini en f.tk(6)"), std::string::npos);

    // An unnamed holder merges the second into the first and stores it as well.
    TLM1_TYPE unnamed;
    // The two rules complement each other, one with a then part and the other with an else part,
    // so the merged rule can show that nothing of either was lost.
    TLM1_INTER_RULE first = inter_rule("r", 5);
    first.origin = sym("Base");
    EXPECT_EQ(unnamed.declare_inter_rule(first, names), 0u);
    TLM1_INTER_RULE second(at(8), sym("r"));
    second.set_else(expressions.false_node().index(), names);
    EXPECT_EQ(unnamed.declare_inter_rule(second, names), 0u);
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(unnamed.interaction_rules.nb_cur(), 2u);
    // Element 1 is the rule that received the merge. It keeps its own then part, gains the else
    // part of the second, and its origin goes from Base to 0.
    const TLM1_INTER_RULE& merged = *unnamed.interaction_rules.element(1);
    EXPECT_EQ(merged.then_part(), expressions.true_node().index());
    EXPECT_EQ(merged.else_part(), expressions.false_node().index());
    EXPECT_EQ(merged.origin, 0u);
}

// Dropping an empty rule is a warning and not an error: both calls return 0, although each one
// leaves a message.
TEST_F(Types, EmptyRuleIsDroppedWithAWarning)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_TYPE t(at(1), sym("Pump"));
        EXPECT_EQ(t.declare_inter_rule(TLM1_INTER_RULE(at(5), sym("r")), names), 0u);
        EXPECT_EQ(t.declare_occ_rule(TLM1_OCCUR_RULE(at(5), sym("o")), names), 0u);
        const std::string text = messages();
        EXPECT_EQ(count_of(text, language == LANGUAGE_FRENCH
                                     ? "La regle est vide. Verifiez vos points-virgules !"
                                     : "The rule is empty. Verify the semi-colons"),
                  2u);
        // The counts are not negative, so a sum of 0 proves that both tables are empty.
        EXPECT_EQ(t.interaction_rules.nb_cur() + t.occurrence_rules.nb_cur(), 0u);
    }
}

// Description and graphic kind share the same running count. The last value given wins in both
// cases, even though the change is reported.
TEST_F(Types, DescriptionAndGraphicKindReplacedAfterTheirReport)
{
    TLM1_TYPE t(at(1), sym("Pump"));
    EXPECT_EQ(t.set_description(sym("first"), names), 0u);
    EXPECT_EQ(t.set_description(sym("second"), names), 1u);
    EXPECT_NE(messages().find("Duplication du libelle dans Pump."), std::string::npos);
    EXPECT_EQ(t.description, sym("second"));

    // The 1 comes from the description set twice before. The first graphic kind adds nothing, and
    // giving the same kind again is no conflict; only the change to another kind raises the count
    // to 2.
    EXPECT_EQ(t.set_gr_kind(GR_KIND_NODE, names), 1u);
    EXPECT_EQ(t.set_gr_kind(GR_KIND_NODE, names), 1u);
    EXPECT_EQ(messages(), "");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(t.set_gr_kind(GR_KIND_LINK, names), 2u);
    EXPECT_NE(messages().find("The graphical form of the class is defined twice."), std::string::npos);
    EXPECT_EQ(t.gr_kind, GR_KIND_LINK);
}

TEST_F(Types, KindOfClauseAndNameSets)
{
    TLM1_TYPE t(at(1), sym("Pump"));
    // The repeated Machine is reported once, but the call still returns 0 and the set keeps a
    // single entry for it.
    EXPECT_EQ(t.set_parents(list({"Machine", "Device", "Machine"}), names), 0u);
    EXPECT_EQ(count_of(messages(), "Ce nom 'Machine' a deja ete cite dans l'enumeration."), 1u);
    EXPECT_EQ(t.parents.nb_cur(), 2u);
    EXPECT_TRUE(t.parents.find(sym("Machine")));
    EXPECT_TRUE(t.parents.find(sym("Device")));

    // The declared parents are collected in the ancestors until the resolution
    // computes them; the type is its own kind from the start.
    EXPECT_TRUE(t.is_a(sym("Pump")));
    EXPECT_FALSE(t.is_a(sym("Valve")));
    // Added by hand in place of the resolution, to give the type an ancestor that is not a direct
    // parent. This is what separates the answer for parents from the one for ancestors below.
    t.ancestors.add(sym("Thing"));
    EXPECT_TRUE(t.is_a(sym("Thing")));
    t.sub_types.add(sym("Piston"));
    // Piston is a direct sub-type and also a descendant, while Rotary is a descendant alone, so
    // the two downward answers differ by Rotary.
    t.descendants.add(sym("Piston"));
    t.descendants.add(sym("Rotary"));

    EXPECT_EQ(classes(t, CLASS_LIST_OWN), "<ANSWER><CLASS>Pump</CLASS></ANSWER>");
    EXPECT_EQ(classes(t, CLASS_LIST_PARENTS), "<ANSWER><CLASS>Machine</CLASS><CLASS>Device</CLASS></ANSWER>");
    // Selectors above the one for parents give all the ancestors, whatever their value. Machine
    // and Device come first because set_parents had already put them there before Thing was added.
    for (int32_t selector : {2, 5})
        EXPECT_EQ(classes(t, selector),
                  "<ANSWER><CLASS>Machine</CLASS><CLASS>Device</CLASS><CLASS>Thing</CLASS></ANSWER>");
    EXPECT_EQ(classes(t, CLASS_LIST_SUB_TYPES), "<ANSWER><CLASS>Piston</CLASS></ANSWER>");
    // The same holds downwards: -2 and -9 both give the whole set of descendants.
    for (int32_t selector : {-2, -9})
        EXPECT_EQ(classes(t, selector), "<ANSWER><CLASS>Piston</CLASS><CLASS>Rotary</CLASS></ANSWER>");
    // A type without a name still answers with one CLASS element, which is empty.
    EXPECT_EQ(classes(TLM1_TYPE(), CLASS_LIST_OWN), "<ANSWER><CLASS></CLASS></ANSWER>");
}

// Renaming has to change both what the lookup finds and the name stored in the variable. Five
// variables leave others around the renamed one, so damage to their lookup would show too.
TEST_F(Types, RenamedVariableIsFoundByItsNewName)
{
    TLM1_TYPE t(at(1), sym("Pump"));
    const char* const many[] = {"a", "b", "c", "d", "e"};
    for (const char* n : many)
        t.declare_variable(variable(n, VARIABLE_ATTRIBUTE), names);
    EXPECT_EQ(t.rename_variable(sym("b"), sym("flow")), 0u);
    EXPECT_EQ(t.variables.find(sym("b")), nullptr);
    ASSERT_NE(t.variables.find(sym("flow")), nullptr);
    EXPECT_EQ(t.variables.find(sym("flow"))->name, sym("flow"));
    // An unknown name is ignored: the call returns 0 and no variable called other appears, as the
    // count of 5 confirms.
    EXPECT_EQ(t.rename_variable(sym("absent"), sym("other")), 0u);
    EXPECT_EQ(t.variables.nb_cur(), 5u);

    // Removing moves the last variable into the hole; every one stays reachable.
    t.remove_variable(t.variables.find(sym("a")));
    EXPECT_EQ(t.variables.nb_cur(), 4u);
    EXPECT_EQ(t.variables.find(sym("a")), nullptr);
    for (const char* n : {"flow", "c", "d", "e"})
        EXPECT_NE(t.variables.find(sym(n)), nullptr) << n;
    // The variable e stood last and now fills the first place, which a had left. Element numbers
    // therefore do not survive a removal; the name does.
    EXPECT_EQ(t.variables.element(1)->name, sym("e"));
}

TEST_F(Types, TableFindsAndRemoves)
{
    TLM1_TYPE_TAB table;
    for (const char* n : {"A", "B", "C"})
        table.add(TLM1_TYPE(at(1), sym(n)));
    EXPECT_EQ(table.find(sym("B"))->name, sym("B"));
    EXPECT_EQ(table.find(sym("Z")), nullptr);
    // A null pointer is accepted and removes nothing: of three types, two are left once C has
    // gone.
    table.remove(nullptr);
    table.remove(table.find(sym("C"))); // the last: nothing moves
    EXPECT_EQ(table.nb_cur(), 2u);
    EXPECT_EQ(table.element(2)->name, sym("B"));
    // C comes back in third place, so the table reads A, B, C again. Removing A then moves C to
    // place 1 and leaves B at place 2.
    table.add(TLM1_TYPE(at(1), sym("C")));
    table.remove(table.find(sym("A"))); // the last moves into the first place
    EXPECT_EQ(table.element(1)->name, sym("C"));
    // Comparing addresses shows that the lookup leads to the new place of the moved type and not
    // to an old one with the same name.
    EXPECT_EQ(table.find(sym("C")), table.element(1));
    EXPECT_EQ(table.find(sym("B")), table.element(2));
    EXPECT_EQ(table.find(sym("A")), nullptr);
}

TEST_F(Types, OwnerNameReachesEveryMember)
{
    TLM1_TYPE t(at(1), sym("Pump"));
    t.declare_variable(variable("x", VARIABLE_ATTRIBUTE), names);
    t.declare_interface(TLM1_INTERFACE(at(2), sym("link")), names);
    t.declare_inter_rule(inter_rule("r"), names);
    t.declare_occ_rule(occ_rule("o"), names);
    t.declare_equation(TLM1_EQUATION(at(3), sym("q")), names);
    // Variants and connection points are added straight to their tables, with no declaring call
    // that could set the owner. The renaming must reach them all the same.
    t.gr_variants.add(GR_VARIANT(at(4), sym("v")));
    t.connection_points.add(GR_CONNECTION_POINT(at(4), sym("p")));
    // The call goes through a reference to the base class, so the whole result must be reached
    // whatever the static type of the caller's reference.
    static_cast<TLM_TYPOBJ&>(t).set_owner_name(sym("Engine"));
    const uint32_t e = sym("Engine");
    EXPECT_EQ(t.name, e);
    EXPECT_EQ(t.variables.find(sym("x"))->owner, e);
    EXPECT_EQ(t.interfaces.find(sym("link"))->owner, e);
    EXPECT_EQ(t.interaction_rules.find(sym("r"))->owner, e);
    EXPECT_EQ(t.occurrence_rules.find(sym("o"))->owner, e);
    EXPECT_EQ(t.equations.element(1)->owner, e);
    EXPECT_EQ(t.gr_variants.element(1)->owner, e);
    EXPECT_EQ(t.connection_points.element(1)->owner, e);
}

// Checks the plain fields and the tables separately: the former must arrive in the copy, the
// latter must arrive and also be independent of the original.
TEST_F(Types, CopyIsDeep)
{
    TLM1_TYPE t(at(1), sym("Pump"));
    t.declare_variable(variable("x", VARIABLE_ATTRIBUTE), names);
    t.set_parents(list({"Machine"}), names);
    t.state = TYPE_CONTROLLED;
    t.gr_kind = GR_KIND_NODE;
    t.palette_presence = 1;
    t.od_rules.add(OD_TYPE_RULES(sym("algo")));
    TLM1_TYPE copy(t);
    EXPECT_EQ(copy.state, TYPE_CONTROLLED);
    EXPECT_EQ(copy.gr_kind, GR_KIND_NODE);
    EXPECT_EQ(copy.palette_presence, 1u);
    EXPECT_EQ(copy.od_rules.element(1)->name, sym("algo"));
    // Three kinds of change are made to the copy: a field inside a held variable, a name added to
    // a set, and a new variable. Each would show in the original if the storage behind it were
    // shared.
    copy.variables.find(sym("x"))->domain_code = DOMAIN_REAL;
    copy.parents.add(sym("Device"));
    copy.declare_variable(variable("y", VARIABLE_EFFECT), names);
    EXPECT_EQ(t.variables.find(sym("x"))->domain_code, 0u);
    EXPECT_EQ(t.variables.find(sym("y")), nullptr);
    EXPECT_FALSE(t.parents.find(sym("Device")));
    EXPECT_TRUE(copy.parents.find(sym("Machine")));
}

TEST_F(Types, OverloadedVariablesAndTheirDomains)
{
    // The sets are chosen for what they share: colours and tones have blue in common, colours and
    // shapes have nothing. The first pair passes in silence, the second gives a message but no
    // error.
    const uint32_t colours = domains.find_or_add(list({"red", "blue"}));
    const uint32_t shapes = domains.find_or_add(list({"round", "square"}));
    const uint32_t tones = domains.find_or_add(list({"blue", "green"}));
    struct CASE {
        uint32_t inherited, redefined;
        uint32_t errors;
        const char* message; // "" for none
    };
    // A 0 on either side means that there is no domain to compare, so nothing is reported.
    // Replacing an integer by a real is the one case here that counts as an error.
    const CASE cases[] = {
        {DOMAIN_INTEGER, DOMAIN_REAL, 1, "Le domaine ENTIER de la variable x est surcharge en REEL."},
        {DOMAIN_INTEGER, DOMAIN_INTEGER, 0, ""},
        {DOMAIN_INTEGER, 0, 0, ""},
        {0, DOMAIN_REAL, 0, ""},
        {colours, tones, 0, ""},
        {colours, shapes, 0,
         "Le domaine ENUMERE de la variable x est surcharge par un domaine ENUMERE dont l'intersection"},
    };
    for (const CASE& c : cases) {
        // A new receiver for each case keeps the variable merged by one case from becoming the
        // inherited one of the next.
        TLM1_TYPE receiver(at(1), sym("Pump"));
        receiver.declare_variable(variable("x", VARIABLE_ATTRIBUTE, c.inherited), names);
        TLM1_VARIABLE_TAB source;
        TLM1_VARIABLE v = variable("x", VARIABLE_ATTRIBUTE, c.redefined, 9);
        // The label is a marker with no influence on the domains: finding it on the receiver
        // proves that the merge took place even where an error was reported.
        v.label = sym("redefined");
        source.add(v);
        EXPECT_EQ(receiver.overload_variables(source, names, domains, true, false), c.errors) << c.message;
        const std::string text = messages();
        if (*c.message == 0)
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // Merged in every case, and now the receiver's own.
        EXPECT_EQ(receiver.variables.find(sym("x"))->label, sym("redefined"));
        EXPECT_EQ(receiver.variables.find(sym("x"))->origin, 0u);
    }
}

// With both flags false the receiver takes over the variables of a parent. The three variables
// cover a new one, one that the parent itself had inherited, and one that clashes with the heir's
// own.
TEST_F(Types, InheritedVariablesRecordWhereTheyComeFrom)
{
    set_language(LANGUAGE_ENGLISH);
    TLM1_TYPE parent(at(1), sym("Machine"));
    parent.declare_variable(variable("x", VARIABLE_ATTRIBUTE, DOMAIN_REAL), names);
    parent.declare_variable(variable("old", VARIABLE_CONSTANT), names);
    // Set by hand, to make old look like a variable that Machine received from Thing.
    parent.variables.find(sym("old"))->origin = sym("Thing");
    parent.declare_variable(variable("k", VARIABLE_CONSTANT), names);

    TLM1_TYPE heir(at(2), sym("Pump"));
    heir.declare_variable(variable("k", VARIABLE_EFFECT), names);
    // The single error comes from k, a constant in the parent and an effect in the heir. The
    // heir's kind stays, and x and old are still taken over.
    EXPECT_EQ(heir.overload_variables(parent.variables, names, domains, false, false), 1u);
    EXPECT_NE(messages().find("The inherited variable k is in the same time "), std::string::npos);
    EXPECT_EQ(heir.variables.find(sym("x"))->owner, sym("Pump"));
    // The variable had no origin of its own, so the parent that declared it is recorded. The
    // owner, in contrast, becomes the heir.
    EXPECT_EQ(heir.variables.find(sym("x"))->origin, sym("Machine"));
    EXPECT_EQ(heir.variables.find(sym("old"))->origin, sym("Thing")); // an origin set stays
    EXPECT_EQ(heir.variables.find(sym("k"))->kind, VARIABLE_EFFECT);
}

// Both flags are true here, unlike in the two tests before. The return value is 1 with either
// receiver, so the messages are what tells the two paths apart.
TEST_F(Types, ObjectMayNotChangeItsTypesDomains)
{
    TLM1_VARIABLE_TAB own;
    own.add(variable("x", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, 9));
    // A named receiver refuses the redefinition under the overload context.
    TLM1_TYPE named(at(1), sym("pump1"));
    named.declare_variable(variable("x", VARIABLE_ATTRIBUTE, DOMAIN_REAL), names);
    EXPECT_EQ(named.overload_variables(own, names, domains, true, true), 1u);
    const std::string text = messages();
    EXPECT_NE(text.find("Lors de la surcharge de la variable x"), std::string::npos);
    EXPECT_NE(text.find("La surcharge de la variable du type par celle de l'objet est interdite."),
              std::string::npos);
    // An unnamed receiver checks the domains as inheritance does.
    TLM1_TYPE unnamed;
    unnamed.declare_variable(variable("x", VARIABLE_ATTRIBUTE, DOMAIN_REAL), names);
    EXPECT_EQ(unnamed.overload_variables(own, names, domains, true, true), 1u);
    const std::string other = messages();
    // The ban must not appear for an unnamed receiver; the error is then the ordinary one about
    // domains, with a real redefined as an integer.
    EXPECT_EQ(other.find("interdite"), std::string::npos);
    EXPECT_NE(other.find("est surcharge en ENTIER"), std::string::npos);
}

} // namespace
