// Reading configurations into the current study, from their XML form or from
// configuration text.
//
// An XML configuration file has a root element of any name whose
// CONFIGURATION children are the configurations, read in document order; each
// becomes one TLM0_CONFIGURATION of the study (name, kind, description,
// assignments, manual rules, reliability data).  The names in a configuration
// are only recorded: the study verification resolves them.
#pragma once

#include <istream>

#include "level1/study/tlm0_configuration.h"
#include "server/study/xml_model_parser.h"

class TLM0_MODEL;
class XML_NODE;

class XML_CONFIG_PARSER : public XML_Z0MODEL_PARSER {
public:
    XML_CONFIG_PARSER(MESSAGE_CATALOGUE* catalogue, TLM0_MODEL* study);

    // Loads the file and adds its configurations to the study, stopping after
    // the first one that fails (it is added all the same).  True when the
    // file loaded and every configuration read without error.
    bool read(const char* file_name);
    // The same with the document read from the stream (no file name).
    bool read(std::istream& document);

private:
    // Adds the configurations of the document that was just read (loaded:
    // without error).
    bool read_document(bool loaded);
    // The error count of one CONFIGURATION element.
    uint32_t read_configuration(const XML_NODE& element);
    uint32_t read_affectation(const XML_NODE& element, TLM0_CONFIGURATION& configuration);
    uint32_t read_config_fiab(const XML_NODE& element, TLM0_CONFIGURATION& configuration);
    uint32_t read_fiab_models(const XML_NODE& element, TLM0_CONFIG_FIAB& data);
    uint32_t read_replace_failure(const XML_NODE& element, TLM0_CONFIG_FIAB& data);
    // The failure of an object known only to an event tree: the access with
    // the object name in tree-object form; the node itself otherwise.
    uint32_t tree_failure(uint32_t node) const;

    TLM0_MODEL* study_;
    uint32_t file_id_ = 0; // the file name in the study's name table
};

// Adds the configurations of the XML file to the current study; a null or
// empty name succeeds without reading.
bool read_xml_configuration(const char* file_name);
// Adds the configurations of the configuration text file to the current
// study (XML_info_configuration_ok on success); a null or empty name
// succeeds.  The message contexts are emptied afterwards in every case.
bool read_text_configuration(const char* file_name);
