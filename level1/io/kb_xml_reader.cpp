// The reader of a knowledge base's companion XML document.
//
// The workbench writes the companion document from the schema-form skeleton
// and fills it with what level-1 text does not hold: precomputed constants,
// OD algorithms, the graphic description of each type, the visualisation
// names, the search filters and the processing-model settings.  It is read
// after the text base, into the same model.
//
// The root is "BDC", or "KB" for a document in English, which switches the
// keyword language to English before the other tags are looked up.  Every tag
// below has two spellings, the fixed one and the keyword of the current
// language; a child of any other tag is passed over.  The element readers of
// the records are those of level1/io/algorithm_xml.h and
// level1/io/graphic_xml_reader.h; this file walks the document, inserts what
// they read, and reports the types the text did not declare.  A failure
// anywhere makes the result false but never stops the walk.
#include <cstdint>
#include <cstring>

#include "level1/io/algorithm_xml.h"
#include "level1/io/graphic_xml_reader.h"
#include "level1/io/kb_xml_reader.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/tlm1_model.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace {

// A tag in its two spellings, as symbols of the XML name table (0 when the
// table does not hold the text: then no element carries it).
struct TAG {
    uint32_t fixed = 0;
    uint32_t word = 0;

    TAG(const char* fixed_text, MESSAGE_NAME keyword_key)
        : fixed(name_table.find(fixed_text)), word(name_table.find(display_word(keyword_key)))
    {
    }
    bool matches(const XML_ITEM& item) const
    {
        const uint32_t s = item.name_symbol();
        return s != 0 && (s == fixed || s == word);
    }
};

// The tags of the document, looked up once the root has set the language.
struct DOCUMENT_TAGS {
    TAG precomp_cst{"PRECOMP_CST", msg::TLM1_precomp_cst_keyword};
    TAG cst_type{"CST_TYPE", msg::TLM1_cst_type_keyword};
    TAG name{"NAME", msg::TLM1_name_keyword};
    TAG algo_list{"LISTE_ALGO", msg::TLM1_algo_list_keyword};
    TAG algorithm{"ALGORITHME_OD", msg::TLM1_do_algo_keyword};
    TAG type{"TYPE", msg::TLM1_class_keyword};
    TAG visualisation{"VISUALISATION", msg::GR_visualisation_keyword};
    TAG filter_list{"LISTE_FILTRES_BDC", msg::GR_kb_filters_list_keyword};
    TAG filter{"FILTRE", msg::GR_filter_keyword};
    TAG ft_generation{"MODELE_GENERATION_ADD", msg::GR_ft_generation_model_keyword};
    TAG simulation{"MODELE_SIMULATION", msg::GR_simulation_model_keyword};
    TAG tlm0_inst{"MODELE_INST_TLM0", msg::GR_tlm0_inst_model_keyword};

    bool processing_model(const XML_ITEM& item) const
    {
        return ft_generation.matches(item) || simulation.matches(item) || tlm0_inst.matches(item);
    }
};

// The file of an item, null when it was not read from one.
const char* file_of(const XML_ITEM& item) { return item.file != 0 ? symbol_text(item.file) : nullptr; }

// A precomputed constant from its attributes: the name, and the type "int"
// for an integer constant (any other type, or none, is symbolic).
void read_precomp_cst(TLM1_MODEL& kb, const XML_NODE& element, const DOCUMENT_TAGS& tags)
{
    const char* name = nullptr;
    uint32_t domain = PRECOMP_SYMBOLIC;
    for (uint32_t i = 1; i <= element.nb_attributes(); ++i) {
        const XML_ATTRIBUTE& attribute = *element.attribute(i);
        if (tags.name.matches(attribute)) {
            name = attribute.value();
        } else if (tags.cst_type.matches(attribute)) {
            const char* type = attribute.value(false);
            domain = type != nullptr && std::strcmp(type, "int") == 0 ? PRECOMP_INTEGER : PRECOMP_SYMBOLIC;
        }
    }
    if (name != nullptr)
        kb.define_precomp_cst(name, "", domain);
}

// The graphic description of a type the text declared, named by the first
// name child of the element; an element without one is passed over.
bool read_type_description(TLM1_MODEL& kb, const XML_NODE& element, const DOCUMENT_TAGS& tags)
{
    const XML_NODE* name = nullptr;
    for (uint32_t i = 1; i <= element.nb_children() && name == nullptr; ++i)
        if (tags.name.matches(*element.child(i)))
            name = element.child(i);
    if (name == nullptr)
        return true;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(*name), name->line, msg::ALL_in_the_type,
                                  name->value());
    const uint32_t type_name = kb.names.find(name->value());
    TLM1_TYPE* type = type_name != 0 ? kb.types.find(type_name) : nullptr;
    if (type == nullptr) {
        main_catalogue.report(msg::VER_type_not_defined, name->value());
        return false;
    }
    return read_graphic_description(element, *type, kb.names, kb.expressions);
}

} // namespace

bool read_xml_node(const XML_NODE& root, TLM1_MODEL& kb)
{
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(root), root.line, msg::ALL_in_the_xml_node,
                                  root.name());

    // The English keyword of the root switches the keywords to English, and
    // the messages while their language is unset; "BDC" leaves both as they are.
    if (root.has_name(keyword_catalogue.text(msg::TLM1_kb_keyword, LANGUAGE_ENGLISH))) {
        keyword_catalogue.language = LANGUAGE_ENGLISH;
        if (main_catalogue.display->language == LANGUAGE_UNSET)
            main_catalogue.set_language(LANGUAGE_ENGLISH);
    } else if (!root.has_name("BDC")) {
        return false;
    }

    const DOCUMENT_TAGS tags;
    bool ok = true;
    for (uint32_t c = 1; c <= root.nb_children(); ++c) {
        const XML_NODE& element = *root.child(c);
        if (tags.precomp_cst.matches(element)) {
            read_precomp_cst(kb, element, tags);
        } else if (tags.processing_model(element)) {
            GR_PROCESSING_MODEL model;
            if (read_xml(element, model, kb.names))
                kb.gr_processing_models.add(model);
            else
                ok = false;
        } else if (tags.filter_list.matches(element)) {
            MESSAGE_CONTEXT_GUARD list_context(main_catalogue, file_of(element), element.line,
                                               msg::ALL_in_the_xml_node, element.name());
            for (uint32_t f = 1; f <= element.nb_children(); ++f) {
                if (!tags.filter.matches(*element.child(f)))
                    continue;
                GR_FILTER filter;
                if (!read_xml(*element.child(f), filter, kb.names) || kb.add_gr_filter(filter) != 0)
                    ok = false;
            }
        } else if (tags.visualisation.matches(element)) {
            const uint32_t name = kb.names.intern(element.value());
            if (kb.visualisation_set.find(name))
                main_catalogue.report_at(file_of(element), element.line, msg::SCAN_name_used_twice_warning,
                                         kb.names.text(name));
            else
                kb.visualisation_set.add(name);
        } else if (tags.type.matches(element)) {
            ok = read_type_description(kb, element, tags) && ok;
        } else if (tags.algo_list.matches(element)) {
            for (uint32_t a = 1; a <= element.nb_children(); ++a) {
                if (!tags.algorithm.matches(*element.child(a)))
                    continue;
                ALGORITHME_OD algorithm;
                if (!read_xml(*element.child(a), algorithm, kb.names, kb.types, kb.expressions) ||
                    kb.add_algorithm(algorithm) != 0)
                    ok = false;
            }
        }
    }
    kb.mark_modified();
    return ok;
}
