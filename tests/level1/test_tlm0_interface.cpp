// Interface contents: the name list and its modified flag under every
// operation, the definition a content follows, the table, the XML element
// under the selection flags and the level-1 text.
#include "level1/kb/tlm0_interface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_type.h"
#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Tests of the interface content: its object names, the modified flag and what it writes as XML
// and text. The helpers build a content with a cleared flag, so each case sees just the effect of
// the operation under test. The definition tests put a type in the fixture's table, then tie the
// content to it by setting its origin, since the lookup goes from origin to type and from there to
// the interface of the same name. The XML tests use the same link to tell what the definition
// supplies from what the content supplies.
class Contents : public KbItems {
protected:
    TLM0_INTERFACE make(const char* name, std::initializer_list<const char*> objects = {})
    {
        TLM0_INTERFACE c(FILE_READ_ELT(sym("f.tk"), 4), sym(name));
        for (const char* o : objects)
            c.add_object(sym(o), names);
        // Adding a name sets the flag, so it is cleared last. Without this, a content built with
        // objects would start as modified and the cases that expect 0 would fail.
        c.set_modified(0);
        return c;
    }

    std::string objects_of(const TLM0_INTERFACE& c) const { return list_text(c.objects()); }

    std::string text(const TLM0_INTERFACE& c)
    {
        std::ostringstream os;
        c.write_text(os, names);
        return os.str();
    }

    // The tables are handed over as pointers to the fixture's members, so an environment built
    // from them sees the types a test has defined beforehand.
    TLM1_ENVIRONMENT_TABLES tables()
    {
        TLM1_ENVIRONMENT_TABLES t;
        t.names = &names;
        t.expressions = &expressions;
        t.types = &types;
        return t;
    }

    // Writes under a fresh parent, so the single child found there is the element of this content.
    // Children are counted from 1. The result joins the element's name and its children in one
    // string, which lets a test compare content and order at once.
    std::string xml_of(const TLM0_INTERFACE& c, uint32_t flags)
    {
        XML_NODE parent("OBJECT", nullptr);
        TLM1_ENVIRONNEMENT env(tables());
        c.write_xml(&parent, env.tables(), flags);
        EXPECT_EQ(parent.nb_children(), 1u);
        return std::string(parent.child(1)->name()) + ": " + children_of(parent.child(1));
    }

    // A type `pump` with the definition `inlet` of kind `valve`, 1 to 2.
    void define_pump()
    {
        // Both the interface and the type are locals: the interface is filled before it goes into
        // the type, and the type before it goes into the table. The label `in` differs from the
        // one the XML test gives its content, so the output shows which of the two was written.
        TLM1_TYPE pump(sym("pump"));
        TLM1_INTERFACE inlet(FILE_READ_ELT(), sym("inlet"));
        inlet.set_kind(sym("valve"), names);
        inlet.set_cardinality(1, 2, names);
        inlet.label = sym("in");
        pump.interfaces.add(inlet);
        types.add(pump);
    }

    TLM1_TYPE_TAB types;
};

TEST_F(Contents, NewContentIsEmpty)
{
    // Built from a name alone, a content has no position: file and line are both zero.
    const TLM0_INTERFACE from_name(sym("link"));
    EXPECT_EQ(from_name.file + from_name.line, 0u);
    const TLM0_INTERFACE c = make("link");
    EXPECT_EQ(c.file, sym("f.tk"));
    EXPECT_EQ(c.line, 4u);
    for (const TLM0_INTERFACE* x : {&from_name, &c}) {
        EXPECT_EQ(x->name, sym("link"));
        EXPECT_EQ(x->objects().nb_cur(), 0u);
        EXPECT_EQ(x->modified(), 0);
        EXPECT_EQ(x->error_count + x->owner + x->origin + x->label + x->edition + x->role, 0u);
    }
}

TEST_F(Contents, ANameIsAddedOnce)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM0_INTERFACE c = make("link");
        EXPECT_EQ(c.add_object(sym("A"), names), 0u);
        EXPECT_EQ(c.modified(), 1);
        // Cleared again so that the check after the refused repeat proves that a repeat leaves the
        // flag alone.
        c.set_modified(0);
        EXPECT_EQ(c.add_object(sym("A"), names), 1u);
        const std::string m = take_messages();
        EXPECT_NE(m.find(language == LANGUAGE_FRENCH
                             ? "L'objet 'A' a deja ete defini dans l'interface link"
                             : "The object 'A' has already been defined in the interface link"),
                  std::string::npos)
            << m;
        EXPECT_EQ(objects_of(c), "A");
        EXPECT_EQ(c.modified(), 0);
        EXPECT_EQ(c.error_count, 0u); // the caller counts

        // With A already listed, B is new, A is a repeat, C is new and the second B is a repeat.
        // That gives a return of 2, and the new names follow A in the order they were met.
        TLM_NAME_LIST more = list({"B", "A", "C", "B"});
        EXPECT_EQ(c.add_objects(more, names), 2u);
        EXPECT_EQ(objects_of(c), "A B C");
        // Drains the two repeat messages, so the pass in the second language starts with none
        // waiting.
        take_messages();
    }
}

TEST_F(Contents, AContentDefinesNoKind)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM0_INTERFACE c = make("link");
        // The call goes through a TLM_INTER reference, so the refusal has to hold for code that
        // only knows the base type.
        TLM_INTER& base = c;
        EXPECT_EQ(base.set_kind(sym("pump"), names), 1u);
        const std::string m = take_messages();
        EXPECT_NE(m.find(language == LANGUAGE_FRENCH
                             ? "Definition du GENRE de l'interface 'link' interdit."
                             : "KIND definition of the interface 'link' is prohibited"),
                  std::string::npos)
            << m;
        // The cardinality call also returns 1 but adds no message. The kind message was taken just
        // above, so an empty result here means silence.
        EXPECT_EQ(base.set_cardinality(1, 2, names), 1u); // nothing more
        EXPECT_EQ(take_messages(), "");
    }
}

TEST_F(Contents, ReplaceName)
{
    // The objects are compared as an ordered string, because a removal changes the order of the
    // names while a replacement in place does not.
    struct CASE {
        std::initializer_list<const char*> before;
        const char* old_name;
        const char* new_name; // null: removed
        const char* after;
        bool modified;
    };
    const CASE cases[] = {
        {{"Y", "X", "Z"},
         "Y",
         "Z",
         "Z X",
         true}, // the new name is there: the old goes, the last fills its place
        {{"Y", "X", "Z"}, "Y", nullptr, "Z X", true}, // removal
        {{"X", "Y"}, "Y", nullptr, "X", true},        // the last name itself
        {{"Y", "X", "Z"}, "Y", "W", "W X Z", true},   // replaced in place
        {{"X", "Z"}, "Y", "W", "X Z", false},         // not listed
        {{"X", "Z"}, "X", "X", "X Z", false},         // to itself
        {{}, "X", nullptr, "", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.old_name) + " -> " + (c.new_name ? c.new_name : "0"));
        TLM0_INTERFACE content = make("link", c.before);
        // A null new_name is passed as symbol 0, which replace_name treats as a removal.
        content.replace_name(sym(c.old_name), c.new_name ? sym(c.new_name) : 0);
        EXPECT_EQ(objects_of(content), c.after);
        EXPECT_EQ(content.modified(), c.modified ? 1 : 0);
    }

    TLM0_INTERFACE content = make("link", {"A", "B", "C", "D"});
    // Traced on A B C D: removing B moves D into its place (A D C), E is not listed and is passed
    // over, and removing A moves C to the front (C D). The absent name does not change the return
    // value of 0.
    EXPECT_EQ(content.remove_objects(list({"B", "E", "A"})), 0u);
    EXPECT_EQ(objects_of(content), "C D");
    EXPECT_EQ(content.modified(), 1);
}

TEST_F(Contents, AssignElements)
{
    // null_other separates a missing content from an empty one, since both rows have an empty list
    // on the right.
    struct CASE {
        std::initializer_list<const char*> mine;
        std::initializer_list<const char*> other;
        bool null_other;
        const char* after;
        bool modified;
    };
    const CASE cases[] = {
        {{"A", "B"}, {"B", "A"}, false, "A B", false}, // the same names in another order
        {{"A", "B"}, {"A", "C"}, false, "A C", true},
        {{"A"}, {"A", "B"}, false, "A B", true},
        {{}, {"A"}, false, "A", true},
        {{"A", "B"}, {}, false, "", true}, // an empty other empties the list
        {{"A", "B"}, {}, true, "", true},  // so does a missing one
        {{}, {}, false, "", false},
        {{}, {}, true, "", false},
    };
    // The flag follows the set of names and not the act of assigning. A B := B A keeps its own
    // order and stays unmodified, while A B := A C loses B, gains C and is marked.
    for (const CASE& c : cases) {
        SCOPED_TRACE(list_text(list(c.mine)) + " := " + list_text(list(c.other)) +
                     (c.null_other ? " (null)" : ""));
        TLM0_INTERFACE mine = make("link", c.mine);
        const TLM0_INTERFACE other = make("link", c.other);
        mine.assign_elements(c.null_other ? nullptr : &other);
        EXPECT_EQ(objects_of(mine), c.after);
        EXPECT_EQ(mine.modified(), c.modified ? 1 : 0);
    }
}

TEST_F(Contents, CopiesAndTheTable)
{
    TLM0_INTERFACE c = make("link", {"A", "B"});
    // Set by hand because make clears the flag; a held copy with flag 1 then proves that the flag
    // is copied with the names and the label.
    c.set_modified(1);
    c.label = sym("l");
    TLM0_INTERFACE_TAB table;
    table.add(c);
    table.add(make("other"));
    c.add_object(sym("C"), names); // the table holds a copy
    TLM0_INTERFACE* held = table.find(sym("link"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(objects_of(*held), "A B");
    EXPECT_EQ(held->modified(), 1);
    EXPECT_EQ(held->label, sym("l"));
    EXPECT_EQ(held->line, 4u);
    EXPECT_EQ(table.find(sym("none")), nullptr);

    // The table is copied before D is added to the held entry, so finding A B in the copy shows
    // that the name lists are not shared between tables.
    TLM0_INTERFACE_TAB copy(table);
    held->add_object(sym("D"), names);
    EXPECT_EQ(objects_of(*copy.find(sym("link"))), "A B");
}

TEST_F(Contents, FindDefinitionInTheTypeOfTheOrigin)
{
    define_pump();
    TLM0_INTERFACE c = make("inlet");
    // The lookup gives null in three ways, each tried here: no origin, a known type without an
    // interface of that name (outlet), and an origin that is no type in the table (valve, used
    // only as a kind).
    EXPECT_EQ(c.find_definition(types), nullptr); // no origin yet
    c.origin = sym("pump");
    const TLM1_INTERFACE* definition = c.find_definition(types);
    ASSERT_NE(definition, nullptr);
    // Pointers are compared, so the result has to be the entry inside the type table and not a
    // copy of it.
    EXPECT_EQ(definition, types.find(sym("pump"))->interfaces.find(sym("inlet")));
    TLM0_INTERFACE other = make("outlet");
    other.origin = sym("pump");
    EXPECT_EQ(other.find_definition(types), nullptr);
    c.origin = sym("valve");
    EXPECT_EQ(c.find_definition(types), nullptr);
}

TEST_F(Contents, XmlUnderTheSelectionFlags)
{
    define_pump();
    TLM0_INTERFACE c = make("inlet", {"V1", "V2"});
    c.origin = sym("pump");
    c.label = sym("mine");
    c.role = ROLE_DESIGN;

    EXPECT_EQ(xml_of(c, 0), "INTERFACE: NAME=inlet");
    EXPECT_EQ(xml_of(c, XML_LABEL | XML_ROLE), "INTERFACE: NAME=inlet LABEL=mine ROLE=CONCEPTION");
    EXPECT_EQ(xml_of(c, XML_INTERFACE_CONTENTS), "INTERFACE: NAME=inlet OBJECT=V1 OBJECT=V2");
    // With KIND or the cardinality, the definition describes the interface.
    EXPECT_EQ(xml_of(c, XML_KIND | XML_LABEL | XML_INTERFACE_CONTENTS),
              "INTERFACE: NAME=inlet LABEL=in KIND=valve OBJECT=V1 OBJECT=V2");
    EXPECT_EQ(xml_of(c, XML_CARDINALITY), "INTERFACE: NAME=inlet CARDINALITY_MIN=1 CARDINALITY_MAX=2");
    // Without a definition to describe it, the content writes its own element.
    c.origin = sym("valve");
    // KIND is selected but the origin leads to no type, so no kind is written and the element
    // falls back to the content's name and objects.
    EXPECT_EQ(xml_of(c, XML_KIND | XML_INTERFACE_CONTENTS), "INTERFACE: NAME=inlet OBJECT=V1 OBJECT=V2");
    // Even with the wide selection, a content without origin, label or objects yields its name
    // alone: unset parts leave no empty children.
    EXPECT_EQ(xml_of(make("inlet"), XML_INTERFACE_ALL | XML_INTERFACE_CONTENTS), "INTERFACE: NAME=inlet");
}

TEST_F(Contents, Text)
{
    // Without objects nothing is written, not even the name.
    EXPECT_EQ(text(make("link")), "");
    TLM0_INTERFACE c = make("link", {"A", "B", "C"});
    EXPECT_EQ(text(c), "\t  link\n\t\t= A B C;\n");
    // The label holds quotes and a line break to show how text is made fit for a quoted string:
    // each quote is doubled and the break becomes a space. The language changes the keyword and
    // nothing else in the line.
    c.label = sym("a \"b\"\nc");
    EXPECT_EQ(text(c), "\t  link\n\t\tLIBELLE \"a \"\"b\"\" c\"\n\t\t= A B C;\n");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(text(c), "\t  link\n\t\tLABEL \"a \"\"b\"\" c\"\n\t\t= A B C;\n");
}

} // namespace
