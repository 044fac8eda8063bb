// The readers of the graphic descriptions of the companion document
// (level1/io/graphic_xml_reader.cpp): a type's palette presence, graphic
// kind, variants and connection points with the connections they accept, and
// the workbench's filters and processing models.  Each record read takes the
// element's file and line as its position.
#pragma once

struct ACCEPTED_CONNECTION;
struct GR_CONNECTION_POINT;
struct GR_FILTER;
struct GR_PROCESSING_MODEL;
struct GR_VARIANT;
class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_TYPE;
class XML_NODE;

// The graphic description of the type's element of the companion document:
// palette presence, graphic kind, variants and connection points.  False when
// one of them failed to be read or added.
bool read_graphic_description(const XML_NODE& element, TLM1_TYPE& type, SYMBOL_TAB& names,
                              TLM1_EXPRESSION_TAB& expressions);
// NOM, VISUALISATION, HERITE_DU_TYPE and CONDITION (parsed as a boolean
// expression); true when no error was counted.
bool read_xml(const XML_NODE& element, GR_VARIANT& variant, SYMBOL_TAB& names,
              TLM1_EXPRESSION_TAB& expressions);
// NOM (a link's points have default names), HERITE_DU_TYPE and the accepted
// connections; the point kind is set before.  True when no error was counted.
bool read_xml(const XML_NODE& element, GR_CONNECTION_POINT& point, SYMBOL_TAB& names);
// NOM, TYPE_POINT_CONNEXION and one child per rule kind listing interface
// names (a repeat is warned of and kept once).
bool read_xml(const XML_NODE& element, ACCEPTED_CONNECTION& connection, SYMBOL_TAB& names);
// NOM_FILTRE and the NOM_TYPE_FILTRE children (a repeat is warned of and kept
// once).
bool read_xml(const XML_NODE& element, GR_FILTER& filter, SYMBOL_TAB& names);
// NOM, VISUALISATIONS_AUTORISEES and GROUPES_REGLES_TRAITEMENT (the values of
// their children but MODIFIABLE; a repeat is warned of and kept once).
bool read_xml(const XML_NODE& element, GR_PROCESSING_MODEL& model, SYMBOL_TAB& names);
