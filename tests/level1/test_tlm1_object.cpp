// Objects: construction and copies, the interface-content operations, the
// merge of a system object declared again, the object table with its
// removal and renaming, the XML summary and the level-1 text.
#include "level1/kb/tlm1_object.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm_domain_tab.h"
#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Builds small objects, contents and variables by name, and the tests run the object and its table
// on them. Contents sit at f.tk(9), objects at f.tk(3) and variables at f.tk(20), so an expected
// position shows which kind of item it came from. GoogleTest makes a new fixture for each test, so
// what one test puts in the tables is gone in the next.
class Objects : public KbItems {
protected:
    TLM0_INTERFACE content(const char* name, std::initializer_list<const char*> objects = {},
                           uint8_t role = 0)
    {
        TLM0_INTERFACE c(FILE_READ_ELT(sym("f.tk"), 9), sym(name));
        for (const char* o : objects)
            c.add_object(sym(o), names);
        c.role = role;
        // Starts the content as unmodified whatever the additions above did to the mark, so that a
        // later modified() of 1 can be put down to the operation under test.
        c.set_modified(0);
        return c;
    }

    TLM1_OBJECT object(const char* name, const char* type, bool system = false)
    {
        return TLM1_OBJECT(FILE_READ_ELT(sym("f.tk"), 3), sym(name), sym(type), system);
    }

    TLM1_VARIABLE variable(const char* name, VARIABLE_KIND kind, uint32_t domain)
    {
        TLM1_VARIABLE v(FILE_READ_ELT(sym("f.tk"), 20), sym(name), kind);
        // The domain goes straight into the field as a bare code; the merge test relies on this to
        // give one variable name the codes 3, 0 and 2 in turn.
        v.domain_code = domain;
        return v;
    }

    // Keeps two cases apart: a missing interface gives "(none)", while one that exists without
    // objects gives an empty text. Tests that expect "" therefore also prove that the content is
    // still there.
    std::string objects_in(const TLM1_OBJECT& o, const char* interface)
    {
        const TLM0_INTERFACE* c = o.interfaces.find(sym(interface));
        return c != nullptr ? list_text(c->objects()) : "(none)";
    }

    // Hands out pointers to the fixture's own tables, not copies, so an environment built from the
    // result works on the same tables the test fills. The fixture has to outlive it, which holds
    // for environments local to a test.
    TLM1_ENVIRONMENT_TABLES tables()
    {
        TLM1_ENVIRONMENT_TABLES t;
        t.names = &names;
        t.expressions = &expressions;
        t.types = &types;
        t.domains = &domains;
        t.objects = &table;
        return t;
    }

    // Builds a new environment for each call and returns what write_text sends to the stream.
    // `own` selects the declared form, false the instantiated one; the last flag makes constants
    // appear under the attribute heading.
    std::string text(const TLM1_OBJECT& o, bool own, bool constants_as_attributes = false)
    {
        TLM1_ENVIRONNEMENT env(tables());
        std::ostringstream os;
        o.write_text(os, env.tables(), own, constants_as_attributes);
        return os.str();
    }

    TLM1_TYPE_TAB types;
    TLM_DOMAIN_TAB domains;
    TLM1_OBJECT_TAB table;
};

TEST_F(Objects, Construction)
{
    const TLM1_OBJECT o = object("o", "pump");
    EXPECT_EQ(o.file, sym("f.tk"));
    EXPECT_EQ(o.line, 3u);
    EXPECT_EQ(o.name, sym("o"));
    EXPECT_EQ(o.type_name, sym("pump"));
    EXPECT_EQ(o.state, uint32_t(OBJECT_DECLARED));
    EXPECT_EQ(o.kind(), 0);
    EXPECT_EQ(o.block, nullptr);
    // One sum covers both fields: neither an error nor a description may be present at the start.
    EXPECT_EQ(o.error_count + o.description, 0u);

    // This constructor takes no file position, so file and line are both expected to be 0, and the
    // system flag shows up as kind() 1.
    const TLM1_OBJECT s(sym("g"), sym("GLOBAL"), true);
    EXPECT_EQ(s.file + s.line, 0u);
    EXPECT_EQ(s.kind(), 1);
    EXPECT_TRUE(s.is_system_object());
    EXPECT_EQ(s.state, uint32_t(OBJECT_DECLARED));
}

TEST_F(Objects, CopiesAreDeep)
{
    TLM1_OBJECT o = object("o", "pump", true);
    o.add_interface_content(content("inlet", {"A"}), names);
    o.variables.add(variable("v", VARIABLE_ATTRIBUTE, 1));
    o.inst_equations.add(TLM1_EQUATION({}, sym("E")));
    o.inst_interaction_rules.add(TLM1_INTER_RULE({}, sym("R")));
    o.inst_occurrence_rules.add(TLM1_OCCUR_RULE({}, sym("Q")));
    o.state = OBJECT_INSTANTIATED;
    o.description = sym("d");

    TLM1_OBJECT copy(o);
    // The original is changed only after the copy was made. If the two shared the content, the
    // copy would read "A B" below, and clearing the original's instantiated lists would empty the
    // copy's as well.
    o.interfaces.find(sym("inlet"))->add_object(sym("B"), names);
    o.inst_equations.clear();
    o.inst_interaction_rules.clear();
    o.inst_occurrence_rules.clear();
    EXPECT_EQ(objects_in(copy, "inlet"), "A");
    EXPECT_EQ(copy.inst_equations.nb_cur(), 1u);
    EXPECT_NE(copy.inst_interaction_rules.find(sym("R")), nullptr);
    EXPECT_NE(copy.inst_occurrence_rules.find(sym("Q")), nullptr);
    EXPECT_NE(copy.variables.find(sym("v")), nullptr);
    EXPECT_EQ(copy.state, uint32_t(OBJECT_INSTANTIATED));
    EXPECT_EQ(copy.kind(), 1);
    EXPECT_EQ(copy.type_name, sym("pump"));
    EXPECT_EQ(copy.description, sym("d"));
}

TEST_F(Objects, RenamingSetsEveryOwner)
{
    TLM1_OBJECT o = object("o", "pump");
    o.add_interface_content(content("inlet"), names);
    o.declare_variable(variable("v", VARIABLE_ATTRIBUTE, 1), names);
    // The calls go through the base class reference and must still reach the object's own tables:
    // the lookup has to return the very same address, and `v`, being a variable, must not be found
    // as an interface.
    TLM_TYPOBJ& item = o;
    EXPECT_EQ(item.find_interface(sym("inlet")), o.interfaces.find(sym("inlet")));
    EXPECT_EQ(item.find_interface(sym("v")), nullptr);
    EXPECT_EQ(o.interfaces.find(sym("inlet"))->owner, sym("o"));
    // Contents and variables each store the owner's name, so a rename has to reach them too;
    // changing only the object's name would leave "o" behind in both.
    item.set_owner_name(sym("p"));
    EXPECT_EQ(o.name, sym("p"));
    EXPECT_EQ(o.interfaces.find(sym("inlet"))->owner, sym("p"));
    EXPECT_EQ(o.variables.find(sym("v"))->owner, sym("p"));
}

TEST_F(Objects, AddInterfaceContentRefusesATakenName)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_OBJECT o = object("o", "pump");
        o.declare_variable(variable("v", VARIABLE_ATTRIBUTE, 1), names);
        // The result is the number of errors, 0 here. The content was built without an owner, and
        // the addition sets it to the object's name, as checked just below.
        EXPECT_EQ(o.add_interface_content(content("inlet", {"A"}), names), 0u);
        EXPECT_EQ(take_messages(), "");
        EXPECT_EQ(o.interfaces.find(sym("inlet"))->owner, sym("o"));

        EXPECT_EQ(o.add_interface_content(content("inlet", {"B"}), names), 1u);
        std::string m = take_messages();
        EXPECT_NE(m.find(french ? "Le nom de cette interface 'inlet' est deja defini en f.tk(9)"
                                : "The interface 'inlet' name has already been defined in f.tk(9)."),
                  std::string::npos)
            << m;
        EXPECT_EQ(objects_in(o, "inlet"), "A"); // the first stays

        EXPECT_EQ(o.add_interface_content(content("v", {"B"}), names), 1u);
        m = take_messages();
        EXPECT_NE(m.find(french
                             ? "Le nom de cette interface v est identique a celui de la variable en f.tk(20)"
                             : "The interface v name has already been used for a variable in f.tk(20)."),
                  std::string::npos)
            << m;
        EXPECT_EQ(o.interfaces.find(sym("v")), nullptr);
        EXPECT_EQ(o.error_count, 0u); // the caller counts
    }
}

TEST_F(Objects, AddToInterface)
{
    TLM1_OBJECT o = object("o", "pump");
    o.add_interface_content(content("inlet"), names);
    TLM1_ENVIRONNEMENT env(tables());
    EXPECT_TRUE(o.add_to_interface(env.tables(), sym("inlet"), sym("A")));
    // A second addition of the same name is refused with a message and leaves the list as it was.
    // The test sets no language, so the expected text is in French, the one in force by default.
    EXPECT_FALSE(o.add_to_interface(env.tables(), sym("inlet"), sym("A")));
    EXPECT_NE(take_messages().find("L'objet 'A' a deja ete defini dans l'interface inlet"),
              std::string::npos);
    // An unknown interface is a plain false: the call does not create the content on the way, as
    // the last check of this test confirms.
    EXPECT_FALSE(o.add_to_interface(env.tables(), sym("outlet"), sym("B")));
    EXPECT_EQ(objects_in(o, "inlet"), "A");
    EXPECT_EQ(o.interfaces.find(sym("outlet")), nullptr);
}

TEST_F(Objects, SameInterfacesPairsContentsByName)
{
    // Contents at different positions of their tables: `b` lost a content,
    // and the last one moved into its place.
    TLM1_OBJECT a = object("a", "pump");
    a.add_interface_content(content("in", {"X", "Y"}, ROLE_STANDARD), names);
    a.add_interface_content(content("out", {"Z"}, ROLE_STANDARD), names);
    a.add_interface_content(content("aux", {"W"}, ROLE_DESIGN), names);
    TLM1_OBJECT b = object("b", "pump");
    b.add_interface_content(content("spare"), names);
    // Same two names as in `a` but in the other order; the comparison must treat them as equal,
    // since it looks at which objects are present and not at their sequence.
    b.add_interface_content(content("in", {"Y", "X"}, ROLE_STANDARD), names);
    b.add_interface_content(content("aux", {"V"}, ROLE_DESIGN), names);
    b.add_interface_content(content("out", {"Z"}, ROLE_STANDARD), names);
    // Traced by position: `b` holds spare, in, aux, out; removing the first puts `out` in its
    // place, giving out, in, aux. In `a` the order is in, out, aux, so pairing by position would
    // compare `in` with `out`.
    remove_held_element(b.interfaces, b.interfaces.find(sym("spare")));
    ASSERT_EQ(b.interfaces.element(1)->name, sym("out"));

    EXPECT_TRUE(a.same_interfaces(b, ROLE_STANDARD));
    EXPECT_TRUE(b.same_interfaces(a, ROLE_STANDARD));
    // The roles act as a mask: only contents whose role is in it are compared. With ROLE_STANDARD
    // alone the differing `aux` is ignored; adding ROLE_DESIGN brings it in and the answer turns
    // false. A mask that selects no content gives false as well, not a match by default.
    EXPECT_FALSE(a.same_interfaces(b, ROLE_STANDARD | ROLE_DESIGN)); // aux differs
    EXPECT_FALSE(a.same_interfaces(b, ROLE_REFERENCE));              // nothing compared

    // Differs from `b` in nothing but its type, and that alone is enough for a false, even though
    // the contents still match.
    TLM1_OBJECT other_type = b;
    other_type.type_name = sym("valve");
    EXPECT_FALSE(a.same_interfaces(other_type, ROLE_STANDARD));

    TLM1_OBJECT lacking = object("c", "pump");
    lacking.add_interface_content(content("in", {"X", "Y"}, ROLE_STANDARD), names);
    // The test is not symmetric. Each selected content of the argument needs a counterpart in the
    // object the call is made on, so `out` of `a` fails here; in the opposite call the extra `out`
    // of the receiver does no harm.
    EXPECT_FALSE(lacking.same_interfaces(a, ROLE_STANDARD)); // `out` has nothing to compare with
    EXPECT_TRUE(a.same_interfaces(lacking, ROLE_STANDARD));
}

TEST_F(Objects, AssignInterfacesFrom)
{
    TLM1_OBJECT a = object("a", "pump");
    a.add_interface_content(content("in", {"X"}), names);
    a.add_interface_content(content("out", {"Z"}), names);
    TLM1_OBJECT b = object("b", "pump");
    b.add_interface_content(content("out"), names);
    b.add_interface_content(content("in", {"Y", "X"}), names);
    b.add_interface_content(content("aux", {"V"}), names);
    // Replaces the lists, matched by name, and does not merge them: `in` goes from "X" to "Y X" in
    // the source's order, and `out` loses Z because the source's `out` is empty.
    a.assign_interfaces_from(b);
    EXPECT_EQ(objects_in(a, "in"), "Y X");
    EXPECT_EQ(objects_in(a, "out"), "");
    EXPECT_EQ(objects_in(a, "aux"), "(none)"); // only the contents this object has
    // The helper created this content with the mark at 0, so the 1 comes from the assignment.
    EXPECT_EQ(a.interfaces.find(sym("in"))->modified(), 1);
}

TEST_F(Objects, CreateInterfaceContentsFromTheDefinitions)
{
    TLM1_INTERFACE_TAB definitions;
    TLM1_INTERFACE in(FILE_READ_ELT(sym("t.tk"), 1), sym("in"));
    in.role = ROLE_REFERENCE;
    definitions.add(in);
    TLM1_INTERFACE out(FILE_READ_ELT(sym("t.tk"), 2), sym("out"));
    out.role = ROLE_TEMPORARY;
    definitions.add(out);
    definitions.add(TLM1_INTERFACE({}, sym("aux")));

    TLM1_OBJECT o = object("o", "pump");
    // This content exists before the definitions are applied, with a role other than the one its
    // definition gives. It must keep its role and its object Z and receive only the origin.
    o.add_interface_content(content("out", {"Z"}, ROLE_DESIGN), names);
    EXPECT_EQ(o.create_interface_contents(definitions, names), 0u);
    const TLM0_INTERFACE* c = o.interfaces.find(sym("in"));
    ASSERT_NE(c, nullptr);
    // The definition stands at t.tk(1), but the new content takes f.tk(3) from the object. Its
    // origin is the name of the object's type, and its role comes from the definition.
    EXPECT_EQ(c->file, sym("f.tk")); // the object's position
    EXPECT_EQ(c->line, 3u);
    EXPECT_EQ(c->owner, sym("o"));
    EXPECT_EQ(c->origin, sym("pump"));
    EXPECT_EQ(c->role, ROLE_REFERENCE);
    EXPECT_EQ(c->objects().nb_cur(), 0u);
    EXPECT_EQ(o.interfaces.find(sym("out"))->role, ROLE_DESIGN); // its own role stays
    EXPECT_EQ(o.interfaces.find(sym("out"))->origin, sym("pump"));
    EXPECT_EQ(objects_in(o, "out"), "Z");
    EXPECT_EQ(o.interfaces.find(sym("aux"))->role, 0);
}

TEST_F(Objects, TwoSystemObjectsMerged)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_OBJECT first = object("g", "GLOBAL", true);
        first.declare_variable(variable("t", VARIABLE_ATTRIBUTE, 3), names);
        first.add_interface_content(content("in", {"A"}, ROLE_STANDARD), names);
        first.add_interface_content(content("out", {"B"}), names);

        TLM1_OBJECT second = object("g", "GLOBAL", true);
        // Domain code 0 against the 3 already held is no conflict: the merge returns 0 and `t`
        // keeps 3. The third declaration below gives 2 against 3, and that counts as one error.
        second.declare_variable(variable("t", VARIABLE_ATTRIBUTE, 0), names);
        second.declare_variable(variable("u", VARIABLE_ATTRIBUTE, 2), names);
        // A content present in both objects takes the list and role of the later declaration, so
        // `in` ends as "C" and not "A C". `out`, absent from the second object, stays, and `side`
        // is added under this object's name.
        second.add_interface_content(content("in", {"C"}, ROLE_DESIGN), names);
        second.add_interface_content(content("side", {"D"}), names);
        EXPECT_EQ(first.merge_system_object(second, names, domains), 0u);
        EXPECT_EQ(take_messages(), "");
        EXPECT_NE(first.variables.find(sym("u")), nullptr);
        EXPECT_EQ(first.variables.find(sym("u"))->owner, sym("g"));
        EXPECT_EQ(first.variables.find(sym("t"))->domain(), 3u);
        EXPECT_EQ(objects_in(first, "in"), "C");
        EXPECT_EQ(first.interfaces.find(sym("in"))->role, ROLE_DESIGN);
        EXPECT_EQ(objects_in(first, "out"), "B");
        EXPECT_EQ(objects_in(first, "side"), "D");
        EXPECT_EQ(first.interfaces.find(sym("side"))->owner, sym("g"));

        // A second declaration may not change a domain.
        TLM1_OBJECT third = object("g", "GLOBAL", true);
        third.declare_variable(variable("t", VARIABLE_ATTRIBUTE, 2), names);
        EXPECT_EQ(first.merge_system_object(third, names, domains), 1u);
        const std::string m = take_messages();
        EXPECT_NE(m.find(language == LANGUAGE_FRENCH
                             ? "La surcharge de la variable du type par celle de l'objet est interdite."
                             : "The overload of the class value by the object value is prohibited."),
                  std::string::npos)
            << m;
    }
}

TEST_F(Objects, IsOfTypeFollowsTheAncestorsOfItsType)
{
    TLM1_TYPE pump(sym("pump"));
    pump.ancestors.add(sym("machine"));
    pump.ancestors.add(sym("ROOT"));
    // Only `pump` is put in the table; `machine` and `ROOT` have no entry of their own. The
    // positive answers for them must therefore come from the ancestor list held by `pump`.
    types.add(pump);
    TLM1_ENVIRONNEMENT env(tables());
    const TLM1_OBJECT o = object("o", "pump");
    EXPECT_TRUE(o.is_of_type(env.tables(), sym("pump")));
    EXPECT_TRUE(o.is_of_type(env.tables(), sym("machine")));
    EXPECT_TRUE(o.is_of_type(env.tables(), sym("ROOT")));
    EXPECT_FALSE(o.is_of_type(env.tables(), sym("valve")));
    // A type that is not in the table: only its own name.
    const TLM1_OBJECT stray = object("s", "valve");
    EXPECT_TRUE(stray.is_of_type(env.tables(), sym("valve")));
    EXPECT_FALSE(stray.is_of_type(env.tables(), sym("ROOT")));
}

TEST_F(Objects, TableFindsAddsAndRemoves)
{
    for (const char* n : {"a", "b", "c"})
        table.add(object(n, "pump"));
    // Returns 4, the place of the new object, although an `a` already exists. Callers that need
    // unique names have to look the name up first.
    EXPECT_EQ(table.add(object("a", "valve")), 4u); // no name check here
    ASSERT_NE(table.find(sym("b")), nullptr);
    EXPECT_EQ(table.find(sym("b"))->name, sym("b"));
    EXPECT_EQ(table.find(sym("z")), nullptr);

    // A null pointer removes nothing: the count goes from 4 to 3 through the next call alone.
    table.remove(nullptr);
    // The order goes from a, b, c, a(valve) to a, a(valve), c. Positions held from before a
    // removal may therefore designate another object, and the lookup by name has to follow the
    // move.
    table.remove(table.find(sym("b")));
    EXPECT_EQ(table.nb_cur(), 3u);
    EXPECT_EQ(table.find(sym("b")), nullptr);
    ASSERT_NE(table.find(sym("c")), nullptr);
    // The last object moved into the hole and is found there.
    EXPECT_EQ(table.element(2)->name, sym("a"));
    EXPECT_EQ(table.element(2)->type_name, sym("valve"));
    table.remove(table.element(3));
    EXPECT_EQ(table.nb_cur(), 2u);
    EXPECT_NE(table.find(sym("a")), nullptr);
}

// A destroyed object keeps its place and address until the removal, while
// lookups, renaming and live walks pass it by; a later object of its name is found.
TEST_F(Objects, DestroyedObjectsAreSkippedThenRemoved)
{
    for (const char* n : {"a", "b", "c", "d"})
        table.add(object(n, "pump"));
    TLM1_OBJECT* b = table.find(sym("b"));
    TLM1_OBJECT* d = table.find(sym("d"));
    table.mark_destroyed(b);
    table.mark_destroyed(d);
    // Null is accepted here too and marks nothing, as the total of two removed objects later
    // confirms.
    table.mark_destroyed(nullptr);
    EXPECT_EQ(table.find(sym("b")), nullptr);
    EXPECT_EQ(table.element(2), b);
    EXPECT_EQ(b->name, sym("b"));
    std::string live;
    table.for_each_live([&](const TLM1_OBJECT& o) { live += names.text(o.name); });
    EXPECT_EQ(live, "ac");

    // At this point the only `b` is a destroyed one, so the call finds no object to rename and the
    // marked one keeps its name.
    table.rename_object(sym("b"), sym("e")); // only the live object of a name is renamed
    EXPECT_EQ(b->name, sym("b"));
    table.add(object("b", "valve"));
    ASSERT_NE(table.find(sym("b")), nullptr);
    EXPECT_EQ(table.find(sym("b"))->type_name, sym("valve"));
    table.rename_object(sym("b"), sym("f"));
    EXPECT_EQ(table.find(sym("f"))->type_name, sym("valve"));
    EXPECT_EQ(table.find(sym("b")), nullptr);

    // Before the call the table holds a, b, c, d, f with `b` and `d` marked. The last object `f`
    // ends up in the place of `b` and `d` goes, which gives the order "afc". The result is the
    // number removed, so a second call returns 0. The pointers taken above must not be used from
    // here on.
    EXPECT_EQ(table.remove_destroyed(), 2u);
    EXPECT_EQ(table.nb_cur(), 3u);
    live.clear();
    table.for_each_live([&](const TLM1_OBJECT& o) { live += names.text(o.name); });
    EXPECT_EQ(live, "afc");
    for (const char* n : {"a", "c", "f"})
        EXPECT_NE(table.find(sym(n)), nullptr) << n;
    EXPECT_EQ(table.remove_destroyed(), 0u);
}

TEST_F(Objects, RenamingUpdatesTheContentsOfOtherObjects)
{
    TLM1_OBJECT a = object("a", "pump");
    a.add_interface_content(content("in", {"old", "x"}), names);
    a.add_interface_content(content("out", {"old", "x", "new"}), names);
    table.add(a);
    TLM1_OBJECT old = object("old", "valve");
    // The object names itself in its own content, so the rename must also update the contents of
    // the object being renamed, not only those of the others.
    old.add_interface_content(content("in", {"old"}), names);
    old.declare_variable(variable("v", VARIABLE_ATTRIBUTE, 1), names);
    table.add(old);
    for (int i = 0; i < 30; ++i) // objects in many buckets
        table.add(object(("filler" + std::to_string(i)).c_str(), "pump"));

    table.rename_object(sym("old"), sym("new"));
    EXPECT_EQ(table.find(sym("old")), nullptr);
    TLM1_OBJECT* renamed = table.find(sym("new"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->type_name, sym("valve"));
    EXPECT_EQ(renamed->variables.find(sym("v"))->owner, sym("new"));
    EXPECT_EQ(renamed->interfaces.find(sym("in"))->owner, sym("new"));
    EXPECT_EQ(objects_in(*renamed, "in"), "new");
    EXPECT_EQ(objects_in(*table.find(sym("a")), "in"), "new x");
    // Already in the content: the old name goes, the last name fills its place.
    EXPECT_EQ(objects_in(*table.find(sym("a")), "out"), "new x");

    // References to a name that no object has are renamed too.
    table.rename_object(sym("x"), sym("y"));
    EXPECT_EQ(objects_in(*table.find(sym("a")), "in"), "new y");
    // A replacement name of 0 takes the reference out instead of changing it: "new y" becomes "y",
    // and the renamed object's own list becomes empty. The object `new` itself stays in the table.
    table.replace_object_references(sym("new"), 0);
    EXPECT_EQ(objects_in(*table.find(sym("a")), "in"), "y");
    EXPECT_EQ(objects_in(*table.find(sym("new")), "in"), "");
    EXPECT_NE(table.find(sym("filler17")), nullptr);
}

TEST_F(Objects, XmlSummaryGroupsObjectsByClass)
{
    XML_NODE root("ANSWER", nullptr);
    // A decoy with the same NAME child as the pump group: matching on the name alone would put p1
    // under it, and the root would end with two children instead of three.
    root.add_child("OTHER")->add_child("NAME", "pump"); // not a CLASS element
    TLM1_ENVIRONNEMENT env(tables());
    TLM1_OBJECT p1 = object("p1", "pump");
    p1.description = sym("main \"pump\"");
    p1.write_xml_summary(&root, env.tables());
    object("v1", "valve").write_xml_summary(&root, env.tables());
    // Comes after the valve on purpose: p2 has to join the pump group made earlier, not open a new
    // one next to the last.
    object("p2", "pump").write_xml_summary(&root, env.tables());
    ASSERT_EQ(root.nb_children(), 3u);
    EXPECT_EQ(children_of(root.child(2)), "NAME=pump OBJECT=p1 OBJECT=p2");
    EXPECT_EQ(children_of(root.child(3)), "NAME=valve OBJECT=v1");
    // Child 1 of a group is its NAME, so the objects start at 2. The quotes of the description
    // come back as they were, and p2, which has no description, gets no LABEL at all.
    EXPECT_STREQ(root.child(2)->child(2)->attribute_text("LABEL"), "main \"pump\"");
    EXPECT_EQ(root.child(2)->child(3)->nb_attributes(), 0u);
}

TEST_F(Objects, TextOfTheDeclaration)
{
    TLM1_OBJECT o = object("g", "GLOBAL", true);
    o.description = sym("the \"system\"");
    // A content without objects is left out of the text in both forms, so the name `empty` appears
    // in neither expected string.
    o.add_interface_content(content("empty"), names);
    o.add_interface_content(content("in", {"A", "B"}), names);
    // Quotes within the description are written twice, and the declared form starts with
    // OBJET_SYSTEME where the instantiated one has plain OBJET, even for a system object.
    EXPECT_EQ(text(o, true), "OBJET_SYSTEME g EST_UN GLOBAL;\n\tDESCRIPTION \"the \"\"system\"\"\";\n"
                             "\tINTERFACE\n\t  in\n\t\t= A B;\n");
    EXPECT_EQ(text(o, false), "OBJET g EST_UN GLOBAL;\n\tDESCRIPTION \"the \"\"system\"\"\";\n"
                              "\tINTERFACE\n\t  in\n\t\t= A B;\n");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(text(object("o", "pump"), true), "OBJECT o IS_A pump;\n");
}

TEST_F(Objects, TextOfTheVariablesUnderTheirHeadings)
{
    TLM1_OBJECT o = object("o", "pump");
    o.variables.add(variable("c1", VARIABLE_CONSTANT, 1));
    o.variables.add(variable("a1", VARIABLE_ATTRIBUTE, 1));
    o.variables.add(variable("a2", VARIABLE_ATTRIBUTE, 1));
    o.variables.add(variable("f1", VARIABLE_FAILURE, 1));
    o.variables.add(variable("f2", VARIABLE_FAILURE, 1));
    o.variables.add(variable("a3", VARIABLE_ATTRIBUTE, 1));
    TLM1_VARIABLE inherited = variable("i1", VARIABLE_ATTRIBUTE, 1);
    // An origin is what marks the variable as inherited; without it `i1` would be written in the
    // declared form like the others.
    inherited.origin = sym("base");
    o.variables.add(inherited);

    // Writes a single variable with its own write_text, so the expectations below test headings,
    // order and selection and do not depend on the layout of a variable's line. The name must
    // exist in `o`, as the result of the lookup is used directly.
    auto line = [&](const char* name, bool own) {
        std::ostringstream os;
        TLM1_VARIABLE_TAB& t = o.variables;
        t.find(sym(name))->write_text(os, names, expressions, domains, o.name, own, false);
        return os.str();
    };
    // As declared: each under its own kind; the inherited one is left out.
    EXPECT_EQ(text(o, true), "OBJET o EST_UN pump;\n\tCONSTANTE\n" + line("c1", true) + "\tATTRIBUT\n" +
                                 line("a1", true) + line("a2", true) + "\tPANNE\n" + line("f1", true) +
                                 line("f2", true) + "\tATTRIBUT\n" + line("a3", true));
    // As instantiated: constants apart, everything else an attribute, the
    // failures announced once by a comment.
    const std::string instantiated =
        "\tCONSTANTE\n" + line("c1", false) + "\tATTRIBUT\n" + line("a1", false) + line("a2", false) +
        "\t(*PANNE*)\n" + line("f1", false) + line("f2", false) + line("a3", false) + line("i1", false);
    EXPECT_EQ(text(o, false), "OBJET o EST_UN pump;\n" + instantiated);
    // The expected text is cut from the previous one: c1 moves under the single attribute heading,
    // so the constant heading, the c1 line and the second attribute heading are skipped from
    // `instantiated`.
    EXPECT_EQ(text(o, false, true),
              "OBJET o EST_UN pump;\n\tATTRIBUT\n" + line("c1", false) +
                  instantiated.substr(std::string("\tCONSTANTE\n").size() + line("c1", false).size() +
                                      std::string("\tATTRIBUT\n").size()));
    // An inherited variable given a value for the study is its own again.
    o.variables.find(sym("i1"))->flags = VARIABLE_STUDY_VALUE;
    // `i1` was added last, so its line must close the text; comparing only the tail is enough. Its
    // origin is still `base`, which shows that the flag overrides the inheritance.
    EXPECT_EQ(text(o, true).substr(text(o, true).size() - line("i1", true).size()), line("i1", true));
}

TEST_F(Objects, TextOfEquationsAndRules)
{
    TLM1_OBJECT o = object("o", "pump");
    TLM1_EQUATION own({}, sym("E1"));
    own.formula = expr(1);
    o.equations.add(own);
    TLM1_EQUATION inherited({}, sym("E2"));
    inherited.formula = expr(2);
    inherited.origin = sym("base");
    o.equations.add(inherited);
    TLM1_EQUATION instantiated({}, sym("E3"));
    instantiated.formula = expr(3);
    // Has no formula and must leave no trace in the instantiated text, where E3 alone appears.
    o.inst_equations.add(TLM1_EQUATION({}, sym("no formula")));
    o.inst_equations.add(instantiated);

    TLM1_INTER_RULE rule({}, sym("R1"));
    rule.set_then(expr(4), names);
    o.interaction_rules.add(rule);
    TLM1_OCCUR_RULE occurrence({}, sym("Q1"));
    o.occurrence_rules.add(occurrence);
    TLM1_OCCUR_RULE inherited_occurrence({}, sym("Q2"));
    inherited_occurrence.origin = sym("base");
    o.occurrence_rules.add(inherited_occurrence);
    o.inst_interaction_rules.add(TLM1_INTER_RULE({}, sym("R9")));

    // The declared form reads the declared lists and drops what has an origin, so E2 and Q2 are
    // missing. The numbers come from the test expressions: expr(1) is written as 1001, expr(4) as
    // 1004. Q1 has no parts, yet its name is still written.
    EXPECT_EQ(text(o, true),
              "OBJET o EST_UN pump;\n"
              "\tEQUATION\n\t  E1\n\t\tGENRE LINEAIRE\n\t\tSYSTEME_EQUATIONS \n\t\tFORMULE 1001;\n"
              "\tINTERACTION\n\t  R1\n\t\tALORS 1004;\n"
              "\tOCCURRENCE\n\t  Q1;\n");
    // The instantiated rule R9 writes nothing (no THEN part): no INTERACTION heading either.
    EXPECT_EQ(text(o, false),
              "OBJET o EST_UN pump;\n"
              "\tEQUATION\n\t  E3\n\t\tGENRE LINEAIRE\n\t\tSYSTEME_EQUATIONS \n\t\tFORMULE 1003;\n");
}

} // namespace
