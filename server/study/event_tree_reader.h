// Reading an event tree into the current study.
//
// An event tree (an XML document whose root is TREE) is a set of gates over
// tests, flags and other gates.  The reader turns it into knowledge-base
// items of the study: an object for the tree, a boolean variable per gate
// and per gate an interaction rule whose condition and action are generated
// as level-1 text and parsed; a gate with an assignment also gives a manual
// rule, switched on by the configurations that list it.  The objects made
// here carry kind 4, so that the reset of the study removes them again.
#pragma once

#include <istream>
#include <string>

#include "server/study/xml_model_parser.h"

class TLM0_MODEL;
class TLM1_OBJECT;
class XML_NODE;

class XML_EIRM_PARSER : public XML_Z0MODEL_PARSER {
public:
    XML_EIRM_PARSER(MESSAGE_CATALOGUE* catalogue, TLM0_MODEL* study);

    // Loads the file and adds the tree to the study; true when no error was
    // counted.  The items made before an error stay in the study.
    bool read(const char* file_name);
    // The same with the document read from the stream (no file name).
    bool read(std::istream& document);

private:
    // Adds the tree of the document that was just read (loaded: without
    // error).
    bool read_document(bool loaded);
    // The object of a tree named name (the name id in the study, 0 for none).
    // Without given object it is of the class text, else of the root type;
    // with one, of the given object's class, and a missing name gives the
    // given object back.  Errors are added to errors.
    uint32_t tree_object(const char* name, const char* class_text, uint32_t line, uint32_t given,
                         uint32_t& errors);
    uint32_t declare_gate_variable(const XML_NODE& gate, uint32_t object, bool of_tree);
    uint32_t generate_rules(const XML_NODE& gate, uint32_t tree);
    // The condition of the DAUGHTERS element, 0 after a reported failure.
    uint32_t daughters_condition(const XML_NODE& gate, const XML_NODE& daughters, uint32_t& errors);
    // The level-1 operand of one daughter; false after a refused tag.
    bool daughter_operand(const XML_NODE& daughter, std::string& operand, uint32_t& errors) const;
    uint32_t manual_rule(const XML_NODE& gate, const XML_NODE& assign, uint32_t tree, uint32_t rule_name);
    // The identifier a gate name stands for (tree-object form when its first
    // byte calls for it) as an XML symbol, 0 after a refusal.
    uint32_t gate_identifier(const char* name) const;
    std::string gate_text(const char* name) const;

    TLM0_MODEL* study_;
    uint32_t gate_type_ = 0; // TYPE of the gate being converted (XML symbol), 0 = none
    uint32_t gate_k_ = 0;    // its K, 0 = none
};

// Adds the event tree of the XML file to the current study; a null or empty
// name succeeds without reading.
bool read_event_tree(const char* file_name);
