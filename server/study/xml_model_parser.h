// XML readers bound to a model: the base of the readers that put what an XML
// document holds into the current study (companion files of knowledge bases,
// configurations, event trees), and the companion-file reader.
//
// Element and tag names of the documents are symbols of the XML reader's
// name table; a name that goes into the model is interned anew in the
// model's own table.  Every element a reader adds to the model takes the
// origin name as the file of its source position.
#pragma once

#include <cstdint>

#include "support/xmlreader/xml_reader.h"

class MESSAGE_CATALOGUE;
class SYMBOL_TAB;
class TLM1_MODEL;

class XML_Z0MODEL_PARSER : public XML_PARSER {
public:
    // The reader on the catalogue, bound to the model; the model's stage of
    // trees is made sure of (the one it declares, else "__ARBRE__").
    XML_Z0MODEL_PARSER(MESSAGE_CATALOGUE* catalogue, TLM1_MODEL* model);

    // The text of an XML symbol interned in the model's name table; 0 for 0.
    uint32_t model_id(uint32_t xml_symbol) const;
    // The XML symbol of the tree stage's name immediately followed by the text.
    uint32_t tree_name(const char* text) const;

    uint32_t tree_stage() const { return tree_stage_; }
    uint32_t origin_name() const { return origin_name_; }
    TLM1_MODEL* model() const { return model_; }

protected:
    uint32_t tree_stage_;
    SYMBOL_TAB* names_;
    uint32_t origin_name_;
    TLM1_MODEL* model_;
};

// The companion XML file of a knowledge base.
class XML_Z1MODEL_PARSER : public XML_Z0MODEL_PARSER {
public:
    XML_Z1MODEL_PARSER(MESSAGE_CATALOGUE* catalogue, TLM1_MODEL* model) : XML_Z0MODEL_PARSER(catalogue, model)
    {
    }

    // Loads the file (null: the document already loaded) and reads its
    // knowledge-base elements into the model.  A file that cannot be loaded
    // gives false at once.  A document that fails to read, or none, marks a
    // model not verified yet as failed and drops its current
    // reliability-model set.  True when the document was read.
    bool read(const char* file_name);
};
