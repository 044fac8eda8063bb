// The XML readers bound to a model (see xml_model_parser.h).
#include "server/study/xml_model_parser.h"
#include "level1/io/kb_xml_reader.h"

#include <string>

#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

// Connects the XML reader to a model: names move from the reader's symbol table to the model's by
// their text, and a companion document is loaded, read into the model and, if reading fails, marks
// it.
XML_Z0MODEL_PARSER::XML_Z0MODEL_PARSER(MESSAGE_CATALOGUE* catalogue, TLM1_MODEL* model)
    : XML_PARSER(catalogue), tree_stage_(model->declare_tree_stage(nullptr)), names_(&model->names),
      origin_name_(model->names.intern(registered_text("Elément ajouté par un parser XML"))), model_(model)
{
}

uint32_t XML_Z0MODEL_PARSER::model_id(uint32_t xml_symbol) const
{
    // The two tables number their symbols separately, so the name crosses over as text.
    return xml_symbol != 0 ? names_->intern(symbol_text(xml_symbol)) : 0;
}

uint32_t XML_Z0MODEL_PARSER::tree_name(const char* text) const
{
    // With the stage "__ARBRE__", the text "X" gives the symbol of "__ARBRE__X"; a null text gives
    // the stage name alone.
    const std::string name = std::string(names_->text(tree_stage_)) + (text != nullptr ? text : "");
    return name_table.intern(name.c_str());
}

bool XML_Z1MODEL_PARSER::read(const char* file_name)
{
    if (file_name != nullptr && !load(file_name))
        return false;
    if (root_ != nullptr && read_xml_node(*root_, *model_))
        return true;
    if (model_->state < MODEL_VERIFIED)
        model_->state = MODEL_VERIFICATION_FAILED;
    model_->drop_current_fiab_model_set();
    return false;
}
