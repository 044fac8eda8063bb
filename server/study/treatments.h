// Treatments: the operations that turn the loaded knowledge base of the
// current study into output files.
//
// generate_tlm0 reads an optional reliability-model macro file, an optional
// configuration and an optional event tree into the study, verifies and
// instantiates it and writes its level-0 text or its compiled rules file;
// generate_study does the same up to the configurations and writes a study
// file; write_knowledge_base and write_study write what is loaded as it
// stands.  Every message goes through the main catalogue, into the current
// answer during a request.
#pragma once

#include "support/text/zstring.h"
#include "utils/bloctab.h"

// What generate_tlm0 reads and writes, as its caller gives it.
struct TREATMENT_INPUTS {
    const char* text_file = nullptr;  // receives the level-0 text; null: none
    const char* rules_file = nullptr; // receives the compiled rules file; null: none
    bool config_is_xml = false;       // the XML configuration reader, else the configuration text parser
    const char* config_file = nullptr;
    const char* event_tree_file = nullptr;
    const char* macro_file = nullptr; // ignored when shorter than 4 characters
    bool macro_is_source = false;     // level-1 text to parse, else a header to include
    bool resolve_constants = false;
    bool resolve_attributes = false;
    bool instantiate_rules = false;
    bool evaluation_mode = false;
    const BLOCTAB<ZSTRING>* groups = nullptr; // null or empty: no group named ("SANS_NOM": no group)
    bool standalone = false;                  // the study is reset afterwards
};

// The treatment that writes level 0.  When it is not standalone the study
// stays instantiated for the caller, who resets it.  True when no step
// failed; a failed instantiation or emission reports
// XML_BDF_instanciation_failed and leaves no rules file behind.
bool generate_tlm0(const TREATMENT_INPUTS& inputs);

// The study file of the study under its configuration and event tree (each
// null or empty for none); the study is reset afterwards.  True on success.
bool generate_study(const char* study_file, bool config_is_xml, const char* config_file,
                    const char* event_tree_file);

// The knowledge base into the file (null: standard output): its XML form,
// class hierarchy, text with inherited references and XML skeleton as asked,
// in that order, or its plain level-1 text when none is asked.
void write_knowledge_base(const char* file, bool xml, bool hierarchy, bool inherited, bool schema);

// The study into the file as XML (root BDF), or as level-1 object text.
void write_study(const char* file, bool xml);
