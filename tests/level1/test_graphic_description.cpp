// Graphic descriptions of types read from the companion document of a base
// read from level-1 text: palette presence, graphic kind, variants,
// connection points and the connections they accept, in both keyword
// languages; their inheritance and verification with their messages; the
// workbench's filters and processing models.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/graphic_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/io/graphic_xml_reader.h"
#include "level1/kb/graphic_rules.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_names.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;
using kbtest::KnowledgeBaseText;

// Nodes link through cables: a cable starts at a component and ends at one.
const char* const french_base = "TYPE composant GR_NOEUD ;\n"
                                " ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 2 ;\n"
                                " INTERFACE sortie GENRE cable ;\n"
                                " INTERFACE voisin GENRE composant ;\n"
                                "TYPE pompe SORTE_DE composant ;\n"
                                "TYPE vanne SORTE_DE composant ;\n"
                                "TYPE cable GR_LIEN ;\n"
                                " INTERFACE origine GENRE composant ;\n"
                                " INTERFACE fin GENRE composant ;\n";

// Each test starts from the types of `french_base` in `kb`. The descriptions come from XML written
// to the test's folder and are attached to those types, so a test reads first, then inherits or
// verifies, and takes the messages last.
class GraphicDescriptions : public KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        init_graphic_rule_keywords();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a base
        // that did not load.
        ASSERT_TRUE(load(french_base)) << messages();
    }

    // Reads the document from kb.xml in the folder; each child of its root
    // carries the description of the type its attribute `type` names.
    // Returns whether every description was read.
    bool read_descriptions(const std::string& xml)
    {
        // The tree belongs to `reader`: the reference serves until the next call of document(),
        // which clears the reader.
        const XML_NODE& root = document(xml);
        bool ok = true;
        // Children, like the elements of the block tables, are counted from 1, hence the `<=`.
        for (uint32_t i = 1; i <= root.nb_children(); ++i) {
            const XML_NODE& element = *root.child(i);
            TLM1_TYPE* t = type(element.attribute_text("type"));
            // ASSERT_NE needs a function returning void, so an unknown type is reported with
            // EXPECT_NE and then skipped by the null test below. It fails the test without
            // changing the returned value.
            EXPECT_NE(t, nullptr) << element.attribute_text("type");
            // A failed description does not stop the loop: the later types are still read, in
            // document order. A test can therefore look at what was kept after a false result.
            if (t != nullptr && !read_graphic_description(element, *t, kb.names, kb.expressions))
                ok = false;
        }
        return ok;
    }

    // Leaves the parsed tree in `reader` and returns its root. Tests that need the raw elements,
    // to read into another model or into a record, call this instead of read_descriptions().
    const XML_NODE& document(const std::string& xml)
    {
        test_common::spit(folder.file("kb.xml"), xml);
        // The file is loaded by its bare name from inside the folder, so that messages and records
        // hold "kb.xml" and not a path that changes from run to run. The expected texts such as
        // "kb.xml(3)" depend on this.
        test_common::CurrentFolder here(folder.path());
        // One reader serves several documents in the tests that loop over cases, so the tree of
        // the previous case goes first.
        reader.clear();
        EXPECT_TRUE(reader.load("kb.xml")) << messages();
        return *reader.root();
    }

    // Makes `sub` a direct sub-type of `parent` in the name sets that the
    // resolution of parents computes.
    void kind_of(const char* sub, const char* parent)
    {
        // The relation is written in both directions, downwards in the parent's two sets and
        // upwards in the ancestors of `sub`. Nothing is passed on to further levels: a chain of
        // three types would need its indirect pairs added as well.
        type(parent)->sub_types.add(id(sub));
        type(parent)->descendants.add(id(sub));
        type(sub)->ancestors.add(id(parent));
    }

    // Every type without graphic description again.
    void clear_descriptions()
    {
        // Tests that read several descriptions into the same types call this between cases.
        // Without it a second unnamed point would be refused as a repeat of the one left by the
        // case before. The graphic kind and the error counts are left as they are.
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i) {
            TLM1_TYPE* t = kb.types.element(i);
            t->gr_variants = BLOCTAB<GR_VARIANT>(TLM1_TYPE::LIST_BLOCK);
            t->connection_points = BLOCTAB<GR_CONNECTION_POINT>(TLM1_TYPE::LIST_BLOCK);
            t->palette_presence = 0;
        }
    }

    // Gives null for an unknown type or an index past the end. Indices start at 1, and 0 is not
    // filtered out.
    const GR_CONNECTION_POINT* point(const char* type_name, uint32_t i)
    {
        const TLM1_TYPE* t = type(type_name);
        return t != nullptr && i <= t->connection_points.nb_cur() ? t->connection_points.element(i) : nullptr;
    }

    std::string names_of(const BLOCTAB<uint32_t>& list)
    {
        // Names are joined by single spaces in list order, so one string comparison checks
        // content, order and absence of repeats, as in "sortie voisin".
        std::string out;
        for (uint32_t i = 1; i <= list.nb_cur(); ++i)
            out += std::string(out.empty() ? "" : " ") + text(*list.element(i));
        return out;
    }

    // The verification of every variant and connection point of the type,
    // with the type under control.
    uint32_t verify_type(const char* type_name)
    {
        // A new environment for each call, so nothing carries over from the verification of
        // another type or case.
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        TLM1_TYPE* t = type(type_name);
        // Must be set before the first verify(): the environment is what tells the check which
        // type the variants and points belong to. The loop message, for example, names this type.
        env.current_type = t;
        // Sum of what each verify() returns, variants first and then points. Two sub-types lacking
        // the same interface thus give 2, as a test below expects.
        uint32_t errors = 0;
        for (uint32_t i = 1; i <= t->gr_variants.nb_cur(); ++i)
            errors += verify(env, *t->gr_variants.element(i));
        for (uint32_t i = 1; i <= t->connection_points.nb_cur(); ++i)
            errors += verify(env, *t->connection_points.element(i));
        return errors;
    }

    // Reports into the shared catalogue, where messages() also finds the texts of the reading and
    // of the verification.
    XML_PARSER reader{&main_catalogue};
};

// ---------------------------------------------------------------- reading

TEST_F(GraphicDescriptions, ANodeTypeGivesItsVariantsAndPoints)
{
    ASSERT_TRUE(
        read_descriptions("<DOC>\n"
                          "<T type=\"composant\">\n"
                          " <PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE>\n"
                          " <NOEUD>\n"
                          "  <VARIANTE_GRAPHIQUE><NOM>rouge</NOM><VISUALISATION>etat</VISUALISATION>\n"
                          "   <CONDITION>a &gt; 1</CONDITION></VARIANTE_GRAPHIQUE>\n"
                          "  <VARIANTE_GRAPHIQUE><NOM>vert</NOM><HERITE_DU_TYPE>pompe</HERITE_DU_TYPE>\n"
                          "  </VARIANTE_GRAPHIQUE>\n"
                          "  <ICONE>ignored</ICONE>\n"
                          "  <POINT_CONNEXION>\n"
                          "   <POSITION>3 4</POSITION>\n"
                          "   <CONNEXION_ACCEPTEE><NOM>DEPART</NOM>\n"
                          "    <TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION>\n"
                          "    <REGLE_NOEUD_LIEN><I>sortie</I><I>voisin</I><I>sortie</I></REGLE_NOEUD_LIEN>\n"
                          "    <REGLE_LIEN_NOEUD><I>origine</I></REGLE_LIEN_NOEUD>\n"
                          "    <AUTRE><I>x</I></AUTRE>\n"
                          "   </CONNEXION_ACCEPTEE>\n"
                          "  </POINT_CONNEXION>\n"
                          "  <POINT_DEPART><NOM>p</NOM></POINT_DEPART>\n"
                          " </NOEUD>\n"
                          "</T>\n"
                          "</DOC>\n"));
    // The repeated interface is warned of once, under the point's element.
    const std::string m = messages();
    // `sortie` is listed twice in REGLE_NOEUD_LIEN. That is a warning and not an error, so the
    // reading above still returns true.
    EXPECT_EQ(count_of(m, "Ce nom 'sortie' a deja ete cite dans l'enumeration."), 1u) << m;
    EXPECT_NE(m.find("kb.xml(10) : Dans le noeud XML POINT_CONNEXION"), std::string::npos) << m;

    const TLM1_TYPE* t = type("composant");
    // PRESENCE_PALETTE stands outside NOEUD, directly under the type's element, and is stored as 1
    // for VRAI.
    EXPECT_EQ(t->palette_presence, 1u);
    EXPECT_EQ(t->gr_kind, GR_KIND_NODE);
    ASSERT_EQ(t->gr_variants.nb_cur(), 2u);
    const GR_VARIANT& red = *t->gr_variants.element(1);
    EXPECT_STREQ(text(red.name), "rouge");
    EXPECT_STREQ(text(red.visualisation), "etat");
    // The owner is kept as the name identifier of the type, not as a pointer, and is compared with
    // id() for that reason.
    EXPECT_EQ(red.owner, id("composant"));
    EXPECT_STREQ(text(red.file), "kb.xml");
    EXPECT_EQ(red.line, 5u);
    // A condition is an index into the expression table, with 0 for none. The ASSERT keeps node()
    // below from being called with 0.
    ASSERT_NE(red.condition, 0u);
    // The expression is turned back into text to compare it. The XML entity `&gt;` has become a
    // plain `>` by then.
    EXPECT_STREQ(TLM1_EXPRESSION_TAB::expression_text(kb.expressions.node(red.condition), &kb.names).text(),
                 "a > 1");
    // Reading only records the name of the type to inherit from. The members are taken over later,
    // by inherit().
    EXPECT_STREQ(text(t->gr_variants.element(2)->inherits_from), "pompe");
    EXPECT_EQ(t->gr_variants.element(2)->condition, 0u);

    // A node's point stays unnamed; a link's point under a node has no kind.
    ASSERT_EQ(t->connection_points.nb_cur(), 2u);
    const GR_CONNECTION_POINT& p = *point("composant", 1);
    // Identifier 0 means no name. Points of a link get a default name when NOM is absent, but a
    // POINT_CONNEXION under NOEUD does not.
    EXPECT_EQ(p.name, 0u);
    EXPECT_EQ(p.point_kind, GR_POINT_NODE);
    // The coordinates stay 0 although the document gives POSITION as "3 4": that element is not
    // taken into x and y.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    ASSERT_EQ(p.accepted_connections.nb_cur(), 1u);
    const ACCEPTED_CONNECTION& c = *p.accepted_connections.element(1);
    EXPECT_STREQ(text(c.name), "DEPART");
    EXPECT_STREQ(text(c.point_class), "cable");
    EXPECT_EQ(c.line, 12u);
    // The second `sortie` was dropped and the order of first appearance kept, so three entries
    // give two names.
    EXPECT_EQ(names_of(c.fill_rules[GR_RULE_NODE_LINK]), "sortie voisin");
    EXPECT_EQ(names_of(c.fill_rules[GR_RULE_LINK_NODE]), "origine");
    // The remaining seven of the nine rule lists must be empty. This also shows that the unknown
    // element AUTRE filled none of them.
    for (uint32_t k : {0u, 3u, 4u, 5u, 6u, 7u, 8u})
        EXPECT_EQ(c.fill_rules[k].nb_cur(), 0u) << k;
    // POINT_DEPART is accepted under NOEUD and stored with the name given, but its kind is neither
    // node nor start.
    EXPECT_EQ(point("composant", 2)->point_kind, GR_POINT_OTHER);
    EXPECT_STREQ(text(point("composant", 2)->name), "p");
}

TEST_F(GraphicDescriptions, TagsInTheirFixedSpellingOrInTheKeywordLanguage)
{
    // One description of the cable and what must come out of it. `point_names` holds the names
    // joined by spaces, and `rules` the interfaces of one rule list, both empty where nothing is
    // to be read.
    struct Case {
        uint32_t language;
        const char* xml; // the description of the cable
        uint32_t kind;
        uint8_t palette;
        const char* point_names;
        const char* rules; // the start-link rule of the first point's first connection
    } cases[] = {
        {LANGUAGE_ENGLISH,
         "<LINK><STARTING_POINT><ACCEPTED_CONNECTION><CLASS_CONNECTION_POINT>composant</"
         "CLASS_CONNECTION_POINT>"
         "<RULE_STARTING_LINK><I>origine</I></RULE_STARTING_LINK></ACCEPTED_CONNECTION></STARTING_POINT>"
         "<TARGET_POINT/></LINK><PALETTE_PRESENCE>TRUE</PALETTE_PRESENCE>",
         GR_KIND_LINK, 1, "STARTING TARGET", "origine"},
        // The fixed spellings are read in English too, the default names are English.
        {LANGUAGE_ENGLISH,
         "<LIEN><POINT_DEPART><CONNEXION_ACCEPTEE><REGLE_DEPART_LIEN><I>fin</I></REGLE_DEPART_LIEN>"
         "</CONNEXION_ACCEPTEE></POINT_DEPART><POINT_ARRIVEE><NOM>b</NOM></POINT_ARRIVEE></LIEN>",
         GR_KIND_LINK, 0, "STARTING b", "fin"},
        {LANGUAGE_FRENCH,
         "<LIEN><POINT_DEPART><CONNEXION_ACCEPTEE><REGLE_DEPART_LIEN><I>fin</I></REGLE_DEPART_LIEN>"
         "</CONNEXION_ACCEPTEE></POINT_DEPART><POINT_ARRIVEE/></LIEN><PRESENCE_PALETTE>FAUX</"
         "PRESENCE_PALETTE>",
         GR_KIND_LINK, 0, "DEPART ARRIVEE", "fin"},
        // English words are not tags in French: nothing is read.
        {LANGUAGE_FRENCH, "<LINK><STARTING_POINT/></LINK><PALETTE_PRESENCE>TRUE</PALETTE_PRESENCE>",
         GR_KIND_LINK, 0, "", ""},
        // Nor are English rule keywords rules.
        {LANGUAGE_FRENCH,
         "<LIEN><POINT_DEPART><CONNEXION_ACCEPTEE><RULE_STARTING_LINK><I>fin</I></RULE_STARTING_LINK>"
         "</CONNEXION_ACCEPTEE></POINT_DEPART></LIEN>",
         GR_KIND_LINK, 0, "DEPART", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new model for each case, so that the cable has no points, palette flag or kind left
        // from the case before.
        TLM1_MODEL fresh;
        // The base text is written with French keywords and has to be loaded in French whatever
        // language the case then reads the document in.
        set_language(LANGUAGE_FRENCH);
        ASSERT_TRUE(load_into(fresh, french_base));
        // The cable of the fresh base, read in the case's language.
        set_language(c.language);
        // The element carries no `type` attribute: the type is passed directly to the reader, and
        // the attribute matters only to read_descriptions().
        const XML_NODE& root = document(std::string("<DOC><T>") + c.xml + "</T></DOC>");
        TLM1_TYPE* cable = fresh.types.find(fresh.names.intern("cable"));
        EXPECT_TRUE(read_graphic_description(*root.child(1), *cable, fresh.names, fresh.expressions));
        // The kind is a link even in the case where the element LINK is not recognised, because
        // the base text already declares the cable with GR_LIEN.
        EXPECT_EQ(cable->gr_kind, c.kind);
        EXPECT_EQ(cable->palette_presence, c.palette);
        std::string point_names;
        for (uint32_t i = 1; i <= cable->connection_points.nb_cur(); ++i)
            point_names +=
                std::string(i > 1 ? " " : "") + fresh.names.text(cable->connection_points.element(i)->name);
        // Default names follow the language in force while reading. An unnamed start point is
        // "STARTING" in English and "DEPART" in French, even when the tag itself is in its fixed
        // spelling.
        EXPECT_EQ(point_names, c.point_names);
        std::string rules;
        // One case reads no point at all, and element(1) must not be asked of an empty list.
        if (cable->connection_points.nb_cur() != 0 &&
            cable->connection_points.element(1)->accepted_connections.nb_cur() != 0) {
            const auto& list = cable->connection_points.element(1)
                                   ->accepted_connections.element(1)
                                   ->fill_rules[GR_RULE_START_LINK];
            // No separator is put between names, since no case lists more than one interface in
            // this rule.
            for (uint32_t i = 1; i <= list.nb_cur(); ++i)
                rules += fresh.names.text(*list.element(i));
        }
        EXPECT_EQ(rules, c.rules);
        // A tag that is not known in the current language is passed over silently, without even a
        // warning.
        EXPECT_EQ(messages(), "");
    }
}

TEST_F(GraphicDescriptions, PointKindsFollowTheElementOfTheType)
{
    // The same POINT_CONNEXION that gives a node's kind under NOEUD gives the kind "other" under
    // LIEN, where only the two end elements have a kind of their own.
    ASSERT_TRUE(read_descriptions("<DOC><T type=\"cable\"><LIEN><POINT_DEPART/><POINT_ARRIVEE/>"
                                  "<POINT_CONNEXION><NOM>c</NOM></POINT_CONNEXION></LIEN></T></DOC>"));
    EXPECT_EQ(point("cable", 1)->point_kind, GR_POINT_START);
    EXPECT_EQ(point("cable", 2)->point_kind, GR_POINT_TARGET);
    EXPECT_EQ(point("cable", 3)->point_kind, GR_POINT_OTHER);
}

TEST_F(GraphicDescriptions, RepeatedNamesAreRejectedWithWhereTheFirstStands)
{
    // The document keeps its fixed spellings in both rounds. The language changes only the text of
    // the messages, so what is kept and counted must be the same twice.
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        TLM1_MODEL fresh;
        set_language(LANGUAGE_FRENCH);
        ASSERT_TRUE(load_into(fresh, french_base));
        set_language(language);
        const XML_NODE& root = document("<DOC><T>\n"
                                        "<NOEUD>\n"
                                        "<VARIANTE_GRAPHIQUE><NOM>v</NOM></VARIANTE_GRAPHIQUE>\n"
                                        "<VARIANTE_GRAPHIQUE><NOM>v</NOM><VISUALISATION>x</VISUALISATION>"
                                        "</VARIANTE_GRAPHIQUE>\n"
                                        "<VARIANTE_GRAPHIQUE/>\n"
                                        "<VARIANTE_GRAPHIQUE/>\n"
                                        "<POINT_CONNEXION/>\n"
                                        "<POINT_CONNEXION/>\n"
                                        "<POINT_CONNEXION><NOM>n</NOM></POINT_CONNEXION>\n"
                                        "</NOEUD></T></DOC>");
        TLM1_TYPE* t = fresh.types.find(fresh.names.intern("composant"));
        // Two elements are refused, the second `v` and the second unnamed point, and the result is
        // false although the others are stored.
        EXPECT_FALSE(read_graphic_description(*root.child(1), *t, fresh.names, fresh.expressions));
        // Unnamed variants may repeat; a second unnamed point may not.
        ASSERT_EQ(t->gr_variants.nb_cur(), 3u);
        // Only the refused variant has a VISUALISATION, so 0 shows that the first was neither
        // replaced nor merged.
        EXPECT_EQ(t->gr_variants.element(1)->visualisation, 0u) << "the first stays";
        ASSERT_EQ(t->connection_points.nb_cur(), 2u);
        // Repeats are counted on the type, one for the variant and one for the point, unlike the
        // errors inside a variant's own condition.
        EXPECT_EQ(t->error_count, 2u);
        const std::string m = messages();
        if (language == LANGUAGE_FRENCH) {
            EXPECT_EQ(count_of(m, "Le nom de cette variante graphique 'v' est deja defini en kb.xml(3)"), 1u)
                << m;
            EXPECT_EQ(count_of(m, "Le nom du point de connexion '' est deja defini en kb.xml(7)"), 1u) << m;
        } else {
            EXPECT_EQ(count_of(m, "The graphic variant 'v' name has already been defined in kb.xml(3)."), 1u)
                << m;
            EXPECT_EQ(count_of(m, "The connection point '' name has already been defined in kb.xml(7)."), 1u)
                << m;
        }
    }
}

TEST_F(GraphicDescriptions, AFailedVariantOrConnectionIsLeftOut)
{
    // A variant whose condition does not parse counts one error and is not stored.
    EXPECT_FALSE(read_descriptions("<DOC><T type=\"composant\"><NOEUD>\n"
                                   "<VARIANTE_GRAPHIQUE><NOM>v</NOM><CONDITION>a &gt; &gt; 1</CONDITION>"
                                   "</VARIANTE_GRAPHIQUE>\n"
                                   "<VARIANTE_GRAPHIQUE><NOM>w</NOM><CONDITION/></VARIANTE_GRAPHIQUE>\n"
                                   "</NOEUD></T></DOC>"));
    const std::string m = messages();
    EXPECT_NE(m.find("kb.xml(2) : Dans la variante graphique v,"), std::string::npos) << m;
    const TLM1_TYPE* t = type("composant");
    // The failure of `v` does not stop the reading: `w`, which follows it, is the one stored.
    ASSERT_EQ(t->gr_variants.nb_cur(), 1u);
    EXPECT_STREQ(text(t->gr_variants.element(1)->name), "w");
    EXPECT_EQ(t->gr_variants.element(1)->condition, 0u) << "an empty condition gives none";
    EXPECT_EQ(t->error_count, 0u) << "the variant's own errors are not the type's";
}

TEST_F(GraphicDescriptions, AConnectionThatFailsKeepsTheLaterOnesOut)
{
    // With the repeat warning made an error, the first connection fails.
    main_catalogue.set_severity(msg::SCAN_name_used_twice_warning, SEVERITY_ERROR);
    // The result is kept in a variable instead of being asserted on the spot, so that the severity
    // is put back before any check can leave the test.
    const bool ok =
        read_descriptions("<DOC><T type=\"composant\"><NOEUD><POINT_CONNEXION>"
                          "<CONNEXION_ACCEPTEE><REGLE_NOEUD_LIEN><I>i</I><I>i</I></REGLE_NOEUD_LIEN>"
                          "</CONNEXION_ACCEPTEE>"
                          "<CONNEXION_ACCEPTEE><NOM>fine</NOM></CONNEXION_ACCEPTEE>"
                          "</POINT_CONNEXION><POINT_CONNEXION><NOM>q</NOM></POINT_CONNEXION>"
                          "</NOEUD></T></DOC>");
    // The catalogue is shared by all tests, and a severity left at error would make later ones
    // fail on mere warnings.
    main_catalogue.set_severity(msg::SCAN_name_used_twice_warning, SEVERITY_WARNING);
    EXPECT_FALSE(ok);
    // Taking the messages empties the log. The repeat error is expected and its text is not what
    // this test is about.
    messages();
    const TLM1_TYPE* t = type("composant");
    // The point holding the failed connection is not stored at all, while `q`, a separate point
    // after it, is read as usual.
    ASSERT_EQ(t->connection_points.nb_cur(), 1u);
    EXPECT_STREQ(text(t->connection_points.element(1)->name), "q");
}

TEST_F(GraphicDescriptions, BothGraphicElementsMakeALink)
{
    EXPECT_TRUE(read_descriptions("<DOC><T type=\"pompe\"><NOEUD><POINT_CONNEXION/></NOEUD>"
                                  "<LIEN><POINT_DEPART/></LIEN></T></DOC>"));
    // The double definition is reported, yet the reading above returns true: it is not counted as
    // a failure.
    EXPECT_NE(messages().find("La forme graphique du type est definie deux fois"), std::string::npos);
    const TLM1_TYPE* t = type("pompe");
    EXPECT_EQ(t->gr_kind, GR_KIND_LINK);
    // Only the point of LIEN is in the list. The one under NOEUD is absent, so the type does not
    // end up with points of both kinds.
    ASSERT_EQ(t->connection_points.nb_cur(), 1u);
    EXPECT_EQ(t->connection_points.element(1)->point_kind, GR_POINT_START);
}

TEST_F(GraphicDescriptions, ErrorsOfTheTypeBeforeDoNotFailTheDescription)
{
    // A count left by earlier processing must not be mistaken for failures of this reading. The
    // reader has to judge by what it adds itself, and the count stays at 3.
    type("vanne")->error_count = 3;
    EXPECT_TRUE(read_descriptions("<DOC><T type=\"vanne\"><NOEUD><VARIANTE_GRAPHIQUE><NOM>v</NOM>"
                                  "</VARIANTE_GRAPHIQUE><POINT_CONNEXION/></NOEUD></T></DOC>"));
    EXPECT_EQ(type("vanne")->gr_variants.nb_cur(), 1u);
    EXPECT_EQ(type("vanne")->connection_points.nb_cur(), 1u);
    EXPECT_EQ(type("vanne")->error_count, 3u);
}

// ---------------------------------------------------------------- inheritance

TEST_F(GraphicDescriptions, AMemberTakesOverThatOfAnAncestor)
{
    // inherit() accepts a source only if it is an ancestor of the owner, so the relation has to be
    // in the name sets before it is called.
    kind_of("pompe", "composant");
    ASSERT_TRUE(read_descriptions(
        "<DOC><T type=\"composant\"><NOEUD>"
        "<VARIANTE_GRAPHIQUE><NOM>v</NOM><VISUALISATION>etat</VISUALISATION><CONDITION>a = 2</CONDITION>"
        "</VARIANTE_GRAPHIQUE><POINT_CONNEXION><CONNEXION_ACCEPTEE><NOM>n</NOM></CONNEXION_ACCEPTEE>"
        "</POINT_CONNEXION></NOEUD></T>"
        "<T type=\"pompe\"><NOEUD>"
        "<VARIANTE_GRAPHIQUE><NOM>v</NOM><HERITE_DU_TYPE>composant</HERITE_DU_TYPE></VARIANTE_GRAPHIQUE>"
        "<POINT_CONNEXION><HERITE_DU_TYPE>composant</HERITE_DU_TYPE></POINT_CONNEXION></NOEUD></T></DOC>"));
    TLM1_TYPE* parent = type("composant");
    TLM1_TYPE* pump = type("pompe");
    // Set by hand, because reading leaves the coordinates at 0 and copied zeros would prove
    // nothing.
    parent->connection_points.element(1)->x = 7;
    parent->connection_points.element(1)->y = -2;

    GR_VARIANT& v = *pump->gr_variants.element(1);
    // The result is a number of errors, so 0 is success. The variant is matched by its own name:
    // `v` of the pump takes the content of `v` of the component.
    EXPECT_EQ(v.inherit(kb.types, kb.names), 0u);
    // The same index into the shared expression table: the parsed condition is referred to again
    // and not parsed anew.
    EXPECT_EQ(v.condition, parent->gr_variants.element(1)->condition);
    EXPECT_STREQ(text(v.visualisation), "etat");

    GR_CONNECTION_POINT& p = *pump->connection_points.element(1);
    // Both points are unnamed and still find each other, as no name matches no name.
    EXPECT_EQ(p.inherit(kb.types, kb.names), 0u);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.point_kind, GR_POINT_NODE);
    ASSERT_EQ(p.accepted_connections.nb_cur(), 1u);
    // A copy of its own.
    parent->connection_points.element(1)->accepted_connections.element(1)->name = id("changed");
    EXPECT_STREQ(text(p.accepted_connections.element(1)->name), "n");
    EXPECT_EQ(messages(), "");
}

TEST_F(GraphicDescriptions, InheritanceErrorsInBothLanguages)
{
    // Only the pump gets an ancestor. This leaves `vanne` as a type that exists but is unrelated,
    // and the component as a valid source that lacks the wanted member.
    kind_of("pompe", "composant");
    ASSERT_TRUE(read_descriptions("<DOC><T type=\"composant\"><NOEUD><VARIANTE_GRAPHIQUE><NOM>seul</NOM>"
                                  "</VARIANTE_GRAPHIQUE></NOEUD></T></DOC>"));
    // The cases follow the conditions for inheriting: the type exists, it is an ancestor, it is
    // not the owner itself, and it has a member of that name. The texts are compared word for
    // word, so a change of wording in the catalogue has to be made here too.
    struct Case {
        const char* inherits_from;
        const char* name;
        const char* french;
        const char* english;
    } cases[] = {
        {"inconnu", "v", "Le type inconnu n'existe pas dans le modele.",
         "The class inconnu is not defined in the model."},
        {"vanne", "v", "Le type pompe n'est pas un sous-type du type vanne.",
         "The class pompe is not a under-class of the class vanne"},
        {"pompe", "v", "Le type pompe n'est pas un sous-type du type pompe.",
         "The class pompe is not a under-class of the class pompe"},
        {"composant", "v", "L'element 'v' n'est pas defini dans le type 'composant' dont il herite.",
         "The element 'v' is not defined in the class 'composant' from witch it inherits."},
    };
    for (const Case& c : cases)
        for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
            set_language(language);
            GR_VARIANT v(FILE_READ_ELT(id("kb.xml"), 4), id(c.name));
            // The owner must be filled in by hand, since reading a document is what normally does
            // it. It is the sub-type named in the messages.
            v.owner = id("pompe");
            v.inherits_from = id(c.inherits_from);
            GR_CONNECTION_POINT p(FILE_READ_ELT(id("kb.xml"), 5), id(c.name));
            p.owner = id("pompe");
            p.inherits_from = id(c.inherits_from);
            EXPECT_EQ(v.inherit(kb.types, kb.names), 1u);
            EXPECT_EQ(p.inherit(kb.types, kb.names), 1u);
            const std::string m = messages();
            const char* expected = language == LANGUAGE_FRENCH ? c.french : c.english;
            // Both records meet the same obstacle and share the message, so it appears twice, once
            // under each context.
            EXPECT_EQ(count_of(m, expected), 2u) << m;
            EXPECT_NE(m.find(language == LANGUAGE_FRENCH
                                 ? "kb.xml(4) : Lors de l'heritage de la variante graphique v"
                                 : "kb.xml(4) : During the inheritance of the graphic variant v,"),
                      std::string::npos)
                << m;
            EXPECT_NE(m.find(language == LANGUAGE_FRENCH
                                 ? "kb.xml(5) : Lors de l'heritage du point de connexion v"
                                 : "kb.xml(5) : During the inheritance of the connection point v,"),
                      std::string::npos)
                << m;
        }
}

// ---------------------------------------------------------------- verification

TEST_F(GraphicDescriptions, AVariantNeedsAKnownDisplayMode)
{
    // Only `etat` is made known to the base. `autre` is read without complaint and is found out by
    // the verification.
    kb.visualisation_set.add(id("etat"));
    ASSERT_TRUE(read_descriptions("<DOC><T type=\"composant\"><NOEUD>\n"
                                  "<VARIANTE_GRAPHIQUE><NOM>bon</NOM><VISUALISATION>etat</VISUALISATION>"
                                  "<CONDITION>VRAI</CONDITION></VARIANTE_GRAPHIQUE>\n"
                                  "<VARIANTE_GRAPHIQUE><NOM>mauvais</NOM><VISUALISATION>autre</VISUALISATION>"
                                  "</VARIANTE_GRAPHIQUE>\n"
                                  "</NOEUD></T></DOC>"));
    // Switched after the reading: the document uses French spellings, while the messages checked
    // below are the English ones.
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(verify_type("composant"), 1u);
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "The visualization 'autre' is not defined."), 1u) << m;
    EXPECT_NE(m.find("kb.xml(3) : During the control of the graphic variant mauvais,"), std::string::npos)
        << m;
    // The context line is written only when there is an error below it, so a correct variant
    // leaves no trace in the log.
    EXPECT_EQ(m.find("graphic variant bon"), std::string::npos) << m;
    // The error is returned to the caller and also counted on the variant that caused it.
    EXPECT_EQ(type("composant")->gr_variants.element(2)->error_count, 1u);
}

// The point of the component accepts the cable's starting point; the cable
// accepts the component back unless said otherwise.
std::string two_ends(const std::string& component_rules, const std::string& cable_accepts = "composant",
                     const std::string& palette = "VRAI")
{
    // The component's connection asks for a point named DEPART. The cable's POINT_DEPART has no
    // NOM and gets that name by default only when the text is read in French, so callers must have
    // French set when reading.
    return "<DOC><T type=\"composant\"><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><NOEUD>\n"
           "<POINT_CONNEXION><CONNEXION_ACCEPTEE><NOM>DEPART</NOM>"
           "<TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION>\n" +
           component_rules +
           "\n</CONNEXION_ACCEPTEE></POINT_CONNEXION></NOEUD></T>\n"
           "<T type=\"cable\"><PRESENCE_PALETTE>" +
           palette +
           "</PRESENCE_PALETTE><LIEN><POINT_DEPART><CONNEXION_ACCEPTEE>"
           "<TYPE_POINT_CONNEXION>" +
           cable_accepts + "</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE></POINT_DEPART></LIEN></T></DOC>";
}

TEST_F(GraphicDescriptions, FillingRulesBetweenANodeAndALink)
{
    // `errors` is what verifying the component returns. In the first case `sortie` is an interface
    // of the component leading to cables, and `origine` one of the cable leading to components, so
    // both rules hold. In the third, `sortie` is looked up in the cable, which has only `origine`
    // and `fin`, and is not found.
    struct Case {
        const char* rules;
        const char* cable_accepts;
        uint32_t errors;
        const char* message; // English; "" for none
    } cases[] = {
        // The node's interface towards the link, and the link's towards the node.
        {"<REGLE_NOEUD_LIEN><I>sortie</I></REGLE_NOEUD_LIEN><REGLE_LIEN_NOEUD><I>origine</I></"
         "REGLE_LIEN_NOEUD>",
         "composant", 0, ""},
        {"<REGLE_NOEUD_LIEN><I>absente</I></REGLE_NOEUD_LIEN>", "composant", 1,
         "The interface absente is not defined."},
        {"<REGLE_LIEN_NOEUD><I>sortie</I></REGLE_LIEN_NOEUD>", "composant", 1,
         "The interface sortie is not defined."},
        // The interface's kind must admit the other end.
        {"<REGLE_NOEUD_LIEN><I>voisin</I></REGLE_NOEUD_LIEN>", "composant", 1,
         "The class cable is not a under-class of the class composant"},
        // A cable that does not take the component back: nothing is checked.
        {"<REGLE_NOEUD_LIEN><I>absente</I></REGLE_NOEUD_LIEN>", "vanne", 0, ""},
        // A rule that a node's point may not carry; its interfaces are not looked at.
        {"<REGLE_DEPART_LIEN><I>absente</I></REGLE_DEPART_LIEN>", "composant", 1,
         "Filling rule RULE_STARTING_LINK incompatible with connection point."},
        {"<REGLE_ARRIVEE_DEPART><I>absente</I></REGLE_ARRIVEE_DEPART><REGLE_DEPART_LIEN/>", "composant", 1,
         "Filling rule RULE_TARGET_STARTING incompatible with connection point."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        // The descriptions of the previous case go first, or the component's unnamed point would
        // be refused and the reading below would fail.
        clear_descriptions();
        // Back to French for every case, since the end of the loop body leaves English set and the
        // default point name would then be STARTING instead of DEPART.
        set_language(LANGUAGE_FRENCH);
        ASSERT_TRUE(read_descriptions(two_ends(c.rules, c.cable_accepts)));
        set_language(LANGUAGE_ENGLISH);
        // Only the component is verified. The cable's description serves to answer whether it
        // accepts the component back.
        EXPECT_EQ(verify_type("composant"), c.errors);
        const std::string m = messages();
        // A case without message has no text to look for. The total below covers it by expecting
        // 0.
        if (*c.message != '\0') {
            EXPECT_EQ(count_of(m, c.message), 1u) << m;
        }
        // Adds up the three families of message a rule can give, so that an unexpected second
        // error shows up even when the expected one is present. An empty incompatible rule, as in
        // the last case, must give none.
        EXPECT_EQ(count_of(m, "is not defined") + count_of(m, "under-class") + count_of(m, "incompatible"),
                  c.errors)
            << m;
    }
}

TEST_F(GraphicDescriptions, FillingRulesOfTheEndsOfALink)
{
    // The cable is under control; its point carries one rule naming one
    // interface, towards the component, which takes any cable point back.
    // The rule says which end holds the interface and which end its kind
    // must admit: the component's `sortie` leads to cables, its `voisin` to
    // components, and the cable's `origine` and `fin` to components.
    struct Case {
        // Each row becomes one document: `point` is the element at the cable's end, `rule` the tag
        // inside its connection and `interface` its single entry. For example, REGLE_DEPART_LIEN
        // with `voisin` finds the interface in the component, but its kind, composant, does not
        // admit the cable. REGLE_DEPART_ARRIVEE with the same `voisin` holds, as the far end is a
        // component too.
        const char* point;
        const char* rule;
        const char* interface;
        const char* message; // English; "" for none
    } cases[] = {
        {"POINT_DEPART", "REGLE_DEPART_LIEN", "sortie", ""},
        {"POINT_DEPART", "REGLE_DEPART_LIEN", "voisin",
         "The class cable is not a under-class of the class composant"},
        {"POINT_DEPART", "REGLE_DEPART_LIEN", "origine", "The interface origine is not defined."},
        {"POINT_DEPART", "REGLE_LIEN_DEPART", "origine", ""},
        {"POINT_DEPART", "REGLE_LIEN_DEPART", "sortie", "The interface sortie is not defined."},
        {"POINT_DEPART", "REGLE_DEPART_ARRIVEE", "voisin", ""},
        {"POINT_DEPART", "REGLE_DEPART_ARRIVEE", "origine", "The interface origine is not defined."},
        {"POINT_ARRIVEE", "REGLE_ARRIVEE_LIEN", "sortie", ""},
        {"POINT_ARRIVEE", "REGLE_ARRIVEE_LIEN", "voisin",
         "The class cable is not a under-class of the class composant"},
        {"POINT_ARRIVEE", "REGLE_LIEN_ARRIVEE", "fin", ""},
        {"POINT_ARRIVEE", "REGLE_LIEN_ARRIVEE", "sortie", "The interface sortie is not defined."},
        {"POINT_ARRIVEE", "REGLE_ARRIVEE_DEPART", "voisin", ""},
        {"POINT_ARRIVEE", "REGLE_ARRIVEE_DEPART", "fin", "The interface fin is not defined."},
        // Rules of the other end of the link.
        {"POINT_ARRIVEE", "REGLE_DEPART_LIEN", "sortie",
         "Filling rule RULE_STARTING_LINK incompatible with connection point."},
        {"POINT_DEPART", "REGLE_LIEN_ARRIVEE", "fin",
         "Filling rule RULE_LINK_TARGET incompatible with connection point."},
        {"POINT_DEPART", "REGLE_NOEUD_LIEN", "fin",
         "Filling rule RULE_NODE_LINK incompatible with connection point."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.point) + " " + c.rule + " " + c.interface);
        // Both types are described again in each round, and points left from the last one would
        // collide with the new ones by name.
        clear_descriptions();
        set_language(LANGUAGE_FRENCH);
        // The tags are pasted in twice, to open and to close the element. The component's own
        // connection has no name and no rule, so it accepts any point of the cable and adds no
        // error of its own.
        ASSERT_TRUE(read_descriptions(
            std::string("<DOC><T type=\"cable\"><LIEN><") + c.point +
            "><CONNEXION_ACCEPTEE>"
            "<TYPE_POINT_CONNEXION>composant</TYPE_POINT_CONNEXION><" +
            c.rule + "><I>" + c.interface + "</I></" + c.rule + "></CONNEXION_ACCEPTEE></" + c.point +
            "></LIEN></T>"
            "<T type=\"composant\"><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><NOEUD><POINT_CONNEXION>"
            "<CONNEXION_ACCEPTEE><TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE>"
            "</POINT_CONNEXION></NOEUD></T></DOC>"));
        set_language(LANGUAGE_ENGLISH);
        const uint32_t errors = verify_type("cable");
        const std::string m = messages();
        // The table gives no count: a row with a message stands for exactly one error, a row
        // without for none.
        EXPECT_EQ(errors, *c.message != '\0' ? 1u : 0u) << m;
        if (*c.message != '\0') {
            EXPECT_EQ(count_of(m, c.message), 1u) << m;
        }
    }
}

TEST_F(GraphicDescriptions, AClassOutOfThePaletteIsCheckedThroughItsSubTypes)
{
    // The connection names the component, which is not in the palette: its
    // sub-types are, and each is checked in turn.
    kind_of("pompe", "composant");
    // Both sub-types are described with a palette presence below, while the component gets no
    // description and stays out of the palette.
    kind_of("vanne", "composant");
    // The two sub-types accept the cable in different ways: the connection of `pompe` has no name
    // and takes any point, that of `vanne` names DEPART, the default name of the cable's start
    // point.
    ASSERT_TRUE(read_descriptions(
        "<DOC><T type=\"cable\"><LIEN><POINT_DEPART><CONNEXION_ACCEPTEE>"
        "<TYPE_POINT_CONNEXION>composant</TYPE_POINT_CONNEXION>"
        "<REGLE_DEPART_LIEN><I>absente</I></REGLE_DEPART_LIEN></CONNEXION_ACCEPTEE></POINT_DEPART></LIEN></T>"
        "<T type=\"pompe\"><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><NOEUD><POINT_CONNEXION><NOM>e</NOM>"
        "<CONNEXION_ACCEPTEE><TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE>"
        "</POINT_CONNEXION></NOEUD></T>"
        "<T type=\"vanne\"><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><NOEUD><POINT_CONNEXION><NOM>f</NOM>"
        "<CONNEXION_ACCEPTEE><NOM>DEPART</NOM><TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION>"
        "</CONNEXION_ACCEPTEE></POINT_CONNEXION></NOEUD></T></DOC>"));
    set_language(LANGUAGE_ENGLISH);
    // The unnamed connection looks at every point of each sub-type; both
    // take the cable back, and the cable's interface is missing twice.
    EXPECT_EQ(verify_type("cable"), 2u);
    const std::string m = messages();
    // The interface is missing in each sub-type separately, as REGLE_DEPART_LIEN looks for it at
    // the component's end. The two context lines checked below tell which sub-type each error
    // belongs to.
    EXPECT_EQ(count_of(m, "The interface absente is not defined."), 2u) << m;
    EXPECT_EQ(
        count_of(m, "During the control of the filling rule RULE_STARTING_LINK whith the class pompe ,"), 1u)
        << m;
    EXPECT_EQ(
        count_of(m, "During the control of the filling rule RULE_STARTING_LINK whith the class vanne ,"), 1u)
        << m;
    // The point's name stays DEPART in an English message: it was settled when the document was
    // read in French and is not translated afterwards.
    EXPECT_NE(m.find("kb.xml(1) : During the control of the connection point DEPART,"), std::string::npos)
        << m;
}

TEST_F(GraphicDescriptions, AnUnnamedConnectionMeetsAnUnnamedPoint)
{
    // The component's only point is unnamed: the check of the cable's
    // unnamed connection against it ends, and finds the missing interface.
    ASSERT_TRUE(read_descriptions(
        "<DOC><T type=\"cable\"><LIEN><POINT_DEPART><CONNEXION_ACCEPTEE>"
        "<TYPE_POINT_CONNEXION>composant</TYPE_POINT_CONNEXION>"
        "<REGLE_LIEN_DEPART><I>absente</I></REGLE_LIEN_DEPART></CONNEXION_ACCEPTEE></POINT_DEPART></LIEN></T>"
        "<T type=\"composant\"><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><NOEUD><POINT_CONNEXION>"
        "<CONNEXION_ACCEPTEE><TYPE_POINT_CONNEXION>cable</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE>"
        "</POINT_CONNEXION></NOEUD></T></DOC>"));
    // REGLE_LIEN_DEPART looks for the interface in the cable, which has `origine` and `fin` but no
    // `absente`. One error shows that the unnamed point was matched and its rule checked.
    EXPECT_EQ(verify_type("cable"), 1u);
    const std::string m = messages();
    // The language was not changed after loading, so both texts are in French.
    EXPECT_EQ(count_of(m, "L'interface absente n'est pas definie."), 1u) << m;
    EXPECT_EQ(
        count_of(m,
                 "kb.xml(1) : Lors de la verification de la regle de remplissage REGLE_LIEN_DEPART avec le "
                 "type composant,"),
        1u)
        << m;
}

TEST_F(GraphicDescriptions, ALoopOfSubTypesEnds)
{
    // Two types out of the palette that are each other's sub-type.
    kind_of("pompe", "vanne");
    // The connection names `pompe`, which leads to its sub-type `vanne`, which leads back to
    // `pompe`. Neither is in the palette, so no type is ever found to check and the descent has to
    // be cut off.
    kind_of("vanne", "pompe");
    ASSERT_TRUE(read_descriptions("<DOC><T type=\"cable\"><LIEN><POINT_DEPART><CONNEXION_ACCEPTEE>"
                                  "<TYPE_POINT_CONNEXION>pompe</TYPE_POINT_CONNEXION>"
                                  "</CONNEXION_ACCEPTEE></POINT_DEPART></LIEN></T></DOC>"));
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(verify_type("cable"), 1u);
    // The message names the cable, the type under control, and not one of the two types that form
    // the loop. It appears once.
    EXPECT_EQ(count_of(messages(), "The class cable is in an inheritance loop."), 1u);
}

TEST_F(GraphicDescriptions, AConnectionToAnUnknownClass)
{
    ASSERT_TRUE(
        read_descriptions("<DOC><T type=\"cable\"><LIEN>\n<POINT_ARRIVEE>\n<CONNEXION_ACCEPTEE><NOM>x</NOM>"
                          "<TYPE_POINT_CONNEXION>inconnu</TYPE_POINT_CONNEXION>"
                          "</CONNEXION_ACCEPTEE></POINT_ARRIVEE></LIEN></T></DOC>"));
    EXPECT_EQ(verify_type("cable"), 1u);
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "Le type inconnu n'existe pas dans le modele."), 1u) << m;
    // The point has no NOM and appears under its default name. Its context and that of the
    // connection both precede the error, from the outer to the inner.
    EXPECT_NE(m.find("kb.xml(2) : Lors de la verification du point de connexion ARRIVEE,"), std::string::npos)
        << m;
    EXPECT_NE(m.find("kb.xml(3) : Lors de la verification de la connexion x,"), std::string::npos) << m;
    // An error inside a connection is also counted on the point that holds it.
    EXPECT_EQ(point("cable", 1)->error_count, 1u);
}

// ---------------------------------------------------------------- filters and processing models

TEST_F(GraphicDescriptions, FiltersAndProcessingModels)
{
    // One display mode and one group are made known. The names `autre`, `g2` and the type
    // `inconnu` stay unknown on purpose, for the verification further down.
    kb.visualisation_set.add(id("etat"));
    kb.add_group(id("g1"), 0);
    const XML_NODE& root =
        document("<DOC>\n"
                 "<FILTRE><NOM_FILTRE>f</NOM_FILTRE><NOM_TYPE_FILTRE>pompe</NOM_TYPE_FILTRE>"
                 "<NOM_TYPE_FILTRE>pompe</NOM_TYPE_FILTRE><NOM_TYPE_FILTRE>inconnu</NOM_TYPE_FILTRE>"
                 "<AUTRE>vanne</AUTRE></FILTRE>\n"
                 "<TRAITEMENT><NOM>t</NOM>"
                 "<VISUALISATIONS_AUTORISEES><V>etat</V><MODIFIABLE>VRAI</MODIFIABLE><V/><V>autre</V>"
                 "<V>etat</V></VISUALISATIONS_AUTORISEES>"
                 "<GROUPES_REGLES_TRAITEMENT><G>g1</G><G>g2</G><MODIFIABLE>x</MODIFIABLE>"
                 "</GROUPES_REGLES_TRAITEMENT></TRAITEMENT></DOC>");
    GR_FILTER filter;
    // Unknown names and repeats do not make the reading fail: the first are left to verify() and
    // the second only give a warning.
    EXPECT_TRUE(read_xml(*root.child(1), filter, kb.names));
    EXPECT_STREQ(text(filter.name), "f");
    // `pompe` is kept once, `inconnu` is kept although no such type exists, and the `vanne` in
    // AUTRE is ignored.
    EXPECT_EQ(names_of(filter.type_names), "pompe inconnu");
    EXPECT_STREQ(text(filter.file), "kb.xml");
    EXPECT_EQ(filter.line, 2u);
    GR_PROCESSING_MODEL model;
    EXPECT_TRUE(read_xml(*root.child(2), model, kb.names));
    EXPECT_STREQ(text(model.name), "t");
    // Of the five children, MODIFIABLE and the empty V are skipped and the second `etat` is
    // dropped, which leaves two names.
    EXPECT_EQ(names_of(model.display_modes), "etat autre");
    EXPECT_EQ(names_of(model.rule_groups), "g1 g2");
    std::string m = messages();
    // One warning for `pompe` in the filter and one for `etat` in the processing model.
    EXPECT_EQ(count_of(m, "a deja ete cite dans l'enumeration."), 2u) << m;
    EXPECT_NE(m.find("kb.xml(2) : Dans le noeud XML FILTRE"), std::string::npos) << m;
    EXPECT_NE(m.find("kb.xml(3) : Dans le noeud XML TRAITEMENT"), std::string::npos) << m;

    // The records were read once and are verified in each language, so the counts must not depend
    // on an earlier verification.
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        // The filter is checked against the types of the base, where only `inconnu` is missing.
        EXPECT_EQ(verify(filter, kb.types, kb.names), 1u);
        // One error from each list: `autre` is not a known display mode and `g2` not a known
        // group.
        EXPECT_EQ(verify(model, kb.groups, kb.visualisation_set, kb.names), 2u);
        // Taking the messages inside the loop keeps the counts of one language apart from those of
        // the other.
        m = messages();
        const bool fr = language == LANGUAGE_FRENCH;
        // Each error under the context of its record.
        const std::pair<const char*, size_t> expected[] = {
            {fr ? "kb.xml(2) : Lors de la verification du filtre f,"
                : "kb.xml(2) : During the control of the filter f,",
             1},
            {fr ? "Le type inconnu n'existe pas dans le modele."
                : "The class inconnu is not defined in the model.",
             1},
            {fr ? "kb.xml(3) : Lors de la verification du traitement t,"
                : "kb.xml(3) : During the control of the processing t,",
             2},
            {fr ? "Le groupe g2 n'est pas defini dans NOMS_DES_GROUPES"
                : "The group g2 is not defined in GROUP_NAMES.",
             1},
            {fr ? "La visualisation 'autre' n'est pas definie" : "The visualization 'autre' is not defined.",
             1},
        };
        for (const auto& [part, count] : expected)
            EXPECT_EQ(count_of(m, part), count) << part << " in\n" << m;
    }
}

} // namespace
