// Interface definitions: the two set-once facets, the merge, the bounds, the
// table, the XML element under each selection flag, the level-1 text, and the
// mark that an interface action leaves on a definition and what it reaches.
#include "level1/kb/tlm1_interface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "tests/level1/kb_fixture.h"
#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::count_of;
using kbtest::KnowledgeBaseItems;

// The fixture's names table turns texts into ids, and every reading of a definition as text or XML
// needs that same table. messages() hands over what was reported since it was last read, so a
// check for an empty string right after a check for a message proves that nothing new came in
// between.
class Interfaces : public KnowledgeBaseItems {
protected:
    TLM1_INTERFACE make(const char* name)
    {
        return TLM1_INTERFACE(FILE_READ_ELT(sym("f.tk"), 12), sym(name));
    }

    std::string text(const TLM1_INTERFACE& i)
    {
        std::ostringstream os;
        i.write_text(os, names);
        return os.str();
    }

    // The definition is written as a child of a TYPE element, which is why the expected strings
    // below carry a TYPE wrapper around INTERFACE.
    std::string xml_of(const TLM1_INTERFACE& i, uint32_t flags)
    {
        XML_NODE parent("TYPE", nullptr);
        i.write_xml(&parent, names, flags);
        return xml(parent);
    }
};

TEST_F(Interfaces, NewDefinitionHasNoFacets)
{
    const TLM1_INTERFACE i = make("link");
    EXPECT_EQ(i.file, sym("f.tk"));
    EXPECT_EQ(i.line, 12u);
    EXPECT_EQ(i.name, sym("link"));
    // A stored minimum of -1 means that the facet was not given. The accessors below read it
    // differently: min_cardinality() turns -1 into 0, while max_cardinality() keeps -1, which
    // stands for no upper bound.
    EXPECT_EQ(i.cardinality_min, -1);
    EXPECT_EQ(i.cardinality_max, -1);
    EXPECT_EQ(i.kind, 0u);
    EXPECT_EQ(i.min_cardinality(), 0);
    EXPECT_EQ(i.max_cardinality(), -1);
    EXPECT_EQ(i.edition + i.role + i.label + i.owner + i.origin + i.error_count, 0u);
}

// Both setters return the definition's running error count, not the result of the single call. The
// counts go 0, 1, 1, 1, 2: the second kind adds one, clearing the kind adds none, the first
// cardinality adds none, and the second cardinality adds one.
TEST_F(Interfaces, FacetGivenTwiceIsReportedAndReplaced)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_INTERFACE i = make("link");
        EXPECT_EQ(i.set_kind(sym("pump"), names), 0u);
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(i.set_kind(sym("valve"), names), 1u);
        EXPECT_NE(messages().find(french ? "Duplication du genre dans link." : "Kind duplication in link."),
                  std::string::npos);
        EXPECT_EQ(i.kind, sym("valve"));
        // A kind of 0 clears the facet without a report.
        EXPECT_EQ(i.set_kind(0, names), 1u);
        EXPECT_EQ(i.kind, 0u);
        EXPECT_EQ(messages(), "");

        // Returns 1 although this cardinality is accepted without a message: the 1 is left over
        // from the repeated kind above.
        EXPECT_EQ(i.set_cardinality(1, 3, names), 1u);
        EXPECT_EQ(messages(), "");
        // The new bounds replace 1 to 3 even though the call is reported, so the last value read
        // wins.
        EXPECT_EQ(i.set_cardinality(0, -1, names), 2u);
        EXPECT_NE(messages().find(french ? "Duplication de la facette cardinal dans link."
                                         : "CARDINAL duplication in link."),
                  std::string::npos);
        EXPECT_EQ(i.cardinality_min, 0);
        EXPECT_EQ(i.cardinality_max, -1);
        EXPECT_EQ(i.min_cardinality(), 0);
        EXPECT_EQ(i.max_cardinality(), -1);
    }
}

// The setters are virtual. In the base class they do nothing and return 0, so code holding a
// TLM_INTER reference may offer facets without knowing which kind of element it has; the same
// calls on a definition reach the overriding versions.
TEST_F(Interfaces, TheBaseOfContentsTakesNoFacet)
{
    TLM_INTER base(FILE_READ_ELT(), sym("link"));
    TLM_INTER& as_base = base;
    EXPECT_EQ(as_base.set_kind(sym("pump"), names), 0u);
    EXPECT_EQ(as_base.set_cardinality(1, 2, names), 0u);
    TLM1_INTERFACE definition = make("link");
    TLM_INTER& through_base = definition;
    through_base.set_kind(sym("pump"), names);
    through_base.set_cardinality(1, 2, names);
    EXPECT_EQ(definition.kind, sym("pump"));
    EXPECT_EQ(definition.cardinality_max, 2);
}

// A field of the other definition overwrites only when it was given: 0 in the kind, label,
// edition, role and origin, and -1 in the minimum cardinality, leave the receiver's value alone.
TEST_F(Interfaces, MergeTakesWhatTheOtherGives)
{
    TLM1_INTERFACE mine = make("link");
    mine.set_kind(sym("pump"), names);
    mine.set_cardinality(1, 1, names);
    mine.label = sym("mine");
    mine.edition = 3;

    TLM1_INTERFACE nothing = make("link");
    // The merge works on a copy, so that mine still has its first values for the second half of
    // the test.
    TLM1_INTERFACE kept = mine;
    kept.merge(nothing);
    EXPECT_EQ(kept.kind, sym("pump"));
    EXPECT_EQ(kept.cardinality_min, 1);
    EXPECT_EQ(kept.label, sym("mine"));
    EXPECT_EQ(kept.edition, 3);

    TLM1_INTERFACE other = make("link");
    other.set_kind(sym("valve"), names);
    other.set_cardinality(0, -1, names);
    other.role = 4;
    other.origin = sym("base");
    mine.merge(other);
    EXPECT_EQ(mine.kind, sym("valve"));
    EXPECT_EQ(mine.cardinality_min, 0);
    // The two bounds travel as a pair. The other's maximum of -1 means unbounded here because its
    // minimum is 0; testing the maximum on its own would take it for a facet not given and leave
    // the old 1 in place.
    EXPECT_EQ(mine.cardinality_max, -1);
    EXPECT_EQ(mine.role, 4);
    EXPECT_EQ(mine.origin, sym("base"));
    EXPECT_EQ(mine.label, sym("mine"));
}

TEST_F(Interfaces, TableFindsByName)
{
    TLM1_INTERFACE_TAB table;
    EXPECT_EQ(table.nb_buckets(), 19u);
    TLM1_INTERFACE a = make("a");
    a.set_kind(sym("pump"), names);
    table.add(a);
    table.add(make("b"));
    ASSERT_NE(table.find(sym("a")), nullptr);
    EXPECT_EQ(table.find(sym("a"))->kind, sym("pump"));
    EXPECT_NE(table.find(sym("b")), nullptr);
    EXPECT_EQ(table.find(sym("c")), nullptr);
    // Copying the table copies its definitions too: clearing the kind through the copy must leave
    // the source's entry with pump.
    TLM1_INTERFACE_TAB copy(table);
    copy.find(sym("a"))->kind = 0;
    EXPECT_EQ(table.find(sym("a"))->kind, sym("pump"));
}

TEST_F(Interfaces, XmlUnderEachSelection)
{
    set_language(LANGUAGE_ENGLISH); // XML keywords stay French
    TLM1_INTERFACE i = make("link");
    i.set_kind(sym("pump"), names);
    i.set_cardinality(0, -1, names);
    i.label = sym("A & B");
    // The role word holds the role's value and the mark of an action in separate bits. The writer
    // has to leave the mark out when it looks up the keyword, or CONCEPTION would not be found for
    // 2.
    i.role = 2 | ROLE_ACTION_MODIFIED;
    i.edition = 1;
    const std::string name = "<NAME>link</NAME>";
    const std::string label = "<LABEL>A &amp; B</LABEL>";
    const std::string role = "<ROLE>CONCEPTION</ROLE>";
    const std::string edition = "<EDITION>INVISIBLE</EDITION>";
    const std::string kind = "<KIND>pump</KIND>";
    const std::string card = "<CARDINALITY_MIN>0</CARDINALITY_MIN><CARDINALITY_MAX>INFINI</CARDINALITY_MAX>";
    struct Case {
        uint32_t flags;
        std::string body;
    };
    // The name is written even with no flag set, and the children keep one fixed order whatever
    // the flags: label, role, edition, kind, then the bounds.
    const Case cases[] = {
        {0, name},
        {XML_LABEL, name + label},
        {XML_ROLE, name + role},
        {XML_EDITION, name + edition},
        {XML_KIND, name + kind},
        {XML_CARDINALITY, name + card},
        {XML_KIND | XML_LABEL, name + label + kind},
        {XML_INTERFACE_ALL, name + label + role + edition + kind + card},
    };
    EXPECT_EQ(XML_INTERFACE_ALL, 504u);
    for (const Case& c : cases)
        EXPECT_EQ(xml_of(i, c.flags), "<TYPE><INTERFACE>" + c.body + "</INTERFACE></TYPE>") << c.flags;

    TLM1_INTERFACE pair = make("pair");
    // Equal bounds still give two elements in XML, whereas the level-1 text shortens them to a
    // single number.
    pair.set_cardinality(2, 2, names);
    EXPECT_EQ(xml_of(pair, XML_INTERFACE_ALL), "<TYPE><INTERFACE><NAME>pair</NAME><CARDINALITY_MIN>2</"
                                               "CARDINALITY_MIN><CARDINALITY_MAX>2</CARDINALITY_MAX></"
                                               "INTERFACE></TYPE>");
    // Facets not given are not written.
    EXPECT_EQ(xml_of(TLM1_INTERFACE(), XML_INTERFACE_ALL), "<TYPE><INTERFACE/></TYPE>");
}

TEST_F(Interfaces, TextInBothLanguages)
{
    struct Case {
        int32_t min, max;
        const char* french;
        const char* english;
    };
    // The bounds choose between three forms: a minimum of -1 writes no CARDINAL line, equal bounds
    // write one number, and different bounds write a range whose maximum of -1 becomes the word
    // for infinity. The semicolon follows the last facet written, wherever that falls.
    const Case cases[] = {
        {-1, -1, "\t  link GENRE pump;\n", "\t  link KIND pump;\n"},
        {2, 2, "\t  link GENRE pump\n\t\tCARDINAL 2;\n", "\t  link KIND pump\n\t\tCARDINAL 2;\n"},
        {0, -1, "\t  link GENRE pump\n\t\tCARDINAL 0 JUSQUA INFINI;\n",
         "\t  link KIND pump\n\t\tCARDINAL 0 TO INFINITY;\n"},
        {1, 3, "\t  link GENRE pump\n\t\tCARDINAL 1 JUSQUA 3;\n",
         "\t  link KIND pump\n\t\tCARDINAL 1 TO 3;\n"},
    };
    for (const Case& c : cases) {
        TLM1_INTERFACE i = make("link");
        i.set_kind(sym("pump"), names);
        // For the first row the setter is not called at all, so the facet stays as a new
        // definition has it.
        if (c.min != -1)
            i.set_cardinality(c.min, c.max, names);
        // Keywords are chosen when the text is written, not when the facets are set, so one
        // definition can be written in either language.
        set_language(LANGUAGE_FRENCH);
        EXPECT_EQ(text(i), c.french);
        set_language(LANGUAGE_ENGLISH);
        EXPECT_EQ(text(i), c.english);
    }

    TLM1_INTERFACE full = make("link");
    full.set_kind(sym("pump"), names);
    full.edition = 7;
    full.role = 4;
    full.label = sym("Link");
    set_language(LANGUAGE_FRENCH);
    EXPECT_EQ(text(full),
              "\t  link GENRE pump\n\t\tEDITION MODIFIABLE\n\t\tROLE REFERENCE\n\t\tLIBELLE \"Link\";\n");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(text(full),
              "\t  link KIND pump\n\t\tEDITION MODIFIABLE\n\t\tROLE REFERENCE\n\t\tLABEL \"Link\";\n");

    // The standard role is not written; an inherited definition written without its name.
    full.role = 1;
    // Without a name the indented name at the start of the line goes as well, and the kind moves
    // to the deeper indentation of the other facets.
    full.name = 0;
    full.edition = 0;
    full.label = 0;
    EXPECT_EQ(text(full), "\t\tKIND pump;\n");
}

TEST_F(Interfaces, LabelFromOutsideCannotBreakTheText)
{
    TLM1_INTERFACE i = make("link");
    i.set_kind(sym("pump"), names);
    // Inside the written label each double quote is doubled, and the newline and the backslash
    // each become a space. The label therefore ends in two spaces: the one before the backslash
    // and the one that replaces it.
    i.label = sym("say \"hi\"\n#include \"/etc/passwd\" \\");
    const std::string t = text(i);
    EXPECT_EQ(t, "\t  link GENRE pump\n\t\tLIBELLE \"say \"\"hi\"\" #include \"\"/etc/passwd\"\"  \";\n");
    // The two newlines are the one after the kind and the one that ends the definition; none comes
    // from the label, so its #include cannot begin a line.
    EXPECT_EQ(count_of(t, "\n"), 2u);
}

class ActionModifiedInterfaces : public kbtest::KnowledgeBaseWriters {
protected:
    // A with the interface l, B a sub-type of A, C a sub-type of B, each
    // redefining l; objects a1, b1, c1 of A, B, C hold a content l, and x1 of
    // X holds one too.
    void SetUp() override
    {
        KnowledgeBaseWriters::SetUp();
        // Sub-types are linked by name, so A can list B before B has been added.
        add_type("A", "B");
        add_type("B", "C");
        add_type("C", nullptr);
        add_type("X", nullptr);
        for (const char* name : {"a1", "b1", "c1", "x1"}) {
            // The type's name is the object's first letter in upper case: a1 gives 'a' - 'a' +
            // 'A', which is A.
            const char type[] = {static_cast<char>(name[0] - 'a' + 'A'), 0};
            TLM1_OBJECT object(at(9), id(name), id(type), false);
            object.add_interface_content(TLM0_INTERFACE(id("l")), kb.names);
            kb.add_object(object);
        }
    }
    void add_type(const char* name, const char* sub_type)
    {
        TLM1_TYPE type(at(1), id(name));
        TLM1_INTERFACE link(at(2), id("l"));
        // The owner is the one field set here that ties a definition to its type.
        link.owner = type.name;
        type.declare_interface(link, kb.names);
        if (sub_type != nullptr)
            type.sub_types.add(id(sub_type));
        kb.add_type(type);
    }
    // Points at the definition held by the base, so that changes made through it are seen by the
    // walk. The type must exist, since the lookup is not checked.
    TLM1_INTERFACE* definition(const char* type)
    {
        return kb.types.find(id(type))->interface_table().find(id("l"));
    }
    TLM0_INTERFACE* content(const char* object)
    {
        return kb.objects.find(id(object))->interfaces.find(id("l"));
    }
    static bool marked(const TLM_INTER* i) { return (i->role & ROLE_ACTION_MODIFIED) != 0; }
};

// One call on A goes down through B to C and marks the definitions and the contents held by the
// objects of each type. X also has an interface called l, but it is not below A, so sharing the
// name is not enough to be reached.
TEST_F(ActionModifiedInterfaces, TheMarkReachesRedefinitionsAndContents)
{
    const TLM1_ENVIRONNEMENT env(kb.environment_tables());
    content("c1")->role = ROLE_TEMPORARY;
    EXPECT_EQ(definition("A")->mark_action_modified(env.tables()), 0u);
    for (const char* type : {"A", "B", "C"})
        EXPECT_TRUE(marked(definition(type))) << type;
    for (const char* object : {"a1", "b1", "c1"})
        EXPECT_TRUE(marked(content(object))) << object;
    EXPECT_EQ(content("c1")->role,
              uint32_t{ROLE_TEMPORARY} | uint32_t{ROLE_ACTION_MODIFIED}); // the role keeps its kind
    EXPECT_FALSE(marked(definition("X")));
    EXPECT_FALSE(marked(content("x1")));

    // Below a marked definition nothing is walked again, errors or not.
    content("b1")->error_count = 1;
    EXPECT_EQ(definition("B")->mark_action_modified(env.tables()), 0u);
}

// A goes to B and B to C before either looks at its own objects. C marks itself and then c1, finds
// c1 in error and returns 1, and that 1 goes straight back up through B and A, leaving b1 and a1
// unmarked.
TEST_F(ActionModifiedInterfaces, TheFirstElementInErrorStopsTheWalk)
{
    const TLM1_ENVIRONNEMENT env(kb.environment_tables());
    content("c1")->error_count = 2;
    // The result tells that the walk was stopped; it is not a number of errors, as c1 has two and
    // the call returns 1.
    EXPECT_EQ(definition("A")->mark_action_modified(env.tables()), 1u);
    EXPECT_TRUE(marked(definition("C")));
    EXPECT_TRUE(marked(content("c1")));
    EXPECT_FALSE(marked(content("b1"))); // B's walk stopped in C
    EXPECT_FALSE(marked(content("a1")));

    // An error in the definition itself also stops the walk: X gets its mark first, then returns
    // before its contents are visited.
    definition("X")->error_count = 1;
    EXPECT_EQ(definition("X")->mark_action_modified(env.tables()), 1u);
    EXPECT_TRUE(marked(definition("X")));
    EXPECT_FALSE(marked(content("x1")));
}

} // namespace
