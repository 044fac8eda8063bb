// The companion document of a knowledge base read into it: the schema-form
// skeleton the writer makes read back in both languages, the language set by
// the root, precomputed constants from their attributes, visualisation
// names, filters and algorithms inserted with their duplicates refused, types
// the text did not declare, and roots of other names.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>

#include "level1/io/kb_xml_reader.h"
#include "level1/io/kb_xml_writer.h"
#include "level1/io/schema_clock.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::KnowledgeBaseWriters;
using l1test::count_of;

// Feeds small XML documents through the parser and the reader into the fixture's base, then checks
// the result, the messages, the two languages and the lists that were filled. The tests that read
// go through read(), which parses the text, drops what was reported so far, marks the base
// verified and hands the root to the reader. The round-trip test takes its input from the schema
// writer instead of a literal. The base and the language settings last from one read to the next
// within a test, so the looping tests reset what they compare before each pass.
class CompanionDocument : public KnowledgeBaseWriters {
protected:
    void SetUp() override
    {
        KnowledgeBaseWriters::SetUp();
        // The schema form carries a creation date. A constant time keeps the document the same
        // whatever the day of the run.
        set_schema_clock([] { return std::time_t(1700000000); });
    }
    void TearDown() override
    {
        // The clock is set through a free function and outlives the fixture object, so a constant
        // left in place would reach the tests that run afterwards.
        set_schema_clock(nullptr);
        KnowledgeBaseWriters::TearDown();
    }

    // The document read from the text into the base, with what was reported;
    // the base is left marked as it was, so that the test sees the reader mark it.
    bool read(const std::string& document, std::string& reported)
    {
        XML_PARSER parser(&main_catalogue);
        std::istringstream in(document);
        EXPECT_TRUE(parser.parse_stream(in, true)) << document;
        messages();
        kb.state = MODEL_VERIFIED;
        // The reader opens message contexts as it goes down the elements. Each must be closed
        // again on failing paths too, or later messages would carry the location of an element
        // already left.
        const uint32_t depth = main_catalogue.context_depth();
        // The null test comes first, so a document that gave no root yields false without the
        // reader being called.
        const bool ok = parser.root() != nullptr && read_xml_node(*parser.root(), kb);
        EXPECT_EQ(main_catalogue.context_depth(), depth) << document;
        reported = messages();
        return ok;
    }

    std::string schema_document()
    {
        // The name x is a throwaway: the writer renames this node BDC or KB, and that name is what
        // the reader goes by.
        XML_NODE root("x", nullptr);
        write_schema_xml(&root, kb);
        return xml(root);
    }

    std::string visualisations()
    {
        std::string out;
        // The candidates are tried in a fixed order, so the result does not depend on the order of
        // the document or of the set. A name the base has never seen gives 0 and is skipped before
        // the set is asked. Names other than these three would go unnoticed.
        for (const char* v : {"visu", "v1", "v2"})
            if (kb.names.find(v) != 0 && kb.visualisation_set.find(kb.names.find(v)))
                out.append(out.empty() ? "" : " ").append(v);
        return out;
    }
};

// Each pass writes the document in one language, empties what the read should fill, and reads it
// back from French keywords. The English pass can therefore succeed only if the KB root changes
// the keywords.
TEST_F(CompanionDocument, TheSchemaSkeletonReadsBackInEitherLanguage)
{
    build_small_base();
    // Only types with a graphic kind get a skeleton in the schema form. Without this line pompe
    // would not be written and the check on its connection points would have nothing to read.
    kb.types.find(id("pompe"))->gr_kind = GR_KIND_NODE;
    for (const uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const std::string document = schema_document();
        // The lists are emptied after the document is made and before it is read, so that the
        // counts below can only come from the document and not from an earlier pass.
        kb.gr_processing_models.truncate(0);
        kb.visualisation_set.clear();
        TLM1_TYPE* pump = kb.types.find(id("pompe"));
        pump->gr_variants.truncate(0);
        pump->connection_points.truncate(0);
        // Read with the keywords in French: an English root switches them.
        set_language(LANGUAGE_FRENCH);
        std::string reported;
        EXPECT_TRUE(read(document, reported)) << document << reported;
        EXPECT_EQ(reported, "");
        EXPECT_EQ(keyword_catalogue.language, language);
        EXPECT_EQ(kb.state, MODEL_MODIFIED);
        EXPECT_EQ(visualisations(), "visu");
        ASSERT_EQ(kb.gr_processing_models.nb_cur(), 3u) << document;
        // The accented letters are single Latin-1 bytes. A hexadecimal escape takes in every hex
        // digit that follows; here n and r end it, but a letter from a to f would need the string
        // split.
        const char* first =
            language == LANGUAGE_FRENCH ? "G\xe9n\xe9ration d'arbre" : "Fault tree generation";
        EXPECT_EQ(kb.names.text(kb.gr_processing_models.element(1)->name), std::string(first));
        // The skeleton holds the filter and algorithm lists as empty elements, which must add no
        // entry.
        EXPECT_EQ(kb.gr_filters.nb_cur(), 0u);
        EXPECT_EQ(kb.algorithms.nb_cur(), 0u);
        EXPECT_EQ(pump->connection_points.nb_cur(), 2u) << "the type's description is read too";
    }
}

// The keyword language decides which tags are understood, the message language how reports are
// worded. A KB root turns keywords to English but messages only when they are unset: French and
// unset end as English and English, while French and French end as English and French. A BDC root
// leaves both alone.
TEST_F(CompanionDocument, TheRootSetsTheLanguage)
{
    build_small_base();
    struct CASE {
        const char* what;
        uint32_t keywords, messages; // before the read
        const char* document;
        bool ok;
        uint32_t keywords_after, messages_after;
        const char* reported; // a part of the messages ("" none)
    };
    // The small base declares pompe but not vanne, so a recognised element naming vanne fails.
    // With French keywords CLASS is not recognised under BDC, and the same undeclared name passes
    // without a message.
    const CASE cases[] = {
        {"KB: English keywords, and messages while unset", LANGUAGE_FRENCH, LANGUAGE_UNSET,
         "<KB><CLASS><NAME>vanne</NAME></CLASS></KB>", false, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,
         "The class vanne is not defined in the model."},
        {"KB: messages already set stay", LANGUAGE_FRENCH, LANGUAGE_FRENCH,
         "<KB><CLASS><NAME>vanne</NAME></CLASS></KB>", false, LANGUAGE_ENGLISH, LANGUAGE_FRENCH,
         "Le type vanne n'existe pas dans le modele."},
        {"KB: the fixed tags too", LANGUAGE_FRENCH, LANGUAGE_ENGLISH,
         "<KB><TYPE><NAME>vanne</NAME></TYPE></KB>", false, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,
         "In the class vanne,"},
        {"BDC under English keywords reads them", LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,
         "<BDC><CLASS><NAME>vanne</NAME></CLASS></BDC>", false, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,
         "The class vanne is not defined in the model."},
        {"BDC under French keywords: CLASS is no tag", LANGUAGE_FRENCH, LANGUAGE_FRENCH,
         "<BDC><CLASS><NOM>vanne</NOM></CLASS></BDC>", true, LANGUAGE_FRENCH, LANGUAGE_FRENCH, ""},
        {"a French type", LANGUAGE_FRENCH, LANGUAGE_FRENCH, "<BDC><TYPE><NOM>pompe</NOM></TYPE></BDC>", true,
         LANGUAGE_FRENCH, LANGUAGE_FRENCH, ""},
        {"a type without a name is passed over", LANGUAGE_FRENCH, LANGUAGE_FRENCH,
         "<BDC><TYPE><ABREVIATION>x</ABREVIATION></TYPE></BDC>", true, LANGUAGE_FRENCH, LANGUAGE_FRENCH, ""},
    };
    for (const CASE& c : cases) {
        // Both languages are set for each row, because a KB root in the row before leaves the
        // keywords in English.
        set_languages(c.keywords, c.messages);
        std::string reported;
        EXPECT_EQ(read(c.document, reported), c.ok) << c.what;
        EXPECT_EQ(keyword_catalogue.language, c.keywords_after) << c.what;
        EXPECT_EQ(message_display.language, c.messages_after) << c.what;
        // An empty string is found in any text, so a search would pass whatever was reported.
        // Silence needs the exact comparison.
        if (*c.reported == '\0') {
            EXPECT_EQ(reported, "") << c.what;
        } else {
            EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
        }
    }
}

// Root names are matched with their case, so bdc is refused just as AUTRE is. The refusal is
// silent and comes before any child is read.
TEST_F(CompanionDocument, ARootOfAnotherNameReadsNothing)
{
    for (const char* document : {"<AUTRE><VISUALISATION>v1</VISUALISATION></AUTRE>",
                                 "<bdc><VISUALISATION>v1</VISUALISATION></bdc>"}) {
        std::string reported;
        EXPECT_FALSE(read(document, reported)) << document;
        EXPECT_EQ(reported, "");
        EXPECT_EQ(visualisations(), "");
        EXPECT_EQ(kb.state, MODEL_VERIFIED) << "not marked modified";
    }
}

// Only the exact word int gives the integer domain; INT or no type at all gives the symbolic one.
// The order of the attributes and an unknown one such as AUTRE make no difference, and the French
// element and attribute names are read as well.
TEST_F(CompanionDocument, PrecomputedConstantsFromTheirAttributes)
{
    std::string reported;
    EXPECT_TRUE(
        read("<BDC><PRECOMP_CST NAME=\"N\" CST_TYPE=\"int\"/><PRECOMP_CST NAME=\"M\" CST_TYPE=\"INT\"/>"
             "<PRECOMP_CST CST_TYPE=\"int\" NAME=\"P\" AUTRE=\"x\"/><PRECOMP_CST NAME=\"S\"/>"
             "<PRECOMP_CST CST_TYPE=\"int\"/><CST_PRECOMP NOM=\"F\" TYPE_CST=\"int\"/></BDC>",
             reported));
    EXPECT_EQ(reported, "");
    struct EXPECTED {
        const char* name;
        uint32_t domain;
    };
    for (const EXPECTED& e :
         {EXPECTED{"N", PRECOMP_INTEGER}, EXPECTED{"M", PRECOMP_SYMBOLIC}, EXPECTED{"P", PRECOMP_INTEGER},
          EXPECTED{"S", PRECOMP_SYMBOLIC}, EXPECTED{"F", PRECOMP_INTEGER}}) {
        const TLM1_PRECOMP_CST* constant = kb.precomputed_constants.find(id(e.name));
        ASSERT_NE(constant, nullptr) << e.name;
        EXPECT_EQ(constant->domain, e.domain) << e.name;
        EXPECT_EQ(kb.names.text(constant->value), std::string("")) << e.name;
    }
    // Six elements give five constants: the one holding only a type is skipped, without a message
    // and without failing the read.
    EXPECT_EQ(kb.precomputed_constants.nb_cur(), 5u) << "a constant without a name is none";
}

// A repeated visualisation only warns, while a repeated filter or algorithm or an undeclared type
// makes the result false. Reading goes on in either case: filters f, f and g leave two entries.
TEST_F(CompanionDocument, RepeatedAndUndeclaredItems)
{
    build_small_base();
    struct CASE {
        const char* what;
        const char* document;
        bool ok;
        const char* visualisations;
        uint32_t filters, algorithms;
        const char* reported;
        uint32_t times;
    };
    // A name that is present but empty is looked up and fails, unlike a missing name, which is
    // passed over. Unknown elements are not entered, so the vanne inside AUTRE is not reported.
    const CASE cases[] = {
        {"a visualisation twice: a warning, one entry",
         "<BDC><VISUALISATION>v1</VISUALISATION><VISUALISATION>v2</VISUALISATION>"
         "<VISUALISATION>v1</VISUALISATION></BDC>",
         true, "v1 v2", 0, 0, "Ce nom 'v1' a deja ete cite dans l'enumeration.", 1},
        {"an undeclared type; the next children are still read",
         "<BDC><TYPE><NOM>vanne</NOM></TYPE><VISUALISATION>v1</VISUALISATION></BDC>", false, "v1", 0, 0,
         "Le type vanne n'existe pas dans le modele.", 1},
        {"two filters of one name, other children passed over",
         "<BDC><LISTE_FILTRES_BDC><FILTRE><NOM_FILTRE>f</NOM_FILTRE></FILTRE><AUTRE/>"
         "<FILTRE><NOM_FILTRE>f</NOM_FILTRE></FILTRE><FILTRE><NOM_FILTRE>g</NOM_FILTRE></FILTRE>"
         "</LISTE_FILTRES_BDC></BDC>",
         false, "", 2, 0, "Le nom du filtre 'f' est deja defini", 1},
        {"two algorithms of one name",
         "<BDC><LISTE_ALGO><ALGORITHME_OD><NOM_ALGO>a</NOM_ALGO></ALGORITHME_OD><FILTRE/>"
         "<ALGORITHME_OD><NOM_ALGO>a</NOM_ALGO></ALGORITHME_OD></LISTE_ALGO></BDC>",
         false, "", 0, 1, "", 0},
        {"a type of an empty name", "<BDC><TYPE><NOM/></TYPE><PRECOMP_CST NAME=\"\"/></BDC>", false, "", 0, 0,
         "Le type  n'existe pas dans le modele.", 1},
        {"unknown children and empty lists",
         "<BDC><AUTRE><TYPE><NOM>vanne</NOM></TYPE></AUTRE><LISTE_ALGO/><LISTE_FILTRES_BDC/>"
         "<MODELE_INST_TLM0/></BDC>",
         true, "", 0, 0, "", 0},
    };
    for (const CASE& c : cases) {
        // The base is built once for all rows. Without this clearing, the v1 and v2 of the first
        // row would still be there in the second.
        kb.visualisation_set.clear();
        kb.gr_filters.truncate(0);
        kb.algorithms.clear();
        std::string reported;
        EXPECT_EQ(read(c.document, reported), c.ok) << c.what << "\n" << reported;
        EXPECT_EQ(visualisations(), c.visualisations) << c.what;
        EXPECT_EQ(kb.gr_filters.nb_cur(), c.filters) << c.what;
        EXPECT_EQ(kb.algorithms.nb_cur(), c.algorithms) << c.what;
        // A read that fails still marks the base modified, since the items around the failing one
        // may have been taken in.
        EXPECT_EQ(kb.state, MODEL_MODIFIED) << c.what;
        // A count of 0 leaves the messages unchecked, as for the repeated algorithm, where the
        // result and the single entry are what is compared.
        if (c.times != 0) {
            EXPECT_EQ(count_of(reported, c.reported), c.times) << c.what << ": " << reported;
        }
    }
}

TEST_F(CompanionDocument, MessagesAreLocatedAtTheElements)
{
    build_small_base();
    set_language(LANGUAGE_ENGLISH);
    std::string reported;
    EXPECT_FALSE(read("<BDC>\n<VISUALISATION>v1</VISUALISATION>\n<VISUALISATION>v1</VISUALISATION>\n"
                      "<CLASS>\n<NAME>vanne</NAME>\n</CLASS>\n</BDC>\n",
                      reported));
    EXPECT_EQ(reported, "(1) : In the XML node BDC\n"
                        "(3) : \n"
                        "Warning : The name 'v1' has already been used.\n"
                        "(1) : In the XML node BDC\n"
                        "(5) : In the class vanne,\n"
                        "Error   : The class vanne is not defined in the model.\n");
}

} // namespace
