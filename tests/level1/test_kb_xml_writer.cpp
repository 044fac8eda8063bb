// The knowledge-base document: the element form of a small base (the same in
// both languages), precomputed constants, algorithms, released and ordinary
// items left out; the schema form in both languages with its dated header,
// its processing models and the graphic skeletons of link and node types;
// the object element and its removal when it is left bare.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "level1/io/kb_xml_writer.h"
#include "level1/io/schema_clock.h"
#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::KnowledgeBaseWriters;

// Builds bases or single items in memory, lets the writers fill an XML tree and compares its text
// with the expected one, mostly as whole documents, so that a changed tag, order or default shows.
// The element form keeps the same words in either language; the schema form takes its root, tags
// and default texts from the current language and carries a date, which is why the clock is fixed.
// The later tests call the writers of one type or one object directly, on a parent node of their
// own.
class KnowledgeBaseDocument : public KnowledgeBaseWriters {
protected:
    void SetUp() override
    {
        KnowledgeBaseWriters::SetUp();
        set_schema_clock([] {
            std::tm noon{};
            // Years count from 1900 and months from 0, so month 2 is March and the documents are
            // dated 2024-03-05.
            noon.tm_year = 2024 - 1900;
            noon.tm_mon = 2;
            noon.tm_mday = 5;
            // Noon local time stands twelve hours from either midnight, so an hour of daylight
            // saving cannot move the date. The -1 below leaves it to mktime to find out whether
            // daylight saving applies.
            noon.tm_hour = 12;
            noon.tm_isdst = -1;
            return std::mktime(&noon);
        });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the fixture's own part is taken down.
        set_schema_clock(nullptr);
        KnowledgeBaseWriters::TearDown();
    }

    std::string element_form()
    {
        // The x never shows in the text, because the document writer renames the node it is given.
        // The writers of a single type or object add a child to it instead, which is why p stays
        // visible in their tests.
        XML_NODE root("x", nullptr);
        write_xml(&root, kb);
        return xml(root);
    }
    std::string schema_form()
    {
        XML_NODE root("x", nullptr);
        write_schema_xml(&root, kb);
        return xml(root);
    }
};

TEST_F(KnowledgeBaseDocument, ElementFormOfASmallBase)
{
    build_small_base();
    kb.set_description(id("une base"), kb.names);
    // The two constants show which parts are optional. N has an empty value and gets no VALUE but
    // the type int; MODE has a value, and its symbolic domain is written as no TYPE at all.
    kb.define_precomp_cst("N", "", PRECOMP_INTEGER);
    kb.define_precomp_cst("MODE", "rapide", PRECOMP_SYMBOLIC);
    ALGORITHME_OD algorithm(at(20), id("blocs"));
    algorithm.built_types.add(id("pompe"));
    kb.add_algorithm(algorithm);
    // The sections follow a fixed order and not the order of the calls: the constants were defined
    // after the small base was built, yet they stand ahead of its groups, stages, systems and
    // classes.
    const std::string expected =
        "<BDC><DESCRIPTION>une base</DESCRIPTION>"
        "<PRECOMP_CST><NAME>N</NAME><TYPE>int</TYPE></PRECOMP_CST>"
        "<PRECOMP_CST><NAME>MODE</NAME><VALUE>rapide</VALUE></PRECOMP_CST>"
        "<GROUP>g1</GROUP>"
        "<STAGE><NAME>__ARBRE__</NAME></STAGE><STAGE><NAME>e1</NAME></STAGE>"
        "<SYSTEM><NAME>S1</NAME><LABEL>le systeme</LABEL></SYSTEM>"
        "<CLASS><NAME>RACINE</NAME></CLASS>"
        "<CLASS><DESCRIPTION>un composant</DESCRIPTION><NAME>composant</NAME><FATHER>RACINE</FATHER>"
        "<INTERFACE><NAME>amont</NAME><KIND>composant</KIND></INTERFACE>"
        "<CONSTANT><NAME>k</NAME><DOMAIN><TYPE>ENTIER</TYPE></DOMAIN><DEFAULT>3</DEFAULT></CONSTANT>"
        "<ATTRIBUT><NAME>etat</NAME><DOMAIN><TYPE>BOOLEEN</TYPE></DOMAIN><REINIT>FAUX</REINIT></ATTRIBUT>"
        "</CLASS>"
        "<CLASS><NAME>pompe</NAME><FATHER>composant</FATHER></CLASS>"
        "<OBJECT><NAME>p1</NAME><CLASS>pompe</CLASS></OBJECT>"
        "<LISTE_ALGO><ALGORITHME_OD><NOM_ALGO>blocs</NOM_ALGO><TYPE_OD>pompe</TYPE_OD></ALGORITHME_OD></"
        "LISTE_ALGO>"
        "</BDC>";
    EXPECT_EQ(element_form(), expected);
    // The same expected string serves again: English changes neither the tags nor the words
    // ENTIER, BOOLEEN and FAUX.
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(element_form(), expected);
}

TEST_F(KnowledgeBaseDocument, ElementFormLeavesOutWhatItDoesNotHold)
{
    kb.add_system(id("S"), 0);
    // A label of 0 means none, and no LABEL element is written for it.
    kb.add_type(TLM1_TYPE(at(1), id("gone")));
    // A type that was added and then removed must leave no CLASS element behind, not even an empty
    // one.
    kb.types.remove(kb.types.find(id("gone")));
    // This object is made with false as its last argument, and no OBJECT element is expected for
    // it. Its type t is declared nowhere in the test.
    kb.add_object(TLM1_OBJECT(at(2), id("plain"), id("t"), false));
    // Sections with nothing to show are left out altogether, where the schema form keeps its empty
    // lists.
    EXPECT_EQ(element_form(), "<BDC><SYSTEM><NAME>S</NAME></SYSTEM></BDC>");
}

TEST_F(KnowledgeBaseDocument, SchemaFormInBothLanguages)
{
    kb.kb_name = id("base");
    // The link type is given no description, so the writer makes one up from its name, and the
    // name also serves as the abbreviation.
    TLM1_TYPE link(at(1), id("cable"));
    link.gr_kind = GR_KIND_LINK;
    kb.add_type(link);
    TLM1_TYPE node(at(2), id("machine"));
    node.gr_kind = GR_KIND_NODE;
    // One sub-type is enough to make machine no longer a leaf: its palette presence becomes FAUX,
    // and it gets neither a default graphic variant nor connection points. The name pompe need not
    // belong to a declared type.
    node.sub_types.add(id("pompe"));
    node.set_description(id("une machine"), kb.names);
    kb.add_type(node);
    kb.add_type(TLM1_TYPE(at(3), id("abstrait"))); // no graphic kind: nothing

    // The test adds no processing model itself, yet three are expected, with their default values.
    // Each parameter pairs MODIFIABLE with its value, except the rule groups, which hold
    // MODIFIABLE alone.
    const std::string models_fr =
        "<MODELE_GENERATION_ADD><NOM>G\xe9n\xe9ration d'arbre</NOM>"
        "<SIMPLIFICATION_PORTES><MODIFIABLE>VRAI</MODIFIABLE><VAL_SIMPLIFICATION_PORTES>TOTALE"
        "</VAL_SIMPLIFICATION_PORTES></SIMPLIFICATION_PORTES>"
        "<NB_MAX_FILS_PORTE><MODIFIABLE>VRAI</MODIFIABLE><VAL_ENT>50</VAL_ENT></NB_MAX_FILS_PORTE>"
        "<SUPPRESSION_BOUCLES><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>FAUX</VAL_BOOL></SUPPRESSION_BOUCLES>"
        "<SUPPRESSION_NEGATIONS><MODIFIABLE>VRAI</MODIFIABLE><VAL_SUPPRESSION_NEGATIONS>SANS"
        "</VAL_SUPPRESSION_NEGATIONS></SUPPRESSION_NEGATIONS>"
        "<GROUPES_REGLES_TRAITEMENT><MODIFIABLE>VRAI</MODIFIABLE></GROUPES_REGLES_TRAITEMENT>"
        "</MODELE_GENERATION_ADD>"
        "<MODELE_SIMULATION><NOM>Simulation interactive</NOM>"
        "<NB_TOURS_REGLES><MODIFIABLE>VRAI</MODIFIABLE><VAL_ENT>200</VAL_ENT></NB_TOURS_REGLES>"
        "<PRISE_EN_COMPTE_DEFAILLANCES><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>VRAI</VAL_BOOL>"
        "</PRISE_EN_COMPTE_DEFAILLANCES>"
        "<ASSURER_COHERENCE_ADD><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>FAUX</VAL_BOOL></"
        "ASSURER_COHERENCE_ADD>"
        "<GROUPES_REGLES_TRAITEMENT><MODIFIABLE>VRAI</MODIFIABLE></GROUPES_REGLES_TRAITEMENT>"
        "<VISUALISATIONS_AUTORISEES><MODIFIABLE>VRAI</MODIFIABLE><VISUALISATION>visu</VISUALISATION>"
        "</VISUALISATIONS_AUTORISEES></MODELE_SIMULATION>"
        "<MODELE_INST_TLM0><NOM>Instanciation Talmek 0</NOM>"
        "<RESOLUTION_CONSTANTES><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>FAUX</VAL_BOOL></"
        "RESOLUTION_CONSTANTES>"
        "<RESOLUTION_ATTRIBUTS><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>FAUX</VAL_BOOL></RESOLUTION_ATTRIBUTS>"
        "<INSTANCIATION_REGLES><MODIFIABLE>VRAI</MODIFIABLE><VAL_BOOL>VRAI</VAL_BOOL></INSTANCIATION_REGLES>"
        "<GROUPES_REGLES_TRAITEMENT><MODIFIABLE>VRAI</MODIFIABLE></GROUPES_REGLES_TRAITEMENT>"
        "</MODELE_INST_TLM0>";
    // A link starts at a point named out and arrives at one named in. These are the names of the
    // two points a leaf node type receives, and the TALMEK type is the same on both sides, so the
    // two skeletons have to change together.
    const std::string link_fr =
        "<TYPE><NOM>cable</NOM><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><ABREVIATION>cable</ABREVIATION>"
        "<DESCRIPTION>Description du type cable</DESCRIPTION>"
        "<VARIANTE_GRAPHIQUE_DEFAUT><ICONE><FICHIER>link_name</FICHIER></ICONE>"
        "<LIEN_VG><STYLE_LIEN>TRAIT_PLEIN</STYLE_LIEN><EPAISSEUR_LIEN>1</EPAISSEUR_LIEN>"
        "<COULEUR_PPLAN>000000</COULEUR_PPLAN><STYLE_FLECHE>LIGNE_TROIS_POINTS</STYLE_FLECHE></LIEN_VG>"
        "</VARIANTE_GRAPHIQUE_DEFAUT>"
        "<LIEN><POINT_DEPART><CONNEXION_ACCEPTEE><NOM>out</NOM><TYPE_POINT_CONNEXION>TALMEK"
        "</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE></POINT_DEPART>"
        "<POINT_ARRIVEE><CONNEXION_ACCEPTEE><NOM>in</NOM><TYPE_POINT_CONNEXION>TALMEK"
        "</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE></POINT_ARRIVEE></LIEN></TYPE>";
    const std::string node_fr =
        "<TYPE><NOM>machine</NOM><PRESENCE_PALETTE>FAUX</PRESENCE_PALETTE><ABREVIATION>machine</ABREVIATION>"
        "<DESCRIPTION>une machine</DESCRIPTION>"
        "<NOEUD><INSTANCE_GRAPHIQUE>OBLIGATOIRE</INSTANCE_GRAPHIQUE></NOEUD></TYPE>";
    // No description of the base is set yet, so NOM is followed directly by AUTEUR. The lists of
    // filters and algorithms are written even when empty.
    EXPECT_EQ(schema_form(), "<BDC xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xsi:noNamespaceSchemaLocation=\"bdcfr.xsd\"><NOM>base</NOM>"
                             "<AUTEUR>Bervin</AUTEUR><DATE_CREATION>2024-03-05</DATE_CREATION>" +
                                 models_fr + "<LISTE_FILTRES_BDC/><VISUALISATION>visu</VISUALISATION>" +
                                 link_fr + node_fr + "<LISTE_ALGO/></BDC>");

    set_language(LANGUAGE_ENGLISH);
    // Set only for the English pass, to show that the description goes between the name and the
    // author.
    kb.set_description(id("the base"), kb.names);
    const std::string english = schema_form();
    // Only pieces are compared here, chosen where the language changes a tag, a default name or a
    // value: TRAIT_PLEIN becomes SOLID, SANS becomes WITHOUT, OBLIGATOIRE becomes REQUIRED. The
    // last piece runs from the node type to the end of the document, so it also shows that the
    // type abstrait, which has no graphic kind, wrote nothing in between.
    for (const char* part :
         {"<KB xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:noNamespaceSchemaLocation=\"bdceng.xsd\">"
          "<NAME>base</NAME><DESCRIPTION>the base</DESCRIPTION><AUTHOR>Bervin</AUTHOR>"
          "<CREATION_DATE>2024-03-05</CREATION_DATE><FT_GENERATION_MODEL><NAME>Fault tree generation</NAME>"
          "<GATES_SIMPLIFICATION><MODIFIABLE>TRUE</MODIFIABLE><GATES_SIMPLIFICATION_VALUE>TOTAL",
          "<NEGATIONS_SUPPRESSION_VALUE>WITHOUT</NEGATIONS_SUPPRESSION_VALUE>",
          "<SIMULATION_MODEL><NAME>Interactive simulation</NAME>",
          "<TLM0_INST_MODEL><NAME>Talmek 0 generation</NAME>",
          "<KB_FILTERS_LIST/><DISPLAY_MODE>visu</DISPLAY_MODE><CLASS><NAME>cable</NAME>"
          "<PALETTE_PRESENCE>TRUE</PALETTE_PRESENCE>",
          "<LINK_STYLE>SOLID</LINK_STYLE>", "<ARROW_STYLE>LINE_THREE_POINTS</ARROW_STYLE>",
          "<NODE><GRAPHIC_INSTANCE>REQUIRED</GRAPHIC_INSTANCE></NODE></CLASS><ALGO_LIST/></KB>"})
        EXPECT_NE(english.find(part), std::string::npos) << part << "\nnot in\n" << english;
}

TEST_F(KnowledgeBaseDocument, LeafNodeTypeHasItsTwoConnectionPoints)
{
    // The type is never added to the base; the writer needs only the type and the table of names.
    // Having no sub-types, it is a leaf and receives the full skeleton: palette presence VRAI, a
    // default icon, and the points in and out, both at position 0, 0.
    TLM1_TYPE node(at(1), id("vanne"));
    node.gr_kind = GR_KIND_NODE;
    XML_NODE parent("p", nullptr);
    write_schema_xml(&parent, node, kb.names);
    EXPECT_EQ(
        xml(parent),
        "<p><TYPE><NOM>vanne</NOM><PRESENCE_PALETTE>VRAI</PRESENCE_PALETTE><ABREVIATION>vanne</ABREVIATION>"
        "<DESCRIPTION>Description du type vanne</DESCRIPTION>"
        "<VARIANTE_GRAPHIQUE_DEFAUT><ICONE><COULEUR_PPLAN>000000</COULEUR_PPLAN>"
        "<EPAISSEUR_TRAIT>1</EPAISSEUR_TRAIT><COULEUR_FOND>000000</COULEUR_FOND>"
        "<FICHIER>icon_name</FICHIER></ICONE></VARIANTE_GRAPHIQUE_DEFAUT>"
        "<NOEUD><INSTANCE_GRAPHIQUE>OBLIGATOIRE</INSTANCE_GRAPHIQUE>"
        "<POINT_CONNEXION><NOM>in</NOM><POSITION><X>0</X><Y>0</Y></POSITION><CONNEXION_ACCEPTEE>"
        "<NOM>ARRIVEE</NOM><TYPE_POINT_CONNEXION>TALMEK</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE>"
        "</POINT_CONNEXION>"
        "<POINT_CONNEXION><NOM>out</NOM><POSITION><X>0</X><Y>0</Y></POSITION><CONNEXION_ACCEPTEE>"
        "<NOM>DEPART</NOM><TYPE_POINT_CONNEXION>TALMEK</TYPE_POINT_CONNEXION></CONNEXION_ACCEPTEE>"
        "</POINT_CONNEXION></NOEUD></TYPE></p>");
}

TEST_F(KnowledgeBaseDocument, ObjectElementSelectsAndDropsABareElement)
{
    TLM1_OBJECT object(at(1), id("o"), id("t"), false);
    object.declare_variable(variable("a", VARIABLE_ATTRIBUTE, 2, "o"), kb.names);
    object.set_description(id("d"), kb.names);
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    XML_NODE parent("p", nullptr);
    // The object holds an attribute, but with the last two arguments 0 it is not written: only the
    // description, the name and the class appear.
    write_xml(&parent, object, env, 8, 0, 0);
    EXPECT_EQ(xml(parent),
              "<p><OBJECT><DESCRIPTION>d</DESCRIPTION><NAME>o</NAME><CLASS>t</CLASS></OBJECT></p>");
    // A bare element (its name only) is removed when variable or interface flags are given.
    TLM1_OBJECT bare(at(1), id("b"), id("t"), false);
    write_xml(&parent, bare, env, 0, XML_CARDINALITY, 0);
    // The parent still has just the element of the first object, so the bare one was taken out
    // again and not left empty.
    EXPECT_EQ(parent.nb_children(), 1u);
    // The same object with every flag at 0 keeps its element although it holds nothing but the
    // name, and the parent goes from one child to two.
    write_xml(&parent, bare, env, 0, 0, 0);
    EXPECT_EQ(parent.nb_children(), 2u);
}

} // namespace
