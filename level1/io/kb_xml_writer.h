// The knowledge-base document in its two forms, the element form and the
// schema form of the companion document, and the elements of the types and
// objects it holds (level1/io/kb_xml_writer.cpp).
#pragma once

#include <cstdint>

class SYMBOL_TAB;
class TLM1_ENVIRONNEMENT;
class TLM1_MODEL;
class TLM1_OBJECT;
class TLM1_TYPE;
class TLM_TYPOBJ;
class XML_NODE;

// The common part of the type and object elements: NAME first (after the
// DESCRIPTION when described), then the variables, rules and equations that
// the flags select (XML_TYPOBJ_...), written with the variable flags.
void write_xml_contents(XML_NODE* node, const TLM_TYPOBJ& item, const TLM1_ENVIRONNEMENT& env, uint32_t flags,
                        uint32_t variable_flags);
// The CLASS element of the knowledge-base document under the parent: the
// parents, the own interface definitions and the common part.
void write_xml_element(XML_NODE* parent, const TLM1_TYPE& type, const TLM1_ENVIRONNEMENT& env);
// An OBJECT element under the parent: CLASS (flag 8), the common part
// (write_xml_contents with the flags and the variable flags) and, with flag
// 0x100, the interface contents (flag 16: not the empty ones; flag 32: only
// the modified ones).  When the variable or interface flags are not 0, an
// element left with fewer than two children is removed.
void write_xml(XML_NODE* parent, const TLM1_OBJECT& object, const TLM1_ENVIRONNEMENT& env, uint32_t flags,
               uint32_t variable_flags, uint32_t interface_flags);
// The skeleton graphic description of the type in the companion document
// (nothing without a graphic kind), element names in the current language.
void write_schema_xml(XML_NODE* parent, const TLM1_TYPE& type, const SYMBOL_TAB& names);

// The knowledge-base document in element form, into the given root ("BDC").
void write_xml(XML_NODE* root, TLM1_MODEL& kb);
// The skeleton of the companion document in schema form, element names in
// the current language, dated by the schema clock.
void write_schema_xml(XML_NODE* root, const TLM1_MODEL& kb);
// The list writers of the element form.
void write_groups_xml(XML_NODE* node, const TLM1_MODEL& kb);
void write_stages_xml(XML_NODE* node, const TLM1_MODEL& kb);
void write_systems_xml(XML_NODE* node, const TLM1_MODEL& kb);
